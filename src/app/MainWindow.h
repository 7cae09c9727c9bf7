#pragma once

#include "IconLists.h"
#include "MainMenu.h"
#include "MainToolBar.h"
#include "WindowState.h"
#include "browsing/EventTrace.h"
#include "widgets/AddressCombo.h"
#include "widgets/HistoryPanel.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class DownloadCenter;
class DownloadOptions;
class EngineEvents;
class MailCommands;
class UrlGroups;
class FileCommands;
class KeyboardRouter;
class PageAreaPresets;
class PageCommands;
class Snapshot;
class WindowModes;
class Settings;
class QSplitter;
class Navigation;
class PageList;
class AboutBox;
class BrowserOptionsDialog;
class ClearingActions;
class QPushButton;
class QStackedWidget;
class RecentList;
class StatusPanels;
class TabStrip;
class TBrowserHost;
class TFavoritesMenu;
class THistoryListView;
class LinkedBrowser;
class NoticeArea;
class SessionKeeper;
class PermissionRequests;
class PageFullScreen;
class QuietStart;
class IdlePages;
class LastPictures;

// The main window: owns the controls and wires them to the objects that do
// the work (pages, navigation, engine events, files and the recent list).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Builds the window and opens each command-line argument in order.
    explicit MainWindow(const QStringList &arguments = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    const WindowState &state() const { return m_state; }
    PageList &pages() const { return *m_pages; }
    Navigation &navigation() const { return *m_navigation; }
    FileCommands &files() const { return *m_files; }
    RecentList &recent() const { return *m_recent; }
    WindowModes &modes() const { return *m_modes; }
    Settings &settings() const { return *m_settings; }
    ClearingActions &clearing() const { return *m_clearing; }
    BrowserOptionsDialog *browserOptions() const { return m_browserOptions; }
    AboutBox *aboutBox() const { return m_aboutBox; }
    Snapshot &snapshot() const { return *m_snapshot; }
    PageAreaPresets &presets() const { return *m_presets; }
    EventTrace &trace() { return m_trace; }
    UrlGroups &groups() const { return *m_groups; }
    DownloadOptions &downloadOptions() const { return *m_downloadOptions; }
    DownloadCenter &downloads() const { return *m_downloads; }
    MailCommands &mail() const { return *m_mail; }
    PermissionRequests &permissions() const { return *m_permissions; }
    PageFullScreen &pageFullScreen() const { return *m_pageFullScreen; }
    // Hidden pages frozen or unloaded after a while, and their last pictures.
    IdlePages &idlePages() const { return *m_idlePages; }
    LastPictures &lastPictures() const { return *m_lastPictures; }
    const MainMenu &menu() const { return m_menu; }
    const MainToolBar &toolBar() const { return m_toolBar; }
    const IconLists &iconLists() const { return m_icons; }
    TAddressCombo *addressBox() const { return m_urls; }
    TabStrip *tabStrip() const { return m_tabs; }
    StatusPanels *statusPanels() const { return m_status; }
    // The non-modal notices above the pages.
    NoticeArea *notices() const { return m_notices; }
    // The open pages kept in the session file.
    SessionKeeper &session() const { return *m_session; }
    HistoryPanel *historyPanel() const { return m_historyPanel; }
    QWidget *historySplitterHandle() const;
    TFavoritesMenu *favoritesMenu() const { return m_favMenu; }
    THistoryListView *historyList() const;
    // True once the start-up message has been handled.
    bool startupHomeHandled() const { return m_startupHomeHandled; }
    // True once firstPageLoaded() has been sent.
    bool firstPageLoadedSent() const { return m_firstPageLoadedSent; }

public slots:
    // Documents handed over by a later start: opened as the command line
    // opens them (none: a new page at home), then the window comes forward.
    void openDocuments(const QStringList &documents);

signals:
    // Sent once, when the first page has finished loading or after a few
    // seconds at most: the time for start-up work that nothing on screen
    // waits for.
    void firstPageLoaded();
    // The window has closed: the program's work is done.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void buildControls();
    void wireCommands();
    PageCommands *makePageCommands();
    void FormCreate(const QStringList &arguments);
    void FormClose();
    void StartupHomeMessage();
    void watchFirstPageLoad();
    void tbHistoryClick();
    void setUpAddressBox();
    void wireGroupsMailAndDownloadOptions();
    void setUpFavoritesAndHistory();
    void wirePermissionsAndFullScreen(QWidget *findBar);
    void wireIdlePages(const PageCommands *pageCommands);

    WindowState m_state;
    MainMenu m_menu;
    MainToolBar m_toolBar;
    IconLists m_icons;
    EventTrace m_trace;
    TAddressCombo *m_urls = nullptr;
    QPushButton *m_btnGo = nullptr;
    QStackedWidget *m_pageArea = nullptr;
    QSplitter *m_splitter = nullptr;
    HistoryPanel *m_historyPanel = nullptr;
    TabStrip *m_tabs = nullptr;
    NoticeArea *m_notices = nullptr;
    StatusPanels *m_status = nullptr;
    // The engine the window is made with; page 0 owns it, and it goes when
    // that page is closed.
    QPointer<TBrowserHost> m_browser01;
    PageList *m_pages = nullptr;
    Navigation *m_navigation = nullptr;
    EngineEvents *m_events = nullptr;
    RecentList *m_recent = nullptr;
    FileCommands *m_files = nullptr;
    KeyboardRouter *m_keyboard = nullptr;
    WindowModes *m_modes = nullptr;
    Settings *m_settings = nullptr;
    // The address box's clearing commands and the small dialogs.
    ClearingActions *m_clearing = nullptr;
    BrowserOptionsDialog *m_browserOptions = nullptr;
    AboutBox *m_aboutBox = nullptr;
    Snapshot *m_snapshot = nullptr;
    PageAreaPresets *m_presets = nullptr;
    UrlGroups *m_groups = nullptr;
    DownloadOptions *m_downloadOptions = nullptr;
    DownloadCenter *m_downloads = nullptr;
    MailCommands *m_mail = nullptr;
    // Pages' requests for permissions and for the whole screen.
    PermissionRequests *m_permissions = nullptr;
    PageFullScreen *m_pageFullScreen = nullptr;
    IdlePages *m_idlePages = nullptr;
    LastPictures *m_lastPictures = nullptr;
    // The favorites menu and the history panel's list.
    TFavoritesMenu *m_favMenu = nullptr;
    std::unique_ptr<LinkedBrowser> m_favBrowser;
    SessionKeeper *m_session = nullptr;
    QuietStart *m_quietStart = nullptr;
    bool m_argumentOpenedPage = false;
    bool m_sessionRestored = false;
    bool m_startupHomeHandled = false;
    bool m_firstPageLoadedSent = false;
};
