/*
 * Tests the downloads window and what the main window does about downloads, using a real browser
 * window and a local DownloadServer. Each test starts a download through download(), which answers
 * the save dialog with a ModalWatcher and waits for ProfileDownloads to announce the new Download.
 * The test then reads the window's cells, buttons and status button while the transfer runs and
 * after it ends. initTestCase sends desktop file opening to OpenedUrls, so the Open and
 * Show-in-folder actions can be checked without a file manager. cleanup cancels every download, so
 * one test's slow transfer never reaches the next test.
 */
#include "app/DownloadCenter.h"
#include "app/DownloadListModel.h"
#include "host/ProfileDownloads.h"
#include "support/BrowserWindowFixture.h"
#include "support/DownloadServer.h"
#include "support/ModalWatcher.h"
#include "support/TestEnvironment.h"
#include "widgets/DownloadsWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

using namespace Fixture;

namespace {

// Three mebibytes, 3145728 bytes. Served through slowUrl, a download of this size stays running
// long enough for its progress, speed and time-left cells to be read before it reaches Done.
constexpr qint64 kSize = 3 * 1024 * 1024;

// Answers the save dialog with path, or as offered when path is empty;
// the offered path is kept in offered.
std::function<void(QWidget *)> saveAs(const QString &path, QString *offered = nullptr)
{
    // The lambda captures path and offered by value. Since offered is a pointer, the caller's
    // string must outlive the dialog.
    return [=](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        if (offered)
            *offered = files->selectedFiles().value(0);
        if (!path.isEmpty())
            files->findChild<QLineEdit *>("fileNameEdit")->setText(path);
        // Calling accept by name acts like pressing the accept button. The dialog then closes with
        // the typed or offered file.
        QMetaObject::invokeMethod(files, "accept");
    };
}

QString cell(const DownloadsWindow &window, int row, int column, int role = Qt::DisplayRole)
{
    // Reads through the view's model, so the text is what the list shows. Passing ProgressRole
    // instead of the display role gives the numeric progress rather than its text.
    return window.list()->model()->index(row, column).data(role).toString();
}

} // namespace

// Collects the addresses the program hands to the desktop to open.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // Kept in the order the desktop was asked to open them. Tests compare the whole list, so it is
    // cleared between steps.
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this slot by name in place of the system handler for file URLs.
    void open(const QUrl &url) { urls << url; }
};

// The downloads window and what the main window does about downloads: the
// list with its progress and buttons, the status bar, the menu command and
// the question before closing on unfinished downloads.
class TestDownloadsWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    DownloadServer m_server;
    // Registered as the file-URL handler for the whole run in initTestCase.
    OpenedUrls m_opened;

    // Sends the window's page to url, answering the save dialog with path;
    // the download once it started.
    Download *download(MainWindow &w, const QString &url, const QString &path, QString *offered = nullptr)
    {
        // The watcher must exist before Navigate, because the save dialog opens as a result of
        // that navigation.
        ModalWatcher watcher;
        watcher.setDialogHandler(saveAs(path, offered));
        // The spy is set up before navigating so the downloadStarted signal cannot be missed.
        QSignalSpy started(&ProfileDownloads::instance(), &ProfileDownloads::downloadStarted);
        w.pages().ActiveEngine()->Navigate(url);
        // Allows 20 seconds. On timeout it returns null, which every caller checks with QVERIFY.
        if (!started.wait(20000))
            return nullptr;
        // The first emission's first argument is taken as this test's download. No other download
        // is started meanwhile.
        return started.first().at(0).value<Download *>();
    }

    // Answers the next question box with Yes or No; its text lands in asked.
    static void answerNextQuestion(bool yes, QString *asked)
    {
        // close() blocks inside the message box's own event loop, so the answer has to come from a
        // timer that ticks inside that loop. The timer has no parent and deletes itself once it
        // has answered a box.
        auto *timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, yes, asked] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Ticks that find no message box yet do nothing and wait for the next 20 ms tick.
            if (!box)
                return;
            *asked = box->text();
            // button() returns null when the box lacks the requested button. So this expects a
            // Yes/No question.
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            timer->deleteLater();
        });
        timer->start(20);
    }

