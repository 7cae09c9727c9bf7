/*
 * Tests DefaultBrowser, which reads and rewrites the mimeapps.list files in the generic config
 * folder to make this program the default for web pages and http and https links. Before each
 * test, init clears the desktop variable, both list files (even a directory standing in their
 * place) and any user desktop entry, so every test starts from nothing. makeDefault returns an
 * empty string on success and an error text otherwise. The tests check that it puts
 * browser-tavex.desktop first on the [Default Applications] lines of four web types, keeps every
 * other byte, follows the desktop's own list file, writes a desktop entry when none is found, and
 * changes nothing when called a second time.
 */
#include "platform/DefaultBrowser.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QString configFile(const QString &name)
{
    // The path lies in Qt's writable generic config folder, which is where DefaultBrowser is
    // expected to look.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + name;
}

void write(const QString &path, const QByteArray &bytes)
{
    // The parent folder is created first so that opening for writing cannot fail on a missing
    // directory.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDefaultBrowser : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // With no desktop named, mimeapps.list is the file that counts; only
        // theDesktopsOwnFileIsFollowed sets the variable.
        qunsetenv("XDG_CURRENT_DESKTOP");
        for (const char *name : {"mimeapps.list", "gnome-mimeapps.list"}) {
            QFile::remove(configFile(name));
            // anUnreadableFileIsLeftAlone leaves a directory under this name, which QFile::remove
            // cannot delete, so it is removed recursively here.
            QDir(configFile(name)).removeRecursively();
        }
        // Removing the user's entry forces makeDefault to write a new one in each test.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                      QStringLiteral("/browser-tavex.desktop"));
    }

    void becomesTheDefaultKeepingEveryOtherLine()
    {
        write(configFile("mimeapps.list"), "[Added Associations]\n"
                                           "text/html=other.desktop;\n"
                                           "\n"
                                           "[Default Applications]\n"
                                           "image/png=viewer.desktop;\n"
                                           "text/html=firefox.desktop;chromium.desktop;\n");
        // The default is the first entry on the [Default Applications] line; the text/html line
        // under [Added Associations] is ignored.
        QCOMPARE(DefaultBrowser::defaultFor("text/html"), QString("firefox.desktop"));
        QVERIFY(!DefaultBrowser::isDefault());

        // The path contains a space and quotes so that the quoting in the written entry's Exec
        // line is exercised.
        QCOMPARE(DefaultBrowser::makeDefault("/opt/my \"tavex\"/browser-tavex"), QString());
        QVERIFY(DefaultBrowser::isDefault());
        // The existing text/html line keeps its previous entries after ours, and the three missing
        // types are appended at the end of the section in the order http, https, xhtml.
        QCOMPARE(read(configFile("mimeapps.list")), QByteArray("[Added Associations]\n"
                                                               "text/html=other.desktop;\n"
                                                               "\n"
                                                               "[Default Applications]\n"
                                                               "image/png=viewer.desktop;\n"
                                                               "text/html=browser-tavex.desktop;firefox.desktop;"
                                                               "chromium.desktop;\n"
                                                               "x-scheme-handler/http=browser-tavex.desktop;\n"
                                                               "x-scheme-handler/https=browser-tavex.desktop;\n"
                                                               "application/xhtml+xml=browser-tavex.desktop;\n"));
        // With no entry of ours installed, one for this program is written.
        const QByteArray entry =
            read(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, "browser-tavex.desktop"));
        // In the file, the path is wrapped in double quotes and its inner quotes are escaped with
        // a backslash.
        QVERIFY2(entry.contains("Exec=\"/opt/my \\\"tavex\\\"/browser-tavex\" %U\n"), entry.constData());
        QVERIFY(
            entry.contains("MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;application/xhtml+xml;"));

        // Twice changes nothing more.
        const QByteArray once = read(configFile("mimeapps.list"));
        // A different program path on a second call still leaves the list as it was, since ours is
        // already first.
        QCOMPARE(DefaultBrowser::makeDefault("/usr/bin/browser-tavex"), QString());
        QCOMPARE(read(configFile("mimeapps.list")), once);
    }

    void theDesktopsOwnFileIsFollowed()
    {
        // gnome-mimeapps.list, which matches the GNOME part of the value, is read ahead of
        // mimeapps.list even though the latter already names us first.
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        write(configFile("gnome-mimeapps.list"), "[Default Applications]\nx-scheme-handler/http=firefox.desktop\n");
        write(configFile("mimeapps.list"), "[Default Applications]\nx-scheme-handler/http=browser-tavex.desktop;\n");
        QCOMPARE(DefaultBrowser::defaultFor("x-scheme-handler/http"), QString("firefox.desktop"));
        QCOMPARE(DefaultBrowser::makeDefault("/usr/bin/browser-tavex"), QString());
        QVERIFY(DefaultBrowser::isDefault());
        // Ours is put in front in the desktop's own file, and the previous entry follows it with a
        // ';' added after it.
        QVERIFY(read(configFile("gnome-mimeapps.list"))
                    .contains("x-scheme-handler/http=browser-tavex.desktop;firefox.desktop;\n"));
    }

    void linesInAnyEncodingAreKeptByteForByte()
    {
        // A comment written in Latin-1 by some older tool is not UTF-8.
        const QByteArray comment = "# R\xe9glages de l'\xe9"
                                   "diteur\n";
        write(configFile("mimeapps.list"), comment + "[Default Applications]\ntext/html=firefox.desktop;\n");
        QCOMPARE(DefaultBrowser::makeDefault("/usr/bin/browser-tavex"), QString());
        QVERIFY(DefaultBrowser::isDefault());
        const QByteArray after = read(configFile("mimeapps.list"));
        QVERIFY2(after.startsWith(comment), after.constData());
    }

    // Lines are split at LF only, as the desktop splits them; whatever is
    // not one of the web types' lines comes back byte for byte.
    void everyUnchangedByteIsKept_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray ours = "browser-tavex.desktop;";
        // A lone CR does not end a line, so the image/png line with its stray CR is kept as one
        // line; the missing types are inserted after the section's last non-blank line, ahead of
        // the trailing blank lines.
        QTest::newRow("lone CR inside a line, CRLF comment, blank lines at the end")
            << QByteArray("[Default Applications]\n"
                          "image/png=eog.desktop\rstray-cr-line=1\n"
                          "text/html=firefox.desktop;\n"
                          "# kept\r\n"
                          "\n\n")
            << "[Default Applications]\n"
               "image/png=eog.desktop\rstray-cr-line=1\n"
               "text/html=" +
                   ours +
                   "firefox.desktop;\n"
                   "# kept\r\n"
                   "x-scheme-handler/http=" +
                   ours +
                   "\n"
                   "x-scheme-handler/https=" +
                   ours +
                   "\n"
                   "application/xhtml+xml=" +
                   ours +
                   "\n"
                   "\n\n";
        // Inserted lines take CRLF endings and go at the end of [Default Applications], before the
        // blank line that precedes the next section.
        QTest::newRow("CRLF throughout, section before another") << QByteArray("[Default Applications]\r\n"
                                                                               "text/html=firefox.desktop;\r\n"
                                                                               "\r\n"
                                                                               "[Added Associations]\r\n"
                                                                               "image/png=eog.desktop;\r\n"
                                                                               "\r\n")
                                                                 << "[Default Applications]\r\n"
                                                                    "text/html=" +
                                                                        ours +
                                                                        "firefox.desktop;\r\n"
                                                                        "x-scheme-handler/http=" +
                                                                        ours +
                                                                        "\r\n"
                                                                        "x-scheme-handler/https=" +
                                                                        ours +
                                                                        "\r\n"
                                                                        "application/xhtml+xml=" +
                                                                        ours +
                                                                        "\r\n"
                                                                        "\r\n"
                                                                        "[Added Associations]\r\n"
                                                                        "image/png=eog.desktop;\r\n"
                                                                        "\r\n";
        // With no section present, a blank line and a new section are appended; the unterminated
        // last line gets a CRLF, and all four types are written in the order http, https,
        // text/html, xhtml.
        QTest::newRow("CRLF, no section, no LF at the end") << QByteArray("[Added Associations]\r\n"
                                                                          "image/png=eog.desktop;")
                                                            << "[Added Associations]\r\n"
                                                               "image/png=eog.desktop;\r\n"
                                                               "\r\n"
                                                               "[Default Applications]\r\n"
                                                               "x-scheme-handler/http=" +
                                                                   ours +
                                                                   "\r\n"
                                                                   "x-scheme-handler/https=" +
                                                                   ours +
                                                                   "\r\n"
                                                                   "text/html=" +
                                                                   ours +
                                                                   "\r\n"
                                                                   "application/xhtml+xml=" +
                                                                   ours + "\r\n";
        // Here the new section goes after the trailing blank lines, unlike the first row, where
        // the lines go into the existing section ahead of them.
        QTest::newRow("blank lines at the end, no section") << QByteArray("[Added Associations]\n"
                                                                          "image/png=eog.desktop;\n"
                                                                          "\n\n")
                                                            << "[Added Associations]\n"
                                                               "image/png=eog.desktop;\n"
                                                               "\n\n"
                                                               "[Default Applications]\n"
                                                               "x-scheme-handler/http=" +
                                                                   ours +
                                                                   "\n"
                                                                   "x-scheme-handler/https=" +
                                                                   ours +
                                                                   "\n"
                                                                   "text/html=" +
                                                                   ours +
                                                                   "\n"
                                                                   "application/xhtml+xml=" +
                                                                   ours + "\n";
    }

    void everyUnchangedByteIsKept()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        write(configFile("mimeapps.list"), before);
        QCOMPARE(DefaultBrowser::makeDefault("/usr/bin/browser-tavex"), QString());
        QCOMPARE(read(configFile("mimeapps.list")), after);
        QVERIFY(DefaultBrowser::isDefault());
        // Once ours, the file is left exactly as it is.
        QCOMPARE(DefaultBrowser::makeDefault("/usr/bin/browser-tavex"), QString());
        QCOMPARE(read(configFile("mimeapps.list")), after);
    }

    void anUnreadableFileIsLeftAlone()
    {
        // A directory in place of the list cannot be opened as a file.
        QVERIFY(QDir().mkpath(configFile("mimeapps.list"))); // there, but no file to read
        const QString problem = DefaultBrowser::makeDefault("/usr/bin/browser-tavex");
        // The returned error names the file it could not use.
        QVERIFY2(problem.contains("mimeapps.list"), qPrintable(problem));
        // The directory is left in place and is not replaced with a file.
        QVERIFY(QFileInfo(configFile("mimeapps.list")).isDir());
        // With nothing written, this program is not the default.
        QVERIFY(!DefaultBrowser::isDefault());
    }
};

TAVEX_TEST_MAIN(TestDefaultBrowser)
#include "tst_defaultbrowser.moc"
