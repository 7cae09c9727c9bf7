#pragma once

#include <QIcon>
#include <QStringList>

// One coherent set of icons on any desktop. A desktop without an icon theme
// (or with one that lacks the action icons the program's buttons name) would
// leave the buttons a mix of theme and style icons; the program then uses a
// complete freedesktop theme installed beside it instead.
namespace IconTheme {

// Themes tried, in order, when the desktop's own cannot serve: Debian's
// breeze-icon-theme has every freedesktop action icon in full colour.
QStringList completeThemes();

// Call once the application object exists and before any window is made.
// Keeps the desktop's theme when it has every one of `names`; otherwise
// switches to the first of completeThemes() that has them all. Also adds
// the freedesktop icon folders ($XDG_DATA_HOME/icons, $XDG_DATA_DIRS/icons,
// ~/.icons) where the platform named none. Returns the theme now in use.
QString useCompleteTheme(const QStringList &names);

// The program's own icon: the installed theme's "browser-tavex", else the
// copy built into the program.
QIcon programIcon();

} // namespace IconTheme
