#include "host/Download.h"
#include "host/ProfileDownloads.h"
#include "host/WebBrowser.h"
#include "support/DownloadServer.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

constexpr qint64 kSize = 3 * 1024 * 1024; // about two and a half seconds from the slow server

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool arrivedWhole(const QString &path, qint64 size)
{
    return contents(path) == DownloadServer::slowBytes(size);
}

} // namespace

// A download followed from the chosen place to its end: progress, pause and
// resume, cancel, names already taken, and a transfer that breaks off.
class TestDownloads : public QObject
{
    Q_OBJECT

    PageFolder m_folder;
    DownloadServer m_server;
    ProfileDownloads &m_downloads = ProfileDownloads::instance();

    // Answers every offer with the paths given, one each, while the result lives.
    std::unique_ptr<QObject> answerWith(QStringList paths)
    {
        auto context = std::make_unique<QObject>();
        connect(&m_downloads, &ProfileDownloads::saveLocationWanted, context.get(),
                [paths](const DownloadOffer &, DownloadAnswer *answer) mutable {
                    answer->asked = true;
                    answer->path = paths.isEmpty() ? QString() : paths.takeFirst();
                });
        return context;
    }

    // Starts a slow download in engine answered with path; the download, once it started.
    Download *start(TWebBrowser &engine, const QString &url, const QString &path)
    {
        const auto answering = answerWith({path});
        QSignalSpy started(&m_downloads, &ProfileDownloads::downloadStarted);
        engine.Navigate(url);
        if (!started.wait(20000))
            return nullptr;
        return started.first().at(0).value<Download *>();
    }

