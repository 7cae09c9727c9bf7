#pragma once

#include <QString>

// Reading the desktop's link files: Internet shortcuts (.url), .desktop
// files of type Link and symbolic links. Failures answer empty.
namespace ShortcutFiles {

// The "URL" of an Internet shortcut (.url, section "InternetShortcut"), empty when absent.
QString ReadShortcutUrl(const QString &fileName);
// The same for the desktop's own shortcut kinds too: .url files, .desktop
// files of type Link; empty when the file is none of them.
QString ReadShortcutUrlByShell(const QString &fileName);
// The target path of a symbolic link, or of a shortcut to a local file;
// empty when it has none.
QString ResolveLinkPath(const QString &fileName);
// The display name of what a link points at; false on success, true when
// any step fails (the shell routine's convention).
bool ResolveLinkTarget(const QString &fileName, QString &name);
// The address a favorite file stands for: an Internet shortcut's URL (read
// by the desktop's rules, or with iniOnly as a plain ini file), a .desktop
// link's URL, the target of a symbolic link (a link to a shortcut is that
// shortcut); empty when the file is none of these or cannot be read.
QString ResolveFavorite(const QString &fileName, bool iniOnly = false);
// The address in a history item's tip: the text after the first line break,
// trimmed; the whole tip trimmed when it has no break.
QString InfoTipUrl(const QString &tip);

} // namespace ShortcutFiles
