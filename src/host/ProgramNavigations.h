#pragma once

#include <QObject>

class QWebEngineView;

// Tells of every navigation the program itself asked of an engine's main
// frame (the address box, a favourite, the command line: the engine calls
// them "typed"), as opposed to those a page started. One for the program.
class ProgramNavigations : public QObject
{
    Q_OBJECT

public:
    static ProgramNavigations &instance();

signals:
    void navigated(QWebEngineView *view);

private:
    ProgramNavigations() = default;
};
