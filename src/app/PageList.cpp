/*
 * Keeps the pages as owned TMyBrowser records in tab order and mirrors them into the tab strip,
 * the "Tabs" menu, the stacked page area, the back and forward actions, the address box and the
 * window caption. Each engine carries its position as a tag, and RebuildTabs rewrites every tag
 * after an insert or a close so that tags and positions agree. New pages go into the vector and
 * the stack, then RebuildTabs and SelectTab run; a close takes the record out of the vector first,
 * fixes the selection, then rebuilds. SelectTab emits pagesChanged, so each selection, add or
 * close reaches whoever keeps the session.
 */
#include "PageList.h"

#include "MenuText.h"

#include "TabStrip.h"
#include "WindowState.h"
#include "browsing/EngineEvents.h"
#include "browsing/Navigation.h"
#include "host/BrowserHost.h"
#include "host/EngineError.h"
#include "host/PageHistory.h"
#include "platform/HeapTrim.h"
#include "platform/HostDisplay.h"
#include "platform/SessionFile.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QMenu>
#include <QStackedWidget>
#include <QWebEngineHistory>

namespace {
const QString kApplicationTitle = QStringLiteral("Browser Tavex");
// Titles are cut to this length by EngineEvents::ShortTitle before the indent and any trouble
// prefix are added.
constexpr int kTabTitleLength = 30;
// Part of every tab's text, so RebuildTabs compares texts with it included; the "Tabs" menu trims
// it off again.
const QString kTabIndent(7, QLatin1Char(' ')); // room for the page icon
} // namespace

