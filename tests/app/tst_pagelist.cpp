#include "app/FileCommands.h"
#include "app/TabStrip.h"
#include "browsing/Navigation.h"
#include "support/BrowserWindowFixture.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>

using namespace Fixture;

class TestPageList : public QObject
{
    Q_OBJECT

    PageFolder m_files;

    static QList<QAction *> pageItems(const MainWindow &w) { return w.menu().mnuTabsMenu->actions().mid(3); }

private slots:
    void newPageGoesRightOfTheActiveOne()
    {
        auto w = window();
        PageList &pages = w->pages();
        titledPages(*w, 3);
        pages.SelectTab(1);
        pages.ActivatePage();
        TBrowserHost *before = pages.ActiveEngine();

        pages.NewPage();
        QCOMPARE(pages.PageCount(), 4);
        QCOMPARE(pages.ActiveTabIndex(), 2);
        QCOMPARE(pages.PageEngine(1), before);
        QCOMPARE(pages.PageAt(2)->Title, QString());
        QCOMPARE(pages.PageAt(2)->Progress, -1);
        QCOMPARE(titles(pages), QStringList({"p0", "p1", "", "p2"}));
        for (int i = 0; i < pages.PageCount(); ++i)
            QCOMPARE(pages.PageEngine(i)->Tag(), i);
        QCOMPARE(w->tabStrip()->count(), 4);
        QCOMPARE(w->addressBox()->currentText(), QString());
        QVERIFY(!pages.PageEngine(0)->Visible());

        const QList<QAction *> items = pageItems(*w);
        QCOMPARE(items.size(), 4);
        QCOMPARE(items.at(2)->text(), QString("Blank"));
        QVERIFY(items.at(2)->isChecked());
        QVERIFY(!items.at(1)->isChecked());
    }

