#include "BrowserUtilities.h"

#include "BrowserHost.h"
#include "EngineProfile.h"
#include "platform/HistoryStore.h"
#include "platform/ShortcutFiles.h"
#include "platform/UserStore.h"
#include "widgets/AddFavoriteDialog.h"

#include <QDesktopServices>
#include <QNetworkProxy>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWebEngineProfile>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {
// The engine's own user agent, before any token was added.
QString &engineUserAgent()
{
    static QString agent = browserProfile()->httpUserAgent();
    return agent;
}
} // namespace

namespace BrowserUtilities {

bool OpenMailProgram(const QString &program)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (!path.isEmpty())
        QProcess::startDetached(path, {});
    else
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:")));
    return true;
}

bool OpenWebMailPage(TWebBrowser *browser, const QString &address)
{
    try {
        browser->Navigate2(address);
    } catch (...) {
    }
    return true;
}

bool OpenHotmailPage(TWebBrowser *browser)
{
    return OpenWebMailPage(browser, QStringLiteral("https://outlook.live.com/mail/"));
}

bool OpenGoogleMailPage(TWebBrowser *browser)
{
    return OpenWebMailPage(browser, QStringLiteral("https://mail.google.com/mail/"));
}

QString StartPage()
{
    return UserStore::user().readString(StoreKeys::Main, StoreKeys::StartPage);
}

void RecordEngineVersion()
{
    UserStore::user().writeString(StoreKeys::Engine, StoreKeys::EngineVersion,
                                  QString::fromLatin1(qWebEngineChromiumVersion()));
}

bool EngineVersionAbove4()
{
    const QString version =
        UserStore::user().readString(StoreKeys::Engine, StoreKeys::EngineVersion, QStringLiteral("0"));
    qsizetype digits = 0;
    while (digits < version.size() && version.at(digits).isDigit())
        ++digits;
    return digits > 0 && version.left(digits).toLongLong() > 4;
}

void ClearTypedUrls()
{
    UserStore::user().deleteKey(StoreKeys::TypedUrls);
}

void ClearCache()
{
    browserProfile()->clearHttpCache();
}

void ClearHistory()
{
    HistoryStore::user().clear();
    browserProfile()->clearAllVisitedLinks();
}

QString AddToFavorites(const QString &url, const QString &title, QWidget *parent)
{
    AddFavoriteDialog dialog(url, title, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.writtenFile() : QString();
}

void ApplyProxy(const QString &server)
{
    if (server.trimmed().isEmpty()) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        return;
    }
    const QUrl parsed = QUrl::fromUserInput(server);
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, parsed.host(), quint16(parsed.port(80)));
    QNetworkProxy::setApplicationProxy(proxy);
}

QString UserAgentReference()
{
    return QStringLiteral("BrowserHost-") + TBrowserHost::version() + TBrowserHost::creditSuffix();
}

void RegisterUserAgentToken(QString &token)
{
    if (token != UserAgentReference())
        token += QStringLiteral(" BrowserHost ") + TBrowserHost::version();
    UserStore::user().writeString(StoreKeys::UserAgentTokens, token, QString());
    ApplyUserAgentTokens();
}

void RemoveUserAgentToken(const QString &token)
{
    if (UserStore::user().hasKey(StoreKeys::UserAgentTokens))
        UserStore::user().deleteValue(StoreKeys::UserAgentTokens, token);
    ApplyUserAgentTokens();
}

void ApplyUserAgentTokens()
{
    QString agent = engineUserAgent();
    for (const QString &token : UserStore::user().valueNames(StoreKeys::UserAgentTokens))
        agent += QLatin1Char(' ') + token;
    browserProfile()->setHttpUserAgent(agent);
}

void SetNavigatingSound(bool off)
{
    UserStore &store = UserStore::user();
    const QString current = StoreKeys::NavigatingSound + QLatin1Char('/') + StoreKeys::CurrentSound;
    const QString saved = StoreKeys::NavigatingSound + QLatin1Char('/') + StoreKeys::SavedSound;
    if (off && store.hasKey(current))
        store.moveKey(current, saved);
    else if (!off && store.hasKey(saved))
        store.moveKey(saved, current);
}

QString ReadShortcutUrl(const QString &fileName)
{
    return ShortcutFiles::ReadShortcutUrl(fileName);
}

QString ReadShortcutUrlByShell(const QString &fileName)
{
    return ShortcutFiles::ReadShortcutUrlByShell(fileName);
}

QString ResolveLinkPath(const QString &fileName)
{
    return ShortcutFiles::ResolveLinkPath(fileName);
}

bool ResolveLinkTarget(const QString &fileName, QString &name)
{
    return ShortcutFiles::ResolveLinkTarget(fileName, name);
}

QString InfoTipUrl(const QString &tip)
{
    return ShortcutFiles::InfoTipUrl(tip);
}

} // namespace BrowserUtilities
