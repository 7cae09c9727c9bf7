#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>

#include <functional>

// One file the engine is downloading, from the moment the user chose where
// it goes. The engine writes to a part file beside the target; only a
// complete download is moved to its name, so a cancelled or broken one
// never leaves a partial file under it. When the name has been taken
// meanwhile (another download of the same name finished first), the file
// gets a numbered name instead of replacing the other. A finished file
// never has an execute bit.
class Download : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Running,
        Paused,
        Interrupted, // the transfer broke off; resume() may pick it up
        Finished,
        Cancelled,
        Failed,
    };

    // Says whether a path is held by a file or by a download other than asking.
    using TakenTest = std::function<bool(const QString &path, const Download *asking)>;

    // Why the engine's request ended short, in words.
    static QString failureReason(const QWebEngineDownloadRequest *request);

    // request has been pointed at partPath and is about to be accepted.
    // replaceExisting: the user chose to replace a file already at path.
    Download(QWebEngineDownloadRequest *request, const QString &path, const QString &partPath, bool replaceExisting,
             TakenTest taken, QObject *parent = nullptr);

    QUrl url() const { return m_url; }
    // The page it was started from, while that page is there; null for one
    // the profile started by itself.
    QWebEnginePage *page() const { return m_page; }
    // Where the file is, or will be once complete.
    QString path() const { return m_path; }
    QString partPath() const { return m_partPath; }
    State state() const { return m_state; }
    bool isActive() const { return m_state == State::Running || m_state == State::Paused; }
    // Running, paused or waiting to be resumed: not over yet.
    bool isUnfinished() const { return isActive() || m_state == State::Interrupted; }
    qint64 receivedBytes() const { return m_received; }
    // -1 while the size is not known.
    qint64 totalBytes() const { return m_total; }
    // Over the last few seconds; 0 while paused or nothing came.
    double bytesPerSecond() const;
    // -1 when it cannot be told.
    qint64 secondsLeft() const;
    // Why it broke off or failed.
    QString problem() const { return m_problem; }

    void pause();
    void resume();
    // Stops it for good and removes what it wrote.
    void cancel();
    // The engine's retry of a broken transfer: a new request with the same id.
    void adopt(QWebEngineDownloadRequest *request);
    // Whether this request is the one the download follows now.
    bool follows(const QWebEngineDownloadRequest *request) const { return m_request == request; }

signals:
    // Bytes, speed or state changed.
    void changed();
    void progress(qint64 received, qint64 total);
    void finished(const QString &path);
    void interrupted(const QString &reason);
    void failed(const QString &reason);
    // By cancel(), not by the engine.
    void cancelled();

private:
    void attach(QWebEngineDownloadRequest *request);
    void onBytes();
    void onState();
    void complete();
    void fail(const QString &reason);
    void setState(State state);
    void removePartFile();

    QPointer<QWebEngineDownloadRequest> m_request;
    QPointer<QWebEnginePage> m_page;
    QUrl m_url;
    QString m_path;
    QString m_partPath;
    bool m_replaceExisting;
    TakenTest m_taken;
    State m_state = State::Running;
    qint64 m_received = 0;
    qint64 m_total = -1;
    QString m_problem;

    // Byte counts of the last few seconds, for the speed.
    struct Sample
    {
        qint64 ms;
        qint64 bytes;
    };
    QElapsedTimer m_clock;
    QList<Sample> m_samples;
};
