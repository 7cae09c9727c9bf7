#include "app/TabStrip.h"
#include "browsing/CertificateErrors.h"
#include "browsing/RendererCrash.h"
#include "support/BrowserWindowFixture.h"
#include "support/DownloadServer.h"
#include "support/EngineWaits.h"
#include "support/PageFolder.h"
#include "support/SecureServer.h"
#include "support/TestEnvironment.h"
#include "widgets/PageCover.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

using namespace Fixture;

namespace {

PageCover *cover(TBrowserHost *engine, const QString &name)
{
    return engine->findChild<PageCover *>(name, Qt::FindDirectChildrenOnly);
}

PageCover *crashCover(TBrowserHost *engine)
{
    return cover(engine, QStringLiteral("RendererCrashCover"));
}

PageCover *certificateCover(TBrowserHost *engine)
{
    return cover(engine, QStringLiteral("CertificateErrorCover"));
}

QPushButton *button(PageCover *cover, const QString &startingWith)
{
    for (QPushButton *button : cover->findChildren<QPushButton *>())
        if (button->text().startsWith(startingWith))
            return button;
    return nullptr;
}

// Whether the cover is what the user sees in the middle of the page.
bool onTop(TBrowserHost *engine, PageCover *cover)
{
    QWidget *shown = engine->childAt(engine->rect().center());
    return shown && (shown == cover || cover->isAncestorOf(shown));
}

bool killRenderer(TBrowserHost *engine)
{
    const qint64 pid = engine->page()->renderProcessPid();
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}

// One run of the program in a child process: this test program started as
// `--certificate-run url proceed|look`. It opens the address and answers
// "loaded" or "refused" on its standard output; with "proceed" it first
// clicks through the certificate error page.
constexpr const char *kRunFlag = "--certificate-run";

int certificateRun(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    MainWindow w;
    w.show();
    if (!QTest::qWaitFor([&w] { return w.startupHomeHandled(); }, 20000))
        return 2;
    TBrowserHost *engine = w.pages().ActiveEngine();
    engine->Navigate(QString::fromLocal8Bit(argv[2]));
    const auto shown = [engine] { return certificateCover(engine) || engine->LocationName() == SecureServer::kTitle; };
    if (!QTest::qWaitFor(shown, 20000))
        return 3;
    if (certificateCover(engine) && QByteArray(argv[3]) == "proceed") {
        button(certificateCover(engine), QStringLiteral("Continue"))->click();
        if (!QTest::qWaitFor([engine] { return engine->LocationName() == SecureServer::kTitle; }, 20000))
            return 4;
    }
    fputs(engine->LocationName() == SecureServer::kTitle ? "loaded\n" : "refused\n", stdout);
    return 0;
}

} // namespace

class TestPageErrors : public QObject
{
    Q_OBJECT

    PageFolder m_files;

private slots:
    // The killed page shows our page and its tab says so; the other page,
    // in a renderer of its own, and the window go on; Reload brings it back.
    void aKilledRendererShowsOurPageWithReload()
    {
        DownloadServer server;
        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *victim = pages.ActiveEngine();
        QVERIFY(EngineWaits::loadAndWait(*victim, m_files.write("victim.html", "Victim")));
        pages.NewPage();
        TBrowserHost *other = pages.ActiveEngine();
        QVERIFY(EngineWaits::loadAndWait(*other, server.pageUrl()));
        QVERIFY(other->page()->renderProcessPid() != victim->page()->renderProcessPid());

        QVERIFY(killRenderer(victim));
        QTRY_VERIFY(crashCover(victim));
        QCOMPARE(w->tabStrip()->tabText(0).trimmed(), RendererCrash::troubleLabel() + ": Victim");
        QVERIFY(crashCover(victim)->text().contains("Victim"));
        QCOMPARE(EngineWaits::evaluate(*other, "6 * 7").toInt(), 42);
        QVERIFY(EngineWaits::loadAndWait(*other, m_files.write("after.html", "After")));
        QCOMPARE(EngineWaits::evaluate(*other, "document.title").toString(), QString("After"));

        pages.SelectTab(0);
        pages.ActivatePage();
        QTRY_VERIFY(crashCover(victim)->isVisible());
        QVERIFY(onTop(victim, crashCover(victim)));
        QSignalSpy reloaded(victim, &TWebBrowser::DownloadComplete);
        button(crashCover(victim), "Reload")->click();
        QVERIFY(reloaded.wait(20000));
        QTRY_VERIFY(!crashCover(victim));
        QCOMPARE(EngineWaits::evaluate(*victim, "document.title").toString(), QString("Victim"));
        QCOMPARE(w->tabStrip()->tabText(0).trimmed(), QString("Victim"));
    }