    void closingSelectsTheRightPage_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("activeAfter");
        QTest::addColumn<QString>("titleAfter");
        QTest::newRow("left of the active page") << 2 << 0 << 1 << "p2";
        QTest::newRow("right of the active page") << 1 << 3 << 1 << "p1";
        QTest::newRow("the active page") << 2 << 2 << 1 << "p1";
        QTest::newRow("the active page at 0") << 0 << 0 << 0 << "p1";
        QTest::newRow("the active last page") << 3 << 3 << 2 << "p2";
    }

    void closingSelectsTheRightPage()
    {
        QFETCH(int, active);
        QFETCH(int, closed);
        QFETCH(int, activeAfter);
        QFETCH(QString, titleAfter);
        auto w = window();
        PageList &pages = w->pages();
        titledPages(*w, 4);
        pages.SelectTab(active);
        pages.ActivatePage();

        QVERIFY(pages.ClosePage(closed));
        QCOMPARE(pages.PageCount(), 3);
        QCOMPARE(pages.ActiveTabIndex(), activeAfter);
        QCOMPARE(pages.PageAt(activeAfter)->Title, titleAfter);
        QCOMPARE(w->windowTitle(), titleAfter + " - Browser Tavex");
        for (int i = 0; i < pages.PageCount(); ++i)
            QCOMPARE(pages.PageEngine(i)->Tag(), i);
        QCOMPARE(pageItems(*w).size(), 3);
    }

    void aClosedPageGoesAndItsWatchersHearIt()
    {
        // Whoever keeps something per page (a crash count, the address a
        // certificate is checked against) lets go of it when the engine goes.
        auto w = window();
        PageList &pages = w->pages();
        titledPages(*w, 3);
        const QString file = m_files.write("closed.html", "Closed");
        pages.SelectTab(1);
        pages.ActivatePage();
        w->files().OpenAddress(file);
        QPointer<TBrowserHost> closed = pages.PageEngine(1);
        QVERIFY(loaded(closed));
        bool heard = false;
        connect(closed, &QObject::destroyed, this, [&heard] { heard = true; });

        QVERIFY(pages.ClosePage(1));
        QTRY_VERIFY(!closed);
        QVERIFY(heard);
        QCOMPARE(w->windowTitle(), QString("p0 - Browser Tavex"));
    }

    void closeAllSparesHiddenPages()
    {
        auto w = window();
        PageList &pages = w->pages();
        titledPages(*w, 4);
        pages.PageAt(1)->ExcludedFromCloseAll = true;
        pages.PageAt(3)->ExcludedFromCloseAll = true;
        w->menu().mniCloseAll->trigger();
        QCOMPARE(titles(pages), QStringList({"p1", "p3"}));
    }

    void closeAllLeavesOneBlankPage()
    {
        auto w = window();
        PageList &pages = w->pages();
        titledPages(*w, 3);
        w->menu().mniCloseAll->trigger();
        QCOMPARE(pages.PageCount(), 1);
        QCOMPARE(pages.ActiveTabIndex(), 0);
        QCOMPARE(pages.PageAt(0)->Title, QString("about:blank"));
        QTRY_COMPARE(pages.ActiveEngine()->LocationURL(), QString("about:blank"));
        QVERIFY(w->trace().lines().filter("FindAddress").size() == 1);
    }

    void closingTheWindowKeepsTheLastPage()
    {
        auto w = window();
        PageList &pages = w->pages();
        const QString file = m_files.write("kept.html", "Kept");
        w->files().OpenAddress(file);
        QVERIFY(loaded(pages.ActiveEngine()));
        pages.NewPage();
        pages.NewPage();
        TBrowserHost *first = pages.PageEngine(0);
        w->close();
        QVERIFY(w->state().Closing);
        QCOMPARE(pages.PageCount(), 1);
        QCOMPARE(pages.PageEngine(0), first);
        QVERIFY(w->trace().lines().filter("FindAddress").isEmpty());
        QCOMPARE(first->LocationURL(), QUrl::fromLocalFile(file).toString());
    }

    void captionAndTabText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("caption");
        const QString thirty(30, 'x');
        QTest::newRow("empty") << ""
                               << "Blank"
                               << "Browser Tavex ";
        QTest::newRow("short") << "Hello"
                               << "Hello"
                               << "Hello - Browser Tavex";
        QTest::newRow("30 characters") << thirty << thirty << thirty + " - Browser Tavex";
        QTest::newRow("31 characters") << thirty + "y" << thirty + "..." << thirty + "y - Browser Tavex";
        QTest::newRow("ampersand") << "Tom & Jerry"
                                   << "Tom & Jerry"
                                   << "Tom & Jerry - Browser Tavex";
    }

    void captionAndTabText()
    {
        QFETCH(QString, title);
        QFETCH(QString, tab);
        QFETCH(QString, caption);
        auto w = window();
        PageList &pages = w->pages();
        pages.PageAt(0)->Title = title;
        pages.RebuildTabs();
        pages.UpdateCaption();
        QCOMPARE(w->tabStrip()->tabText(0), QString(7, ' ') + tab);
        QCOMPARE(w->windowTitle(), caption);
        QString item = tab;
        QCOMPARE(pageItems(*w).at(0)->text(), item.replace("&", "&&"));
    }

    void titleFromALoadedPage()
    {
        auto w = window();
        w->files().OpenAddress(m_files.write("titled.html", "Loaded Title"));
        QTRY_COMPARE(w->windowTitle(), QString("Loaded Title - Browser Tavex"));
        QCOMPARE(w->tabStrip()->tabText(0), QString("       Loaded Title"));
    }

    void nextAndPreviousWrapAround()
    {
        auto w = window();
        PageList &pages = w->pages();
        titledPages(*w, 3);
        pages.SelectTab(2);
        w->menu().mniNextTab->trigger();
        QCOMPARE(pages.ActiveTabIndex(), 0);
        w->menu().mniPreviousTab->trigger();
        QCOMPARE(pages.ActiveTabIndex(), 2);
        w->menu().mniPreviousTab->trigger();
        QCOMPARE(pages.ActiveTabIndex(), 1);
        QCOMPARE(w->windowTitle(), QString("p1 - Browser Tavex"));
        pageItems(*w).at(0)->trigger();
        QCOMPARE(pages.ActiveTabIndex(), 0);
        QVERIFY(pageItems(*w).at(0)->isChecked());
    }

    void tabMenuActsOnTheTabUnderThePointer()
    {
        auto w = window();
        PageList &pages = w->pages();
        titledPages(*w, 3);
        TabStrip *tabs = w->tabStrip();
        QTest::mousePress(tabs, Qt::RightButton, {}, tabs->tabRect(1).center());
        QCOMPARE(pages.PopupTabIndex(), 1);
        QVERIFY(pages.tabMenu()->isVisible());
        QVERIFY(!pages.hideFromCloseAllAction()->isChecked());
        pages.hideFromCloseAllAction()->trigger();
        QVERIFY(pages.PageAt(1)->ExcludedFromCloseAll);
        pages.tabMenu()->hide();

        // Right of the last tab there is no tab: the menu's commands do nothing.
        QTest::mousePress(tabs, Qt::RightButton, {}, tabs->tabRect(2).topRight() + QPoint(20, 2));
        QCOMPARE(pages.PopupTabIndex(), -1);
        pages.tabMenu()->actions().at(1)->trigger(); // "Close"
        QCOMPARE(pages.PageCount(), 3);
        pages.tabMenu()->hide();
    }

    void middleClickClosesTheTab()
    {
        auto w = window();
        PageList &pages = w->pages();
        titledPages(*w, 3);
        TabStrip *tabs = w->tabStrip();
        QTest::mousePress(tabs, Qt::MiddleButton, {}, tabs->tabRect(1).center());
        QCOMPARE(titles(pages), QStringList({"p0", "p2"}));
        QTest::mousePress(tabs, Qt::MiddleButton, {}, tabs->tabRect(1).topRight() + QPoint(20, 2));
        QCOMPARE(pages.PageCount(), 2);
    }

    void hintShowsTheFullTitle()
    {
        auto w = window();
        PageList &pages = w->pages();
        titledPages(*w, 2);
        const QString longTitle(45, 'z');
        pages.PageAt(1)->Title = longTitle;
        pages.RebuildTabs();
        TabStrip *tabs = w->tabStrip();
        QMouseEvent move(QEvent::MouseMove, tabs->tabRect(1).center(), tabs->mapToGlobal(tabs->tabRect(1).center()),
                         Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(tabs, &move);
        QTRY_COMPARE(tabs->hoverTabIndex(), 1);
        QCOMPARE(tabs->toolTip(), longTitle);
    }

    void userSelectionActivatesThePage()
    {
        auto w = window();
        PageList &pages = w->pages();
        titledPages(*w, 2);
        TabStrip *tabs = w->tabStrip();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(pages.ActiveTabIndex(), 1);
        QCOMPARE(w->windowTitle(), QString("p1 - Browser Tavex"));
    }
};

TAVEX_TEST_MAIN(TestPageList)
#include "tst_pagelist.moc"