PageList::PageList(const PageListControls &controls, const WindowState &state, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_state(state)
{
    m_controls.tabs->setPages(this);
    buildTabMenu();
    // ActivatePage reads the strip's current index, so the picked tab must already be current
    // there when this arrives.
    connect(m_controls.tabs, &TabStrip::userSelected, this, [this] {
        ActivatePage();
        emit pagesChanged(); // the page in front is part of what is kept
    });
    // A middle press closes that tab without selecting it first.
    connect(m_controls.tabs, &TabStrip::middlePressed, this, [this](int index) { ClosePage(index); });
    connect(m_controls.tabs, &TabStrip::rightPressed, this, &PageList::openTabMenu);
}

PageList::~PageList() = default;

void PageList::buildTabMenu()
{
    // Parented to the window, so Qt deletes it with the window.
    m_tabMenu = new QMenu(m_controls.window);
    m_hideFromCloseAll = m_tabMenu->addAction(tr("Hide from Close All"));
    m_hideFromCloseAll->setCheckable(true);
    connect(m_hideFromCloseAll, &QAction::triggered, this, [this] {
        // The index is the one remembered at the press; if pages were closed since and it no
        // longer names a page, the item does nothing.
        if (m_popupTabIndex >= 0 && m_popupTabIndex < PageCount()) {
            TMyBrowser *page = PageAt(m_popupTabIndex);
            page->ExcludedFromCloseAll = !page->ExcludedFromCloseAll;
            emit pagesChanged();
        }
    });
    QAction *close = m_tabMenu->addAction(tr("Close"));
    connect(close, &QAction::triggered, this, [this] {
        if (m_popupTabIndex >= 0 && m_popupTabIndex < PageCount()) {
            ClosePage(m_popupTabIndex);
            focusActiveEngine();
        }
    });
    connect(m_tabMenu, &QMenu::aboutToShow, this, [this] {
        // Refreshed each time the menu opens, since the mark belongs to whichever tab was pressed;
        // an index naming no page shows it unchecked.
        const bool named = m_popupTabIndex >= 0 && m_popupTabIndex < PageCount();
        m_hideFromCloseAll->setChecked(named && PageAt(m_popupTabIndex)->ExcludedFromCloseAll);
    });
}

void PageList::openTabMenu(int index, const QPoint &globalPos)
{
    // popup does not wait, so the actions read this index later, when one is chosen.
    m_popupTabIndex = index;
    m_tabMenu->popup(globalPos);
}

void PageList::AddFirstPage(TBrowserHost *engine)
{
    auto page = std::make_unique<TMyBrowser>();
    page->Engine = engine;
    // The first page's tag is 0, its position.
    engine->SetTag(0);
    // Like every new page, the first has no history yet.
    m_controls.back->setEnabled(false);
    m_controls.forward->setEnabled(false);
    m_controls.pageArea->addWidget(engine);
    m_pages.push_back(std::move(page));
    // Listeners hear of the engine only once it is in the list.
    emit pageCreated(engine);
}

int PageList::ActiveTabIndex() const
{
    return m_controls.tabs->currentIndex();
}

TBrowserHost *PageList::ActiveEngine() const
{
    const int active = ActiveTabIndex();
    // Null when no tab is current (-1) or the strip's index is past the end of the list.
    return active < 0 || active >= PageCount() ? nullptr : PageEngine(active);
}

bool PageList::Closing() const
{
    return m_state.Closing;
}

void PageList::SelectTab(int index)
{
    // Selecting here does not bring the engine to the front or update the buttons; callers that
    // need that follow with ActivatePage or bringActiveToFront.
    m_controls.tabs->selectQuietly(index);
    // The "Tabs" menu marks the selected page.
    for (size_t i = 0; i < m_tabItems.size(); ++i)
        m_tabItems[i]->setChecked(int(i) == index);
    // Emitted on every call, even when the index did not change.
    emit pagesChanged();
}

QString PageList::ActivePageLocation() const
{
    const int active = ActiveTabIndex();
    // With no tab current the location is empty rather than an exception from PageAt.
    return active < 0 ? QString() : PageLocation(active);
}

void PageList::SetActivePageLocation(const QString &path)
{
    // A tab must be current: PageAt uses vector::at, which throws std::out_of_range for -1.
    PageAt(ActiveTabIndex())->Location = path;
    // RebuildTabs ends in SelectTab, which emits pagesChanged, so listeners learn of the new
    // location.
    RebuildTabs();
}

void PageList::NewPage()
{
    PageAt(0)->Engine->SetVisible(false);
    // A new page has no history, so both buttons start disabled.
    m_controls.back->setEnabled(false);
    m_controls.forward->setEnabled(false);

    auto page = std::make_unique<TMyBrowser>();
    // Every new engine shares the history store of page 0's engine.
    auto *engine = new TBrowserHost(m_controls.pageArea, PageAt(0)->Engine->historyStore());
    page->Engine = engine;
    // SelectTab has not run yet, so ActiveEngine is still the previously selected page and its
    // options are copied.
    engine->SetUserInterfaceOptions(ActiveEngine()->UserInterfaceOptions());
    // Emitted before the page is in the list, so its events are routed before anything loads in
    // it.
    emit pageCreated(engine);

    m_controls.pageArea->addWidget(engine);
    m_controls.pageArea->setCurrentWidget(engine);

    // Inserted right after the active tab: with tabs 0 to 3 and tab 1 active, the new page takes 2
    // and the old 2 and 3 move to 3 and 4, retagged by RebuildTabs.
    const int position = ActiveTabIndex() + 1;
    engine->SetTag(position);
    m_pages.insert(m_pages.begin() + position, std::move(page));
    RebuildTabs();
    SelectTab(position);

    // Focus finally lands in the cleared address box, ready for typing; the engine is focused
    // first only once the window is ready.
    if (m_state.FormReady && engine->isEnabled())
        engine->setFocus();
    m_controls.addressBox->setEditText(QString());
    m_controls.addressBox->setFocus();
    UpdateCaption();
}

// True only for a single page that no saved page has been restored into, with no stored location,
// no URL, nothing loading and an empty history; RestorePage then reuses it instead of adding a
// second page.
bool PageList::firstPageUntouched() const
{
    if (PageCount() != 1)
        return false;
    const TMyBrowser *page = PageAt(0);
    if (m_firstPageRestored == page->Engine)
        return false;
    return page->Location.isEmpty() && page->Engine->LocationURL().isEmpty() && !page->Engine->Busy() &&
           page->Engine->page()->history()->count() == 0;
}

int PageList::RestorePage(const SessionPage &saved)
{
    // Index 0 means the untouched first page is reused.
    int index = 0;
    if (!firstPageUntouched()) {
        auto page = std::make_unique<TMyBrowser>();
        TBrowserHost *first = PageAt(0)->Engine;
        auto *engine = new TBrowserHost(m_controls.pageArea, first->historyStore());
        page->Engine = engine;
        engine->SetUserInterfaceOptions(first->UserInterfaceOptions());
        emit pageCreated(engine);
        m_controls.pageArea->addWidget(engine);
        // Taken before push_back, so the index equals the old count: with 3 pages the restored one
        // becomes 3.
        index = PageCount();
        engine->SetTag(index);
        m_pages.push_back(std::move(page));
    }
    TMyBrowser *page = PageAt(index);
    // Marks page 0 as taken, so a later restore adds a new page even if this one still looks
    // blank.
    if (index == 0)
        m_firstPageRestored = page->Engine;
    page->Location = saved.location;
    page->Title = saved.title;
    page->ExcludedFromCloseAll = saved.hiddenFromCloseAll;
    // Without a list the page goes to its address; a page that never went
    // anywhere comes back blank, as it was.
    if (!PageHistory::restore(page->Engine, SessionFile::unpackHistory(saved.history)) && !saved.address.isEmpty()) {
        // A failed navigation is logged and the page stays blank, so the rest of the saved pages
        // are still restored.
        try {
            page->Engine->Navigate(saved.address);
        } catch (const EngineError &e) {
            qWarning().noquote() << "A saved page stays blank:" << e.what();
        }
    }
    // The selection stays where it was; the returned index lets the caller choose the restored
    // page.
    RebuildTabs();
    return index;
}

void PageList::bringActiveToFront()
{
    m_controls.pageArea->setCurrentWidget(ActiveEngine());
}

void PageList::focusActiveEngine()
{
    ActiveEngine()->setFocus();
}

void PageList::ActivatePage()
{
    bringActiveToFront();
    focusActiveEngine();
    // A tab must be current here, as PageAt throws for -1.
    const TMyBrowser *page = PageAt(ActiveTabIndex());
    // The buttons follow the page's own CanGoBack and CanGoForward flags, not the engine's
    // history.
    m_controls.back->setEnabled(page->CanGoBack);
    m_controls.forward->setEnabled(page->CanGoForward);
    UpdateCaption();
    m_controls.addressBox->setEditText(HostDisplay::displayAddress(ActiveEngine()->LocationURL()));
}

void PageList::RebuildTabs()
{
    TabStrip *tabs = m_controls.tabs;
    // Remembered before tabs are removed or added, then clamped below.
    int selected = tabs->currentIndex();
    tabs->resetHover();

    // Tabs and menu items are reused where they exist: only what changed is
    // touched, so a rebuild stays cheap with hundreds of pages.
    const QSignalBlocker blocker(tabs);
    const int count = PageCount();
    // Surplus tabs are removed from the end; tabs are matched to pages by position and a text is
    // rewritten only where it differs.
    while (tabs->count() > count)
        tabs->removeTab(tabs->count() - 1);
    for (int i = 0; i < count; ++i) {
        TMyBrowser *page = PageAt(i);
        // Rewritten on every rebuild so each engine's tag equals its position after inserts and
        // closes.
        page->Engine->SetTag(i);
        QString text = EngineEvents::ShortTitle(page->Title, kTabTitleLength);
        if (text.isEmpty())
            text = QStringLiteral("Blank");
        if (!page->Trouble.isEmpty())
            text = page->Trouble + QStringLiteral(": ") + text;
        const QString tabText = kTabIndent + text;
        if (i >= tabs->count())
            tabs->addTab(tabText);
        else if (tabs->tabText(i) != tabText)
            tabs->setTabText(i, tabText);
    }
    // A selection past the end moves to the last page: 4 pages left with 4 selected gives 3; no
    // tab selected also gives the last page.
    if (selected >= count || selected < 0)
        selected = count - 1;

    QMenu *menu = m_controls.tabsMenu;
    while (int(m_tabItems.size()) > count) {
        // Deleting a QAction also removes it from the menu it was added to.
        delete m_tabItems.back();
        m_tabItems.pop_back();
    }
    for (int i = 0; i < count; ++i) {
        if (i >= int(m_tabItems.size())) {
            QAction *item = menu->addAction(QString());
            item->setCheckable(true);
            // Each item finds its page through its data, rewritten on every rebuild, so the
            // connection made once stays right as pages shift.
            connect(item, &QAction::triggered, this, [this, item] {
                SelectTab(item->data().toInt());
                ActivatePage();
            });
            m_tabItems.push_back(item);
        }
        QAction *item = m_tabItems[size_t(i)];
        // The caption comes from the tab's text with the indent trimmed, so a trouble prefix shows
        // in the menu too.
        const QString caption = menuCaption(tabs->tabText(i).trimmed());
        if (item->text() != caption)
            item->setText(caption);
        item->setData(i);
    }
    // Reapplies the selection, which also sets the menu's check marks and emits pagesChanged.
    SelectTab(selected);
}

void PageList::UpdateCaption()
{
    // A page without a title gives the application title followed by a space; a titled page gives
    // "Title - " before it.
    const QString &title = PageAt(ActiveTabIndex())->Title;
    const QString caption =
        title.isEmpty() ? kApplicationTitle + QLatin1Char(' ') : title + QStringLiteral(" - ") + kApplicationTitle;
    // The window's caption is also the taskbar's text here. The application's
    // display name stays unset: X11 would append it to every caption.
    m_controls.window->setWindowTitle(caption);
}

void PageList::RepaintTabs()
{
    m_controls.tabs->update();
}

bool PageList::ClosePage(int index)
{
    // A page waiting on its own dialog does not hold up its close.
    PageAt(index)->Engine->EndScriptDialog();
    const int active = ActiveTabIndex();
    // Only with more than one page is a page removed; the last page is instead sent to a blank
    // address, so there is always one.
    if (PageCount() > 1) {
        // Moved out before the erase; the record dies at the end of this block, while its engine,
        // which it does not own, is deleted separately.
        std::unique_ptr<TMyBrowser> page = std::move(m_pages[size_t(index)]);
        m_pages.erase(m_pages.begin() + index);
        TBrowserHost *engine = page->Engine;
        // Its events no longer reach the window; blocked, not disconnected,
        // so that whoever keeps something per page still hears it go
        // (destroyed is sent regardless).
        engine->blockSignals(true);
        m_controls.pageArea->removeWidget(engine);
        engine->hide();
        // The heap the page held goes back to the system once it is gone.
        connect(engine, &QObject::destroyed, this, [] { HeapTrim::soon(); });
        // Later, since the close may come from inside one of its own events.
        engine->deleteLater();
        // The strip still has the old tabs here, so its index is the old one. Pages 0 to 4 with 3
        // active: closing 1 selects 2, the same page once the list shifts; closing 3 selects 2,
        // the page before it; closing 4 changes nothing; closing 0 while 0 is active keeps 0, the
        // old page 1.
        if (index <= active && ActiveTabIndex() > 0)
            SelectTab(ActiveTabIndex() - 1);
        RebuildTabs();
        // While the window is closing the remaining page is not shown or its controls updated.
        if (!m_state.Closing) {
            // Show the page that is selected now, with its own buttons and address.
            bringActiveToFront();
            const TMyBrowser *current = PageAt(ActiveTabIndex());
            m_controls.back->setEnabled(current->CanGoBack);
            m_controls.forward->setEnabled(current->CanGoForward);
            m_controls.addressBox->setEditText(HostDisplay::displayAddress(ActiveEngine()->LocationURL()));
            UpdateCaption();
        }
        return true;
    }
    if (!m_state.Closing) {
        SelectTab(0);
        m_controls.addressBox->setEditText(QStringLiteral("about:blank"));
        // setNavigation must have been called before a last page can be closed. GoToAddress takes
        // no address of its own, and the box was filled just before.
        m_navigation->GoToAddress();
        UpdateCaption();
    }
    RebuildTabs();
    return true;
}

void PageList::CloseActivePage()
{
    ClosePage(ActiveTabIndex());
    // The engine selected after the close takes the focus.
    focusActiveEngine();
}

void PageList::CloseAll()
{
    // Walks downwards so a close does not shift the pages not yet visited; pages marked Hide from
    // Close All stay, and if none is marked the last one left is reset to blank rather than
    // removed.
    for (int n = PageCount() - 1; n >= 0; --n)
        if (!PageAt(n)->ExcludedFromCloseAll)
            ClosePage(n);
    focusActiveEngine();
}

void PageList::NextTab()
{
    const int active = ActiveTabIndex();
    // Wraps from the last tab to the first.
    SelectTab(active < m_controls.tabs->count() - 1 ? active + 1 : 0);
    ActivatePage();
}

void PageList::PreviousTab()
{
    const int active = ActiveTabIndex();
    // Wraps from the first tab, or from no selection, to the last.
    SelectTab(active <= 0 ? m_controls.tabs->count() - 1 : active - 1);
    ActivatePage();
}
