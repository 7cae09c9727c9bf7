#include "app/PageAreaPresets.h"
#include "app/StatusPanels.h"
#include "app/TabStrip.h"
#include "app/WindowModes.h"
#include "browsing/Snapshot.h"
#include "support/BrowserWindowFixture.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>

using namespace Fixture;

namespace {

QAction *preset(const MainWindow &w, const QString &caption)
{
    for (QAction *item : w.presets().mnuResolution()->actions())
        if (item->text() == caption)
            return item;
    return nullptr;
}

// The point x pixels right of the first panel's left edge, in the status bar.
QPoint panelPoint(const StatusPanels *status, int x)
{
    const QWidget *strip = status->panel(0)->parentWidget();
    return strip->mapTo(status, QPoint(x, strip->height() / 2));
}

int x0(const StatusPanels *status)
{
    return status->panel(0)->width() + status->panel(1)->width() + status->panel(2)->width();
}

} // namespace

class TestPageAreaPresets : public QObject
{
    Q_OBJECT

private slots:
    void theSevenPresets()
    {
        auto w = window();
        QStringList captions;
        for (QAction *item : w->presets().mnuResolution()->actions())
            captions << item->text();
        QCOMPARE(captions,
                 QStringList({"1280x1024", "1024x768", "800x600", "640x480", "320x240", "240x320", "120x160"}));
    }

    void sizesTheWindowForThePageArea_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("toolBar");
        QTest::addColumn<bool>("statusBar");
        QTest::addColumn<bool>("menuBar");
        for (const QString &caption : PageAreaPresets::kCaptions)
            QTest::addRow("%s, every bar", qPrintable(caption)) << caption << true << true << true;
        QTest::newRow("800x600, no tool bar") << "800x600" << false << true << true;
        QTest::newRow("800x600, no status bar") << "800x600" << true << false << true;
        QTest::newRow("640x480, no menu bar") << "640x480" << true << true << false;
        QTest::newRow("120x160, only address bar and tabs") << "120x160" << false << false << false;
    }

    void sizesTheWindowForThePageArea()
    {
        QFETCH(QString, caption);
        QFETCH(bool, toolBar);
        QFETCH(bool, statusBar);
        QFETCH(bool, menuBar);
        auto w = window();
        w->modes().SetToolBarVisible(toolBar);
        w->modes().SetStatusBarVisible(statusBar);
        w->modes().SetMainMenuVisible(menuBar);
        int bars = w->addressBox()->parentWidget()->height() + w->tabStrip()->height();
        if (toolBar)
            bars += w->toolBar().ToolBar->height();
        if (statusBar)
            bars += w->statusPanels()->height();
        if (menuBar)
            bars += w->menuBar()->height();
        const QSize size = PageAreaPresets::sizeOf(caption);

        preset(*w, caption)->trigger();
        QTRY_COMPARE(w->size(), QSize(size.width(), size.height() + 7 + bars));
        // The page area follows: about the chosen size.
        TBrowserHost *engine = w->pages().ActiveEngine();
        QTRY_COMPARE(engine->width(), size.width());
        QTRY_VERIFY2(std::abs(engine->height() - size.height()) <= 7,
                     qPrintable(QString("page area %1x%2").arg(engine->width()).arg(engine->height())));

        QTemporaryDir out;
        QVERIFY(w->snapshot().saveSnapshotTo(out.filePath("shot.jpg")));
        QCOMPARE(QImage(out.filePath("shot.jpg")).size(), engine->size());
    }

    // The find bar sits between the page area and the tab strip.
    void anOpenFindBarIsAllowedFor()
    {
        auto w = window();
        w->menu().mniFind->trigger();
        auto *findBar = w->findChild<QWidget *>("FindBar");
        QVERIFY(findBar);
        QTRY_VERIFY(findBar->isVisible());
        preset(*w, "640x480")->trigger();
        TBrowserHost *engine = w->pages().ActiveEngine();
        QTRY_COMPARE(engine->width(), 640);
        QTRY_VERIFY2(std::abs(engine->height() - 480) <= 7, qPrintable(QString::number(engine->height())));
    }

    void theHistoryPanelIsNotAllowedFor()
    {
        auto w = window();
        w->toolBar().tbHistory->trigger();
        QVERIFY(w->historyPanel()->isVisible());
        preset(*w, "640x480")->trigger();
        QTRY_COMPARE(w->width(), 640);
        QTRY_VERIFY(w->pages().ActiveEngine()->width() < 640);
    }

    // x counts from the first panel's left edge; the page-size panel opens
    // the presets only strictly inside (x0, x0 + 70).
    void aPressOnThePageSizePanel_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("opens");
        QTest::newRow("x0") << 0 << Qt::LeftButton << false;
        QTest::newRow("x0 + 1") << 1 << Qt::LeftButton << true;
        QTest::newRow("middle, right button") << 35 << Qt::RightButton << true;
        QTest::newRow("middle, middle button") << 35 << Qt::MiddleButton << true;
        QTest::newRow("x0 + 69") << 69 << Qt::LeftButton << true;
        QTest::newRow("x0 + 70") << 70 << Qt::LeftButton << false;
        QTest::newRow("panel 2") << -20 << Qt::LeftButton << false;
        QTest::newRow("panel 4") << 90 << Qt::LeftButton << false;
    }

    void aPressOnThePageSizePanel()
    {
        QFETCH(int, offset);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, opens);
        auto w = window();
        StatusPanels *status = w->statusPanels();
        const QPoint at = panelPoint(status, x0(status) + offset);
        // Pressed where the user would: on whatever panel lies under the point.
        QWidget *under = status->childAt(at);
        QVERIFY(under);
        QTest::mousePress(under, button, {}, under->mapFrom(status, at));
        QMenu *menu = w->presets().mnuResolution();
        if (opens) {
            QTRY_VERIFY(menu->isVisible());
            QVERIFY(menu->geometry().contains(status->mapToGlobal(at)) ||
                    (menu->pos() - status->mapToGlobal(at)).manhattanLength() < 40);
            menu->hide();
        } else {
            QTest::qWait(100);
            QVERIFY(!menu->isVisible());
        }
    }

    void aRightPressOnThePanelOpensOnlyThePresets()
    {
        auto w = window();
        StatusPanels *status = w->statusPanels();
        const QPoint at = panelPoint(status, x0(status) + 35);
        QWidget *under = status->childAt(at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, under->mapFrom(status, at), status->mapToGlobal(at));
        QApplication::sendEvent(under, &menuEvent);
        QTest::qWait(100);
        QVERIFY(!w->modes().mnuPopup()->isVisible());

        // Elsewhere on the status bar the window's context menu still opens.
        const QPoint elsewhere = panelPoint(status, 10);
        under = status->childAt(elsewhere);
        QContextMenuEvent other(QContextMenuEvent::Mouse, under->mapFrom(status, elsewhere),
                                status->mapToGlobal(elsewhere));
        QApplication::sendEvent(under, &other);
        QTRY_VERIFY(w->modes().mnuPopup()->isVisible());
        w->modes().mnuPopup()->hide();
    }
};

TAVEX_TEST_MAIN(TestPageAreaPresets)
#include "tst_pageareapresets.moc"
