/*
 * Ties the profile's downloads to the main window. The constructor builds a DownloadListModel over
 * ProfileDownloads and a DownloadsWindow showing it. It sends the window's pause, resume and
 * cancel requests to the Download at the requested row. It also keeps a status-bar button whose
 * text updateStatus recomputes whenever the model's rows are inserted, removed or changed.
 * mayCloseWindow is the check made before the main window closes, and it closes the downloads
 * window when the answer is yes.
 */
#include "DownloadCenter.h"

#include "DownloadListModel.h"
#include "host/Download.h"
#include "host/ProfileDownloads.h"
#include "platform/Messages.h"
#include "widgets/DownloadsWindow.h"

#include <QAction>
#include <QStatusBar>
#include <QToolButton>

// The initializers run in member order, so m_model exists before m_window is built over it.
DownloadCenter::DownloadCenter(QWidget *mainWindow, QAction *showCommand, QStatusBar *statusBar, QObject *parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
    , m_model(new DownloadListModel(ProfileDownloads::instance(), this))
    , m_window(new DownloadsWindow(m_model, mainWindow))
    , m_statusButton(new QToolButton(statusBar))
{
    ProfileDownloads &downloads = ProfileDownloads::instance();
    // Builds a slot from a Download member function. A row with no download, such as one out of
    // range, does nothing.
    const auto act = [this](void (Download::*command)()) {
        return [this, command](int row) {
            if (Download *download = m_model->downloadAt(row))
                (download->*command)();
        };
    };
    connect(m_window, &DownloadsWindow::pauseRequested, this, act(&Download::pause));
    connect(m_window, &DownloadsWindow::resumeRequested, this, act(&Download::resume));
    connect(m_window, &DownloadsWindow::cancelRequested, this, act(&Download::cancel));
    connect(m_window, &DownloadsWindow::clearRequested, m_model, &DownloadListModel::removeFinished);

    connect(showCommand, &QAction::triggered, this, [this] {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    });
    // The model connected to downloadStarted in its own constructor, earlier than this, so the new
    // row is already there when rowOf looks for it.
    connect(&downloads, &ProfileDownloads::downloadStarted, this,
            [this](Download *download) { m_window->showRow(m_model->rowOf(download)); });
    // An interrupted download waits in the list for the user to resume it.
    connect(&downloads, &ProfileDownloads::downloadInterrupted, this, [this, &downloads] {
        // The signal's path is not used; every interrupted download's row is shown, not only the
        // newest.
        for (Download *download : downloads.downloads())
            if (download->state() == Download::State::Interrupted)
                m_window->showRow(m_model->rowOf(download));
    });

    m_statusButton->setAutoRaise(true);
    m_statusButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_statusButton->setObjectName(QStringLiteral("DownloadsStatus"));
    connect(m_statusButton, &QToolButton::clicked, showCommand, &QAction::trigger);
    statusBar->addPermanentWidget(m_statusButton);
    // The model's refresh ticks emit dataChanged, so the button's text follows the downloads a few
    // times a second.
    connect(m_model, &DownloadListModel::dataChanged, this, &DownloadCenter::updateStatus);
    connect(m_model, &DownloadListModel::rowsInserted, this, &DownloadCenter::updateStatus);
    connect(m_model, &DownloadListModel::rowsRemoved, this, &DownloadCenter::updateStatus);
    updateStatus();
}

void DownloadCenter::updateStatus()
{
    const ProfileDownloads &downloads = ProfileDownloads::instance();
    // unfinished also counts paused and interrupted downloads, while running counts only Running
    // ones. With 2 unfinished and none running, the text reads "2 downloads waiting".
    const int unfinished = downloads.unfinishedCount();
    int running = 0;
    for (const Download *download : downloads.downloads())
        running += download->state() == Download::State::Running ? 1 : 0;
    if (unfinished == 0) {
        m_statusButton->hide();
        return;
    }
    if (running > 0)
        m_statusButton->setText(running == 1 ? tr("Downloading 1 file") : tr("Downloading %1 files").arg(running));
    else
        m_statusButton->setText(unfinished == 1 ? tr("1 download waiting")
                                                : tr("%1 downloads waiting").arg(unfinished));
    m_statusButton->setToolTip(tr("Show the downloads (Ctrl+Shift+Y)"));
    m_statusButton->show();
}

bool DownloadCenter::mayCloseWindow()
{
    ProfileDownloads &downloads = ProfileDownloads::instance();
    const int unfinished = downloads.unfinishedCount();
    if (unfinished == 0) {
        m_window->close();
        return true;
    }
    const QString question =
        unfinished == 1 ? tr("A download has not finished. Closing cancels it. Close anyway?")
                        : tr("%1 downloads have not finished. Closing cancels them. Close anyway?").arg(unfinished);
    // On "no" nothing is cancelled and both windows stay open.
    if (!Messages::ask(m_mainWindow, question))
        return false;
    // cancel is called on every download in the list, not only on those counted as unfinished.
    for (Download *download : downloads.downloads())
        download->cancel();
    m_window->close();
    return true;
}