    // Nothing is reloaded without the click: a renderer that dies again and
    // again cannot start a loop; the page counts the crashes instead.
    void aRendererThatDiesAgainDoesNotLoop()
    {
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        QVERIFY(EngineWaits::loadAndWait(*engine, m_files.write("fragile.html", "Fragile")));
        QSignalSpy loads(engine->page(), &QWebEnginePage::loadStarted);
        for (int crash = 1; crash <= 2; ++crash) {
            QVERIFY(killRenderer(engine));
            QTRY_VERIFY(crashCover(engine));
            QTest::qWait(1500);
            QCOMPARE(loads.count(), crash - 1);
            if (crash == 1) {
                QSignalSpy reloaded(engine, &TWebBrowser::DownloadComplete);
                button(crashCover(engine), "Reload")->click();
                QVERIFY(reloaded.wait(20000));
                QTRY_VERIFY(!crashCover(engine));
            }
        }
        QVERIFY(crashCover(engine)->text().contains("2 times"));
    }

    // A self-signed certificate: the page is refused, our page names the host
    // and the error, and only the click on "Continue" loads it; the exception
    // then holds for the rest of the run.
    void aFailingCertificateIsRefusedUntilTheUserContinues()
    {
        SecureServer server;
        QVERIFY(server.isListening());
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        engine->Navigate(server.url());
        QTRY_VERIFY_WITH_TIMEOUT(certificateCover(engine), 20000);
        PageCover *page = certificateCover(engine);
        QVERIFY(page->heading().contains("127.0.0.1"));
        QVERIFY(page->text().contains("not issued by an authority this system trusts"));
        QTRY_VERIFY(w->tabStrip()->tabText(0).contains(CertificateErrors::troubleLabel()));
        QTRY_VERIFY(!engine->Busy());
        QCOMPARE(server.pageRequests(), 0);
        QVERIFY(engine->LocationName() != SecureServer::kTitle);
        QVERIFY(onTop(engine, page));

        QSignalSpy loaded(engine, &TWebBrowser::DownloadComplete);
        button(page, "Continue to 127.0.0.1")->click();
        QTRY_COMPARE_WITH_TIMEOUT(engine->LocationName(), SecureServer::kTitle, 20000);
        QTRY_VERIFY(!certificateCover(engine));
        QCOMPARE(EngineWaits::evaluate(*engine, "document.getElementById('secret').textContent").toString(),
                 QString("Only over a trusted line"));
        QTRY_VERIFY(!w->tabStrip()->tabText(0).contains(CertificateErrors::troubleLabel()));

        // Another page of this run reaches the site without asking again.
        w->pages().NewPage();
        TBrowserHost *second = w->pages().ActiveEngine();
        QVERIFY(EngineWaits::loadAndWait(*second, server.url("/?again")));
        QCOMPARE(second->LocationName(), SecureServer::kTitle);
        QVERIFY(!certificateCover(second));
    }

