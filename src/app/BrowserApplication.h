#pragma once

#include <QApplication>

// The application object. Its one addition: an exception that escapes an
// event handler is shown as an error instead of ending the program.
class BrowserApplication : public QApplication
{
    Q_OBJECT

public:
    BrowserApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Settings the engine and the address display need before the application
    // object exists.
    static void prepareEnvironment();
};

// The program: builds the main window, opens the command-line arguments and
// runs until the window closes.
int runBrowser(int argc, char **argv);
