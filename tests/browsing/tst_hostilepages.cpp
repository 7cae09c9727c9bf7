// Pages that try to take the program from the user: endless dialogs, a
// page that stopped the program coming back in front, floods of
// notifications and of pop-up windows. The user keeps the window, its tabs
// and its commands throughout.
#include "app/TabStrip.h"
#include "browsing/PageNotifications.h"
#include "browsing/SessionKeeper.h"
#include "platform/SessionFile.h"
#include "platform/SitePermissions.h"
#include "platform/UserStore.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/TestEnvironment.h"
#include "widgets/NoticeBar.h"
#include "widgets/PageCover.h"
#include "widgets/ScriptDialog.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <cstdio>
#include <functional>

using namespace Fixture;

namespace {

constexpr const char *kChildFlag = "--front-page-until-killed";

// Hostile pages on a server of their own on 127.0.0.1, counting each
// page's requests: what the engine asked for is what ran.
struct HostileSite
{
    QHttpServer server;
    quint16 port = 0;
    QHash<QString, QByteArray> pages;
    QHash<QString, int> hits;

    HostileSite()
    {
        server.route("/<arg>", [this](const QString &name) {
            ++hits[name];
            return QHttpServerResponse("text/html", pages.value(name, "<html><body>nothing</body></html>"));
        });
        port = server.listen(QHostAddress::LocalHost);
    }
    QString url(const QString &name) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(name); }
};

QWidget *pageWidget(TBrowserHost *engine)
{
    return engine->focusProxy() ? engine->focusProxy() : engine;
}

ScriptDialog *shownDialog(const MainWindow &w)
{
    for (ScriptDialog *dialog : w.findChildren<ScriptDialog *>())
        if (dialog->isVisible() && !dialog->isAnswered())
            return dialog;
    return nullptr;
}

// Acts on each script dialog as it shows: a page inside a dialog holds the
// test's own wait until the dialog ends, as it holds the user's click. A
// dialog the action left open is answered after a while, so that a failure
// fails rather than hangs.
class DialogAnswerer : public QObject
{
public:
    static constexpr int kPatienceMs = 10000;

    DialogAnswerer(const MainWindow &w, std::function<void(ScriptDialog *)> act)
        : m_window(w)
        , m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ScriptDialog *dialog = shownDialog(m_window);
            if (dialog && dialog != m_last) {
                m_last = dialog;
                m_since.start();
                ++m_seen;
                m_act(dialog);
            } else if (dialog && m_since.hasExpired(kPatienceMs)) {
                ++m_leftOpen;
                dialog->answer(false);
            }
        });
        m_timer.start(10);
    }
    int seen() const { return m_seen; }
    int leftOpen() const { return m_leftOpen; }

private:
    const MainWindow &m_window;
    std::function<void(ScriptDialog *)> m_act;
    QTimer m_timer;
    QPointer<ScriptDialog> m_last;
    QElapsedTimer m_since;
    int m_seen = 0;
    int m_leftOpen = 0;
};

QList<NoticeBar *> barsNamed(const MainWindow &w, const QString &name, bool shownOnly = true)
{
    QList<NoticeBar *> found;
    for (NoticeBar *bar : w.notices()->bars())
        if (bar->objectName() == name && (!shownOnly || !bar->isHidden()))
            found << bar;
    return found;
}

QPushButton *buttonNamed(QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>())
        if (button->text().remove(QLatin1Char('&')) == text)
            return button;
    return nullptr;
}

bool insideWindow(const MainWindow &w, const QWidget *widget)
{
    const QRect where(widget->mapTo(&w, QPoint(0, 0)), widget->size());
    return widget->isVisible() && w.rect().contains(where);
}

const QByteArray kAlertLoop = R"(<html><head><title>Loop</title><script>
let n = 0;
function loop() { document.title = 'alert ' + (++n); alert('Again ' + n); setTimeout(loop, 0); }
setTimeout(loop, 0);
</script></head><body>loop</body></html>)";

