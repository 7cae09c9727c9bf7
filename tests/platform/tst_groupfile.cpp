/*
 * Checks GroupFile, which keeps a list of locations as key=value lines. linesFor numbers each
 * location by its position as blankN and skips empty ones. writeLines writes UTF-8 with CR LF
 * after every line, and readLines splits on any line ending. entries keeps the value after the
 * first = of each line holding one. Failures throw GroupFile::Error with the path in its message.
 */
#include "platform/GroupFile.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives (unreadable) when the file can't be opened, so the comparison that follows fails with that
// text in its output.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY in a helper returns only from the helper; the failure is still recorded for the
    // running test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// One temporary folder, held in m_dir, serves every test function, each writing its own file name.
class TestGroupFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void writing_data()
    {
        QTest::addColumn<QStringList>("locations");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("every line ends in CR LF") << QStringList{"http://alpha.beta/", "file:///tmp/a.html"}
                                                  << QByteArray("blank1=http://alpha.beta/\r\n"
                                                                "blank2=file:///tmp/a.html\r\n");
        // The number follows the location's position, so the empty second location leaves blank2
        // out.
        QTest::newRow("a page without location leaves a gap")
            << QStringList{"http://one/", "", "http://three/"}
            << QByteArray("blank1=http://one/\r\nblank3=http://three/\r\n");
        // With no line to write, the file exists but is empty.
        QTest::newRow("no page with a location: empty file") << QStringList{"", ""} << QByteArray();
        QTest::newRow("UTF-8, no byte-order mark")
            << QStringList{"http://caf\u00e9/"} << QByteArray("blank1=http://caf\xc3\xa9/\r\n");
    }

    void writing()
    {
        QFETCH(QStringList, locations);
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath("written.cgp");
        GroupFile::writeLines(path, GroupFile::linesFor(locations));
        QCOMPARE(readFile(path), bytes);
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("CR LF") << QByteArray("blank1=a\r\nblank2=b\r\n") << QStringList{"a", "b"};
        QTest::newRow("LF, CR and CR LF mixed")
            << QByteArray("k=a\nk=b\rk=c\r\nk=d") << QStringList{"a", "b", "c", "d"};
        // Two CRs end two lines with an empty one between, and that line has no = so it gives no
        // entry.
        QTest::newRow("CR CR is an empty line between") << QByteArray("x=a\r\rx=b") << QStringList{"a", "b"};
        QTest::newRow("lines without = are skipped")
            << QByteArray("[group]\r\nnothing\r\nblank1=a\r\n") << QStringList{"a"};
        // The key is dropped whatever it is, even empty, and only the first = splits, so x=y is
        // kept whole.
        QTest::newRow("all before the first = is ignored")
            << QByteArray("news=alpha.beta\r\n=bare\r\nblank9=x=y\r\n") << QStringList{"alpha.beta", "bare", "x=y"};
        QTest::newRow("an empty location is an entry") << QByteArray("blank1=\r\n") << QStringList{""};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        // The bytes are read as Windows-1252, so the accented byte and the byte after it become é
        // and €.
        QTest::newRow("Windows-1252 bytes")
            << QByteArray("blank1=http://caf\xe9/\x80\r\n") << QStringList{"http://caf\u00e9/\u20ac"};
    }

    void reading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        const QString path = m_dir.filePath("read.cgp");
        writeFile(path, bytes);
        QCOMPARE(GroupFile::entries(GroupFile::readLines(path)), entries);
    }

    void appendedLinesKeepWhatWasThere()
    {
        // Lines without an entry, and text read as Windows-1252, stay.
        const QString path = m_dir.filePath("append.cgp");
        // A comment line ended by a lone LF, then a line with a Windows-1252 byte and no final
        // line ending.
        writeFile(path, "# mine\nblank1=caf\xe9");
        QStringList lines = GroupFile::readLines(path);
        lines += GroupFile::linesFor({"http://new/"});
        GroupFile::writeLines(path, lines);
        // Both old lines come back in UTF-8 with CR LF; the new line is blank1 again because
        // linesFor numbers only the list it is given.
        QCOMPARE(readFile(path), QByteArray("# mine\r\nblank1=caf\xc3\xa9\r\nblank1=http://new/\r\n"));
    }

    void failuresSayWhatAndKeepTheFile()
    {
        const QString missing = m_dir.filePath("gone.cgp");
        try {
            GroupFile::readLines(missing);
            QFAIL("a missing file was read");
        } catch (const GroupFile::Error &e) {
            QVERIFY2(QString(e.what()).contains(missing), e.what());
        }
        // A folder path throws as well.
        QVERIFY_THROWS_EXCEPTION(GroupFile::Error, GroupFile::readLines(m_dir.path()));

        // A file that cannot be replaced (it lives where nothing may be
        // written, root or not) keeps its contents.
        const QString stuck = m_dir.filePath("stuck.cgp");
        // The link points at a file that can be read but not written, so the read works and the
        // write must fail.
        QVERIFY(QFile::link("/proc/version", stuck));
        const QByteArray before = readFile(stuck);
        QVERIFY(!GroupFile::readLines(stuck).isEmpty());
        try {
            GroupFile::writeLines(stuck, {"blank1=http://x/"});
            QFAIL("a write to /proc succeeded");
        } catch (const GroupFile::Error &e) {
            QVERIFY2(QString(e.what()).contains(stuck), e.what());
        }
        // After the failed write the contents are unchanged, and the link has not been replaced by
        // a regular file.
        QCOMPARE(readFile(stuck), before);
        QVERIFY(QFileInfo(stuck).isSymLink());
    }
};

TAVEX_TEST_MAIN(TestGroupFile)
#include "tst_groupfile.moc"
