/*
 * Follows one engine download request from start to end, counting its bytes and speed, and on
 * completion moves the part file to its final name. attach() routes the request's signals to
 * onBytes() and onState(). onState() maps the engine's states onto State and hands completion to
 * complete() and lasting failures to fail(); both end in setState(). adopt() swaps in the engine's
 * retry request for an interrupted download. The speed comes from timed byte samples that
 * onBytes() keeps for about three seconds.
 */
#include "Download.h"

#include "platform/FreeFileName.h"
#include "platform/RunnableFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>

#include <filesystem>

namespace {

// Samples older than this are dropped, so the speed reflects roughly the last three seconds.
constexpr qint64 kSpeedWindowMs = 3000;

} // namespace

Download::Download(QWebEngineDownloadRequest *request, const QString &path, const QString &partPath,
                   bool replaceExisting, TakenTest taken, QObject *parent)
    : QObject(parent)
    , m_page(request->page())
    , m_url(request->url())
    , m_path(path)
    , m_partPath(partPath)
    , m_replaceExisting(replaceExisting)
    , m_taken(std::move(taken))
{
    m_clock.start();
    attach(request);
}

// The engine has reasons it has no name for, and names those "canceled by
// the user" although no one cancelled.
QString Download::failureReason(const QWebEngineDownloadRequest *request)
{
    using R = QWebEngineDownloadRequest;
    // The listed reasons have a text of their own; any other reason gets the generic sentence.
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
        return tr("the transfer broke off before the whole file arrived");
    }
}

void Download::adopt(QWebEngineDownloadRequest *request)
{
    // Cuts the old request's connections, so only the new request's signals drive onBytes and
    // onState.
    if (m_request)
        m_request->disconnect(this);
    attach(request);
    // A retried interrupted transfer counts as running again; a paused one keeps its state.
    if (m_state == State::Interrupted)
        setState(State::Running);
}

void Download::attach(QWebEngineDownloadRequest *request)
{
    m_request = request;
    m_received = request->receivedBytes();
    m_total = request->totalBytes();
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, &Download::onBytes);
    connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, &Download::onBytes);
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, &Download::onState);
    connect(request, &QWebEngineDownloadRequest::isPausedChanged, this, &Download::onState);
}

double Download::bytesPerSecond() const
{
    if (m_state != State::Running || m_samples.isEmpty())
        return 0;
    const qint64 now = m_clock.elapsed();
    const Sample &first = m_samples.constFirst();
    // The span is at least 1 ms, so the division never divides by zero. Example: samples at 1000
    // and 4000 bytes, with the first taken 1500 ms ago, give 3000 * 1000 / 1500 = 2000 bytes a
    // second.
    const qint64 span = std::max<qint64>(now - first.ms, 1);
    return double(m_samples.constLast().bytes - first.bytes) * 1000.0 / double(span);
}

qint64 Download::secondsLeft() const
{
    const double speed = bytesPerSecond();
    if (m_total <= 0 || speed <= 0)
        return -1;
    // Rounded to the nearest second: 5000 bytes left at 2000 a second is 2.5 + 0.5, giving 3. More
    // bytes received than the total counts as none left.
    return qint64(double(std::max<qint64>(m_total - m_received, 0)) / speed + 0.5);
}

void Download::pause()
{
    if (m_state == State::Running && m_request)
        m_request->pause();
}

void Download::resume()
{
    // Clearing the samples keeps the pause out of the next speed. The state itself changes only
    // when onState sees the engine running again.
    if ((m_state == State::Paused || m_state == State::Interrupted) && m_request) {
        m_problem.clear();
        m_samples.clear();
        m_request->resume();
    }
}

void Download::cancel()
{
    // An ended download is left alone. The state is set before the engine's cancel, so the
    // DownloadCancelled report that follows finds the download over and is ignored, not taken for
    // a failure.
    if (!isUnfinished())
        return;
    setState(State::Cancelled);
    if (m_request)
        m_request->cancel();
    removePartFile();
    emit cancelled();
}

