#include "platform/SessionFile.h"
#include "support/KilledWriter.h"
#include "support/TestEnvironment.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

Session sample(int pages = 3)
{
    Session session;
    for (int i = 0; i < pages; ++i) {
        SessionPage page;
        page.address = QStringLiteral("http://127.0.0.1/page%1.html").arg(i);
        page.location = i == 0 ? QStringLiteral("/home/u/Straße %1.html").arg(i) : QString();
        page.title = QStringLiteral("Seite %1 — ✓").arg(i);
        page.history = SessionFile::packHistory(QByteArray(200 + i, char('a' + i)));
        page.hiddenFromCloseAll = i == 1;
        session.pages.append(page);
    }
    session.activePage = pages > 1 ? 1 : 0;
    session.running = true;
    return session;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeRaw(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The file's body under a checksum that fits it, so that the reader meets
// the damage inside.
QByteArray resealed(QByteArray data)
{
    data.chop(4);
    char crc[4];
    qToLittleEndian(SessionFile::checksum(data), crc);
    return data.append(crc, 4);
}

} // namespace

class TestSessionFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString file(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("running");
        QTest::newRow("no pages, closed normally") << 0 << false;
        QTest::newRow("one page, running") << 1 << true;
        QTest::newRow("many pages") << 50 << true;
    }

    void roundTrip()
    {
        QFETCH(int, pages);
        QFETCH(bool, running);
        Session session = sample(pages);
        session.running = running;
        const QString path = file(QStringLiteral("round"));
        QString why;
        QVERIFY2(SessionFile::write(path, session, &why), qPrintable(why));
        const SessionFile::ReadResult read = SessionFile::read(path);
        QCOMPARE(read.status, SessionFile::ReadStatus::Read);
        QVERIFY(read.session == session);
        QCOMPARE(SessionFile::unpackHistory(read.session.pages.value(0).history),
                 pages ? QByteArray(200, 'a') : QByteArray());
    }

    void missingFileIsNoSession()
    {
        QCOMPARE(SessionFile::read(file(QStringLiteral("none"))).status, SessionFile::ReadStatus::Missing);
    }

    // Every kind of damage is reported with a reason and the file is left
    // as it was; none is half-read.
    void damageIsReported_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray whole = SessionFile::encode(sample());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another format") << QByteArray("[Session]\nPage=1\n");
        QTest::newRow("magic only") << QByteArray("TAVEXSES");
        for (const qsizetype cut : {qsizetype(12), qsizetype(30), whole.size() / 2, whole.size() - 1})
            QTest::addRow("cut to %lld bytes", qlonglong(cut)) << whole.left(cut);
        QByteArray flipped = whole;
        flipped[whole.size() / 2] = char(flipped[whole.size() / 2] ^ 0x10);
        QTest::newRow("a byte changed") << flipped;

        // Damage behind a checksum that fits: the lengths and counts are still checked.
        QByteArray newer = whole;
        qToLittleEndian<quint32>(SessionFile::kVersion + 1, newer.data() + 8);
        QTest::newRow("a newer version") << resealed(newer);
        QByteArray manyPages = whole;
        qToLittleEndian<quint32>(0x7FFFFFFF, manyPages.data() + 20);
        QTest::newRow("a page count past the data") << resealed(manyPages);
        QByteArray badActive = whole;
        qToLittleEndian<quint32>(3, badActive.data() + 16);
        QTest::newRow("the active page past the last") << resealed(badActive);
        QByteArray longField = whole;
        qToLittleEndian<quint32>(0xFFFFFFF0u, longField.data() + 28);
        QTest::newRow("a length past the end") << resealed(longField);
        QTest::newRow("trailing bytes") << resealed(whole.left(whole.size() - 4) + QByteArray(8, 'x') + "0000");
    }

    void damageIsReported()
    {
        QFETCH(QByteArray, content);
        const QString path = file(QStringLiteral("damaged"));
        writeRaw(path, content);
        const SessionFile::ReadResult read = SessionFile::read(path);
        QCOMPARE(read.status, SessionFile::ReadStatus::Damaged);
        QVERIFY(!read.problem.isEmpty());
        QVERIFY(read.session.pages.isEmpty());
        QCOMPARE(readAll(path), content);
    }

    void historyUnpacksOnlyWhatWasPacked_data()
    {
        QTest::addColumn<QByteArray>("packed");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray("ab");
        QTest::newRow("not compressed") << QByteArray("\0\0\0\x10garbage garbage", 20);
        // The size in front claims far more than any list: not allocated.
        QTest::newRow("claims 4 GiB") << QByteArray("\xff\xff\xff\xf0xxxxxxxx", 12);
    }

    void historyUnpacksOnlyWhatWasPacked()
    {
        QFETCH(QByteArray, packed);
        QCOMPARE(SessionFile::unpackHistory(packed), QByteArray());
        const QByteArray list(5000, 'h');
        QCOMPARE(SessionFile::unpackHistory(SessionFile::packHistory(list)), list);
    }

    // What one page holds cannot make the file unreadable nor cost the
    // other pages theirs: lists over the page limit go, then the largest
    // until the file fits; every page, title and address is kept.
    void writerKeepsWithinTheReadersBounds_data()
    {
        QTest::addColumn<QList<qint64>>("lists"); // each page's unpacked list, in bytes
        QTest::addColumn<QList<bool>>("kept");
        const qint64 MiB = 1024 * 1024;
        QTest::newRow("all within") << QList<qint64>{3 * MiB, 100, 0} << QList<bool>{true, true, true};
        QTest::newRow("one page over its limit")
            << QList<qint64>{100, SessionFile::kMaxPageHistory + 1, 200} << QList<bool>{true, false, true};
        // Eleven lists of 3.5 MiB that do not pack: the file would be 38.5 MiB.
        QList<qint64> many(11, qint64(3.5 * MiB));
        many[4] = qint64(3.9 * MiB);
        many[7] = qint64(3.8 * MiB);
        QList<bool> kept(11, true);
        kept[4] = kept[7] = false;
        QTest::newRow("together over the file's limit") << many << kept;
    }

    void writerKeepsWithinTheReadersBounds()
    {
        QFETCH(QList<qint64>, lists);
        QFETCH(QList<bool>, kept);
        Session session = sample(int(lists.size()));
        session.pages[0].title = QString(100000, QChar(u'\u00e9'));
        for (int i = 0; i < lists.size(); ++i) {
            QByteArray list(lists[i], Qt::Uninitialized);
            for (qsizetype k = 0; k + 4 <= list.size(); k += 4)
                qToLittleEndian(QRandomGenerator::global()->generate(), list.data() + k);
            session.pages[i].history = SessionFile::packHistory(list);
        }
        int left = -1;
        const Session fitted = SessionFile::fitted(session, &left);
        QCOMPARE(left, int(kept.count(false)));
        const QString path = file(QStringLiteral("fitted"));
        QVERIFY(SessionFile::write(path, fitted));
        QVERIFY(QFileInfo(path).size() <= SessionFile::kMaxWrittenSize);
        const SessionFile::ReadResult read = SessionFile::read(path);
        QCOMPARE(read.status, SessionFile::ReadStatus::Read);
        QCOMPARE(read.session.pages.size(), session.pages.size());
        QCOMPARE(read.session.activePage, session.activePage);
        QCOMPARE(read.session.pages[0].title, session.pages[0].title.left(SessionFile::kMaxTitleLength));
        for (int i = 0; i < lists.size(); ++i) {
            QCOMPARE(read.session.pages[i].address, session.pages[i].address);
            QCOMPARE(read.session.pages[i].history, kept[i] ? session.pages[i].history : QByteArray());
        }
    }

    // A packed list whose size in front claims more than the page limit is
    // not written, whatever it really holds.
    void aListClaimingTooMuchIsNotWritten()
    {
        Session session = sample(2);
        session.pages[1].history = QByteArray("\x01\0\0\0packed", 10);
        const Session fitted = SessionFile::fitted(session);
        QCOMPARE(fitted.pages[0].history, session.pages[0].history);
        QCOMPARE(fitted.pages[1].history, QByteArray());
    }

    // A writer killed at any moment leaves a whole session, old or new.
    void killedWriterLeavesAWholeFile()
    {
        const QString path = file(QStringLiteral("killed"));
        QVERIFY(KilledWriter::killWhileWriting(path));
        const SessionFile::ReadResult read = SessionFile::read(path);
        QCOMPARE(read.status, SessionFile::ReadStatus::Read);
        QCOMPARE(read.session.pages.size(), 20);
    }
};

int main(int argc, char *argv[])
{
    KilledWriter::runIfAsked(argc, argv, [](const QString &file, int i) {
        Session session = sample(20);
        session.activePage = i % 20;
        SessionFile::write(file, session);
    });
    prepareTestEnvironment();
    QCoreApplication app(argc, argv);
    TestSessionFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionfile.moc"
