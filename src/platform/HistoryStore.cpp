#include "HistoryStore.h"

#include "RegularFile.h"
#include "SetAside.h"

#include "AppFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>
#include <QtDebug>

namespace {

const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS visits (id INTEGER PRIMARY KEY, url TEXT NOT NULL, title TEXT NOT NULL, "
    "site TEXT NOT NULL, visited_at INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS visits_by_time ON visits (visited_at, site)",
    "CREATE INDEX IF NOT EXISTS visits_by_site ON visits (site, visited_at)",
    // Which sites were visited on which local day (Julian day number): the
    // period folders list from here, already sorted, without touching visits.
    "CREATE TABLE IF NOT EXISTS day_sites (day INTEGER NOT NULL, site TEXT NOT NULL COLLATE NOCASE, "
    "PRIMARY KEY (day, site)) WITHOUT ROWID",
};

qint64 dayNumber(const QDateTime &moment)
{
    return moment.toLocalTime().date().toJulianDay();
}

// The day number of the first day of day's week, for weeks that begin on
// weekStart (1 = Monday, as QDate counts; Julian day 0 was a Monday).
qint64 weekOf(qint64 day, int weekStart)
{
    const int dayOfWeek = int(day % 7) + 1;
    return day - (dayOfWeek - weekStart + 7) % 7;
}

QString weekSitesTable(int weekStart)
{
    return QStringLiteral("week_sites_%1").arg(weekStart);
}

QDateTime startOfDay(const QDateTime &moment)
{
    return QDateTime(moment.date(), QTime(0, 0), moment.timeZone());
}

// SQLite's result codes for a file that is not a database, or is damaged.
bool isDamage(const QSqlError &error)
{
    constexpr int kCorrupt = 11;
    constexpr int kNotADatabase = 26;
    const int code = error.nativeErrorCode().toInt() & 0xFF; // the primary code of an extended one
    return code == kCorrupt || code == kNotADatabase;
}

QList<HistoryStore::VisitedPage> visitedPagesOf(const QSqlDatabase &db, qint64 afterId, qint64 &lastId)
{
    QList<HistoryStore::VisitedPage> pages;
    lastId = afterId;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // One snapshot for both statements, so no visit falls between them.
    query.exec(QStringLiteral("BEGIN"));
    if (query.exec(QStringLiteral("SELECT MAX(id) FROM visits")) && query.next() && !query.isNull(0))
        lastId = std::max(afterId, query.value(0).toLongLong());
    // With a single MAX() the title comes from the newest visit's row.
    query.prepare(QStringLiteral("SELECT url, title, COUNT(*), MAX(visited_at) FROM visits WHERE id > ? AND id <= ? "
                                 "GROUP BY url"));
    query.addBindValue(afterId);
    query.addBindValue(lastId);
    if (lastId > afterId && query.exec()) {
        while (query.next())
            pages.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toInt(),
                          query.value(3).toLongLong()});
    }
    query.finish();
    query.exec(QStringLiteral("COMMIT"));
    return pages;
}

} // namespace

