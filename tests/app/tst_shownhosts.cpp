// Pages whose host is an international name, seen where the user reads the
// host: the address box, the permission bar, the full-screen notice, the
// certificate cover and its "Continue" button. The engine sends every name
// to 127.0.0.1 (Chromium's host resolver rules), so the pages are real pages
// from servers of the test.
#include "app/BrowserApplication.h"
#include "app/MainWindow.h"
#include "app/PageFullScreen.h"
#include "app/PageList.h"
#include "app/TabStrip.h"
#include "host/BrowserHost.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/ModalWatcher.h"
#include "support/SecureServer.h"
#include "support/TestEnvironment.h"
#include "widgets/AddressCombo.h"
#include "widgets/NoticeBar.h"
#include "widgets/PageCover.h"
#include "widgets/ScriptDialog.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Asks for notifications when told to; the key "f" asks for the whole screen.
const QByteArray kPage = R"html(<html><head><title>Named</title>
<style>html, body { margin: 0; height: 100%; } #box { width: 100%; height: 100%; background: #369; }</style>
<script>
function ask() { Notification.requestPermission(); }
document.addEventListener('keydown', e => {
  document.title = 'key ' + e.key;
  if (e.key === 'f') document.getElementById('box').requestFullscreen();
});
</script></head><body><div id="box"><input autofocus></div></body></html>)html";

// The names the pages are reached by: a whole-script lookalike of
// "apple.com" and a readable German name.
const QString kLookalike = QStringLiteral("xn--80ak6aa92e.com");
const QString kReadable = QStringLiteral("xn--bcher-kva.de");

QWidget *pageWidget(TBrowserHost *engine)
{
    return engine->focusProxy() ? engine->focusProxy() : engine;
}

// Full screen needs the user's gesture: a key typed on the page, again
// until the page saw one (a page just loaded may miss the first keys).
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

NoticeBar *notice(const MainWindow &w, const QString &name)
{
    for (NoticeBar *bar : w.notices()->bars())
        if (bar->objectName() == name && !bar->isHidden())
            return bar;
    return nullptr;
}

// A port no one listens on now, for the server made once the engine's
// arguments, which name it, are set.
// (Before the application object exists: a plain socket.)
quint16 freeLocalPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool found = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
                       ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &size) == 0;
    if (probe >= 0)
        ::close(probe);
    return found ? ntohs(address.sin_port) : 0;
}

PageCover *certificateCover(TBrowserHost *engine)
{
    return engine->findChild<PageCover *>(QStringLiteral("CertificateErrorCover"), Qt::FindDirectChildrenOnly);
}

QString continueText(PageCover *cover)
{
    for (const QPushButton *button : cover->findChildren<QPushButton *>())
        if (button->text().startsWith(QLatin1String("Continue")))
            return button->text();
    return {};
}

} // namespace

class TestShownHosts : public QObject
{
    Q_OBJECT

    QHttpServer m_server;
    quint16 m_port;

public:
    explicit TestShownHosts(quint16 port)
        : m_port(port)
    {
    }

private slots:
    void initTestCase()
    {
        m_server.route("/page", [] { return QHttpServerResponse("text/html", kPage); });
        m_server.route("/downloads", [] {
            return QHttpServerResponse("text/html",
                                       QByteArray("<a id='f' href='/file'>file</a><script>"
                                                  "setInterval(() => document.getElementById('f').click(), 300)"
                                                  "</script>"));
        });
        m_server.route("/file", [] {
            QHttpServerResponse response("application/octet-stream", QByteArray("data"));
            response.setHeader("Content-Disposition", "attachment; filename=\"data.bin\"");
            return response;
        });
        m_server.route("/untitled", [] { return QHttpServerResponse("text/html", QByteArray("<p>no title</p>")); });
        QCOMPARE(m_server.listen(QHostAddress::LocalHost, m_port), m_port);
    }

    void pageHostIsShownAsItMustBeRead_data();
    void pageHostIsShownAsItMustBeRead();
    void certificateCoverNamesTheHostAsItMustBeRead_data();
    void scriptDialogNamesTheHostAsItMustBeRead_data();
    void scriptDialogNamesTheHostAsItMustBeRead();
    void downloadBarNamesTheHostAsItMustBeRead_data();
    void downloadBarNamesTheHostAsItMustBeRead();
    void untitledPageIsNamedByItsHostAsItMustBeRead_data();
    void untitledPageIsNamedByItsHostAsItMustBeRead();
    void certificateCoverNamesTheHostAsItMustBeRead();
};

