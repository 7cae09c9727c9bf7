// Feeds arbitrary bytes to the URL group reader, writes the lines it read
// back through the writer and reads them again: the entries must be the
// same, and a second write must give the same bytes.
#include "platform/GroupFile.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = GroupFile::splitLines(bytes);
    const QStringList entries = GroupFile::entries(lines);

    const QByteArray written = GroupFile::bytesOf(lines);
    const QStringList again = GroupFile::splitLines(written);
    if (GroupFile::entries(again) != entries)
        __builtin_trap(); // a group that does not read back as it was read
    if (GroupFile::bytesOf(again) != written)
        __builtin_trap(); // writing is not stable

    // The lines a save would make of these entries read back as them.
    const QStringList saved = GroupFile::linesFor(entries);
    QStringList kept;
    for (const QString &entry : entries)
        if (!entry.isEmpty())
            kept << entry;
    if (GroupFile::entries(GroupFile::splitLines(GroupFile::bytesOf(saved))) != kept)
        __builtin_trap();
    return 0;
}
