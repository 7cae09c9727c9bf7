// Feeds arbitrary host names (UTF-8) to the host display. It must never
// crash, and what it shows must be safe to show: either ASCII, or Unicode
// that is the one reading of a valid ASCII name, every label of one script
// (or an allowed Latin+CJK mix) by ICU's own count, and shown the same way
// when given back in either form.
#include "platform/HostDisplay.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <unicode/uspoof.h>

#include <algorithm>
#include <cstdint>

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The script rule alone, as ICU states it: an oracle kept apart from the
// display's own checker.
bool singleScriptOrCjk(const QString &label)
{
    static USpoofChecker *checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker *made = uspoof_open(&status);
        uspoof_setChecks(made, USPOOF_RESTRICTION_LEVEL, &status);
        uspoof_setRestrictionLevel(made, USPOOF_HIGHLY_RESTRICTIVE);
        return made;
    }();
    UErrorCode status = U_ZERO_ERROR;
    const int32_t found = uspoof_check2(checker, reinterpret_cast<const char16_t *>(label.utf16()),
                                        int32_t(label.size()), nullptr, &status);
    return U_SUCCESS(status) && found == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString given = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString shown = HostDisplay::displayHost(given);
    if (!isAscii(shown)) {
        const QString ace = QString::fromLatin1(QUrl::toAce(shown));
        if (ace.isEmpty() || ace.size() > HostDisplay::kMaxHostLength + 1)
            __builtin_trap();
        for (const QString &label : shown.split(QLatin1Char('.')))
            if (!isAscii(label) && !singleScriptOrCjk(label))
                __builtin_trap();
        if (HostDisplay::displayHost(shown) != shown || HostDisplay::displayHost(ace) != shown)
            __builtin_trap();
    }
    // An ASCII name without punycode is never decoded.
    if (isAscii(given) && !given.contains(QLatin1String("xn--"), Qt::CaseInsensitive) && !isAscii(shown))
        __builtin_trap();

    // The same text as an address: the host shown is the one displayHost shows.
    const QUrl url(QStringLiteral("http://") + given + QStringLiteral("/"));
    const QString address = HostDisplay::displayUrl(url);
    if (url.isValid() && !url.host().isEmpty() &&
        !address.contains(HostDisplay::displayHost(url.host(QUrl::EncodeUnicode))))
        __builtin_trap();
    return 0;
}
