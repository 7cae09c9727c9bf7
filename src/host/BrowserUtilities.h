#pragma once

#include <QString>
#include <QUrl>

class QWidget;
class TWebBrowser;

// Routines beside the browser host over the engine's settings, the per-user
// store and the desktop. None of them shows a message: failures answer
// empty, false or nothing.
namespace BrowserUtilities {

// Mail: the named program when it is on PATH, else the desktop's mail
// client; false when neither could be started.
bool OpenMailProgram(const QString &program);
// The user's default mail client, the program the desktop opens "mailto:"
// addresses with, started without a message; false when none could be.
bool OpenDefaultMailClient();
// A new, empty message in the default mail client; false when none opened.
bool OpenNewMessage();
// A mailto: link as it may go to a mail client: the addresses, and of its
// fields only to, cc, bcc, subject and body; never a file to attach, nor
// any other field a client might act on.
QUrl MailMessageUrl(const QUrl &mailto);
// The mail program the store names, else the first of the usual mail
// programs on PATH; empty when there is none.
QString MailProgram();
// Starts MailProgram(); false when there is none or it would not start.
bool OpenUsersMailProgram();
// Web-mail pages, in the given page.
bool OpenWebMailPage(TWebBrowser *browser, const QString &address);
bool OpenHotmailPage(TWebBrowser *browser);
bool OpenGoogleMailPage(TWebBrowser *browser);

QString StartPage();
// The engine version in the store, as the program records it at start.
void RecordEngineVersion();
// Whether the engine's major version (the number before the first ".") is
// above 4; false for a version that does not start with a digit.
bool EngineVersionAbove4();

void ClearTypedUrls();
// Drops the engine's HTTP cache, on disk and in memory.
void ClearCache();
// Empties the history and forgets the visited links the engine colours.
void ClearHistory();

// Asks for a name and folder and writes a favorite into the Favorites
// folder; returns the file written, empty when cancelled.
QString AddToFavorites(const QString &url, const QString &title, QWidget *parent = nullptr);

// Sets the process-wide proxy ("host:port"); an empty text means none.
void ApplyProxy(const QString &server);

// The reference text a host's user agent is compared with.
QString UserAgentReference();
// Registers token (a host's user agent) under the user-agent key, extended
// with " BrowserHost 14.52" unless it is the reference; token is changed to
// the registered text. The engine's user agent gets every registered token.
void RegisterUserAgentToken(QString &token);
void RemoveUserAgentToken(const QString &token);
// The engine's user agent: its own followed by the registered tokens.
void ApplyUserAgentTokens();

// Off: saves the navigating sound (".Current" moves to "Old_Current"); on: restores it.
void SetNavigatingSound(bool off);

// The "URL" of an Internet shortcut (.url, section "InternetShortcut"), empty when absent.
QString ReadShortcutUrl(const QString &fileName);
// The same for the desktop's own shortcut kinds too: .url files, .desktop
// files of type Link; empty when the file is none of them.
QString ReadShortcutUrlByShell(const QString &fileName);
// The target path of a symbolic link or a .desktop Link; empty when it has none.
QString ResolveLinkPath(const QString &fileName);

// The display name of what a link item (symbolic link, Internet shortcut,
// .desktop Link) points at. As the shell routine it mirrors, the answer is
// false on success and true when any step fails.
bool ResolveLinkTarget(const QString &fileName, QString &name);

// The address in a history item's tip: the text after the first line break,
// trimmed; the whole tip trimmed when it has no break.
QString InfoTipUrl(const QString &tip);

} // namespace BrowserUtilities
