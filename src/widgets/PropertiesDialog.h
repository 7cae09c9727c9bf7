#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

// The document's properties: one row of caption and value for each fact,
// values selectable so they can be copied.
class PropertiesDialog : public QDialog
{
    Q_OBJECT

public:
    using Rows = QList<QPair<QString, QString>>;

    explicit PropertiesDialog(const Rows &rows, QWidget *parent = nullptr);

    // The value shown for a caption; empty when there is no such row.
    QString value(const QString &caption) const;

private:
    Rows m_rows;
};
