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

    // Whatever is written reads back as written, and leaves the other keys as they were.
    void writtenValuesReadBack_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << "";
        QTest::newRow("path with blanks") << "/a b/c d.html";
        QTest::newRow("section-like text") << "[Settings]";
        QTest::newRow("key-like text") << "FullScreen=1";
        QTest::newRow("comment-like text") << "; not a comment";
        QTest::newRow("blanks around") << "  two words ";
        QTest::newRow("ideographic space at the end") << QString::fromUtf8("\u691c\u7d22\u3000");
        QTest::newRow("in double quotes") << "\"quoted\"";
        QTest::newRow("in single quotes") << "'quoted'";
        QTest::newRow("two quotes") << "\"\"";
        QTest::newRow("one quote") << "\"";
        QTest::newRow("emoji") << QString::fromUtf8("\U0001F600 \U0001F1EF\U0001F1F5");
        QTest::newRow("longest") << QString(ProfileFile::kMaxValueLength, 'v');
        QTest::newRow("longest, blanks around") << " " + QString(ProfileFile::kMaxValueLength - 2, 'v') + " ";
    }

    void writtenValuesReadBack()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = writeFile(dir, "[Recent]\nFile0=/a.html\nFile2=/c.html\n[Settings]\nStatusBarVisible=0\n");
        ProfileFile(path).writeString("Recent", "File1", value);
        const ProfileFile again(path);
        QCOMPARE(again.readString("Recent", "File1"), value);
        QCOMPARE(again.readString("Recent", "File0"), QString("/a.html"));
        QCOMPARE(again.readString("Recent", "File2"), QString("/c.html"));
        QCOMPARE(again.readBool("Settings", "StatusBarVisible", true), false);
        QCOMPARE(again.readBool("Settings", "FullScreen", false), false);
    }

    // What could not read back as written is refused, and the file stays as it was.
    void unreadableWritesAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        const QString line = "a line break or another control character";
        QTest::newRow("value with LF: a section inside") << "Recent"
                                                         << "File1"
                                                         << "two words\n[Settings]\nFullScreen=1"
                                                         << "the value holds " + line;
        QTest::newRow("value with CR") << "Recent"
                                       << "File1"
                                       << "a\rFile2=b"
                                       << "the value holds " + line;
        QTest::newRow("value with CR LF") << "Recent"
                                          << "File1"
                                          << "a\r\n"
                                          << "the value holds " + line;
        QTest::newRow("value with tab") << "Recent"
                                        << "File1"
                                        << "a\tb"
                                        << "the value holds " + line;
        QTest::newRow("value with NUL") << "Recent"
                                        << "File1" << QString("a") + QChar(0) + "b"
                                        << "the value holds " + line;
        QTest::newRow("value with NEL") << "Recent"
                                        << "File1" << QString("a") + QChar(0x85) + "b"
                                        << "the value holds " + line;
        QTest::newRow("value with line separator") << "Recent"
                                                   << "File1" << QString("a") + QChar(0x2028) + "b"
                                                   << "the value holds " + line;
        QTest::newRow("value too long") << "Recent"
                                        << "File1" << QString(ProfileFile::kMaxValueLength + 1, 'v')
                                        << "the value is longer than 2047 characters";
        QTest::newRow("value with a lone surrogate")
            << "Recent"
            << "File1" << QString(QChar(0xD83D)) << "the value is not valid text";
        QTest::newRow("key with LF") << "Recent"
                                     << "File1\n[Settings]\nFullScreen"
                                     << "1"
                                     << "the key holds " + line;
        QTest::newRow("key with =") << "Recent"
                                    << "File1=x"
                                    << "1"
                                    << "the key holds \"=\"";
        QTest::newRow("key as a section") << "Recent"
                                          << "[Settings]"
                                          << "1"
                                          << "the key begins with \"[\"";
        QTest::newRow("key as a comment") << "Recent"
                                          << ";File1"
                                          << "1"
                                          << "the key begins with \";\"";
        QTest::newRow("key with blanks") << "Recent"
                                         << " File1"
                                         << "1"
                                         << "the key begins or ends with a blank";
        QTest::newRow("empty key") << "Recent"
                                   << ""
                                   << "1"
                                   << "the key is empty";
        QTest::newRow("section with LF") << "Recent]\n[Settings"
                                         << "FullScreen"
                                         << "1"
                                         << "the section name holds " + line;
        QTest::newRow("section with ]") << "Recent] x"
                                        << "File1"
                                        << "1"
                                        << "the section name holds \"]\"";
        QTest::newRow("section with blanks") << "Recent "
                                             << "File1"
                                             << "1"
                                             << "the section name begins or ends with a blank";
        QTest::newRow("empty section") << ""
                                       << "File1"
                                       << "1"
                                       << "the section name is empty";
    }

    void unreadableWritesAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QByteArray content = "[Recent]\nFile0=/a.html\n[Settings]\nStatusBarVisible=0\n";
        const QString path = writeFile(dir, content);
        ProfileFile file(path);
        file.holdWrites();
        file.writeString("Settings", "Wordwrap", "1");
        try {
            file.writeString(section, key, value);
            QFAIL("not refused");
        } catch (const ProfileFile::RefusedWrite &e) {
            QCOMPARE(QString(e.what()), QString("Refused to write [%1] %2 to %3: %4").arg(section, key, path, reason));
        }
        QCOMPARE(readFile(path), content);
        // The writes around the refused one are kept.
        file.commit();
        QCOMPARE(readFile(path), content + "Wordwrap=1\n");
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