    // The engine keeps a passed certificate per host: the cover says so, and
    // another port with that certificate loads without asking; another
    // certificate on the host is asked about again.
    void theExceptionCoversTheHostOnEveryPortForThatCertificate()
    {
        SecureServer first;
        SecureServer otherPort(&first);
        SecureServer otherCertificate;
        QVERIFY(first.isListening() && otherPort.isListening() && otherCertificate.isListening());
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        engine->Navigate(first.url());
        QTRY_VERIFY_WITH_TIMEOUT(certificateCover(engine), 20000);
        const QString words = certificateCover(engine)->text();
        QVERIFY2(words.contains("this certificate on 127.0.0.1, on every port of that host, until the program is "
                                "closed"),
                 qPrintable(words));
        button(certificateCover(engine), "Continue to 127.0.0.1")->click();
        QTRY_COMPARE_WITH_TIMEOUT(engine->LocationName(), SecureServer::kTitle, 20000);

        QVERIFY(EngineWaits::loadAndWait(*engine, otherPort.url()));
        QCOMPARE(engine->LocationName(), SecureServer::kTitle);
        QVERIFY(!certificateCover(engine));
        QCOMPARE(otherPort.pageRequests(), 1);

        engine->Navigate(otherCertificate.url());
        QTRY_VERIFY_WITH_TIMEOUT(certificateCover(engine), 20000);
        QCOMPARE(otherCertificate.pageRequests(), 0);
    }

    void goingBackLeavesTheSiteUnvisited()
    {
        SecureServer server;
        QVERIFY(server.isListening());
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        QVERIFY(EngineWaits::loadAndWait(*engine, m_files.write("before.html", "Before")));
        engine->Navigate(server.url());
        QTRY_VERIFY_WITH_TIMEOUT(certificateCover(engine), 20000);
        QTRY_VERIFY(!engine->Busy());
        button(certificateCover(engine), "Go Back")->click();
        QTRY_COMPARE_WITH_TIMEOUT(engine->LocationName(), QString("Before"), 20000);
        QTRY_VERIFY(!certificateCover(engine));
        QTRY_COMPARE(w->tabStrip()->tabText(0).trimmed(), QString("Before"));
        QCOMPARE(server.pageRequests(), 0);
    }

    // A frame from such a site is refused in its place; the page around it,
    // whose own certificate is fine, shows as usual.
    void aFailingFrameLeavesItsPageShown()
    {
        SecureServer server;
        QVERIFY(server.isListening());
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        const QString frame = QString("<iframe src='%1'></iframe>").arg(server.url());
        QVERIFY(EngineWaits::loadAndWait(*engine, m_files.write("framed.html", "Framed", frame)));
        QTest::qWait(500);
        QCOMPARE(engine->LocationName(), QString("Framed"));
        QVERIFY(!certificateCover(engine));
        QCOMPARE(server.pageRequests(), 0);
    }

    // Text from the network goes into our page as text, never as markup.
    void aHostileHostNameStaysText()
    {
        QWidget view;
        PageCover page("<b>heading</b>", "<img src=x onerror=alert(1)>", &view);
        QCOMPARE(page.findChildren<QLabel *>().size(), 2);
        for (QLabel *label : page.findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(page.text(), QString("<img src=x onerror=alert(1)>"));
    }

    // Continuing holds for one run only: the next start refuses the same
    // certificate again.
    void theExceptionIsForgottenWithTheRun()
    {
        SecureServer server;
        QVERIFY(server.isListening());
        QTemporaryDir home; // both runs share their own folders, and not the test's profile
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "BROWSER_TAVEX_HOME"}) {
            const QString folder = home.filePath(QString::fromLatin1(name).toLower());
            QVERIFY(QDir().mkpath(folder));
            environment.insert(name, folder);
        }
        const auto run = [&](const QString &step) {
            QProcess program;
            program.setProcessEnvironment(environment);
            program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            program.start(QCoreApplication::applicationFilePath(), {kRunFlag, server.url(), step});
            // The server answers from this process's event loop: wait in it.
            const bool ended = QTest::qWaitFor([&program] { return program.state() == QProcess::NotRunning; }, 60000);
            if (!ended || program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
                return QByteArray("failed: ") + QByteArray::number(program.exitCode());
            return program.readAllStandardOutput().trimmed();
        };
        QCOMPARE(run("proceed"), QByteArray("loaded"));
        QCOMPARE(run("look"), QByteArray("refused"));
        QCOMPARE(server.pageRequests(), 1);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == kRunFlag)
        return certificateRun(argc, argv);
    prepareTestEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPageErrors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pageerrors.moc"
