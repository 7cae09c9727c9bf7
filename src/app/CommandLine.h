#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do by its command line. Qt's own options
// (-platform, -style, …) are left for Qt, and everything from
// "--webEngineArgs" on is the engine's; neither is opened as a document.
struct CommandLine
{
    enum class Action {
        Run,     // open the documents, in this process or in the running one
        Help,    // print the usage to standard output
        Version, // print the version to standard output
        Error,   // print error and the usage to standard error, exit 2
    };

    Action action = Action::Run;
    QStringList documents; // files and addresses, in order
    bool newInstance = false;
    QString error;
    // How many of the arguments are options, for Qt to see: everything
    // before a "--" (all of them when there is none).
    qsizetype optionCount = 0;

    // arguments without the program's own name.
    static CommandLine parse(const QStringList &arguments);
    static QString usage(const QString &program);
    static QString version();
};
