/*
 * Tests the command line and the hand-off between a second start and a running program.
 * CommandLine::parse is checked directly. The real executable is started through QProcess for
 * options that end the program at once and for second starts. SingleInstance listens on
 * InstanceSocket::path() inside this process, playing the running program that receives documents.
 * Messages carry a four-byte big-endian length before their body, as framed() builds them. The
 * tests send proper and malformed messages and check the reply and documentsReceived, then check
 * the socket's modes and stale-socket takeover on the file system.
 */
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/PageList.h"
#include "app/SingleInstance.h"
#include "platform/InstanceSocket.h"
#include "support/BrowserWindowFixture.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Fixture;

namespace {

struct Run
{
    // Stays -1 when the program did not finish in time or did not exit normally.
    int exitCode = -1;
    QString out, err;
    qint64 ms = 0;
};

// The real program, started with arguments in this test's environment.
Run runProgram(const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(programExecutable(), arguments);
    Run run;
    // After 30 seconds the process is killed and the Run is returned unfilled, with exitCode -1.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.ms = clock.elapsed();
    // An abnormal exit counts as -1, not as its exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// A socket file left behind by a program that died: bound, never unlinked.
bool leaveStaleSocket(const QString &path)
{
    // bind creates the socket file. Closing without unlinking leaves a file with nobody listening,
    // as a crashed program would.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // sun_path was zeroed by the {} initialiser, so a shorter name stays terminated after this
    // copy.
    memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    // True only when bind succeeded and the socket file now exists.
    return bound && QFileInfo::exists(path);
}

// A message as a second start sends it: its length, then the message.
QByteArray framed(const QByteArray &message)
{
    // Four zero bytes are then overwritten by the length in big-endian order. A 5-byte message
    // gives 00 00 00 05 followed by its five bytes.
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(message.size()), frame.data());
    return frame + message;
}

} // namespace

class TestInstance : public QObject
{
    Q_OBJECT

    PageFolder m_files;

private slots:
    void commandLine_data();
    void commandLine();
    void optionsThatEndTheProgramAtOnce_data();
    void optionsThatEndTheProgramAtOnce();
    void aSecondStartHandsItsDocumentsToTheRunningProgram();
    void aStaleSocketIsTakenOver();
    void aLiveSocketIsNeverTakenOver();
    void namesLikeQtOptionsAfterTheEndOfOptionsAreDocuments();
    void theSocketIsTheUsersAlone();
    void malformedMessagesAreRefused();
};

void TestInstance::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<bool>("newInstance");
    using A = CommandLine::Action;
    QTest::newRow("documents") << QStringList{"a.html", "http://x.test/"} << int(A::Run)
                               << QStringList{"a.html", "http://x.test/"} << false;
    // Help is chosen even after a document name, and the names seen before it are still collected.
    QTest::newRow("help") << QStringList{"a.html", "--help"} << int(A::Help) << QStringList{"a.html"} << false;
    QTest::newRow("-h") << QStringList{"-h"} << int(A::Help) << QStringList{} << false;
    QTest::newRow("version") << QStringList{"--version"} << int(A::Version) << QStringList{} << false;
    QTest::newRow("unknown") << QStringList{"a", "--frobnicate"} << int(A::Error) << QStringList{"a"} << false;
    QTest::newRow("unknown single dash") << QStringList{"-x"} << int(A::Error) << QStringList{} << false;
    // After "--" every argument is a document, even ones starting with dashes.
    QTest::newRow("-- ends options") << QStringList{"--", "-x", "--help"} << int(A::Run) << QStringList{"-x", "--help"}
                                     << false;
    // A lone dash counts as a name, not an option.
    QTest::newRow("lone dash is a name") << QStringList{"-"} << int(A::Run) << QStringList{"-"} << false;
    QTest::newRow("new instance") << QStringList{"--new-instance", "b"} << int(A::Run) << QStringList{"b"} << true;
    // Qt's and X11's own options, with their values, are skipped rather than taken as documents.
    QTest::newRow("Qt options") << QStringList{"-style", "fusion", "--platform=offscreen", "-reverse", "c"}
                                << int(A::Run) << QStringList{"c"} << false;
    QTest::newRow("X11 options") << QStringList{"-icon", "i.png", "-visual", "32", "-testability", "c"} << int(A::Run)
                                 << QStringList{"c"} << false;
    // Everything after --webEngineArgs goes to the engine, so "e" is not a document.
    QTest::newRow("engine options") << QStringList{"d", "--webEngineArgs", "--remote-debugging-port=9222", "e"}
                                    << int(A::Run) << QStringList{"d"} << false;
}

