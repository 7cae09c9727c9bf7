/*
 * Checks how ShellNamespace turns a folder on disk and a HistoryStore into trees of Items, with
 * names, types, icons and identifier lists, and how those lists lead a TBrowserHost back to what
 * they name. History is walked three levels down: period, then site, then page. Each level comes
 * from calling children on an item from the level above. The same class also checks favorites,
 * which BrowserUtilities::AddToFavorites writes as shortcut files once the AddFavoriteDialog is
 * answered by a ModalWatcher set up before the call. It checks as well that history is cleared and
 * that page loads fill it; m_files writes the local pages the navigation tests load.
 */
#include "host/BrowserHost.h"
#include "host/BrowserUtilities.h"
#include "host/EngineError.h"
#include "platform/HistoryStore.h"
#include "platform/ItemIdList.h"
#include "platform/ShellNamespace.h"
#include "support/EngineWaits.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"
#include "widgets/AddFavoriteDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineProfile>

using namespace ShellNamespace;

namespace {
// Maps items to their DisplayName in order, so a whole listing, order included, can be compared in
// one QCOMPARE.
QStringList displayNames(const QList<Item> &items)
{
    QStringList names;
    for (const Item &item : items)
        names << DisplayName(item);
    return names;
}
} // namespace

class TestShellNamespace : public QObject
{
    Q_OBJECT

