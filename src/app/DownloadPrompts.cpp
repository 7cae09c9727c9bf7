#include "DownloadPrompts.h"

#include "host/ProfileDownloads.h"
#include "platform/FreeFileName.h"
#include "platform/Messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

DownloadPrompts::DownloadPrompts(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_folder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
{
    ProfileDownloads &downloads = ProfileDownloads::instance();
    connect(&downloads, &ProfileDownloads::saveLocationWanted, this, &DownloadPrompts::askLocation);
    connect(&downloads, &ProfileDownloads::downloadProgress, this, &DownloadPrompts::showProgress);
    connect(&downloads, &ProfileDownloads::downloadFinished, this, &DownloadPrompts::showFinished);
    connect(&downloads, &ProfileDownloads::downloadFailed, this, &DownloadPrompts::showFailed);
    connect(&downloads, &ProfileDownloads::downloadInterrupted, this, [this](const QString &path) {
        emit statusTextChanged(tr("Download interrupted: %1 (it can be resumed in Downloads)").arg(path));
    });
    connect(&downloads, &ProfileDownloads::downloadCancelled, this,
            [this](const QString &path) { emit statusTextChanged(tr("Download cancelled: %1").arg(path)); });
}

void DownloadPrompts::askLocation(const DownloadOffer &offer, DownloadAnswer *answer)
{
    if (answer->asked) // another window asked already
        return;
    answer->asked = true;
    const QString name = offer.suggestedName.isEmpty() ? QStringLiteral("download") : offer.suggestedName;
    // The download folder is made on first use, as the desktop expects it.
    if (m_folder == QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
        QDir().mkpath(m_folder);
    // The name offered is free: a finished download or one under way keeps its own.
    const ProfileDownloads &downloads = ProfileDownloads::instance();
    const QString suggested = freeFileName(QDir(m_folder).filePath(name),
                                           [&downloads](const QString &path) { return downloads.isTaken(path); });
    QFileDialog dialog(m_window, tr("Save File"), suggested);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    answer->path = dialog.selectedFiles().constFirst();
    m_folder = QFileInfo(answer->path).absolutePath();
    emit statusTextChanged(tr("Downloading %1").arg(answer->path));
}

void DownloadPrompts::showProgress(const QString &path, qint64 received, qint64 total)
{
    const QString name = QFileInfo(path).fileName();
    const QString amount =
        total > 0 ? QStringLiteral("%1%").arg(received * 100 / total) : QLocale().formattedDataSize(received);
    emit statusTextChanged(tr("Downloading %1: %2").arg(name, amount));
}

void DownloadPrompts::showFinished(const QString &path)
{
    emit statusTextChanged(tr("Downloaded %1").arg(path));
}

void DownloadPrompts::showFailed(const QString &what, const QString &reason)
{
    emit statusTextChanged(tr("Download failed: %1").arg(what));
    Messages::error(m_window, tr("%1 could not be downloaded: %2").arg(what, reason));
}
