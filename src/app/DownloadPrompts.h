#pragma once

#include <QObject>
#include <QString>

class DownloadNotices;
class NoticeArea;
class QWidget;
struct DownloadAnswer;
struct DownloadOffer;

// The user's side of downloads: asks where each one goes with the save
// dialog, shows how far it got in the status text and says when it failed.
// The dialog opens only for a download the user asked for (a key or click
// in its page just before, or "Save…" on its bar), one at a time; one the
// page started by itself is told in a bar over the pages instead. A file the
// desktop would run is saved only after a warning that says what it is.
class DownloadPrompts : public QObject
{
    Q_OBJECT

public:
    DownloadPrompts(QWidget *window, NoticeArea *notices, QObject *parent = nullptr);

signals:
    void statusTextChanged(const QString &text);

private:
    void askLocation(const DownloadOffer &offer, DownloadAnswer *answer);
    // The path chosen in the save dialog, or empty.
    QString askPath(const QString &name);
    // Whether the user still wants a file the desktop would run.
    bool confirmRunnable(const QString &path);
    void showProgress(const QString &path, qint64 received, qint64 total);
    void showFinished(const QString &path);
    void showFailed(const QString &what, const QString &reason);

    QWidget *m_window;
    DownloadNotices *m_notices;
    // The folder the user last saved a download in; the next dialog starts there.
    QString m_folder;
    bool m_asking = false; // a dialog of ours is open
};
