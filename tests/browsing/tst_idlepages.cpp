#include "app/TabStrip.h"
#include "browsing/IdlePages.h"
#include "browsing/LastPictures.h"
#include "browsing/Navigation.h"
#include "browsing/PermissionRequests.h"
#include "platform/UserStore.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"
#include "widgets/InternetOptionsDialog.h"
#include "widgets/PagePicture.h"

#include <QAction>
#include <QDialog>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QQuickWidget>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEngineHistory>

using namespace Fixture;
using State = QWebEnginePage::LifecycleState;

namespace {

constexpr int kIdleMs = 300;

// A tall page with a counter that runs while the page does, a text field,
// and a mark that a reload would lose.
const QString kCounterBody = QStringLiteral(
    "<div style='height:5000px'><input id='field'><p id='count'>0</p></div>"
    "<script>window.mark = Math.random(); window.count = 0;"
    "setInterval(function () { document.getElementById('count').textContent = ++window.count; }, 20);</script>");

// Sound the engine hears: a tone that starts with the page.
const QString kSoundBody =
    QStringLiteral("<script>const c = new AudioContext(); const o = c.createOscillator(); const g = c.createGain();"
                   "g.gain.value = 0.2; o.connect(g); g.connect(c.destination); o.start();</script>");

// A muted video playing from a canvas: no sound for the engine to hear.
const QString kVideoBody = QStringLiteral(
    "<canvas id='c' width='64' height='64'></canvas><video id='v' muted autoplay></video>"
    "<script>const c = document.getElementById('c'); const x = c.getContext('2d'); let n = 0;"
    "setInterval(function () { x.fillStyle = (++n % 2) ? 'red' : 'blue'; x.fillRect(0, 0, 64, 64); }, 30);"
    "const v = document.getElementById('v'); v.srcObject = c.captureStream(); v.play();</script>");

const QByteArray kAskingPage = "<html><head><title>Asking</title></head><body>asks<script>"
                               "Notification.requestPermission();</script></body></html>";

IdlePages::Options quick(int liveHiddenPages)
{
    IdlePages::Options options;
    options.liveHiddenPages = liveHiddenPages;
    options.idleMs = kIdleMs;
    return options;
}

State stateOf(TBrowserHost *engine)
{
    return engine->page()->lifecycleState();
}

void select(PageList &pages, int index)
{
    pages.SelectTab(index);
    pages.ActivatePage();
}

// Opens a page on path in a new tab and waits for it.
TBrowserHost *openPage(PageList &pages, const QString &path)
{
    pages.NewPage();
    TBrowserHost *engine = pages.ActiveEngine();
    [&] { QVERIFY(EngineWaits::loadAndWait(*engine, path)); }();
    return engine;
}

// The pointer comes from the page in front and stays on a tab, as a hand
// on its way to clicking it does.
void restPointerOn(MainWindow &w, int index)
{
    QTest::mouseMove(w.pages().ActiveEngine(), QPoint(5, 5));
    QTest::mouseMove(w.tabStrip(), w.tabStrip()->tabRect(index).center());
}

// The pointer leaves the tab strip for the page in front.
void pointerAway(MainWindow &w)
{
    QTest::mouseMove(w.pages().ActiveEngine(), QPoint(5, 5));
}

// What the page's own widget shows at the moment its last picture is taken
// off: the page, not the plain colour it draws before the engine's first frame.
class FrameAtPictureOff : public QObject
{
public:
    FrameAtPictureOff(TBrowserHost *page, PagePicture *cover)
        : m_page(page)
    {
        cover->installEventFilter(this);
    }
    QImage frame;

    bool plain() const
    {
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                if (rgb.pixel(x, y) != rgb.pixel(0, 0))
                    return false;
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && frame.isNull())
            if (auto *view = qobject_cast<QQuickWidget *>(m_page->focusProxy()))
                frame = view->grabFramebuffer();
        return QObject::eventFilter(watched, event);
    }

private:
    TBrowserHost *m_page;
};

} // namespace

