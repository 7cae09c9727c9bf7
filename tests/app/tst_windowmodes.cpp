#include "app/StatusPanels.h"
#include "app/WindowModes.h"
#include "support/BrowserWindowFixture.h"
#include "support/TestEnvironment.h"
#include "widgets/NoticeBar.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using namespace Fixture;

class TestWindowModes : public QObject
{
    Q_OBJECT

private slots:
    void fullScreenAndBack()
    {
        auto w = window();
        WindowModes &modes = w->modes();
        const QRect normal(30, 40, 640, 480);
        modes.setBounds(normal);
        QCOMPARE(w->frameGeometry(), normal);

        modes.SetFullScreen(true);
        QVERIFY(modes.FullScreenOn());
        QVERIFY(w->menu().mniFullScreen->isChecked());
        QVERIFY(w->windowState().testFlag(Qt::WindowFullScreen));
        QVERIFY(!w->menuBar()->isVisible() && !w->toolBar().ToolBar->isVisible() && !w->statusPanels()->isVisible());
        modes.SetFullScreen(true); // twice: nothing changes
        QCOMPARE(modes.SavedBounds(), normal);

        // A mode toggled in full screen applies at once and holds after it.
        w->menu().mniStatusbar->trigger();    // off
        w->menu().mniViewMainMenu->trigger(); // off
        modes.SetStatusBarVisible(true);
        QVERIFY(w->statusPanels()->isVisible());

        w->toolBar().ToolButton3->trigger(); // leave
        QVERIFY(!modes.FullScreenOn());
        QVERIFY(!w->windowState().testFlag(Qt::WindowFullScreen));
        QTRY_COMPARE(w->frameGeometry(), normal);
        QVERIFY(!w->menuBar()->isVisible());
        QVERIFY(w->statusPanels()->isVisible());
        QVERIFY(w->toolBar().ToolBar->isVisible());
    }

    void framesAndBars()
    {
        auto w = window();
        w->menu().mniAlwaysOnTop->trigger();
        QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w->isVisible());
        w->menu().mniHideCaption->trigger();
        QVERIFY(w->windowFlags().testFlag(Qt::Tool));
        w->menu().mniHideCaption->trigger();
        QVERIFY(!w->windowFlags().testFlag(Qt::Tool));
        w->menu().mniViewToolbar->trigger();
        QVERIFY(!w->toolBar().ToolBar->isVisible());

        QVERIFY(w->modes().SmallIcons()); // no settings file yet: small icons
        QCOMPARE(w->toolBar().ToolBar->iconSize(), QSize(16, 16));
        w->toolBar().ToolButton6->trigger();
        QVERIFY(!w->modes().SmallIcons());
        QCOMPARE(w->toolBar().ToolBar->iconSize(), QSize(24, 24));
    }

    void withoutMenuBarEveryCommandStaysReachable()
    {
        auto w = window();
        titledPages(*w, 3);
        w->menu().mniViewMainMenu->trigger();
        QVERIFY(!w->menuBar()->isVisible());
        w->addressBox()->lineEdit()->setFocus();
        QTest::keyClick(w->addressBox()->lineEdit(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(w->pages().PageCount(), 2);

        w->modes().CopyMainMenuToPopup();
        QStringList captions;
        for (QAction *action : w->modes().mnuPopup()->actions())
            captions << action->text().remove('&');
        QCOMPARE(captions.mid(0, 3), QStringList({"Cut", "Copy", "Paste"}));
        QVERIFY(captions.contains("File") && captions.contains("Tabs") && captions.contains("Help"));
    }

    void fitsTheWindowWidth()
    {
        auto w = window();
        w->resize(300, 400);
        QTRY_COMPARE(w->width(), 300);
        QCOMPARE(w->statusPanels()->panel(0)->width(), 100);
        QCOMPARE(w->statusPanels()->panel(4)->width(), 50);
        QTRY_COMPARE(w->addressBox()->width(), 268);
        const QSize page = w->pages().ActiveEngine()->size();
        QCOMPARE(w->statusPanels()->text(3), QString("%1x%2").arg(page.width()).arg(page.height()));
    }

    // The page's size follows the page area, which a notice above it
    // shortens without the window changing.
    void pageSizeFollowsANotice()
    {
        auto w = window();
        w->show();
        const auto shown = [&w] {
            const QSize page = w->pages().ActiveEngine()->size();
            return QString("%1x%2").arg(page.width()).arg(page.height());
        };
        QTRY_COMPARE(w->statusPanels()->text(3), shown());
        const QString before = shown();
        QPointer<NoticeBar> bar = new NoticeBar(QStringLiteral("A notice"));
        w->notices()->add(bar);
        QTRY_VERIFY(shown() != before);
        QTRY_COMPARE(w->statusPanels()->text(3), shown());
        delete bar;
        QTRY_COMPARE(shown(), before);
        QTRY_COMPARE(w->statusPanels()->text(3), before);
    }
};

TAVEX_TEST_MAIN(TestWindowModes)
#include "tst_windowmodes.moc"
