#pragma once

#include <QStringList>

class UserStore;

// The typed-address list in the per-user store: values "Url1" … "Url25"
// under StoreKeys::TypedUrls, most recent first.
namespace TypedUrls {

constexpr int kReadCount = 25;
constexpr int kWriteCount = 24;

// The stored addresses in order, trimmed, without blanks and without exact
// repeats. A missing key gives none.
QStringList load(const UserStore &store);
// Writes the first kWriteCount non-empty entries as "Url1" onward (the key
// is made when missing); values numbered past them are left as they are.
void save(UserStore &store, const QStringList &urls);
// Rewrites the key whole: the entries as save() numbers them, nothing else.
void replace(UserStore &store, const QStringList &urls);

} // namespace TypedUrls
