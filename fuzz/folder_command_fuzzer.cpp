// Feeds arbitrary text to the folder-command parser. It must stay inside the
// text it is given (AddressSanitizer watches a copy that ends exactly where
// the input does), and what it finds must come from that text.
#include "host/FolderCommand.h"

#include <QString>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // UTF-16 code units straight from the input, in a buffer of exactly their size.
    const size_t units = size / 2;
    std::unique_ptr<char16_t[]> text(new char16_t[units]);
    for (size_t i = 0; i < units; ++i)
        text[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    const QStringView view(text.get(), qsizetype(units));

    const FolderCommand command = FolderCommand::parse(view);
    if (!view.contains(command.name) || !view.contains(command.path))
        __builtin_trap();
    if (command.showCommand < 0 || command.showCommand > 9)
        __builtin_trap();
    if (command.path.contains(QLatin1Char('"')))
        __builtin_trap();
    FolderCommand::nameOfTemplate(view);
    return 0;
}
