#pragma once

#include "HostDisplay.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The browsing history: every page a page host finished loading, kept in an
// SQLite database and presented as folders: by period ("Today", the earlier
// days of this week by name, "Last Week", "2 Weeks Ago", "3 Weeks Ago"),
// inside each period one folder per site, inside those the pages.
//
// The database is written in WAL mode, one transaction per visit, so a crash
// loses at most the visit being written. A file that is not a database, is
// damaged at its start, or is another program's database is kept aside under
// a new name and a fresh one starts. A file that can't be opened for another
// reason (in use, a folder in its place) is left as it is and no history is
// recorded. Opening reads only the schema; damage deeper in the file shows
// as failed queries when they reach it.
class HistoryStore
{
public:
    struct Period
    {
        QString name;
        QDateTime begin; // inclusive
        QDateTime end;   // exclusive
    };
    struct Page
    {
        QString title; // the page's title, or its address when it had none
        QString url;
        QDateTime lastVisit;
        QString infoTip() const { return title + QLatin1Char('\n') + HostDisplay::displayAddress(url); }
    };

    explicit HistoryStore(const QString &filePath);
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    // The user's history, in the data folder.
    static HistoryStore &user();

    QString filePath() const { return m_filePath; }
    bool isOpen() const { return ready(); }
    // Set once when the file found at start could not be used: kept aside, or
    // left alone and history not recorded.
    QString loadProblem() const;

    struct Visit
    {
        QString url;
        QString title;
        QDateTime when;
    };
    bool recordVisit(const QString &url, const QString &title, const QDateTime &when = QDateTime::currentDateTime());
    // Many visits in one transaction (an import): all or none are recorded.
    bool recordVisits(const QList<Visit> &visits);
    bool clear();
    qint64 visitCount() const;

    // The periods, as seen at now, that hold at least one visit.
    QList<Period> periods(const QDateTime &now = QDateTime::currentDateTime()) const;
    // Every period as seen at now, visited or not, newest first.
    static QList<Period> allPeriods(const QDateTime &now);
    // Sites visited in a period, sorted ignoring case.
    QStringList sites(const Period &period) const;
    // Pages of a site visited in a period, one per address, sorted by title ignoring case.
    QList<Page> pages(const Period &period, const QString &site) const;

    // The site folder an address belongs to (its host; "file" pages share one).
    static QString siteOf(const QString &url);

    // One address with what its visits add up to: the completion of typed
    // addresses ranks by it.
    struct VisitedPage
    {
        QString url;
        QString title; // the newest visit's
        int visits = 0;
        qint64 lastVisit = 0; // ms since the epoch
    };
    // Every address visited by visits numbered above afterId; lastId gets
    // the newest visit's number (afterId when there is none).
    QList<VisitedPage> visitedPages(qint64 afterId, qint64 &lastId) const;
    // The same through a connection of the calling thread, for a reader on
    // another thread than the store's.
    static QList<VisitedPage> readVisitedPages(const QString &filePath, qint64 afterId, qint64 &lastId);
    // The newest visit's number; 0 for none.
    qint64 lastVisitId() const;
    // Counts clear(): what was read from the store before is gone when it moved.
    quint64 clearCount() const { return m_clearCount; }

private:
    enum class Opening { Opened, NotOurs, Failed };
    bool ready() const;
    void open();
    Opening openDatabase(QString &reason);
    Opening checkSchema(QString &reason);
    void keepAside(const QString &reason);

    QString m_filePath;
    QString m_connection;
    QString m_loadProblem;
    bool m_open = false;
    mutable bool m_tried = false;
    // The weeks of the history's folders begin on the locale's first day;
    // week_sites is kept for weeks that begin on this weekday (1 = Monday).
    int m_weekStart = 1;
    quint64 m_clearCount = 0;
};
