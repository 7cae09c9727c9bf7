#include "WebBrowser.h"

#include "EngineCommands.h"
#include "EngineError.h"
#include "EngineProfile.h"
#include "ProfileDownloads.h"
#include "ProgramNavigations.h"
#include "platform/HostDisplay.h"
#include "platform/ShellNamespace.h"
#include "platform/UserStore.h"
#include "widgets/ScriptDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QRegularExpression>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <utility>

namespace {

// The engine names a page without a title by its address, with the host
// decoded by the engine's own rule ("gロロgle.com/login"); that host is shown
// as HostDisplay shows it, as it is in the address box.
QString shownTitle(const QString &title, const QUrl &url)
{
    const QString ace = url.host(QUrl::EncodeUnicode);
    if (title.isEmpty() || ace.isEmpty() || ace.contains(QLatin1Char(':')))
        return title;
    const qsizetype scheme = title.indexOf(QLatin1String("://"));
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    qsizetype end = start;
    while (end < title.size() && !QStringView(u":/?# ").contains(title.at(end)))
        ++end;
    const QString named = title.mid(start, end - start);
    if (named.isEmpty() || QString::fromLatin1(QUrl::toAce(named)).compare(ace, Qt::CaseInsensitive) != 0)
        return title;
    return title.left(start) + HostDisplay::displayHost(ace) + title.mid(end);
}

} // namespace

// The engine page: reports navigation requests and asks the owning wrapper
// for a window when a page opens one.
class EnginePage : public QWebEnginePage
{
public:
    explicit EnginePage(TWebBrowser *owner)
        : QWebEnginePage(browserProfile(), owner)
        , m_owner(owner)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // A link the engine cannot show would go to the desktop: never from here.
        if (!TWebBrowser::engineShows(url.scheme())) {
            emit m_owner->OtherSchemeRequested(m_owner, url);
            return false;
        }
        if (!m_owner->navigationRequested(url, type, isMainFrame))
            return false;
        if (isMainFrame && type == NavigationTypeTyped)
            emit ProgramNavigations::instance().navigated(m_owner);
        if (isMainFrame)
            emit m_owner->BeforeNavigate2(m_owner, url.toString());
        return true;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        if (level == ErrorMessageLevel)
            m_owner->scriptError(message, line, source);
    }

    void javaScriptAlert(const QUrl &origin, const QString &message) override
    {
        m_owner->scriptDialog(ScriptDialog::Kind::Alert, origin, message, {}, nullptr);
    }

    bool javaScriptConfirm(const QUrl &origin, const QString &message) override
    {
        return m_owner->scriptDialog(ScriptDialog::Kind::Confirm, origin, message, {}, nullptr);
    }

    bool javaScriptPrompt(const QUrl &origin, const QString &message, const QString &value, QString *result) override
    {
        return m_owner->scriptDialog(ScriptDialog::Kind::Prompt, origin, message, value, result);
    }

    // Every new window goes through newWindowRequested, where the wrapper
    // decides; nothing opens by this older way.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

private:
    TWebBrowser *m_owner;
};

TWebBrowser::TWebBrowser(QWidget *parent)
    : QWebEngineView(parent)
    , m_page(new EnginePage(this))
{
    setPage(m_page);
    m_dialogClock.start();
    connect(m_page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) { newWindowRequested(request); });
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        m_busy = true;
        emit DownloadBegin(this);
    });
    // An unloaded page loads nothing, whatever it was doing when it was let go.
    connect(m_page, &QWebEnginePage::lifecycleStateChanged, this, [this](QWebEnginePage::LifecycleState state) {
        if (state == QWebEnginePage::LifecycleState::Discarded)
            m_busy = false;
    });
    connect(m_page, &QWebEnginePage::loadProgress, this,
            [this](int percent) { emit ProgressChange(this, percent, 100); });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this] {
        m_busy = false;
        emit ProgressChange(this, -1, 100);
        emit DownloadComplete(this);
    });
    connect(m_page, &QWebEnginePage::urlChanged, this,
            [this](const QUrl &url) { emit NavigateComplete2(this, url.toString()); });
    connect(m_page, &QWebEnginePage::titleChanged, this,
            [this](const QString &title) { emit TitleChange(this, shownTitle(title, m_page->url())); });
    connect(m_page, &QWebEnginePage::linkHovered, this,
            [this](const QString &link) { emit StatusTextChange(this, link); });
    ProfileDownloads::instance(); // downloads, and this page's saves, are handled from now on
    watchHistoryAction(QWebEnginePage::Back, EngineCommand::CSC_NAVIGATEBACK);
    watchHistoryAction(QWebEnginePage::Forward, EngineCommand::CSC_NAVIGATEFORWARD);
}

