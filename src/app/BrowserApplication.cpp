#include "BrowserApplication.h"

#include "MainWindow.h"
#include "StartupTrace.h"
#include "host/BrowserUtilities.h"
#include "platform/Messages.h"

#include <QIcon>
#include <QTimer>

BrowserApplication::BrowserApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    StartupTrace::mark("QApplication made");
    setApplicationName(QStringLiteral("browser-tavex"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("web-browser")));
    StartupTrace::mark("window icon set");
}

void BrowserApplication::prepareEnvironment()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool BrowserApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    Messages::runGuarded(nullptr, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

int runBrowser(int argc, char **argv)
{
    StartupTrace::mark("runBrowser");
    BrowserApplication::prepareEnvironment();
    BrowserApplication app(argc, argv);
    MainWindow window(app.arguments().mid(1));
    // A settings write that nothing on screen waits for.
    QObject::connect(&window, &MainWindow::firstPageLoaded, &app, &BrowserUtilities::RecordEngineVersion);
    StartupTrace::mark("window made");
    StartupTrace::follow(window);
    // The program ends with its window, whatever its frame was: Qt does not
    // count a tool window as one that keeps the program running.
    QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    StartupTrace::mark("window shown");
    QTimer::singleShot(0, &window, [] { StartupTrace::mark("event loop running"); });
    return app.exec();
}
