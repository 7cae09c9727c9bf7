#pragma once

#include <QByteArray>
#include <QString>

// The engine's serialised back/forward list (what QWebEngineHistory writes
// to a QDataStream), read without the engine: a version, the number of
// entries, the current one, then each entry's address, title, page state,
// transition, post flag, referrer and its policy, original address, user
// agent flag, time stamp, status code and base address.
//
// The engine believes the count it reads and reserves room for that many
// entries before reading one, so a damaged list could make it ask for
// gigabytes: a list goes to the engine only once it has been read whole here.
namespace HistoryStream {

// The version of the list this engine writes and reads.
constexpr int kVersion = 4;
// The engine keeps no more entries than this in one page's list.
constexpr int kMaxEntries = 50;

// True for a whole list as the engine writes it: its version, between one
// and kMaxEntries entries, each of them whole, the current one among them
// and nothing after the last. why says what is wrong otherwise.
bool check(const QByteArray &saved, QString *why = nullptr);

// The list with only its current entry, which keeps the page's address,
// title and state; empty when saved does not pass check().
QByteArray currentEntryOnly(const QByteArray &saved);

} // namespace HistoryStream
