#include "app/DownloadPrompts.h"
#include "host/ProfileDownloads.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/ModalWatcher.h"
#include "support/TestEnvironment.h"
#include "widgets/NoticeBar.h"

#include <QDir>
#include <QFileDialog>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Fixture;

namespace {

// A page of one big link to a file, on 127.0.0.1; what the link, the file's
// headers and the page's script say is set by each test.
class HostileServer
{
public:
    QByteArray disposition; // the file's Content-Disposition, none when empty
    QString attribute;      // the link's download attribute, none when null
    QString script;         // run by the page
    QByteArray body = "#!/bin/sh\necho hello\n";

    HostileServer()
    {
        m_http.route("/page", [this] {
            const QString download =
                attribute.isNull() ? QString() : QStringLiteral(" download=\"%1\"").arg(attribute.toHtmlEscaped());
            return QHttpServerResponse(
                "text/html", QStringLiteral("<html><head><title>Files</title></head><body style='margin:0'>"
                                            "<a id='link' href='/file'%1 style='display:block;width:400px;"
                                            "height:200px;background:#ccc'>file</a><script>%2</script></body></html>")
                                 .arg(download, script)
                                 .toUtf8());
        });
        m_http.route("/file", [this] {
            QHttpServerResponse response("application/octet-stream", body);
            if (!disposition.isEmpty())
                response.setHeader("Content-Disposition", disposition);
            return response;
        });
        m_port = m_http.listen(QHostAddress::LocalHost);
    }

    QString pageUrl() const { return QStringLiteral("http://127.0.0.1:%1/page").arg(m_port); }

private:
    QHttpServer m_http;
    quint16 m_port = 0;
};

// What a save dialog showed: the name in its field and the folder it was in.
struct Shown
{
    QString name;
    QString folder;
};

// Records each save dialog, then closes it with Escape, or accepts it with
// path typed in the field (as offered when path is empty).
std::function<void(QWidget *)> answerDialog(QList<Shown> *shown, std::optional<QString> path = std::nullopt)
{
    return [=](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        auto *field = files->findChild<QLineEdit *>("fileNameEdit");
        *shown << Shown{field->text(), files->directory().absolutePath()};
        if (!path) {
            QTest::keyClick(field, Qt::Key_Escape);
            return;
        }
        if (!path->isEmpty())
            field->setText(*path);
        QTest::keyClick(field, Qt::Key_Return);
    };
}

// The user's own click in the middle of the page's link.
void clickLink(TBrowserHost *engine)
{
    QWidget *page = engine->focusProxy() ? engine->focusProxy() : engine;
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(200, 100));
}

QList<NoticeBar *> downloadBars(const MainWindow &w)
{
    QList<NoticeBar *> found;
    for (NoticeBar *bar : w.notices()->bars())
        if (bar->objectName() == QLatin1String("DownloadNotice"))
            found << bar;
    return found;
}

