#include "app/MainWindow.h"
#include "app/PageFullScreen.h"
#include "app/PageList.h"
#include "app/TabStrip.h"
#include "app/WindowModes.h"
#include "host/BrowserHost.h"
#include "platform/AppFolders.h"
#include "platform/ProfileFile.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/TestEnvironment.h"
#include "widgets/NoticeBar.h"

#include <QAction>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QMenuBar>
#include <QToolBar>

#include <memory>

namespace {

// The key "f" asks for the whole screen for one element, as a video's
// full-screen button does.
const QByteArray kVideoPage = R"html(<html><head><title>Video</title>
<style>html, body { margin: 0; height: 100%; } #box { width: 100%; height: 100%; background: #369; }</style>
<script>document.addEventListener('keydown', e => {
  document.title = 'key ' + e.key;
  if (e.key === 'f') document.getElementById('box').requestFullscreen();
});</script>
</head><body><div id="box"><input id="typing" autofocus></div></body></html>)html";

bool pageIsFullScreen(TBrowserHost *engine)
{
    return EngineWaits::evaluate(*engine, QStringLiteral("document.fullscreenElement !== null")).toBool();
}

QWidget *pageWidget(TBrowserHost *engine)
{
    return engine->focusProxy() ? engine->focusProxy() : engine;
}

// A key typed on the page: full screen needs the user's gesture. A page
// just loaded may miss the first keys, so it is typed until the page saw one.
bool askForFullScreen(TBrowserHost *engine)
{
    engine->window()->activateWindow();
    pageWidget(engine)->setFocus();
    return QTest::qWaitFor(
        [engine] {
            QTest::keyClicks(pageWidget(engine), QStringLiteral("f"));
            return EngineWaits::evaluate(*engine, QStringLiteral("document.title")).toString() ==
                   QLatin1String("key f");
        },
        10000);
}

} // namespace

class TestPageFullScreen : public QObject
{
    Q_OBJECT

    QHttpServer m_server;
    QString m_url;

private slots:
    void initTestCase()
    {
        m_server.route("/video", [] { return QHttpServerResponse("text/html", kVideoPage); });
        const quint16 port = m_server.listen(QHostAddress::LocalHost);
        QVERIFY(port);
        m_url = QStringLiteral("http://127.0.0.1:%1/video").arg(port);
    }

    void pageTakesTheScreenAndGivesItBack_data();
    void pageTakesTheScreenAndGivesItBack();
    void closingRecordsTheWindowsOwnMode();
};

void TestPageFullScreen::pageTakesTheScreenAndGivesItBack_data()
{
    QTest::addColumn<QString>("leaving");
    QTest::addColumn<bool>("windowFullScreenBefore");
    for (const bool before : {false, true}) {
        const char *mode = before ? ", window full screen before" : "";
        QTest::addRow("Esc%s", mode) << "Esc" << before;
        QTest::addRow("the page's own exit%s", mode) << "page" << before;
        QTest::addRow("another page in front%s", mode) << "new page" << before;
    }
    // The user takes the window's own full screen back: the page gives way.
    QTest::addRow("window mode turned off") << "window mode" << false;
}

void TestPageFullScreen::pageTakesTheScreenAndGivesItBack()
{
    QFETCH(QString, leaving);
    QFETCH(bool, windowFullScreenBefore);
    auto w = Fixture::window();
    TBrowserHost *engine = w->pages().ActiveEngine();
    QVERIFY(EngineWaits::loadAndWait(*engine, m_url));
    if (windowFullScreenBefore)
        w->menu().mniFullScreen->trigger();
    QWidget *addressBar = w->addressBox()->parentWidget();
    QWidget *tabs = w->tabStrip();
    QVERIFY(addressBar->isVisible() && tabs->isVisible());

    QVERIFY(askForFullScreen(engine));
    QTRY_VERIFY(w->pageFullScreen().page() == engine->page());
    QTRY_VERIFY(pageIsFullScreen(engine));
    QVERIFY(w->windowState().testFlag(Qt::WindowFullScreen));
    QVERIFY(w->modes().FullScreenOn());
    QVERIFY(!addressBar->isVisible() && !tabs->isVisible() && !w->menuBar()->isVisible());
    // Whose page it is and the way out, for a moment.
    const auto hint = [&w]() -> NoticeBar * { return w->notices()->findChild<NoticeBar *>("FullScreenHint"); };
    QVERIFY(hint() && hint()->isVisible());
    QCOMPARE(hint()->text(), QStringLiteral("127.0.0.1 is now full screen. Press Esc to leave."));

    if (leaving == QLatin1String("Esc"))
        QTest::keyClick(pageWidget(engine), Qt::Key_Escape);
    else if (leaving == QLatin1String("page"))
        EngineWaits::evaluate(*engine, QStringLiteral("document.exitFullscreen(); 1"));
    else if (leaving == QLatin1String("new page"))
        w->pages().NewPage();
    else
        w->menu().mniFullScreen->trigger();

    QTRY_VERIFY(!w->pageFullScreen().page());
    QTRY_VERIFY(!pageIsFullScreen(engine));
    // What was there before is back: the window's own mode as it was, the bars.
    const bool windowFullScreenAfter = windowFullScreenBefore;
    QCOMPARE(w->modes().FullScreenOn(), windowFullScreenAfter);
    QCOMPARE(w->menu().mniFullScreen->isChecked(), windowFullScreenAfter);
    QTRY_COMPARE(w->windowState().testFlag(Qt::WindowFullScreen), windowFullScreenAfter);
    QVERIFY(addressBar->isVisible() && tabs->isVisible());
    QCOMPARE(w->menuBar()->isVisible(), !windowFullScreenAfter);
}

// The settings keep the window's own mode: a window closed while a page had
// the screen is not recorded as full screen.
void TestPageFullScreen::closingRecordsTheWindowsOwnMode()
{
    auto w = Fixture::window();
    TBrowserHost *engine = w->pages().ActiveEngine();
    QVERIFY(EngineWaits::loadAndWait(*engine, m_url));
    QVERIFY(askForFullScreen(engine));
    QTRY_VERIFY(w->pageFullScreen().page());
    QVERIFY(w->modes().FullScreenOn());

    w->close();
    const ProfileFile saved(AppFolders::besideProgram(QStringLiteral("browser.ini")));
    QVERIFY(!saved.readBool(QStringLiteral("Settings"), QStringLiteral("FullScreen"), true));
}

TAVEX_TEST_MAIN(TestPageFullScreen)
#include "tst_pagefullscreen.moc"
