#pragma once

#include <QWidget>

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QTreeView;

// The list of downloads in a window of its own: one row a file, with its
// name, size, a progress bar, speed and time left, and buttons for the
// chosen row (Pause or Resume, Cancel, Open, Show in Folder). It reads the
// model through the roles below; what is done to a download is asked for
// through the signals, by row.
class DownloadsWindow : public QWidget
{
    Q_OBJECT

public:
    enum Column { NameColumn, SizeColumn, ProgressColumn, SpeedColumn, TimeLeftColumn, ColumnCount };
    enum Role {
        // 0 to 100 while it can be told, else nothing: the progress bar.
        ProgressRole = Qt::UserRole + 1,
        // The file, once there is one to open or show.
        FileRole,
        CanPauseRole,
        CanResumeRole,
        CanCancelRole,
    };

    explicit DownloadsWindow(QAbstractItemModel *model, QWidget *parent = nullptr);

    QTreeView *list() const { return m_list; }
    int currentRow() const;
    // Shows the window with row chosen, without taking the focus from the page.
    void showRow(int row);

    QPushButton *pauseResumeButton() const { return m_pauseResume; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *showInFolderButton() const { return m_showInFolder; }
    QPushButton *clearButton() const { return m_clear; }

signals:
    void pauseRequested(int row);
    void resumeRequested(int row);
    void cancelRequested(int row);
    // Rows of downloads that are over leave the list.
    void clearRequested();

private:
    void updateButtons();
    void pauseOrResume();
    QString currentFile() const;

    QAbstractItemModel *m_model;
    QTreeView *m_list;
    QPushButton *m_pauseResume;
    QPushButton *m_cancel;
    QPushButton *m_open;
    QPushButton *m_showInFolder;
    QPushButton *m_clear;
};
