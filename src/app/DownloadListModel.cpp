/*
 * Presents ProfileDownloads as a table. Rows hold Download pointers in the order the downloads
 * started. They are added at construction and on downloadStarted, and dropped when a Download is
 * destroyed or through removeFinished. A Download's changed signal only starts a 250 ms timer;
 * each tick marks every cell changed, and the timer stops once no download is active. data turns
 * each Download's state into the column texts and the roles DownloadsWindow reads.
 */
#include "DownloadListModel.h"

#include "host/Download.h"
#include "host/ProfileDownloads.h"
#include "platform/HostDisplay.h"
#include "widgets/DownloadsWindow.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// Minutes are padded to two digits only when there are hours. 3725 s gives "1:02:05", and 125 s
// gives "2:05".
QString duration(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg(seconds / 60 % 60, hours ? 2 : 1, 10, QLatin1Char('0'))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours ? QStringLiteral("%1:%2").arg(hours).arg(minutesAndSeconds) : minutesAndSeconds;
}

// A finished download counts as 100 even when its size was never known. An unknown size, or a
// download that is over without finishing, gives no percent. 512 of 2048 bytes gives 25, with the
// division rounding down.
std::optional<int> percent(const Download &download)
{
    if (download.state() == Download::State::Finished)
        return 100;
    if (!download.isUnfinished() || download.totalBytes() <= 0)
        return std::nullopt;
    return int(download.receivedBytes() * 100 / download.totalBytes());
}

} // namespace

DownloadListModel::DownloadListModel(ProfileDownloads &downloads, QObject *parent)
    : QAbstractTableModel(parent)
{
    for (Download *download : downloads.downloads())
        add(download);
    connect(&downloads, &ProfileDownloads::downloadStarted, this, &DownloadListModel::add);
    m_refresh.setInterval(250);
    connect(&m_refresh, &QTimer::timeout, this, &DownloadListModel::refresh);
}

void DownloadListModel::add(Download *download)
{
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append(download);
    endInsertRows();
    // The timer is started only when idle, so a steady flow of changes does not keep pushing the
    // tick back. The first change after a pause is shown within 250 ms.
    connect(download, &Download::changed, &m_refresh, [this] {
        if (!m_refresh.isActive())
            m_refresh.start();
    });
    // The row is looked up when the download goes, since earlier removals shift rows. If
    // removeFinished already dropped it, nothing happens.
    connect(download, &QObject::destroyed, this, [this, download] {
        if (const int row = int(m_rows.indexOf(download)); row >= 0) {
            beginRemoveRows({}, row, row);
            m_rows.removeAt(row);
            endRemoveRows();
        }
    });
}

void DownloadListModel::refresh()
{
    // One dataChanged covers the whole table rather than one per changed row.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, DownloadsWindow::ColumnCount - 1));
    // Speed and time left change while bytes come, and fall when they stop.
    const bool running =
        std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Download *download) { return download->isActive(); });
    // A later changed signal from any download starts the timer again.
    if (!running)
        m_refresh.stop();
}

void DownloadListModel::removeFinished()
{
    // Walks from the end so that removing a row does not shift the rows still to be checked.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (m_rows.at(row)->isUnfinished())
            continue;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
}

int DownloadListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DownloadListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : DownloadsWindow::ColumnCount;
}

QString DownloadListModel::progressText(const Download &download) const
{
    const QLocale locale;
    const auto p = percent(download);
    // Without a percent, the bytes received so far are shown instead.
    const QString amount = p ? QStringLiteral("%1%").arg(*p) : locale.formattedDataSize(download.receivedBytes());
    switch (download.state()) {
    case Download::State::Running:
        return amount;
    case Download::State::Paused:
        return tr("Paused, %1").arg(amount);
    case Download::State::Interrupted:
        return tr("Interrupted: %1").arg(download.problem());
    case Download::State::Finished:
        return tr("Done");
    case Download::State::Cancelled:
        return tr("Cancelled");
    case Download::State::Failed:
        return tr("Failed: %1").arg(download.problem());
    }
    // Reached only for a state value outside the listed ones.
    return {};
}

QVariant DownloadListModel::data(const QModelIndex &index, int role) const
{
    // value() gives null for a row out of range, so an index left over from a removed row yields
    // an empty QVariant.
    const Download *download = m_rows.value(index.row());
    if (!download || index.column() >= DownloadsWindow::ColumnCount)
        return {};
    using W = DownloadsWindow;
    const Download::State state = download->state();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case W::NameColumn:
            return QFileInfo(download->path()).fileName();
        case W::SizeColumn:
            // The total size when known; otherwise the bytes received, but only once the download
            // has finished, and blank before.
            if (download->totalBytes() > 0)
                return QLocale().formattedDataSize(download->totalBytes());
            return state == Download::State::Finished ? QLocale().formattedDataSize(download->receivedBytes())
                                                      : QString();
        case W::ProgressColumn:
            return progressText(*download);
        case W::SpeedColumn:
            return state == Download::State::Running
                       ? tr("%1/s").arg(QLocale().formattedDataSize(qint64(download->bytesPerSecond())))
                       : QString();
        case W::TimeLeftColumn:
            // A negative secondsLeft leaves the cell blank, as does any state other than Running.
            if (const qint64 left = download->secondsLeft(); state == Download::State::Running && left >= 0)
                return duration(left);
            return QString();
        }
        return {};
    case Qt::ToolTipRole:
        return tr("%1\nfrom %2").arg(download->path(), HostDisplay::displayUrl(download->url()));
    case W::ProgressRole:
        if (const auto p = percent(*download))
            return *p;
        return {};
    case W::FileRole:
        // Empty until the download has finished, so only a complete file is offered through this
        // role.
        return state == Download::State::Finished ? download->path() : QString();
    case W::CanPauseRole:
        return state == Download::State::Running;
    case W::CanResumeRole:
        // An interrupted download can be resumed just like a paused one.
        return state == Download::State::Paused || state == Download::State::Interrupted;
    case W::CanCancelRole:
        return download->isUnfinished();
    }
    return {};
}

QVariant DownloadListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case DownloadsWindow::NameColumn:
        return tr("Name");
    case DownloadsWindow::SizeColumn:
        return tr("Size");
    case DownloadsWindow::ProgressColumn:
        return tr("Progress");
    case DownloadsWindow::SpeedColumn:
        return tr("Speed");
    case DownloadsWindow::TimeLeftColumn:
        return tr("Time Left");
    }
    return {};
}
