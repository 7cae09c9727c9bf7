/*
 * Checks the download-name helpers. cleanDownloadName turns a server's suggested name into one
 * plain name: no folder parts, no invisible formatting or control characters, and no leading dots,
 * tildes or edge spaces. It falls back to download when nothing is left, and cuts names past 255
 * UTF-8 bytes while keeping the extension. RunnableFiles::kindOf names the kind of file the
 * desktop would run from its last extension, or gives an empty string. removeExecuteBits clears
 * the execute permissions.
 */
#include "platform/DownloadName.h"
#include "platform/RunnableFiles.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

// A server's suggested name becomes a plain name in one folder, shown as it
// will be saved; files the desktop runs are told apart by their last
// extension.
class TestDownloadName : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a suggested name with the name expected back; rows cover folder parts, names
    // left empty, invisible or control characters and characters that must survive.
    void cleanName_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "report.pdf"
                               << "report.pdf";
        QTest::newRow("spaces inside kept") << "annual report 2024.pdf"
                                            << "annual report 2024.pdf";
        // Only the part after the last separator survives, so folders in the name can't place the
        // file elsewhere.
        QTest::newRow("parent folders") << "../.config/autostart/evil.desktop"
                                        << "evil.desktop";
        // The last part is .bashrc; its leading dot is then stripped, so the saved file is not
        // hidden.
        QTest::newRow("absolute path") << "/home/user/.bashrc"
                                       << "bashrc";
        // A backslash counts as a separator just as a slash does.
        QTest::newRow("backslashes") << "..\\..\\Windows\\start.bat"
                                     << "start.bat";
        QTest::newRow("mixed separators") << "a\\b/c\\d.txt"
                                          << "d.txt";
        // Nothing follows the last separator, so the fallback name download is used; the same
        // holds when stripping leaves nothing, as in the next two rows.
        QTest::newRow("ends in a separator") << "folder/"
                                             << "download";
        QTest::newRow("only dots") << ".."
                                   << "download";
        QTest::newRow("empty") << ""
                               << "download";
        QTest::newRow("leading dots") << "...profile"
                                      << "profile";
        QTest::newRow("leading tilde and spaces") << " ~root"
                                                  << "root";
        QTest::newRow("trailing spaces") << "notes.txt   "
                                         << "notes.txt";
        // The override character is dropped, so the name reads as it will be saved, ending in
        // .exe.
        QTest::newRow("right-to-left override") << QString("invoice\u202Efdp.exe") << "invoicefdp.exe";
        QTest::newRow("bidi isolates and marks") << QString("a\u2066b\u2069\u200Fc.txt") << "abc.txt";
        QTest::newRow("zero-width space") << QString("re\u200Bport.pdf") << "report.pdf";
        QTest::newRow("zero-width joiner and BOM") << QString("\uFEFFx\u200Dy.png") << "xy.png";
        // Tab, newline, NUL, DEL and U+0085 are all dropped, leaving abcd.txt.
        QTest::newRow("control characters")
            << QString("a\tb\nc") + QChar(0) + QString("d\u007F\u0085.txt") << "abcd.txt";
        // With the filler gone the last extension is .desktop again, the form kindOf treats as a
        // launcher.
        QTest::newRow("Hangul filler after a launcher's extension") << QString("evil.desktop\u3164") << "evil.desktop";
        QTest::newRow("joiner, variation selector and fillers")
            << QString("x\u034Fy\uFE0Fz\u115F\uFFA0.sh") << "xyz.sh";
        QTest::newRow("line separator") << QString("one\u2028two.txt") << "onetwo.txt";
        // Invisible characters are removed before leading dots are stripped: removing them leaves
        // .bashrc, and stripping its dot gives bashrc.
        QTest::newRow("hidden characters hide a dot") << QString("\u200B.\u202Ebashrc") << "bashrc";
        // A high surrogate with no low half after it is dropped.
        QTest::newRow("unpaired surrogate") << QString(QChar(0xD800)) + "x.txt"
                                            << "x.txt";
        // Letters of other scripts, spaces between words and an emoji, which takes a surrogate
        // pair, all come back unchanged.
        QTest::newRow("other scripts kept")
            << QString("отчёт 報告 \U0001F600.txt") << QString("отчёт 報告 \U0001F600.txt");
    }

    void cleanName()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, expected);
        const QString cleaned = cleanDownloadName(suggested);
        QCOMPARE(cleaned, expected);
        // Cleaning the cleaned name again must change nothing, so one pass already reaches the
        // final form.
        QCOMPARE(cleanDownloadName(cleaned), cleaned);
    }

    // A long name is cut to what a file system holds, at a character, with
    // its extension kept.
    void longNameIsCutKeepingItsExtension_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("extension");
        // Each stem overflows 255 UTF-8 bytes: 300 a's plus .pdf is 304 bytes, and cutting to 251
        // a's gives exactly 255.
        QTest::newRow("ASCII") << QString(300, 'a') << ".pdf";
        // At two bytes per character, 125 of them plus .txt make 254 bytes; one more would make
        // 256.
        QTest::newRow("two-byte characters") << QString(200, QChar(0x00E9)) << ".txt";
        QTest::newRow("three-byte characters") << QString(100, QChar(0x65E5)) << ".html";
        // Each emoji takes four UTF-8 bytes and two UTF-16 units; 62 of them plus .png make 252
        // bytes, since a 63rd would reach 256.
        QTest::newRow("four-byte characters") << QString("\U0001F600").repeated(70) << ".png";
        // .été takes six bytes, so 249 b's fit before it.
        QTest::newRow("multi-byte extension") << QString(300, 'b') << QString(".\u00E9t\u00E9");
    }

    void longNameIsCutKeepingItsExtension()
    {
        QFETCH(QString, stem);
        QFETCH(QString, extension);
        const QString cleaned = cleanDownloadName(stem + extension);
        const QByteArray bytes = cleaned.toUtf8();
        // The upper bound is the file-system limit; the lower bound makes the cut keep as much as
        // fits, since even four-byte characters waste at most three bytes.
        QVERIFY2(bytes.size() <= 255 && bytes.size() > 250, bytes.constData());
        QVERIFY(cleaned.endsWith(extension));
        // chopped counts UTF-16 units, as extension.size() does, so what remains is the kept stem,
        // which must be a prefix of the original.
        QVERIFY(stem.startsWith(cleaned.chopped(extension.size()))); // cut whole characters, from the end
        // A surrogate pair split by the cut would not survive the UTF-8 round trip, so this check
        // catches a cut inside a character.
        QCOMPARE(QString::fromUtf8(bytes), cleaned);
        QCOMPARE(cleanDownloadName(cleaned), cleaned);
    }

    void extensionTooLongToKeepIsCut()
    {
        // The extension alone is 401 bytes, more than fits, so it is cut too: the result is
        // exactly 255 bytes and still starts with the stem and the dot.
        const QString cleaned = cleanDownloadName("a." + QString(400, 'x'));
        QCOMPARE(cleaned.toUtf8().size(), 255);
        QVERIFY(cleaned.startsWith("a.xxx"));
    }

    // Each row gives a name and the kind expected back, the empty string meaning the desktop would
    // not run it; only the last extension counts, compared without regard to case.
    void runnableKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("desktop launcher") << "evil.desktop"
                                          << "a desktop launcher";
        QTest::newRow("shell script") << "setup.sh"
                                      << "a shell script";
        QTest::newRow("upper case") << "SETUP.SH"
                                    << "a shell script";
        QTest::newRow("AppImage") << "tool.AppImage"
                                  << "an AppImage program";
        QTest::newRow("Python") << "x.py"
                                << "a Python script";
        QTest::newRow("Java") << "x.jar"
                              << "a Java program";
        QTest::newRow("Windows program") << "x.exe"
                                         << "a Windows program";
        QTest::newRow("batch") << "x.bat"
                               << "a Windows batch script";
        QTest::newRow("shortcut") << "x.lnk"
                                  << "a Windows shortcut";
        QTest::newRow("Internet shortcut") << "x.url"
                                           << "an Internet shortcut";
        QTest::newRow("launcher behind a text extension") << "evil.desktop.txt"
                                                          << "";
        QTest::newRow("text behind a launcher extension") << "notes.txt.desktop"
                                                          << "a desktop launcher";
        // Trailing dots and spaces are ignored before the extension is read, so setup.sh. . still
        // counts as .sh.
        QTest::newRow("trailing dot") << "evil.desktop."
                                      << "a desktop launcher";
        QTest::newRow("trailing dots and spaces") << "setup.sh. . "
                                                  << "a shell script";
        QTest::newRow("only dots") << "..."
                                   << "";
        QTest::newRow("document") << "report.pdf"
                                  << "";
        // A name with no dot has no extension, even when the whole name looks like one.
        QTest::newRow("no extension") << "sh"
                                      << "";
    }

    void runnableKinds()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QCOMPARE(RunnableFiles::kindOf(name), kind);
    }

    // Gives the file execute bits for owner, group and others, then requires them all gone while
    // the read and write bits stay.
    void executeBitsAreRemoved()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath("tool"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ExeOther));
        QVERIFY(RunnableFiles::removeExecuteBits(file.fileName()));
        const QFile::Permissions after = QFile::permissions(file.fileName());
        // ExeUser is the bit Qt reports for the current user; it must be clear too.
        QVERIFY(!(after & (QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther)));
        QVERIFY(after & QFile::ReadOwner && after & QFile::WriteOwner && after & QFile::ReadGroup);
    }
};

TAVEX_TEST_MAIN(TestDownloadName)
#include "tst_downloadname.moc"
