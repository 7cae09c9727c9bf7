/*
 * Tests how the main window starts: arguments open as tabs in order, a start without arguments
 * goes to the stored start page, and back and forward follow the engine. They also cover errors
 * shown as messages, the menus and panels as built, and the quiet in which the bars keep their
 * first drawn frame until the first page loads or the user acts. HeldServer keeps page requests
 * waiting so a test can hold a start inside that quiet and end it with answer(). drawn() and
 * inWindow() read back screen pixels of window areas so a test can compare them before and after a
 * change.
 */
#include "app/StatusPanels.h"
#include "browsing/Navigation.h"
#include "platform/UserStore.h"
#include "support/BrowserWindowFixture.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolBar>

using namespace Fixture;

namespace {

// A page server that holds its answer back until told.
class HeldServer : public QTcpServer
{
public:
    // Listening without a port takes any free local one; url() reads it back with serverPort().
    HeldServer()
    {
        listen(QHostAddress::LocalHost);
        // Connections are only queued, and their requests are never read, so every path gets the
        // same answer.
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may cover several connections, so the loop drains all of
            // them.
            while (QTcpSocket *socket = nextPendingConnection())
                m_waiting << socket;
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/held.html").arg(serverPort()); }
    // Writes a minimal HTTP/1.1 response to every waiting socket; for "<title>Held Page</title>"
    // Content-Length is 24.
    void answer(const QByteArray &html)
    {
        for (QTcpSocket *socket : std::as_const(m_waiting)) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(html.size()) + "\r\n\r\n" + html);
            // Connection: close together with the disconnect ends the response, so the engine does
            // not wait for more bytes.
            socket->disconnectFromHost();
        }
        // Cleared so a later call does not write to sockets already answered; connections made
        // after this wait for the next call.
        m_waiting.clear();
    }

private:
    // The sockets from nextPendingConnection are children of the server and go with it.
    QList<QTcpSocket *> m_waiting;
};

