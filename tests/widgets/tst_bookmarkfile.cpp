#include "platform/ShellNamespace.h"
#include "platform/ShortcutFiles.h"
#include "support/TestEnvironment.h"
#include "widgets/BookmarkFile.h"
#include "widgets/OrganizeFavoritesDialog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Every file and folder under a folder, with each shortcut's address.
QStringList tree(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        entries << (QFileInfo(path).isDir() ? relative + "/"
                                            : relative + " -> " + ShortcutFiles::ReadShortcutUrl(path));
    }
    entries.sort();
    return entries;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// As a common browser exports its bookmarks.
const QByteArray kExported = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                             "<!-- This is an automatically generated file.\n"
                             "     It will be read and overwritten.\n"
                             "     DO NOT EDIT! -->\n"
                             "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                             "<TITLE>Bookmarks</TITLE>\n"
                             "<H1>Bookmarks</H1>\n"
                             "<DL><p>\n"
                             "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\" "
                             "PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks bar</H3>\n"
                             "    <DL><p>\n"
                             "        <DT><A HREF=\"https://news.test/?a=1&amp;b=2\" ADD_DATE=\"1700000002\" "
                             "ICON=\"data:image/png;base64,iVBORw0KGgo=\">News &amp; Weather</A>\n"
                             "        <DT><H3 ADD_DATE=\"1700000003\">Dev &lt;tools&gt;</H3>\n"
                             "        <DL><p>\n"
                             "            <DT><A HREF=\"http://docs.test/qt\" ADD_DATE=\"1700000004\">Qt   Docs\n"
                             "            </A>\n"
                             "            <DD>A description, which is not imported\n"
                             "        </DL><p>\n"
                             "        <DT><H3>Empty</H3>\n"
                             "        <DL><p>\n"
                             "        </DL><p>\n"
                             "    </DL><p>\n"
                             "    <DT><A HREF=\"javascript:alert(1)\">Bookmarklet</A>\n"
                             "    <DT><A HREF=\"place:sort=8&maxResults=10\">Most Visited</A>\n"
                             "    <DT><A HREF='ftp://files.test/'>Caf&#233; &#x2014; files</A>\n"
                             "    <DT><a href=\"https://other.test/\">lower case tags</a>\n"
                             "</DL><p>\n";

} // namespace

class TestBookmarkFile : public QObject
{
    Q_OBJECT

    QString m_favorites;
    QTemporaryDir m_files;

private slots:
    void init()
    {
        m_favorites = ShellNamespace::favoritesFolder();
        QDir(m_favorites).removeRecursively();
        QDir().mkpath(m_favorites);
    }

