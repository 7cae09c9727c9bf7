#include "ProfileDownloads.h"

#include "EngineProfile.h"
#include "WebBrowser.h"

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

// Why a download ended short. The engine has reasons it has no name for,
// and names those "canceled by the user" although no one cancelled.
QString failureReason(const QWebEngineDownloadRequest *request)
{
    using R = QWebEngineDownloadRequest;
    switch (request->interruptReason()) {
    case R::FileFailed:
    case R::FileAccessDenied:
    case R::FileNoSpace:
    case R::FileNameTooLong:
    case R::FileTooLarge:
    case R::FileTransientError:
    case R::FileBlocked:
    case R::FileTooShort:
    case R::NetworkFailed:
    case R::NetworkTimeout:
    case R::NetworkDisconnected:
    case R::NetworkServerDown:
    case R::NetworkInvalidRequest:
    case R::ServerFailed:
    case R::ServerBadContent:
    case R::ServerUnauthorized:
    case R::ServerCertProblem:
    case R::ServerForbidden:
    case R::ServerUnreachable:
        return request->interruptReasonString();
    default:
        return ProfileDownloads::tr("the transfer broke off before the whole file arrived");
    }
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
    if (const auto retried = m_targets.constFind(request->id()); retried != m_targets.cend()) {
        const QFileInfo target(retried->path);
        request->setDownloadDirectory(target.absolutePath());
        request->setDownloadFileName(target.fileName());
        follow(request);
        request->accept();
        return;
    }

    DownloadOffer offer;
    offer.url = request->url();
    offer.suggestedName = request->downloadFileName();
    offer.view = QWebEngineView::forPage(request->page());
    DownloadAnswer answer;
    emit saveLocationWanted(offer, &answer);
    if (!answer.asked) {
        request->cancel();
        emit downloadFailed(request->url().toString(), tr("there is no window to ask where to save it"));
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
    const QFileInfo target(answer.path);
    request->setDownloadDirectory(target.absolutePath());
    request->setDownloadFileName(target.fileName());
    follow(request);
    request->accept();
}

void ProfileDownloads::reportPageSave(QWebEngineDownloadRequest *request)
{
    QPointer<TWebBrowser> engine = qobject_cast<TWebBrowser *>(QWebEngineView::forPage(request->page()));
    const auto report = [engine, request,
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
            problem = failureReason(request);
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
        if (engine)
            emit engine->PageSaved(engine, path, problem.isEmpty(), problem);
    };
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, report);
    if (request->isFinished()) // a save can be over before it is handed over
        report(request->state());
}

void ProfileDownloads::follow(QWebEngineDownloadRequest *request)
{
    m_targets.insert(request->id(), {targetPath(request), request});
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this, request] {
        emit downloadProgress(targetPath(request), request->receivedBytes(), request->totalBytes());
    });
    connect(request, &QWebEngineDownloadRequest::stateChanged, this,
            [this, request](QWebEngineDownloadRequest::DownloadState state) {
                const auto target = m_targets.constFind(request->id());
                if (target == m_targets.cend() || target->request != request) // ended, or a retry took over
                    return;
                const QString path = target->path;
                switch (state) {
                case QWebEngineDownloadRequest::DownloadCompleted:
                    m_targets.remove(request->id());
                    if (QFileInfo::exists(path))
                        emit downloadFinished(path);
                    else
                        emit downloadFailed(path, tr("the file was not written"));
                    break;
                case QWebEngineDownloadRequest::DownloadInterrupted:
                    // The engine has given up retrying; with nothing here to resume it, it ends.
                    m_targets.remove(request->id());
                    emit downloadFailed(path, failureReason(request));
                    request->cancel();
                    break;
                case QWebEngineDownloadRequest::DownloadCancelled:
                    // No one here cancels an accepted download.
                    m_targets.remove(request->id());
                    emit downloadFailed(path, tr("the download was stopped"));
                    break;
                default:
                    break;
                }
            });
}
