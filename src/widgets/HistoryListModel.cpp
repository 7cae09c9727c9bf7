#include "HistoryListModel.h"

#include <QApplication>
#include <QPixmap>
#include <QStyle>

const QIcon &HistoryListModel::placeholderIcon() const
{
    if (m_placeholder.isNull()) {
        const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
        QPixmap blank(size, size);
        blank.fill(Qt::transparent);
        m_placeholder = QIcon(blank);
    }
    return m_placeholder;
}

void HistoryListModel::setItems(QList<ShellNamespace::Item> items)
{
    beginResetModel();
    m_entries.clear();
    m_entries.reserve(items.size());
    for (ShellNamespace::Item &item : items)
        m_entries.append({std::move(item), true, {}});
    endResetModel();
}

void HistoryListModel::lookUpIcons(int first, int last)
{
    if (first < 0 || last < 0 || first >= m_entries.size() || last >= m_entries.size())
        return;
    for (int row = first; row <= last; ++row) {
        Entry &entry = m_entries[row];
        if (!entry.iconPending)
            continue;
        entry.icon = ShellNamespace::SmallIcon(entry.item);
        entry.iconPending = false;
    }
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.item.displayName;
    case Qt::DecorationRole:
        // A blank icon until the row's own is looked up, so that rows are laid
        // out with room for icons before any is known.
        return entry.iconPending ? QVariant(placeholderIcon()) : QVariant(entry.icon);
    case Qt::ToolTipRole:
        return entry.item.infoTip;
    default:
        return {};
    }
}

QModelIndexList HistoryListModel::match(const QModelIndex &start, int role, const QVariant &value, int hits,
                                        Qt::MatchFlags flags) const
{
    const Qt::MatchFlags kind = flags & Qt::MatchTypeMask;
    if (role != Qt::DisplayRole || (kind != Qt::MatchStartsWith && kind != Qt::MatchFixedString) || !start.isValid() ||
        m_entries.isEmpty())
        return QAbstractListModel::match(start, role, value, hits, flags);
    // An exact search takes the same prefix test.
    const QString text = value.toString();
    const int from = start.row();
    const int count = int(m_entries.size());
    const int rows = flags.testFlag(Qt::MatchWrap) ? count : count - from;
    for (int step = 0; step < rows; ++step) {
        const int row = (from + step) % count;
        if (m_entries.at(row).item.displayName.startsWith(text, Qt::CaseInsensitive))
            return {index(row)};
    }
    return {};
}