HistoryStore::HistoryStore(const QString &filePath)
    : m_filePath(filePath)
    , m_connection(QStringLiteral("history-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

// Opened on first use rather than when made: a start draws its window and
// loads its first page before the history is read.
bool HistoryStore::ready() const
{
    if (!m_tried) {
        m_tried = true;
        const_cast<HistoryStore *>(this)->open();
    }
    return m_open;
}

QString HistoryStore::loadProblem() const
{
    ready();
    return m_loadProblem;
}

void HistoryStore::open()
{
    QString reason;
    switch (openDatabase(reason)) {
    case Opening::Opened:
        break;
    case Opening::NotOurs:
        keepAside(reason);
        if (!m_filePath.isEmpty() && openDatabase(reason) != Opening::Opened)
            m_loadProblem += QStringLiteral(" The new history could not be started (%1).").arg(reason);
        break;
    case Opening::Failed:
        // Busy, locked by another program, a folder in its place: nothing
        // says the file is damaged, so it stays where it is.
        m_loadProblem = QStringLiteral("The history file %1 cannot be opened (%2); it was left as it is and "
                                       "history is not recorded.")
                            .arg(m_filePath, reason);
        qWarning().noquote() << m_loadProblem;
        break;
    }
}

HistoryStore::~HistoryStore()
{
    if (!m_tried || !QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

HistoryStore &HistoryStore::user()
{
    // The toolkit's list of connections is made before this store, so that
    // it is taken down after it: the store closes its connection at exit,
    // whenever it was first opened.
    QSqlDatabase::contains(QString());
    static HistoryStore store(AppFolders::dataFolder() + QStringLiteral("/history.sqlite"));
    return store;
}

HistoryStore::Opening HistoryStore::openDatabase(QString &reason)
{
    m_open = false;
    // SQLite answers a FIFO in the file's place with an I/O error, which
    // would read as damage and have it moved aside: like a folder there, it
    // is left where it is.
    if (QFile probe(m_filePath); RegularFile::open(probe, &reason) == RegularFile::Opened::NotAFile)
        return Opening::Failed;
    reason.clear();
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_filePath);
    const auto fail = [&](const QSqlError &error) {
        reason = error.text();
        db.close();
        return isDamage(error) ? Opening::NotOurs : Opening::Failed;
    };
    if (!db.open())
        return fail(db.lastError());
    // Nothing is written before the schema has been read: a file that is not
    // a database, or not ours, fails here untouched.
    if (const Opening schema = checkSchema(reason); schema != Opening::Opened) {
        db.close();
        return schema;
    }
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    const bool hadDaySites = db.tables().contains(QStringLiteral("day_sites"));
    for (const char *statement : kSchema)
        if (!query.exec(QString::fromLatin1(statement)))
            return fail(query.lastError());
    if (!hadDaySites)
        query.exec(QStringLiteral("INSERT OR IGNORE INTO day_sites SELECT CAST(julianday(date(visited_at / 1000, "
                                  "'unixepoch', 'localtime')) + 0.5 AS INTEGER), site FROM visits"));
    // A week's folder lists its sites from a table of its own: merging seven
    // days of a busy history costs more than the window can wait.
    m_weekStart = QLocale().firstDayOfWeek();
    const QString weekSites = weekSitesTable(m_weekStart);
    const QStringList tables = db.tables();
    if (!tables.contains(weekSites)) {
        if (!query.exec(QStringLiteral("CREATE TABLE %1 (week INTEGER NOT NULL, site TEXT NOT NULL COLLATE NOCASE, "
                                       "PRIMARY KEY (week, site)) WITHOUT ROWID")
                            .arg(weekSites)) ||
            !query.exec(QStringLiteral("INSERT OR IGNORE INTO %1 SELECT day - ((day % 7) + 1 - %2 + 7) % 7, site "
                                       "FROM day_sites")
                            .arg(weekSites)
                            .arg(m_weekStart)))
            return fail(query.lastError());
        // Weeks of another locale's making are of no more use.
        for (const QString &table : tables)
            if (table.startsWith(QLatin1String("week_sites_")))
                query.exec(QStringLiteral("DROP TABLE %1").arg(table));
    }
    m_open = true;
    return Opening::Opened;
}

HistoryStore::Opening HistoryStore::checkSchema(QString &reason)
{
    // Empty (new) databases are ours; any other must hold our visits table.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        reason = query.lastError().text();
        return isDamage(query.lastError()) ? Opening::NotOurs : Opening::Failed;
    }
    QStringList tables;
    while (query.next())
        tables << query.value(0).toString();
    if (tables.isEmpty())
        return Opening::Opened;
    if (!tables.contains(QStringLiteral("visits"))) {
        reason = QStringLiteral("another program's database");
        return Opening::NotOurs;
    }
    if (!query.exec(QStringLiteral("SELECT url, title, site, visited_at FROM visits LIMIT 1"))) {
        reason = query.lastError().text();
        // A visits table without our columns is not ours either.
        constexpr int kSqlError = 1;
        const int code = query.lastError().nativeErrorCode().toInt() & 0xFF;
        return code == kSqlError || isDamage(query.lastError()) ? Opening::NotOurs : Opening::Failed;
    }
    return Opening::Opened;
}

void HistoryStore::keepAside(const QString &reason)
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    const QString aside = setAside(m_filePath);
    if (aside.isEmpty()) {
        m_loadProblem = QStringLiteral("The history file %1 cannot be used (%2) and could not be moved aside; "
                                       "history is not recorded.")
                            .arg(m_filePath, reason);
        // Point at nothing rather than risk writing over the user's file.
        m_filePath.clear();
        return;
    }
    for (const char *suffix : {"-wal", "-shm"})
        QFile::rename(m_filePath + QLatin1String(suffix), aside + QLatin1String(suffix));
    m_loadProblem = QStringLiteral("The history file %1 could not be read; it was kept as %2 and a new history "
                                   "was started.")
                        .arg(m_filePath, aside);
    qWarning().noquote() << m_loadProblem;
}

QString HistoryStore::siteOf(const QString &url)
{
    const QUrl parsed(url);
    if (parsed.isLocalFile())
        return QStringLiteral("My Computer");
    const QString host = parsed.host();
    return host.isEmpty() ? parsed.scheme() : host;
}

bool HistoryStore::recordVisit(const QString &url, const QString &title, const QDateTime &when)
{
    return recordVisits({{url, title, when}});
}

bool HistoryStore::recordVisits(const QList<Visit> &visits)
{
    if (!ready())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return false;
    QSqlQuery visit(db);
    visit.prepare(QStringLiteral("INSERT INTO visits (url, title, site, visited_at) VALUES (?, ?, ?, ?)"));
    QSqlQuery day(db);
    day.prepare(QStringLiteral("INSERT OR IGNORE INTO day_sites (day, site) VALUES (?, ?)"));
    QSqlQuery week(db);
    week.prepare(
        QStringLiteral("INSERT OR IGNORE INTO %1 (week, site) VALUES (?, ?)").arg(weekSitesTable(m_weekStart)));
    for (const Visit &v : visits) {
        const QString site = siteOf(v.url);
        visit.addBindValue(v.url);
        visit.addBindValue(v.title);
        visit.addBindValue(site);
        visit.addBindValue(v.when.toMSecsSinceEpoch());
        const qint64 dayNo = dayNumber(v.when);
        day.addBindValue(dayNo);
        day.addBindValue(site);
        week.addBindValue(weekOf(dayNo, m_weekStart));
        week.addBindValue(site);
        if (!visit.exec() || !day.exec() || !week.exec()) {
            // Damage deeper in the file than opening reads shows here.
            const QSqlQuery &failed = visit.lastError().isValid() ? visit : day.lastError().isValid() ? day : week;
            qWarning().noquote() << "Recording a visit failed:" << failed.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (db.commit())
        return true;
    db.rollback();
    return false;
}

bool HistoryStore::clear()
{
    if (!ready())
        return false;
    ++m_clearCount;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    if (!db.transaction())
        return false;
    if (query.exec(QStringLiteral("DELETE FROM visits")) && query.exec(QStringLiteral("DELETE FROM day_sites")) &&
        query.exec(QStringLiteral("DELETE FROM %1").arg(weekSitesTable(m_weekStart))) && db.commit())
        return true;
    db.rollback();
    return false;
}

qint64 HistoryStore::visitCount() const
{
    if (!ready())
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM visits")) && query.next() ? query.value(0).toLongLong() : 0;
}

QList<HistoryStore::Period> HistoryStore::allPeriods(const QDateTime &now)
{
    QList<Period> periods;
    const QDateTime today = startOfDay(now);
    periods.append({QStringLiteral("Today"), today, today.addDays(1)});
    // The earlier days of this week, newest first, named by their weekday.
    const int firstDay = QLocale().firstDayOfWeek();
    const int daysIntoWeek = (now.date().dayOfWeek() - firstDay + 7) % 7;
    for (int back = 1; back <= daysIntoWeek; ++back) {
        const QDateTime day = today.addDays(-back);
        periods.append({QLocale().dayName(day.date().dayOfWeek()), day, day.addDays(1)});
    }
    const QDateTime weekStart = today.addDays(-daysIntoWeek);
    const char *const weeks[] = {"Last Week", "2 Weeks Ago", "3 Weeks Ago"};
    for (int w = 0; w < 3; ++w)
        periods.append({QString::fromLatin1(weeks[w]), weekStart.addDays(-7 * (w + 1)), weekStart.addDays(-7 * w)});
    return periods;
}

QList<HistoryStore::Period> HistoryStore::periods(const QDateTime &now) const
{
    QList<Period> visited;
    if (!ready())
        return visited;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT 1 FROM day_sites WHERE day >= ? AND day < ? LIMIT 1"));
    for (const Period &period : allPeriods(now)) {
        query.addBindValue(dayNumber(period.begin));
        query.addBindValue(dayNumber(period.end));
        if (query.exec() && query.next())
            visited.append(period);
    }
    return visited;
}

QStringList HistoryStore::sites(const Period &period) const
{
    QStringList sites;
    if (!ready() || !period.begin.isValid() || !period.end.isValid())
        return sites;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    const qint64 first = dayNumber(period.begin);
    const qint64 last = dayNumber(period.end) - 1;
    if (first == last) {
        query.prepare(QStringLiteral("SELECT site FROM day_sites WHERE day = ? ORDER BY site"));
        query.addBindValue(first);
    } else if (last - first == 6 && weekOf(first, m_weekStart) == first) {
        query.prepare(
            QStringLiteral("SELECT site FROM %1 WHERE week = ? ORDER BY site").arg(weekSitesTable(m_weekStart)));
        query.addBindValue(first);
    } else {
        query.prepare(
            QStringLiteral("SELECT site FROM day_sites WHERE day BETWEEN ? AND ? GROUP BY site ORDER BY site"));
        query.addBindValue(first);
        query.addBindValue(last);
    }
    if (query.exec())
        while (query.next())
            sites << query.value(0).toString();
    return sites;
}

QList<HistoryStore::Page> HistoryStore::pages(const Period &period, const QString &site) const
{
    QList<Page> pages;
    if (!ready())
        return pages;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // The newest title of each address in the period.
    query.prepare(QStringLiteral(
        "SELECT url, title, MAX(visited_at) FROM visits WHERE site = ? AND visited_at >= ? AND visited_at < ? "
        "GROUP BY url"));
    query.addBindValue(site);
    query.addBindValue(period.begin.toMSecsSinceEpoch());
    query.addBindValue(period.end.toMSecsSinceEpoch());
    if (query.exec()) {
        while (query.next()) {
            const QString url = query.value(0).toString();
            const QString title = query.value(1).toString();
            pages.append({title.isEmpty() ? HostDisplay::displayAddress(url) : title, url,
                          QDateTime::fromMSecsSinceEpoch(query.value(2).toLongLong())});
        }
    }
    std::sort(pages.begin(), pages.end(),
              [](const Page &a, const Page &b) { return a.title.compare(b.title, Qt::CaseInsensitive) < 0; });
    return pages;
}

QList<HistoryStore::VisitedPage> HistoryStore::visitedPages(qint64 afterId, qint64 &lastId) const
{
    lastId = afterId;
    if (!ready())
        return {};
    return visitedPagesOf(QSqlDatabase::database(m_connection, false), afterId, lastId);
}

QList<HistoryStore::VisitedPage> HistoryStore::readVisitedPages(const QString &filePath, qint64 afterId, qint64 &lastId)
{
    lastId = afterId;
    QList<VisitedPage> pages;
    const QString name = QStringLiteral("history-reader-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (QFileInfo(filePath).isFile() && db.open() && db.tables().contains(QStringLiteral("visits")))
            pages = visitedPagesOf(db, afterId, lastId);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return pages;
}

qint64 HistoryStore::lastVisitId() const
{
    if (!ready())
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return query.exec(QStringLiteral("SELECT MAX(id) FROM visits")) && query.next() ? query.value(0).toLongLong() : 0;
}
