/*
 * Builds the browser's main window and wires its helper objects together around one PageList,
 * which holds the open pages. The constructor builds the widgets first. FormCreate then creates
 * the helpers in dependency order, connects each one that needs per-page hooks to
 * PageList::pageCreated, adds the first page, loads settings, starts the session and opens the
 * command-line arguments. Work that must not slow the first page waits for firstPageLoaded, sent
 * once: when the first page finishes loading, or after three seconds. Closing goes through
 * closeEvent and FormClose, which end the session, close every page and save settings. m_state is
 * shared by reference with PageList, WindowModes and Settings.
 */
#include "MainWindow.h"

#include "DownloadCenter.h"
#include "DownloadPrompts.h"
#include "FileCommands.h"
#include "PageAreaPresets.h"
#include "PageFullScreen.h"
#include "PageList.h"
#include "QuietStart.h"
#include "RecentList.h"
#include "Settings.h"
#include "StartupTrace.h"
#include "StatusPanels.h"
#include "TabStrip.h"
#include "WindowModes.h"
#include "browsing/ActivePageBrowser.h"
#include "browsing/CertificateErrors.h"
#include "browsing/DownloadOptions.h"
#include "browsing/EngineEvents.h"
#include "browsing/ExternalSchemes.h"
#include "browsing/IdlePages.h"
#include "browsing/KeyboardRouter.h"
#include "browsing/LastPictures.h"
#include "browsing/MailCommands.h"
#include "browsing/Navigation.h"
#include "browsing/PageCommands.h"
#include "browsing/PageNotifications.h"
#include "browsing/PermissionRequests.h"
#include "browsing/PopupBlocker.h"
#include "browsing/RendererCrash.h"
#include "browsing/SessionKeeper.h"
#include "browsing/Snapshot.h"
#include "browsing/UrlGroups.h"
#include "host/BrowserHost.h"
#include "host/BrowserUtilities.h"
#include "host/ClearingActions.h"
#include "platform/HistoryStore.h"
#include "platform/Messages.h"
#include "platform/Taskbar.h"
#include "platform/UserStore.h"
#include "widgets/AboutBox.h"
#include "widgets/BrowserOptionsDialog.h"
#include "widgets/FavoritesMenu.h"
#include "widgets/FindBar.h"
#include "widgets/HistoryListView.h"
#include "widgets/HistoryPanel.h"
#include "widgets/NoticeBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

using Messages::guarded;

MainWindow::MainWindow(const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Explorer Tavex"));
    setGeometry(0, 100, 1278, 396);
    // The widgets must exist before FormCreate, which hands them to the helpers.
    buildControls();
    FormCreate(arguments);
}

MainWindow::~MainWindow()
{
    // A window taken down without a close (the program asked to quit) still
    // ends its run normally.
    if (m_session && !m_state.Closing)
        m_session->finish();
    // The keyboard router was installed as a filter on the whole application, so it is removed
    // here explicitly. The router itself is a child of the window and is deleted only after this
    // body returns.
    qApp->removeEventFilter(m_keyboard);
}

