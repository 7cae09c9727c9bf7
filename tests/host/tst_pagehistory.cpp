// A page's back/forward list to and from the engine: only a list read whole
// by HistoryStream reaches the engine (whose own reader reserves room for
// whatever count it is given), and a list too large to keep is cut to its
// current entry.
#include "host/HistoryStream.h"
#include "host/PageHistory.h"
#include "host/WebBrowser.h"
#include "support/EngineWaits.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QWebEngineHistory>
#include <QtEndian>

namespace {

QString url(const PageFolder &folder, const char *name)
{
    return QUrl::fromLocalFile(folder.path(name)).toString();
}

bool goBack(TWebBrowser &engine)
{
    QSignalSpy done(&engine, &TWebBrowser::DownloadComplete);
    engine.GoBack();
    return done.wait(20000);
}

QByteArray withNumber(QByteArray list, qsizetype at, qint32 value)
{
    qToBigEndian(value, list.data() + at);
    return list;
}

} // namespace

class TestPageHistory : public QObject
{
    Q_OBJECT

    PageFolder m_files;
    TWebBrowser m_engine;
    QByteArray m_list; // a.html, *b.html, c.html

private slots:
    void initTestCase()
    {
        for (const char *name : {"a", "b", "c"})
            m_files.write(QStringLiteral("%1.html").arg(name), QStringLiteral("Page %1").arg(name));
        for (const char *name : {"a.html", "b.html", "c.html"})
            QVERIFY(EngineWaits::loadAndWait(m_engine, url(m_files, name)));
        QVERIFY(goBack(m_engine));
        m_list = PageHistory::save(&m_engine, 1 << 20);
        QString why;
        QVERIFY2(HistoryStream::check(m_list, &why), qPrintable(why));
    }

    void wholeListComesBack()
    {
        TWebBrowser restored;
        QVERIFY(PageHistory::restore(&restored, m_list));
        const QWebEngineHistory *history = restored.page()->history();
        QCOMPARE(history->count(), 3);
        QCOMPARE(history->currentItemIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(restored.url().toString(), url(m_files, "b.html"), 20000);
    }

    // The bytes after the version, count and current index are the first
    // entry: its address, then its title.
    void damagedListNeverReachesTheEngine_data()
    {
        QTest::addColumn<QByteArray>("list");
        const qint32 addressLength = qFromBigEndian<qint32>(m_list.constData() + 12);
        const qsizetype title = 16 + addressLength;
        QTest::newRow("count of 2^31 - 1") << withNumber(m_list, 4, 0x7FFFFFFF);
        QTest::newRow("count past the engine's 50") << withNumber(m_list, 4, HistoryStream::kMaxEntries + 1);
        QTest::newRow("count past the entries") << withNumber(m_list, 4, 4);
        QTest::newRow("no entries") << withNumber(m_list, 4, 0);
        QTest::newRow("negative count") << withNumber(m_list, 4, -3);
        QTest::newRow("current past the last") << withNumber(m_list, 8, 3);
        QTest::newRow("negative current") << withNumber(m_list, 8, -1);
        QTest::newRow("another version") << withNumber(m_list, 0, HistoryStream::kVersion + 1);
        QTest::newRow("address longer than the list") << withNumber(m_list, 12, 0x7FFFFFF0);
        QTest::newRow("title of half a character") << withNumber(m_list, title, 3);
        QTest::newRow("cut short") << m_list.left(m_list.size() - 1);
        QTest::newRow("header only") << m_list.left(12);
        QTest::newRow("bytes after the last entry") << m_list + QByteArray(4, '\0');
    }

    void damagedListNeverReachesTheEngine()
    {
        QFETCH(QByteArray, list);
        QString why;
        QVERIFY(!HistoryStream::check(list, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(HistoryStream::currentEntryOnly(list).isEmpty());
        TWebBrowser engine;
        QVERIFY(EngineWaits::loadAndWait(engine, url(m_files, "c.html")));
        QVERIFY(!PageHistory::restore(&engine, list));
        QCOMPARE(engine.page()->history()->count(), 1);
        QCOMPARE(engine.url().toString(), url(m_files, "c.html"));
    }

    // Over the limit the list keeps its current entry; with that over it
    // too, nothing is kept and the page is kept by its address alone.
    void aListTooLargeKeepsItsCurrentEntry()
    {
        const QByteArray one = PageHistory::save(&m_engine, m_list.size() - 1);
        QVERIFY(HistoryStream::check(one));
        QCOMPARE(one, HistoryStream::currentEntryOnly(m_list));
        TWebBrowser restored;
        QVERIFY(PageHistory::restore(&restored, one));
        QCOMPARE(restored.page()->history()->count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(restored.url().toString(), url(m_files, "b.html"), 20000);
        QTRY_COMPARE(restored.page()->title(), QString("Page b"));

        QCOMPARE(PageHistory::save(&m_engine, one.size() - 1), QByteArray());
    }
};

TAVEX_TEST_MAIN(TestPageHistory)
#include "tst_pagehistory.moc"