    PageFolder m_files;

private slots:
    void foldersFirstThenNamesIgnoringCase()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("zeta");
        QDir(dir.path()).mkdir("Alpha");
        // The files are left empty; only their names and extensions matter to the listing.
        for (const char *name : {"b.html", "A.url", "c.txt"})
            QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
        // The history database goes in a second temporary folder so its file does not turn up
        // among the listed children.
        QTemporaryDir elsewhere;
        HistoryStore history(elsewhere.filePath("h.sqlite"));
        const Item root = fileSystemItem(dir.path());
        QVERIFY(IsFolder(root));
        const QList<Item> items = ShellNamespace::children(root, history);
        // All folders come before any file, and each group is sorted ignoring case, so "Alpha"
        // precedes "zeta" and "A" precedes "b.html"; the shortcut A.url is shown without its
        // extension while the other files keep theirs.
        QCOMPARE(displayNames(items), QStringList({"Alpha", "zeta", "A", "b.html", "c.txt"}));
        // Index 2 is that shortcut, and its parsing name is still the full path with ".url".
        QCOMPARE(ParsingName(items.at(2)), dir.filePath("A.url"));
        // A plain folder passes against "Channel" but fails against "Folder", its own type name,
        // which HasTypeName confirms below.
        QVERIFY(IsFolderNotOfType("Channel", items.at(0)));
        QVERIFY(!IsFolderNotOfType("Folder", items.at(0)));
        QVERIFY(HasTypeName("Folder", items.at(1)));
        QVERIFY(!SmallIcon(items.at(3)).isNull());
        // An item's identifier list names it again.
        QCOMPARE(ParsingNameOfList(items.at(3).idList), dir.filePath("b.html"));
    }

    void historyAsFolders()
    {
        // Both visits share one host and one moment, so each folder level holds a single entry and
        // the page level holds both pages.
        QTemporaryDir dir;
        HistoryStore history(dir.filePath("h.sqlite"));
        const QDateTime now = QDateTime::currentDateTime();
        history.recordVisit("http://alpha.test/one", "One", now);
        history.recordVisit("http://alpha.test/two", "Two", now);
        // Passing the same now used for the visits keeps the grouping in step with them, so both
        // fall under "Today".
        const QList<Item> periods = ShellNamespace::children(historyRoot(), history, now);
        QCOMPARE(displayNames(periods), QStringList{"Today"});
        const QList<Item> sites = ShellNamespace::children(periods.first(), history, now);
        QCOMPARE(displayNames(sites), QStringList{"alpha.test"});
        const QList<Item> pages = ShellNamespace::children(sites.first(), history, now);
        QCOMPARE(displayNames(pages), QStringList({"One", "Two"}));
        // A page's info tip carries its address, which InfoTipUrl reads back.
        QCOMPARE(BrowserUtilities::InfoTipUrl(pages.first().infoTip), QString("http://alpha.test/one"));
        QVERIFY(!IsFolder(pages.first()));
        QCOMPARE(ParsingNameOfList(pages.first().idList), QString("http://alpha.test/one"));
        // A site folder has no address of its own, so its list gives an empty parsing name, unlike
        // a page's.
        QCOMPARE(ParsingNameOfList(sites.first().idList), QString());
    }

    // A history address too long for an item's count is listed, with no list to
    // navigate by, rather than with a list that names something else.
    void aHistoryAddressTooLongForAnItem()
    {
        QTemporaryDir dir;
        HistoryStore history(dir.filePath("h.sqlite"));
        const QDateTime now = QDateTime::currentDateTime();
        const QString prefix = "http://alpha.test/?";
        // fits is exactly kMaxPayloadSize characters long, the most an item may carry; tooLong
        // goes past it.
        const QString fits = prefix + QString(ItemIdList::kMaxPayloadSize - prefix.size(), 'a');
        const QString tooLong = prefix + QString(65556 - prefix.size(), 'b');
        history.recordVisit(fits, "Fits", now);
        history.recordVisit(tooLong, "Too long", now);
        const QList<Item> periods = ShellNamespace::children(historyRoot(), history, now);
        const QList<Item> pages =
            ShellNamespace::children(ShellNamespace::children(periods.first(), history, now).first(), history, now);
        QCOMPARE(displayNames(pages), QStringList({"Fits", "Too long"}));
        QCOMPARE(ParsingNameOfList(pages.at(0).idList), fits);
        QCOMPARE(ItemIdList::Items(pages.at(0).idList).size(), 4);
        // The over-long page gets a null list, yet ParsingName still reports its full address.
        QVERIFY(pages.at(1).idList.isNull());
        QCOMPARE(ParsingName(pages.at(1)), tooLong);
        TBrowserHost host;
        // Navigating by that null list throws EngineError instead of loading anything.
        QVERIFY_THROWS_EXCEPTION(EngineError, host.NavigateItemIdList(pages.at(1).idList));
    }

    void navigateAnItemList()
    {
        const QString page = m_files.write("listed.html", "Listed");
        TBrowserHost host;
        // The spy is attached before navigation starts, so a quick DownloadComplete is not missed.
        QSignalSpy done(&host, &TWebBrowser::DownloadComplete);
        host.NavigateItemIdList(fileSystemItem(page).idList);
        QVERIFY(done.wait(20000));
        QCOMPARE(host.LocationURL(), QUrl::fromLocalFile(page).toString());
    }

    void addToFavoritesWritesAShortcut()
    {
        ModalWatcher watcher;
        // This one handler answers both AddToFavorites calls below by typing a name with a slash
        // and accepting.
        watcher.setDialogHandler([](QWidget *dialog) {
            dialog->findChild<QLineEdit *>("name")->setText("My / Page");
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const QString first = BrowserUtilities::AddToFavorites("http://127.0.0.1/page", "Title");
        const QString second = BrowserUtilities::AddToFavorites("http://127.0.0.1/other", "Title");
        // The slash becomes an underscore, and the second shortcut with the same name gets " (2)"
        // rather than replacing the first.
        QCOMPARE(QFileInfo(first).fileName(), QString("My _ Page.url"));
        QCOMPARE(QFileInfo(second).fileName(), QString("My _ Page (2).url"));
        QCOMPARE(QFileInfo(first).path(), favoritesFolder());
        QCOMPARE(BrowserUtilities::ReadShortcutUrl(first), QString("http://127.0.0.1/page"));
        QCOMPARE(BrowserUtilities::ReadShortcutUrl(second), QString("http://127.0.0.1/other"));

        // A rejected dialog writes nothing, and AddToFavorites returns an empty path.
        watcher.setDialogHandler([](QWidget *dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
        QCOMPARE(BrowserUtilities::AddToFavorites("http://127.0.0.1/x", "X"), QString());
    }

    // A file name holds 255 bytes: long titles in any script are cut to whole
    // characters with room for a number, and both favorites are written.
    void longTitlesFitAFileName_data()
    {
        // Each expected name stays within 243 bytes of UTF-8, leaving 12 for a suffix and ".url".
        // For example, 81 CJK characters take 243 bytes, "a" plus 60 faces take 241, 30 flags take
        // 240 and 243 Latin letters take 243. One more character would pass 243 in every row.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        const QString cjk = QString::fromUtf8("\u6f22");                // 3 bytes
        const QString face = QString::fromUtf8("\U0001F600");           // 4 bytes, a surrogate pair
        const QString flag = QString::fromUtf8("\U0001F1EF\U0001F1F5"); // 8 bytes, one character
        QTest::newRow("100 CJK characters") << cjk.repeated(100) << cjk.repeated(81);
        QTest::newRow("emoji after one letter") << "a" + face.repeated(70) << "a" + face.repeated(60);
        // Each flag is two code points cut as one, so a name never ends on half a flag.
        QTest::newRow("flags") << flag.repeated(40) << flag.repeated(30);
        QTest::newRow("Latin") << QString(300, 'L') << QString(243, 'L');
        QTest::newRow("short") << "Short"
                               << "Short";
        QTest::newRow("leading dot, which would hide it") << ".profile tips"
                                                          << "_profile tips";
    }

    void longTitlesFitAFileName()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        // The name is checked through fileNameFor first, then through the files actually written.
        QCOMPARE(AddFavoriteDialog::fileNameFor(title), name);
        ModalWatcher watcher;
        watcher.setDialogHandler([](QWidget *dialog) { QMetaObject::invokeMethod(dialog, "accept"); });
        const QString first = BrowserUtilities::AddToFavorites("http://127.0.0.1/page", title);
        const QString second = BrowserUtilities::AddToFavorites("http://127.0.0.1/page", title);
        QCOMPARE(QFileInfo(first).fileName(), name + ".url");
        QCOMPARE(QFileInfo(second).fileName(), name + " (2).url");
        QCOMPARE(BrowserUtilities::ReadShortcutUrl(second), QString("http://127.0.0.1/page"));
        // Both shortcuts are removed so that the favorites folder holds no copy that would shift
        // the numbering of a later run with the same title.
        QVERIFY(QFile::remove(first) && QFile::remove(second));
    }

    void clearHistoryEmptiesTheStore()
    {
        // This works on the user's shared store, so a visit is recorded first to give the later
        // zero count a meaning.
        HistoryStore::user().recordVisit("http://alpha.test/", "A");
        QVERIFY(HistoryStore::user().visitCount() > 0);
        BrowserUtilities::ClearHistory();
        QCOMPARE(HistoryStore::user().visitCount(), 0);
    }

    void pagesLoadedAreRecorded()
    {
        const QString page = m_files.write("recorded.html", "Recorded Page");
        // The host gets the user's HistoryStore, the same store the listings below read.
        TBrowserHost host(nullptr, &HistoryStore::user());
        QVERIFY(EngineWaits::loadAndWait(host, page));
        const QList<Item> periods = ShellNamespace::children(historyRoot(), HistoryStore::user());
        QVERIFY(!periods.isEmpty());
        const QList<Item> sites = ShellNamespace::children(periods.first(), HistoryStore::user());
        // A page loaded from a local file is grouped under the site "My Computer".
        QCOMPARE(displayNames(sites), QStringList{"My Computer"});
        QCOMPARE(displayNames(ShellNamespace::children(sites.first(), HistoryStore::user())),
                 QStringList{"Recorded Page"});
    }
};

TAVEX_TEST_MAIN(TestShellNamespace)
#include "tst_shellnamespace.moc"
