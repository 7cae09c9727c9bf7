/*
 * Wraps the engine view with the host's option sets. The constructor installs the resource blocker
 * as the page's request interceptor and sets default download and interface options, and each
 * navigation reapplies those options to the engine's settings before the next document.
 * Owner-assigned callbacks (context menu, keys, refresh, unload, script errors) replace or come
 * before the default answers in the event overrides. Loaded() registers the user agent token and
 * applies the proxy and sound changes on the first page; the destructor undoes only what
 * m_registeredUserAgent and m_appliedProxy record it did. Finished loads go to the history store
 * when one was given.
 */
#include "BrowserHost.h"

#include "BrowserUtilities.h"
#include "DialogHook.h"
#include "EngineCommands.h"
#include "HostCallbacks.h"
#include "ResourceBlocker.h"
#include "ShellCapture.h"
#include "platform/HistoryStore.h"
#include "platform/ItemIdList.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {
// Ends the default user agent and the About() text; creditSuffix() hands it to other code.
const QString kCredit = QStringLiteral(" from: https://browser-tavex.invalid/");
} // namespace

TBrowserHost::TBrowserHost(QWidget *parent, HistoryStore *history)
    : TWebBrowser(parent)
    , UserAgent(defaultUserAgent())
    , m_blocker(new ResourceBlocker(this))
    , m_shellCapture(new ShellCapture(this))
    , m_history(history)
{
    // Every request of this page passes through the blocker; applyDownloadOptions tells it what to
    // refuse, and DocumentSentByForm asks it about form posts.
    page()->setUrlRequestInterceptor(m_blocker);
    // User-interface options show from the next document on.
    connect(this, &TWebBrowser::BeforeNavigate2, this, [this] {
        // Reapplied on each BeforeNavigate2, because SetUserInterfaceOptions only stores the set.
        applyUserInterfaceOptions();
        applyDownloadOptions(); // a script error may have stopped scripts in the last document
    });
    // Defaults for every host: images, videos and background sounds load, and no NO_ member is in,
    // so scripts and plug-ins stay enabled.
    SetDownloadOptions(
        {DownloadControl::DLCTL_DLIMAGES, DownloadControl::DLCTL_VIDEOS, DownloadControl::DLCTL_BGSOUNDS});
    // An empty set has flag word 0; at the first navigation it shows scroll bars and injects no
    // dialog script.
    SetUserInterfaceOptions({});
    connect(page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // The zoom is set again after each load whenever the text size is not the medium one; the
        // destructor sets it back to medium.
        if (VisualEffects.TextSize != EngineCommand::kTextSizeMedium)
            ExecWB(EngineCommand::OLECMDID_ZOOM, EngineCommand::OLECMDEXECOPT_DONTPROMPTUSER, VisualEffects.TextSize);
        const QUrl url = page()->url();
        // Only successful loads of local files or of schemes starting with "http" (so https too)
        // enter history; about: or data: pages do not.
        if (m_history && ok && (url.scheme().startsWith(QLatin1String("http")) || url.isLocalFile()))
            m_history->recordVisit(url.toString(), LocationName());
    });
}

TBrowserHost::~TBrowserHost()
{
    // Undoes Loaded's changes. The zoom returns to medium, SetNavigatingSound(false) moves the
    // saved sound back, and the token is removed by the same UserAgent text that registration may
    // have extended.
    if (VisualEffects.TextSize != EngineCommand::kTextSizeMedium)
        ExecWB(EngineCommand::OLECMDID_ZOOM, EngineCommand::OLECMDEXECOPT_DONTPROMPTUSER,
               EngineCommand::kTextSizeMedium);
    if (VisualEffects.DisableSounds)
        BrowserUtilities::SetNavigatingSound(false);
    if (m_registeredUserAgent)
        BrowserUtilities::RemoveUserAgentToken(UserAgent);
    // Only the host that set a proxy takes it away again: closing any other
    // page must not wipe it.
    if (m_appliedProxy)
        BrowserUtilities::ApplyProxy(QString());
}

QString TBrowserHost::creditSuffix()
{
    return kCredit;
}

QString TBrowserHost::version()
{
    // Formatted by the current locale, so 14.52 reads "14,52" where the comma is the decimal mark.
    return QLocale().toString(14.52, 'f', 2);
}

QString TBrowserHost::defaultUserAgent()
{
    return QStringLiteral("BrowserHost ") + version() + kCredit;
}

QString TBrowserHost::About() const
{
    return QStringLiteral("Browser host control") + kCredit;
}

void TBrowserHost::ConfigureAsFirstPage()
{
    // Replaces the whole interface set; the engine sees it only from the next navigation.
    SetUserInterfaceOptions({UserInterface::FLAT_SCROLLBAR, UserInterface::ENABLE_FORMS_AUTOCOMPLETE,
                             UserInterface::ENABLE_INPLACE_NAVIGATION, UserInterface::IME_ENABLE_RECONVERSION,
                             UserInterface::THEME});
    // Set before Loaded(), which registers whatever UserAgent holds at that point.
    UserAgent = QStringLiteral("Browser Tavex 1.0");
    MessagesBoxes.InternalErrMsg = false;
    PrintOptions.Margins = {19.05, 19.05, 19.05, 19.05};
    PrintOptions.Header = QStringLiteral("&w&bPage &p of &P");
    PrintOptions.Footer = QStringLiteral("&u&b&d");
    PrintOptions.Orientation = TPrintOrientationOption::poPortrait;
}

