/*
 * Filters Show events across the whole application and acts only on top-level dialogs whose parent
 * lies in the host's window. It applies the host's message-box options: close all, replace the
 * icon, retitle and close error boxes. Every such dialog is then reported to OnShowDialog, even
 * one about to be closed.
 */
#include "DialogHook.h"

#include "BrowserHost.h"
#include "HostCallbacks.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

DialogHook::DialogHook(TBrowserHost *host)
    : QObject(host)
    , m_host(host)
{
    qApp->installEventFilter(this);
}

DialogHook::~DialogHook()
{
    qApp->removeEventFilter(this);
}

bool DialogHook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || !dialog->isWindow() || !dialog->parentWidget() ||
        dialog->parentWidget()->window() != m_host->window())
        return false;

    const TMessagesBoxes &boxes = m_host->MessagesBoxes;
    bool close = boxes.DisableAll;
    if (!close) {
        if (boxes.ReplaceIcon)
            dialog->setWindowIcon(QApplication::windowIcon());
        if (boxes.ReplaceCaption) {
            const QString title = HostCallbacks::retitled(dialog->windowTitle(), boxes);
            close = HostCallbacks::closesDialog(title, boxes, m_host->DisableErrors);
            dialog->setWindowTitle(title);
        }
    }
    // The reject is queued, so it runs after the Show event has been handled; the filter returns
    // false in every case, so the dialog always receives its Show.
    if (close)
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    if (m_host->OnShowDialog)
        m_host->OnShowDialog(m_host, dialog);
    return false;
}
