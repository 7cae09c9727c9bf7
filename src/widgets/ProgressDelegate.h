#pragma once

#include <QStyledItemDelegate>

// Draws a cell as a progress bar when its item has a value in the given
// role (0 to 100), with the item's text on the bar; as plain text when not.
class ProgressDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ProgressDelegate(int progressRole, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_role;
};
