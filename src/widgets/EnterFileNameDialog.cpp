/*
 * A modal dialog that asks for one file name; ask() presets the text and returns the edited text,
 * or nothing.
 */
#include "EnterFileNameDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

EnterFileNameDialog::EnterFileNameDialog(QWidget *parent)
    : QDialog(parent)
    , m_edit(new QLineEdit(this))
{
    setWindowTitle(tr("Enter file name"));
    m_edit->setObjectName(QStringLiteral("Edit1"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

std::optional<QString> EnterFileNameDialog::ask(const QString &text)
{
    m_edit->setText(text);
    // The preset text is selected and focused so that typing replaces it at once.
    m_edit->selectAll();
    m_edit->setFocus();
    // Anything but OK, including closing the window, counts as cancelled.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_edit->text();
}
