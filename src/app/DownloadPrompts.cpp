#include "DownloadPrompts.h"

#include "browsing/DownloadNotices.h"
#include "browsing/UserActivation.h"
#include "host/ProfileDownloads.h"
#include "platform/FreeFileName.h"
#include "platform/Messages.h"
#include "platform/RunnableFiles.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QWebEngineView>

DownloadPrompts::DownloadPrompts(QWidget *window, NoticeArea *notices, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_notices(new DownloadNotices(notices, this))
    , m_folder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
{
    UserActivation::instance(); // watches the user's input from now on, before any download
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
    auto *view = qobject_cast<QWebEngineView *>(offer.view);
    // A page is answered in its own window: its dialog over it, its bar in
    // it. One in no window of ours is answered by the first to hear of it.
    QWidget *home = view ? view->window() : nullptr;
    if (home && home != m_window->window() &&
        home->findChild<DownloadPrompts *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    answer->asked = true;
    // One dialog at a time, and only on the user's word: a page that asks
    // while a dialog is open, or again after the user said no, gets its bar.
    // So does a page behind others: its dialog would stand over the page
    // the user turned to, as though that site offered the file.
    const bool inFront = view && !view->isHidden();
    if (m_asking ||
        !(m_notices->takeApproval(view, offer.url) || (inFront && UserActivation::instance().take(view)))) {
        m_notices->add(view, offer.url, offer.suggestedName);
        return;
    }
    const QScopedValueRollback asking(m_asking, true);
    const QString path = askPath(offer.suggestedName);
    if (path.isEmpty() || !confirmRunnable(path))
        return;
    answer->path = path;
    m_folder = QFileInfo(path).absolutePath();
    emit statusTextChanged(tr("Downloading %1").arg(path));
}

QString DownloadPrompts::askPath(const QString &name)
{
    // The download folder is made on first use, as the desktop expects it.
    if (m_folder == QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
        QDir().mkpath(m_folder);
    // The name offered is free: a finished download or one under way keeps
    // its own. It is a plain name, so the dialog opens in the user's folder.
    const ProfileDownloads &downloads = ProfileDownloads::instance();
    const QString free = freeFileName(QDir(m_folder).filePath(name),
                                      [&downloads](const QString &path) { return downloads.isTaken(path); });
    QFileDialog dialog(m_window, tr("Save File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(m_folder);
    dialog.selectFile(QFileInfo(free).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool DownloadPrompts::confirmRunnable(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const QString kind = RunnableFiles::kindOf(name);
    return kind.isEmpty() ||
           Messages::ask(m_window,
                         tr("\u201c%1\u201d is %2: opening it can run a program. Save it anyway?").arg(name, kind));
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
