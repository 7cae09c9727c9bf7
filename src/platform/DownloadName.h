#pragma once

#include <QString>

// The name a download is offered under, made from whatever a server or a page
// suggested (a Content-Disposition file name, a link's download attribute, the
// last part of an address). The result is a plain name in one folder, never a
// path: only the part after the last '/' or '\' is kept; control, format
// (bidirectional overrides, zero-width characters), line-separator and
// other invisible (default-ignorable) characters are removed, so that what is shown is what is saved; leading
// dots, '~' and spaces go, so it is neither hidden nor read as a home folder;
// it is cut to 255 bytes of UTF-8 with its extension kept; "download" stands
// in when nothing is left. Cleaning a cleaned name changes nothing.
QString cleanDownloadName(const QString &suggested);

// Whether a character has no place in a shown file name (the cleaner's test).
bool isHiddenNameCharacter(char32_t c);

// The most bytes a file name may hold on the desktop's file systems.
constexpr int kMaxFileNameBytes = 255;
