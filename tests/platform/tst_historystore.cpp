/*
 * Checks HistoryStore, which records page visits in an SQLite file and lists them by period, then
 * site, then page. Periods are today, each earlier day of the current week and the three weeks
 * before it, with weeks taken from the default locale. Day and week summaries are rebuilt when
 * missing or made for another locale. A file that isn't a usable history is moved aside and
 * replaced; one that can't be opened for another reason is left untouched and the store stays
 * closed. main also acts as the writing process for the killed-writer test.
 */
#include "platform/HistoryStore.h"
#include "support/KilledWriter.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <optional>

namespace {

// A Wednesday afternoon; weeks start on Monday in the C locale the tests use.
const QDateTime kNow(QDate(2026, 12, 9), QTime(15, 0));

// Period names in the order given.
QStringList names(const QList<HistoryStore::Period> &periods)
{
    QStringList all;
    for (const auto &p : periods)
        all << p.name;
    return all;
}

// Looks only among periods that hold visits at kNow; an empty Period comes back when the name
// isn't there.
HistoryStore::Period periodNamed(const HistoryStore &store, const QString &name)
{
    for (const auto &p : store.periods(kNow))
        if (p.name == name)
            return p;
    return {};
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT

private slots:
    // The C locale gives English period names and weeks from Monday, which the expected lists
    // assume until a test changes the locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void groupsByPeriodSiteAndPage()
    {
        QTemporaryDir dir;
        HistoryStore store(dir.filePath("history.sqlite"));
        QVERIFY(store.isOpen());
        QVERIFY(store.loadProblem().isEmpty());
        store.recordVisit("http://alpha.test/a", "Alpha A", kNow.addSecs(-3600));
        store.recordVisit("http://alpha.test/b", "", kNow.addSecs(-1800));
        store.recordVisit("http://alpha.test/a", "Alpha A renamed", kNow.addSecs(-60));
        // The host is listed in lower case, as beta.test.
        store.recordVisit("http://Beta.test/", "Beta", kNow.addSecs(-7200));
        store.recordVisit("http://alpha.test/mon", "Monday page", kNow.addDays(-2)); // Monday
        store.recordVisit("http://gamma.test/", "Last week", kNow.addDays(-7));
        store.recordVisit("http://gamma.test/", "Two weeks", kNow.addDays(-14));
        store.recordVisit("http://gamma.test/", "Three weeks", kNow.addDays(-20));
        store.recordVisit("http://gamma.test/", "Too old", kNow.addDays(-40));
        // A local file is grouped under My Computer rather than by host.
        store.recordVisit("file:///tmp/local.html", "Local", kNow.addSecs(-10));

        // allPeriods lists every period whatever the store holds: with kNow a Wednesday, that is
        // Today, the two earlier weekdays and three earlier weeks. periods leaves out Tuesday,
        // which has no visit; the visit 40 days back lies past 3 Weeks Ago and shows nowhere.
        QCOMPARE(names(HistoryStore::allPeriods(kNow)),
                 QStringList({"Today", "Tuesday", "Monday", "Last Week", "2 Weeks Ago", "3 Weeks Ago"}));
        QCOMPARE(names(store.periods(kNow)),
                 QStringList({"Today", "Monday", "Last Week", "2 Weeks Ago", "3 Weeks Ago"}));

        const HistoryStore::Period today = periodNamed(store, "Today");
        QCOMPARE(store.sites(today), QStringList({"alpha.test", "beta.test", "My Computer"}));
        const QList<HistoryStore::Page> pages = store.pages(today, "alpha.test");
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(0).title, QString("Alpha A renamed"));     // newest title of that address
        QCOMPARE(pages.at(1).title, QString("http://alpha.test/b")); // no title: the address
        QCOMPARE(pages.at(0).infoTip(), QString("Alpha A renamed\nhttp://alpha.test/a"));
        QCOMPARE(store.pages(periodNamed(store, "3 Weeks Ago"), "gamma.test").first().title, QString("Three weeks"));
        // visitCount counts visits, not pages: all ten recordVisit calls, though two share an
        // address.
        QCOMPARE(store.visitCount(), 10);

        // After clear, no period holds a visit.
        QVERIFY(store.clear());
        QVERIFY(store.periods(kNow).isEmpty());
    }

