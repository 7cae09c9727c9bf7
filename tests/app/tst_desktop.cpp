// The program as the user meets it on a desktop with a window manager:
// captions and window bounds read from outside the process.
#include "platform/AppFolders.h"
#include "platform/ProfileFile.h"
#include "platform/SessionFile.h"
#include "platform/UserStore.h"
#include "support/PageFolder.h"
#include "support/RootWatch.h"
#include "support/TestEnvironment.h"
#include "support/VirtualDesktop.h"

#include <QTcpServer>

namespace {

QString settingsFile()
{
    return AppFolders::besideProgram(QStringLiteral("browser.ini"));
}

void writeSettings(const QByteArray &content)
{
    QFile::remove(settingsFile());
    if (content.isEmpty())
        return;
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The bounds the settings file holds.
QRect savedBounds()
{
    const ProfileFile saved(settingsFile());
    return {saved.readInteger("Form", "Left", 0), saved.readInteger("Form", "Top", 0),
            saved.readInteger("Form", "Width", 0), saved.readInteger("Form", "Height", 0)};
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

    std::unique_ptr<VirtualDesktop> m_desktop;
    PageFolder m_files;

private slots:
    void initTestCase()
    {
        m_desktop = std::make_unique<VirtualDesktop>();
        QVERIFY2(m_desktop->problem().isEmpty(), qPrintable(m_desktop->problem()));
    }

    void init()
    {
        writeSettings({});
        // A run an earlier test left to be killed would otherwise come back.
        QFile::remove(SessionFile::defaultPath());
    }

    void captionBeforeTheFirstTitle()
    {
        // A home page that never answers: no title ever arrives.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        UserStore::user().writeString(StoreKeys::Main, StoreKeys::StartPage,
                                      QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
        DesktopBrowser browser(*m_desktop);
        QVERIFY(browser.waitForWindow());
        QVERIFY2(browser.waitForCaption("Explorer Tavex"), qPrintable(browser.caption()));
        UserStore::user().deleteValue(StoreKeys::Main, StoreKeys::StartPage);
    }

    void captionFollowsTheActivePage()
    {
        const QString first = m_files.write("index.html", "Local Test Page");
        const QString second = m_files.write("second.html", "Page B");
        DesktopBrowser browser(*m_desktop, {first});
        QVERIFY(browser.waitForWindow());
        QVERIFY2(browser.waitForCaption("Local Test Page - Browser Tavex"), qPrintable(browser.caption()));

        browser.key("ctrl+n");
        QVERIFY2(browser.waitForCaption("Browser Tavex "), qPrintable(browser.caption()));
        browser.key("ctrl+w");
        QVERIFY2(browser.waitForCaption("Local Test Page - Browser Tavex"), qPrintable(browser.caption()));

        browser.key("ctrl+n");
        QVERIFY2(browser.waitForCaption("Browser Tavex "), qPrintable(browser.caption()));
        browser.type(second);
        browser.key("Return");
        QVERIFY2(browser.waitForCaption("Page B - Browser Tavex"), qPrintable(browser.caption()));
        // The same address again keeps the title, not the address.
        browser.key("End");
        browser.key("shift+Home");
        browser.type(second);
        browser.key("Return");
        QTest::qWait(500);
        QVERIFY2(browser.waitForCaption("Page B - Browser Tavex"), qPrintable(browser.caption()));

        browser.key("ctrl+Tab");
        QVERIFY2(browser.waitForCaption("Local Test Page - Browser Tavex"), qPrintable(browser.caption()));
        browser.closeWithAltF4();
        QVERIFY(browser.waitForExit());
        QCOMPARE(browser.exitCode(), 0);
    }

    // The bounds in the settings file are the outer rectangle: a first start
    // covers the work area with at most 4 pixels of frame beyond each edge,
    // so the title bar is on the screen; a start from saved bounds comes
    // back to the same rectangle, to the pixel. The window appears at that
    // size, not resized (and its page laid out again) once it is framed.
    void boundsAreTheFramedWindow_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QRect>("expected"); // empty: the work area grown by 4
        QTest::newRow("first start") << QByteArray() << QRect();
        QTest::newRow("saved bounds") << QByteArray("[Form]\nLeft=60\nTop=50\nWidth=800\nHeight=500\n")
                                      << QRect(60, 50, 800, 500);
    }

    void boundsAreTheFramedWindow()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QRect, expected);
        if (expected.isEmpty())
            expected = m_desktop->workArea().adjusted(-4, -4, 4, 4);
        writeSettings(settings);
        for (int start = 0; start < 2; ++start) {
            RootWatch watch(*m_desktop);
            QVERIFY(watch.isWatching());
            DesktopBrowser browser(*m_desktop);
            QVERIFY(browser.waitForWindow());
            QTRY_COMPARE(browser.outerRect(), expected);
            QCOMPARE(watch.sizesSinceMapped(browser.frameWindow()), QList<QSize>{expected.size()});
            const QMargins frame = browser.frameExtents();
            QVERIFY(frame.top() > 4); // a title bar, with more of it on the screen than off
            QVERIFY(browser.clientRect().top() - frame.top() >= m_desktop->workArea().top() - 4);
            browser.closeWithAltF4();
            QVERIFY(browser.waitForExit());
            QCOMPARE(savedBounds(), expected);
        }
    }

    // Whatever modes the window went through, it comes back to its frame's
    // place and size to the pixel, and closing it ends the program.
    void modesKeepTheWindowAndTheProgramEnds_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("always on top on and off") << QByteArray() << QStringList{"view 1", "view 1"};
        QTest::newRow("tool window on") << QByteArray() << QStringList{"view 2"};
        QTest::newRow("tool window on and off") << QByteArray() << QStringList{"view 2", "view 2"};
        QTest::newRow("tool window from the file") << QByteArray("[Settings]\nHideCaption=1\n") << QStringList();
        QTest::newRow("full screen and back") << QByteArray() << QStringList{"F11", "F11"};
        QTest::newRow("full screen and back, then tool window")
            << QByteArray() << QStringList{"F11", "F11", "view 2", "view 2"};
        QTest::newRow("full screen from the file, then back")
            << QByteArray("[Settings]\nFullScreen=1\n") << QStringList{"F11"};
        QTest::newRow("tool window, full screen and back")
            << QByteArray("[Settings]\nHideCaption=1\n") << QStringList{"F11", "F11"};
    }

    void modesKeepTheWindowAndTheProgramEnds()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, actions);
        const QRect bounds(60, 50, 800, 500);
        writeSettings("[Form]\nLeft=60\nTop=50\nWidth=800\nHeight=500\n" + settings);
        DesktopBrowser browser(*m_desktop, {m_files.write("modes.html", "Modes")});
        QVERIFY(browser.waitForWindow());
        QVERIFY(browser.waitForCaption("Modes - Browser Tavex"));
        for (const QString &action : actions) {
            if (action.startsWith("view ")) {
                // "View": Full Screen, Always on Top, Tool Window Mode.
                browser.key("alt+v " + QString("Down ").repeated(action.mid(5).toInt()) + "Return");
            } else {
                browser.key(action);
            }
            QTest::qWait(300);
            if (!browser.states().contains("FULLSCREEN"))
                QTRY_COMPARE_WITH_TIMEOUT(browser.outerRect(), bounds, 5000);
        }
        if (!browser.states().contains("FULLSCREEN"))
            QTRY_COMPARE_WITH_TIMEOUT(browser.outerRect(), bounds, 5000);
        browser.closeWithAltF4();
        QVERIFY2(browser.waitForExit(), "the program was still running after its window closed");
        QCOMPARE(browser.exitCode(), 0);
        QCOMPARE(savedBounds(), bounds);
    }

    // Every way into full screen gives a window without a frame that covers
    // the screen, and the window manager knows it.
    void fullScreenCoversTheScreen_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("pressF11");
        QTest::newRow("F11") << QByteArray() << true;
        QTest::newRow("from the file") << QByteArray("[Settings]\nFullScreen=1\n") << false;
        QTest::newRow("from the file, in tool window mode")
            << QByteArray("[Settings]\nFullScreen=1\nHideCaption=1\n") << false;
        QTest::newRow("F11 in tool window mode") << QByteArray("[Settings]\nHideCaption=1\n") << true;
    }

    void fullScreenCoversTheScreen()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, pressF11);
        writeSettings("[Form]\nLeft=60\nTop=50\nWidth=800\nHeight=500\n" + settings);
        DesktopBrowser browser(*m_desktop, {m_files.write("full.html", "Full")});
        QVERIFY(browser.waitForWindow());
        QVERIFY(browser.waitForCaption("Full - Browser Tavex"));
        if (pressF11)
            browser.key("F11");
        QTRY_VERIFY_WITH_TIMEOUT(browser.states().contains("FULLSCREEN"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(browser.clientRect(), QRect(0, 0, 1280, 800), 5000);
        QCOMPARE(browser.frameExtents(), QMargins());
        // One F11 leaves it.
        browser.key("F11");
        QTRY_COMPARE_WITH_TIMEOUT(browser.outerRect(), QRect(60, 50, 800, 500), 5000);
        QVERIFY(!browser.states().contains("FULLSCREEN"));
        browser.closeWithAltF4();
        QVERIFY(browser.waitForExit());
    }
};

TAVEX_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
