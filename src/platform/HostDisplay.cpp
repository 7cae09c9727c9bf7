#include "HostDisplay.h"

#include <QStringList>

#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <array>

// ICU's spoof checker (UTS #39) makes the decision the major browsers make:
// it knows every character's script and script extensions, the identifier
// profile (which characters belong in a name at all) and the confusable
// skeletons. A table of our own would only approximate them. What ICU 72 no
// longer checks on one string, whole-script confusables, is the rule below
// over the skeleton and a small table of Latin-lookalike Cyrillic letters.

namespace HostDisplay {

namespace {

constexpr int kMaxLabelLength = 63;
// A Unicode host longer than this is not even converted: the work stays small.
constexpr int kMaxUnicodeHostLength = 4 * kMaxHostLength;

const char16_t *utf16(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

class SpoofChecker
{
public:
    SpoofChecker()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_checker = uspoof_open(&status);
        // One script per label (or Latin with Han+Hiragana+Katakana,
        // Han+Bopomofo, Han+Hangul), only characters recommended for
        // identifiers (which leaves out symbols such as "⁄" that pose as
        // punctuation), no digits of two numbering systems, no stacked or
        // hidden marks.
        uspoof_setChecks(m_checker,
                         USPOOF_RESTRICTION_LEVEL | USPOOF_CHAR_LIMIT | USPOOF_MIXED_NUMBERS | USPOOF_INVISIBLE |
                             USPOOF_HIDDEN_OVERLAY,
                         &status);
        uspoof_setRestrictionLevel(m_checker, USPOOF_HIGHLY_RESTRICTIVE);
        USet *allowed = uset_cloneAsThawed(uspoof_getRecommendedSet(&status));
        if (allowed) {
            uset_add(allowed, '-');
            uspoof_setAllowedChars(m_checker, allowed, &status); // copies the set
            uset_close(allowed);
        }
        m_ready = U_SUCCESS(status);
    }
    ~SpoofChecker() { uspoof_close(m_checker); }
    SpoofChecker(const SpoofChecker &) = delete;
    SpoofChecker &operator=(const SpoofChecker &) = delete;

    bool passes(const QString &label) const
    {
        if (!m_ready)
            return false; // without the checker nothing is decoded
        UErrorCode status = U_ZERO_ERROR;
        const int32_t found = uspoof_check2(m_checker, utf16(label), int32_t(label.size()), nullptr, &status);
        return U_SUCCESS(status) && found == 0;
    }

    // The label reduced to one representative of each set of lookalikes.
    QString skeleton(const QString &label) const
    {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t size = uspoof_getSkeleton(m_checker, 0, utf16(label), int32_t(label.size()), nullptr, 0, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR || size <= 0)
            return {};
        QString skeleton(size, Qt::Uninitialized);
        status = U_ZERO_ERROR;
        uspoof_getSkeleton(m_checker, 0, utf16(label), int32_t(label.size()),
                           reinterpret_cast<char16_t *>(skeleton.data()), size, &status);
        return U_SUCCESS(status) ? skeleton : QString();
    }

private:
    USpoofChecker *m_checker = nullptr;
    bool m_ready = false;
};

const SpoofChecker &checker()
{
    static const SpoofChecker instance; // const use is thread-safe
    return instance;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Printable ASCII kept, anything else as %XX of its UTF-8 bytes: such a name
// is shown for what it is, never as the letters it may imitate.
QString escaped(const QString &text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; }))
        return text;
    QString out;
    for (const char byte : text.toUtf8()) {
        const auto value = uchar(byte);
        if (value >= 0x20 && value < 0x7f)
            out += QLatin1Char(char(value));
        else
            out += QStringLiteral("%%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// The Unicode a punycode label stands for; empty when it is not the one
// canonical encoding of a Unicode name (bad punycode, an ASCII name in
// disguise, mapped characters), so that showing it could mislead.
QString decodedLabel(const QString &label)
{
    if (label.size() > kMaxLabelLength)
        return {};
    const QString decoded = QUrl::fromAce(label.toLatin1(), QUrl::IgnoreIDNWhitelist);
    if (decoded.isEmpty() || decoded.compare(label, Qt::CaseInsensitive) == 0 || isAscii(decoded))
        return {};
    if (QString::fromLatin1(QUrl::toAce(decoded)).compare(label, Qt::CaseInsensitive) != 0)
        return {};
    return decoded;
}

// The one script of a label's letters, leaving out Common and Inherited
// characters; USCRIPT_INVALID_CODE when it has none or more than one.
UScriptCode soleScript(const QString &label)
{
    UScriptCode sole = USCRIPT_INVALID_CODE;
    for (const char32_t c : label.toUcs4()) {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(UChar32(c), &status);
        if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED)
            continue;
        if (sole != USCRIPT_INVALID_CODE && sole != script)
            return USCRIPT_INVALID_CODE;
        sole = script;
    }
    return sole;
}

// ASCII top-level domains of countries that write in these scripts, where a
// name in the script is what one expects (as the major browsers allow).
bool asciiDomainWrites(const QString &tld, UScriptCode script)
{
    static const std::array<const char *, 11> cyrillic{"bg", "by", "kg", "kz", "mk", "mn",
                                                       "rs", "ru", "su", "tj", "ua"};
    static const std::array<const char *, 2> greek{"cy", "gr"};
    const auto has = [&tld](const auto &list) {
        return std::any_of(list.begin(), list.end(), [&tld](const char *name) {
            return tld.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        });
    };
    return (script == USCRIPT_CYRILLIC && has(cyrillic)) || (script == USCRIPT_GREEK && has(greek));
}

bool domainWrites(const QString &tld, UScriptCode script)
{
    return isAscii(tld) ? asciiDomainWrites(tld, script) : soleScript(tld) == script;
}

// Made of nothing but ASCII letters, digits and hyphens.
bool looksAscii(const QString &skeleton)
{
    return !skeleton.isEmpty() && std::all_of(skeleton.begin(), skeleton.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               c == QLatin1Char('-');
    });
}

// Letters of other scripts that, in common fonts, read as Latin ones. A
// label of only these reads as a Latin word: Cyrillic "аррӏе" as "apple",
// Greek "χοχο" as "xoxo", Armenian "օրօ" as "opo". Cyrillic: а в е к м н о
// р с т у х ь і ї ј ѕ ё ӏ ԁ ԛ ԝ ү һ ԍ ѵ ѡ ӧ; Greek: α γ ι κ ν ο ρ τ υ χ ω;
// Armenian: ա գ զ հ յ ո ս ր ւ ց օ ք.
bool allLatinLookalikeLetters(const QString &label, UScriptCode script)
{
    static const QString cyrillic = QStringLiteral(
        u"\u0430\u0432\u0435\u043a\u043c\u043d\u043e\u0440\u0441\u0442\u0443\u0445\u044c\u0456\u0457\u0458\u0455"
        u"\u0451\u04cf\u0501\u051b\u051d\u04af\u04bb\u050d\u0475\u0461\u04e7");
    static const QString greek = QStringLiteral(u"\u03b1\u03b3\u03b9\u03ba\u03bd\u03bf\u03c1\u03c4\u03c5\u03c7\u03c9");
    static const QString armenian =
        QStringLiteral(u"\u0561\u0563\u0566\u0570\u0575\u0578\u057d\u0580\u0582\u0581\u0585\u0584");
    const QString *lookalikes = script == USCRIPT_CYRILLIC   ? &cyrillic
                                : script == USCRIPT_GREEK    ? &greek
                                : script == USCRIPT_ARMENIAN ? &armenian
                                                             : nullptr;
    if (!lookalikes)
        return false;
    bool anyLetter = false;
    for (const QChar c : label) {
        if (!c.isLetter())
            continue; // digits, hyphens
        if (!lookalikes->contains(c))
            return false;
        anyLetter = true;
    }
    return anyLetter;
}

// Chinese, Japanese and Korean signs made of a stroke or a ring, which read
// as Latin letters or a dash between them ("goog丨e", "gロロgle"): 一 丨 丶 丿
// ノ ー 〇 口 工 卜 乚 冂 匚 凵, the Katakana twins ロ エ ト, the Bopomofo
// ㄧ ㄚ ㄇ ㄈ ㄒ ㄥ ㄨ ㄩ, and ㅣ ㅡ ㅇ.
bool latinWithOnlyLookalikeCjk(const QString &label)
{
    static const QString lookalikes =
        QStringLiteral(u"\u4e00\u4e28\u4e36\u4e3f\u30ce\u30fc\u3007\u53e3\u5de5\u535c\u4e5a\u5182\u531a\u51f5"
                       u"\u30ed\u30a8\u30c8\u3127\u311a\u3107\u3108\u3112\u3125\u3128\u3129\u3163\u3161\u3147");
    bool latin = false;
    bool cjk = false;
    for (const char32_t c : label.toUcs4()) {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(UChar32(c), &status);
        if (script == USCRIPT_LATIN)
            latin = true;
        else if (c <= 0xffff && lookalikes.contains(QChar(char16_t(c))))
            cjk = true;
        else if (script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
                 script == USCRIPT_BOPOMOFO || script == USCRIPT_HANGUL)
            return false; // a sign of its own: a real CJK word
    }
    return latin && cjk;
}

bool readable(const QString &label, const QString &tld)
{
    if (!checker().passes(label))
        return false;
    const UScriptCode script = soleScript(label);
    // A name in the script of its own top-level domain is expected there.
    if (script != USCRIPT_INVALID_CODE && script != USCRIPT_LATIN && domainWrites(tld, script))
        return true;
    // Reads as an ASCII name: whole-script lookalikes ("ѕсоре"), Latin
    // letters such as dotless "ı" in "gıthub".
    if (looksAscii(checker().skeleton(label)) || latinWithOnlyLookalikeCjk(label))
        return false;
    return !allLatinLookalikeLetters(label, script);
}

} // namespace