    void daySummaryIsRebuiltWhenMissing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("history.sqlite");
        {
            HistoryStore store(file);
            store.recordVisit("http://alpha.test/", "A", kNow);
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "older");
            db.setDatabaseName(file);
            QVERIFY(db.open());
            // Drops the day summary through a separate connection, so the reopened store must
            // rebuild it from the visits.
            QVERIFY(QSqlQuery(db).exec("DROP TABLE day_sites"));
            db.close();
        }
        // The connection object is gone with its block, so the named connection can be removed
        // without it still being in use.
        QSqlDatabase::removeDatabase("older");
        HistoryStore reopened(file);
        QCOMPARE(names(reopened.periods(kNow)), QStringList{"Today"});
        QCOMPARE(reopened.sites(reopened.periods(kNow).first()), QStringList{"alpha.test"});
    }

    // A week's folder has its own summary, kept for the weeks of the locale
    // in use; another locale's weeks are rebuilt from the days when opened.
    void weekFoldersFollowTheLocalesWeeks()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("history.sqlite");
        // With Monday weeks, Last Week runs from lastMonday (nine days back) to sunday (three days
        // back), and lastSunday falls in the week before. With Sunday weeks it runs from
        // lastSunday to the Saturday before sunday.
        const QDateTime sunday = kNow.addDays(-3), tuesday = kNow.addDays(-8);
        const QDateTime lastMonday = kNow.addDays(-9), lastSunday = kNow.addDays(-10);
        const auto lastWeek = [](const HistoryStore &store) { return store.sites(periodNamed(store, "Last Week")); };
        {
            HistoryStore store(file);
            store.recordVisits({{"http://a.test/", "A", sunday},
                                {"http://b.test/", "B", tuesday},
                                {"http://b.test/2", "B2", tuesday},
                                {"http://c.test/", "C", lastSunday},
                                {"http://a.test/old", "A", lastMonday}});
            // c.test is out, since lastSunday falls in 2 Weeks Ago.
            QCOMPARE(lastWeek(store), QStringList({"a.test", "b.test"})); // Monday to Sunday
        }
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // weeks start on Sunday
        {
            HistoryStore store(file);
            // Reopening under Sunday weeks rebuilds the week summary, bringing c.test in; a.test
            // stays through its lastMonday visit.
            QCOMPARE(lastWeek(store), QStringList({"a.test", "b.test", "c.test"}));
            store.recordVisit("http://d.test/", "D", lastMonday);
            // A visit recorded under this locale shows in the week's sites straight away.
            QCOMPARE(lastWeek(store), QStringList({"a.test", "b.test", "c.test", "d.test"}));
        }
        QLocale::setDefault(QLocale::c());
        HistoryStore store(file);
        // Back under Monday weeks, c.test drops out again while d.test, added meanwhile, stays.
        QCOMPARE(lastWeek(store), QStringList({"a.test", "b.test", "d.test"}));
        // clear empties the week summaries as well.
        QVERIFY(store.clear());
        QVERIFY(lastWeek(store).isEmpty());
    }

    // On a Monday there is no earlier day in the week, so Today is followed directly by Last Week.
    void periodsOnAMonday()
    {
        const QDateTime monday(QDate(2026, 12, 7), QTime(9, 0));
        QCOMPARE(names(HistoryStore::allPeriods(monday)),
                 QStringList({"Today", "Last Week", "2 Weeks Ago", "3 Weeks Ago"}));
    }

    void unusableFilesAreKeptAside_data()
    {
        // Four kinds of unusable file: arbitrary bytes, a header cut off after 19 bytes, a valid
        // database of other tables, and a store whose schema page is damaged. The last two rows
        // hold markers that the test function turns into those files.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray(4096, '\x5a');
        QTest::newRow("truncated database header") << QByteArray("SQLite format 3\0\x10\x00", 19);
        QTest::newRow("another program's database") << QByteArray();
        QTest::newRow("damaged schema") << QByteArray("damage");
    }

    void unusableFilesAreKeptAside()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath("history.sqlite");
        // Records a visit first, so the file is a working store before the damage is written.
        if (content == "damage") {
            {
                HistoryStore ours(file);
                QVERIFY(ours.recordVisit("http://alpha.test/", "A", kNow));
            }
            // The first page's table of tables, past the 100-byte file header.
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::ReadWrite));
            damaged.seek(100);
            damaged.write(QByteArray(64, '\xff'));
        } else if (content.isEmpty()) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery(db).exec("CREATE TABLE notes (body TEXT)");
            QSqlQuery(db).exec("INSERT INTO notes VALUES ('keep me')");
            db.close();
        } else {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        // The bytes as they were, to compare with the copy moved aside.
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        // The connection object made in the second branch has left scope, so its name can be
        // removed before the store opens the file.
        QSqlDatabase::removeDatabase("foreign");

        {
            // The store opens a fresh file in its place: it reports the problem, takes a new visit
            // and counts only that one.
            HistoryStore store(file);
            QVERIFY(store.isOpen());
            QVERIFY(!store.loadProblem().isEmpty());
            QVERIFY(store.recordVisit("http://alpha.test/", "A", kNow));
            QCOMPARE(store.visitCount(), 1);
        }
        // The old file is kept under a name with an unreadable- suffix. The filter on a trailing
        // digit picks it out of any other entry the pattern matches, and its bytes must be exactly
        // those saved above.
        const QStringList aside = QDir(dir.path()).entryList({"history.sqlite.unreadable-*"});
        QVERIFY(!aside.isEmpty());
        QFile kept(dir.filePath(aside.filter(QRegularExpression("\\d$")).first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
        // The fresh file opens with no problem and still holds the one visit.
        HistoryStore reopened(file);
        QVERIFY(reopened.loadProblem().isEmpty());
        QCOMPARE(reopened.visitCount(), 1);
    }

    // Files that can't be opened for a reason other than damage: the user is
    // told, nothing is moved, and the history is there once the cause goes.
    void filesInUseAreLeftAlone_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("locked by another program") << "locked";
        QTest::newRow("a folder in its place") << "folder";
        QTest::newRow("its folder is a file") << "parent";
    }

    void filesInUseAreLeftAlone()
    {
        QFETCH(QString, cause);
        QTemporaryDir dir;
        QString file = dir.filePath("history.sqlite");
        {
            HistoryStore earlier(file);
            QVERIFY(earlier.recordVisits({{"http://a.test/", "A", kNow}, {"http://b.test/", "B", kNow}}));
        }
        // Declared outside the branch so the locking connection stays open while the store tries
        // the file.
        std::optional<QSqlDatabase> holder;
        if (cause == "locked") {
            // Another program in the middle of a long exclusive write.
            holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
            holder->setDatabaseName(file);
            QVERIFY(holder->open());
            QSqlQuery hold(*holder);
            // Exclusive locking mode with an open exclusive transaction holds the lock until
            // ROLLBACK, so the store cannot read the file; the delete is never committed.
            QVERIFY(hold.exec("PRAGMA locking_mode=EXCLUSIVE"));
            QVERIFY(hold.exec("BEGIN EXCLUSIVE"));
            QVERIFY(hold.exec("DELETE FROM visits WHERE url = 'http://b.test/'"));
        } else if (cause == "folder") {
            // A folder stands where the file should be.
            file = dir.filePath("folder.sqlite");
            QVERIFY(QDir(dir.path()).mkdir("folder.sqlite"));
        } else {
            // A plain file named plain makes any path beneath it impossible.
            QFile plain(dir.filePath("plain"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            file = dir.filePath("plain/history.sqlite");
        }
        // Nothing in the folder may be moved aside or added while the store fails.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        {
            HistoryStore store(file);
            // The store stays closed, names the file and says it is left as it is; a visit can't
            // be recorded and the count is 0.
            QVERIFY(!store.isOpen());
            QVERIFY(store.loadProblem().contains(file));
            QVERIFY(store.loadProblem().contains("left as it is"));
            QVERIFY(!store.recordVisit("http://c.test/", "C", kNow));
            QCOMPARE(store.visitCount(), 0);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

        // Only the locked case can recover. Ending the transaction, then closing and dropping the
        // connection before removing its name, releases the lock. Both visits are there because
        // the delete was rolled back.
        if (holder) {
            QSqlQuery(*holder).exec("ROLLBACK");
            holder->close();
            holder.reset();
            QSqlDatabase::removeDatabase("holder");
            HistoryStore afterwards(file);
            QVERIFY(afterwards.loadProblem().isEmpty());
            QCOMPARE(afterwards.visitCount(), 2);
        }
    }

    void survivesAKilledWriter()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("history.sqlite");
        // killWhileWriting must succeed before the store opens the file; the store must then open
        // it without a problem report, find visits and take a new one.
        QVERIFY(KilledWriter::killWhileWriting(file));

        HistoryStore store(file);
        QVERIFY(store.isOpen());
        QVERIFY(store.loadProblem().isEmpty());
        QVERIFY(store.visitCount() > 0);
        QVERIFY(store.recordVisit("http://after.test/", "After", kNow));
    }
};

int main(int argc, char *argv[])
{
    // runIfAsked comes before any test setup. The function it is given records one visit for index
    // i, on a store opened once per process since it is static, spreading pages over 50 sites by i
    // % 50.
    KilledWriter::runIfAsked(argc, argv, [](const QString &path, int i) {
        static HistoryStore store(path);
        store.recordVisit(QString("http://site%1.test/page%2").arg(i % 50).arg(i), "Page",
                          QDateTime::currentDateTime());
    });
    prepareTestEnvironment();
    QApplication app(argc, argv);
    TestHistoryStore test;
    // Runs the test slots with the command-line options.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_historystore.moc"
