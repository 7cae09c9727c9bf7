#include "ModalWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTextDocument>

#include "widgets/ScriptDialog.h"

ModalWatcher::ModalWatcher(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::check);
    m_timer.start(20);
}

namespace {

// A box's text as the user reads it: markup the box takes for rich text is
// drawn, not shown.
QString shownText(const QMessageBox *box)
{
    const bool rich = box->textFormat() == Qt::RichText ||
                      (box->textFormat() == Qt::AutoText && Qt::mightBeRichText(box->text()));
    if (!rich)
        return box->text();
    QTextDocument document;
    document.setHtml(box->text());
    return document.toPlainText();
}

} // namespace

void ModalWatcher::check()
{
    // A page's script dialogs are laid over its view, not modal: accepted
    // as a message box is.
    for (QWidget *top : QApplication::topLevelWidgets())
        for (ScriptDialog *dialog : top->findChildren<ScriptDialog *>())
            if (dialog->isVisible() && !dialog->isAnswered()) {
                m_messages << dialog->message();
                dialog->answer(true);
                return;
            }
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal->property("modalWatcherSeen").toBool())
        return;
    modal->setProperty("modalWatcherSeen", true);
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        m_messages << shownText(box);
        if (QAbstractButton *answer = box->button(QMessageBox::StandardButton(m_boxAnswer)))
            answer->click();
        else
            box->done(QMessageBox::Ok);
        return;
    }
    ++m_dialogs;
    if (m_handler)
        m_handler(modal);
    else if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
}
