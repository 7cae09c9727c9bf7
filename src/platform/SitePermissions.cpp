/*
 * Keeps one store key per site under StoreKeys::SitePermissions, whose values are named by feature
 * and hold "Allow" or "Deny". Every method first reduces the address to its site with siteOf. An
 * address with no site answers nothing and writes nothing.
 */
#include "SitePermissions.h"

#include "UserStore.h"

namespace {
const QString kAllow = QStringLiteral("Allow");
const QString kDeny = QStringLiteral("Deny");
} // namespace

SitePermissions::SitePermissions(UserStore &store)
    : m_store(store)
{
}

QString SitePermissions::siteOf(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return {};
    QUrl site;
    site.setScheme(url.scheme().toLower());
    site.setHost(url.host().toLower());
    site.setPort(url.port());
    return site.toString(QUrl::FullyEncoded);
}

QString SitePermissions::keyOf(const QString &site) const
{
    // A site holds "/" and ":", and "/" parts key paths: the site is kept
    // percent-encoded as one key name.
    return StoreKeys::SitePermissions + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(site, QByteArray(), QByteArrayLiteral("\\")));
}

std::optional<bool> SitePermissions::answer(const QUrl &site, const QString &feature) const
{
    const QString name = siteOf(site);
    if (name.isEmpty())
        return std::nullopt;
    const QString value = m_store.readString(keyOf(name), feature);
    // Matched ignoring case, so a value written as "allow" by hand still counts.
    if (value.compare(kAllow, Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(kDeny, Qt::CaseInsensitive) == 0)
        return false;
    // Missing, or a word we do not know: ask again.
    return std::nullopt;
}

bool SitePermissions::remember(const QUrl &site, const QString &feature, bool allow)
{
    const QString name = siteOf(site);
    return !name.isEmpty() && m_store.writeString(keyOf(name), feature, allow ? kAllow : kDeny);
}

bool SitePermissions::forget(const QUrl &site, const QString &feature)
{
    const QString name = siteOf(site);
    return !name.isEmpty() && m_store.deleteValue(keyOf(name), feature);
}

bool SitePermissions::forgetAll()
{
    // Deleting the parent key removes every site's key at once.
    return m_store.deleteKey(StoreKeys::SitePermissions);
}
