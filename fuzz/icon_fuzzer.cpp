// Feeds arbitrary bytes to the icon library reader and extracts the icons
// it finds at the toolbar's two sizes, as many as the program ever asks a
// library for. Run with inputs of several MiB (see the Makefile) so that
// large hostile resource trees are within reach, and with a timeout, so that
// one that is slow to read counts as a failure.
#include "app/IconLists.h"
#include "platform/IconLibrary.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The image decoders complain about broken images on every input.
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    Q_UNUSED(quiet);
    const IconLibrary library =
        IconLibrary::fromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (int i = 0; i < std::min(library.count(), IconLists::kIconsPerLibrary); ++i)
        if (const auto icon = library.extract(i, IconLists::kLargeSize, IconLists::kSmallSize))
            if (icon->large.isNull() || icon->small.isNull())
                __builtin_trap(); // an icon is given whole or not at all
    return 0;
}
