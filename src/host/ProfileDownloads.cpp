#include "ProfileDownloads.h"

#include "Download.h"
#include "EngineProfile.h"
#include "WebBrowser.h"
#include "platform/DownloadName.h"
#include "platform/FreeFileName.h"
#include "platform/HostDisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <memory>

namespace {

QString targetPath(const QWebEngineDownloadRequest *request)
{
    return QDir(request->downloadDirectory()).filePath(request->downloadFileName());
}

// The engine fails to write a file whose name comes within a few bytes of
// the 255 a name may hold (246 is the most it wrote: it keeps room for
// names of its own), so a part file's name is cut to fit well within.
constexpr int kMaxPartNameBytes = 240;

// The part file beside path.
QString partPathOf(const QString &path)
{
    const QFileInfo target(path);
    const QString suffix = QStringLiteral(".part");
    QString name = target.fileName();
    while (name.size() > 1 && (name + suffix).toUtf8().size() > kMaxPartNameBytes)
        name.chop(name.back().isLowSurrogate() ? 2 : 1);
    return target.dir().filePath(name + suffix);
}

} // namespace

ProfileDownloads &ProfileDownloads::instance()
{
    static ProfileDownloads *handler = new ProfileDownloads(browserProfile());
    return *handler;
}

ProfileDownloads::ProfileDownloads(QWebEngineProfile *profile)
    : QObject(profile)
{
    connect(profile, &QWebEngineProfile::downloadRequested, this, &ProfileDownloads::handle);
}

QString ProfileDownloads::unwritableReason(const QString &path)
{
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (target.fileName().isEmpty() || target.isDir())
        return tr("%1 is a folder, not a file").arg(path);
    if (!folder.isDir())
        return tr("the folder %1 does not exist").arg(folder.filePath());
    if (target.exists() ? !target.isWritable() : !folder.isWritable())
        return tr("%1 cannot be written").arg(path);
    return {};
}

void ProfileDownloads::handle(QWebEngineDownloadRequest *request)
{
    // QWebEnginePage::save() hands its request over already accepted.
    if (request->isSavePageDownload() && request->state() != QWebEngineDownloadRequest::DownloadRequested) {
        reportPageSave(request);
        return;
    }
    if (request->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    if (Download *retried = m_unfinished.value(request->id())) {
        pointAt(request, retried->partPath());
        retried->adopt(request);
        request->accept();
        return;
    }

    DownloadOffer offer;
    offer.url = request->url();
    // The engine's own name is already numbered against its default folder;
    // the name the server suggested is numbered against the folder chosen.
    // Either is the server's word, so it is made a plain name before anyone
    // shows it or joins it to a folder.
    offer.suggestedName = cleanDownloadName(request->suggestedFileName().isEmpty() ? request->downloadFileName()
                                                                                   : request->suggestedFileName());
    offer.view = QWebEngineView::forPage(request->page());
    DownloadAnswer answer;
    emit saveLocationWanted(offer, &answer);
    if (!answer.asked) {
        request->cancel();
        emit downloadFailed(HostDisplay::displayUrl(request->url()), tr("there is no window to ask where to save it"));
        return;
    }
    if (answer.path.isEmpty()) { // the user said no
        request->cancel();
        return;
    }
    if (const QString problem = unwritableReason(answer.path); !problem.isEmpty()) {
        request->cancel();
        emit downloadFailed(answer.path, problem);
        return;
    }
    start(request, answer.path);
}

void ProfileDownloads::reportPageSave(QWebEngineDownloadRequest *request)
{
    // Held as a plain object: the page's engine may be in the middle of its
    // own destruction when the save ends, and is then no engine any more.
    QPointer<QObject> view = QWebEngineView::forPage(request->page());
    const auto report = [view, request,
                         reported = std::make_shared<bool>(false)](QWebEngineDownloadRequest::DownloadState state) {
        if (*reported) // the cancel that ends an interrupted save
            return;
        const QString path = targetPath(request);
        QString problem;
        switch (state) {
        case QWebEngineDownloadRequest::DownloadCompleted:
            // The engine reports a complete page it could not write as saved.
            if (!QFileInfo::exists(path))
                problem = tr("the file was not written");
            break;
        case QWebEngineDownloadRequest::DownloadInterrupted:
            problem = Download::failureReason(request);
            break;
        case QWebEngineDownloadRequest::DownloadCancelled:
            problem = tr("the save was stopped");
            break;
        default:
            return;
        }
        *reported = true;
        if (state == QWebEngineDownloadRequest::DownloadInterrupted)
            request->cancel();
        if (auto *engine = qobject_cast<TWebBrowser *>(view.data()))
            emit engine->PageSaved(engine, path, problem.isEmpty(), problem);
    };
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, report);
    if (request->isFinished()) // a save can be over before it is handed over
        report(request->state());
}

int ProfileDownloads::unfinishedCount() const
{
    return int(std::count_if(m_downloads.cbegin(), m_downloads.cend(),
                             [](const Download *download) { return download->isUnfinished(); }));
}

bool ProfileDownloads::isTaken(const QString &path, const Download *asking) const
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return true;
    return std::any_of(m_unfinished.cbegin(), m_unfinished.cend(), [&](const Download *download) {
        return download != asking && (download->path() == path || download->partPath() == path);
    });
}

void ProfileDownloads::pointAt(QWebEngineDownloadRequest *request, const QString &path)
{
    const QFileInfo target(path);
    request->setDownloadDirectory(target.absolutePath());
    request->setDownloadFileName(target.fileName());
}

void ProfileDownloads::start(QWebEngineDownloadRequest *request, const QString &chosenPath)
{
    const auto taken = [this](const QString &path, const Download *asking) { return isTaken(path, asking); };
    // A name another download is going to is not free, although no file
    // holds it yet; a file the user chose to replace is.
    const QString path = freeFileName(QFileInfo(chosenPath).absoluteFilePath(), [this](const QString &candidate) {
        return isTaken(candidate) && !QFileInfo::exists(candidate);
    });
    const bool replaceExisting = QFileInfo::exists(path);
    const QString partPath =
        freeFileName(partPathOf(path), [this](const QString &candidate) { return isTaken(candidate); });
    pointAt(request, partPath);
    auto *download = new Download(request, path, partPath, replaceExisting, taken, this);
    m_downloads.append(download);
    m_unfinished.insert(request->id(), download);
    const quint32 id = request->id();
    connect(download, &Download::changed, this, [this, download, id] {
        if (!download->isUnfinished() && m_unfinished.value(id) == download)
            m_unfinished.remove(id);
    });
    connect(download, &Download::progress, this, [this, download](qint64 received, qint64 total) {
        emit downloadProgress(download->path(), received, total);
    });
    connect(download, &Download::finished, this, &ProfileDownloads::downloadFinished);
    connect(download, &Download::failed, this,
            [this, download](const QString &reason) { emit downloadFailed(download->path(), reason); });
    connect(download, &Download::interrupted, this,
            [this, download](const QString &reason) { emit downloadInterrupted(download->path(), reason); });
    connect(download, &Download::cancelled, this, [this, download] { emit downloadCancelled(download->path()); });
    request->accept();
    emit downloadStarted(download);
}