QString displayHost(const QString &hostAsciiOrUnicode)
{
    const QString &given = hostAsciiOrUnicode;
    if (given.isEmpty())
        return given;
    const bool ascii = isAscii(given);
    if (!ascii && given.size() > kMaxUnicodeHostLength)
        return escaped(given);
    // Qt's conversion also tells whether it is a host name at all.
    const QString converted = QString::fromLatin1(QUrl::toAce(given));
    if (converted.isEmpty())
        return escaped(given);
    // What is not decoded is shown as given, or, given in Unicode, as the
    // ASCII name it stands for.
    const QString undecoded = escaped(ascii ? given : converted);
    // Beyond DNS's limit (a trailing dot aside) nothing is decoded.
    if (converted.size() > kMaxHostLength + 1 || !converted.contains(QLatin1String("xn--")))
        return undecoded;

    const QStringList labels = converted.split(QLatin1Char('.'));
    QStringList shown;
    shown.reserve(labels.size());
    QList<qsizetype> decodedAt;
    for (const QString &label : labels) {
        if (!label.startsWith(QLatin1String("xn--"))) {
            shown << label;
            continue;
        }
        const QString decoded = decodedLabel(label);
        if (decoded.isEmpty())
            return undecoded;
        decodedAt << shown.size();
        shown << decoded;
    }
    const auto last = std::find_if(shown.crbegin(), shown.crend(), [](const QString &l) { return !l.isEmpty(); });
    const QString tld = last == shown.crend() ? QString() : *last;
    for (const qsizetype at : std::as_const(decodedAt))
        if (!readable(shown.at(at), tld))
            return undecoded;
    return shown.join(QLatin1Char('.'));
}

QString displayUrl(const QUrl &url)
{
    const QString ace = url.host(QUrl::EncodeUnicode);
    if (ace.isEmpty())
        return url.toString();
    const QString host = displayHost(ace);
    QString text = url.scheme().isEmpty() ? QString() : url.scheme() + QLatin1Char(':');
    text += QLatin1String("//");
    text += ace.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host; // IPv6
    if (url.port() >= 0)
        text += QLatin1Char(':') + QString::number(url.port());
    return text + url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority);
}

QString displaySite(const QUrl &url)
{
    const QString host = displayHost(url.host(QUrl::EncodeUnicode));
    if (host.isEmpty())
        return {};
    return url.port() < 0 ? host : QStringLiteral("%1:%2").arg(host).arg(url.port());
}

QString displayAddress(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QUrl url(text);
    return url.isValid() && !url.host().isEmpty() ? displayUrl(url) : text;
}

void keepHostsEncoded()
{
    QUrl::setIdnWhitelist({});
}

} // namespace HostDisplay
