#include "BrowserApplication.h"

#include "CommandLine.h"
#include "MainToolBar.h"
#include "MainWindow.h"
#include "SingleInstance.h"
#include "StartupTrace.h"
#include "host/BrowserUtilities.h"
#include "platform/HostDisplay.h"
#include "platform/IconTheme.h"
#include "platform/InstanceSocket.h"
#include "platform/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <cstdio>

BrowserApplication::BrowserApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    StartupTrace::mark("QApplication made");
    setApplicationName(QStringLiteral("browser-tavex"));
    setDesktopFileName(QStringLiteral("browser-tavex"));
    // Before any icon is asked for: one complete set where the desktop has none.
    IconTheme::useCompleteTheme(MainToolBar::themeIconNames());
    setWindowIcon(IconTheme::programIcon());
    StartupTrace::mark("window icon set");
}

void BrowserApplication::prepareEnvironment()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Before any address is parsed: no host is shown decoded unless
    // HostDisplay finds it readable.
    HostDisplay::keepHostsEncoded();
}

bool BrowserApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    Messages::runGuarded(nullptr, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int runBrowser(int argc, char **argv)
{
    StartupTrace::mark("runBrowser");
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(arguments);
    const QString program = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString();
    switch (line.action) {
    case CommandLine::Action::Help:
        print(stdout, CommandLine::usage(program));
        return 0;
    case CommandLine::Action::Version:
        print(stdout, CommandLine::version());
        return 0;
    case CommandLine::Action::Error:
        print(stderr, program + QStringLiteral(": ") + line.error + QLatin1Char('\n') + CommandLine::usage(program));
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    // A program of this user and profile already running takes the documents.
    QString socketPath;
    if (!line.newInstance) {
        socketPath = InstanceSocket::path();
        switch (InstanceSocket::handOff(socketPath, QDir::currentPath(), line.documents)) {
        case InstanceSocket::HandOff::Taken:
            return 0;
        case InstanceSocket::HandOff::Failed:
            print(stderr, program + QStringLiteral(": the running Browser Tavex did not answer; starting another\n"));
            socketPath.clear(); // it is still there: leave its socket alone
            break;
        case InstanceSocket::HandOff::NoProgram:
            break;
        }
    }

    BrowserApplication::prepareEnvironment();
    // Qt takes its options from anywhere in what it is given: not the
    // documents after "--", whatever their names.
    int qtArgumentCount = int(line.optionCount) + 1;
    BrowserApplication app(qtArgumentCount, argv);
    // Listening from the start, so that a second start made meanwhile waits
    // for this window rather than making one of its own.
    SingleInstance instance;
    if (!socketPath.isEmpty() && !instance.listen(socketPath) && InstanceSocket::isListening(socketPath)) {
        // Another start got there first while this one made its application.
        if (InstanceSocket::handOff(socketPath, QDir::currentPath(), line.documents) == InstanceSocket::HandOff::Taken)
            return 0;
    }
    MainWindow window(line.documents);
    QObject::connect(&instance, &SingleInstance::documentsReceived, &window, &MainWindow::openDocuments);
    // A settings write that nothing on screen waits for.
    QObject::connect(&window, &MainWindow::firstPageLoaded, &app, &BrowserUtilities::RecordEngineVersion);
    StartupTrace::mark("window made");
    StartupTrace::follow(window);
    // The program ends with its window, whatever its frame was: Qt does not
    // count a tool window as one that keeps the program running.
    QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    StartupTrace::mark("window shown");
    QTimer::singleShot(0, &instance, &SingleInstance::setReady);
    QTimer::singleShot(0, &window, [] { StartupTrace::mark("event loop running"); });
    return app.exec();
}
