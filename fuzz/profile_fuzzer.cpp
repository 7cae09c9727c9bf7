// Feeds arbitrary bytes to the profile (ini) reader and writer as a file.
#include "platform/ProfileFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    ProfileFile profile(path);
    profile.readString(QStringLiteral("Form"), QStringLiteral("Top"));
    profile.readInteger(QStringLiteral("Form"), QStringLiteral("Width"), 0);
    profile.readBool(QStringLiteral("Settings"), QStringLiteral("FullScreen"), false);
    try {
        profile.writeString(QStringLiteral("Form"), QStringLiteral("Top"), QStringLiteral("1"));
        profile.writeString(QStringLiteral("New Section"), QStringLiteral("Key"), QStringLiteral("v"));
    } catch (const ProfileFile::WriteError &) {
    }
    const ProfileFile again(path);
    if (again.readString(QStringLiteral("Form"), QStringLiteral("Top")) != QLatin1String("1"))
        __builtin_trap(); // a write that does not read back
    return 0;
}
