#include "EngineProfile.h"

#include "platform/AppFolders.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

QWebEngineProfile *browserProfile()
{
    static QWebEngineProfile *profile = [] {
        auto *created = new QWebEngineProfile(QStringLiteral("browser-tavex"), QCoreApplication::instance());
        created->setPersistentStoragePath(AppFolders::dataFolder() + QStringLiteral("/engine"));
        created->setCachePath(AppFolders::cacheFolder() + QStringLiteral("/engine"));
        created->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        created->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        return created;
    }();
    return profile;
}
