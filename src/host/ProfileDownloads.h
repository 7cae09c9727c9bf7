#pragma once

#include "Download.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

class QWebEngineDownloadRequest;
class QWebEngineProfile;
class QWidget;

// A download the browser was asked to save, for whoever chooses where it goes.
struct DownloadOffer
{
    QUrl url;
    QString suggestedName;   // from the server's headers or the address, cleaned: a plain name
    QWidget *view = nullptr; // the engine whose page started it, when known
};

// The answer to an offer: asked is set by whoever answered; an empty path
// then means the user chose not to save it.
struct DownloadAnswer
{
    bool asked = false;
    QString path;
};

// The one handler of the browser profile's downloads, connected to the
// profile once. A page's own save (TWebBrowser::SavePageAs) is reported back
// to the engine that asked; every other download is offered through
// saveLocationWanted, saved where the answer says and followed to its end.
// None is cancelled without a word: when no one answers the offer, the
// download fails with the reason.
class ProfileDownloads : public QObject
{
    Q_OBJECT

public:
    // The browser profile's handler, made and connected on first use.
    static ProfileDownloads &instance();

    // Why a file cannot be written at path (its folder is missing, say), or
    // an empty string when it can. The engine is asked to write nowhere else.
    static QString unwritableReason(const QString &path);

    // Every download accepted in this run, oldest first.
    const QList<Download *> &downloads() const { return m_downloads; }
    // Those running, paused or waiting to be resumed.
    int unfinishedCount() const;
    // Whether a file is at path, or a download other than asking (none when
    // null) is going to write there.
    bool isTaken(const QString &path, const Download *asking = nullptr) const;

signals:
    void downloadStarted(Download *download);
    // Answered before the emit returns: the engine decides on the spot.
    void saveLocationWanted(const DownloadOffer &offer, DownloadAnswer *answer);
    // total is -1 while the size is not known.
    void downloadProgress(const QString &path, qint64 received, qint64 total);
    void downloadFinished(const QString &path);
    // what is the file being written, or the address when none was chosen.
    void downloadFailed(const QString &what, const QString &reason);
    // The transfer broke off; the download waits to be resumed.
    void downloadInterrupted(const QString &path, const QString &reason);
    void downloadCancelled(const QString &path);

private:
    explicit ProfileDownloads(QWebEngineProfile *profile);
    void handle(QWebEngineDownloadRequest *request);
    void reportPageSave(QWebEngineDownloadRequest *request);
    void start(QWebEngineDownloadRequest *request, const QString &chosenPath);
    static void pointAt(QWebEngineDownloadRequest *request, const QString &path);

    QList<Download *> m_downloads;
    // Each unfinished download by id. The engine retries a broken transfer
    // as a new request with the same id, which goes to the same file
    // without asking again.
    QHash<quint32, Download *> m_unfinished;
};