void MainWindow::buildControls()
{
    // Menu actions that have shortcuts are added to this window as they are built.
    m_menu = MainMenu::build(menuBar(), this);
    m_toolBar = MainToolBar::build(this);
    StartupTrace::mark("menu and tool bar built");
    addToolBar(Qt::TopToolBarArea, m_toolBar.ToolBar);
    // The break puts the address bar on its own row, below the main toolbar.
    addToolBarBreak();

    auto *addressBar = new QToolBar(tr("Address Bar"), this);
    addressBar->setObjectName(QStringLiteral("ToolBar1"));
    addressBar->setMovable(false);
    m_urls = new TAddressCombo(addressBar);
    m_urls->setObjectName(QStringLiteral("URLs"));
    m_urls->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A zero minimum width and a one-character minimum length let the combo shrink with the window
    // instead of holding up the window's minimum width.
    m_urls->setMinimumWidth(0);
    m_urls->setMinimumContentsLength(1);
    m_btnGo = new QPushButton(tr("Go"), addressBar);
    m_btnGo->setFixedWidth(32);
    addressBar->addWidget(m_urls);
    addressBar->addWidget(m_btnGo);
    // Zero margins and spacing let the box and the Go button meet the toolbar's edges and each
    // other.
    addressBar->layout()->setContentsMargins(0, 0, 0, 0);
    addressBar->layout()->setSpacing(0);
    addressBar->setContentsMargins(0, 0, 0, 0);
    addToolBar(Qt::TopToolBarArea, addressBar);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_splitter = new QSplitter(Qt::Horizontal, central);
    // The history panel is on the left and the pages on the right; stretch factor 1 gives the page
    // area all extra width.
    m_historyPanel = new HistoryPanel(HistoryStore::user(), m_splitter);
    m_pageArea = new QStackedWidget(m_splitter);
    m_splitter->addWidget(m_historyPanel);
    m_splitter->addWidget(m_pageArea);
    m_splitter->setStretchFactor(1, 1);
    // Neither side can be collapsed by dragging; the history panel is shown and hidden only
    // through tbHistoryClick.
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    m_historyPanel->hide();
    // Hidden together with the panel, so no bare splitter bar shows beside the pages.
    historySplitterHandle()->hide();
    // The layout order is notices, then splitter, then tab strip. makePageCommands later inserts
    // the find bar at index 2, before the tab strip.
    m_notices = new NoticeArea(central);
    layout->addWidget(m_notices);
    layout->addWidget(m_splitter, 1);
    m_tabs = new TabStrip(central);
    m_tabs->setObjectName(QStringLiteral("TabControl"));
    layout->addWidget(m_tabs);
    setCentralWidget(central);

    m_status = new StatusPanels(this);
    setStatusBar(m_status);
    StartupTrace::mark("controls built");

    // The first page's host is made together with the widgets. PageList receives it only later,
    // through AddFirstPage, and watchFirstPageLoad listens to its DownloadComplete signal.
    m_browser01 = new TBrowserHost(m_pageArea, &HistoryStore::user());
    StartupTrace::mark("first page host made");
    m_browser01->ConfigureAsFirstPage();
    m_browser01->Loaded();
    StartupTrace::mark("first page host loaded");
}

