#include "EngineProfile.h"

#include "platform/AppFolders.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// A shared worker's loads are tied to no page, so no request interceptor
// hears them: one a local page starts reads every local file with the
// page's rights. The engine reads its switches once, when its first
// profile is made; web pages are written to do without shared workers.
// Set, the variable takes the place of the switches given after
// --webEngineArgs, which may hold spaces the variable cannot carry: the
// user's own switches are then left to stand as given.
void withoutSharedWorkers()
{
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS") &&
        QCoreApplication::arguments().contains(QLatin1String("--webEngineArgs")))
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --disable-blink-features=SharedWorker";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

} // namespace

QWebEngineProfile *browserProfile()
{
    static QWebEngineProfile *profile = [] {
        withoutSharedWorkers();
        auto *created = new QWebEngineProfile(QStringLiteral("browser-tavex"), QCoreApplication::instance());
        created->setPersistentStoragePath(AppFolders::dataFolder() + QStringLiteral("/engine"));
        created->setCachePath(AppFolders::cacheFolder() + QStringLiteral("/engine"));
        created->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        created->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        QWebEngineSettings *settings = created->settings();
        // A local page never reaches the network on its own, and reaches
        // other local files only as each page's ResourceBlocker allows.
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        // A link of a scheme the engine does not show reaches the page's
        // navigation hook only so: there it is refused, and the user asked
        // (the engine's own answer hands it to the desktop unasked).
        settings->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
        return created;
    }();
    return profile;
}
