#pragma once

#include "browsing/Pages.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class Navigation;
class QAction;
class QComboBox;
class QMenu;
class QStackedWidget;
class QWidget;
class TabStrip;
struct WindowState;

// The controls the page list drives.
struct PageListControls
{
    QWidget *window = nullptr;          // its caption follows the active page
    QStackedWidget *pageArea = nullptr; // the engines, the active one in front
    TabStrip *tabs = nullptr;
    QMenu *tabsMenu = nullptr; // "Tabs": two fixed items and a separator, then one per page
    QComboBox *addressBox = nullptr;
    QAction *back = nullptr;
    QAction *forward = nullptr;
};

// The pages in tab order, and every operation that creates, selects, names
// or closes them.
class PageList : public QObject, public Pages
{
    Q_OBJECT

public:
    PageList(const PageListControls &controls, const WindowState &state, QObject *parent = nullptr);
    ~PageList() override;

    void setNavigation(Navigation *navigation) { m_navigation = navigation; }
    // Page 0, on the window's first engine.
    void AddFirstPage(TBrowserHost *engine);

    // Pages
    int PageCount() const override { return int(m_pages.size()); }
    TMyBrowser *PageAt(int index) const override { return m_pages.at(size_t(index)).get(); }
    int ActiveTabIndex() const override;
    TBrowserHost *ActiveEngine() const override;
    bool Closing() const override;
    void NewPage() override;
    void RebuildTabs() override;
    void UpdateCaption() override;
    void RepaintTabs() override;
    int RestorePage(const SessionPage &saved) override;

    TBrowserHost *PageEngine(int index) const { return PageAt(index)->Engine; }
    void SelectTab(int index) override;
    void ActivatePage() override;
    bool ClosePage(int index) override;

    QString ActivePageLocation() const;
    QString PageLocation(int index) const { return PageAt(index)->Location; }
    void SetActivePageLocation(const QString &path);

    // Commands
    void CloseActivePage();
    void CloseAll();
    void NextTab();
    void PreviousTab();

    // The tab menu of the tab strip, opened by a right click.
    QMenu *tabMenu() const { return m_tabMenu; }
    int PopupTabIndex() const { return m_popupTabIndex; }
    QAction *hideFromCloseAllAction() const { return m_hideFromCloseAll; }

signals:
    // A host was created for a new page; its events still need routing.
    void pageCreated(TBrowserHost *engine);
    // Pages were added, closed or selected, or a page's Close All mark changed.
    void pagesChanged();

private:
    void buildTabMenu();
    void openTabMenu(int index, const QPoint &globalPos);
    void focusActiveEngine();
    void bringActiveToFront();
    bool firstPageUntouched() const;

    PageListControls m_controls;
    const WindowState &m_state;
    Navigation *m_navigation = nullptr;
    std::vector<std::unique_ptr<TMyBrowser>> m_pages;
    std::vector<QAction *> m_tabItems; // "Tabs" menu items, one per page
    QMenu *m_tabMenu = nullptr;
    QAction *m_hideFromCloseAll = nullptr;
    int m_popupTabIndex = -1;
    // The first page once a saved page came back in it: however blank it
    // still looks (held unloaded, say), it is no longer free to take.
    QPointer<const QObject> m_firstPageRestored;
};