void TestInstance::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QStringList, documents);
    QFETCH(bool, newInstance);
    const CommandLine line = CommandLine::parse(arguments);
    QCOMPARE(int(line.action), action);
    if (line.action == CommandLine::Action::Run) {
        QCOMPARE(line.documents, documents);
        QCOMPARE(line.newInstance, newInstance);
        // Qt sees the options, never the names after "--".
        QCOMPARE(line.optionCount, arguments.contains("--") ? arguments.indexOf("--") : arguments.size());
    }
}

void TestInstance::optionsThatEndTheProgramAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // out and err are expected prefixes of the program's output; an empty expectation means no
    // output at all.
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: browser-tavex [OPTION]"
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "Browser Tavex 1.0\nQt WebEngine 6."
                             << "";
    // An unknown option exits with code 2 and writes only to standard error.
    QTest::newRow("unknown") << QStringList{"--bogus"} << 2 << ""
                             << "browser-tavex: unknown option '--bogus'\nUsage: browser-tavex [OPTION]";
}

void TestInstance::optionsThatEndTheProgramAtOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // No display at all: any window would end the program with an error.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removes every display setting, so the run passes only if these options end the program
    // before any window is made.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    const Run run = runProgram(arguments, environment);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(out.isEmpty() ? run.out.isEmpty() : run.out.startsWith(out), qPrintable(run.out));
    QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.startsWith(err), qPrintable(run.err));
}

void TestInstance::aSecondStartHandsItsDocumentsToTheRunningProgram()
{
    const QString a = m_files.write("handed-a.html", "Handed A");
    const QString b = m_files.write("handed-b.html", "Handed B");
    auto w = window();
    // This process plays the running program, and the documents it receives open as pages in w.
    SingleInstance instance;
    QVERIFY(instance.listen(InstanceSocket::path()));
    connect(&instance, &SingleInstance::documentsReceived, w.get(), &MainWindow::openDocuments);
    instance.setReady();

    // The second start names b relative to the folder it runs in.
    QProcess second;
    // The second start runs in b's folder and names b relatively. It is expected back as an
    // absolute path.
    second.setWorkingDirectory(QFileInfo(b).path());
    second.start(programExecutable(), {a, QFileInfo(b).fileName()});
    // The second start hands off and exits with code 0 within 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    PageList &pages = w->pages();
    QTRY_COMPARE(pages.PageCount(), 2);
    QCOMPARE(pages.PageLocation(0), a);
    QCOMPARE(pages.PageLocation(1), b);
    // The title follows the last page opened.
    QTRY_COMPARE(w->windowTitle(), QString("Handed B - Browser Tavex"));
}

void TestInstance::aStaleSocketIsTakenOver()
{
    const QString path = InstanceSocket::path();
    QVERIFY(!path.isEmpty());
    // Clears any socket file left from earlier runs before the stale one is made.
    QLocalServer::removeServer(path);
    QVERIFY(leaveStaleSocket(path));
    // Nobody listens on a stale file, so a hand-off reports NoProgram.
    QCOMPARE(InstanceSocket::handOff(path, QString(), {}), InstanceSocket::HandOff::NoProgram);

    // The real program starts as if nothing were there, and then answers.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // offscreen lets the real program start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(programExecutable(), {});
    QVERIFY(program.waitForStarted());
    // Keeps trying for up to 20 seconds, until the program has replaced the stale file and answers
    // Taken.
    QTRY_COMPARE_WITH_TIMEOUT(InstanceSocket::handOff(path, QString(), {QStringLiteral("about:blank")}),
                              InstanceSocket::HandOff::Taken, 20000);
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
}

void TestInstance::aLiveSocketIsNeverTakenOver()
{
    // Two starts at once both find nobody there; the one that listens
    // second must leave the first reachable.
    const QString path = InstanceSocket::path();
    SingleInstance first;
    QVERIFY(first.listen(path));
    first.setReady();
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    SingleInstance second;
    // The second listen fails and leaves the first one's socket in place, so a connection still
    // reaches the first.
    QVERIFY(!second.listen(path));

    QLocalSocket socket;
    socket.connectToServer(path);
    QVERIFY(socket.waitForConnected(5000));
    socket.write(framed(InstanceSocket::encode(QString(), {QStringLiteral("about:blank")})));
    QTRY_COMPARE(received.count(), 1);
}

