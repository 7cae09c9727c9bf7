/*
 * Builds the Browser Options dialog: one tab of clearing buttons above a centred OK/Cancel box.
 * Each button only triggers the QAction it was given, so the dialog itself clears nothing. OK and
 * Cancel just accept or reject.
 */
#include "BrowserOptionsDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

BrowserOptionsDialog::BrowserOptionsDialog(QAction *clearCache, QAction *clearHistory, QAction *clearTypedUrls,
                                           QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Browser Options"));
    resize(474, 258);
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto *actions = new QWidget(pages);
    auto *column = new QVBoxLayout(actions);
    // The caption is copied from the action's text when the dialog is built. A later change to
    // that text is not shown.
    const auto button = [&](QAction *action, const char *name) {
        auto *b = new QPushButton(action->text(), actions);
        b->setObjectName(QLatin1String(name));
        // Without auto-default, Enter goes to OK rather than to whichever clearing button has
        // focus.
        b->setAutoDefault(false);
        // The width is at least 97 pixels, or wider if the caption needs more. The height is fixed
        // at 25.
        b->setFixedSize(std::max(97, b->sizeHint().width()), 25);
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        column->addWidget(b, 0, Qt::AlignHCenter);
        return b;
    };
    btnClearCache = button(clearCache, "btnClearCache");
    btnClearHistory = button(clearHistory, "btnClearHistory");
    btnClearTypedUrls = button(clearTypedUrls, "btnClearTypedUrls");
    column->addStretch();
    pages->addTab(actions, tr("Actions"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    okButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addWidget(buttons, 0, Qt::AlignHCenter);
}
