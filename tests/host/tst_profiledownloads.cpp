/*
 * Checks that downloads from any TWebBrowser pass through the single ProfileDownloads instance. It
 * emits saveLocationWanted with an offer, reads the path that a connected slot writes into the
 * answer, and then reports the result through downloadFinished, downloadFailed or
 * downloadInterrupted, giving the target and, for failures and interruptions, a reason. A local
 * DownloadServer serves a page of links and the files behind them, and PageFolder supplies target
 * paths. Each test connects its answering slot through answerWith, and the slot is disconnected
 * when the returned object goes out of scope, so answers do not carry into other tests.
 */
#include "host/ProfileDownloads.h"
#include "host/WebBrowser.h"
#include "support/DownloadServer.h"
#include "support/EngineWaits.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

using namespace EngineWaits;

namespace {

// An unreadable or missing file yields an empty array, so the comparison fails instead of the test
// erroring.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// runJavaScript returns before the click has any effect, so results arrive later through signals.
void click(TWebBrowser &engine, const QString &linkId)
{
    engine.page()->runJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(linkId));
}

} // namespace

// Downloads go through the profile's one handler: the answer to its offer
// decides where they are written, and a page's own save goes back to it.
class TestProfileDownloads : public QObject
{
    Q_OBJECT

    PageFolder m_folder;
    DownloadServer m_server;
    // The process-wide instance is shared by every test, so spies are made per test, and downloads
    // left pending stay in its list.
    ProfileDownloads &m_downloads = ProfileDownloads::instance();

    // Answers every offer with path (empty: the user declines) while the
    // returned object lives; the offers seen are collected.
    std::unique_ptr<QObject> answerWith(const QString &path, QList<DownloadOffer> *offers)
    {
        // The context object is the receiver of the connection: destroying it disconnects the
        // lambda.
        auto context = std::make_unique<QObject>();
        connect(&m_downloads, &ProfileDownloads::saveLocationWanted, context.get(),
                [path, offers](const DownloadOffer &offer, DownloadAnswer *answer) {
                    *offers << offer;
                    // asked marks the offer as handled; with an empty path, that is read as the
                    // user declining.
                    answer->asked = true;
                    answer->path = path;
                });
        return context;
    }

private slots:
    // DownloadServer supplies the rows: the link id, the name it should suggest, and the expected
    // bytes.
    void linksToFilesAreSavedWhereTheAnswerSays_data() { DownloadServer::addDownloadRows(); }