class TestIdlePages : public QObject
{
    Q_OBJECT

    PageFolder m_files;

private slots:
    // Frozen, the page's timers stop; shown again, it goes on from where it
    // was, not reloaded, with its field's text and scroll position.
    void aFrozenPageComesBackAsItWas()
    {
        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *page = openPage(pages, m_files.write("counter.html", "Counter", kCounterBody));
        const QVariant mark = EngineWaits::evaluate(*page, "window.mark");
        // Filled in, not typed: typed input not yet sent would keep the page from freezing.
        EngineWaits::evaluate(*page, "document.getElementById('field').value = 'filled'; window.scrollTo(0, 1200); 1");
        QTRY_COMPARE(EngineWaits::evaluate(*page, "window.scrollY").toInt(), 1200);

        openPage(pages, m_files.write("other.html", "Other"));
        w->idlePages().setOptions(quick(4));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(page), State::Frozen, 10000);
        const int frozenAt = EngineWaits::evaluate(*page, "window.count").toInt();
        QTest::qWait(200);
        QCOMPARE(EngineWaits::evaluate(*page, "window.count").toInt(), frozenAt);
        QVERIFY(!pages.PageAt(1)->Discarded);

        select(pages, 1);
        QCOMPARE(stateOf(page), State::Active);
        QCOMPARE(EngineWaits::evaluate(*page, "window.mark"), mark);
        QVERIFY(EngineWaits::evaluate(*page, "window.count").toInt() >= frozenAt);
        QTRY_VERIFY(EngineWaits::evaluate(*page, "window.count").toInt() > frozenAt);
        QCOMPARE(EngineWaits::evaluate(*page, "document.getElementById('field').value").toString(), QString("filled"));
        QCOMPARE(EngineWaits::evaluate(*page, "window.scrollY").toInt(), 1200);
    }

    // Each thing that keeps a hidden page as it is, beside a page that has
    // none: the other page is frozen, then discarded, this one neither.
    void aPageInUseIsNeverFrozenNorDiscarded_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("asking");
        QTest::addColumn<IdlePages::Keep>("kept");
        QTest::newRow("sound") << kSoundBody << QString() << false << false << IdlePages::Keep::Sound;
        QTest::newRow("muted video") << kVideoBody << QString() << false << false << IdlePages::Keep::Media;
        QTest::newRow("typed input") << QStringLiteral("<form><input id='field'></form>") << "unsent" << false << false
                                     << IdlePages::Keep::TypedInput;
        QTest::newRow("dialog") << QString() << QString() << true << false << IdlePages::Keep::Dialog;
        QTest::newRow("permission request")
            << QString() << QString() << false << true << IdlePages::Keep::PermissionRequest;
    }

    void aPageInUseIsNeverFrozenNorDiscarded()
    {
        QFETCH(QString, body);
        QFETCH(QString, typed);
        QFETCH(bool, dialog);
        QFETCH(bool, asking);
        QFETCH(IdlePages::Keep, kept);

        QHttpServer server;
        server.route("/ask", [] { return QHttpServerResponse("text/html", kAskingPage); });
        const quint16 port = server.listen(QHostAddress::LocalHost);
        QVERIFY(port);

        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *plain = openPage(pages, m_files.write("plain.html", "Plain"));
        TBrowserHost *busy = openPage(pages, asking ? QStringLiteral("http://127.0.0.1:%1/ask").arg(port)
                                                    : m_files.write("busy.html", "Busy", body));
        if (!typed.isEmpty()) {
            EngineWaits::evaluate(*busy, "document.getElementById('field').focus(); 1");
            QTest::keyClicks(busy->focusProxy(), typed);
            QTRY_COMPARE(EngineWaits::evaluate(*busy, "document.getElementById('field').value").toString(), typed);
        }
        if (kept == IdlePages::Keep::Sound)
            QTRY_VERIFY_WITH_TIMEOUT(busy->page()->recentlyAudible(), 10000);
        openPage(pages, m_files.write("front.html", "Front"));
        std::unique_ptr<QDialog> box;
        if (dialog) {
            box = std::make_unique<QDialog>(busy);
            box->show();
        }
        if (asking)
            QTRY_VERIFY(w->permissions().barFor(busy));

        w->idlePages().setOptions(quick(4));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(plain), State::Frozen, 10000);
        QTest::qWait(2 * kIdleMs);
        QCOMPARE(stateOf(busy), State::Active);

        w->idlePages().setOptions(quick(0));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(plain), State::Discarded, 10000);
        QTest::qWait(2 * kIdleMs);
        QCOMPARE(stateOf(busy), State::Active);
        const IdlePages::Keep now = w->idlePages().keptFor(busy);
        QCOMPARE(now == IdlePages::Keep::None ? w->idlePages().lastAnswer(busy) : now, kept);

        // Once the reason is gone, the page is let go like any other.
        if (box) {
            box.reset();
            QTRY_COMPARE_WITH_TIMEOUT(stateOf(busy), State::Discarded, 10000);
        }
    }

    // A page showing what a form sent could not be loaded again without
    // sending the form again: it stays as it is. What a form asked for by
    // address loads again like any page.
    void aPageAFormSentToStays_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("kept");
        QTest::newRow("sent (post)") << "post" << true;
        QTest::newRow("asked for by address (get)") << "get" << false;
    }

    void aPageAFormSentToStays()
    {
        QFETCH(QString, method);
        QFETCH(bool, kept);
        QHttpServer server;
        server.route("/form", [method] {
            return QHttpServerResponse(
                "text/html", QStringLiteral("<title>Form</title><form method='%1' action='/order'><input name='n' "
                                            "value='2'></form><script>document.forms[0].submit();</script>")
                                 .arg(method)
                                 .toUtf8());
        });
        server.route("/order", [] { return QHttpServerResponse("text/html", QByteArray("<title>Placed</title>")); });
        const quint16 port = server.listen(QHostAddress::LocalHost);
        QVERIFY(port);

        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *plain = openPage(pages, m_files.write("plain.html", "Plain"));
        pages.NewPage();
        TBrowserHost *page = pages.ActiveEngine();
        page->Navigate(QStringLiteral("http://127.0.0.1:%1/form").arg(port));
        QTRY_COMPARE_WITH_TIMEOUT(pages.PageAt(2)->Title, QString("Placed"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->Busy(), 10000);
        openPage(pages, m_files.write("front.html", "Front"));

        w->idlePages().setOptions(quick(0));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(plain), State::Discarded, 10000);
        if (kept) {
            QTest::qWait(2 * kIdleMs);
            QCOMPARE(stateOf(page), State::Active);
            QCOMPARE(w->idlePages().keptFor(page), IdlePages::Keep::SentForm);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(stateOf(page), State::Discarded, 10000);
        }
    }

    // A page in use that was shown longest ago does not hold back the
    // others: the next ones go in its place, by the number and by the budget.
    void aPageInUseDoesNotHoldBackTheOthers_data()
    {
        QTest::addColumn<int>("liveHiddenPages");
        QTest::addColumn<qint64>("memoryBudget");
        QTest::newRow("over the number") << 1 << qint64(0);
        QTest::newRow("over the budget") << 10 << qint64(1); // a byte: always over
    }

    void aPageInUseDoesNotHoldBackTheOthers()
    {
        QFETCH(int, liveHiddenPages);
        QFETCH(qint64, memoryBudget);
        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *first = pages.ActiveEngine();
        TBrowserHost *typing =
            openPage(pages, m_files.write("typing.html", "Typing", "<form><input id='field'></form>"));
        EngineWaits::evaluate(*typing, "document.getElementById('field').focus(); 1");
        QTest::keyClicks(typing->focusProxy(), "unsent");
        QTRY_COMPARE(EngineWaits::evaluate(*typing, "document.getElementById('field').value").toString(),
                     QStringLiteral("unsent"));
        TBrowserHost *a = openPage(pages, m_files.write("a.html", "A"));
        TBrowserHost *b = openPage(pages, m_files.write("b.html", "B"));
        openPage(pages, m_files.write("front.html", "Front"));
        IdlePages::Options options = quick(liveHiddenPages);
        options.memoryBudget = memoryBudget;
        w->idlePages().setOptions(options);
        for (TBrowserHost *other : {first, a, b})
            QTRY_COMPARE_WITH_TIMEOUT(stateOf(other), State::Discarded, 10000);
        QCOMPARE(stateOf(typing), State::Active);
        QCOMPARE(w->idlePages().lastAnswer(typing), IdlePages::Keep::TypedInput);
    }

    // A discarded page keeps its tab, title and history; selected, it
    // loads again where it was (scroll position and field included), its
    // last picture over it meanwhile, and Back still goes back.
    void aDiscardedPageReloadsWithItsHistory()
    {
        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *page = openPage(pages, m_files.write("first.html", "First"));
        QVERIFY(EngineWaits::loadAndWait(*page, m_files.write("second.html", "Second", kCounterBody)));
        EngineWaits::evaluate(*page, "document.getElementById('field').value = 'filled'; window.scrollTo(0, 900); 1");
        QTRY_COMPARE(EngineWaits::evaluate(*page, "window.scrollY").toInt(), 900);
        // The renderer hands a document's scroll position and fields to the
        // back/forward list about a second after they change.
        QTest::qWait(1500);
        const QVariant mark = EngineWaits::evaluate(*page, "window.mark");

        openPage(pages, m_files.write("front.html", "Front"));
        QTRY_VERIFY(!w->lastPictures().picture(page).isEmpty());
        w->idlePages().setOptions(quick(0));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(page), State::Discarded, 10000);
        QVERIFY(pages.PageAt(1)->Discarded);
        QCOMPARE(pages.PageAt(1)->Title, QString("Second"));
        QVERIFY(w->tabStrip()->hint(1).startsWith("Second\n"));
        QVERIFY(w->tabStrip()->hint(1).contains("reloads when selected"));
        QVERIFY(w->tabStrip()->captionColor(true) != w->tabStrip()->captionColor(false));
        QCOMPARE(w->tabStrip()->hint(2), QString("Front"));

        QSignalSpy reloaded(page, &TWebBrowser::DownloadComplete);
        select(pages, 1);
        QVERIFY(w->lastPictures().cover(page));
        FrameAtPictureOff off(page, w->lastPictures().cover(page));
        QVERIFY(reloaded.wait(20000));
        QTRY_VERIFY(!w->lastPictures().cover(page));
        QVERIFY(!off.frame.isNull());
        QVERIFY(!off.plain());
        QVERIFY(!pages.PageAt(1)->Discarded);
        QCOMPARE(page->LocationName(), QString("Second"));
        QVERIFY(EngineWaits::evaluate(*page, "window.mark") != mark);
        QTRY_COMPARE(EngineWaits::evaluate(*page, "window.scrollY").toInt(), 900);
        QCOMPARE(EngineWaits::evaluate(*page, "document.getElementById('field').value").toString(), QString("filled"));
        QVERIFY(pages.PageAt(1)->CanGoBack);
        QSignalSpy back(page, &TWebBrowser::DownloadComplete);
        w->navigation().Back();
        QVERIFY(back.wait(20000));
        QCOMPARE(page->LocationName(), QString("First"));
    }

    // The pointer resting on a discarded page's tab starts its reload while
    // it is still hidden; clicked, it comes back under its picture until its
    // own frame is drawn, with its history. Woken but never selected, it is
    // let go again like any other page.
    void aDiscardedPageWakesUnderThePointer()
    {
        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *page = openPage(pages, m_files.write("first.html", "First"));
        QVERIFY(EngineWaits::loadAndWait(*page, m_files.write("second.html", "Second", kCounterBody)));
        const QVariant mark = EngineWaits::evaluate(*page, "window.mark");
        openPage(pages, m_files.write("front.html", "Front"));
        QTRY_VERIFY(!w->lastPictures().picture(page).isEmpty());
        w->idlePages().setOptions(quick(0));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(page), State::Discarded, 10000);

        TabStrip *tabs = w->tabStrip();
        QSignalSpy reloaded(page, &TWebBrowser::DownloadComplete);
        restPointerOn(*w, 1);
        QVERIFY(reloaded.wait(20000));
        QCOMPARE(stateOf(page), State::Active);
        QVERIFY(page->isHidden());
        QCOMPARE(pages.ActiveTabIndex(), 2);
        QVERIFY(!pages.PageAt(1)->Discarded);
        QVERIFY(EngineWaits::evaluate(*page, "window.mark") != mark);
        QVERIFY(!w->lastPictures().picture(page).isEmpty());

        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(pages.ActiveEngine(), page);
        QVERIFY(w->lastPictures().cover(page));
        FrameAtPictureOff off(page, w->lastPictures().cover(page));
        QTRY_VERIFY(!w->lastPictures().cover(page));
        QVERIFY(!off.frame.isNull());
        QVERIFY(!off.plain());
        QVERIFY(w->lastPictures().picture(page).isEmpty());
        QCOMPARE(reloaded.count(), 1);
        QCOMPARE(page->LocationName(), QString("Second"));
        QVERIFY(pages.PageAt(1)->CanGoBack);

        // Woken by the pointer resting on its tab, then left behind.
        select(pages, 2);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(page), State::Discarded, 10000);
        restPointerOn(*w, 1);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(page), State::Active, 10000);
        pointerAway(*w);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(page), State::Discarded, 10000);
        QVERIFY(pages.PageAt(1)->Discarded);
        QCOMPARE(pages.ActiveTabIndex(), 2);
    }

    // A page that comes back somewhere else than its picture shows (a script
    // or the server sends it on, or the address no longer answers) comes
    // back without the picture: woken by the pointer, the picture goes
    // before the click; selected, it goes as soon as the page lands.
    void aPageThatComesBackElsewhereLosesItsPicture_data()
    {
        QTest::addColumn<QByteArray>("comingBack");
        QTest::addColumn<bool>("woken");
        const QByteArray sentOn = "<title>Sent</title><script>location.replace('/b');</script>";
        QTest::newRow("woken, sent on by a script") << sentOn << true;
        QTest::newRow("woken, sent on by the server") << QByteArray("redirect") << true;
        QTest::newRow("woken, no answer") << QByteArray() << true;
        QTest::newRow("selected, sent on by a script") << sentOn << false;
    }

    void aPageThatComesBackElsewhereLosesItsPicture()
    {
        QFETCH(QByteArray, comingBack);
        QFETCH(bool, woken);
        // /a is the page A the first time; after that, what the row says.
        int asked = 0;
        QHttpServer server;
        server.route("/a", [&asked, comingBack] {
            QHttpServerResponse response("text/html", QByteArray("<title>A</title><p>A</p>"));
            if (asked++ > 0 && comingBack.isEmpty()) {
                response = QHttpServerResponse(QHttpServerResponder::StatusCode::ServiceUnavailable);
            } else if (asked > 1 && comingBack == "redirect") {
                response = QHttpServerResponse(QHttpServerResponder::StatusCode::Found);
                response.addHeader("Location", "/b");
            } else if (asked > 1) {
                response = QHttpServerResponse("text/html", comingBack);
            }
            // Asked again when the page comes back, not taken from the cache.
            response.addHeader("Cache-Control", "no-store");
            return response;
        });
        server.route("/b", [] { return QHttpServerResponse("text/html", QByteArray("<title>B</title><p>B</p>")); });
        const quint16 port = server.listen(QHostAddress::LocalHost);
        QVERIFY(port);

        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *page = openPage(pages, QStringLiteral("http://127.0.0.1:%1/a").arg(port));
        openPage(pages, m_files.write("front.html", "Front"));
        QTRY_VERIFY(!w->lastPictures().picture(page).isEmpty());
        w->idlePages().setOptions(quick(0));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(page), State::Discarded, 10000);
        w->idlePages().setOptions({});

        TabStrip *tabs = w->tabStrip();
        bool coveredWhenLoaded = false;
        connect(page->page(), &QWebEnginePage::loadFinished, this,
                [&] { coveredWhenLoaded = w->lastPictures().cover(page); });
        if (woken) {
            restPointerOn(*w, 1);
            QTRY_COMPARE(stateOf(page), State::Active);
            QTRY_VERIFY_WITH_TIMEOUT(asked == 2 && !page->Busy(), 10000);
            QVERIFY(page->isHidden());
            QVERIFY(w->lastPictures().picture(page).isEmpty());
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            QCOMPARE(pages.ActiveEngine(), page);
        } else {
            select(pages, 1);
            QVERIFY(w->lastPictures().cover(page));
            QTRY_VERIFY_WITH_TIMEOUT(asked == 2 && !page->Busy(), 10000);
            QVERIFY(!coveredWhenLoaded);
        }
        QVERIFY(!w->lastPictures().cover(page));
        if (!comingBack.isEmpty())
            QCOMPARE(pages.PageAt(1)->Title, QString("B"));
    }

    // A page the pointer wakes has not been chosen: a box it opens as it
    // loads is answered unseen, not put over the page in front. Shown, the
    // page's boxes open as ever.
    void aPagePointedAtOpensNoBoxOverThePageInFront()
    {
        ModalWatcher watcher;
        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *page = openPage(
            pages,
            m_files.write("alerting.html", "Alerting",
                          "<script>alert('loaded'); document.title = confirm('sure?') ? 'yes' : 'no';</script>"));
        QCOMPARE(watcher.messages(), (QStringList{"loaded", "sure?"}));
        QCOMPARE(pages.PageAt(1)->Title, QString("yes"));
        openPage(pages, m_files.write("front.html", "Front"));
        w->idlePages().setOptions(quick(0));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(page), State::Discarded, 10000);

        TabStrip *tabs = w->tabStrip();
        QSignalSpy reloaded(page, &TWebBrowser::DownloadComplete);
        restPointerOn(*w, 1);
        QVERIFY(reloaded.wait(20000));
        QTRY_COMPARE(pages.PageAt(1)->Title, QString("no"));
        QCOMPARE(watcher.messages().size(), 2);

        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(pages.ActiveEngine(), page);
        EngineWaits::evaluate(*page, "setTimeout(function () { alert('shown'); }, 0); 1");
        QTRY_COMPARE(watcher.messages().size(), 3);
        QCOMPARE(watcher.messages().last(), QString("shown"));
    }

    // A picture is of the document the page comes back to: a page that went
    // elsewhere while hidden, or was hidden halfway through a load, comes
    // back without the old document's picture over the new one.
    void aDiscardedPageComesBackWithoutAnotherDocumentsPicture_data()
    {
        QTest::addColumn<bool>("hiddenWhileLoading");
        QTest::newRow("went elsewhere while hidden") << false;
        QTest::newRow("hidden while loading") << true;
    }

    void aDiscardedPageComesBackWithoutAnotherDocumentsPicture()
    {
        QFETCH(bool, hiddenWhileLoading);
        // Answers each request with the page "Later", a second late.
        QTcpServer slow;
        QVERIFY(slow.listen(QHostAddress::LocalHost));
        connect(&slow, &QTcpServer::newConnection, &slow, [&slow] {
            QTcpSocket *socket = slow.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                QTimer::singleShot(1000, socket, [socket] {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                                  "<title>Later</title><p>later</p>");
                    socket->disconnectFromHost();
                });
            });
        });
        const QString later = QStringLiteral("http://127.0.0.1:%1/later").arg(slow.serverPort());

        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *page = nullptr;
        if (hiddenWhileLoading) {
            page = openPage(pages, m_files.write("before.html", "Before"));
            page->Navigate(later);
            QTRY_VERIFY(page->Busy());
        } else {
            m_files.write("later.html", "Later");
            page = openPage(pages, m_files.write("leaving.html", "Leaving",
                                                 "<script>setTimeout(function () { location.href = 'later.html'; }, "
                                                 "500);</script>"));
        }
        openPage(pages, m_files.write("front.html", "Front"));
        QTRY_COMPARE_WITH_TIMEOUT(pages.PageAt(1)->Title, QString("Later"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->Busy(), 10000);
        w->idlePages().setOptions(quick(0));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(page), State::Discarded, 10000);
        QVERIFY(w->lastPictures().picture(page).isEmpty());
        select(pages, 1);
        QVERIFY(!w->lastPictures().cover(page));
    }

    // Beyond the number kept loaded, the pages shown longest ago go first;
    // the page in front never, even with none to be kept.
    void theLeastRecentlyShownGoFirst()
    {
        auto w = window();
        PageList &pages = w->pages();
        QList<TBrowserHost *> engines{pages.ActiveEngine()};
        QVERIFY(EngineWaits::loadAndWait(*engines[0], m_files.write("p0.html", "p0")));
        for (int i = 1; i < 4; ++i)
            engines << openPage(pages, m_files.write(QStringLiteral("p%1.html").arg(i), QStringLiteral("p%1").arg(i)));
        // Shown last to first but page 1: page 3 has been hidden longest.
        for (int i : {2, 1, 0}) {
            select(pages, i);
            QTest::qWait(50);
        }
        w->idlePages().setOptions(quick(1));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(engines[2]), State::Discarded, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(engines[3]), State::Discarded, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(engines[1]), State::Frozen, 10000);
        QCOMPARE(stateOf(engines[0]), State::Active);

        w->idlePages().setOptions(quick(0));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(engines[1]), State::Discarded, 10000);
        QTest::qWait(2 * kIdleMs);
        QCOMPARE(stateOf(engines[0]), State::Active);
    }

    // A page woken by the pointer and left alone was not shown: it keeps its
    // place among the least recently shown, and a page seen since is not let
    // go in its stead, neither while the woken one waits nor after.
    void aWokenPageDoesNotTakeTheSeenPagesPlace()
    {
        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *first = pages.ActiveEngine();
        TBrowserHost *woken = openPage(pages, m_files.write("woken.html", "Woken"));
        TBrowserHost *seen = openPage(pages, m_files.write("seen.html", "Seen"));
        openPage(pages, m_files.write("front.html", "Front"));
        w->idlePages().setOptions(quick(1));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(woken), State::Discarded, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(first), State::Discarded, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(seen), State::Frozen, 10000);

        QList<TBrowserHost *> discarded;
        connect(&w->idlePages(), &IdlePages::pageDiscarded, this, [&discarded](TBrowserHost *e) { discarded << e; });
        restPointerOn(*w, 1);
        QTRY_COMPARE(stateOf(woken), State::Active);
        pointerAway(*w);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(woken), State::Discarded, 10000);
        QTest::qWait(2 * kIdleMs);
        QCOMPARE(discarded, QList<TBrowserHost *>{woken});
        QCOMPARE(stateOf(seen), State::Frozen);
    }

    // Over the memory budget, idle pages go below the number too, the
    // least recently shown first.
    void overTheBudgetPagesGoBelowTheNumber()
    {
        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *first = pages.ActiveEngine();
        TBrowserHost *older = openPage(pages, m_files.write("older.html", "Older"));
        TBrowserHost *newer = openPage(pages, m_files.write("newer.html", "Newer"));
        openPage(pages, m_files.write("front.html", "Front"));
        QList<TBrowserHost *> order;
        connect(&w->idlePages(), &IdlePages::pageDiscarded, this, [&order](TBrowserHost *e) { order << e; });
        IdlePages::Options options = quick(4);
        options.memoryBudget = 1; // a byte: always over
        w->idlePages().setOptions(options);
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 3, 10000);
        QCOMPARE(order, (QList<TBrowserHost *>{first, older, newer}));
    }

    // The number and the budget come from Internet Options through the
    // store; what is no number there leaves the default.
    void theLimitsComeFromTheStore()
    {
        UserStore store(
            QDir::temp().filePath(QStringLiteral("idle-limits-%1.json").arg(QCoreApplication::applicationPid())));
        QCOMPARE(IdlePages::optionsFromStore(store).liveHiddenPages, 4);
        QCOMPARE(IdlePages::optionsFromStore(store).memoryBudget, 0);
        store.writeString(StoreKeys::Main, StoreKeys::LiveHiddenPages, "7");
        store.writeString(StoreKeys::Main, StoreKeys::MemoryBudget, "512");
        QCOMPARE(IdlePages::optionsFromStore(store).liveHiddenPages, 7);
        QCOMPARE(IdlePages::optionsFromStore(store).memoryBudget, 512LL * 1024 * 1024);
        store.writeString(StoreKeys::Main, StoreKeys::LiveHiddenPages, "-3");
        store.writeString(StoreKeys::Main, StoreKeys::MemoryBudget, "lots");
        QCOMPARE(IdlePages::optionsFromStore(store).liveHiddenPages, 4);
        QCOMPARE(IdlePages::optionsFromStore(store).memoryBudget, 0);
        QFile::remove(store.filePath());
    }

    // Chosen in Internet Options, they hold at once and in the next window.
    void theLimitsAreChosenInInternetOptions()
    {
        auto w = window();
        ModalWatcher watcher;
        watcher.setDialogHandler([](QWidget *modal) {
            auto *dialog = qobject_cast<InternetOptionsDialog *>(modal);
            if (!dialog)
                return static_cast<QDialog *>(modal)->reject();
            QCOMPARE(dialog->liveHiddenPagesBox()->value(), 4);
            QCOMPARE(dialog->memoryBudgetBox()->text(), dialog->memoryBudgetBox()->specialValueText());
            dialog->liveHiddenPagesBox()->setValue(2);
            dialog->memoryBudgetBox()->setValue(1500);
            dialog->accept();
        });
        w->menu().mniInternetOptions->trigger();
        QCOMPARE(watcher.dialogCount(), 1);
        QCOMPARE(w->idlePages().options().liveHiddenPages, 2);
        QCOMPARE(w->idlePages().options().memoryBudget, 1500LL * 1024 * 1024);
        QCOMPARE(w->idlePages().options().idleMs, 30000);
        QCOMPARE(UserStore::user().readString(StoreKeys::Main, StoreKeys::LiveHiddenPages), QString("2"));

        w.reset();
        w = window();
        QCOMPARE(w->idlePages().options().liveHiddenPages, 2);
        QCOMPARE(w->idlePages().options().memoryBudget, 1500LL * 1024 * 1024);
        UserStore::user().deleteValue(StoreKeys::Main, StoreKeys::LiveHiddenPages);
        UserStore::user().deleteValue(StoreKeys::Main, StoreKeys::MemoryBudget);
    }
};

TAVEX_TEST_MAIN(TestIdlePages)
#include "tst_idlepages.moc"
