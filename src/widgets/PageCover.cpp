#include "PageCover.h"

#include "OverViewKeeper.h"

#include <QApplication>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PageCover::PageCover(const QString &heading, const QString &text, QWidget *view)
    : QFrame(view)
    , m_heading(new QLabel(heading, this))
    , m_text(new QLabel(text, this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::Text);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    m_heading->setFont(headingFont);
    for (QLabel *label : {m_heading, m_text}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    column->addWidget(m_heading);
    column->addWidget(m_text);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    column->addLayout(m_buttons);
    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 24);
    auto *centred = new QVBoxLayout;
    centred->addStretch(1);
    centred->addLayout(column);
    centred->addStretch(2);
    page->addStretch(1);
    page->addLayout(centred, 4);
    page->addStretch(1);

    new OverViewKeeper(this);
    show();
}

QString PageCover::heading() const
{
    return m_heading->text();
}

QString PageCover::text() const
{
    return m_text->text();
}

void PageCover::setText(const QString &text)
{
    m_text->setText(text);
}

QPushButton *PageCover::addButton(const QString &text)
{
    auto *button = new QPushButton(text, this);
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

void PageCover::hideEvent(QHideEvent *event)
{
    if (isAncestorOf(QApplication::focusWidget()))
        parentWidget()->setFocus(Qt::OtherFocusReason);
    QWidget::hideEvent(event);
}
