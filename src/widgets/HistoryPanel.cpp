#include "HistoryPanel.h"

#include "HistoryListView.h"
#include "platform/Messages.h"

#include <QLabel>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

HistoryPanel::HistoryPanel(HistoryStore &history, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar2"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_list = new THistoryListView(history, this);
    m_up = new QToolButton(m_toolBar);
    m_up->setObjectName(QStringLiteral("ToolButton9"));
    m_up->setIcon(QIcon::fromTheme(QStringLiteral("go-up"), style()->standardIcon(QStyle::SP_FileDialogToParent)));
    m_up->setToolTip(tr("Up One Level"));
    m_up->setAutoRaise(true);
    m_toolBar->addWidget(m_up);
    auto *caption = new QLabel(m_list->columnCaption(), m_toolBar);
    caption->setContentsMargins(6, 0, 0, 0);
    m_toolBar->addWidget(caption);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_list, 1);
    connect(m_up, &QToolButton::clicked, m_list, [this] { m_list->GoUp(); });
}

void HistoryPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) // the window coming back, not the panel
        return;
    Messages::runGuarded(this, [this] {
        if (m_list->isLoaded())
            m_list->Refresh();
        else
            m_list->Loaded();
    });
}
