#include "BrowserApplication.h"

#include "MainWindow.h"
#include "host/BrowserUtilities.h"
#include "platform/Messages.h"

#include <QIcon>

BrowserApplication::BrowserApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("browser-tavex"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("web-browser")));
    BrowserUtilities::RecordEngineVersion();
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
    BrowserApplication::prepareEnvironment();
    BrowserApplication app(argc, argv);
    MainWindow window(app.arguments().mid(1));
    // The program ends with its window, whatever its frame was: Qt does not
    // count a tool window as one that keeps the program running.
    QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    return app.exec();
}
