#include "PropertiesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

PropertiesDialog::PropertiesDialog(const Rows &rows, QWidget *parent)
    : QDialog(parent)
    , m_rows(rows)
{
    setWindowTitle(tr("Properties"));
    auto *form = new QFormLayout;
    for (const auto &[caption, value] : rows) {
        auto *shown = new QLabel(value, this);
        shown->setTextFormat(Qt::PlainText); // a page's title is no markup of ours
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        shown->setWordWrap(true);
        form->addRow(caption, shown);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString PropertiesDialog::value(const QString &caption) const
{
    for (const auto &[c, v] : m_rows)
        if (c == caption)
            return v;
    return {};
}
