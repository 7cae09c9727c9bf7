#include "DownloadName.h"

#include <QChar>
#include <QList>
#include <QStringView>

#include <unicode/uchar.h>

namespace {

// The longest extension kept whole when a long name is cut.
constexpr int kMaxExtensionBytes = 32;

int utf8Bytes(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

int utf8Bytes(const QList<char32_t> &text)
{
    int bytes = 0;
    for (char32_t c : text)
        bytes += utf8Bytes(c);
    return bytes;
}

bool isLeadingJunk(char32_t c)
{
    return c == U'.' || c == U'~' || QChar::isSpace(c);
}

// The code points of text, unpaired surrogates (no character at all) left out.
QList<char32_t> codePoints(QStringView text)
{
    QList<char32_t> points;
    points.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            points.append(QChar::surrogateToUcs4(unit, text[i + 1]));
            ++i;
        } else if (!unit.isSurrogate()) {
            points.append(unit.unicode());
        }
    }
    return points;
}

// Cuts points to at most kMaxFileNameBytes of UTF-8, keeping a short
// extension whole and cutting what comes before it.
void cutToLength(QList<char32_t> &points)
{
    if (utf8Bytes(points) <= kMaxFileNameBytes)
        return;
    QList<char32_t> extension;
    const qsizetype dot = points.lastIndexOf(U'.');
    if (dot > 0) {
        extension = points.mid(dot);
        if (utf8Bytes(extension) > kMaxExtensionBytes)
            extension.clear();
    }
    QList<char32_t> stem = points.first(points.size() - extension.size());
    const int room = kMaxFileNameBytes - utf8Bytes(extension);
    int used = 0;
    qsizetype keep = 0;
    while (keep < stem.size() && used + utf8Bytes(stem[keep]) <= room)
        used += utf8Bytes(stem[keep++]);
    stem.resize(keep);
    points = stem + extension;
}

} // namespace

bool isHiddenNameCharacter(char32_t c)
{
    // Characters drawn as nothing although they are no format character:
    // the combining grapheme joiner, variation selectors, the Hangul fillers
    // ("evil.desktop\u3164" reads as a launcher and is none).
    if (u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:       // C0, DEL, C1
    case QChar::Other_Format:        // bidirectional marks and overrides, zero-width characters, soft hyphen
    case QChar::Separator_Line:      // U+2028
    case QChar::Separator_Paragraph: // U+2029
        return true;
    default:
        return false;
    }
}

QString cleanDownloadName(const QString &suggested)
{
    // The last part of a path, whichever separator the server used.
    const qsizetype separator =
        std::max(suggested.lastIndexOf(QLatin1Char('/')), suggested.lastIndexOf(QLatin1Char('\\')));
    QList<char32_t> points = codePoints(QStringView(suggested).mid(separator + 1));
    points.removeIf(isHiddenNameCharacter);
    qsizetype start = 0;
    while (start < points.size() && isLeadingJunk(points[start]))
        ++start;
    points.remove(0, start);
    cutToLength(points);
    while (!points.isEmpty() && QChar::isSpace(points.constLast()))
        points.removeLast();
    if (points.isEmpty())
        return QStringLiteral("download");
    return QString::fromUcs4(points.constData(), points.size());
}