    void linksToFilesAreSavedWhereTheAnswerSays()
    {
        QFETCH(QString, link);
        QFETCH(QString, suggested);
        QFETCH(QByteArray, bytes);
        TWebBrowser engine;
        QVERIFY(loadAndWait(engine, m_server.pageUrl()));
        const QString target = m_folder.path("saved-" + link);
        QList<DownloadOffer> offers;
        const auto answering = answerWith(target, &offers);
        QSignalSpy finished(&m_downloads, &ProfileDownloads::downloadFinished);
        QSignalSpy failed(&m_downloads, &ProfileDownloads::downloadFailed);

        click(engine, link);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().at(0).toString(), target);
        QCOMPARE(contents(target), bytes);
        QCOMPARE(offers.size(), 1);
        QCOMPARE(offers.first().suggestedName, suggested);
        // The offer names the engine that started the download.
        QCOMPARE(offers.first().view, &engine);
        QVERIFY(failed.isEmpty());
        QCOMPARE(engine.LocationURL(), m_server.pageUrl()); // the page stays
    }

    void declinedDownloadWritesNothingAndSaysNothing()
    {
        TWebBrowser engine;
        QList<DownloadOffer> offers;
        const auto answering = answerWith(QString(), &offers);
        QSignalSpy finished(&m_downloads, &ProfileDownloads::downloadFinished);
        QSignalSpy failed(&m_downloads, &ProfileDownloads::downloadFailed);
        const QStringList before = QDir(m_folder.root()).entryList(QDir::Files);
        // Navigating straight to a file's address is offered as a download too.
        engine.Navigate(m_server.url("/report.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(offers.size(), 1, 20000);
        // The pause gives a declined download time to emit a signal wrongly; neither signal must
        // fire, and the folder must be unchanged.
        QTest::qWait(300);
        QVERIFY(finished.isEmpty());
        QVERIFY(failed.isEmpty());
        QCOMPARE(QDir(m_folder.root()).entryList(QDir::Files), before);
    }

    void unwritableTargetIsReported()
    {
        TWebBrowser engine;
        // The missing subfolder is not created, so the write fails, and the reason names the path.
        const QString target = m_folder.path("missing/report.txt");
        QList<DownloadOffer> offers;
        const auto answering = answerWith(target, &offers);
        QSignalSpy finished(&m_downloads, &ProfileDownloads::downloadFinished);
        QSignalSpy failed(&m_downloads, &ProfileDownloads::downloadFailed);
        QVERIFY(loadAndWait(engine, m_server.pageUrl()));
        click(engine, "attachment");
        QVERIFY(failed.wait(30000));
        QCOMPARE(failed.first().at(0).toString(), target);
        QVERIFY(failed.first().at(1).toString().contains("missing"));
        QCOMPARE(offers.size(), 1);
        // After a short wait the failure must still have been reported exactly once.
        QTest::qWait(200);
        QCOMPARE(failed.size(), 1);
        QVERIFY(finished.isEmpty());
        QVERIFY(!QFileInfo::exists(target));
    }

    // A transfer the engine gave up on is not over: it waits to be resumed,
    // with the reason, and nothing is under its name.
    void brokenTransferWaitsToBeResumed()
    {
        TWebBrowser engine;
        const QString target = m_folder.path("broken.bin");
        QList<DownloadOffer> offers;
        const auto answering = answerWith(target, &offers);
        QSignalSpy interrupted(&m_downloads, &ProfileDownloads::downloadInterrupted);
        QSignalSpy failed(&m_downloads, &ProfileDownloads::downloadFailed);
        QVERIFY(loadAndWait(engine, m_server.pageUrl()));
        click(engine, "broken");
        QVERIFY(interrupted.wait(30000));
        QCOMPARE(interrupted.first().at(0).toString(), target);
        QVERIFY(!interrupted.first().at(1).toString().isEmpty());
        QVERIFY(!interrupted.first().at(1).toString().contains("cancel")); // no one cancelled it
        QCOMPARE(offers.size(), 1);                                        // retries are not offered again
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(failed.isEmpty());
        // Cancelling leaves no interrupted download waiting in the shared instance for later
        // tests.
        m_downloads.downloads().last()->cancel();
    }

    void downloadNoOneAnswersForFailsWithTheReason()
    {
        TWebBrowser engine;
        QSignalSpy failed(&m_downloads, &ProfileDownloads::downloadFailed);
        // No slot answers here. The failure is keyed by the address, since no target path was ever
        // given.
        engine.Navigate(m_server.url("/data.bin"));
        QVERIFY(failed.wait(20000));
        QCOMPARE(failed.first().at(0).toString(), m_server.url("/data.bin"));
        QVERIFY(failed.first().at(1).toString().contains("no window"));
    }

    // Each engine hears of its own save only, and a save is never offered as a download.
    void pageSavesGoBackToTheirOwnEngine()
    {
        TWebBrowser first;
        TWebBrowser second;
        QVERIFY(loadAndWait(first, m_folder.write("first.html", "First")));
        QVERIFY(loadAndWait(second, m_folder.write("second.html", "Second")));
        QList<DownloadOffer> offers;
        // Any save that wrongly arrived as a download would show up in offers and be sent to
        // "wrong".
        const auto answering = answerWith(m_folder.path("wrong"), &offers);
        QSignalSpy firstSaved(&first, &TWebBrowser::PageSaved);
        QSignalSpy secondSaved(&second, &TWebBrowser::PageSaved);
        first.SavePageAs(m_folder.path("first-copy.mht"), TWebBrowser::PageFormat::Archive);
        second.SavePageAs(m_folder.path("second-copy.html"), TWebBrowser::PageFormat::Complete);
        // The test waits for both saves, then pauses to catch a second PageSaved reaching either
        // engine.
        QTRY_VERIFY_WITH_TIMEOUT(firstSaved.size() == 1 && secondSaved.size() == 1, 20000);
        QTest::qWait(200);
        QCOMPARE(firstSaved.size(), 1);
        QCOMPARE(secondSaved.size(), 1);
        QCOMPARE(firstSaved.first().at(1).toString(), m_folder.path("first-copy.mht"));
        QCOMPARE(secondSaved.first().at(1).toString(), m_folder.path("second-copy.html"));
        // The third argument of PageSaved reports success, and the second is the written path.
        QVERIFY(firstSaved.first().at(2).toBool() && secondSaved.first().at(2).toBool());
        QVERIFY(contents(m_folder.path("first-copy.mht")).contains("First"));
        QVERIFY(contents(m_folder.path("second-copy.html")).contains("Second"));
        QVERIFY(offers.isEmpty());
    }
};

TAVEX_TEST_MAIN(TestProfileDownloads)
#include "tst_profiledownloads.moc"
