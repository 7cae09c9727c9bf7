#include "TypedUrls.h"

#include "platform/UserStore.h"

namespace TypedUrls {

namespace {
QString valueName(int n)
{
    return QStringLiteral("Url%1").arg(n);
}
} // namespace

QStringList load(const UserStore &store)
{
    QStringList urls;
    if (!store.hasKey(StoreKeys::TypedUrls))
        return urls;
    for (int n = 1; n <= kReadCount; ++n) {
        if (!store.hasValue(StoreKeys::TypedUrls, valueName(n)))
            continue;
        const QString url = store.readString(StoreKeys::TypedUrls, valueName(n)).trimmed();
        // Only an exact repeat is dropped: an address that is part of a
        // longer one listed before it is an entry of its own.
        if (!url.isEmpty() && !urls.contains(url))
            urls.append(url);
    }
    return urls;
}

namespace {
QList<std::pair<QString, QString>> values(const QStringList &urls)
{
    QList<std::pair<QString, QString>> named;
    const int count = std::min<int>(int(urls.size()), kWriteCount);
    for (int i = 0; i < count; ++i)
        if (!urls.at(i).isEmpty())
            named.append({valueName(i + 1), urls.at(i)});
    return named;
}
} // namespace

void save(UserStore &store, const QStringList &urls)
{
    // One write for the whole list, of the values that do not already hold
    // their entry: a list shifted by a new entry is never left half-shifted.
    QList<std::pair<QString, QString>> changed;
    for (const auto &[name, url] : values(urls))
        if (!store.hasValue(StoreKeys::TypedUrls, name) || store.readString(StoreKeys::TypedUrls, name) != url)
            changed.append({name, url});
    if (!store.hasKey(StoreKeys::TypedUrls))
        store.createKey(StoreKeys::TypedUrls);
    if (!changed.isEmpty())
        store.writeStrings(StoreKeys::TypedUrls, changed);
}

void replace(UserStore &store, const QStringList &urls)
{
    store.replaceValues(StoreKeys::TypedUrls, values(urls));
}

} // namespace TypedUrls
