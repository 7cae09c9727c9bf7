/*
 * Converts between QColor and "#RRGGBB" text, ignoring alpha.
 */
#include "ColorText.h"

namespace ColorText {

QColor HtmlToColor(const QString &text)
{
    // Characters 2 to 7: the six digits after "#".
    const QString digits = text.mid(1, 6);
    bool ok = false;
    const uint rgb = digits.toUInt(&ok, 16);
    // Both checks count: "#ABC" parses but has three digits, and "#12345G" fails to parse; either
    // gives black.
    if (!ok || digits.size() != 6)
        return QColor(Qt::black);
    return QColor::fromRgb(QRgb(rgb));
}

QString ColorToHtml(const QColor &color)
{
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace ColorText
