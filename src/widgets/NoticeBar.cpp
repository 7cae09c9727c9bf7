#include "NoticeBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

NoticeBar::NoticeBar(const QString &text, QWidget *parent)
    : QFrame(parent)
    , m_text(new QLabel(text, this))
{
    setObjectName(QStringLiteral("NoticeBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("NoticeClose"));
    closeButton->setAutoRaise(true);
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setToolTip(tr("Close (Esc)"));
    connect(closeButton, &QToolButton::clicked, this, &NoticeBar::dismiss);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    layout->addWidget(m_text, 1);
    m_choices = new QHBoxLayout;
    layout->addLayout(m_choices);
    layout->addWidget(closeButton);
}

QString NoticeBar::text() const
{
    return m_text->text();
}

void NoticeBar::setText(const QString &text)
{
    m_text->setText(text);
}

QPushButton *NoticeBar::addButton(const QString &text)
{
    auto *button = new QPushButton(text, this);
    m_choices->addWidget(button);
    // Queued, so that the owner's own handling of the click comes first.
    connect(button, &QPushButton::clicked, this, &NoticeBar::finish, Qt::QueuedConnection);
    return button;
}

QCheckBox *NoticeBar::addCheckBox(const QString &text)
{
    auto *box = new QCheckBox(text, this);
    m_choices->insertWidget(0, box);
    return box;
}

void NoticeBar::dismiss()
{
    if (m_finished)
        return;
    emit dismissed();
    finish();
}

void NoticeBar::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    hide();
    emit finished();
    deleteLater();
}

void NoticeBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        dismiss();
        return;
    }
    QFrame::keyPressEvent(event);
}

void NoticeBar::hideEvent(QHideEvent *event)
{
    if (isAncestorOf(QApplication::focusWidget()))
        emit focusReleased();
    QFrame::hideEvent(event);
}

NoticeArea::NoticeArea(QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_column(new QWidget(m_scroll))
    , m_layout(new QVBoxLayout(m_column))
{
    setObjectName(QStringLiteral("NoticeArea"));
    // However many bars there are, the area takes at most a share of the
    // window's height and scrolls the rest: the pages and the tab strip
    // below stay in the window.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
    m_scroll->setWidget(m_column);
    m_column->installEventFilter(this);
    if (parent)
        parent->installEventFilter(this);
    hide();
}

void NoticeArea::add(NoticeBar *bar)
{
    connect(bar, &NoticeBar::focusReleased, this, [this] {
        if (m_giveFocus)
            m_giveFocus();
    });
    m_layout->insertWidget(m_layout->count() - 1, bar);
    connect(bar, &NoticeBar::finished, this, &NoticeArea::updateVisibility, Qt::QueuedConnection);
    bar->installEventFilter(this);
    bar->show();
    updateVisibility();
}

QList<NoticeBar *> NoticeArea::bars() const
{
    return m_column->findChildren<NoticeBar *>(Qt::FindDirectChildrenOnly);
}

int NoticeArea::mostHeight() const
{
    const QWidget *parent = parentWidget();
    return parent ? std::max(parent->height() * kMostShareOfParent / 100, 1) : QWIDGETSIZE_MAX;
}

QSize NoticeArea::sizeHint() const
{
    return {m_column->sizeHint().width(), std::min(m_column->sizeHint().height(), mostHeight())};
}

QSize NoticeArea::minimumSizeHint() const
{
    return {0, 0};
}

bool NoticeArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setMaximumHeight(mostHeight());
            updateGeometry();
        }
    } else if (watched == m_column) {
        if (event->type() == QEvent::ChildRemoved)
            QTimer::singleShot(0, this, &NoticeArea::updateVisibility);
        else if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
    } else if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        updateVisibility();
    }
    return QWidget::eventFilter(watched, event);
}

void NoticeArea::updateVisibility()
{
    bool any = false;
    for (const NoticeBar *bar : bars())
        any |= !bar->isHidden();
    setVisible(any);
    updateGeometry();
}
