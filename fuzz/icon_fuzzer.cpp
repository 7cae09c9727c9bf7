// Feeds arbitrary bytes to the icon library reader and extracts every icon
// it finds, at the toolbar's two sizes.
#include "platform/IconLibrary.h"

#include <QtGlobal>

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
    for (int i = 0; i < library.count(); ++i)
        if (const auto icon = library.extract(i, 24, 16))
            if (icon->large.isNull() || icon->small.isNull())
                __builtin_trap(); // an icon is given whole or not at all
    return 0;
}