// The child: the program's window with a page in front that the parent's
// server counts, kept until killed.
int browseUntilKilled(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QString base = QString::fromLocal8Bit(argv[2]);
    MainWindow w;
    w.show();
    PageList &pages = w.pages();
    if (!QTest::qWaitFor([&] { return w.startupHomeHandled() && !pages.ActiveEngine()->Busy(); }, 20000))
        return 2;
    if (!EngineWaits::loadAndWait(*pages.ActiveEngine(), base + QStringLiteral("behind")))
        return 3;
    pages.NewPage();
    if (!EngineWaits::loadAndWait(*pages.ActiveEngine(), base + QStringLiteral("front")))
        return 4;
    QTest::qWait(SessionKeeper::kWriteDelayMs * 2 + 500);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class TestHostilePages : public QObject
{
    Q_OBJECT

    HostileSite m_site;

private slots:
    void initTestCase()
    {
        m_site.pages.insert("loop", kAlertLoop);
        m_site.pages.insert("front", "<html><head><title>Front</title><script>fetch('/ran')</script></head>"
                                     "<body>front</body></html>");
        m_site.pages.insert("behind", "<html><head><title>Behind</title></head><body>behind</body></html>");
        QVERIFY(m_site.port);
    }

    void init() { QFile::remove(SessionFile::defaultPath()); }

    // An alert loop: after a run of dialogs the next offers to stop them;
    // stopped, the page's dialogs are answered unseen while it goes on.
    void anAlertLoopCanBeStopped()
    {
        auto w = window();
        QList<bool> offered;
        DialogAnswerer answerer(*w, [&](ScriptDialog *dialog) {
            auto *stop = dialog->findChild<QCheckBox *>();
            offered << (stop && stop->isVisible());
            if (offered.last())
                stop->click();
            dialog->answer(true);
        });
        TBrowserHost *engine = w->pages().ActiveEngine();
        engine->Navigate(m_site.url("loop"));
        QTRY_COMPARE_WITH_TIMEOUT(offered.size(), TWebBrowser::kDialogsBeforeOffer + 1, 20000);
        QCOMPARE(offered, (QList<bool>{false, false, false, true}));
        // The loop runs on without a box: fifty more alerts, none seen.
        QTRY_VERIFY_WITH_TIMEOUT(w->pages().PageAt(0)->Title.mid(6).toInt() > 50, 20000);
        QCOMPARE(answerer.seen(), TWebBrowser::kDialogsBeforeOffer + 1);
    }

    // Stopped, the page's dialogs stop, whichever site its frames come
    // from: a site of many names would otherwise ask once for each.
    void aStoppedPageStaysQuietInItsFrames()
    {
        m_site.pages.insert("framed", QStringLiteral("<html><head><title>Framed</title></head><body>"
                                                     "<iframe src='http://localhost:%1/loop'></iframe>%2</body></html>")
                                          .arg(m_site.port)
                                          .arg(QString::fromUtf8(kAlertLoop))
                                          .toUtf8());
        auto w = window();
        int stops = 0;
        DialogAnswerer answerer(*w, [&](ScriptDialog *dialog) {
            if (auto *stop = dialog->findChild<QCheckBox *>(); stop && stop->isVisible()) {
                stop->click();
                ++stops;
            }
            dialog->answer(true);
        });
        w->pages().ActiveEngine()->Navigate(m_site.url("framed"));
        QTRY_COMPARE_WITH_TIMEOUT(stops, 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_site.hits.value("loop") > 0, 10000);
        QTest::qWait(3000);
        QCOMPARE(stops, 1);
        QCOMPARE(answerer.seen(), TWebBrowser::kDialogsBeforeOffer + 1);
    }

    // A page whose dialogs the user stopped cannot keep the user from
    // sending it elsewhere: its "leave this page?" is not answered "stay".
    void aStoppedPageCannotHoldTheUser()
    {
        QByteArray trap = kAlertLoop;
        trap.replace("<script>", "<script>onbeforeunload = e => { e.preventDefault(); e.returnValue = 'stay'; };");
        m_site.pages.insert("trap", trap);
        auto w = window();
        DialogAnswerer answerer(*w, [&](ScriptDialog *dialog) {
            if (auto *stop = dialog->findChild<QCheckBox *>(); stop && stop->isVisible())
                stop->click();
            dialog->answer(true);
        });
        TBrowserHost *engine = w->pages().ActiveEngine();
        engine->Navigate(m_site.url("trap"));
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(), TWebBrowser::kDialogsBeforeOffer + 1, 20000);
        // The page had the user's click, as a page asking "leave?" must.
        QTest::mouseClick(pageWidget(engine), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::qWait(300);
        engine->Navigate(m_site.url("behind"));
        QTRY_COMPARE_WITH_TIMEOUT(w->pages().PageAt(0)->Title, QString("Behind"), 10000);
    }

    // A tab behind the others cannot hold the page in front: its dialog,
    // which the user does not see, does not keep the front page waiting
    // after the user answered it.
    void aTabBehindCannotHoldThePageInFront()
    {
        m_site.pages.insert("later", "<html><head><title>Later</title><script>"
                                     "setTimeout(() => { alert('from behind'); document.title = 'Alerted'; }, 1500);"
                                     "</script></head><body>later</body></html>");
        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *front = pages.ActiveEngine();
        QVERIFY(EngineWaits::loadAndWait(*front, m_site.url("behind")));
        pages.NewPage();
        TBrowserHost *behind = pages.ActiveEngine();
        QVERIFY(EngineWaits::loadAndWait(*behind, m_site.url("later")));
        pages.SelectTab(0);
        pages.ActivatePage();
        QTRY_VERIFY(behind->isHidden());
        // Each dialog holds whatever waits when it comes, this test's waits
        // included: all is done from timers. The front dialog is answered
        // once the tab behind has asked; what is left is answered late.
        QElapsedTimer clock;
        qint64 answeredAt = -1;
        qint64 heardAt = -1;
        DialogAnswerer answerer(*w, [&](ScriptDialog *dialog) {
            QTimer::singleShot(2500, dialog, [&, dialog] {
                answeredAt = clock.elapsed();
                dialog->answer(true);
            });
        });
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (heardAt < 0 && pages.PageAt(0)->Title == QLatin1String("true"))
                heardAt = clock.elapsed();
        });
        watch.start(20);
        QTimer::singleShot(9000, w.get(), [window = w.get()] {
            for (ScriptDialog *dialog : window->findChildren<ScriptDialog *>())
                dialog->answer(false);
        });
        clock.start();
        EngineWaits::evaluate(*front, "setTimeout(() => { document.title = String(confirm('front?')); }, 0); 1");
        QTRY_VERIFY_WITH_TIMEOUT(heardAt >= 0, 15000);
        QVERIFY(answeredAt >= 0);
        QVERIFY2(heardAt - answeredAt < 2000, qPrintable(QString::number(heardAt - answeredAt)));
    }

    // The page hears the user's answer; what it says is shown as it is,
    // never as markup, and cut short.
    void dialogAnswersReachThePage_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("heard");
        QTest::newRow("confirm, OK") << "confirm('<b>sure?</b>')" << true << QString() << "true";
        QTest::newRow("confirm, Cancel") << "confirm('<b>sure?</b>')" << false << QString() << "false";
        QTest::newRow("prompt, OK") << "prompt('<b>name?</b>', 'x')" << true << "typed"
                                    << "typed";
        QTest::newRow("prompt, Cancel") << "prompt('<b>name?</b>', 'x')" << false << "typed"
                                        << "null";
        QTest::newRow("alert, long") << "alert('<b>' + 'a'.repeat(100000))" << true << QString() << "undefined";
    }

    void dialogAnswersReachThePage()
    {
        QFETCH(QString, call);
        QFETCH(bool, accept);
        QFETCH(QString, typed);
        QFETCH(QString, heard);
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        QVERIFY(EngineWaits::loadAndWait(*engine, m_site.url("behind")));
        QString shown;
        DialogAnswerer answerer(*w, [&](ScriptDialog *dialog) {
            shown = dialog->message();
            if (auto *field = dialog->findChild<QLineEdit *>())
                field->setText(typed);
            dialog->answer(accept);
        });
        EngineWaits::evaluate(*engine,
                              QStringLiteral("setTimeout(() => { document.title = String(%1); }, 0); 1").arg(call));
        QTRY_COMPARE_WITH_TIMEOUT(w->pages().PageAt(0)->Title, heard, 10000);
        QVERIFY2(shown.startsWith("<b>"), qPrintable(shown.left(50)));
        QVERIFY(shown.size() <= ScriptDialog::kMaxMessage + 1);
        QCOMPARE(answerer.leftOpen(), 0);
    }

    // While a page shows a dialog, the tab and the window still close.
    void closingWorksWhileADialogShows_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("Ctrl+W closes the tab") << false;
        QTest::newRow("the window closes") << true;
    }

    void closingWorksWhileADialogShows()
    {
        QFETCH(bool, window);
        auto w = Fixture::window();
        PageList &pages = w->pages();
        pages.NewPage();
        QPointer<TBrowserHost> looping = pages.ActiveEngine();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        bool hadKeyboard = false;
        DialogAnswerer closer(*w, [&](ScriptDialog *dialog) {
            hadKeyboard = QTest::qWaitFor([dialog] { return dialog->hasFocus(); }, 2000);
            if (window)
                w->close();
            else
                QTest::keyClick(dialog, Qt::Key_W, Qt::ControlModifier);
        });
        looping->Navigate(m_site.url("loop"));
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen(), 1, 20000);
        QCOMPARE(closer.leftOpen(), 0);
        QVERIFY(hadKeyboard);
        if (window) {
            QTRY_VERIFY(!w->isVisible());
        } else {
            QTRY_VERIFY(looping.isNull());
            QCOMPARE(pages.PageCount(), 1);
            QVERIFY(!shownDialog(*w));
        }
        QTest::qWait(300);
        QCOMPARE(closer.seen(), 1);
    }

    // Killed with a page in front, the program comes back with that page
    // unloaded under a cover of its own: the page runs when the user says.
    void thePageInFrontAtAKillComesBackUnloaded()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag), m_site.url(QString())});
        QByteArray out;
        QVERIFY(QTest::qWaitFor(
            [&] {
                child.waitForReadyRead(50);
                out += child.readAllStandardOutput();
                return out.contains("ready\n") || child.state() == QProcess::NotRunning;
            },
            90000));
        QVERIFY2(out.contains("ready\n"), out.constData());
        child.kill();
        QVERIFY(child.waitForFinished());
        QTRY_COMPARE(m_site.hits.value("ran"), 1);
        m_site.hits.clear();

        auto w = window();
        PageList &pages = w->pages();
        QCOMPARE(pages.PageCount(), 2);
        QCOMPARE(pages.ActiveTabIndex(), 1);
        TBrowserHost *front = pages.ActiveEngine();
        auto *cover = front->findChild<PageCover *>(QStringLiteral("StoppedPageCover"));
        QVERIFY(cover);
        QVERIFY(cover->isVisible());
        QVERIFY2(cover->text().contains("Front"), qPrintable(cover->text()));
        QTest::qWait(1000);
        QCOMPARE(front->page()->lifecycleState(), QWebEnginePage::LifecycleState::Discarded);
        // The engine starts a list it is given at once, so the document may
        // have been asked for before the page was unloaded; it never ran.
        QVERIFY2(!m_site.hits.contains("ran"), qPrintable(QStringList(m_site.hits.keys()).join(' ')));

        // Away and back again is no choice of the page: it stays unloaded.
        pages.SelectTab(0);
        pages.ActivatePage();
        pages.SelectTab(1);
        pages.ActivatePage();
        QTest::qWait(500);
        QVERIFY(!m_site.hits.contains("ran"));
        QVERIFY(cover->isVisible());

        QPushButton *load = buttonNamed(cover, QStringLiteral("Load the page"));
        QVERIFY(load);
        load->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_site.hits.value("ran"), 1, 20000);
        QVERIFY(!front->findChild<PageCover *>(QStringLiteral("StoppedPageCover")));
        QTRY_COMPARE(EngineWaits::evaluate(*front, "document.title").toString(), QString("Front"));

        // The notice's Undo answers: the window starts over.
        QPushButton *undo = nullptr;
        for (NoticeBar *bar : w->notices()->bars())
            if (QPushButton *button = buttonNamed(bar, QStringLiteral("Undo")))
                undo = button;
        QVERIFY(undo);
        undo->click();
        QCOMPARE(pages.PageCount(), 1);
    }

    // A site sending notifications in a flood shows a few, and the tab
    // strip stays in the window; a tag replaces the one it names.
    void aFloodOfNotificationsShowsAFew_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("shown");
        QTest::newRow("sixty, untagged") << QString() << PageNotifications::kMostPerSite;
        QTest::newRow("sixty, one tag") << QStringLiteral("same") << 1;
    }

    void aFloodOfNotificationsShowsAFew()
    {
        QFETCH(QString, tag);
        QFETCH(int, shown);
        const QUrl origin(m_site.url(QString()).chopped(1));
        QVERIFY(SitePermissions(UserStore::user()).remember(origin, QStringLiteral("Notifications"), true));
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        QVERIFY(EngineWaits::loadAndWait(*engine, m_site.url("behind")));
        EngineWaits::evaluate(*engine, QStringLiteral("window.shown = 0; Notification.requestPermission().then(() => {"
                                                      "  for (let i = 0; i < 60; ++i)"
                                                      "    new Notification('Note ' + i, {tag: '%1'}).onshow ="
                                                      "      () => { ++window.shown; }; }); 1")
                                           .arg(tag));
        QTRY_VERIFY(EngineWaits::evaluate(*engine, "window.shown").toInt() >= shown);
        QTest::qWait(500);
        const QList<NoticeBar *> bars = barsNamed(*w, QStringLiteral("PageNotification"));
        QCOMPARE(bars.size(), shown);
        QVERIFY2(bars.last()->text().contains("Note 59"), qPrintable(bars.last()->text()));
        QVERIFY(insideWindow(*w, w->tabStrip()));
        QVERIFY(insideWindow(*w, engine));
        // They go by themselves.
        QTRY_VERIFY_WITH_TIMEOUT(barsNamed(*w, QStringLiteral("PageNotification")).isEmpty(),
                                 PageNotifications::kShownMs + 5000);
    }

    // Fifty windows opened at load open none; one bar counts them and opens
    // the last. A key on the page opens one window, however many it asks.
    void popUpsNeedTheUsersGesture()
    {
        QString opening = QStringLiteral("<html><head><title>Opener</title><script>");
        opening += QStringLiteral("for (let i = 0; i < 50; ++i) window.open('%1' + i);").arg(m_site.url("popup"));
        opening += QStringLiteral("let keys = 0; document.addEventListener('keydown', () => {"
                                  " document.title = 'keys ' + (++keys); window.open('%1'); window.open('%2'); });")
                       .arg(m_site.url("gesture1"), m_site.url("gesture2"));
        opening += QStringLiteral("</script></head><body>opener</body></html>");
        m_site.pages.insert("opener", opening.toUtf8());
        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *opener = pages.ActiveEngine();
        QVERIFY(EngineWaits::loadAndWait(*opener, m_site.url("opener")));
        QTRY_COMPARE(barsNamed(*w, QStringLiteral("PopupBar")).size(), 1);
        NoticeBar *bar = barsNamed(*w, QStringLiteral("PopupBar")).constFirst();
        QTRY_VERIFY2(bar->text().contains("50 pop-up"), qPrintable(bar->text()));
        QCOMPARE(pages.PageCount(), 1);
        QVERIFY(!m_site.hits.contains("popup0"));

        buttonNamed(bar, QStringLiteral("Open"))->click();
        QCOMPARE(pages.PageCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(pages.ActiveEngine()->LocationURL(), m_site.url("popup49"), 20000);
        QCOMPARE(m_site.hits.value("popup48"), 0);
        pages.CloseActivePage();
        QTRY_VERIFY(barsNamed(*w, QStringLiteral("PopupBar")).isEmpty());

        // A key the page has not seen yet is typed again; each key it saw
        // opened one window of the two it asked for.
        opener->window()->activateWindow();
        pageWidget(opener)->setFocus();
        const auto keysSeen = [opener] { return EngineWaits::evaluate(*opener, "keys").toInt(); };
        QVERIFY(QTest::qWaitFor(
            [&] {
                QTest::keyClick(pageWidget(opener), Qt::Key_K);
                return QTest::qWaitFor([&] { return keysSeen() > 0; }, 1000);
            },
            10000));
        QTest::qWait(500);
        const int keys = keysSeen();
        QCOMPARE(pages.PageCount(), 1 + keys);
        QTRY_COMPARE_WITH_TIMEOUT(m_site.hits.value("gesture1"), keys, 20000);
        QCOMPARE(m_site.hits.value("gesture2"), 0);
        QCOMPARE(barsNamed(*w, QStringLiteral("PopupBar"), false).size(), 1);
    }
};

int main(int argc, char *argv[])
{
    // The child shares the parent's folders: it is the run being killed.
    if (argc == 3 && QByteArray(argv[1]) == kChildFlag)
        return browseUntilKilled(argc, argv);
    prepareTestEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestHostilePages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostilepages.moc"
