#pragma once

#include "platform/ShellNamespace.h"

#include <QAbstractListModel>
#include <QIcon>

// The rows of one history folder. It holds the folder's items and asks for
// an item's icon only when lookUpIcons() is told the row is about to show.
class HistoryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces every row.
    void setItems(QList<ShellNamespace::Item> items);
    const ShellNamespace::Item &item(int row) const { return m_entries.at(row).item; }

    // Looks up the icons of rows first..last still without one; nothing
    // when either is not a row. Sends no change: the rows are being painted.
    void lookUpIcons(int first, int last);
    bool iconPending(int row) const { return m_entries.at(row).iconPending; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Type-ahead: the first row from start whose name begins with the text,
    // ignoring case, on to the last row and, with Qt::MatchWrap, from the
    // first row back to the one before start.
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    struct Entry
    {
        ShellNamespace::Item item;
        bool iconPending = true;
        QIcon icon;
    };
    const QIcon &placeholderIcon() const;

    QList<Entry> m_entries;
    mutable QIcon m_placeholder; // shown by rows whose icon is not looked up yet
};
