#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's message boxes.
namespace Messages {

// A plain message with an OK button, titled with the application's name.
void show(QWidget *parent, const QString &text);

// An error message box.
void error(QWidget *parent, const QString &text);

// A question with Yes and No, No the default; true for Yes.
bool ask(QWidget *parent, const QString &text);

// Runs a command; an exception it throws becomes an error box and goes no
// further, so none ever crosses the event loop.
void runGuarded(QWidget *parent, const std::function<void()> &command);

// A slot-ready wrapper around runGuarded.
template <typename Command> auto guarded(QWidget *parent, Command command)
{
    return [parent, command](auto &&...) { runGuarded(parent, command); };
}

} // namespace Messages
