#include "app/DownloadCenter.h"
#include "app/StatusPanels.h"
#include "platform/HistoryStore.h"
#include "support/BrowserWindowFixture.h"
#include "support/DownloadServer.h"
#include "support/EngineWaits.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"
#include "widgets/DownloadsWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using namespace Fixture;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers a file dialog as a user would: a filter picked, the name typed.
std::function<void(QWidget *)> typeInto(const QString &path, int filter = -1, QString *offered = nullptr)
{
    return [=](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        if (offered)
            *offered = files->selectedFiles().value(0);
        if (filter >= 0)
            files->selectNameFilter(files->nameFilters().at(filter));
        files->findChild<QLineEdit *>("fileNameEdit")->setText(path);
        QMetaObject::invokeMethod(files, "accept");
    };
}

} // namespace

// What a window writes to disk for the user: pages saved with Save As,
// downloads, and the history of the pages it shows.
class TestWindowFiles : public QObject
{
    Q_OBJECT

    PageFolder m_files;
    DownloadServer m_server;

    QStringList written() const
    {
        return QDir(m_files.root()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

private slots:
    void saveAsWritesTheChosenFileAndFormat_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QByteArray>("mark"); // what only that format holds
        QTest::newRow("complete page") << "saved.html" << 0 << QByteArray("<!DOCTYPE html>");
        QTest::newRow("archive filter") << "chosen.html" << 1 << QByteArray("MIME-Version");
        QTest::newRow("archive by name") << "typed.mht" << 0 << QByteArray("MIME-Version");
    }

    void saveAsWritesTheChosenFileAndFormat()
    {
        QFETCH(QString, fileName);
        QFETCH(int, filter);
        QFETCH(QByteArray, mark);
        auto w = window();
        QVERIFY(w->files().OpenAddress(m_files.write("tosave.html", "To Save", "<p>content to keep</p>")));
        QVERIFY(loaded(w->pages().ActiveEngine()));
        const QString target = m_files.path(fileName);
        ModalWatcher watcher;
        watcher.setDialogHandler(typeInto(target, filter));
        w->files().SavePageAs(w->pages().ActiveTabIndex());
        QCOMPARE(watcher.dialogCount(), 1);
        // The archive is written quoted-printable; the page's title reads the same in both.
        QTRY_VERIFY_WITH_TIMEOUT(contents(target).contains(mark) && contents(target).contains("To Save"), 20000);
        QVERIFY(watcher.messages().isEmpty());
    }

    // Picking the archive kind in the dialog changes the offered name's
    // extension with it: an archive is not saved as ".html".
    void theOfferedNameFollowsTheKindChosen()
    {
        auto w = window();
        QVERIFY(w->files().OpenAddress(m_files.write("kind.html", "Kind", "<p>kind of file</p>")));
        QVERIFY(loaded(w->pages().ActiveEngine()));
        QString offered;
        ModalWatcher watcher;
        watcher.setDialogHandler([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            files->setDirectory(m_files.root());
            files->selectFile("Kind.html");
            QTest::keyClick(files->findChild<QComboBox *>("fileTypeCombo"), Qt::Key_Down); // as a user picks it
            offered = files->selectedFiles().value(0);
            QMetaObject::invokeMethod(files, "accept");
        });
        w->files().SavePageAs(w->pages().ActiveTabIndex());
        QCOMPARE(QFileInfo(offered).fileName(), QString("Kind.mhtml"));
        QTRY_VERIFY_WITH_TIMEOUT(contents(m_files.path("Kind.mhtml")).contains("MIME-Version"), 20000);
        QVERIFY(!QFile::exists(m_files.path("Kind.html")));
    }

    void cancelledSaveAsWritesNothing()
    {
        auto w = window();
        QVERIFY(w->files().OpenAddress(m_files.write("kept.html", "Kept")));
        QVERIFY(loaded(w->pages().ActiveEngine()));
        const QStringList before = written();
        ModalWatcher watcher; // rejects the dialog
        w->files().SavePageAs(w->pages().ActiveTabIndex());
        QCOMPARE(watcher.dialogCount(), 1);
        QTest::qWait(500);
        QCOMPARE(written(), before);
        QVERIFY(watcher.messages().isEmpty());
    }

    void failedSaveAsIsReported()
    {
        auto w = window();
        QVERIFY(w->files().OpenAddress(m_files.write("unsaved.html", "Unsaved")));
        QVERIFY(loaded(w->pages().ActiveEngine()));
        ModalWatcher watcher;
        watcher.setDialogHandler(typeInto(m_files.path("missing/unsaved.mht")));
        w->files().SavePageAs(w->pages().ActiveTabIndex());
        QTRY_COMPARE_WITH_TIMEOUT(watcher.messages().size(), 1, 20000);
        QVERIFY(watcher.messages().first().contains("could not be saved"));
        QVERIFY(watcher.messages().first().contains("missing"));
    }

    void downloadLinksAskWhereAndSave_data() { DownloadServer::addDownloadRows(); }

    void downloadLinksAskWhereAndSave()
    {
        QFETCH(QString, link);
        QFETCH(QString, suggested);
        QFETCH(QByteArray, bytes);
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        QVERIFY(w->files().OpenAddress(m_server.pageUrl()));
        QVERIFY(loaded(engine));
        const QString target = m_files.path("downloaded-" + suggested);
        QString offered;
        ModalWatcher watcher;
        watcher.setDialogHandler(typeInto(target, -1, &offered));
        QVERIFY(EngineWaits::clickElement(*engine, link));
        QTRY_COMPARE_WITH_TIMEOUT(contents(target), bytes, 20000);
        QCOMPARE(watcher.dialogCount(), 1);
        QCOMPARE(QFileInfo(offered).fileName(), suggested);
        QTRY_COMPARE(w->statusPanels()->text(0), "Downloaded " + target);
        QVERIFY(watcher.messages().isEmpty());
        QCOMPARE(engine->LocationURL(), m_server.pageUrl());
    }

    void cancelledDownloadWritesNothingAndSaysNothing()
    {
        auto w = window();
        const QStringList before = written();
        ModalWatcher watcher; // rejects the dialog
        w->pages().ActiveEngine()->Navigate(m_server.url("/report.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(watcher.dialogCount(), 1, 20000);
        QTest::qWait(500);
        QCOMPARE(written(), before);
        QVERIFY(watcher.messages().isEmpty());
    }

    // A transfer that broke off is not a failure to announce in a box: the
    // downloads window shows it, waiting to be resumed, and the status text says so.
    void brokenDownloadWaitsInTheDownloadsWindow()
    {
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        QVERIFY(w->files().OpenAddress(m_server.pageUrl()));
        QVERIFY(loaded(engine));
        const QString target = m_files.path("broken.bin");
        ModalWatcher watcher;
        watcher.setDialogHandler(typeInto(target));
        QVERIFY(EngineWaits::clickElement(*engine, "broken"));
        DownloadsWindow *list = w->downloads().window();
        QTRY_VERIFY_WITH_TIMEOUT(list->list()
                                     ->currentIndex()
                                     .siblingAtColumn(DownloadsWindow::ProgressColumn)
                                     .data()
                                     .toString()
                                     .startsWith("Interrupted: "),
                                 30000);
        QVERIFY(list->isVisible());
        QTRY_COMPARE(list->pauseResumeButton()->text(), QString("&Resume"));
        QVERIFY(w->statusPanels()->text(0).startsWith("Download interrupted: " + target));
        QVERIFY(watcher.messages().isEmpty());
        QVERIFY(!QFileInfo::exists(target));
        list->cancelButton()->click();
    }

    void everyPageRecordsIntoTheUsersHistory()
    {
        auto w = window();
        const qint64 before = HistoryStore::user().visitCount();
        QVERIFY(w->files().OpenAddress(m_files.write("first.html", "First")));
        QVERIFY(loaded(w->pages().ActiveEngine()));
        w->pages().NewPage();
        QVERIFY(w->files().OpenAddress(m_files.write("second.html", "Second")));
        QVERIFY(loaded(w->pages().ActiveEngine()));
        QCOMPARE(w->pages().PageCount(), 2);
        QTRY_COMPARE(HistoryStore::user().visitCount(), before + 2);
    }
};

TAVEX_TEST_MAIN(TestWindowFiles)
#include "tst_windowfiles.moc"
