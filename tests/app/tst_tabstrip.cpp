#include "app/TabStrip.h"
#include "support/BrowserWindowFixture.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QImage>
#include <QSignalSpy>

using namespace Fixture;

// Looks at the pixels the tab strip draws for a page's progress.
class TestTabStrip : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;

    // The strip as drawn with page 1 (not selected) at this progress.
    QImage drawnWithProgress(int progress)
    {
        m_window->pages().PageAt(1)->Progress = progress;
        return m_window->tabStrip()->grab().toImage();
    }

    // Where tab 1's text origin lies (it is not the selected tab).
    QPoint origin() const
    {
        const QRect r = m_window->tabStrip()->tabRect(1);
        return {r.left() + 2, r.top() + 1};
    }

    int greenInBar(const QImage &image) const
    {
        const QPoint o = origin();
        int green = 0;
        for (int dx = 0; dx < 17; ++dx)
            green += image.pixelColor(o.x() + 2 + dx, o.y() + 5) == TabStrip::kProgressColor;
        return green;
    }

private slots:
    void initTestCase()
    {
        m_window = window();
        titledPages(*m_window, 2);
        m_window->pages().SelectTab(0);
    }

    void cleanupTestCase() { m_window.reset(); }

    void progressBarWidth_data()
    {
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("green");
        QTest::newRow("1 of 1600") << 1 << 0;
        QTest::newRow("800 of 1600") << 800 << 8;
        QTest::newRow("1499 of 1600") << 1499 << 14;
    }

    void progressBarWidth()
    {
        QFETCH(int, progress);
        QFETCH(int, green);
        const QImage image = drawnWithProgress(progress);
        QCOMPARE(greenInBar(image), green);
        const QPoint o = origin();
        // The white box around the bar, and its one-pixel border at the left.
        QCOMPARE(image.pixelColor(o.x() + 1, o.y() + 5), QColor(Qt::white));
        QCOMPARE(image.pixelColor(o.x() + 17, o.y() + 2), QColor(Qt::white));
        QCOMPARE(image.pixelColor(o.x() + 2 + green, o.y() + 5), QColor(Qt::white));
    }

    void iconInsteadOfBar_data()
    {
        QTest::addColumn<int>("progress");
        QTest::newRow("0 (just started)") << 0;
        QTest::newRow("1500") << 1500;
        QTest::newRow("1600") << 1600;
    }

    void iconInsteadOfBar()
    {
        QFETCH(int, progress);
        const QImage idle = drawnWithProgress(-1);
        const QImage image = drawnWithProgress(progress);
        QCOMPARE(greenInBar(image), 0);
        QCOMPARE(image, idle);
        QVERIFY(idle != drawnWithProgress(800));
    }

    void tabBackgrounds()
    {
        const QImage image = drawnWithProgress(-1);
        const QRect unselected = m_window->tabStrip()->tabRect(1);
        const QRect selected = m_window->tabStrip()->tabRect(0);
        QCOMPARE(image.pixelColor(unselected.right() - 1, unselected.bottom() - 1), TabStrip::kUnselectedColor);
        QCOMPARE(image.pixelColor(selected.right() - 1, selected.bottom() - 1),
                 m_window->tabStrip()->palette().color(QPalette::Button));
    }

    // Only a pointer that stays still on a tab tells that the user is about
    // to click it: one crossing the tab, however slowly, does not, and it
    // tells once it has stopped. A pointer moving with a button held never does.
    void thePointerRestsOnlyOnceStill()
    {
        TabStrip *tabs = m_window->tabStrip();
        const QRect tab = tabs->tabRect(1);
        QTest::mouseMove(tabs, tabs->tabRect(0).center());
        QElapsedTimer clock;
        clock.start();
        // When the strip told of a rest, and how long the pointer had been
        // still by then: a busy machine may stall between two moves, so
        // only what was told is judged, never how fast the loop ran.
        QList<qint64> stillFor;
        qint64 lastMoveAt = 0;
        QSignalSpy rested(tabs, &TabStrip::pointerRested);
        connect(tabs, &TabStrip::pointerRested, this,
                [&stillFor, &clock, &lastMoveAt] { stillFor << clock.elapsed() - lastMoveAt; });

        // A slow crossing: many times the wait spent on the tab, never still.
        for (int x = tab.left() + 1; x < tab.right(); x += 2) {
            QTest::mouseMove(tabs, QPoint(x, tab.center().y()));
            lastMoveAt = clock.elapsed();
            QTest::qWait(8);
        }
        const qsizetype duringCrossing = rested.count();
        QTRY_COMPARE(rested.count(), duringCrossing + 1);
        QCOMPARE(rested.last().at(0).toInt(), 1);
        for (qint64 still : stillFor)
            QVERIFY2(still >= 30, qPrintable(QStringLiteral("told after %1 ms still").arg(still)));

        // Held down, the pointer is dragging, not about to click.
        QTest::mouseMove(tabs, tabs->tabRect(0).center());
        rested.clear();
        QMouseEvent drag(QEvent::MouseMove, tab.center(), tabs->mapToGlobal(tab.center()), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tabs, &drag);
        QTest::qWait(150);
        QCOMPARE(rested.count(), 0);
    }

    // The hint is of the tab under the pointer when it shows, also after the
    // tabs were rebuilt under a resting pointer (a page woken there that
    // got its title, another page closed).
    void theHintIsOfTheTabUnderThePointer()
    {
        TabStrip *tabs = m_window->tabStrip();
        const QPoint onTab = tabs->tabRect(1).center();
        QTest::mouseMove(tabs, tabs->tabRect(0).center());
        QTest::mouseMove(tabs, onTab);
        m_window->pages().PageAt(1)->Title = QStringLiteral("retitled");
        m_window->pages().RebuildTabs();
        QHelpEvent help(QEvent::ToolTip, onTab, tabs->mapToGlobal(onTab));
        QApplication::sendEvent(tabs, &help);
        QCOMPARE(tabs->toolTip(), QString("retitled"));
        m_window->pages().PageAt(1)->Title = QStringLiteral("p1");
        m_window->pages().RebuildTabs();
    }
};

TAVEX_TEST_MAIN(TestTabStrip)
#include "tst_tabstrip.moc"