namespace {

void hostRows()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("notShown");
    QTest::newRow("lookalike of apple.com") << kLookalike << kLookalike << u"аррӏе"_qs;
    QTest::newRow("readable name") << kReadable << u"bücher.de"_qs << "xn--";
}

} // namespace

void TestShownHosts::pageHostIsShownAsItMustBeRead_data()
{
    hostRows();
}

void TestShownHosts::pageHostIsShownAsItMustBeRead()
{
    QFETCH(QString, host);
    QFETCH(QString, shown);
    QFETCH(QString, notShown);
    auto w = Fixture::window();
    TBrowserHost *engine = w->pages().ActiveEngine();
    QVERIFY(EngineWaits::loadAndWait(*engine, QStringLiteral("http://%1:%2/page").arg(host).arg(m_port)));
    QTRY_COMPARE(engine->LocationName(), QStringLiteral("Named")); // our page, reached by that name

    QTRY_COMPARE(w->addressBox()->currentText(), QStringLiteral("http://%1:%2/page").arg(shown).arg(m_port));

    EngineWaits::evaluate(*engine, QStringLiteral("ask(); 1"));
    QTRY_VERIFY_WITH_TIMEOUT(notice(*w, QStringLiteral("PermissionBar")), 10000);
    QCOMPARE(notice(*w, QStringLiteral("PermissionBar"))->text(),
             QStringLiteral("%1:%2 wants to show notifications.").arg(shown).arg(m_port));

    QVERIFY(askForFullScreen(engine));
    QTRY_VERIFY(w->pageFullScreen().page() == engine->page());
    QVERIFY(notice(*w, QStringLiteral("FullScreenHint")));
    const QString hint = notice(*w, QStringLiteral("FullScreenHint"))->text();
    QCOMPARE(hint, QStringLiteral("%1 is now full screen. Press Esc to leave.").arg(shown));
    QVERIFY(!hint.contains(notShown));
    QTest::keyClick(pageWidget(engine), Qt::Key_Escape);
    QTRY_VERIFY(!w->pageFullScreen().page());
}

void TestShownHosts::certificateCoverNamesTheHostAsItMustBeRead_data()
{
    hostRows();
}

void TestShownHosts::certificateCoverNamesTheHostAsItMustBeRead()
{
    QFETCH(QString, host);
    QFETCH(QString, shown);
    QFETCH(QString, notShown);
    SecureServer server;
    QVERIFY(server.isListening());
    QUrl address(server.url());
    address.setHost(host);
    auto w = Fixture::window();
    TBrowserHost *engine = w->pages().ActiveEngine();
    engine->Navigate(address.toString());
    QTRY_VERIFY_WITH_TIMEOUT(certificateCover(engine), 20000);
    PageCover *cover = certificateCover(engine);
    for (const QString &text : {cover->heading(), cover->text(), continueText(cover)}) {
        QVERIFY2(text.contains(shown), qPrintable(text));
        QVERIFY2(!text.contains(notShown), qPrintable(text));
    }
}

void TestShownHosts::scriptDialogNamesTheHostAsItMustBeRead_data()
{
    hostRows();
}

// A script's alert, reached through an address with a user name that poses
// as another host, names the page's host as the address box shows it; its
// words are plain text.
void TestShownHosts::scriptDialogNamesTheHostAsItMustBeRead()
{
    QFETCH(QString, host);
    QFETCH(QString, shown);
    QFETCH(QString, notShown);
    auto w = Fixture::window();
    TBrowserHost *engine = w->pages().ActiveEngine();
    QVERIFY(EngineWaits::loadAndWait(
        *engine, QStringLiteral("http://www.bank.example:secret@%1:%2/untitled").arg(host).arg(m_port)));
    // The dialog waits in a loop of its own: it is read and answered from a
    // timer, as the user would while the page waits.
    QString heading;
    QString message;
    bool plain = true;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *dialog = engine->findChild<ScriptDialog *>();
        if (!dialog || !dialog->isVisible() || dialog->isAnswered())
            return;
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            plain = plain && label->textFormat() == Qt::PlainText;
            if (label->text().endsWith(QLatin1String("says:")))
                heading = label->text();
        }
        message = dialog->message();
        dialog->answer(true);
    });
    answer.start(50);
    EngineWaits::evaluate(*engine, QStringLiteral("setTimeout(() => alert('<b>hi</b>'), 0); 1"));
    QTRY_VERIFY_WITH_TIMEOUT(!message.isEmpty(), 10000);
    QVERIFY2(heading == QStringLiteral("%1 says:").arg(shown), qPrintable(heading));
    QVERIFY2(!heading.contains(notShown) && !heading.contains(QLatin1String("bank.example")), qPrintable(heading));
    QCOMPARE(message, QStringLiteral("<b>hi</b>"));
    QVERIFY(plain);
}

