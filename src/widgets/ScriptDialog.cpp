#include "ScriptDialog.h"

#include "OverViewKeeper.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString bounded(const QString &text, int most)
{
    return text.size() > most ? text.left(most) + QStringLiteral("…") : text;
}
} // namespace

ScriptDialog::ScriptDialog(Kind kind, const QString &site, const QString &message, const QString &value, QWidget *view)
    : QWidget(view)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("ScriptDialog"));
    setFocusPolicy(Qt::StrongFocus);
    // The whole view is covered, so the page under it takes no clicks, but
    // only the box is drawn: the page stays in sight.
    auto *box = new QFrame(this);
    m_box = box;
    box->setFrameShape(QFrame::StyledPanel);
    box->setAutoFillBackground(true);
    box->setBackgroundRole(QPalette::Window);
    box->setMaximumWidth(520);

    auto *heading = new QLabel(site.isEmpty() ? tr("This page says:") : tr("%1 says:").arg(bounded(site, 100)), box);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_message = new QLabel(bounded(message, kMaxMessage), box);
    for (QLabel *label : {heading, m_message}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto *column = new QVBoxLayout(box);
    column->addWidget(heading);
    column->addWidget(m_message);
    if (kind == Kind::Prompt) {
        m_value = new QLineEdit(bounded(value, kMaxMessage), box);
        column->addWidget(m_value);
    }
    m_stop = new QCheckBox(tr("Don't let this page open more dialogs"), box);
    m_stop->hide();
    column->addWidget(m_stop);
    auto *buttons = new QDialogButtonBox(
        kind == Kind::Alert ? QDialogButtonBox::Ok : QDialogButtonBox::Ok | QDialogButtonBox::Cancel, box);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { answer(true); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { answer(false); });
    column->addWidget(buttons);

    auto *place = new QVBoxLayout(this);
    place->addWidget(box, 0, Qt::AlignHCenter | Qt::AlignTop);
    place->addStretch(1);
    new OverViewKeeper(this);
    show();
}

void ScriptDialog::offerToStop()
{
    m_stop->show();
}

bool ScriptDialog::offersToStop() const
{
    return !m_stop->isHidden();
}

bool ScriptDialog::stopAsked() const
{
    return offersToStop() && m_stop->isChecked();
}

QString ScriptDialog::message() const
{
    return m_message->text();
}

QString ScriptDialog::value() const
{
    return m_value ? m_value->text() : QString();
}

void ScriptDialog::answer(bool accept)
{
    if (m_answered)
        return;
    m_answered = true;
    m_accepted = accept || m_kind == Kind::Alert;
    hide();
    emit answered(m_accepted);
}

void ScriptDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
            answer(false);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            answer(true);
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

void ScriptDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keyboard comes to the box whenever its page comes in front; after
    // the page was given it, as selecting a tab does.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            m_value ? m_value->setFocus(Qt::OtherFocusReason) : setFocus(Qt::OtherFocusReason);
    });
}