TWebBrowser::~TWebBrowser() = default;

void TWebBrowser::watchHistoryAction(QWebEnginePage::WebAction action, int command)
{
    QAction *webAction = m_page->action(action);
    connect(webAction, &QAction::changed, this, [this, webAction, command, last = false]() mutable {
        const bool enabled = webAction->isEnabled();
        if (enabled != last) {
            last = enabled;
            emit CommandStateChange(this, command, enabled);
        }
    });
}

bool TWebBrowser::engineShows(const QString &scheme)
{
    static const QStringList kEngineSchemes = {
        QStringLiteral("http"),       QStringLiteral("https"),        QStringLiteral("file"),
        QStringLiteral("data"),       QStringLiteral("about"),        QStringLiteral("blob"),
        QStringLiteral("filesystem"), QStringLiteral("view-source"),  QStringLiteral("javascript"),
        QStringLiteral("ws"),         QStringLiteral("wss"),          QStringLiteral("qrc"),
        QStringLiteral("chrome"),     QStringLiteral("chrome-error"), QStringLiteral("devtools"),
    };
    const QString name = scheme.toLower();
    return name.isEmpty() || kEngineSchemes.contains(name) || browserProfile()->urlSchemeHandler(name.toLatin1());
}

bool TWebBrowser::navigationRequested(const QUrl &, QWebEnginePage::NavigationType, bool)
{
    return true;
}

void TWebBrowser::scriptError(const QString &, int, const QString &)
{
}

TWebBrowser *TWebBrowser::requestNewWindow()
{
    TWebBrowser *target = nullptr;
    emit NewWindow2(this, &target);
    return target;
}

void TWebBrowser::newWindowRequested(QWebEngineNewWindowRequest &request)
{
    // The engine tells a window the user's click or key asked for from one
    // a script opened by itself, and counts one window per gesture.
    if (!request.isUserInitiated()) {
        emit PopupBlocked(this, request.requestedUrl());
        return;
    }
    TWebBrowser *target = requestNewWindow();
    if (!target)
        return;
    if (!url().isLocalFile()) {
        request.openIn(target->page());
        return;
    }
    // Local documents are one origin to the engine: a window a local page
    // opened, on a local file or sent to one later, would be open to the
    // page's scripts. It gets the address as a page of its own, out of the
    // opener's reach; one asked for blank stays empty.
    const QUrl requested = request.requestedUrl();
    if (requested.isValid() && !requested.isEmpty() && requested != QUrl(QStringLiteral("about:blank")))
        target->m_page->load(requested);
}