void TBrowserHost::Loaded()
{
    new DialogHook(this);
    // The token is taken by reference and may get the version appended, so UserAgent changes here;
    // the flag tells the destructor to remove that same text.
    BrowserUtilities::RegisterUserAgentToken(UserAgent);
    m_registeredUserAgent = true;
    // The download set reaches the engine at once; the interface set only gets its flag word
    // recomputed until the next navigation.
    SetDownloadOptions(m_downloadOptions);
    SetUserInterfaceOptions(m_userInterfaceOptions);
    // The proxy is set application-wide as "server:port". Port (80 unless changed) counts only
    // when a server is named, and m_appliedProxy lets only this host clear it.
    if (!ProxySettings.Server.isEmpty()) {
        BrowserUtilities::ApplyProxy(ProxySettings.Server + QLatin1Char(':') + QString::number(ProxySettings.Port));
        m_appliedProxy = true;
    }
    // With sounds disabled, the current navigating sound key is moved aside; the destructor moves
    // it back.
    if (VisualEffects.DisableSounds)
        BrowserUtilities::SetNavigatingSound(true);
}

bool TBrowserHost::TranslateAccelerator(const QKeyEvent *event)
{
    // An assigned handler decides alone; otherwise the ShortCuts switches decide which Ctrl
    // combinations never reach the engine.
    if (OnTranslateAccelerator)
        return OnTranslateAccelerator(this, event);
    return HostCallbacks::swallowsCtrlShortcut(ShortCuts, event->key(), event->modifiers() & Qt::ControlModifier);
}

void TBrowserHost::contextMenuEvent(QContextMenuEvent *event)
{
    const QWebEngineContextMenuRequest *request = lastContextMenuRequest();
    // With no last request recorded, the menu counts as the default kind.
    const int kind = request ? HostCallbacks::menuKind(*request) : HostCallbacks::Default;
    if (OnShowContextMenu) {
        if (OnShowContextMenu(this, kind, event->globalPos()) != 0) // S_FALSE: the engine's menu
            QWebEngineView::contextMenuEvent(event);
        return;
    }
    // With no handler, the RightClickMenu switches choose no menu, the engine's menu, or a host
    // menu with the items RightClickShortCuts disables removed.
    switch (HostCallbacks::contextMenuDecision(kind, RightClickMenu, RightClickShortCuts)) {
    case HostCallbacks::MenuAnswer::None:
        return;
    case HostCallbacks::MenuAnswer::Engine:
        QWebEngineView::contextMenuEvent(event);
        return;
    case HostCallbacks::MenuAnswer::Host: {
        QMenu *menu = createStandardContextMenu();
        HostCallbacks::removeLeftOutItems(menu, page(), RightClickShortCuts);
        // Shown non-modally and deleted when closed, so nothing here keeps a pointer to it.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
        return;
    }
    }
}

bool TBrowserHost::requestedOfDesktop(const QUrl &url)
{
    // A link to a local folder or HTML file asks the desktop to open it, and
    // the desktop asks the program that shows such things: this host.
    const QFileInfo target(url.toLocalFile());
    // A quote would end the path early in the request: the engine goes there itself.
    if (target.absoluteFilePath().contains(QLatin1Char('"')))
        return false;
    // A folder goes as the open command with the quoted absolute path, e.g. /tmp/docs becomes
    // [<openCommand>("/tmp/docs",:0,1)].
    if (target.isDir()) {
        const ShellRequests::Names names = ShellRequests::names();
        const QString path = target.absoluteFilePath();
        return ShellRequests::request(this, names.folderApplication, names.folderTopic,
                                      QStringLiteral("[%1(\"%2\",:0,1)]").arg(names.openCommand, path));
    }
    const QString suffix = target.suffix().toLower();
    // Only .htm and .html files, in any case, go to the desktop; other local files stay with the
    // engine (false).
    if (target.isFile() && (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))) {
        const ShellRequests::Names names = ShellRequests::names();
        // The whole address, so a link to a place in the file ("#part") or
        // with a query lands where the engine would have taken it.
        const QString address =
            url.hasFragment() || url.hasQuery() ? url.toString(QUrl::FullyEncoded) : target.absoluteFilePath();
        return ShellRequests::request(this, names.htmlApplication, names.htmlTopic,
                                      QLatin1Char('"') + address + QLatin1Char('"'));
    }
    return false;
}

