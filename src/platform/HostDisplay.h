#pragma once

#include <QString>
#include <QUrl>

// How a host name is shown to the user: in Unicode only where it cannot pass
// for another name, else in its ASCII ("xn--") form. The one place that
// decides it; everything that shows a page's host or address asks here.
namespace HostDisplay {

// Hosts longer than DNS allows are never decoded.
constexpr int kMaxHostLength = 253;

// The host as the user must read it. Unicode only when every label is
// readable: valid punycode, made of characters allowed in identifiers, of
// one script (or Latin with Han+Hiragana+Katakana, Han+Bopomofo or
// Han+Hangul; digits, hyphen and common marks allowed), not looking like an
// ASCII name, and not a whole word of lookalike letters in another script
// (all-Cyrillic "аррӏе") unless the top-level domain is of that script.
// Otherwise the ASCII form; a name that is not valid punycode, or no host
// name at all, stays as given, with control characters and any non-ASCII
// escaped.
QString displayHost(const QString &hostAsciiOrUnicode);

// A whole address with its host as displayHost shows it and without user
// name or password (they could pose as the host: "https://bank.example@evil/").
// Addresses without a host are shown as QUrl shows them.
QString displayUrl(const QUrl &url);

// The site of an address as bars and questions name it: its host as
// displayHost shows it, with the port when the address gives one; empty
// when the address has no host (a local file).
QString displaySite(const QUrl &url);

// Text that may be an address (an engine's location, a hovered link, a
// history entry): displayUrl when it is one with a host, else as given.
QString displayAddress(const QString &text);

// From here on QUrl decodes no host by itself, whatever its top-level
// domain: a host shown without displayHost shows its ASCII form. Call
// before any address is parsed (QUrl keeps the form it parsed).
void keepHostsEncoded();

} // namespace HostDisplay