QPushButton *barButton(NoticeBar *bar, const QString &text)
{
    for (QPushButton *button : bar->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

QString downloadFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

} // namespace

// The save dialog for downloads: a server names a file, never a folder; a
// file the desktop would run is saved only after a warning, and never with
// an execute bit; a page cannot hold the user in save dialogs.
class TestDownloadPrompts : public QObject
{
    Q_OBJECT

    HostileServer m_server;
    QTemporaryDir m_files;

    // Loads the server's page in the window's page, ready for the user's click.
    TBrowserHost *loadPage(MainWindow &w)
    {
        TBrowserHost *engine = w.pages().ActiveEngine();
        engine->Navigate(m_server.pageUrl());
        if (!loaded(engine))
            return nullptr;
        // The engine hit-tests a click only once it has drawn the page.
        EngineWaits::evaluate(*engine, "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))");
        return engine;
    }

private slots:
    void cleanup()
    {
        for (Download *download : ProfileDownloads::instance().downloads())
            download->cancel();
        m_server.disposition.clear();
        m_server.attribute = QString();
        m_server.script.clear();
    }

    void serverNamesAFileNeverAFolder_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("offered");
        QTest::newRow("parent folders") << QByteArray("attachment; filename=\"../.config/autostart/evil.desktop\"")
                                        << QString() << "evil.desktop";
        QTest::newRow("encoded parent folders")
            << QByteArray("attachment; filename*=UTF-8''..%2F..%2Fx") << QString() << "x";
        QTest::newRow("absolute path") << QByteArray("attachment; filename=\"/etc/cron.d/job\"") << QString() << "job";
        QTest::newRow("backslashes") << QByteArray("attachment; filename=\"..\\\\..\\\\start.bat\"") << QString()
                                     << "start.bat";
        QTest::newRow("right-to-left override")
            << QByteArray("attachment; filename*=UTF-8''invoice%E2%80%AEfdp.exe") << QString() << "invoicefdp.exe";
        QTest::newRow("zero-width space")
            << QByteArray("attachment; filename*=UTF-8''re%E2%80%8Bport.pdf") << QString() << "report.pdf";
        QTest::newRow("Hangul filler after the extension")
            << QByteArray("attachment; filename*=UTF-8''evil.desktop%E3%85%A4") << QString() << "evil.desktop";
        QTest::newRow("hidden file") << QByteArray("attachment; filename=\".bashrc\"") << QString() << "bashrc";
        QTest::newRow("download attribute with parent folders") << QByteArray() << "../../x"
                                                                << "x";
        QTest::newRow("download attribute with a home path") << QByteArray() << "/root/.config/autostart/run.desktop"
                                                             << "run.desktop";
    }

    // The user clicks a link; the dialog offers a plain name in the folder
    // the user last chose, whatever the server or the link said.
    void serverNamesAFileNeverAFolder()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, attribute);
        QFETCH(QString, offered);
        m_server.disposition = disposition;
        m_server.attribute = attribute;
        auto w = window();
        TBrowserHost *engine = loadPage(*w);
        QVERIFY(engine);
        ModalWatcher watcher;
        QList<Shown> shown;
        watcher.setDialogHandler(answerDialog(&shown));
        clickLink(engine);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 20000);
        QCOMPARE(shown.first().name, offered);
        QCOMPARE(shown.first().folder, QDir(downloadFolder()).absolutePath());
        QVERIFY(downloadBars(*w).isEmpty());
    }

    // Enter takes the offered name into the folder the user last chose; the
    // next dialog opens where the user saved by hand.
    void folderFollowsOnlyTheUsersChoice()
    {
        m_server.disposition = "attachment; filename=\"../../.config/autostart/notes.txt\"";
        m_server.body = "notes";
        auto w = window();
        TBrowserHost *engine = loadPage(*w);
        QVERIFY(engine);
        ModalWatcher watcher;
        QList<Shown> shown;
        watcher.setDialogHandler(answerDialog(&shown, QString()));
        QSignalSpy finished(&ProfileDownloads::instance(), &ProfileDownloads::downloadFinished);
        clickLink(engine);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().at(0).toString(), QDir(downloadFolder()).filePath("notes.txt"));
        QVERIFY(!QFileInfo::exists(QDir::home().filePath(".config/autostart/notes.txt")));

        const QString byHand = m_files.filePath("chosen.txt");
        watcher.setDialogHandler(answerDialog(&shown, byHand));
        clickLink(engine);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.last().at(0).toString(), byHand);
        watcher.setDialogHandler(answerDialog(&shown));
        clickLink(engine);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 3, 20000);
        QCOMPARE(shown.last().folder, QDir(m_files.path()).absolutePath());
        QCOMPARE(shown.last().name, QString("notes.txt"));
    }

    // A name cut to the most a file name holds is saved under that name,
    // although its part file needs a longer one.
    void longestNameIsSaved()
    {
        const QString name = QString(300, 'a') + ".txt";
        m_server.disposition = "attachment; filename=\"" + name.toUtf8() + '"';
        m_server.body = "long";
        auto w = window();
        TBrowserHost *engine = loadPage(*w);
        QVERIFY(engine);
        ModalWatcher watcher;
        QList<Shown> shown;
        watcher.setDialogHandler(answerDialog(&shown, QString()));
        QSignalSpy finished(&ProfileDownloads::instance(), &ProfileDownloads::downloadFinished);
        clickLink(engine);
        QVERIFY(finished.wait(20000));
        const QString offered = QString(251, 'a') + ".txt";
        QCOMPARE(shown.first().name, offered);
        QCOMPARE(finished.first().at(0).toString(), QDir(downloadFolder()).filePath(offered));
        QVERIFY(watcher.messages().isEmpty());
        QFile file(QDir(downloadFolder()).filePath(offered));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("long"));
    }

    // Links planted in the download folder under the name offered and its
    // part file's name are never written through.
    void plantedLinksAreNotFollowed()
    {
        m_server.disposition = "attachment; filename=\"planted.txt\"";
        m_server.body = "downloaded";
        const QDir folder(downloadFolder());
        QVERIFY(folder.mkpath("."));
        const QString victim = m_files.filePath("victim");
        const QString missing = m_files.filePath("missing");
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("victim");
        }
        const QStringList planted{folder.filePath("planted.txt"), folder.filePath("planted.txt.part")};
        for (const QString &link : planted)
            QFile::remove(link);
        QVERIFY(QFile::link(victim, planted.at(0)));
        QVERIFY(QFile::link(missing, planted.at(1)));
        auto w = window();
        TBrowserHost *engine = loadPage(*w);
        QVERIFY(engine);
        ModalWatcher watcher;
        QList<Shown> shown;
        watcher.setDialogHandler(answerDialog(&shown, QString()));
        QSignalSpy finished(&ProfileDownloads::instance(), &ProfileDownloads::downloadFinished);
        clickLink(engine);
        QVERIFY(finished.wait(20000));
        const QString saved = finished.first().at(0).toString();
        QVERIFY(!planted.contains(saved));
        QVERIFY(!QFileInfo(saved).isSymLink());
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("victim"));
        QVERIFY(!QFileInfo::exists(missing));
        for (const QString &link : planted)
            QFile::remove(link);
        QFile::remove(saved);
    }

    void runnableFileIsSavedOnlyAfterAWarning_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warning"); // empty: none
        QTest::addColumn<bool>("yes");
        QTest::newRow("shell script, saved") << "setup.sh"
                                             << "\u201csetup.sh\u201d is a shell script" << true;
        QTest::newRow("desktop launcher, refused") << "evil.desktop"
                                                   << "\u201cevil.desktop\u201d is a desktop launcher" << false;
        QTest::newRow("launcher behind a text extension") << "evil.desktop.txt" << QString() << true;
        QTest::newRow("markup in the name")
            << "<span style='font-size:1px'>setup.sh"
            << "\u201c<span style='font-size:1px'>setup.sh\u201d is a shell script" << false;
        QTest::newRow("launcher with a trailing dot") << "evil.desktop."
                                                      << "\u201cevil.desktop.\u201d is a desktop launcher" << false;
    }

    void runnableFileIsSavedOnlyAfterAWarning()
    {
        QFETCH(QString, name);
        QFETCH(QString, warning);
        QFETCH(bool, yes);
        m_server.disposition = "attachment; filename=\"" + name.toUtf8() + '"';
        m_server.body = "#!/bin/sh\necho hello\n";
        auto w = window();
        TBrowserHost *engine = loadPage(*w);
        QVERIFY(engine);
        ModalWatcher watcher;
        watcher.setBoxAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        QList<Shown> shown;
        const QString target = m_files.filePath(name);
        watcher.setDialogHandler(answerDialog(&shown, target));
        QSignalSpy finished(&ProfileDownloads::instance(), &ProfileDownloads::downloadFinished);
        clickLink(engine);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 20000);
        // A small file may be saved while the dialog is still being waited
        // for: what came already counts.
        if (warning.isEmpty()) {
            QVERIFY(!finished.isEmpty() || finished.wait(20000));
            QVERIFY(watcher.messages().isEmpty());
        } else {
            QTRY_COMPARE(watcher.messages().size(), 1);
            QVERIFY2(watcher.messages().first().startsWith(warning), qPrintable(watcher.messages().first()));
            QCOMPARE(!finished.isEmpty() || finished.wait(yes ? 20000 : 1000), yes);
        }
        QCOMPARE(QFileInfo::exists(target), yes);
        if (!yes)
            return;
        struct stat written;
        QCOMPARE(stat(QFile::encodeName(target).constData(), &written), 0);
        QCOMPARE(written.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH), 0u);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_server.body);
    }

    // A page clicking a download link by script every 700 ms gets at most
    // one dialog (right after the user sent it there), none after Escape:
    // one bar instead, that counts.
    void pageCannotFloodSaveDialogs()
    {
        m_server.disposition = "attachment; filename=\"flood.bin\"";
        m_server.script = "setInterval(() => document.getElementById('link').click(), 700);";
        auto w = window();
        ModalWatcher watcher;
        QList<Shown> shown;
        watcher.setDialogHandler(answerDialog(&shown));
        TBrowserHost *engine = w->pages().ActiveEngine();
        engine->Navigate(m_server.pageUrl());
        QTRY_VERIFY_WITH_TIMEOUT(downloadBars(*w).size() == 1, 20000);
        NoticeBar *bar = downloadBars(*w).first();
        QTRY_VERIFY_WITH_TIMEOUT(bar->text().contains(" 4 downloads"), 20000);
        QVERIFY(shown.size() <= 1);
        QCOMPARE(downloadBars(*w).size(), 1);
        QVERIFY(bar->isVisible());
        QVERIFY2(bar->text().contains("127.0.0.1") && bar->text().contains("\u201cflood.bin\u201d"),
                 qPrintable(bar->text()));
        QVERIFY(!QFile::exists(QDir(downloadFolder()).filePath("flood.bin")));

        // "Save…" is the user's word: one dialog, for that file.
        const qsizetype before = shown.size();
        barButton(bar, "&Save\u2026")->click();
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), before + 1, 20000);
        QCOMPARE(shown.last().name, QString("flood.bin"));
        // The page goes on asking: a bar again, and no dialog.
        QTRY_VERIFY_WITH_TIMEOUT(downloadBars(*w).size() == 1, 20000);
        bar = downloadBars(*w).first();
        barButton(bar, "&Dismiss")->click();
        QTRY_VERIFY(downloadBars(*w).isEmpty());
        QTest::qWait(2500);
        QVERIFY(downloadBars(*w).isEmpty());
        QCOMPARE(shown.size(), before + 1);
        QCOMPARE(watcher.dialogCount(), int(before + 1));
    }

    // The user clicks in a page and turns to another tab; the first page's
    // download a moment later is told in its bar, not in a dialog over the
    // page now in front.
    void pageBehindOthersGetsNoDialog()
    {
        m_server.disposition = "attachment; filename=\"later.bin\"";
        m_server.script = "const link = document.getElementById('link');"
                          "link.addEventListener('click', e => { e.preventDefault();"
                          " setTimeout(() => link.click(), 1500); }, {once: true});";
        auto w = window();
        TBrowserHost *engine = loadPage(*w);
        QVERIFY(engine);
        ModalWatcher watcher;
        clickLink(engine);
        w->pages().NewPage();
        QTRY_VERIFY_WITH_TIMEOUT(w->notices()->bars().size() == 1, 20000);
        QCOMPARE(watcher.dialogCount(), 0);
        NoticeBar *bar = downloadBars(*w).constFirst();
        QVERIFY(!bar->isVisible());
        w->pages().SelectTab(0);
        w->pages().ActivatePage();
        QTRY_VERIFY(bar->isVisible());
    }

    // With two windows, the page in the second one is told of in its own
    // window, and its dialog is over that window.
    void pageIsToldOfInItsOwnWindow()
    {
        m_server.disposition = "attachment; filename=\"second.bin\"";
        m_server.script = "setInterval(() => document.getElementById('link').click(), 700);";
        auto first = window();
        auto second = window();
        ModalWatcher watcher;
        QList<QWidget *> over;
        watcher.setDialogHandler([&over](QWidget *dialog) {
            over << dialog->parentWidget()->window();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        second->pages().ActiveEngine()->Navigate(m_server.pageUrl());
        QTRY_VERIFY_WITH_TIMEOUT(downloadBars(*first).size() + downloadBars(*second).size() == 1, 20000);
        QCOMPARE(downloadBars(*second).size(), 1);
        QVERIFY(downloadBars(*first).isEmpty());
        for (QWidget *window : std::as_const(over))
            QCOMPARE(window, second.get());
    }

    // The bar shows only while its page is in front, and goes with it; the
    // window closes as always.
    void barFollowsItsPage()
    {
        m_server.disposition = "attachment; filename=\"again.bin\"";
        m_server.script = "setInterval(() => document.getElementById('link').click(), 700);";
        auto w = window();
        ModalWatcher watcher;
        QList<Shown> shown;
        watcher.setDialogHandler(answerDialog(&shown));
        PageList &pages = w->pages();
        pages.ActiveEngine()->Navigate(m_server.pageUrl());
        QTRY_VERIFY_WITH_TIMEOUT(downloadBars(*w).size() == 1, 20000);
        QPointer<NoticeBar> bar = downloadBars(*w).first();
        QTRY_VERIFY(bar->isVisible());
        pages.NewPage();
        QTRY_VERIFY(!bar->isVisible());
        pages.SelectTab(0);
        pages.ActivatePage();
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(pages.ClosePage(0));
        QTRY_VERIFY(bar.isNull());
        QTest::qWait(1500);
        QVERIFY(downloadBars(*w).isEmpty());
        w->close();
        QVERIFY(!w->isVisible());
    }
};

TAVEX_TEST_MAIN(TestDownloadPrompts)
#include "tst_downloadprompts.moc"
