/*
 * Keeps a tree of keys and named string values in one JSON file, matching names ignoring case but
 * keeping the spelling first written. Each edit is a Change applied to the tree in memory and
 * queued in m_unwritten. change() takes the lock file, rereads the copy on disk and replays the
 * queue onto it. It then writes the whole tree through QSaveFile, clearing the queue only when
 * that write committed. Edits another program made meanwhile thus survive, and edits that could
 * not be written go out with the next one.
 */
#include "UserStore.h"

#include "RegularFile.h"
#include "SetAside.h"

#include "AppFolders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QtDebug>

namespace {

const QString kLockSuffix = QStringLiteral(".lock");
// Another program holds the lock only while it writes the file.
constexpr int kLockWait = 3000; // ms

// Both slashes separate parts and empty parts are dropped: "A\\B//C/" gives [A, B, C], and an
// empty path names the root.
QStringList splitPath(const QString &path)
{
    QString normal = path;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normal.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The folded form is the map key, so "Foo" and "FOO" are one entry.
QString fold(const QString &name)
{
    return name.toCaseFolded();
}

} // namespace

// Maps are keyed by folded names so lookups ignore case; each entry keeps its own spelling for
// listing and saving, and iteration follows the folded order.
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

    // Null at the first missing part; an empty path answers this node.
    Node *find(const QString &path)
    {
        Node *node = this;
        for (const QString &part : splitPath(path)) {
            const auto it = node->children.find(fold(part));
            if (it == node->children.end())
                return nullptr;
            node = it->second.get();
        }
        return node;
    }