void TestInstance::namesLikeQtOptionsAfterTheEndOfOptionsAreDocuments()
{
    // Files named "-platform" and "bogus": after "--" they are not Qt's.
    m_files.write("-platform", "Dash platform");
    m_files.write("bogus", "Bogus");
    const QString path = InstanceSocket::path();
    // Clears any old socket, so this program becomes the one that listens.
    QLocalServer::removeServer(path);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(m_files.root());
    program.start(programExecutable(), {"--", "-platform", "bogus"});
    QVERIFY(program.waitForStarted());
    // The wait ends when the program answers or when it exits. If it exited, the next check fails.
    QTRY_VERIFY_WITH_TIMEOUT(program.state() != QProcess::Running ||
                                 InstanceSocket::handOff(path, QString(), {}) == InstanceSocket::HandOff::Taken,
                             20000);
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
}

void TestInstance::theSocketIsTheUsersAlone()
{
    SingleInstance instance;
    const QString path = InstanceSocket::path();
    QVERIFY(instance.listen(path));
    struct stat folder
    {
    };
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &folder), 0);
    // The socket's folder must be 0700 and owned by the user; the socket itself must be 0600.
    QCOMPARE(folder.st_mode & 0777, mode_t(0700));
    QCOMPARE(folder.st_uid, ::getuid());
    struct stat socket
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &socket), 0);
    QCOMPARE(socket.st_mode & 0777, mode_t(0600));

    // Where the test may act as another user, that user cannot connect.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    // Skipped unless the test runs as root and both tools are found. python3 is looked for only in
    // /usr/bin.
    if (::getuid() != 0 || setpriv.isEmpty() || python.isEmpty())
        QSKIP("needs root, setpriv and python3 to try another user");
    QProcess other;
    // Runs a short Python client under another user and group with no groups. It exits with 3 when
    // connecting raises a permission error and with 0 when it connects.
    other.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", python, "-c",
                          "import socket,sys\ns=socket.socket(socket.AF_UNIX)\ntry:\n s.connect(sys.argv[1])\n"
                          "except PermissionError:\n sys.exit(3)\nsys.exit(0)",
                          path});
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(other.exitCode(), 3);
}

void TestInstance::malformedMessagesAreRefused()
{
    auto w = window();
    SingleInstance instance;
    QVERIFY(instance.listen(InstanceSocket::path()));
    QSignalSpy received(&instance, &SingleInstance::documentsReceived);
    instance.setReady();
    const QList<QByteArray> messages = {
        QByteArray("\x00\x00\x00\x05hello", 9), // not ours
        QByteArray("\x7f\xff\xff\xff", 4),      // far too long
        QByteArray("\x00\x00\x00\x02\x00", 5),  // cut short, then the peer goes
        // Ours, with a list that claims two billion documents in a few bytes.
        framed(InstanceSocket::encode(QString(), {}).chopped(4) + QByteArray("\x7f\xff\xff\xff", 4)),
    };
    // Each message gets its own connection. Any reply arriving within 300 ms must not start with
    // "taken".
    for (const QByteArray &message : messages) {
        QLocalSocket socket;
        socket.connectToServer(instance.socketPath());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(message);
        socket.flush();
        socket.waitForReadyRead(300);
        QVERIFY(!socket.readAll().startsWith("taken"));
    }
    // None of the malformed messages produced documents.
    QCOMPARE(received.count(), 0);
    // It still answers a proper start.
    QLocalSocket socket;
    socket.connectToServer(instance.socketPath());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(framed(InstanceSocket::encode(QString(), {QStringLiteral("about:blank")})));
    // Waits until a reply arrives or the peer disconnects.
    QTRY_VERIFY(socket.bytesAvailable() > 0 || socket.state() != QLocalSocket::ConnectedState);
    // A proper message is answered with takenReply and delivers its documents exactly once.
    QCOMPARE(socket.readAll(), InstanceSocket::takenReply());
    QTRY_COMPARE(received.count(), 1);
}

TAVEX_TEST_MAIN(TestInstance)
#include "tst_instance.moc"