private slots:
    // For the whole run, file URLs go to m_opened.open instead of the desktop.
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open"); }

    void cleanup()
    {
        // Cancelling every download removes leftover transfers, so they cannot add rows or
        // status-bar counts to the next test.
        for (Download *download : ProfileDownloads::instance().downloads())
            download->cancel();
        m_opened.urls.clear();
    }

    void downloadShowsInTheWindowAndTheStatusBar()
    {
        auto w = window();
        DownloadsWindow *list = w->downloads().window();
        QToolButton *status = w->downloads().statusButton();
        // Both the window and the status button stay hidden until a download starts.
        QVERIFY(!list->isVisible());
        QVERIFY(!status->isVisible());
        QString offered;
        const QString target = m_files.filePath("shown.bin");
        Download *shown = download(*w, m_server.slowUrl("shown.bin", kSize), target, &offered);
        QVERIFY(shown);
        // The dialog started in the desktop's download folder.
        QCOMPARE(QFileInfo(offered).absolutePath(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        QCOMPARE(QFileInfo(offered).fileName(), QString("shown.bin"));

        // The window opens by itself when the download starts, with the new row selected.
        QTRY_VERIFY(list->isVisible());
        const int row = w->downloads().model()->rowOf(shown);
        QCOMPARE(list->currentRow(), row);
        QCOMPARE(cell(*list, row, DownloadsWindow::NameColumn), QString("shown.bin"));
        // Retried because the size is known only once the response arrives. It is formatted by the
        // default locale, as the list formats it.
        QTRY_COMPARE(cell(*list, row, DownloadsWindow::SizeColumn), QLocale().formattedDataSize(kSize));
        QTRY_VERIFY(cell(*list, row, DownloadsWindow::ProgressColumn, DownloadsWindow::ProgressRole).toInt() > 0);
        // A running row shows a speed ending in "/s" and a time left containing a colon.
        QTRY_VERIFY(cell(*list, row, DownloadsWindow::SpeedColumn).endsWith("/s"));
        QTRY_VERIFY(cell(*list, row, DownloadsWindow::TimeLeftColumn).contains(':'));
        QTRY_VERIFY(status->isVisible());
        QCOMPARE(status->text(), QString("Downloading 1 file"));
        // Open stays disabled until the file is complete.
        QVERIFY(!list->openButton()->isEnabled());

        // Allows up to 30 seconds for the slow server to deliver all 3 MiB.
        QTRY_COMPARE_WITH_TIMEOUT(cell(*list, row, DownloadsWindow::ProgressColumn), QString("Done"), 30000);
        QTRY_VERIFY(!status->isVisible());
        // Once done, the speed cell is cleared and the status button hides.
        QCOMPARE(cell(*list, row, DownloadsWindow::SpeedColumn), QString());
        QVERIFY(list->openButton()->isEnabled());
        list->openButton()->click();
        list->showInFolderButton()->click(); // no file manager on the test's bus: the folder opens
        // Open hands over the file's own URL, then Show in folder hands over the folder's URL, in
        // that order.
        QTRY_COMPARE(m_opened.urls, (QList<QUrl>{QUrl::fromLocalFile(target), QUrl::fromLocalFile(m_files.path())}));

        // A file moved away since is not handed to the desktop: the user is told.
        QVERIFY(QFile::remove(target));
        m_opened.urls.clear();
        ModalWatcher watcher;
        list->openButton()->click();
        // Exactly one message is shown, and it names the missing path, not a shortened one.
        QTRY_COMPARE(watcher.messages().size(), 1);
        QVERIFY2(watcher.messages().first().contains(target), qPrintable(watcher.messages().first()));
        QVERIFY(m_opened.urls.isEmpty());
    }

    // The dialog's name is free: a finished download of that name is kept.
    void dialogOffersAFreeName()
    {
        auto w = window();
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // The desktop download folder may not exist yet in the test environment, so it is created
        // before report.txt is written there.
        QVERIFY(QDir().mkpath(folder));
        QFile earlier(QDir(folder).filePath("report.txt"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        QString offered;
        // An empty path accepts the dialog with whatever name it offers.
        Download *again = download(*w, m_server.url("/report.txt"), QString(), &offered);
        QVERIFY(again);
        // report.txt already exists, so the offered name gets " (2)" before the extension:
        // report.txt becomes report (2).txt.
        QCOMPARE(offered, QDir(folder).filePath("report (2).txt"));
        QTRY_COMPARE_WITH_TIMEOUT(again->state(), Download::State::Finished, 20000);
        QCOMPARE(again->path(), offered);
        QFile first(earlier.fileName());
        QVERIFY(first.open(QIODevice::ReadOnly));
        // The earlier file still holds its own content, so it was not overwritten.
        QCOMPARE(first.readAll(), QByteArray("earlier"));
    }

    void buttonsActOnTheChosenDownload()
    {
        auto w = window();
        DownloadsWindow *list = w->downloads().window();
        const QString target = m_files.filePath("buttons.bin");
        Download *chosen = download(*w, m_server.slowUrl("buttons.bin", kSize), target);
        QVERIFY(chosen);
        QTRY_COMPARE(list->currentRow(), w->downloads().model()->rowOf(chosen));
        // Waits until bytes arrive, so Pause acts on a transfer that is really running.
        QTRY_VERIFY(chosen->receivedBytes() > 0);
        QPushButton *pauseResume = list->pauseResumeButton();
        // The ampersand marks the button's mnemonic, and the text switches between Pause and
        // Resume with the state.
        QCOMPARE(pauseResume->text(), QString("&Pause"));
        pauseResume->click();
        QTRY_COMPARE(chosen->state(), Download::State::Paused);
        QTRY_COMPARE(pauseResume->text(), QString("&Resume"));
        // While paused, the status button's text counts the download as waiting.
        QTRY_VERIFY(w->downloads().statusButton()->text().contains("waiting"));
        pauseResume->click();
        QTRY_COMPARE(chosen->state(), Download::State::Running);
        QTRY_COMPARE(pauseResume->text(), QString("&Pause"));
        list->cancelButton()->click();
        // Cancel changes the state at once, so no retry is needed. The cell and buttons catch up
        // later.
        QCOMPARE(chosen->state(), Download::State::Cancelled);
        QTRY_COMPARE(cell(*list, list->currentRow(), DownloadsWindow::ProgressColumn), QString("Cancelled"));
        QTRY_VERIFY(!list->cancelButton()->isEnabled());
        // Cancelling deletes both the target file and its partial file.
        QTRY_VERIFY(!QFileInfo::exists(target) && !QFileInfo::exists(chosen->partPath()));

        // Clear removes ended rows. At least the cancelled row goes, so the count drops and rowOf
        // reports -1 for that download.
        const int rows = list->list()->model()->rowCount();
        list->clearButton()->click();
        QVERIFY(list->list()->model()->rowCount() < rows);
        QCOMPARE(w->downloads().model()->rowOf(chosen), -1);
    }

    void menuCommandShowsTheWindow()
    {
        auto w = window();
        QAction *command = w->menu().mniDownloads;
        // The command has its own shortcut.
        QCOMPARE(command->shortcut(), QKeySequence("Ctrl+Shift+Y"));
        QVERIFY(w->actions().contains(command)); // works with the menu bar hidden too
        DownloadsWindow *list = w->downloads().window();
        QVERIFY(!list->isVisible());
        // The window starts hidden and appears when the command is triggered.
        command->trigger();
        QTRY_VERIFY(list->isVisible());
    }

    void closingAsksWhileDownloadsRun()
    {
        auto w = window();
        const QString target = m_files.filePath("closing.bin");
        // At 40 MiB the download is still running through both close attempts.
        Download *running = download(*w, m_server.slowUrl("closing.bin", 40 * 1024 * 1024), target);
        QVERIFY(running);
        QString asked;
        // Must be armed before close(), which blocks while the question is shown.
        answerNextQuestion(false, &asked);
        w->close();
        // The question says downloads are not finished. Answering No keeps both the window and the
        // download.
        QVERIFY(asked.contains("not finished"));
        QVERIFY(w->isVisible());
        QVERIFY(running->isActive());

        // Answering Yes closes the window and cancels the unfinished download. Its target and
        // partial files are then removed.
        answerNextQuestion(true, &asked);
        w->close();
        QVERIFY(!w->isVisible());
        QCOMPARE(running->state(), Download::State::Cancelled);
        QTRY_VERIFY(!QFileInfo::exists(target) && !QFileInfo::exists(running->partPath()));
    }
};

TAVEX_TEST_MAIN(TestDownloadsWindow)
#include "tst_downloadswindow.moc"