void MainWindow::FormCreate(const QStringList &arguments)
{
    m_icons = IconLists::LoadIconLibraries();
    // Starts with the large images. A button whose index the list does not reach keeps its theme
    // icon.
    m_toolBar.showImages(m_icons, false);
    // Index 18 of the small list is the tab strip's page icon. When the library lacks it,
    // setPageIcon is not called and the strip is left as it is.
    constexpr int kPageIconImage = 18;
    const QPixmap pageIcon = IconLists::image(m_icons.ImageList2, kPageIconImage);
    if (!pageIcon.isNull())
        m_tabs->setPageIcon(QIcon(pageIcon));
    StartupTrace::mark("icon libraries read");

    PageListControls controls;
    controls.window = this;
    controls.pageArea = m_pageArea;
    controls.tabs = m_tabs;
    controls.tabsMenu = m_menu.mnuTabsMenu;
    controls.addressBox = m_urls;
    controls.back = m_toolBar.tbBack;
    controls.forward = m_toolBar.tbForward;
    // m_state is passed by reference; WindowModes and Settings below are given the same object.
    m_pages = new PageList(controls, m_state, this);
    // Dismissing a notice returns keyboard focus to the active page's engine, when there is one.
    m_notices->setFocusReturn([this] {
        if (TBrowserHost *engine = m_pages->ActiveEngine())
            engine->setFocus(Qt::OtherFocusReason);
    });
    m_navigation = new Navigation(*m_pages, m_urls, m_trace, this);
    // PageList and Navigation refer to each other, so this link is made once both exist.
    m_pages->setNavigation(m_navigation);
    setUpAddressBox();
    // Every pageCreated connection in FormCreate, starting here, is made before AddFirstPage is
    // called further down.
    m_events = new EngineEvents(*m_pages, m_trace, m_urls, m_toolBar.tbBack, m_toolBar.tbForward, this);
    connect(m_pages, &PageList::pageCreated, m_events, &EngineEvents::attach);
    connect(m_events, &EngineEvents::statusTextChanged, this,
            [this](const QString &text) { m_status->setText(0, text); });
    // A page whose renderer died or whose certificate failed shows a page of ours instead.
    auto *crashes = new RendererCrash(*m_pages, this);
    connect(m_pages, &PageList::pageCreated, crashes, &RendererCrash::attach);
    auto *certificates = new CertificateErrors(*m_pages, this);
    connect(m_pages, &PageList::pageCreated, certificates, &CertificateErrors::attach);
    m_recent = new RecentList(m_menu.mniRecent, m_toolBar.mnuRecent, this);
    // Addresses sent from the address box go into the recent list, just as files opened through
    // FileCommands do.
    connect(m_navigation, &Navigation::addressSent, m_recent, &RecentList::AddRecent);
    m_files = new FileCommands(*m_pages, *m_recent, this, this);
    // The prompts object is kept alive only by its parent, the window. Its status text goes to
    // panel 0, the same panel the engine events use.
    connect(new DownloadPrompts(this, m_notices, this), &DownloadPrompts::statusTextChanged, this,
            [this](const QString &text) { m_status->setText(0, text); });
    m_downloads = new DownloadCenter(this, m_menu.mniDownloads, m_status, this);
    KeyboardRouter::Commands keys;
    keys.nextTab = [this] { m_pages->NextTab(); };
    keys.previousTab = [this] { m_pages->PreviousTab(); };
    keys.newHome = [this] { m_navigation->NewHome(); };
    keys.newCurrent = [this] { m_navigation->NewCurrent(); };
    keys.newPage = [this] { m_pages->NewPage(); };
    keys.newFromClipboard = [this] { m_navigation->NewFromClipboard(); };
    // The router receives its commands as callbacks rather than as pointers to the objects behind
    // them.
    m_keyboard = new KeyboardRouter(this, *m_pages, m_trace, keys, this);
    WindowModes::Controls modeControls{this, &m_menu, &m_toolBar, m_status, m_urls, m_btnGo, &m_icons, m_pageArea};
    m_modes = new WindowModes(modeControls, m_state, *m_pages, this);
    Settings::Controls settingsControls{this, &m_menu, m_modes, m_recent, m_navigation, m_files};
    m_settings = new Settings(settingsControls, m_state, this);

    // Snapshots and the page-area presets that size them.
    m_snapshot = new Snapshot({this, m_menu.mniSaveSnapshot, m_menu.mniSaveFullSnapshot}, *m_pages, this);
    // An application-wide filter sees key events before the widgets they are sent to.
    qApp->installEventFilter(m_keyboard);
    // Made before the presets, which need its find bar.
    const PageCommands *pageCommands = makePageCommands();
    m_presets = new PageAreaPresets({this, m_status, menuBar(), m_toolBar.ToolBar, m_urls->parentWidget(), m_tabs,
                                     pageCommands->findBar(), m_notices},
                                    this);
    // The wiring steps run once every object they connect exists. wireGroupsMailAndDownloadOptions
    // creates m_groups and m_downloadOptions, which later lines of this function use, so it must
    // run first.
    wireCommands();
    wireGroupsMailAndDownloadOptions();
    wirePermissionsAndFullScreen(pageCommands->findBar());
    wireIdlePages(pageCommands);
    StartupTrace::mark("commands wired");
    setUpFavoritesAndHistory();
    StartupTrace::mark("favorites menu built");

    // The open pages in the session file, from the first page on.
    m_session = new SessionKeeper(*m_pages, m_notices, this);
    connect(m_pages, &PageList::pageCreated, m_session, &SessionKeeper::attach);
    connect(m_pages, &PageList::pagesChanged, m_session, &SessionKeeper::pagesChanged);

    // The first page joins the list only after every pageCreated listener above is connected.
    m_pages->AddFirstPage(m_browser01);
    // Queued, so StartupHomeMessage runs from the event loop after FormCreate returns. It
    // re-queues itself until FormReady is set.
    QMetaObject::invokeMethod(this, &MainWindow::StartupHomeMessage, Qt::QueuedConnection);
    m_pages->RebuildTabs();
    // Settings are loaded after the first page exists and before the session starts.
    m_settings->LoadSettings(QStringLiteral("browser"), Settings::Mode::SettingsFile);
    StartupTrace::mark("settings loaded");
    m_downloadOptions->traceLocations();
    // The last run's pages come back first when it ended uncleanly; the
    // command line opens after them.
    m_sessionRestored = m_session->start([&] {
        for (const QString &argument : arguments)
            Messages::runGuarded(this, [&] { m_argumentOpenedPage |= m_files->OpenAddress(argument); });
        return m_argumentOpenedPage;
    });
    StartupTrace::mark("arguments opened");
    // Built only after settings and the session have run.
    m_groups->BuildGroupsMenu();
    // From here on, StartupHomeMessage stops re-queuing itself.
    m_state.FormReady = true;
    // The bars are drawn again before anything below opens a box over them.
    m_quietStart = new QuietStart(this, {menuBar(), m_toolBar.ToolBar, m_urls->parentWidget(), m_tabs, m_status}, this);
    connect(this, &MainWindow::firstPageLoaded, m_quietStart, &QuietStart::end);
    // Files of the user's that could not be read were kept aside or left
    // alone: say so when the first page is on the screen rather than in a
    // box over an empty window; once a run, as the stores are read once.
    connect(this, &MainWindow::firstPageLoaded, this, [this] {
        static bool told = false;
        // std::exchange returns the old value and stores true. The first call carries on; every
        // later call returns at once.
        if (std::exchange(told, true))
            return;
        // An empty string means that store was read without trouble. Each non-empty one is shown
        // in its own message box.
        for (const QString &problem :
             {UserStore::user().loadProblem(), HistoryStore::user().loadProblem(), m_settings->loadProblem()})
            if (!problem.isEmpty())
                Messages::show(this, problem);
    });
    // Started last, once every firstPageLoaded connection above is in place.
    watchFirstPageLoad();
}

