// Feeds arbitrary text to the download-name cleaner. Whatever a server sends,
// the name it gives is a plain name: no separator, no character that hides or
// reorders text, not hidden, short enough for the file system, never empty,
// and the same when cleaned again.
#include "platform/DownloadName.h"

#include <QList>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // UTF-16 code units straight from the input, unpaired surrogates included.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i < size / 2; ++i)
        text[qsizetype(i)] = QChar(char16_t(data[2 * i] | (data[2 * i + 1] << 8)));

    const QString name = cleanDownloadName(text);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        __builtin_trap();
    if (name.startsWith(QLatin1Char('.')) || name.toUtf8().size() > kMaxFileNameBytes)
        __builtin_trap();
    for (const char32_t c : name.toUcs4())
        if (isHiddenNameCharacter(c) || (c >= 0xD800 && c <= 0xDFFF))
            __builtin_trap();
    if (cleanDownloadName(name) != name)
        __builtin_trap();
    return 0;
}
