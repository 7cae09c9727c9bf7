#pragma once

#include <QString>

// Menu captions made from data (titles, file names, style names) show "&"
// as itself instead of as a keyboard mark.
inline QString menuCaption(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
