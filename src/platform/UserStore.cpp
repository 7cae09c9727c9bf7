#include "UserStore.h"

#include "AppFolders.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtDebug>

namespace {

QStringList splitPath(const QString &path)
{
    QString normal = path;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normal.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString fold(const QString &name)
{
    return name.toCaseFolded();
}

} // namespace

struct UserStore::Node
{
    struct Value
    {
        QString name;
        QString text;
    };
    QString name;
    std::map<QString, Value> values;                   // by folded name
    std::map<QString, std::unique_ptr<Node>> children; // by folded name

    QJsonObject toJson() const
    {
        QJsonObject valueObject;
        for (const auto &[folded, value] : values)
            valueObject.insert(value.name, value.text);
        QJsonObject keyObject;
        for (const auto &[folded, child] : children)
            keyObject.insert(child->name, child->toJson());
        return QJsonObject{{QStringLiteral("values"), valueObject}, {QStringLiteral("keys"), keyObject}};
    }

    static std::unique_ptr<Node> fromJson(const QString &name, const QJsonObject &object)
    {
        auto node = std::make_unique<Node>();
        node->name = name;
        const QJsonObject valueObject = object.value(QStringLiteral("values")).toObject();
        for (auto it = valueObject.begin(); it != valueObject.end(); ++it)
            node->values[fold(it.key())] = Value{it.key(), it.value().toString()};
        const QJsonObject keyObject = object.value(QStringLiteral("keys")).toObject();
        for (auto it = keyObject.begin(); it != keyObject.end(); ++it)
            node->children[fold(it.key())] = fromJson(it.key(), it.value().toObject());
        return node;
    }
};

UserStore::UserStore(QString filePath)
    : m_filePath(std::move(filePath))
    , m_root(std::make_unique<Node>())
{
    load();
}

UserStore::~UserStore() = default;

UserStore &UserStore::user()
{
    static UserStore store(AppFolders::configFolder() + QStringLiteral("/user-store.json"));
    return store;
}

void UserStore::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    QJsonParseError error{};
    QJsonDocument document;
    if (file.open(QIODevice::ReadOnly))
        document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        m_root = Node::fromJson(QString(), document.object());
        return;
    }
    // Keep the unreadable file for the user to inspect, and start afresh.
    const QString aside = m_filePath + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QFile::rename(m_filePath, aside);
    m_loadProblem =
        QStringLiteral("The settings store %1 could not be read; it was kept as %2.").arg(m_filePath, aside);
    qWarning().noquote() << m_loadProblem;
}

bool UserStore::save()
{
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(m_root->toJson()).toJson(QJsonDocument::Indented));
    return file.commit();
}

UserStore::Node *UserStore::find(const QString &path) const
{
    Node *node = m_root.get();
    for (const QString &part : splitPath(path)) {
        const auto it = node->children.find(fold(part));
        if (it == node->children.end())
            return nullptr;
        node = it->second.get();
    }
    return node;
}

UserStore::Node *UserStore::findOrCreate(const QString &path)
{
    Node *node = m_root.get();
    for (const QString &part : splitPath(path)) {
        auto &slot = node->children[fold(part)];
        if (!slot) {
            slot = std::make_unique<Node>();
            slot->name = part;
        }
        node = slot.get();
    }
    return node;
}

bool UserStore::hasKey(const QString &path) const
{
    return find(path) != nullptr;
}

void UserStore::createKey(const QString &path)
{
    if (!hasKey(path)) {
        findOrCreate(path);
        save();
    }
}

bool UserStore::deleteKey(const QString &path)
{
    QStringList parts = splitPath(path);
    if (parts.isEmpty())
        return false;
    const QString last = parts.takeLast();
    Node *parent = find(parts.join(QLatin1Char('/')));
    if (!parent || parent->children.erase(fold(last)) == 0)
        return false;
    return save();
}

bool UserStore::moveKey(const QString &from, const QString &to)
{
    QStringList fromParts = splitPath(from);
    QStringList toParts = splitPath(to);
    if (fromParts.isEmpty() || toParts.isEmpty() || hasKey(to))
        return false;
    // A key cannot move inside itself.
    if (toParts.size() > fromParts.size()) {
        bool inside = true;
        for (int i = 0; i < fromParts.size() && inside; ++i)
            inside = fold(fromParts[i]) == fold(toParts[i]);
        if (inside)
            return false;
    }
    const QString fromLast = fromParts.takeLast();
    Node *fromParent = find(fromParts.join(QLatin1Char('/')));
    if (!fromParent)
        return false;
    auto it = fromParent->children.find(fold(fromLast));
    if (it == fromParent->children.end())
        return false;
    std::unique_ptr<Node> moved = std::move(it->second);
    fromParent->children.erase(it);
    const QString toLast = toParts.takeLast();
    Node *toParent = findOrCreate(toParts.join(QLatin1Char('/')));
    moved->name = toLast;
    toParent->children[fold(toLast)] = std::move(moved);
    return save();
}

QStringList UserStore::subKeyNames(const QString &path) const
{
    QStringList names;
    if (const Node *node = find(path))
        for (const auto &[folded, child] : node->children)
            names << child->name;
    return names;
}

bool UserStore::hasValue(const QString &key, const QString &name) const
{
    const Node *node = find(key);
    return node && node->values.count(fold(name));
}

QString UserStore::readString(const QString &key, const QString &name, const QString &fallback) const
{
    if (const Node *node = find(key)) {
        const auto it = node->values.find(fold(name));
        if (it != node->values.end())
            return it->second.text;
    }
    return fallback;
}

bool UserStore::writeString(const QString &key, const QString &name, const QString &value)
{
    Node *node = findOrCreate(key);
    auto &slot = node->values[fold(name)];
    if (slot.name.isEmpty())
        slot.name = name;
    slot.text = value;
    return save();
}

bool UserStore::deleteValue(const QString &key, const QString &name)
{
    Node *node = find(key);
    if (!node || node->values.erase(fold(name)) == 0)
        return false;
    return save();
}

QStringList UserStore::valueNames(const QString &key) const
{
    QStringList names;
    if (const Node *node = find(key))
        for (const auto &[folded, value] : node->values)
            names << value.name;
    return names;
}
