#pragma once

#include "platform/SessionFile.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class NoticeArea;
class Pages;
class QLockFile;
class SessionWriter;
class TBrowserHost;

// Keeps the open pages in the session file while the program runs, and
// opens them again at the next start when this run did not end normally
// (or when the user asked for the last pages at every start).
//
// A lock file beside the session says which running program keeps it: a
// second program started while the first runs leaves the session alone.
// Each write says whether the run was still going; a start that finds
// "still going" under a lock nobody holds knows the last run ended
// uncleanly.
class SessionKeeper : public QObject
{
    Q_OBJECT

public:
    // How long after a change the pages are written: many changes in a
    // burst cost one write.
    static constexpr int kWriteDelayMs = 1000;
    // The most characters of a page's title its cover shows.
    static constexpr int kMostNameShown = 100;

    SessionKeeper(Pages &pages, NoticeArea *notices, QObject *parent = nullptr);
    ~SessionKeeper() override;

    // Takes the session over for this run; after an unclean end, or with
    // "Restore the last pages at start" on, opens its pages again with the
    // one that was active in front. openAfter then opens whatever else
    // this start asks for (the command line), after the restored pages; it
    // answers whether it opened a page, which then stays in front. True
    // when pages were restored.
    bool start(const std::function<bool()> &openAfter);
    // A new page's engine: its navigations and title changes are changes.
    void attach(TBrowserHost *engine);
    // Something about the pages changed: written within kWriteDelayMs.
    void pagesChanged();
    // The window closes: the pages as they are now, as a normal end. The
    // session is not written again afterwards.
    void finish();

    QString fileName() const { return m_path; }
    // False when another running program keeps the session, or it could
    // not be read and was left alone.
    bool keeping() const { return m_keeping; }
    // The pages as the next write would keep them.
    Session current();

signals:
    // A write reached the disk.
    void saved();

private:
    bool takeOver();
    // afterStop: the last run did not end normally; the page in front then
    // comes back unloaded under a cover with a button that loads it.
    bool restore(const Session &session, const std::function<bool()> &openAfter, bool afterStop);
    void coverStoppedPage(TBrowserHost *engine);
    // Lets a held page load: its list, or the address it was on its way to.
    void letGo(TBrowserHost *engine);
    // Beside the session while its pages are restored.
    QString restoringMarker() const;
    // Keeps the session file aside and tells the user why; false when it is
    // still in its place.
    bool setAsideUnsound(const QString &why);
    void offerUndo(int restoredCount);
    void undoRestore();
    void write(bool running);
    void written(bool ok, const QString &why);
    void tell(const QString &text);

    struct KeptHistory
    {
        QByteArray packed;
        bool stale = true;
    };

    Pages &m_pages;
    NoticeArea *m_notices;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    QTimer m_writeTimer;
    SessionWriter *m_writer = nullptr;
    bool m_keeping = false;
    bool m_finished = false;
    bool m_writeFailureTold = false;
    // Serialising a long back/forward list is the dear part of a write: each
    // page's is kept until its engine reports a navigation or a new title.
    QHash<const TBrowserHost *, KeptHistory> m_histories;
    QList<QPointer<TBrowserHost>> m_restored;
    // Pages held after a stop that came back without a list: their address.
    QHash<const TBrowserHost *, QString> m_heldAddresses;
};
