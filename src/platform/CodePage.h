#pragma once

#include <QByteArray>
#include <QString>

// The desktop's 8-bit text: UTF-8, with text that is not valid UTF-8 read as
// Windows-1252, the code page files written by older programs use.
namespace CodePage {

QString decode(const QByteArray &bytes);

} // namespace CodePage
