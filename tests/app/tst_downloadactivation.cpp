// Whose act lets a page open a save dialog: pages on two sites, a.test and
// b.test, both sent to a server of the test on 127.0.0.1.
#include "app/BrowserApplication.h"
#include "app/MainWindow.h"
#include "app/PageList.h"
#include "host/BrowserHost.h"
#include "host/ProfileDownloads.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/ModalWatcher.h"
#include "support/TestEnvironment.h"
#include "widgets/NoticeBar.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpServer>

namespace {

// Clicks its download link every 700 ms, from the moment it is there.
const QByteArray kFlood = "<html><body style='margin:0'><a id='f' href='/file'>file</a><script>"
                          "setInterval(() => document.getElementById('f').click(), 700);</script></body></html>";

int downloadBars(const MainWindow &w)
{
    int found = 0;
    for (NoticeBar *bar : w.notices()->bars())
        found += bar->objectName() == QLatin1String("DownloadNotice");
    return found;
}

} // namespace

class TestDownloadActivation : public QObject
{
    Q_OBJECT

    QHttpServer m_server;
    quint16 m_port = 0;
    QTcpServer m_silent; // takes connections and never answers

    QString at(const char *host, const char *path) const
    {
        return QStringLiteral("http://%1:%2%3").arg(QLatin1String(host)).arg(m_port).arg(QLatin1String(path));
    }

private slots:
    void initTestCase()
    {
        m_server.route("/file", [] {
            QHttpServerResponse response("application/octet-stream", QByteArray("data"));
            response.setHeader("Content-Disposition", "attachment; filename=\"data.bin\"");
            return response;
        });
        m_server.route("/flood", [] { return QHttpServerResponse("text/html", kFlood); });
        m_server.route("/hop", [this] {
            return QHttpServerResponse("text/html",
                                       "<script>location.replace('" + at("b.test", "/flood").toUtf8() + "')</script>");
        });
        // A link the user clicks to another site's page; ?to names the page.
        m_server.route("/linking", [this](const QHttpServerRequest &request) {
            const QByteArray to = request.query().queryItemValue("to").toUtf8();
            return QHttpServerResponse("text/html", "<html><body style='margin:0'><a href='" +
                                                        at("b.test", to.constData()).toUtf8() +
                                                        "' style='display:block;width:400px;height:200px'>go</a>"
                                                        "</body></html>");
        });
        QVERIFY(m_silent.listen(QHostAddress::LocalHost));
        // A page that never finishes loading, and downloads meanwhile.
        m_server.route("/unfinished", [this] {
            return QHttpServerResponse("text/html", "<html><body><a id='f' href='/file'>file</a><img src='http://"
                                                    "127.0.0.1:" +
                                                        QByteArray::number(m_silent.serverPort()) +
                                                        "/never'><script>setTimeout(() => "
                                                        "document.getElementById('f').click(), 1500)</script>"
                                                        "</body></html>");
        });
        // A page of the site's own, with another site's page in a frame.
        m_server.route("/framed", [this] {
            return QHttpServerResponse(
                "text/html", "<html><body style='margin:0'><div style='width:400px;height:200px;background:#ccc'>"
                             "text</div><iframe src='" +
                                 at("b.test", "/flood").toUtf8() + "'></iframe></body></html>");
        });
        m_port = m_server.listen(QHostAddress::LocalHost);
        QVERIFY(m_port);
    }

    void cleanup()
    {
        for (Download *download : ProfileDownloads::instance().downloads())
            download->cancel();
    }

    // The address the user typed lets that page's own download through, not
    // a page of another site the first one sends the view to.
    void typedAddressIsNoActOnTheNextSite()
    {
        ModalWatcher watcher; // rejects every save dialog
        auto w = Fixture::window();
        w->pages().ActiveEngine()->Navigate(at("a.test", "/hop"));
        QTRY_VERIFY_WITH_TIMEOUT(downloadBars(*w) == 1, 20000);
        QCOMPARE(w->pages().ActiveEngine()->LocationURL(), at("b.test", "/flood"));
        QCOMPARE(watcher.dialogCount(), 0);
    }

    // The click that led to a page is no act of that page's: once it has
    // loaded, its downloads get the bar.
    void clickIsNoActOnThePageItLeadsTo_data()
    {
        QTest::addColumn<QString>("to");
        QTest::newRow("a page that loads") << "/flood";
        QTest::newRow("a page still loading") << "/unfinished";
    }

    void clickIsNoActOnThePageItLeadsTo()
    {
        QFETCH(QString, to);
        ModalWatcher watcher;
        auto w = Fixture::window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        QVERIFY(EngineWaits::loadAndWait(*engine, at("a.test", "/linking?to=") + to));
        const int before = watcher.dialogCount();
        EngineWaits::evaluate(*engine, "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))");
        QWidget *page = engine->focusProxy() ? engine->focusProxy() : engine;
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(200, 100));
        QTRY_COMPARE_WITH_TIMEOUT(engine->LocationURL(), at("b.test", qPrintable(to)), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(downloadBars(*w) == 1, 20000);
        QCOMPARE(watcher.dialogCount(), before);
    }

    // A click in the page is no act in another site's frame in it.
    void clickInPageIsNoActInAnotherSitesFrame()
    {
        ModalWatcher watcher;
        auto w = Fixture::window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        engine->Navigate(at("a.test", "/framed"));
        QTRY_VERIFY_WITH_TIMEOUT(downloadBars(*w) == 1, 20000); // the typed address's one dialog is used up
        const int before = watcher.dialogCount();
        EngineWaits::evaluate(*engine, "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))");
        QWidget *page = engine->focusProxy() ? engine->focusProxy() : engine;
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(200, 100)); // on the site's own text
        QTest::qWait(3000);
        QEXPECT_FAIL("", "the activation is the view's, not its frame's: the frame's script uses the click", Continue);
        QCOMPARE(watcher.dialogCount(), before);
    }
};

int main(int argc, char *argv[])
{
    prepareTestEnvironment();
    BrowserApplication::prepareEnvironment();
    static QByteArray engineArguments[] = {QByteArray("--webEngineArgs"),
                                           QByteArray("--host-resolver-rules=MAP * 127.0.0.1")};
    static char *appArgv[] = {argv[0], engineArguments[0].data(), engineArguments[1].data(), nullptr};
    static int appArgc = 3;
    QApplication app(appArgc, appArgv);
    TestDownloadActivation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloadactivation.moc"
