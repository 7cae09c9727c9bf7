// The open pages kept in the session file: a run killed with SIGKILL comes
// back with its pages, order, active page and back/forward lists, none of
// them loaded until the user chooses.
#include "app/TabStrip.h"
#include "browsing/SessionKeeper.h"
#include "host/HistoryStream.h"
#include "platform/SessionFile.h"
#include "platform/UserStore.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"
#include "widgets/NoticeBar.h"
#include "widgets/PageCover.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineHistory>
#include <QtEndian>

#include <cstdio>

using namespace Fixture;

namespace {

constexpr const char *kChildFlag = "--browse-until-killed";

QString url(const QString &folder, const QString &name)
{
    return QUrl::fromLocalFile(folder + QLatin1Char('/') + name).toString();
}

// What a restart must give back: the active page, then per page its
// back/forward list ("*" before the current entry), title and Close All mark.
QStringList describe(const PageList &pages)
{
    QStringList lines{QStringLiteral("active %1").arg(pages.ActiveTabIndex())};
    for (int i = 0; i < pages.PageCount(); ++i) {
        const QWebEngineHistory *history = pages.PageEngine(i)->page()->history();
        QStringList items;
        for (int k = 0; k < history->count(); ++k)
            items << (k == history->currentItemIndex() ? QStringLiteral("*") : QString()) +
                         history->itemAt(k).url().fileName();
        lines << QStringLiteral("%1 | %2%3")
                     .arg(items.join(QLatin1Char(' ')), pages.PageAt(i)->Title,
                          pages.PageAt(i)->ExcludedFromCloseAll ? QStringLiteral(" | hidden") : QString());
    }
    return lines;
}

bool goBack(TBrowserHost *engine)
{
    QSignalSpy done(engine, &TWebBrowser::DownloadComplete);
    engine->GoBack();
    return done.wait(20000);
}

// The child: the program's window browsing a few pages, kept until killed.
int browseUntilKilled(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    MainWindow w;
    w.show();
    PageList &pages = w.pages();
    if (!QTest::qWaitFor([&] { return w.startupHomeHandled() && !pages.ActiveEngine()->Busy(); }, 20000))
        return 2;
    const auto load = [&](const QString &name) {
        return EngineWaits::loadAndWait(*pages.ActiveEngine(), url(folder, name));
    };
    // Page 0: a, b, c and back to b; page 1: d; page 2: e, f, hidden from Close All.
    if (!load("a.html") || !load("b.html") || !load("c.html") || !goBack(pages.ActiveEngine()))
        return 3;
    pages.NewPage();
    if (!load("d.html"))
        return 4;
    pages.NewPage();
    if (!load("e.html") || !load("f.html"))
        return 5;
    pages.PageAt(2)->ExcludedFromCloseAll = true;
    pages.SelectTab(1);
    pages.ActivatePage();
    // The last change written, then the state the parent compares with.
    QTest::qWait(SessionKeeper::kWriteDelayMs * 2 + 500);
    for (const QString &line : describe(pages))
        std::printf("%s\n", qPrintable(line));
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

bool isUndo(QPushButton *button)
{
    return button->text() == QLatin1String("Undo");
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

    PageFolder m_files;
    QStringList m_crashed;    // what the killed run described
    QByteArray m_crashedFile; // the session file it left
    QString m_home;

    void putBackCrashedFile()
    {
        QFile file(SessionFile::defaultPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_crashedFile);
    }

    // The files kept aside, read and removed.
    static QList<QByteArray> keptAside()
    {
        const QFileInfo session(SessionFile::defaultPath());
        QList<QByteArray> kept;
        for (const QString &name :
             session.dir().entryList({session.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files)) {
            QFile file(session.dir().filePath(name));
            if (file.open(QIODevice::ReadOnly))
                kept << file.readAll();
            file.remove();
        }
        return kept;
    }

    static QString noticeText(MainWindow &w)
    {
        QStringList texts;
        for (const NoticeBar *bar : w.notices()->bars())
            texts << bar->text();
        return texts.join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase()
    {
        for (const char *name : {"a", "b", "c", "d", "e", "f", "g"})
            m_files.write(QStringLiteral("%1.html").arg(name), QStringLiteral("Page %1").arg(name).toUpper());
        m_home = QUrl::fromLocalFile(m_files.write("home.html", "Home")).toString();
        UserStore::user().writeString(StoreKeys::Main, StoreKeys::StartPage, m_home);
    }

    void init()
    {
        QFile::remove(SessionFile::defaultPath());
        keptAside();
        UserStore::user().deleteValue(StoreKeys::Main, StoreKeys::RestorePagesAtStart);
    }

    void killedRunComesBackWhole()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag), m_files.root()});
        QByteArray out;
        QVERIFY(QTest::qWaitFor(
            [&] {
                child.waitForReadyRead(100);
                out += child.readAllStandardOutput();
                return out.contains("ready\n") || child.state() == QProcess::NotRunning;
            },
            90000));
        QVERIFY2(out.contains("ready\n"), out.constData());
        child.kill(); // SIGKILL: no close, no last write
        QVERIFY(child.waitForFinished());
        m_crashed = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        m_crashed.removeLast(); // "ready"
        QCOMPARE(m_crashed.size(), 4);
        QVERIFY2(m_crashed.at(2).startsWith("*d.html"), qPrintable(m_crashed.join('\n')));
        QFile file(SessionFile::defaultPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_crashedFile = file.readAll();

        auto w = window();
        QTRY_COMPARE_WITH_TIMEOUT(describe(w->pages()), m_crashed, 20000);
        QCOMPARE(w->addressBox()->currentText(), url(m_files.root(), "d.html"));
        // No page loads: the others wait unloaded until selected, the one
        // in front (what may have stopped the run) under a cover until its
        // button is pressed.
        using State = QWebEnginePage::LifecycleState;
        for (int i : {0, 1, 2}) {
            QCOMPARE(w->pages().PageEngine(i)->page()->lifecycleState(), State::Discarded);
            QVERIFY(w->pages().PageAt(i)->Discarded);
        }
        auto *cover = w->pages().PageEngine(1)->findChild<PageCover *>(QStringLiteral("StoppedPageCover"));
        QVERIFY(cover && cover->isVisible());
        QVERIFY2(cover->text().contains("PAGE D"), qPrintable(cover->text()));
        // Back and Forward follow a restored list as they follow any page's.
        QVERIFY(!w->toolBar().tbBack->isEnabled());
        w->pages().SelectTab(0);
        w->pages().ActivatePage();
        QTRY_VERIFY(w->toolBar().tbBack->isEnabled() && w->toolBar().tbForward->isEnabled());
        QCOMPARE(w->pages().PageEngine(0)->page()->lifecycleState(), State::Active);
        QTRY_COMPARE(EngineWaits::evaluate(*w->pages().PageEngine(0), "document.title").toString(),
                     QStringLiteral("PAGE B"));
        w->pages().SelectTab(1);
        w->pages().ActivatePage();
        QVERIFY2(noticeText(*w).contains("did not close normally"), qPrintable(noticeText(*w)));
        // The restored pages are this run's pages now: written as they are.
        QSignalSpy written(&w->session(), &SessionKeeper::saved);
        QVERIFY(written.wait(SessionKeeper::kWriteDelayMs * 5));
        QCOMPARE(SessionFile::read(SessionFile::defaultPath()).session.pages.size(), 3);
    }

    void commandLinePagesOpenAfterTheRestored()
    {
        QVERIFY(!m_crashedFile.isEmpty());
        putBackCrashedFile();
        auto w = window({m_files.path("g.html")});
        PageList &pages = w->pages();
        QTRY_COMPARE(pages.PageCount(), 4);
        QCOMPARE(pages.ActiveTabIndex(), 3);
        QCOMPARE(pages.PageLocation(3), m_files.path("g.html"));
        QTRY_COMPARE_WITH_TIMEOUT(describe(pages).mid(1, 3), m_crashed.mid(1), 20000);
    }

    // Undo leaves the window as a normal start would: the home page, with
    // no list behind it; pages named on the command line stay.
    void undoStartsOver_data()
    {
        QTest::addColumn<bool>("withArgument");
        QTest::newRow("restored pages only") << false;
        QTest::newRow("and a command-line page") << true;
    }

    void undoStartsOver()
    {
        QFETCH(bool, withArgument);
        putBackCrashedFile();
        auto w = window(withArgument ? QStringList{m_files.path("g.html")} : QStringList{});
        PageList &pages = w->pages();
        QPushButton *undo = nullptr;
        for (NoticeBar *bar : w->notices()->bars())
            for (QPushButton *button : bar->findChildren<QPushButton *>())
                if (isUndo(button))
                    undo = button;
        QVERIFY(undo);
        undo->click();
        QCOMPARE(pages.PageCount(), 1);
        const QString expected = withArgument ? url(m_files.root(), "g.html") : m_home;
        QTRY_COMPARE_WITH_TIMEOUT(pages.ActiveEngine()->LocationURL(), expected, 20000);
        QVERIFY(loaded(pages.ActiveEngine()));
        QCOMPARE(pages.ActiveEngine()->page()->history()->count(), 1);
        QTRY_VERIFY(w->notices()->bars().isEmpty());
    }

    // After a normal close the program starts at home, unless the user asked
    // for the last pages; then they come back without a notice.
    void normalCloseStartsAtHomeUnlessAsked_data()
    {
        QTest::addColumn<bool>("asked");
        QTest::newRow("option off") << false;
        QTest::newRow("option on") << true;
    }

    void normalCloseStartsAtHomeUnlessAsked()
    {
        QFETCH(bool, asked);
        {
            auto w = window({m_files.path("a.html"), m_files.path("d.html")});
            // Both loaded: on a busy machine the second may finish first.
            QVERIFY(loaded(w->pages().PageEngine(0)) && loaded(w->pages().PageEngine(1)));
            w->close();
        }
        const SessionFile::ReadResult closed = SessionFile::read(SessionFile::defaultPath());
        QCOMPARE(closed.status, SessionFile::ReadStatus::Read);
        QVERIFY(!closed.session.running);
        QCOMPARE(closed.session.pages.size(), 2);

        if (asked)
            UserStore::user().writeString(StoreKeys::Main, StoreKeys::RestorePagesAtStart, QStringLiteral("1"));
        auto w = window();
        PageList &pages = w->pages();
        if (asked) {
            QCOMPARE(pages.PageCount(), 2);
            QCOMPARE(pages.ActiveTabIndex(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(pages.PageEngine(0)->LocationURL(), url(m_files.root(), "a.html"), 20000);
            QCOMPARE(pages.PageLocation(1), m_files.path("d.html"));
        } else {
            QCOMPARE(pages.PageCount(), 1);
            QTRY_COMPARE(pages.ActiveEngine()->LocationURL(), m_home);
        }
        QVERIFY(w->notices()->bars().isEmpty());
    }

    // A damaged file is kept aside, the user told, and the start is normal.
    void damagedFileIsKeptAside()
    {
        const QByteArray damaged = m_crashedFile.left(m_crashedFile.size() / 2);
        {
            QFile file(SessionFile::defaultPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        auto w = window();
        QCOMPARE(w->pages().PageCount(), 1);
        QTRY_COMPARE(w->pages().ActiveEngine()->LocationURL(), m_home);
        QVERIFY2(noticeText(*w).contains("could not be read"), qPrintable(noticeText(*w)));
        const QFileInfo session(SessionFile::defaultPath());
        const QStringList aside =
            session.dir().entryList({session.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY(noticeText(*w).contains(aside.constFirst()));
        QFile kept(session.dir().filePath(aside.constFirst()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        QVERIFY(kept.remove());
        // This run's pages are kept from now on.
        QSignalSpy written(&w->session(), &SessionKeeper::saved);
        w->pages().NewPage();
        QVERIFY(written.wait(SessionKeeper::kWriteDelayMs * 5));
        QCOMPARE(SessionFile::read(SessionFile::defaultPath()).session.pages.size(), 2);
    }

    // The page in front is kept as the user picks it by mouse: after a stop
    // the cover goes over the page the user was on, not one shown before.
    void aTabPickedByMouseIsKeptInFront()
    {
        auto w = window({m_files.path("a.html")});
        PageList &pages = w->pages();
        pages.NewPage();
        QSignalSpy written(&w->session(), &SessionKeeper::saved);
        QVERIFY(written.wait(SessionKeeper::kWriteDelayMs * 5));
        QCOMPARE(SessionFile::read(SessionFile::defaultPath()).session.activePage, 1);
        TabStrip *tabs = w->tabStrip();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(pages.ActiveTabIndex(), 0);
        QVERIFY(written.wait(SessionKeeper::kWriteDelayMs * 5));
        QCOMPARE(SessionFile::read(SessionFile::defaultPath()).session.activePage, 0);
    }

    // A page pushing large states into its list cannot grow the file past
    // what the reader takes, nor cost the other pages theirs: its list is
    // cut to its current entry, and everything reads back and restores.
    void largeStatesKeepTheCurrentEntry()
    {
        QHttpServer server;
        server.route("/pusher", [] {
            return QHttpServerResponse("text/html",
                                       "<title>Pusher</title><script>"
                                       "const big = 'x'.repeat(1024 * 1024);"
                                       "if (!location.hash)"
                                       "  for (let n = 1; n <= 6; ++n) history.pushState({big, n}, '', '#' + n);"
                                       "document.title = 'pushed';</script>");
        });
        const quint16 port = server.listen(QHostAddress::LocalHost);
        QVERIFY(port);
        const QString pusher = QStringLiteral("http://127.0.0.1:%1/pusher").arg(port);
        {
            auto w = window({m_files.path("a.html")});
            PageList &pages = w->pages();
            QVERIFY(EngineWaits::loadAndWait(*pages.ActiveEngine(), url(m_files.root(), "b.html")));
            pages.NewPage();
            QVERIFY(EngineWaits::loadAndWait(*pages.ActiveEngine(), pusher));
            QTRY_COMPARE_WITH_TIMEOUT(pages.PageAt(pages.ActiveTabIndex())->Title, QString("pushed"), 20000);
            QCOMPARE(pages.ActiveEngine()->page()->history()->count(), 7);
            QTRY_COMPARE_WITH_TIMEOUT(SessionFile::read(SessionFile::defaultPath()).session.pages.value(1).title,
                                      QString("pushed"), 20000);
            w->close();
        }
        QVERIFY(QFileInfo(SessionFile::defaultPath()).size() <= SessionFile::kMaxWrittenSize);
        const SessionFile::ReadResult read = SessionFile::read(SessionFile::defaultPath());
        QCOMPARE(read.status, SessionFile::ReadStatus::Read);
        QCOMPARE(read.session.pages.size(), 2);
        const QByteArray pushed = SessionFile::unpackHistory(read.session.pages[1].history);
        QVERIFY(pushed.size() <= SessionFile::kMaxPageHistory);
        QVERIFY(HistoryStream::check(pushed));

        UserStore::user().writeString(StoreKeys::Main, StoreKeys::RestorePagesAtStart, QStringLiteral("1"));
        auto w = window();
        PageList &pages = w->pages();
        QCOMPARE(pages.PageCount(), 2);
        const QWebEngineHistory *other = pages.PageEngine(0)->page()->history();
        QCOMPARE(other->count(), 2);
        QCOMPARE(other->currentItem().url().toString(), url(m_files.root(), "b.html"));
        QCOMPARE(pages.PageEngine(1)->page()->history()->count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(pages.PageEngine(1)->LocationURL(), pusher + "#6", 20000);
    }

    // A list claiming more entries than it holds is never given to the
    // engine, which would reserve room for them all (16 GiB for 2^31 - 1)
    // before reading one: its page comes back from its address, the others
    // whole, and the file is kept aside.
    void aHugeCountNeverReachesTheEngine_data()
    {
        QTest::addColumn<bool>("inFront");
        QTest::newRow("a page behind") << false;
        // Held under its cover, its button sends it to its address.
        QTest::newRow("the page in front") << true;
    }

    void aHugeCountNeverReachesTheEngine()
    {
        QFETCH(bool, inFront);
        QVERIFY(!m_crashedFile.isEmpty());
        Session session;
        QVERIFY(SessionFile::decode(m_crashedFile, session));
        const int damaged = inFront ? session.activePage : 0;
        QByteArray list = SessionFile::unpackHistory(session.pages[damaged].history);
        QVERIFY(HistoryStream::check(list));
        qToBigEndian<qint32>(0x7FFFFFFF, list.data() + 4);
        session.pages[damaged].history = SessionFile::packHistory(list);
        const QByteArray crafted = SessionFile::encode(session);
        {
            QFile file(SessionFile::defaultPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(crafted);
        }
        auto w = window();
        PageList &pages = w->pages();
        QCOMPARE(pages.PageCount(), 3);
        // The other pages whole.
        QTRY_COMPARE_WITH_TIMEOUT(describe(pages).mid(damaged + 2), m_crashed.mid(damaged + 2), 20000);
        TBrowserHost *engine = pages.PageEngine(damaged);
        if (inFront) {
            auto *cover = engine->findChild<PageCover *>(QStringLiteral("StoppedPageCover"));
            QVERIFY(cover && cover->isVisible());
            // Held, it still names its address: it is no blank page for the
            // next address to take.
            QCOMPARE(engine->LocationURL(), session.pages[damaged].address);
            QPushButton *load = cover->findChild<QPushButton *>();
            QVERIFY(load);
            load->click();
        }
        // On its way to its address, not left blank.
        QTRY_COMPARE_WITH_TIMEOUT(engine->LocationURL(), session.pages[damaged].address, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(engine->page()->history()->count(), 1, 20000);
        QVERIFY2(noticeText(*w).contains("2147483647 entries"), qPrintable(noticeText(*w)));
        QCOMPARE(keptAside(), QList<QByteArray>{crafted});
        QVERIFY(!QFileInfo::exists(SessionFile::defaultPath() + ".restoring"));
    }

    // A start that ended while it restored the pages (the engine aborting
    // on a list, say) leaves its mark: the next start sets the file aside
    // and starts clean instead of ending the same way.
    void aStartEndedWhileRestoringIsNotRepeated()
    {
        putBackCrashedFile();
        {
            QFile marker(SessionFile::defaultPath() + ".restoring");
            QVERIFY(marker.open(QIODevice::WriteOnly));
        }
        auto w = window();
        QCOMPARE(w->pages().PageCount(), 1);
        QTRY_COMPARE(w->pages().ActiveEngine()->LocationURL(), m_home);
        QVERIFY2(noticeText(*w).contains("ended while it opened them"), qPrintable(noticeText(*w)));
        QVERIFY(!QFileInfo::exists(SessionFile::defaultPath() + ".restoring"));
        QCOMPARE(keptAside(), QList<QByteArray>{m_crashedFile});
        QVERIFY(w->session().keeping());
    }

    // A page that changes all the time is written about once a second, not
    // at every change, and its last state is written soon after.
    void changesAreWrittenAboutOnceASecond()
    {
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        QSignalSpy written(&w->session(), &SessionKeeper::saved);
        QElapsedTimer clock;
        clock.start();
        EngineWaits::evaluate(*engine, "let n = 0; const t = setInterval(() => {"
                                       "  document.title = ++n < 150 ? 'title ' + n : 'last';"
                                       "  if (n >= 150) clearInterval(t); }, 20); true");
        // 150 changes in about 3 s (longer on a busy machine): the last one
        // reaches the file, after about one write a second, not one a change.
        QTRY_COMPARE_WITH_TIMEOUT(SessionFile::read(SessionFile::defaultPath()).session.pages.value(0).title,
                                  QString("last"), 30000);
        const qint64 seconds = clock.elapsed() / 1000 + 1;
        QVERIFY2(written.count() >= 2 && written.count() <= seconds * 1000 / SessionKeeper::kWriteDelayMs + 2,
                 qPrintable(QStringLiteral("%1 writes in %2 s").arg(written.count()).arg(seconds)));
    }

    // A second program started while the first runs leaves the first's
    // session alone: it neither restores it nor writes over it.
    void secondProgramLeavesTheSessionAlone()
    {
        putBackCrashedFile();
        auto first = window();
        QCOMPARE(first->pages().PageCount(), 3);
        QVERIFY(first->session().keeping());
        auto second = window({m_files.path("g.html")});
        QVERIFY(!second->session().keeping());
        QCOMPARE(second->pages().PageCount(), 1);
        QVERIFY(second->notices()->bars().isEmpty());
        second->close();
        second.reset();
        QSignalSpy written(&first->session(), &SessionKeeper::saved);
        first->pages().NewPage();
        QVERIFY(written.wait(SessionKeeper::kWriteDelayMs * 5));
        QCOMPARE(SessionFile::read(SessionFile::defaultPath()).session.pages.size(), 4);
    }

    void cleanupTestCase() { UserStore::user().deleteValue(StoreKeys::Main, StoreKeys::StartPage); }
};

int main(int argc, char *argv[])
{
    // The child shares the parent's folders: it is the run being killed.
    if (argc == 3 && QByteArray(argv[1]) == kChildFlag)
        return browseUntilKilled(argc, argv);
    prepareTestEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session.moc"
