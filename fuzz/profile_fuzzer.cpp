// Feeds arbitrary bytes to the profile (ini) reader and writer: the input
// gives a section, a key and a value to write, and the file they are
// written into. A write must either read back exactly as written, leaving
// every other key as it was, or be refused with the file left untouched.
#include "platform/ProfileFile.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

namespace {

using Key = QPair<QString, QString>; // section, key

// Text from input bytes: mostly UTF-8, sometimes raw UTF-16 code units, so
// that lone surrogates reach the writer too.
QString textFrom(FuzzedDataProvider &input, size_t maxLength)
{
    const bool utf16 = input.ConsumeBool();
    const std::string bytes = input.ConsumeRandomLengthString(maxLength);
    if (!utf16)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return QString(reinterpret_cast<const QChar *>(bytes.data()), qsizetype(bytes.size() / 2));
}

// The sections and keys the file seems to hold, found roughly; any of them is
// a fair question to ask before and after the write.
QList<Key> keysIn(const QByteArray &content)
{
    QList<Key> keys = {{"Form", "Top"},
                       {"Recent", "File0"},
                       {"Recent", "File1"},
                       {"Settings", "FullScreen"},
                       {"Settings", "StatusBarVisible"}};
    QString section;
    const QList<QByteArray> lines = content.split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            section = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed();
        } else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0) {
            keys << Key{section, line.left(equals).trimmed()};
        }
        if (keys.size() >= 40)
            break;
    }
    return keys;
}

bool sameKey(const Key &a, const Key &b)
{
    return a.first.compare(b.first, Qt::CaseInsensitive) == 0 && a.second.compare(b.second, Qt::CaseInsensitive) == 0;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    static const QString kMissing = QStringLiteral("<missing>");

    FuzzedDataProvider input(data, size);
    const QString section = textFrom(input, 24);
    const QString key = textFrom(input, 24);
    const QString value = textFrom(input, 4096);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray content(rest.data(), qsizetype(rest.size()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(content);
    }

    ProfileFile profile(path);
    profile.readInteger(QStringLiteral("Form"), QStringLiteral("Width"), 0);
    profile.readBool(QStringLiteral("Settings"), QStringLiteral("FullScreen"), false);
    const QList<Key> others = keysIn(content);
    QList<QString> before;
    for (const Key &other : others)
        before << profile.readString(other.first, other.second, kMissing);

    bool refused = false;
    try {
        profile.writeString(section, key, value);
    } catch (const ProfileFile::RefusedWrite &) {
        refused = true;
    } catch (const ProfileFile::WriteError &) {
        return 0;
    }

    if (refused) {
        if (readAll(path) != content)
            __builtin_trap(); // a refused write that changed the file
        return 0;
    }
    const ProfileFile again(path);
    if (again.readString(section, key, kMissing) != value)
        __builtin_trap(); // a write that does not read back
    for (qsizetype i = 0; i < others.size(); ++i) {
        if (sameKey(others.at(i), {section, key}))
            continue;
        if (again.readString(others.at(i).first, others.at(i).second, kMissing) != before.at(i))
            __builtin_trap(); // a write that changed another key
    }
    return 0;
}
