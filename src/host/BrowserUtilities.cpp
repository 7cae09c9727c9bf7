/*
 * Free helpers shared by the host and the program. They start a mail program or the desktop's mail
 * handler, open web mail, read and write settings in the user store, clear the engine's cache and
 * history, and apply the application proxy. They also keep the engine's user agent equal to its
 * first-seen text plus every token registered in the store: RegisterUserAgentToken and
 * RemoveUserAgentToken both rebuild it through ApplyUserAgentTokens. Shortcut-file reading is
 * passed on to ShortcutFiles.
 */
#include "BrowserUtilities.h"

#include "BrowserHost.h"
#include "EngineProfile.h"
#include "platform/HistoryStore.h"
#include "platform/SchemeHandlers.h"
#include "platform/ShortcutFiles.h"
#include "platform/UserStore.h"
#include "widgets/AddFavoriteDialog.h"

#include <QDesktopServices>
#include <QNetworkProxy>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace {
// The engine's own user agent, before any token was added.
QString &engineUserAgent()
{
    // Captured on first use, which ApplyUserAgentTokens reaches before it sets the agent, so each
    // rebuild starts from the profile's text as it was then instead of stacking tokens.
    static QString agent = browserProfile()->httpUserAgent();
    return agent;
}
} // namespace

namespace BrowserUtilities {

bool OpenMailProgram(const QString &program)
{
    // Looked up on PATH. Only a missing program falls back to a blank new message; a failed start
    // just returns false.
    const QString path = QStandardPaths::findExecutable(program);
    if (!path.isEmpty())
        return QProcess::startDetached(path, {});
    return OpenNewMessage();
}

namespace {

// The command line of the desktop's "mailto:" handler, from its .desktop
// file, with the address placeholders left out; empty when none is known.
QStringList mailClientCommand()
{
    const std::optional<SchemeHandlers::Handler> handler = SchemeHandlers::handlerFor(QStringLiteral("mailto"));
    if (!handler)
        return {};
    QStringList command;
    // Two-character words starting with '%' are desktop-entry field codes such as %u; dropping
    // them starts the client with no address, e.g. "client --compose %u" becomes "client
    // --compose".
    for (const QString &word : handler->command)
        if (!(word.size() == 2 && word.front() == QLatin1Char('%')))
            command << word;
    return command;
}

} // namespace

bool OpenDefaultMailClient()
{
    const QStringList command = mailClientCommand();
    // Falls back to the mailto: URL when no handler is known or it fails to start.
    if (!command.isEmpty() && QProcess::startDetached(command.constFirst(), command.mid(1)))
        return true;
    return OpenNewMessage();
}

QUrl MailMessageUrl(const QUrl &mailto)
{
    QUrl message;
    message.setScheme(QStringLiteral("mailto"));
    // Keeps the address and only the to, cc, bcc, subject and body fields, with names compared
    // case-insensitively after percent-decoding; e.g. mailto:x?Subject=hi&foo=1 becomes
    // mailto:x?Subject=hi.
    message.setPath(mailto.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    static const QStringList kFields = {QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc"),
                                        QStringLiteral("subject"), QStringLiteral("body")};
    QUrlQuery kept;
    for (const auto &[name, value] : QUrlQuery(mailto).queryItems(QUrl::FullyEncoded))
        if (kFields.contains(QUrl::fromPercentEncoding(name.toUtf8()).toLower()))
            kept.addQueryItem(name, value);
    if (!kept.isEmpty())
        message.setQuery(kept.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    return message;
}

bool OpenNewMessage()
{
    return QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:")));
}

QString MailProgram()
{
    // A name stored by the user wins; otherwise the first program from a fixed list of common mail
    // programs that is found on PATH, or empty.
    const QString named = UserStore::user().readString(StoreKeys::Mail, StoreKeys::MailProgram).trimmed();
    if (!named.isEmpty())
        return named;
    for (const char *program : {"thunderbird", "evolution", "kmail", "claws-mail", "geary", "sylpheed", "balsa"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QString::fromLatin1(program);
    return {};
}

bool OpenUsersMailProgram()
{
    const QString program = MailProgram();
    if (program.isEmpty())
        return false;
    const QString path = QStandardPaths::findExecutable(program);
    // No fallback here: an unknown or missing program gives false.
    return !path.isEmpty() && QProcess::startDetached(path, {});
}

bool OpenWebMailPage(TWebBrowser *browser, const QString &address)
{
    // Any exception thrown by Navigate2 becomes false.
    try {
        browser->Navigate2(address);
    } catch (...) {
        return false;
    }
    return true;
}

bool OpenHotmailPage(TWebBrowser *browser)
{
    // The stored page address, or the built-in web mail address when none is stored.
    return OpenWebMailPage(browser, UserStore::user().readString(StoreKeys::Mail, StoreKeys::HotmailPage,
                                                                 QStringLiteral("https://outlook.live.com/mail/")));
}

bool OpenGoogleMailPage(TWebBrowser *browser)
{
    return OpenWebMailPage(browser, UserStore::user().readString(StoreKeys::Mail, StoreKeys::GoogleMailPage,
                                                                 QStringLiteral("https://mail.google.com/mail/")));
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
    // Only the leading digits count: "120.0.6099.1" gives 120, which is above 4; the default "0",
    // or text with no leading digits, gives false.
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
    // Also drops the engine's visited-link marks, so links no longer show as visited.
    browserProfile()->clearAllVisitedLinks();
}

QString AddToFavorites(const QString &url, const QString &title, QWidget *parent)
{
    AddFavoriteDialog dialog(url, title, parent);
    // Modal; returns the favourite file's path only when the user accepts, and empty on cancel.
    return dialog.exec() == QDialog::Accepted ? dialog.writtenFile() : QString();
}

void ApplyProxy(const QString &server)
{
    // A blank server removes any application proxy; otherwise the host and port (80 when none is
    // given) make an HTTP proxy.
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
    // A token that differs from the reference gets " BrowserHost " and the version appended in the
    // caller's own string; the host later removes the token by that extended UserAgent. The token
    // is stored as a value name under UserAgentTokens.
    if (token != UserAgentReference())
        token += QStringLiteral(" BrowserHost ") + TBrowserHost::version();
    UserStore::user().writeString(StoreKeys::UserAgentTokens, token, QString());
    ApplyUserAgentTokens();
}

void RemoveUserAgentToken(const QString &token)
{
    // The agent is then rebuilt from the tokens left, so other hosts' tokens stay in it.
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
    // off=true moves the current sound key to the saved one and off=false moves it back; a missing
    // key is left alone, so a repeated call does nothing.
    if (off && store.hasKey(current))
        store.moveKey(current, saved);
    else if (!off && store.hasKey(saved))
        store.moveKey(saved, current);
}

QString ReadShortcutUrl(const QString &fileName)
{
    // Thin wrappers that pass straight through to ShortcutFiles.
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
