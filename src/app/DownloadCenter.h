#pragma once

#include <QObject>

class DownloadListModel;
class DownloadsWindow;
class QAction;
class QStatusBar;
class QToolButton;
class QWidget;

// The main window's side of the downloads list: the downloads window,
// shown by its menu command and whenever a download starts; a button in
// the status bar while downloads are under way; and the question before
// the main window closes on unfinished downloads.
class DownloadCenter : public QObject
{
    Q_OBJECT

public:
    DownloadCenter(QWidget *mainWindow, QAction *showCommand, QStatusBar *statusBar, QObject *parent = nullptr);

    DownloadsWindow *window() const { return m_window; }
    DownloadListModel *model() const { return m_model; }
    // The status bar's note, hidden while no download is under way.
    QToolButton *statusButton() const { return m_statusButton; }

    // Whether the main window may close now. With downloads unfinished the
    // user is asked first; when they agree, those downloads are cancelled
    // (their partial files go with them). The downloads window closes with
    // the main window.
    bool mayCloseWindow();

private:
    void updateStatus();

    QWidget *m_mainWindow;
    DownloadListModel *m_model;
    DownloadsWindow *m_window;
    QToolButton *m_statusButton;
};