QString TWebBrowser::leaveQuestion()
{
    return QCoreApplication::translate(
        "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

bool TWebBrowser::scriptDialog(ScriptDialog::Kind kind, const QUrl &origin, const QString &message,
                               const QString &value, QString *result)
{
    // Stopping is for the page the user sees, frames of other sites
    // included: a site of many names would otherwise need one stop each.
    const QString site =
        m_page->url().toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    // The engine asks a page's "leave this page?" as a confirm in words of
    // its own. Answered unseen, it lets the user go: "stay" would keep a
    // page the user stopped, or may not see, where it is for good.
    // A page behind the others asks unseen too: the user would not see its
    // box, and its wait, inside the front page's, would hold that page
    // after the user answered it.
    const bool behind = parentWidget() && isHidden();
    if (m_quietDialogs || behind || m_deleteAfterDialog || !scriptDialogsAllowed() || m_silencedSites.contains(site))
        return kind == ScriptDialog::Kind::Confirm && message == leaveQuestion();
    // A dialog that follows soon after the last one was answered is one more
    // of a run; a long run earns the offer to stop them.
    const qint64 now = m_dialogClock.elapsed();
    m_dialogRun = m_lastDialogAnswered >= 0 && now - m_lastDialogAnswered <= kDialogRunGapMs ? m_dialogRun + 1 : 1;

    QPointer<ScriptDialog> dialog =
        new ScriptDialog(kind, HostDisplay::displayHost(origin.host()), message, value, this);
    m_dialog = dialog;
    if (m_dialogRun > kDialogsBeforeOffer)
        dialog->offerToStop();
    // The engine waits for the answer: the window's events go on meanwhile.
    QEventLoop loop;
    connect(dialog, &ScriptDialog::answered, &loop, &QEventLoop::quit);
    connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    m_dialogLoop = &loop;
    if (!dialog->isAnswered())
        loop.exec();
    m_dialogLoop = nullptr;
    m_dialog = nullptr;
    m_lastDialogAnswered = m_dialogClock.elapsed();

    const bool accepted = dialog && !m_deleteAfterDialog && dialog->accepted();
    if (dialog && dialog->stopAsked())
        m_silencedSites.insert(site);
    if (accepted && result)
        *result = dialog->value();
    delete dialog;
    // The page was closed while it waited: it goes now that the engine is
    // no longer inside it.
    if (m_deleteAfterDialog)
        deleteLater();
    return accepted;
}

void TWebBrowser::EndScriptDialog()
{
    if (ScriptDialog *dialog = m_dialog)
        dialog->answer(false);
}

void TWebBrowser::HoldUnloaded(const QString &address)
{
    m_held = true;
    m_heldAddress = address;
    m_page->setVisible(false);
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
}

void TWebBrowser::ReleaseHeld()
{
    m_heldAddress.clear();
    if (!std::exchange(m_held, false))
        return;
    if (isVisible()) {
        m_page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
        m_page->setVisible(true);
    }
}

void TWebBrowser::showEvent(QShowEvent *event)
{
    // The view tells its page it is shown, which loads a discarded page.
    if (m_held)
        QWidget::showEvent(event);
    else
        QWebEngineView::showEvent(event);
}

bool TWebBrowser::event(QEvent *event)
{
    // Deleted while inside one of its own dialogs, the page would be gone
    // when the engine comes back to it: the dialog ends first.
    if (event->type() == QEvent::DeferredDelete && m_dialogLoop) {
        m_deleteAfterDialog = true;
        EndScriptDialog();
        m_dialogLoop->quit();
        return true;
    }
    return QWebEngineView::event(event);
}

bool TWebBrowser::isLocalPath(const QString &text)
{
    return text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("~/"));
}

QUrl TWebBrowser::engineUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (isLocalPath(trimmed))
        return QUrl::fromLocalFile(trimmed.startsWith(QLatin1Char('~')) ? QDir::homePath() + trimmed.mid(1) : trimmed);
    // "host:port" with no scheme reads as a scheme named after the host:
    // as a user means it, it is a web address.
    static const QRegularExpression hostAndPort(
        QStringLiteral(R"(^(localhost|[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+|\[[0-9A-Fa-f:.]+\]):\d{1,5}([/?#]|$))"),
        QRegularExpression::CaseInsensitiveOption);
    if (hostAndPort.match(trimmed).hasMatch())
        return QUrl(QStringLiteral("http://") + trimmed, QUrl::TolerantMode);
    return QUrl(trimmed, QUrl::TolerantMode);
}

void TWebBrowser::Navigate(const QString &url)
{
    const QUrl target = engineUrl(url);
    if (url.trimmed().isEmpty() || !target.isValid())
        throw EngineError(QStringLiteral("Cannot navigate to \"%1\": the address is not valid.").arg(url));
    // What the user sends the page to is theirs: a dialog of the old
    // document goes, and a page kept unloaded loads.
    EndScriptDialog();
    ReleaseHeld();
    m_busy = true; // busy from the request on, before the engine starts
    m_page->load(target);
}

void TWebBrowser::Navigate2(const QVariant &url)
{
    if (url.typeId() == QMetaType::QByteArray) {
        const QString target = ShellNamespace::ParsingNameOfList(url.toByteArray());
        if (target.isEmpty())
            throw EngineError(QStringLiteral("This item cannot be navigated to."));
        Navigate(target);
        return;
    }
    if (url.typeId() != QMetaType::QString)
        throw EngineError(QStringLiteral("This kind of address cannot be navigated to."));
    Navigate(url.toString());
}

