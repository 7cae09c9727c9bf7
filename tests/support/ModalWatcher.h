#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Answers the modal dialogs a command opens: it records the text of every
// message box (and of every page's script dialog) and closes it (with OK, or
// the button set), and hands any other dialog to a handler (by default it is
// rejected). Dialogs are seen as the event loop runs them.
class ModalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ModalWatcher(QObject *parent = nullptr);

    // The text of each message box, as the user reads it.
    QStringList messages() const { return m_messages; }
    int dialogCount() const { return m_dialogs; }
    void setDialogHandler(std::function<void(QWidget *)> handler) { m_handler = std::move(handler); }
    // The button pressed in message boxes that have it (a QMessageBox::StandardButton);
    // other boxes are closed as with OK.
    void setBoxAnswer(int button) { m_boxAnswer = button; }

private:
    void check();

    QTimer m_timer;
    QStringList m_messages;
    int m_dialogs = 0;
    int m_boxAnswer = 0;
    std::function<void(QWidget *)> m_handler;
};