void MainWindow::openDocuments(const QStringList &documents)
{
    // The window comes forward for the user with its new page: drawn now.
    m_quietStart->end();
    // With no documents, a new page opens at home. Otherwise each document goes through
    // OpenAddress, which may select an existing tab instead of opening a new page.
    if (documents.isEmpty())
        Messages::runGuarded(this, [this] { m_navigation->NewHome(); });
    for (const QString &document : documents)
        Messages::runGuarded(this, [&] { m_files->OpenAddress(document); });
    // A minimised window is restored before it is raised and activated.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void MainWindow::setUpAddressBox()
{
    m_urls->DefaultProtocol = QStringLiteral("http://");
    m_urls->SecureSiteBG = palette().color(QPalette::Base);
    m_urls->ButtonPressedColor = palette().color(QPalette::Dark);
    m_urls->FileOptions = 0;
    m_urls->IconLeft = 4;
    m_urls->IconTop = 3;
    // Keys and clicks in the box go to Navigation, which already exists when this function runs.
    m_urls->OnKeyDown = [this](TCustomAddressCombo *, QKeyEvent *event) { m_navigation->URLsKeyDown(event); };
    m_urls->OnClick = [this](TCustomAddressCombo *) { m_navigation->URLsClick(); };
    // Called only after every property and handler above has been set.
    m_urls->Loaded();
    // Suggestions read the whole history on a thread of their own: not
    // while the first page is on its way.
    connect(this, &MainWindow::firstPageLoaded, m_urls, [this] { m_urls->SetHistoryStore(&HistoryStore::user()); });

    m_clearing = new ClearingActions(this);
    // Clearing typed addresses or history reaches the address box through these two signals.
    connect(m_clearing, &ClearingActions::typedUrlsCleared, m_urls, &TCustomAddressCombo::TypedUrlsCleared);
    connect(m_clearing, &ClearingActions::historyCleared, m_urls, &TCustomAddressCombo::HistoryCleared);
    // The options dialog receives the three clearing actions that ClearingActions holds.
    m_browserOptions = new BrowserOptionsDialog(m_clearing->clearCache(), m_clearing->clearHistory(),
                                                m_clearing->clearTypedUrls(), this);
    m_aboutBox = new AboutBox(this);
}

PageCommands *MainWindow::makePageCommands()
{
    PageCommands::Controls c;
    c.window = this;
    c.addressBox = m_urls;
    c.clearing = m_clearing;
    // qobject_cast gives null if the central layout is not a QVBoxLayout.
    c.findBarLayout = qobject_cast<QVBoxLayout *>(centralWidget()->layout());
    c.findBarIndex = 2; // between the pages and the tab strip
    // Each command gets the menu item and, where one exists, the toolbar action that both trigger
    // it.
    c.zoom50 = {m_menu.mniZoom50, m_toolBar.N501};
    c.zoom100 = {m_menu.mniZoom100, m_toolBar.N1001};
    c.zoom200 = {m_menu.mniZoom200, m_toolBar.N2001};
    // Text sizes in tag order, 0 to 4, as MainToolBar builds them.
    c.textSizes = {m_toolBar.mniFontSize, m_toolBar.Large1, m_toolBar.Medium1, m_toolBar.Smaller1, m_toolBar.Smallest1};
    c.print = {m_menu.mniPrint, m_toolBar.tbPrint};
    c.printPreview = {m_menu.mniPrintPreview};
    c.pageSetup = {m_menu.mniPageSetup};
    c.properties = {m_menu.mniProperties};
    c.viewSource = {m_menu.mniViewSource};
    c.internetOptions = {m_menu.mniInternetOptions};
    c.find = {m_menu.mniFind};
    c.cut = {m_menu.mniCut};
    c.copy = {m_menu.mniCopy, m_toolBar.tbCopy};
    c.paste = {m_menu.mniPaste};
    c.selectAll = {m_menu.mniSelectAll};
    c.del = {m_menu.mniDelete};
    c.undo = {m_menu.mniUndo};
    // Parented to the window. The pointer is returned so that FormCreate can pass on its find bar.
    return new PageCommands(c, *m_pages, this);
}

void MainWindow::watchFirstPageLoad()
{
    // A page that never finishes (a server that does not answer) does not
    // hold the chores back for long.
    constexpr int kPatienceMs = 3000;
    auto *patience = new QTimer(this);
    patience->setSingleShot(true);
    // Whichever comes first, the load or the timeout, runs this. The flag stops the second caller.
    // The timer is deleted with deleteLater because done may be running from that timer's own
    // timeout.
    const auto done = [this, patience] {
        if (m_firstPageLoadedSent)
            return;
        m_firstPageLoadedSent = true;
        patience->deleteLater();
        StartupTrace::mark("first page loaded: deferred start-up work");
        emit firstPageLoaded();
        StartupTrace::mark("deferred start-up work done");
    };
    // Queued, so that everything the load itself updates is drawn first.
    connect(m_browser01, &TWebBrowser::DownloadComplete, this, done,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // The timer shares done with the load path. SingleShotConnection drops the load connection
    // after its first DownloadComplete, so later loads in the first page do not reach done.
    connect(patience, &QTimer::timeout, this, done);
    // 3000 ms counted from the end of FormCreate.
    patience->start(kPatienceMs);
}

void MainWindow::StartupHomeMessage()
{
    // A message box shown while the window is still being made runs the event
    // loop; the home page waits until the command line has been opened.
    if (!m_state.FormReady) {
        // Posted again to the back of the queue, rather than waited for in a loop.
        QMetaObject::invokeMethod(this, &MainWindow::StartupHomeMessage, Qt::QueuedConnection);
        return;
    }
    // Set once this deferred check runs, whatever the outcome below.
    m_startupHomeHandled = true;
    StartupTrace::mark("start-up home message handled");
    // Sending the page home would replace a file the command line just
    // opened, or a page of the last run.
    if (m_argumentOpenedPage || m_sessionRestored)
        return;
    // Otherwise the active page is sent to its home page, guarded like the other commands.
    Messages::runGuarded(this, [this] { m_pages->ActiveEngine()->GoHome(); });
}

void MainWindow::setUpFavoritesAndHistory()
{
    // Owned by the window through unique_ptr; the favorites menu is given only the raw pointer.
    m_favBrowser = std::make_unique<ActivePageBrowser>(*m_pages);
    m_favMenu = new TFavoritesMenu(this);
    m_favMenu->BrowserHost = m_favBrowser.get();
    m_favMenu->MainMenu = menuBar();
    m_favMenu->MenuPosition = 4;
    m_favMenu->MaxWidth = 50;
    m_favMenu->Caption = tr("Favorites");
    m_favMenu->Options = TFavoritesMenu::TOptions(TFavoritesMenu::AddFavorites | TFavoritesMenu::OrganizeFavorites |
                                                  TFavoritesMenu::ImportFavorites | TFavoritesMenu::ExportFavorites);
    m_favMenu->Channels = true;
    // A chosen favorite always opens in a new page, as a history entry does below.
    m_favMenu->OnURLSelected = [this](QObject *, const QString &url) {
        Messages::runGuarded(this, [&] { m_navigation->OpenInNewPage(url); });
    };
    m_favMenu->BuildMenu();

    THistoryListView *list = m_historyPanel->list();
    list->OnURLSelected = [this](THistoryListView *, const QString &url) {
        Messages::runGuarded(this, [&] { m_navigation->OpenInNewPage(url); });
    };
}

THistoryListView *MainWindow::historyList() const
{
    return m_historyPanel->list();
}

QWidget *MainWindow::historySplitterHandle() const
{
    // Handle 1 lies before the second widget, the page area, and so between it and the history
    // panel.
    return m_splitter->handle(1);
}

void MainWindow::tbHistoryClick()
{
    // With the panel visible, both the handle and the panel flip their visibility. With the panel
    // hidden, it is shown and only the handle flips. So a hidden panel with a hidden handle
    // becomes both shown.
    QWidget *handle = historySplitterHandle();
    if (m_historyPanel->isVisible()) {
        handle->setVisible(!handle->isVisible());
        m_historyPanel->setVisible(!m_historyPanel->isVisible());
    } else {
        m_historyPanel->show();
        handle->setVisible(!handle->isVisible());
    }
}

void MainWindow::wireCommands()
{
    // Every command passes through guarded before it is connected to triggered, so all of them run
    // under Messages' guard.
    const auto on = [this](QAction *action, auto command) {
        connect(action, &QAction::triggered, this, guarded(this, command));
    };
    // Pages and tabs
    on(m_menu.mniNew, [this] { m_pages->NewPage(); });
    on(m_toolBar.tbNew, [this] { m_pages->NewPage(); });
    on(m_toolBar.mniBlank, [this] { m_pages->NewPage(); });
    on(m_menu.mniClose, [this] { m_pages->CloseActivePage(); });
    on(m_menu.mniCloseAll, [this] { m_pages->CloseAll(); });
    on(m_menu.mniNextTab, [this] { m_pages->NextTab(); });
    on(m_menu.mniPreviousTab, [this] { m_pages->PreviousTab(); });
    on(m_menu.mniExit, [this] { close(); });

    // Navigation
    on(m_toolBar.tbBack, [this] { m_navigation->Back(); });
    on(m_toolBar.tbForward, [this] { m_navigation->Forward(); });
    on(m_toolBar.tbStop, [this] { m_navigation->Stop(); });
    on(m_toolBar.tbRefresh, [this] { m_navigation->Refresh(); });
    on(m_toolBar.tbSearch, [this] { m_navigation->Search(); });
    on(m_toolBar.tbHome, [this] { m_navigation->NewHome(); });
    on(m_toolBar.mniNewHome, [this] { m_navigation->NewHome(); });
    on(m_toolBar.mniNewCurrent, [this] { m_navigation->NewCurrent(); });
    on(m_toolBar.mniClipboard, [this] { m_navigation->NewFromClipboard(); });
    on(m_toolBar.tbHistory, [this] { tbHistoryClick(); });

    // Styles
    on(m_menu.mniSaveStyle, [this] { m_settings->SaveCurrentStyle(); });
    on(m_menu.mniOrganizeStyles, [this] { m_settings->OrganizeStyles(); });
    on(m_menu.mniReset, [this] { m_settings->Reset(); });
    // Both background-colour triggers pass the engine that is active at the time of the click.
    on(m_menu.mniBackground, [this] { m_settings->BackgroundColor(m_pages->ActiveEngine()); });
    on(m_toolBar.ToolButton24, [this] { m_settings->BackgroundColor(m_pages->ActiveEngine()); });
    on(m_toolBar.tbAddFavorite, [this] {
        TBrowserHost *engine = m_pages->ActiveEngine();
        BrowserUtilities::AddToFavorites(engine->LocationURL(), engine->LocationName(), this);
    });
    // Go is a push button, so its clicked signal is connected directly instead of going through
    // on.
    connect(m_btnGo, &QPushButton::clicked, this, guarded(this, [this] { m_navigation->GoToAddress(); }));

    // The small dialogs
    on(m_menu.mniBrowserOptions, [this] { m_browserOptions->exec(); });
    on(m_menu.mniAbout, [this] { m_aboutBox->exec(); });
    auto *goTo = new QAction(this); // the one hidden shortcut: "Go to"
    goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    addAction(goTo);
    on(goTo, [this] { m_browserOptions->exec(); });

    // Files and the recent list
    on(m_menu.mniOpen, [this] { m_files->Open(); });
    on(m_toolBar.tbOpen, [this] { m_files->Open(); });
    on(m_menu.mniSave, [this] { m_files->Save(); });
    on(m_toolBar.tbSave, [this] { m_files->Save(); });
    // Save As works on the tab that is active when the item is chosen.
    on(m_menu.mniSaveAs, [this] { m_files->SavePageAs(m_pages->ActiveTabIndex()); });
    on(m_menu.mniSaveAll, [this] { m_files->SaveAll(); });
    // entryChosen carries the entry as an argument, which on cannot pass, so the guard is written
    // out here.
    connect(m_recent, &RecentList::entryChosen, this,
            [this](const QString &entry) { Messages::runGuarded(this, [&] { m_files->OpenRecent(entry); }); });
}

// URL groups, the mail button and the download options.
void MainWindow::wireGroupsMailAndDownloadOptions()
{
    UrlGroups::Controls groupControls{this, m_urls, m_menu.mnuGroups, m_menu.mniAddToGroup};
    // UrlGroups needs Navigation as well as the pages and the menus.
    m_groups = new UrlGroups(groupControls, *m_pages, *m_navigation, this);
    connect(m_menu.mniSaveWindowsAsGroup, &QAction::triggered, this,
            guarded(this, [this] { m_groups->SaveWindowsAsGroup(); }));
    // Group files from the Open dialog and from the recent list reach UrlGroups here.
    connect(m_files, &FileCommands::openGroupRequested, this,
            [this](const QString &file) { Messages::runGuarded(this, [&] { m_groups->OpenGroup(file); }); });
    // After Save All, the current group file is saved again; when none is set, nothing happens.
    connect(m_files, &FileCommands::allPagesSaved, this, guarded(this, [this] {
                if (!m_groups->CurrentGroupFile.isEmpty())
                    m_groups->SaveGroup();
            }));

    m_mail = new MailCommands(m_toolBar.tbMail, m_toolBar.mnuMail, *m_pages, this, this);

    const DownloadOptions::Items items{m_menu.mniLoadImages,        m_menu.mniLoadVideos,  m_menu.mniAllowBGSounds,
                                       m_menu.mniDisableJavascript, m_menu.mniDisableJava, m_menu.mniDisableActiveX};
    // m_downloadOptions is used later in FormCreate (traceLocations), so this step must come
    // before that call.
    m_downloadOptions = new DownloadOptions(items, *m_pages, m_trace, this);
    // Pages opened later follow the check marks too.
    connect(m_pages, &PageList::pageCreated, m_downloadOptions,
            [this](TBrowserHost *engine) { m_downloadOptions->apply(engine); });
}

// Pages asking for permissions or for other programs, and pages taking the whole screen.
void MainWindow::wirePermissionsAndFullScreen(QWidget *findBar)
{
    m_permissions = new PermissionRequests(m_notices, UserStore::user(), this);
    connect(m_pages, &PageList::pageCreated, m_permissions, &PermissionRequests::attach);
    auto *otherSchemes = new ExternalSchemes(m_notices, UserStore::user(), this);
    connect(m_pages, &PageList::pageCreated, otherSchemes, &ExternalSchemes::attach);
    // Made only for its own effect: the window keeps no pointer, and as a child it lives as long
    // as the window.
    new PageNotifications(m_notices, this);
    auto *popups = new PopupBlocker(*m_pages, m_notices, this);
    connect(m_pages, &PageList::pageCreated, popups, &PopupBlocker::attach);
    PageFullScreen::Controls controls{
        this,
        m_menu.mniFullScreen,
        {m_urls->parentWidget(), m_tabs, m_historyPanel, historySplitterHandle(), findBar},
        m_notices};
    // Takes WindowModes, so it must be made after m_modes.
    m_pageFullScreen = new PageFullScreen(controls, *m_modes, this);
    connect(m_pages, &PageList::pageCreated, m_pageFullScreen, &PageFullScreen::attach);
}

// Hidden pages left alone are frozen or unloaded, and come back with their last picture.
void MainWindow::wireIdlePages(const PageCommands *pageCommands)
{
    // The limits are read from the user store here. When PageCommands reports a change they are
    // read again, with the current options passed as the base.
    m_idlePages = new IdlePages(*m_pages, m_permissions, IdlePages::optionsFromStore(UserStore::user()), this);
    connect(m_pages, &PageList::pageCreated, m_idlePages, &IdlePages::attach);
    connect(pageCommands, &PageCommands::hiddenPageLimitsChanged, m_idlePages, [this] {
        m_idlePages->setOptions(IdlePages::optionsFromStore(UserStore::user(), m_idlePages->options()));
    });
    m_lastPictures = new LastPictures(*m_pages, this);
    connect(m_pages, &PageList::pageCreated, m_lastPictures, &LastPictures::attach);
    // An unloaded page starts loading while the user is still on the way to clicking its tab.
    connect(m_tabs, &TabStrip::pointerRested, m_idlePages, [this](int index) {
        // An index past the last page is ignored.
        if (index < m_pages->PageCount())
            m_idlePages->wake(m_pages->PageAt(index)->Engine);
    });
}

void MainWindow::FormClose()
{
    // Set first, so that closeEvent and the destructor do not run the closing work a second time.
    m_state.Closing = true;
    m_session->finish();
    // Pages are closed from last to first, so each removal leaves the indices still to come
    // unchanged.
    for (int n = m_pages->PageCount() - 1; n >= 0; --n)
        m_pages->ClosePage(n);
    // Leaving full screen restores the normal bounds; the flag is kept so
    // that the settings record full screen together with those bounds.
    const bool fullScreen = m_modes->FullScreenOn();
    if (fullScreen)
        m_modes->SetFullScreen(false);
    m_modes->setFullScreenFlag(fullScreen);
    try {
        m_settings->SaveSettings(QStringLiteral("browser"), Settings::Mode::SettingsFile);
    } catch (const std::exception &e) {
        // The window still closes; the user learns what was not kept.
        Messages::error(this, QString::fromStdString(e.what()) +
                                  tr("\nThe window's size, modes and recent files were not saved."));
    }
    // Runs after the save attempt, whether or not it threw.
    Taskbar::setVisible(true);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Unfinished downloads end with the window: the user says so first.
    if (!m_state.Closing && !m_downloads->mayCloseWindow()) {
        // Ignoring the event keeps the window open; FormClose does not run.
        event->ignore();
        return;
    }
    // FormClose runs only once. A close that arrives after Closing is set skips both the download
    // check and the closing work.
    if (!m_state.Closing)
        Messages::runGuarded(this, [this] { FormClose(); });
    event->accept();
    // Sent for every accepted close, including repeated ones.
    emit closed();
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the bare window surface, where no control covers it.
    if (!childAt(event->position().toPoint()))
        Messages::show(this, QStringLiteral("DblClick"));
    // The base handler runs whether or not the message was shown.
    QMainWindow::mouseDoubleClickEvent(event);
}
