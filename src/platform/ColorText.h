#pragma once

#include <QColor>
#include <QString>

// Colours as the text "#" + six hexadecimal digits (red, green, blue).
namespace ColorText {

// The colour of a "#RRGGBB" text; black for empty or unreadable text.
QColor HtmlToColor(const QString &text);
// "#RRGGBB" in upper case.
QString ColorToHtml(const QColor &color);

} // namespace ColorText