void TestShownHosts::downloadBarNamesTheHostAsItMustBeRead_data()
{
    hostRows();
}

// A page that downloads by itself is named in its bar.
void TestShownHosts::downloadBarNamesTheHostAsItMustBeRead()
{
    QFETCH(QString, host);
    QFETCH(QString, shown);
    QFETCH(QString, notShown);
    ModalWatcher watcher; // refuses the one dialog the program's own navigation allows
    auto w = Fixture::window();
    TBrowserHost *engine = w->pages().ActiveEngine();
    engine->Navigate(QStringLiteral("http://%1:%2/downloads").arg(host).arg(m_port));
    QTRY_VERIFY_WITH_TIMEOUT(notice(*w, QStringLiteral("DownloadNotice")), 20000);
    const QString text = notice(*w, QStringLiteral("DownloadNotice"))->text();
    QVERIFY2(text.startsWith(QStringLiteral("%1:%2 started").arg(shown).arg(m_port)), qPrintable(text));
    QVERIFY2(!text.contains(notShown), qPrintable(text));
}

void TestShownHosts::untitledPageIsNamedByItsHostAsItMustBeRead_data()
{
    hostRows();
    // The engine itself shows this one in Unicode.
    QTest::newRow("Latin with Katakana ro for o")
        << QStringLiteral("xn--ggle-bv4ca.com") << QStringLiteral("xn--ggle-bv4ca.com") << u"gロロgle"_qs;
}

// A page without a title is named by its address in the window's caption,
// its tab and history; the host there is the one the address box shows.
void TestShownHosts::untitledPageIsNamedByItsHostAsItMustBeRead()
{
    QFETCH(QString, host);
    QFETCH(QString, shown);
    QFETCH(QString, notShown);
    auto w = Fixture::window();
    TBrowserHost *engine = w->pages().ActiveEngine();
    QVERIFY(EngineWaits::loadAndWait(*engine, QStringLiteral("http://%1:%2/untitled").arg(host).arg(m_port)));
    const QString named = QStringLiteral("%1:%2/untitled").arg(shown).arg(m_port);
    QTRY_COMPARE(engine->LocationName(), named);
    QTRY_VERIFY2(w->windowTitle().startsWith(named), qPrintable(w->windowTitle()));
    for (const QString &text :
         {w->windowTitle(), w->tabStrip()->tabText(0), w->tabStrip()->hint(0), w->pages().PageAt(0)->Title})
        QVERIFY2(!text.contains(notShown), qPrintable(text));
}

int main(int argc, char *argv[])
{
    prepareTestEnvironment();
    BrowserApplication::prepareEnvironment();
    // The engine takes its arguments from the application's, after
    // --webEngineArgs: every name goes to 127.0.0.1, and the plain-HTTP test
    // sites count as secure, since only those may ask for notifications.
    const quint16 port = freeLocalPort();
    QStringList origins;
    for (const QString &host : {kLookalike, kReadable})
        origins << QStringLiteral("http://%1:%2").arg(host).arg(port);
    static QByteArray engineArguments[] = {
        QByteArray("--webEngineArgs"), QByteArray("--host-resolver-rules=MAP * 127.0.0.1"),
        "--unsafely-treat-insecure-origin-as-secure=" + origins.join(QLatin1Char(',')).toLatin1()};
    static char *appArgv[] = {argv[0], engineArguments[0].data(), engineArguments[1].data(), engineArguments[2].data(),
                              nullptr};
    static int appArgc = 4;
    QApplication app(appArgc, appArgv);
    TestShownHosts test(port);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shownhosts.moc"