bool TBrowserHost::navigationRequested(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    // Frames navigate freely; only main-frame navigations are checked and may be cancelled.
    if (!isMainFrame)
        return true;
    // Only clicked links are handed to the desktop; typed or scripted navigation to the same file
    // loads in place.
    if (type == QWebEnginePage::NavigationTypeLinkClicked && url.isLocalFile() && requestedOfDesktop(url))
        return false; // the capture sends the page there itself
    // OnRefresh may cancel a reload; the command value 2300 is passed through unchanged.
    if (type == QWebEnginePage::NavigationTypeReload && OnRefresh) {
        bool cancel = false;
        OnRefresh(this, 2300, cancel);
        if (cancel)
            return false;
    }
    // Tells the owner a document is being left, but not on the first navigation, when the page has
    // no address yet.
    if (OnUnload && !page()->url().isEmpty())
        OnUnload(this);
    return true;
}

void TBrowserHost::scriptError(const QString &message, int line, const QString &source)
{
    // Without a handler the error is dropped: no box is shown and scripts keep running.
    if (!OnScriptError)
        return;
    // Both default to true, so a handler that changes neither gets the warning box and scripts go
    // on.
    bool continueScript = true;
    bool showDialog = true;
    OnScriptError(this, QString::number(line), QStringLiteral("0"), QStringLiteral("0"), message, source,
                  continueScript, showDialog);
    // JavaScript stays off until the next BeforeNavigate2 runs applyDownloadOptions, which sets it
    // from DLCTL_NO_SCRIPTS again.
    if (!continueScript) // no more scripts in this document
        page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    if (showDialog) {
        auto *box =
            new QMessageBox(QMessageBox::Warning, QStringLiteral("Script Error"),
                            QStringLiteral("Line %1: %2\n%3").arg(line).arg(message, source), QMessageBox::Ok, this);
        box->setTextFormat(Qt::PlainText); // the page's words are no markup
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once with a window-modal box, so the engine is not held while the box
        // is up.
        box->open();
    }
}

void TBrowserHost::NavigateItemIdList(const QByteArray &list)
{
    Navigate2(ItemIdList::CloneItemList(list));
}

void TBrowserHost::NavigateUrl(const QString &url)
{
    // Empty or whitespace-only text navigates nowhere.
    if (!url.trimmed().isEmpty())
        Navigate2(url);
}

void TBrowserHost::SetDownloadOptions(const TDownloadControlOptions &value)
{
    // The set, its flag word and the engine settings change together, unlike
    // SetUserInterfaceOptions.
    m_downloadOptions = value;
    m_downloadFlags = downloadFlagWord(value);
    applyDownloadOptions();
}

void TBrowserHost::applyDownloadOptions()
{
    using D = DownloadControl;
    const TDownloadControlOptions &o = m_downloadOptions;
    QWebEngineSettings *settings = page()->settings();
    // Each member drives one engine setting: DLIMAGES turns images on, NO_SCRIPTS turns scripts
    // off, and either NO_JAVA or NO_RUNACTIVEXCTLS turns plug-ins off. The remaining members reach
    // only the flag word.
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, o.contains(D::DLCTL_DLIMAGES));
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !o.contains(D::DLCTL_NO_SCRIPTS));
    const bool noObjects = o.contains(D::DLCTL_NO_JAVA) || o.contains(D::DLCTL_NO_RUNACTIVEXCTLS);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, !noObjects);
    const bool noVideos = !o.contains(D::DLCTL_VIDEOS);
    const bool noSounds = !o.contains(D::DLCTL_BGSOUNDS);
    // Without video or sound nothing plays by itself either.
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, noVideos || noSounds);
    // The blocker also refuses the requests for whatever was left out, beyond what the settings
    // can stop.
    m_blocker->setBlocked(noVideos, noSounds, noObjects);
}

void TBrowserHost::applyUserInterfaceOptions()
{
    // Scroll bars hide only with SCROLL_NO; DIALOG is the only other member this method acts on.
    page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars,
                                     !m_userInterfaceOptions.contains(UserInterface::SCROLL_NO));
    // A dialog-like page: its text cannot be selected.
    static const QString kDialogScript = QStringLiteral("browser-tavex-dialog");
    QWebEngineScriptCollection &scripts = page()->scripts();
    // The earlier copy is removed first, so repeated navigations never stack the script and
    // dropping DIALOG takes it away.
    for (const QWebEngineScript &script : scripts.find(kDialogScript))
        scripts.remove(script);
    if (m_userInterfaceOptions.contains(UserInterface::DIALOG)) {
        QWebEngineScript script;
        script.setName(kDialogScript);
        // Runs once the document is parsed, in an isolated world, so its block-scoped variable
        // never meets the page's scripts; the style element it adds still applies to the page.
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setSourceCode(QStringLiteral("{ const s = document.createElement('style');"
                                            " s.textContent = '* { user-select: none !important; }';"
                                            " (document.head || document.documentElement).appendChild(s); }"));
        scripts.insert(script);
    }
}

void TBrowserHost::SetUserInterfaceOptions(const TUserInterfaceOptions &value)
{
    m_userInterfaceOptions = value;
    // Stored only; applyUserInterfaceOptions reads it at the next BeforeNavigate2.
    m_userInterfaceFlags = userInterfaceFlagWord(value);
}

bool TBrowserHost::DocumentSentByForm() const
{
    // Answered by the blocker, which sees the page's requests.
    return m_blocker->documentSent();
}
