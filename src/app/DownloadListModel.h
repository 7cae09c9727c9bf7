#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QTimer>

class Download;
class ProfileDownloads;

// The rows of the downloads window: every download the profile starts, in
// order, with the columns and roles DownloadsWindow reads. Rows are
// refreshed a few times a second rather than on every byte.
class DownloadListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DownloadListModel(ProfileDownloads &downloads, QObject *parent = nullptr);

    Download *downloadAt(int row) const { return m_rows.value(row); }
    int rowOf(const Download *download) const { return m_rows.indexOf(download); }
    // Drops the rows of downloads that are over.
    void removeFinished();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void add(Download *download);
    void refresh();
    QString progressText(const Download &download) const;

    QList<Download *> m_rows;
    QTimer m_refresh;
};
