#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class UserStore;

// The answers the user asked us to remember, per site (scheme, host and
// port) and per thing asked for, kept in the per-user store. The things are
// named by stable words ("Notifications", "Geolocation", ...), never by
// numbers, so the store outlives any renumbering.
class SitePermissions
{
public:
    explicit SitePermissions(UserStore &store);

    // The site an address belongs to, as kept: "https://example.org:8443";
    // empty for an address with no host (a local file, about:blank).
    static QString siteOf(const QUrl &url);

    // The remembered answer, if any: true for allow, false for deny.
    std::optional<bool> answer(const QUrl &site, const QString &feature) const;
    bool remember(const QUrl &site, const QString &feature, bool allow);
    bool forget(const QUrl &site, const QString &feature);
    // Every remembered answer of every site.
    bool forgetAll();

private:
    QString keyOf(const QString &site) const;

    UserStore &m_store;
};
