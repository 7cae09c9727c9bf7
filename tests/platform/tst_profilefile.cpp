#include "platform/ColorText.h"
#include "platform/ProfileFile.h"
#include "support/KilledWriter.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString writeFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath("browser.ini");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestProfileFile : public QObject
{
    Q_OBJECT

private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QByteArray("[Form]\nTop=100\n") << "Form"
                               << "Top"
                               << "100";
        QTest::newRow("case of section and key") << QByteArray("[fORM]\ntOP=7\n") << "Form"
                                                 << "Top"
                                                 << "7";
        QTest::newRow("blanks around") << QByteArray("  [ Form ]  \n  Top =  8  \n") << "Form"
                                       << "Top"
                                       << "8";
        QTest::newRow("duplicate key: first") << QByteArray("[Form]\nTop=1\nTop=2\n") << "Form"
                                              << "Top"
                                              << "1";
        QTest::newRow("duplicate section: first") << QByteArray("[Form]\nA=1\n[Form]\nTop=2\n") << "Form"
                                                  << "Top"
                                                  << "";
        QTest::newRow("missing equals") << QByteArray("[Form]\nTop 100\n") << "Form"
                                        << "Top"
                                        << "";
        QTest::newRow("other section") << QByteArray("[Other]\nTop=3\n[Form]\n") << "Form"
                                       << "Top"
                                       << "";
        QTest::newRow("quoted") << QByteArray("[Form]\nName=\"a b\"\n") << "Form"
                                << "Name"
                                << "a b";
        QTest::newRow("CR LF and CR mixed") << QByteArray("[Form]\r\nA=1\rTop=4\r\nB=2\n") << "Form"
                                            << "Top"
                                            << "4";
        QTest::newRow("very long value") << QByteArray("[Form]\nName=") + QByteArray(3000, 'v') + "\n"
                                         << "Form"
                                         << "Name" << QString(2047, 'v');
        QTest::newRow("not UTF-8") << QByteArray("[Form]\nName=caf\xe9\n") << "Form"
                                   << "Name" << QString::fromUtf8("caf\xc3\xa9");
        QTest::newRow("UTF-8") << QByteArray("[Form]\nName=caf\xc3\xa9\n") << "Form"
                               << "Name" << QString::fromUtf8("caf\xc3\xa9");
        QTest::newRow("binary junk") << QByteArray("\x00\x01\x02\n[Form]\nTop=5\n\xff\xfe", 20) << "Form"
                                     << "Top"
                                     << "5";
        QTest::newRow("empty file") << QByteArray() << "Form"
                                    << "Top"
                                    << "";
    }

    void reading()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        QCOMPARE(ProfileFile(writeFile(dir, content)).readString(section, key), value);
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        QTest::newRow("decimal") << "1288" << 1288 << true;
        QTest::newRow("negative") << "-4" << -4 << true;
        QTest::newRow("hexadecimal") << "0x1F" << 31 << true;
        QTest::newRow("upper-case hexadecimal") << "0X10" << 16 << true;
        QTest::newRow("zero") << "0" << 0 << false;
        QTest::newRow("unreadable") << "twelve" << 99 << true; // the defaults
        QTest::newRow("empty") << "" << 99 << true;
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        QTemporaryDir dir;
        const ProfileFile file(writeFile(dir, "[S]\nK=" + text.toUtf8() + "\n"));
        QCOMPARE(file.readInteger("S", "K", 99), integer);
        QCOMPARE(file.readBool("S", "K", true), boolean);
    }

    void writingKeyByKey()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "; kept\n[Form]\nTop=1\n\n[Other]\nX=y\n");
        ProfileFile file(path);
        file.writeInteger("form", "TOP", 5);                // replaced in place, the key keeps its spelling
        file.writeBool("Form", "FullScreen", true);         // new key at the end of its section
        file.writeString("Recent", "File0", "/a b/c.html"); // new section at the end
        QCOMPARE(readFile(path), QByteArray("; kept\n[Form]\nTOP=5\nFullScreen=1\n\n[Other]\nX=y\n"
                                            "[Recent]\nFile0=/a b/c.html\n"));
        const ProfileFile again(path);
        QCOMPARE(again.readInteger("Form", "Top", 0), 5);
        QVERIFY(again.readBool("Form", "FullScreen", false));
        QVERIFY(again.existed());
        QVERIFY(!ProfileFile(dir.filePath("none.ini")).existed());
    }

    void heldWritesReachTheDiskTogether()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "[Form]\nTop=1\n");
        ProfileFile file(path);
        file.holdWrites();
        file.writeInteger("Form", "Top", 2);
        file.writeInteger("Form", "Left", 3);
        QCOMPARE(readFile(path), QByteArray("[Form]\nTop=1\n"));
        file.commit();
        QCOMPARE(readFile(path), QByteArray("[Form]\nTop=2\nLeft=3\n"));
        file.writeInteger("Form", "Top", 4); // after commit, each write goes to disk again
        QCOMPARE(readFile(path), QByteArray("[Form]\nTop=4\nLeft=3\n"));
    }

    void anUnwritableFileIsReported()
    {
        QTemporaryDir dir;
        QVERIFY(QFile(dir.filePath("blocker")).open(QIODevice::WriteOnly));
        ProfileFile file(dir.filePath("blocker/browser.ini")); // its folder is a file
        try {
            file.writeString("Form", "Top", "1");
            QFAIL("no error");
        } catch (const ProfileFile::WriteError &e) {
            QCOMPARE(QString(e.what()), "Unable to write to " + dir.filePath("blocker/browser.ini"));
        }
    }

    void colourText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("grey") << "#B4B0A8" << QColor(0xB4, 0xB0, 0xA8);
        QTest::newRow("lower case") << "#2ed331" << QColor(0x2E, 0xD3, 0x31);
        QTest::newRow("empty: black") << "" << QColor(Qt::black);
        QTest::newRow("unreadable: black") << "#zzzzzz" << QColor(Qt::black);
    }

    void colourText()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QCOMPARE(ColorText::HtmlToColor(text), color);
        if (!text.isEmpty() && color != Qt::black)
            QCOMPARE(ColorText::ColorToHtml(color), text.toUpper());
    }

    void aKilledWriterLeavesAWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("browser.ini");
        QVERIFY(KilledWriter::killWhileWriting(path));
        // Whatever moment it died in, the file holds one whole write.
        const ProfileFile file(path);
        const QString value = file.readString("Form", "Name");
        QCOMPARE(value.size(), 2000);
        QVERIFY(value == QString(2000, 'a') || value == QString(2000, 'b'));
        QCOMPARE(file.readString("Form", "End"), QString("end"));
    }
};

int main(int argc, char *argv[])
{
    KilledWriter::runIfAsked(argc, argv, [](const QString &path, int i) {
        ProfileFile file(path);
        file.writeString("Form", "Name", QString(2000, i % 2 ? 'b' : 'a'));
        file.writeString("Form", "End", "end");
    });
    prepareTestEnvironment();
    QApplication app(argc, argv);
    TestProfileFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_profilefile.moc"
