// A FIFO, a device or a folder where a file of the user's belongs is refused
// at once with a message naming it, by every reader of the user's files: a
// FIFO opened for reading would otherwise wait for a writer for ever.
#include "platform/AppFolders.h"
#include "platform/DefaultBrowser.h"
#include "platform/GroupFile.h"
#include "platform/HistoryStore.h"
#include "platform/IconLibrary.h"
#include "platform/InstanceSocket.h"
#include "platform/ProfileFile.h"
#include "platform/RegularFile.h"
#include "platform/SessionFile.h"
#include "platform/ShortcutFiles.h"
#include "platform/UserStore.h"
#include "support/TestEnvironment.h"
#include "widgets/BookmarkFile.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What each reader says about the file at path; empty where it has no way to say.
QString readWith(const QString &reader, const QString &path, const QString &folder)
{
    if (reader == "store")
        return UserStore(path).loadProblem();
    if (reader == "history")
        return HistoryStore(path).loadProblem();
    if (reader == "profile")
        return ProfileFile(path).readProblem();
    if (reader == "shortcut")
        return ShortcutFiles::ReadShortcutUrl(path);
    if (reader == "session") {
        const SessionFile::ReadResult read = SessionFile::read(path);
        return read.status == SessionFile::ReadStatus::Unopenable ? read.problem : QStringLiteral("read");
    }
    if (reader == "group") {
        try {
            GroupFile::readLines(path);
        } catch (const GroupFile::Error &e) {
            return QString::fromStdString(e.what());
        }
        return QStringLiteral("read");
    }
    if (reader == "bookmarks")
        return BookmarkFile::importInto(path, folder + QStringLiteral("/Favorites")).error;
    if (reader == "icons")
        return IconLibrary::load(path).count() ? QStringLiteral("read") : QString();
    if (reader == "mimeapps")
        return DefaultBrowser::makeDefault(QStringLiteral("/usr/bin/browser-tavex"));
    return QStringLiteral("no such reader");
}

} // namespace

class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    void opensOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("opened");
        QTest::newRow("file") << "file" << int(RegularFile::Opened::Yes);
        QTest::newRow("link to a file") << "link" << int(RegularFile::Opened::Yes);
        QTest::newRow("missing") << "missing" << int(RegularFile::Opened::Missing);
        QTest::newRow("dangling link") << "dangling" << int(RegularFile::Opened::Missing);
        QTest::newRow("FIFO") << "fifo" << int(RegularFile::Opened::NotAFile);
        QTest::newRow("link to a FIFO") << "fifo-link" << int(RegularFile::Opened::NotAFile);
        QTest::newRow("folder") << "folder" << int(RegularFile::Opened::NotAFile);
        QTest::newRow("device") << "device" << int(RegularFile::Opened::NotAFile);
        QTest::newRow("unreadable") << "unreadable" << int(RegularFile::Opened::Failed);
    }

    void opensOnlyRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(int, opened);
        QTemporaryDir dir;
        const QString target = dir.filePath("target");
        QString path = dir.filePath("file");
        if (kind == "file" || kind == "link" || kind == "unreadable") {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("contents");
        }
        if (kind == "fifo" || kind == "fifo-link")
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        if (kind == "file" || kind == "fifo" || kind == "unreadable")
            path = target;
        if (kind == "link" || kind == "dangling" || kind == "fifo-link")
            QVERIFY(QFile::link(target, path));
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        if (kind == "device")
            path = "/dev/zero";
        if (kind == "unreadable") {
            QVERIFY(QFile::setPermissions(target, QFileDevice::WriteOwner));
            if (::geteuid() == 0)
                QSKIP("root reads every file");
        }

        QFile file(path);
        QString why;
        QCOMPARE(int(RegularFile::open(file, &why)), opened);
        QCOMPARE(file.isOpen(), opened == int(RegularFile::Opened::Yes));
        if (opened == int(RegularFile::Opened::Yes)) {
            QCOMPARE(file.readAll(), QByteArray("contents"));
        } else if (opened != int(RegularFile::Opened::Missing)) {
            QVERIFY2(why.contains(path), qPrintable(why));
        }
        if (opened == int(RegularFile::Opened::NotAFile))
            QVERIFY2(why.endsWith("is not a file"), qPrintable(why));
    }

    // Each reader of a user's file, with a FIFO in the file's place: it
    // answers at once, says so where it reports problems, and leaves the
    // FIFO where it is.
    void everyReaderRefusesAFifo_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("tells");
        QTest::newRow("per-user store") << "store" << true;
        QTest::newRow("history database") << "history" << true;
        QTest::newRow("settings or style file") << "profile" << true;
        QTest::newRow("favorite") << "shortcut" << false;
        QTest::newRow("session") << "session" << true;
        QTest::newRow("URL group") << "group" << true;
        QTest::newRow("bookmark import") << "bookmarks" << true;
        QTest::newRow("icon library") << "icons" << false;
        QTest::newRow("mimeapps.list") << "mimeapps" << true;
    }

    void everyReaderRefusesAFifo()
    {
        QFETCH(QString, reader);
        QFETCH(bool, tells);
        QTemporaryDir dir;
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString fifo = reader == "mimeapps" ? config + "/mimeapps.list" : dir.filePath("user-file");
        QDir().mkpath(QFileInfo(fifo).path());
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        auto answer = std::async(std::launch::async, [&] { return readWith(reader, fifo, dir.path()); });
        if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // A writer lets the stuck reader go, so that the test can fail.
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            answer.wait();
            ::close(writer);
            QFile::remove(fifo);
            QFAIL("the reader waited on the FIFO");
        }
        const QString said = answer.get();
        if (tells)
            QVERIFY2(said.contains(QDir::toNativeSeparators(fifo) + " is not a file"), qPrintable(said));
        else
            QVERIFY2(said.isEmpty(), qPrintable(said));
        struct stat status
        {
        };
        QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
        QFile::remove(fifo);
    }

    // The program itself, with FIFOs for its store, settings, history and
    // session: it starts and answers a second start, and says why.
    void theProgramStartsWithFifosForItsFiles()
    {
        const QStringList fifos = {AppFolders::configFolder() + "/user-store.json",
                                   AppFolders::besideProgram("browser.ini"),
                                   AppFolders::dataFolder() + "/history.sqlite", SessionFile::defaultPath()};
        for (const QString &fifo : fifos) {
            QDir().mkpath(QFileInfo(fifo).path());
            QFile::remove(fifo);
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(programExecutable(), {});
        QVERIFY(program.waitForStarted());
        const QString socket = InstanceSocket::path();
        QTRY_VERIFY_WITH_TIMEOUT(program.state() != QProcess::Running ||
                                     InstanceSocket::handOff(socket, QString(), {}) == InstanceSocket::HandOff::Taken,
                                 30000);
        QCOMPARE(program.state(), QProcess::Running);
        QString errors;
        const auto said = [&](const QString &text) {
            errors += QString::fromLocal8Bit(program.readAllStandardError());
            return errors.contains(text);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(said("user-store.json is not a file") && said("browser.ini is not a file"),
                                  qPrintable(errors), 10000);
        program.kill();
        program.waitForFinished();
        for (const QString &fifo : fifos) {
            QVERIFY2(QFileInfo::exists(fifo) && !QFileInfo(fifo).isFile(), qPrintable(fifo));
            QFile::remove(fifo);
        }
    }
};

TAVEX_TEST_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
