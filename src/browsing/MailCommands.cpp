/*
 * Builds the Mail drop-down's five items and wires them, and the toolbar button, to the commands
 * below, each run through Messages::guarded with the window. The mail program's caption is read
 * again before every showing of the menu. Commands that start an outside program show an error
 * when it cannot be started; the two web-mail commands hand the active engine to BrowserUtilities.
 */
#include "MailCommands.h"

#include "Pages.h"
#include "host/BrowserHost.h"
#include "host/BrowserUtilities.h"
#include "platform/Messages.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

MailCommands::MailCommands(QAction *button, QMenu *menu, Pages &pages, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_pages(pages)
    , m_window(window)
{
    // Adds one item, connects it to the given member command through a guarded call, and returns
    // the action so the constructor can keep it.
    const auto item = [&](const QString &caption, void (MailCommands::*command)()) {
        QAction *action = menu->addAction(caption);
        connect(action, &QAction::triggered, this, Messages::guarded(window, [this, command] { (this->*command)(); }));
        return action;
    };
    m_defaultClient = item(tr("Default Mail Client"), &MailCommands::OpenDefaultClient);
    m_mailProgram = item(tr("Mail Program"), &MailCommands::OpenMailProgram);
    m_googleMail = item(tr("Google Mail"), &MailCommands::OpenGoogleMail);
    m_hotmail = item(tr("Hotmail"), &MailCommands::OpenHotmail);
    menu->addSeparator();
    m_newMessage = item(tr("Create New Message"), &MailCommands::CreateNewMessage);
    // The button's face runs the same command as this default item.
    menu->setDefaultAction(m_defaultClient);
    connect(button, &QAction::triggered, this, Messages::guarded(window, [this] { OpenDefaultClient(); }));
    // The program named may change while the program runs.
    connect(menu, &QMenu::aboutToShow, this, &MailCommands::updateMailProgramCaption);
    // Run once here so the caption is right even before the menu first opens.
    updateMailProgramCaption();
}

void MailCommands::updateMailProgramCaption()
{
    const QString program = BrowserUtilities::MailProgram();
    m_mailProgram->setText(program.isEmpty() ? tr("Mail Program (none found)")
                                             : tr("Mail Program (%1)").arg(QFileInfo(program).fileName()));
}

void MailCommands::OpenDefaultClient()
{
    if (!BrowserUtilities::OpenDefaultMailClient())
        Messages::error(m_window, tr("No default mail client could be started."));
}

void MailCommands::OpenMailProgram()
{
    const QString program = BrowserUtilities::MailProgram();
    // Checked before starting, so "none found" and "could not be started" get different messages.
    if (program.isEmpty())
        Messages::error(m_window, tr("No mail program was found."));
    else if (!BrowserUtilities::OpenUsersMailProgram())
        Messages::error(m_window, tr("The mail program %1 could not be started.").arg(program));
}

void MailCommands::OpenGoogleMail()
{
    BrowserUtilities::OpenGoogleMailPage(m_pages.ActiveEngine());
}

void MailCommands::OpenHotmail()
{
    BrowserUtilities::OpenHotmailPage(m_pages.ActiveEngine());
}

void MailCommands::CreateNewMessage()
{
    if (!BrowserUtilities::OpenNewMessage())
        Messages::error(m_window, tr("No mail client could be opened for a new message."));
}