    // Missing nodes are made with the spelling in the path; existing ones keep theirs.
    Node *findOrCreate(const QString &path)
    {
        Node *node = this;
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

    QJsonObject toJson() const
    {
        QJsonObject valueObject;
        for (const auto &[folded, value] : values)
            valueObject.insert(value.name, value.text);
        QJsonObject keyObject;
        for (const auto &[folded, child] : children)
            keyObject.insert(child->name, child->toJson());
        // The file's shape is {"values": {name: text}, "keys": {name: {...}}}, recursively.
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

// One change this program made, kept so that it can be made again to the
// copy on disk when that has changed under us.
struct UserStore::Change
{
    enum Kind { CreateKey, DeleteKey, MoveKey, WriteValue, DeleteValue };
    Kind kind;
    QString key;
    QString nameOrTarget; // the value's name, or where a key moves to
    QString text;

    // False when there was nothing to change.
    bool applyTo(Node &root) const
    {
        switch (kind) {
        case CreateKey:
            // Creating an existing key changes nothing, so it is not queued.
            if (root.find(key))
                return false;
            root.findOrCreate(key);
            return true;
        case DeleteKey: {
            QStringList parts = splitPath(key);
            // The root itself cannot be deleted.
            if (parts.isEmpty())
                return false;
            const QString last = parts.takeLast();
            Node *parent = root.find(parts.join(QLatin1Char('/')));
            return parent && parent->children.erase(fold(last)) != 0;
        }
        case MoveKey:
            return move(root, splitPath(key), splitPath(nameOrTarget));
        case WriteValue: {
            // Missing keys on the path are made; an existing value keeps its spelling and only its
            // text is replaced.
            auto &slot = root.findOrCreate(key)->values[fold(nameOrTarget)];
            if (slot.name.isEmpty())
                slot.name = nameOrTarget;
            slot.text = text;
            return true;
        }
        case DeleteValue: {
            Node *node = root.find(key);
            return node && node->values.erase(fold(nameOrTarget)) != 0;
        }
        }
        return false;
    }

    static bool move(Node &root, QStringList fromParts, QStringList toParts)
    {
        // Fails when either path is empty, the target already exists or, below, the target lies
        // inside the source: "A/B" cannot move to "a/b/C", since parts compare folded.
        if (fromParts.isEmpty() || toParts.isEmpty() || root.find(toParts.join(QLatin1Char('/'))))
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
        Node *fromParent = root.find(fromParts.join(QLatin1Char('/')));
        if (!fromParent)
            return false;
        auto it = fromParent->children.find(fold(fromLast));
        if (it == fromParent->children.end())
            return false;
        // The node is detached before the target's parent is made, so the missing keys above the
        // target are created and the moved key takes the target's last name.
        std::unique_ptr<Node> moved = std::move(it->second);
        fromParent->children.erase(it);
        const QString toLast = toParts.takeLast();
        Node *toParent = root.findOrCreate(toParts.join(QLatin1Char('/')));
        moved->name = toLast;
        toParent->children[fold(toLast)] = std::move(moved);
        return true;
    }
};

UserStore::UserStore(QString filePath)
    : m_filePath(std::move(filePath))
    , m_root(std::make_unique<Node>())
{
    // The lock only guards keeping a damaged file aside: a file another
    // program writes is replaced whole, so it reads whole without one.
    QLockFile lock(m_filePath + kLockSuffix);
    // Waits up to kLockWait; without the lock an unreadable file stays where it is and the store
    // starts empty.
    const bool locked = lock.tryLock(kLockWait);
    std::unique_ptr<Node> root;
    switch (readFile(root)) {
    case FileState::Read:
        m_root = std::move(root);
        break;
    case FileState::Unreadable:
        if (locked)
            keepAside();
        break;
    case FileState::Unopenable:
        m_loadProblem = QStringLiteral("The settings store %1 cannot be opened; it was left as it is and changes "
                                       "are not saved.")
                            .arg(m_filePath);
        qWarning().noquote() << m_loadProblem;
        break;
    case FileState::NotAFile:
        m_loadProblem = QStringLiteral("The settings store %1 is not a file; it was left as it is and changes are "
                                       "not saved.")
                            .arg(m_filePath);
        qWarning().noquote() << m_loadProblem;
        break;
    case FileState::Missing:
        break;
    }
}

UserStore::~UserStore() = default;

UserStore &UserStore::user()
{
    // Made on the first call and shared by every later one.
    static UserStore store(AppFolders::configFolder() + QStringLiteral("/user-store.json"));
    return store;
}

UserStore::FileState UserStore::readFile(std::unique_ptr<Node> &root) const
{
    QFile file(m_filePath);
    switch (RegularFile::open(file)) {
    case RegularFile::Opened::Yes:
        break;
    case RegularFile::Opened::Missing:
        return FileState::Missing;
    case RegularFile::Opened::NotAFile:
        return FileState::NotAFile;
    case RegularFile::Opened::Failed:
        return FileState::Unopenable;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON that is not an object counts as unreadable too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return FileState::Unreadable;
    root = Node::fromJson(QString(), document.object());
    return FileState::Read;
}

// Keeps the unreadable file for the user to inspect; what this program holds
// is written afresh. False when the file could not be moved: it must not be
// written over then.
bool UserStore::keepAside()
{
    const QString aside = setAside(m_filePath);
    if (aside.isEmpty()) {
        m_loadProblem = QStringLiteral("The settings store %1 could not be read nor moved aside; changes are not "
                                       "saved.")
                            .arg(m_filePath);
        qWarning().noquote() << m_loadProblem;
        return false;
    }
    m_loadProblem =
        QStringLiteral("The settings store %1 could not be read; it was kept as %2.").arg(m_filePath, aside);
    qWarning().noquote() << m_loadProblem;
    return true;
}

// Takes the copy on disk with this program's unwritten changes made to it.
// False when there is a file that must not be written over.
bool UserStore::mergeFromDisk()
{
    std::unique_ptr<Node> disk;
    switch (readFile(disk)) {
    case FileState::Missing:
        return true; // what this program holds is all there is
    case FileState::Unreadable:
        return keepAside();
    case FileState::Unopenable:
    case FileState::NotAFile:
        return false;
    case FileState::Read:
        // Every queued change is replayed, each result ignored, since a change may already hold on
        // the disk copy or no longer apply to it.
        for (const Change &change : m_unwritten)
            change.applyTo(*disk);
        // The disk copy replaces the tree in memory, so edits made on disk by others now show
        // here.
        m_root = std::move(disk);
        return true;
    }
    return false;
}

bool UserStore::write()
{
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The whole tree is rewritten; commit replaces the file only when every write succeeded, so a
    // failure leaves the old file whole.
    file.write(QJsonDocument(m_root->toJson()).toJson(QJsonDocument::Indented));
    return file.commit();
}

bool UserStore::change(const Change &one)
{
    return change(std::vector<Change>{one});
}

bool UserStore::change(const std::vector<Change> &changes)
{
    QLockFile lock(m_filePath + kLockSuffix);
    // Without the lock the disk copy is not read and nothing is written; the change still applies
    // in memory and waits in the queue.
    bool canWrite = lock.tryLock(kLockWait);
    if (!canWrite)
        qWarning().noquote() << QStringLiteral("The settings store %1 could not be locked; the change is kept to be "
                                               "written with the next one.")
                                    .arg(m_filePath);
    else
        canWrite = mergeFromDisk();
    bool changed = false;
    // Only changes that changed something are queued.
    for (const Change &one : changes) {
        if (one.applyTo(*m_root)) {
            m_unwritten.push_back(one);
            changed = true;
        }
    }
    // Earlier unwritten changes are written even when these ones changed nothing.
    if (canWrite && !m_unwritten.empty() && write())
        m_unwritten.clear();
    // True only when something changed and all of it reached the disk; deleting a missing value,
    // for example, answers false.
    return changed && m_unwritten.empty();
}

bool UserStore::hasKey(const QString &path) const
{
    return m_root->find(path) != nullptr;
}

void UserStore::createKey(const QString &path)
{
    // Unlike the other edits, the outcome is not reported.
    change({Change::CreateKey, path, {}, {}});
}

bool UserStore::deleteKey(const QString &path)
{
    return change({Change::DeleteKey, path, {}, {}});
}

bool UserStore::moveKey(const QString &from, const QString &to)
{
    return change({Change::MoveKey, from, to, {}});
}

QStringList UserStore::subKeyNames(const QString &path) const
{
    QStringList names;
    if (const Node *node = m_root->find(path))
        for (const auto &[folded, child] : node->children)
            names << child->name;
    return names;
}

bool UserStore::hasValue(const QString &key, const QString &name) const
{
    const Node *node = m_root->find(key);
    return node && node->values.count(fold(name));
}

QString UserStore::readString(const QString &key, const QString &name, const QString &fallback) const
{
    if (const Node *node = m_root->find(key)) {
        const auto it = node->values.find(fold(name));
        if (it != node->values.end())
            return it->second.text;
    }
    // The fallback covers a missing key and a missing value alike.
    return fallback;
}

bool UserStore::writeString(const QString &key, const QString &name, const QString &value)
{
    return change({Change::WriteValue, key, name, value});
}

bool UserStore::writeStrings(const QString &key, const QList<std::pair<QString, QString>> &values)
{
    std::vector<Change> changes;
    for (const auto &[name, value] : values)
        changes.push_back({Change::WriteValue, key, name, value});
    return change(changes);
}

bool UserStore::replaceValues(const QString &key, const QList<std::pair<QString, QString>> &values)
{
    // Deleting and remaking the key drops its values and its subkeys; a missing key is simply
    // created. All of it goes out in one write.
    std::vector<Change> changes{{Change::DeleteKey, key, {}, {}}, {Change::CreateKey, key, {}, {}}};
    for (const auto &[name, value] : values)
        changes.push_back({Change::WriteValue, key, name, value});
    return change(changes);
}

bool UserStore::deleteValue(const QString &key, const QString &name)
{
    return change({Change::DeleteValue, key, name, {}});
}

QStringList UserStore::valueNames(const QString &key) const
{
    QStringList names;
    if (const Node *node = m_root->find(key))
        for (const auto &[folded, value] : node->values)
            names << value.name;
    return names;
}
