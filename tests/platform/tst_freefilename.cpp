/*
 * Checks freeFileName, which returns the wanted path when nothing holds that name and otherwise
 * the lowest numbered form from (2) up, the number placed before the extension. Each row builds a
 * temporary folder holding the listed files and folders; a second form takes the caller's own test
 * for taken paths.
 */
#include "platform/FreeFileName.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A download never takes a name a file already holds: the first free
// numbered form in the same folder.
class TestFreeFileName : public QObject
{
    Q_OBJECT

private slots:
    void firstFreeNumberedName_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{"other.txt"} << "report.txt"
                              << "report.txt";
        QTest::newRow("taken") << QStringList{"report.txt"} << "report.txt"
                               << "report (2).txt";
        QTest::newRow("first numbers taken")
            << QStringList{"report.txt", "report (2).txt", "report (3).txt"} << "report.txt"
            << "report (4).txt";
        QTest::newRow("no extension") << QStringList{"README"} << "README"
                                      << "README (2)";
        // A leading dot starts the name rather than an extension, so the number goes at the end.
        QTest::newRow("hidden file") << QStringList{".profile"} << ".profile"
                                     << ".profile (2)";
        // Only the last dot splits here, yet .tar.gz in the next row stays whole.
        QTest::newRow("several dots") << QStringList{"v1.2.zip"} << "v1.2.zip"
                                      << "v1.2 (2).zip";
        QTest::newRow("tar archive") << QStringList{"logs.tar.gz"} << "logs.tar.gz"
                                     << "logs (2).tar.gz";
        // A folder holds the name as much as a file does.
        QTest::newRow("folder of that name") << QStringList{"data.bin/"} << "data.bin"
                                             << "data (2).bin";
    }

    void firstFreeNumberedName()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, wanted);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        for (const QString &name : existing) {
            // A trailing slash marks a folder to create instead of a file.
            if (name.endsWith('/')) {
                QVERIFY(QDir(folder.path()).mkdir(name.chopped(1)));
                continue;
            }
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(freeFileName(folder.filePath(wanted)), folder.filePath(expected));
    }

    // Names the caller holds (downloads under way) count as taken.
    void callerSaysWhatIsTaken()
    {
        const QStringList held{"/d/a.txt", "/d/a (2).txt"};
        // The predicate calls the first two forms taken, so the first free number is 3.
        QCOMPARE(freeFileName("/d/a.txt", [&held](const QString &path) { return held.contains(path); }),
                 QString("/d/a (3).txt"));
    }
};

TAVEX_TEST_MAIN(TestFreeFileName)
#include "tst_freefilename.moc"