// The window's pixels as they were last drawn for the screen, in rect.
QImage drawn(QWidget &window, const QRect &rect)
{
    // Grabbing by window id from the screen gives what was last painted, not what the widgets
    // would render now, so a kept frame shows as unchanged pixels; rect is in window coordinates.
    return window.screen()->grabWindow(window.winId(), rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

QRect inWindow(QWidget *widget)
{
    // Maps the widget's top-left into window coordinates, as drawn() expects.
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    PageFolder m_files;

private slots:
    // The history is read once a run: this runs first, before any window has
    // opened it. The message about its damage comes when the first page has
    // loaded; the bars behind the box show that page, not the first frame.
    void aStartMessageFindsTheBarsDrawn()
    {
        // 4096 bytes of 'x' are not an SQLite database, so reading the history fails.
        QFile damaged(AppFolders::dataFolder() + "/history.sqlite");
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        HeldServer server;
        auto w = std::make_unique<MainWindow>(QStringList{server.url()});
        w->show();
        // The quiet has begun once the status panels stop updating; only then is the page
        // released.
        QTRY_VERIFY(!w->statusPanels()->updatesEnabled());

        QStringList seen;
        QTimer poll;
        // The message box runs its own event loop, so a 5 ms timer finds it, notes its text and
        // which bars are still quiet, and accepts it.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            QStringList quiet;
            for (QWidget *bar :
                 std::initializer_list<QWidget *>{w->menuBar(), w->statusPanels(), w->addressBox()->parentWidget()})
                if (!bar->updatesEnabled())
                    quiet << bar->metaObject()->className();
            seen << box->text() + " | quiet: " + quiet.join(',');
            box->accept();
        });
        poll.start(5);
        server.answer("<title>Held Page</title>");
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, 20000);
        // Ending in "quiet: " with nothing after it means none of the three bars was still quiet
        // when the box came up.
        QVERIFY2(seen.first().contains("history") && seen.first().endsWith("quiet: "), qPrintable(seen.first()));
    }

    void argumentsOpenInOrderAndStay()
    {
        const QString a = m_files.write("arg-a.html", "Arg A");
        const QString b = m_files.write("arg-b.html", "Arg B");
        auto w = window({a, b});
        PageList &pages = w->pages();
        QCOMPARE(pages.PageCount(), 2);
        QCOMPARE(pages.PageLocation(0), a);
        QCOMPARE(pages.PageLocation(1), b);
        // The last argument becomes the active tab.
        QCOMPARE(pages.ActiveTabIndex(), 1);
        QVERIFY(loaded(pages.PageEngine(1)));
        QTRY_COMPARE(w->windowTitle(), QString("Arg B - Browser Tavex"));
        QCOMPARE(pages.PageEngine(1)->LocationURL(), QUrl::fromLocalFile(b).toString());
        // The first tab is not active and is given up to 20 seconds to reach its file.
        QTRY_COMPARE_WITH_TIMEOUT(pages.PageEngine(0)->LocationURL(), QUrl::fromLocalFile(a).toString(), 20000);
    }

    void withoutArgumentsTheActivePageGoesHome()
    {
        const QString home = QUrl::fromLocalFile(m_files.write("home.html", "Home Page")).toString();
        UserStore::user().writeString(StoreKeys::Main, StoreKeys::StartPage, home);
        auto w = std::make_unique<MainWindow>();
        // Before the window is shown and a page loads, the caption has no page title in it.
        QCOMPARE(w->windowTitle(), QString("Explorer Tavex"));
        w->show();
        QTRY_COMPARE(w->pages().ActiveEngine()->LocationURL(), home);
        QTRY_COMPARE(w->windowTitle(), QString("Home Page - Browser Tavex"));
        // The start page is removed so later tests start without it.
        UserStore::user().deleteValue(StoreKeys::Main, StoreKeys::StartPage);
    }

    void backAndForwardFollowTheEngineFromTheStart_data()
    {
        QTest::addColumn<int>("arguments");
        QTest::newRow("no argument") << 0;
        QTest::newRow("one file") << 1;
        QTest::newRow("two files") << 2;
    }

    void backAndForwardFollowTheEngineFromTheStart()
    {
        QFETCH(int, arguments);
        QStringList files;
        for (int i = 0; i < arguments; ++i)
            files << m_files.write(QString("start-%1.html").arg(i), "Start");
        auto w = window(files);
        QAction *back = w->toolBar().tbBack;
        QAction *forward = w->toolBar().tbForward;
        QVERIFY(loaded(w->pages().ActiveEngine()));
        // Right after the start, for each row, the engine has no history in either direction.
        QVERIFY(!back->isEnabled());
        QVERIFY(!forward->isEnabled());

        w->addressBox()->setEditText(m_files.write("second.html", "Second"));
        w->navigation().GoToAddress();
        QTRY_VERIFY(back->isEnabled());
        QVERIFY(!forward->isEnabled());
        w->navigation().Back();
        QTRY_VERIFY(forward->isEnabled());
        // A new tab has a history of its own, so both buttons turn off at once.
        w->menu().mniNew->trigger();
        QVERIFY(!back->isEnabled());
        QVERIFY(!forward->isEnabled());
    }

    void aMissingArgumentIsReportedAndTheRestOpen()
    {
        const QString b = m_files.write("after-missing.html", "After");
        ModalWatcher watcher;
        auto w = window({"/nowhere/missing.html", b});
        // The missing file is reported in one message, and the file after it still opens as the
        // only page.
        QCOMPARE(watcher.messages(), QStringList{"/nowhere/missing.html not found"});
        QCOMPARE(w->pages().PageCount(), 1);
        QCOMPARE(w->pages().PageLocation(0), b);
    }

    void failingCommandShowsItsErrorAndGoesOn()
    {
        auto w = window();
        ModalWatcher watcher;
        // The button is enabled by hand so the command runs with nothing to go back to; its error
        // comes as a message and the window keeps working.
        w->toolBar().tbBack->setEnabled(true);
        w->toolBar().tbBack->trigger();
        QCOMPARE(watcher.messages(), QStringList{"There is no page to go back to."});
        w->menu().mniNew->trigger();
        QCOMPARE(w->pages().PageCount(), 2);
    }

    void windowAsBuilt()
    {
        auto w = window();
        QStringList menus;
        for (QAction *menu : w->menuBar()->actions())
            menus << menu->text().remove('&');
        QCOMPARE(menus, QStringList({"File", "Edit", "View", "Favorites", "Style", "Groups", "Tools", "Tabs", "Help"}));
        QCOMPARE(w->menu().mniExit->shortcut(), QKeySequence("Alt+F4"));
        QCOMPARE(w->menu().mniNextTab->shortcut(), QKeySequence("Ctrl+Tab"));
        QCOMPARE(w->toolBar().tbNew->toolTip(), QString("New"));
        QCOMPARE(w->toolBar().ToolButton6->toolTip(), QString("Switch Large/Small Icons"));
        // Panel 0 takes what the other four leave of the window's width.
        const int widths[] = {w->width() - 200, 50, 50, 70, 50};
        // For a window 800 wide, panel 0 is 600, since the other four take 50 + 50 + 70 + 50 =
        // 200.
        for (int i = 0; i < StatusPanels::kCount; ++i)
            QCOMPARE(w->statusPanels()->panel(i)->width(), widths[i]);
        QCOMPARE(w->statusPanels()->panel(1)->alignment(), Qt::AlignCenter);
        QCOMPARE(w->pages().PageEngine(0)->UserAgent, QString("Browser Tavex 1.0 BrowserHost 14.52"));
    }

    // While the first page of a start is on its way the bars keep what the
    // first frame drew, even when the window repaints behind them; they are
    // drawn again, with what changed meanwhile, once the page has loaded.
    void barsWaitForTheFirstPage()
    {
        HeldServer server;
        auto w = std::make_unique<MainWindow>(QStringList{server.url()});
        w->show();
        StatusPanels *status = w->statusPanels();
        // The quiet has begun before the areas are captured; otherwise the before images would not
        // be the first frame.
        QTRY_VERIFY(!status->updatesEnabled());
        const QRect statusArea = inWindow(status);
        const QRect tabsArea = inWindow(w->findChild<QWidget *>(QStringLiteral("TabControl")));
        const QImage tabsBefore = drawn(*w, tabsArea);
        const QRect addressArea = inWindow(w->addressBox()->parentWidget());
        const QImage statusBefore = drawn(*w, statusArea);
        const QImage addressBefore = drawn(*w, addressArea);

        // A text change and a forced repaint while quiet must leave the status and address pixels
        // as they were.
        status->setText(0, QStringLiteral("Changed while the page loads"));
        w->repaint(addressArea);
        QCOMPARE(drawn(*w, statusArea), statusBefore);
        QCOMPARE(drawn(*w, addressArea), addressBefore);

        server.answer("<title>Held Page</title>");
        QTRY_COMPARE_WITH_TIMEOUT(w->windowTitle(), QString("Held Page - Browser Tavex"), 20000);
        QTRY_VERIFY(status->updatesEnabled());
        // Once the page has loaded the tab strip is drawn again, now with the page's title.
        QTRY_VERIFY(drawn(*w, tabsArea) != tabsBefore); // the tab reads the page's title
    }

    // The user is never kept waiting: the first key, click or wheel turn, a
    // resize, or a page that does not come within a second ends the quiet.
    void theQuietEndsForTheUser_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("key") << "key";
        QTest::newRow("click") << "click";
        QTest::newRow("wheel") << "wheel";
        QTest::newRow("resize") << "resize";
        QTest::newRow("document handed over") << "document";
        QTest::newRow("nothing") << "nothing";
    }

    void theQuietEndsForTheUser()
    {
        QFETCH(QString, what);
        HeldServer server;
        auto w = std::make_unique<MainWindow>(QStringList{server.url()});
        w->show();
        QWidget *tabs = w->findChild<QWidget *>(QStringLiteral("TabControl"));
        QTRY_VERIFY(!tabs->updatesEnabled());
        // Each row ends the quiet in a different way while the server never answers.
        if (what == "key") {
            QTest::keyClick(static_cast<QWidget *>(w->addressBox()->lineEdit()), Qt::Key_A);
        } else if (what == "click") {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(5, 5));
        } else if (what == "wheel") {
            QWheelEvent wheel(QPointF(5, 5), tabs->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(tabs, &wheel);
        } else if (what == "resize") {
            w->resize(w->size() - QSize(10, 10));
        } else if (what == "document") {
            // From a second start: the window comes forward with the new page.
            w->openDocuments({m_files.write("handed-over.html", "Handed Over")});
        }
        // With no event, the quiet ends only after the page fails to come within a second, so up
        // to 3 s are allowed; every other row must have ended it at once.
        if (what == "nothing")
            QTRY_VERIFY_WITH_TIMEOUT(tabs->updatesEnabled(), 3000);
        else
            QVERIFY(tabs->updatesEnabled());
        for (QWidget *bar :
             std::initializer_list<QWidget *>{w->menuBar(), w->statusPanels(), w->addressBox()->parentWidget()})
            QVERIFY(bar->updatesEnabled());
        // The server was never answered, so the quiet ended through the event alone, not through
        // the load.
        QVERIFY(w->pages().PageEngine(0)->Busy()); // the page is still on its way
    }

    // A key typed before the first frame is on the screen is already the
    // user's: no quiet begins after it.
    void noQuietAfterAnEarlyKey()
    {
        HeldServer server;
        auto w = std::make_unique<MainWindow>(QStringList{server.url()});
        w->show();
        // The key is sent before the window is exposed, that is, before the first frame is on the
        // screen.
        QTest::keyClick(static_cast<QWidget *>(w->addressBox()->lineEdit()), Qt::Key_A);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // 200 ms gives a quiet time to begin if the early key had not prevented it.
        QTest::qWait(200);
        for (QWidget *bar :
             std::initializer_list<QWidget *>{w->menuBar(), w->statusPanels(), w->addressBox()->parentWidget()})
            QVERIFY(bar->updatesEnabled());
    }

    void exitClosesTheWindow()
    {
        auto w = window();
        w->menu().mniExit->trigger();
        QVERIFY(!w->isVisible());
        // Exit hides the window and leaves the window's state marked as closing.
        QVERIFY(w->state().Closing);
    }
};

TAVEX_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
