#pragma once

#include <QString>
#include <QStringList>

// The desktop's default web browser, as the XDG association files
// (mimeapps.list) say: the handler of web addresses and web pages.
namespace DefaultBrowser {

// The program's desktop entry.
QString desktopId();
// x-scheme-handler/http and https, text/html, application/xhtml+xml.
QStringList webTypes();

// The desktop entry the association files name first for type; empty when
// none names one.
QString defaultFor(const QString &type);
// Whether every web type goes to this program.
bool isDefault();

// Names this program first for every web type in the user's association
// file ($XDG_CONFIG_HOME/mimeapps.list, and the current desktop's own file
// there when it names any of them), keeping every other line. Where no
// desktop entry of ours is installed, one for executable is written to
// $XDG_DATA_HOME/applications. Returns what failed, or an empty text.
QString makeDefault(const QString &executable);

} // namespace DefaultBrowser