    // What the folder holds besides the pages it was given.
    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void slowDownloadReportsProgressAndArrivesWhole()
    {
        TWebBrowser engine;
        const QString target = m_folder.path("whole.bin");
        QSignalSpy progress(&m_downloads, &ProfileDownloads::downloadProgress);
        QSignalSpy finished(&m_downloads, &ProfileDownloads::downloadFinished);
        Download *download = start(engine, m_server.slowUrl("whole.bin", kSize), target);
        QVERIFY(download);
        QCOMPARE(download->path(), target);
        QVERIFY(QTest::qWaitFor([&] { return download->receivedBytes() > 0; }, 10000));
        QTRY_VERIFY(download->bytesPerSecond() > 0);
        QVERIFY(download->secondsLeft() >= 0);
        QVERIFY(!QFileInfo::exists(target)); // nothing under the name until it is complete
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().at(0).toString(), target);
        QVERIFY(arrivedWhole(target, kSize));
        QCOMPARE(download->state(), Download::State::Finished);
        QCOMPARE(download->receivedBytes(), kSize);
        QVERIFY(!QFileInfo::exists(download->partPath()));
        // Reported a little at a time, rising, with the size known.
        QVERIFY(progress.size() > 5);
        qint64 last = -1;
        for (const QList<QVariant> &report : progress) {
            QVERIFY(report.at(1).toLongLong() >= last);
            last = report.at(1).toLongLong();
            QCOMPARE(report.at(2).toLongLong(), kSize);
        }
    }

    void pauseHoldsTheTransferAndResumeFinishesIt()
    {
        TWebBrowser engine;
        const QString target = m_folder.path("paused.bin");
        Download *download = start(engine, m_server.slowUrl("paused.bin", kSize), target);
        QVERIFY(download);
        QVERIFY(QTest::qWaitFor([&] { return download->receivedBytes() > 200000; }, 10000));
        download->pause();
        QTRY_COMPARE(download->state(), Download::State::Paused);
        QTest::qWait(500); // what was on its way when it paused
        const qint64 held = download->receivedBytes();
        QTest::qWait(1000);
        QCOMPARE(download->receivedBytes(), held);
        QVERIFY(held < kSize);
        QCOMPARE(download->bytesPerSecond(), 0.0);
        download->resume();
        QTRY_COMPARE(download->state(), Download::State::Running);
        QTRY_COMPARE_WITH_TIMEOUT(download->state(), Download::State::Finished, 30000);
        QVERIFY(arrivedWhole(target, kSize));
    }

    void cancelLeavesNoFile()
    {
        TWebBrowser engine;
        QTemporaryDir folder;
        const QString target = folder.filePath("cancelled.bin");
        QSignalSpy failed(&m_downloads, &ProfileDownloads::downloadFailed);
        QSignalSpy cancelled(&m_downloads, &ProfileDownloads::downloadCancelled);
        Download *download = start(engine, m_server.slowUrl("cancelled.bin", kSize), target);
        QVERIFY(download);
        QVERIFY(QTest::qWaitFor([&] { return download->receivedBytes() > 200000; }, 10000));
        download->cancel();
        QCOMPARE(download->state(), Download::State::Cancelled);
        QCOMPARE(cancelled.size(), 1);
        QTRY_COMPARE(filesIn(folder.path()), QStringList());
        QTest::qWait(500);
        QCOMPARE(filesIn(folder.path()), QStringList());
        QVERIFY(failed.isEmpty());
    }

    // A name a finished file or a download under way holds is never taken
    // again: decided when a download starts, and again when it ends.
    void sameNameIsNumbered()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath("same.bin");
        TWebBrowser first;
        TWebBrowser second;
        Download *one = start(first, m_server.slowUrl("same.bin", kSize), target);
        QVERIFY(one);
        Download *two = start(second, m_server.slowUrl("same.bin", 100000), target);
        QVERIFY(two);
        QCOMPARE(two->path(), folder.filePath("same (2).bin")); // the name is the first one's
        QTRY_COMPARE_WITH_TIMEOUT(two->state(), Download::State::Finished, 30000);
        QVERIFY(arrivedWhole(two->path(), 100000));

        // Something else takes the first one's name while it runs.
        QVERIFY(one->isActive());
        QFile other(target);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
        other.close();
        QTRY_COMPARE_WITH_TIMEOUT(one->state(), Download::State::Finished, 30000);
        QCOMPARE(one->path(), folder.filePath("same (3).bin"));
        QVERIFY(arrivedWhole(one->path(), kSize));
        QCOMPARE(contents(target), QByteArray("someone else's"));
        QCOMPARE(filesIn(folder.path()), (QStringList{"same (2).bin", "same (3).bin", "same.bin"}));
    }

    // A file the user chose to replace, when asked, is replaced.
    void chosenFileIsReplaced()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath("replace.bin");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        TWebBrowser engine;
        Download *download = start(engine, m_server.slowUrl("replace.bin", 100000), target);
        QVERIFY(download);
        QTRY_COMPARE_WITH_TIMEOUT(download->state(), Download::State::Finished, 30000);
        QCOMPARE(download->path(), target);
        QVERIFY(arrivedWhole(target, 100000));
        QCOMPARE(filesIn(folder.path()), QStringList{"replace.bin"});
    }

    // The server drops the connection partway. The engine retries a few
    // times by itself; when it gives up, the download waits for the user to
    // resume it. Either way it goes on where it stopped.
    void brokenTransferGoesOnWhereItStopped_data()
    {
        QTest::addColumn<bool>("serverStaysDown");
        QTest::newRow("the engine's retry") << false;
        QTest::newRow("the user's resume") << true;
    }

    void brokenTransferGoesOnWhereItStopped()
    {
        QFETCH(bool, serverStaysDown);
        TWebBrowser engine;
        QTemporaryDir folder;
        const QString target = folder.filePath("flaky.bin");
        const qint64 dropAt = 1024 * 1024;
        QSignalSpy interrupted(&m_downloads, &ProfileDownloads::downloadInterrupted);
        QSignalSpy failed(&m_downloads, &ProfileDownloads::downloadFailed);
        m_server.breakSlowTransfers(serverStaysDown);
        Download *download = start(engine, m_server.slowUrl(QTest::currentDataTag(), kSize, dropAt), target);
        QVERIFY(download);
        if (serverStaysDown) {
            QTRY_COMPARE_WITH_TIMEOUT(download->state(), Download::State::Interrupted, 60000);
            QCOMPARE(interrupted.size(), 1);
            QVERIFY(!download->problem().isEmpty());
            QVERIFY(!QFileInfo::exists(target));
            QVERIFY(download->receivedBytes() >= dropAt);
            m_server.breakSlowTransfers(false);
            download->resume();
        }
        QTRY_COMPARE_WITH_TIMEOUT(download->state(), Download::State::Finished, 60000);
        QVERIFY(arrivedWhole(target, kSize));
        QVERIFY(failed.isEmpty());
        // The last request asked for the rest only.
        QCOMPARE(m_server.slowRanges().last(), QStringLiteral("bytes=%1-").arg(dropAt));
    }
};

TAVEX_TEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