void TWebBrowser::GoBack()
{
    if (!m_page->history()->canGoBack())
        throw EngineError(QStringLiteral("There is no page to go back to."));
    m_page->triggerAction(QWebEnginePage::Back);
}

void TWebBrowser::GoForward()
{
    if (!m_page->history()->canGoForward())
        throw EngineError(QStringLiteral("There is no page to go forward to."));
    m_page->triggerAction(QWebEnginePage::Forward);
}

void TWebBrowser::GoHome()
{
    Navigate(UserStore::user().readString(StoreKeys::Main, StoreKeys::StartPage, StoreKeys::DefaultStartPage));
}

void TWebBrowser::GoSearch()
{
    Navigate(UserStore::user().readString(StoreKeys::Main, StoreKeys::SearchPage, StoreKeys::DefaultSearchPage));
}

void TWebBrowser::Stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

QString TWebBrowser::LocationURL() const
{
    // A back/forward list put back from a saved session names its page
    // before the engine has started loading it.
    const QUrl url = m_page->url();
    const QString shown = (url.isEmpty() ? m_page->history()->currentItem().url() : url).toString();
    return shown.isEmpty() && m_held ? m_heldAddress : shown;
}

QString TWebBrowser::LocationName() const
{
    return shownTitle(m_page->title(), m_page->url());
}

int TWebBrowser::ReadyState() const
{
    // 1 = loading, 4 = complete.
    return m_busy ? 1 : 4;
}

QVariant TWebBrowser::ExecWB(int command, int /*option*/, const QVariant &input)
{
    using namespace EngineCommand;
    switch (command) {
    case OLECMDID_SAVEAS:
        if (input.typeId() != QMetaType::QString)
            throw EngineError(QStringLiteral("Save As needs the name of the file to save to."));
        SavePageAs(input.toString(), pageFormatFor(input.toString()));
        break;
    case OLECMDID_REFRESH:
        m_page->triggerAction(QWebEnginePage::Reload);
        break;
    case OLECMDID_STOP:
        m_page->triggerAction(QWebEnginePage::Stop);
        break;
    case OLECMDID_SELECTALL:
        m_page->triggerAction(QWebEnginePage::SelectAll);
        break;
    case OLECMDID_UNDO:
        m_page->triggerAction(QWebEnginePage::Undo);
        break;
    case OLECMDID_CUT:
        m_page->triggerAction(QWebEnginePage::Cut);
        break;
    case OLECMDID_COPY:
        m_page->triggerAction(QWebEnginePage::Copy);
        break;
    case OLECMDID_PASTE:
        m_page->triggerAction(QWebEnginePage::Paste);
        break;
    case OLECMDID_DELETE:
        m_page->runJavaScript(QStringLiteral("document.execCommand('delete')"));
        break;
    case OLECMDID_ZOOM: {
        static constexpr double kFactors[] = {0.75, 0.9, 1.0, 1.2, 1.5};
        const int size = std::clamp(input.toInt(), kTextSizeMin, kTextSizeMax);
        setZoomFactor(kFactors[size]);
        break;
    }
    case OLECMDID_GETZOOMRANGE:
        return (kTextSizeMax << 16) | kTextSizeMin;
    default:
        // Print, preview, page setup and properties come with the page commands.
        break;
    }
    return {};
}

TWebBrowser::PageFormat TWebBrowser::pageFormatFor(const QString &path)
{
    const bool archive = path.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive) ||
                         path.endsWith(QLatin1String(".mhtml"), Qt::CaseInsensitive);
    return archive ? PageFormat::Archive : PageFormat::Complete;
}

void TWebBrowser::SavePageAs(const QString &path, PageFormat format)
{
    if (path.trimmed().isEmpty())
        throw EngineError(QStringLiteral("Save As needs the name of the file to save to."));
    // The engine must not be sent where it cannot write: it reports a complete
    // page as saved, and an archive takes the whole program down.
    if (const QString problem = ProfileDownloads::unwritableReason(path); !problem.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, path, problem] { emit PageSaved(this, path, false, problem); }, Qt::QueuedConnection);
        return;
    }
    m_page->save(path, format == PageFormat::Archive ? QWebEngineDownloadRequest::MimeHtmlSaveFormat
                                                     : QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
}
