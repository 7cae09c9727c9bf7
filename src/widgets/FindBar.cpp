/*
 * A bar that gathers search text and a case option and emits findRequested for each search;
 * whatever performs the search reports the match count back through showResult(). It starts
 * hidden. open() shows and focuses it, and close() hides it, clears the result and emits closed().
 */
#include "FindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

FindBar::FindBar(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_previous(new QToolButton(this))
    , m_next(new QToolButton(this))
    , m_matchCase(new QCheckBox(tr("Match &case"), this))
    , m_result(new QLabel(this))
{
    setObjectName(QStringLiteral("FindBar"));
    auto *caption = new QLabel(tr("Find:"), this);
    caption->setBuddy(m_edit);
    m_edit->setClearButtonEnabled(true);
    m_previous->setText(tr("Previous"));
    m_previous->setToolTip(tr("Find the previous match (Shift+Enter)"));
    m_next->setText(tr("Next"));
    m_next->setToolTip(tr("Find the next match (Enter)"));
    auto *closeButton = new QToolButton(this);
    closeButton->setText(tr("Close"));
    closeButton->setToolTip(tr("Close the find bar (Esc)"));
    closeButton->setAutoRaise(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(caption);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_result);
    layout->addStretch();
    layout->addWidget(closeButton);

    // Typing searches as it goes, from the top again for new words.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { request(false); });
    // The filter turns Enter in the edit into searches before the edit itself handles the key.
    m_edit->installEventFilter(this);
    connect(m_next, &QToolButton::clicked, this, [this] { request(false); });
    connect(m_previous, &QToolButton::clicked, this, [this] { request(true); });
    // Changing the case option searches again, forward.
    connect(m_matchCase, &QCheckBox::toggled, this, [this] { request(false); });
    connect(closeButton, &QToolButton::clicked, this, &FindBar::close);
    hide();
}

void FindBar::open()
{
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets newly typed text replace it.
    m_edit->selectAll();
}

QString FindBar::text() const
{
    return m_edit->text();
}

bool FindBar::matchCase() const
{
    return m_matchCase->isChecked();
}

void FindBar::showResult(int activeMatch, int numberOfMatches)
{
    // Example: active match 2 of 5 shows "2 of 5"; a count of zero or less shows "No matches"; an
    // empty search text shows nothing.
    if (m_edit->text().isEmpty())
        m_result->clear();
    else if (numberOfMatches <= 0)
        m_result->setText(tr("No matches"));
    else
        m_result->setText(tr("%1 of %2").arg(activeMatch).arg(numberOfMatches));
}

QString FindBar::resultText() const
{
    return m_result->text();
}

void FindBar::request(bool backward)
{
    if (m_edit->text().isEmpty())
        m_result->clear();
    // The request is sent even for empty text, with the result cleared first.
    emit findRequested(m_edit->text(), backward, matchCase());
}

void FindBar::close()
{
    hide();
    m_result->clear();
    emit closed();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Enter searches backward and Enter forward; the key is consumed so the edit
            // never sees it.
            request(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    // Esc reaching the bar, whether pressed on it or passed up from a child, closes it.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
