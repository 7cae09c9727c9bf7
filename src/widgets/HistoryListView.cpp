#include "HistoryListView.h"

#include "HistoryListModel.h"
#include "LinkedBrowser.h"
#include "platform/HistoryStore.h"
#include "platform/ShortcutFiles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

THistoryListView::THistoryListView(HistoryStore &history, QWidget *parent)
    : QListView(parent)
    , m_history(history)
    , m_model(new HistoryListModel(this))
{
    setModel(m_model);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    // One row height for all: a folder of thousands of sites lays out at once.
    setUniformItemSizes(true);
    setObjectName(QStringLiteral("HistoryListView1"));
}

void THistoryListView::Loaded()
{
    m_path.clear();
    showFolder(ShellNamespace::historyRoot());
    m_path = {ShellNamespace::historyRoot()};
}

void THistoryListView::Browse(const ShellNamespace::Item &folder)
{
    showFolder(folder);
    m_path.append(folder);
}

void THistoryListView::showFolder(const ShellNamespace::Item &folder)
{
    setUpdatesEnabled(false);
    m_model->setItems(ShellNamespace::children(folder, m_history));
    if (m_model->rowCount() > 0) {
        const QModelIndex first = m_model->index(0);
        setCurrentIndex(first);
        selectionModel()->select(first, QItemSelectionModel::ClearAndSelect);
        scrollTo(first);
    }
    setUpdatesEnabled(true);
}

bool THistoryListView::GoUp()
{
    if (m_path.size() < 2) {
        QApplication::beep();
        return false;
    }
    m_path.removeLast();
    showFolder(m_path.last());
    return true;
}

void THistoryListView::Refresh()
{
    if (!m_path.isEmpty())
        showFolder(m_path.last());
}

void THistoryListView::chooseRow()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !selectionModel()->isSelected(current))
        return;
    const ShellNamespace::Item &item = m_model->item(current.row());
    if (item.isFolder) {
        const ShellNamespace::Item folder = item; // the rows are about to be replaced
        Browse(folder);
        return;
    }
    const QString url = ShortcutFiles::InfoTipUrl(item.infoTip);
    if (OnURLSelected)
        OnURLSelected(this, url);
    else if (BrowserHost)
        BrowserHost->navigate(url);
}

void THistoryListView::keyPressEvent(QKeyEvent *event)
{
    if (OnKeyDown)
        OnKeyDown(this, event);
    switch (event->key()) {
    case Qt::Key_Backspace:
        GoUp();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        chooseRow();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void THistoryListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (OnDblClick)
        OnDblClick(this);
    // The press has already made the row under the pointer the current one.
    if (indexAt(event->position().toPoint()).isValid())
        chooseRow();
}

void THistoryListView::paintEvent(QPaintEvent *event)
{
    // Icons for the rows about to be drawn, and for no other.
    const QModelIndex top = indexAt(QPoint(1, 1));
    if (top.isValid()) {
        QModelIndex bottom = indexAt(QPoint(1, viewport()->height() - 1));
        if (!bottom.isValid())
            bottom = m_model->index(m_model->rowCount() - 1);
        m_model->lookUpIcons(top.row(), bottom.row());
    }
    QListView::paintEvent(event);
}