void Download::onBytes()
{
    if (!m_request)
        return;
    m_received = m_request->receivedBytes();
    m_total = m_request->totalBytes();
    const qint64 now = m_clock.elapsed();
    m_samples.append({now, m_received});
    // At least two samples always remain. The first one is dropped only while the second is
    // already outside the window.
    while (m_samples.size() > 2 && now - m_samples.at(1).ms > kSpeedWindowMs)
        m_samples.removeFirst();
    if (m_state == State::Running) // not the counts an interruption resets
        emit progress(m_received, m_total);
    emit changed();
}

void Download::onState()
{
    // Once the download has ended, further reports from the engine change nothing.
    if (!m_request || !isUnfinished())
        return;
    using R = QWebEngineDownloadRequest;
    switch (m_request->state()) {
    case R::DownloadRequested:
        break;
    case R::DownloadInProgress:
        // Acts only when the paused flag disagrees with the state, or when an interrupted transfer
        // has restarted. The samples are cleared so the gap is not averaged into the speed.
        if (m_request->isPaused() != (m_state == State::Paused) || m_state == State::Interrupted) {
            m_samples.clear();
            setState(m_request->isPaused() ? State::Paused : State::Running);
        }
        break;
    case R::DownloadCompleted:
        complete();
        break;
    case R::DownloadInterrupted:
        m_problem = failureReason(m_request);
        if (m_request->isFinished()) { // the engine cannot pick it up again
            fail(m_problem);
            // fail() has already set Failed, so the cancelled report this causes is ignored in
            // onState.
            m_request->cancel();
        } else if (m_state != State::Interrupted) {
            // Interrupted is signalled once per break, not for each repeated report of it.
            setState(State::Interrupted);
            emit interrupted(m_problem);
        }
        break;
    case R::DownloadCancelled:
        // No one here cancelled it: the engine stopped it.
        fail(tr("the download was stopped"));
        break;
    }
}

void Download::complete()
{
    // Without the part file there is nothing to move, so the download fails.
    if (!QFileInfo::exists(m_partPath)) {
        fail(tr("the file was not written"));
        return;
    }
    // Nothing downloaded is a program until the user makes it one: no
    // execute bit goes under the file's name.
    if (!RunnableFiles::removeExecuteBits(m_partPath)) {
        fail(tr("the file's execute permission could not be removed"));
        return;
    }
    std::error_code error;
    if (m_replaceExisting) {
        // The user chose to replace that file when the download began.
        std::filesystem::rename(QFile::encodeName(m_partPath).toStdString(), QFile::encodeName(m_path).toStdString(),
                                error);
    } else {
        // A file that took the name meanwhile is kept: this one is numbered.
        // The move itself never replaces, so a file appearing between the
        // choice of name and the move is kept too.
        bool moved = false;
        // At most 100 tries. Each asks freeFileName for a name, with m_taken as its test. A rename
        // that fails because that name appeared in the meantime moves on to the next try.
        for (int attempt = 0; attempt < 100 && !moved; ++attempt) {
            const QString target = freeFileName(m_path, [this](const QString &path) { return m_taken(path, this); });
            moved = QFile::rename(m_partPath, target);
            if (moved)
                m_path = target;
            else if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink())
                break; // not a name taken meanwhile: moving fails for another reason
        }
        // Any failure of the numbered move is reported as an I/O error, whatever its cause.
        if (!moved)
            error = std::make_error_code(std::errc::io_error);
    }
    if (error) {
        fail(tr("the file could not be moved to %1: %2").arg(m_path, QString::fromStdString(error.message())));
        return;
    }
    // Raises the count to the moved file's size, so receivedBytes() is never below what is on
    // disk.
    m_received = std::max(m_received, QFileInfo(m_path).size());
    setState(State::Finished);
    emit finished(m_path);
}

void Download::fail(const QString &reason)
{
    m_problem = reason;
    // The part file is removed before the state and signal change, so listeners never see a
    // leftover part file.
    removePartFile();
    setState(State::Failed);
    emit failed(reason);
}

void Download::setState(State state)
{
    m_state = state;
    emit changed();
}

void Download::removePartFile()
{
    // The result is ignored, so a part file that is already gone is not an error.
    QFile::remove(m_partPath);
}
