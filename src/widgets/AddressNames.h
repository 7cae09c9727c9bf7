#pragma once

#include <QString>

// What a text in the address box names, before any icon is looked for.
namespace AddressNames {

constexpr int kNoSpecialFolder = 3000;

// The number of a special-folder name ("DESKTOP", "FAVORITES", …), compared
// trimmed and ignoring case; kNoSpecialFolder for any other text.
int SpecialFolderId(const QString &text);
// The folder a special-folder number means on this desktop; empty when it
// means none here or the folder does not exist.
QString SpecialFolderPath(int id);

// The extension a text's icon is chosen by: the part from its last "."
// (unless a path separator or ":" follows that dot), trimmed and in lower
// case, when it contains a known document extension; otherwise "*.htm"
// (a web page).
QString ExtensionIconKey(const QString &text);

// text with defaultProtocol in front unless it already names a protocol, a
// local path, a special folder or an existing folder.
QString GetUrlWithProtocol(const QString &text, const QString &defaultProtocol);

} // namespace AddressNames