    void importsACommonBrowsersFile()
    {
        writeFile(m_files.filePath("bookmarks.html"), kExported);
        const BookmarkFile::ImportResult result =
            BookmarkFile::importInto(m_files.filePath("bookmarks.html"), m_favorites);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.imported, 4);
        QCOMPARE(result.skipped, 2); // the script and the browser's own query
        QCOMPARE(tree(m_favorites), QStringList({
                                        "Bookmarks bar/",
                                        "Bookmarks bar/Dev <tools>/",
                                        "Bookmarks bar/Dev <tools>/Qt Docs.url -> http://docs.test/qt",
                                        "Bookmarks bar/Empty/",
                                        "Bookmarks bar/News & Weather.url -> https://news.test/?a=1&b=2",
                                        "Café — files.url -> ftp://files.test/",
                                        "lower case tags.url -> https://other.test/",
                                    }));
        // Nothing is left aside.
        QCOMPARE(
            QDir(QFileInfo(m_favorites).path()).entryList({".favorites-import-*"}, QDir::AllEntries | QDir::Hidden),
            QStringList());
    }

    // A second import of the same file adds nothing; a favorite of the same
    // name but another address is kept, and the new one gets a number.
    void neverOverwritesAFavorite()
    {
        writeFile(m_favorites + "/lower case tags.url", "[InternetShortcut]\r\nURL=https://mine.test/\r\n");
        writeFile(m_files.filePath("bookmarks.html"), kExported);
        QCOMPARE(BookmarkFile::importInto(m_files.filePath("bookmarks.html"), m_favorites).imported, 4);
        const QStringList once = tree(m_favorites);
        QVERIFY(once.contains("lower case tags.url -> https://mine.test/"));
        QVERIFY(once.contains("lower case tags (2).url -> https://other.test/"));
        const BookmarkFile::ImportResult again =
            BookmarkFile::importInto(m_files.filePath("bookmarks.html"), m_favorites);
        QCOMPARE(again.imported, 0);
        QCOMPARE(again.skipped, 6);
        QCOMPARE(tree(m_favorites), once);
    }

    // What is exported imports again as the same tree.
    void exportThenImportGivesTheSameTree()
    {
        writeFile(m_favorites + "/Top.url", "[InternetShortcut]\r\nURL=http://127.0.0.1/top\r\n");
        writeFile(m_favorites + "/Tom & Jerry <\"quoted\">.url",
                  "[InternetShortcut]\r\nURL=http://127.0.0.1/q?a=1&b=\"2\"\r\n");
        writeFile(m_favorites + "/Folder/Inner/Deep ünïcode.url", "[InternetShortcut]\r\nURL=https://deep.test/\r\n");
        writeFile(m_favorites + "/Folder/link.desktop", "[Desktop Entry]\nType=Link\nURL=https://desktop.test/\n");
        QDir(m_favorites).mkpath("Folder/Empty");
        const BookmarkFile::Node before = BookmarkFile::readFavorites(m_favorites);

        QString error;
        QCOMPARE(BookmarkFile::exportFrom(m_favorites, m_files.filePath("out.html"), &error), 4);
        QDir(m_favorites).removeRecursively();
        QDir().mkpath(m_favorites);
        const BookmarkFile::ImportResult result = BookmarkFile::importInto(m_files.filePath("out.html"), m_favorites);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.imported, 4);
        QCOMPARE(BookmarkFile::serialize(BookmarkFile::readFavorites(m_favorites)), BookmarkFile::serialize(before));
        QVERIFY(tree(m_favorites).contains("Folder/link.url -> https://desktop.test/"));
    }

    // A line break inside an address is dropped, as browsers read one; it
    // never reaches the shortcut as a line of its own.
    void lineBreaksInAnAddressStayOutOfTheShortcut()
    {
        writeFile(m_files.filePath("breaks.html"),
                  "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                  "<DT><A HREF=\"http://a.test/\r\n[Other]\r\nURL=javascript:alert(1)\">A</A>\n</DL><p>\n");
        const BookmarkFile::ImportResult result =
            BookmarkFile::importInto(m_files.filePath("breaks.html"), m_favorites);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.imported, 1);
        QFile shortcut(m_favorites + "/A.url");
        QVERIFY(shortcut.open(QIODevice::ReadOnly));
        QCOMPARE(shortcut.readAll(),
                 QByteArray("[InternetShortcut]\r\nURL=http://a.test/[Other]URL=javascript:alert(1)\r\n"));
    }

    // A favorite deep in folders, its path far past 260 characters, is exported.
    void deepFavoritesAreExported()
    {
        const QString folder = m_favorites + "/" + QString(200, 'f') + "/" + QString(200, 'g');
        writeFile(folder + "/Deep.url", "[InternetShortcut]\r\nURL=https://deep.test/\r\n");
        QString error;
        QCOMPARE(BookmarkFile::exportFrom(m_favorites, m_files.filePath("deep.html"), &error), 1);
        QCOMPARE(ShortcutFiles::ResolveFavorite(folder + "/Deep.url"), QString("https://deep.test/"));
    }

    // An address longer than a shortcut reads back is still known on a second import.
    void longAddressesAreNotImportedTwice()
    {
        const QByteArray longUrl = "https://long.test/?q=" + QByteArray(3000, 'q');
        writeFile(m_files.filePath("long.html"),
                  "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><A HREF=\"" + longUrl + "\">Long</A>\n</DL><p>\n");
        QCOMPARE(BookmarkFile::importInto(m_files.filePath("long.html"), m_favorites).imported, 1);
        const BookmarkFile::ImportResult again = BookmarkFile::importInto(m_files.filePath("long.html"), m_favorites);
        QCOMPARE(again.imported, 0);
        QCOMPARE(again.skipped, 1);
        QCOMPARE(QDir(m_favorites).entryList(QDir::Files), QStringList{"Long.url"});
    }

    // A damaged or hostile file gives a message and adds nothing.
    void malformedFilesImportNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray head = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n";
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a web page") << QByteArray("<html><body><a href=\"http://x.test/\">x</a></body></html>");
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11);
        QTest::newRow("cut short") << head + "<DL><p>\n<DT><A HREF=\"http://a.test/\">A</A>\n<DT><H3>F</H3>\n<DL><p>\n"
                                             "<DT><A HREF=\"http://b.test/\">B</A>\n";
        QTest::newRow("a link never closed") << head + "<DL><p>\n<DT><A HREF=\"http://a.test/\">A\n</DL><p>\n";
        QTest::newRow("a tag never closed") << head + "<DL><p>\n<DT><A HREF=\"http://a.test/\">A</A>\n<DT><A HREF=\"x";
        QTest::newRow("more lists closed than opened") << head + "<DL><p>\n<DT><A HREF=\"http://a.test/\">A</A>\n"
                                                                 "</DL><p>\n</DL><p>\n";
        QTest::newRow("no list") << head + "<H1>Bookmarks</H1>\n";
        QTest::newRow("folders nested too deep")
            << head + QByteArray("<DT><H3>F</H3><DL><p>\n").repeated(70) + QByteArray("</DL><p>\n").repeated(70);
        QTest::newRow("too many bookmarks")
            << head + "<DL><p>\n" + QByteArray("<DT><A HREF=\"http://a.test/\">A</A>\n").repeated(100'001) +
                   "</DL><p>\n";
    }

    void malformedFilesImportNothing()
    {
        QFETCH(QByteArray, content);
        writeFile(m_favorites + "/Mine.url", "[InternetShortcut]\r\nURL=http://mine.test/\r\n");
        writeFile(m_files.filePath("bad.html"), content);
        const BookmarkFile::ImportResult result = BookmarkFile::importInto(m_files.filePath("bad.html"), m_favorites);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(result.error.startsWith("Nothing was imported"));
        QCOMPARE(result.imported, 0);
        QCOMPARE(tree(m_favorites), QStringList({"Mine.url -> http://mine.test/"}));
    }

    // Organize: never over another item, never into itself.
    void organizeOperations()
    {
        writeFile(m_favorites + "/a.url", "[InternetShortcut]\r\nURL=http://a.test/\r\n");
        writeFile(m_favorites + "/b.url", "[InternetShortcut]\r\nURL=http://b.test/\r\n");
        writeFile(m_favorites + "/Sub/a.url", "[InternetShortcut]\r\nURL=http://sub-a.test/\r\n");
        QCOMPARE(OrganizeFavoritesDialog::createFolder(m_favorites), m_favorites + "/New Folder");
        QCOMPARE(OrganizeFavoritesDialog::createFolder(m_favorites), m_favorites + "/New Folder (2)");
        QCOMPARE(OrganizeFavoritesDialog::renameItem(m_favorites + "/b.url", "a"), m_favorites + "/a (2).url");
        QCOMPARE(OrganizeFavoritesDialog::renameItem(m_favorites + "/New Folder (2)", "../Out"),
                 m_favorites + "/_._Out");
        QCOMPARE(OrganizeFavoritesDialog::moveItem(m_favorites + "/a.url", m_favorites + "/Sub"),
                 m_favorites + "/Sub/a (2).url");
        QCOMPARE(OrganizeFavoritesDialog::moveItem(m_favorites + "/Sub", m_favorites + "/Sub"), QString());
        QCOMPARE(OrganizeFavoritesDialog::moveItem(m_favorites + "/New Folder", m_favorites + "/New Folder/x"),
                 QString());
        QVERIFY(OrganizeFavoritesDialog::deleteItem(m_favorites + "/_._Out", true));
        QCOMPARE(tree(m_favorites), QStringList({"New Folder/", "Sub/", "Sub/a (2).url -> http://a.test/",
                                                 "Sub/a.url -> http://sub-a.test/", "a (2).url -> http://b.test/"}));
    }
};

TAVEX_TEST_MAIN(TestBookmarkFile)
#include "tst_bookmarkfile.moc"
