#pragma once

#include <QObject>

class Pages;
class QAction;
class QMenu;
class QWidget;

// The toolbar's "Mail" button and its drop-down: the default mail client
// (the button face and the first item), the user's mail program, the two
// web-mail pages in the active page, and a new message.
class MailCommands : public QObject
{
    Q_OBJECT

public:
    // Fills menu (the button's drop-down) and wires the button.
    MailCommands(QAction *button, QMenu *menu, Pages &pages, QWidget *window, QObject *parent = nullptr);

    QAction *defaultClientItem() const { return m_defaultClient; }
    QAction *mailProgramItem() const { return m_mailProgram; }
    QAction *googleMailItem() const { return m_googleMail; }
    QAction *hotmailItem() const { return m_hotmail; }
    QAction *newMessageItem() const { return m_newMessage; }

    void OpenDefaultClient();
    void OpenMailProgram();
    void OpenGoogleMail();
    void OpenHotmail();
    void CreateNewMessage();

private:
    void updateMailProgramCaption();

    Pages &m_pages;
    QWidget *m_window;
    QAction *m_defaultClient = nullptr;
    QAction *m_mailProgram = nullptr;
    QAction *m_googleMail = nullptr;
    QAction *m_hotmail = nullptr;
    QAction *m_newMessage = nullptr;
};
