#pragma once

#include <QString>

// The rules that turn typed text into the address the engine is sent to.
namespace AddressRules {

// "http://" + the search host + "/?q=". The host lives in the user store.
QString searchPrefix();

// Typed or pasted text without its control characters: line breaks, tabs
// and the like are dropped, so an address is always one line of text.
QString withoutControls(const QString &text);

// The text trimmed of leading and trailing control characters and blanks.
QString trimmed(const QString &text);

// The address for already trimmed, non-empty text: words without "." and ":"
// become a search, text without ":" gets "http://", and an address whose
// part after the first seven characters has no "/" gets one. A local path
// ("/…" or "~/…") is left as it is.
QString addressFor(const QString &trimmedText);

} // namespace AddressRules
