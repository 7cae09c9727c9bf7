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

void save(UserStore &store, const QStringList &urls)
{
    // Every write is a trip to the disk: values that already hold their
    // entry are left alone.
    store.createKey(StoreKeys::TypedUrls);
    const int count = std::min<int>(int(urls.size()), kWriteCount);
    for (int i = 0; i < count; ++i)
        if (!urls.at(i).isEmpty() && store.readString(StoreKeys::TypedUrls, valueName(i + 1)) != urls.at(i))
            store.writeString(StoreKeys::TypedUrls, valueName(i + 1), urls.at(i));
}

} // namespace TypedUrls
