/*
 * Tests the favorites menu against the real favorites folder: init empties
 * ShellNamespace::favoritesFolder, each test writes shortcut files into it, a TFavoritesMenu
 * builds its menu and the visible captions are read back. Submenus are filled only when their
 * aboutToShow fires, which the open helper emits by hand instead of showing a popup. Triggering an
 * item resolves its file to an address and passes the action and address to OnURLSelected. Changes
 * made to the folder from outside must appear without a rebuild call. In the main window the menu
 * also adds the page in front and opens favorites in new pages.
 */
#include "app/MainWindow.h"
#include "app/PageList.h"
#include "host/BrowserHost.h"
#include "platform/ShellNamespace.h"
#include "support/BrowserWindowFixture.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"
#include "widgets/FavoritesMenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    // Parent folders are made first, so a favorite deep in folders is written in one call; a
    // failed open ends only this helper, the test runs on with the failure recorded.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray shortcut(const QString &url)
{
    // The smallest Internet shortcut: a section header and a URL line with CRLF endings.
    return "[InternetShortcut]\r\nURL=" + url.toUtf8() + "\r\n";
}

// The captions a menu shows, separators as "-".
QStringList captions(const QMenu *menu)
{
    QStringList texts;
    // Hidden actions are skipped so the list matches what the user sees; separators show as "-".
    for (const QAction *action : menu->actions())
        if (action->isVisible())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QAction *itemNamed(const QMenu *menu, const QString &caption)
{
    // Exact match on the action's text, ampersands included; null when none matches.
    for (QAction *action : menu->actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

// A folder's submenu as the user opens it.
QMenu *open(QAction *folder)
{
    // Null for a missing item and for one with no submenu, so a test's QVERIFY on the result
    // catches both.
    if (!folder || !folder->menu())
        return nullptr;
    // Emitting aboutToShow fills the submenu as opening it would, with no popup on screen.
    emit folder->menu()->aboutToShow();
    return folder->menu();
}

} // namespace

class TestFavoritesMenu : public QObject
{
    Q_OBJECT

    QString m_folder;

private slots:
    void init()
    {
        m_folder = ShellNamespace::favoritesFolder();
        // The menu reads this same folder, so it is wiped before each test.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
    }

    void emptyFoldersShowEmpty()
    {
        QDir(m_folder).mkdir("Empty");
        TFavoritesMenu fav;
        fav.BuildMenu();
        // With the default options the fixed Add and Organize commands come first, then a
        // separator, then the folder.
        QCOMPARE(captions(fav.menu()), QStringList({"Add to Favorites", "Organize Favorites", "-", "Empty"}));
        QMenu *empty = open(itemNamed(fav.menu(), "Empty"));
        QVERIFY(empty);
        QCOMPARE(captions(empty), QStringList({" (Empty) "}));
        // An empty folder shows one placeholder, padded with spaces and disabled so it cannot be
        // chosen.
        QVERIFY(!empty->actions().constLast()->isEnabled());

        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        // With ImportFavorites alone, the root shows Import, a separator and the placeholder, as
        // the folder is empty again.
        fav.Options = TFavoritesMenu::TOptions(TFavoritesMenu::ImportFavorites);
        fav.RebuildMenu();
        QCOMPARE(captions(fav.menu()), QStringList({"Import Favorites", "-", " (Empty) "}));
    }

    // Folders first, then names ignoring case; sub-folders filled once, when opened.
    void nestedFoldersFilledOnce()
    {
        writeFile(m_folder + "/b.url", shortcut("http://127.0.0.1/b"));
        writeFile(m_folder + "/A.url", shortcut("http://127.0.0.1/a"));
        writeFile(m_folder + "/zeta/Inner/deep.url", shortcut("http://127.0.0.1/deep"));
        writeFile(m_folder + "/zeta/x.url", shortcut("http://127.0.0.1/x"));
        QDir(m_folder).mkdir("Alpha");
        writeFile(m_folder + "/.hidden.url", shortcut("http://127.0.0.1/hidden"));
        TFavoritesMenu fav;
        // Cleared options leave only the favorites, with no fixed commands above them.
        fav.Options = {};
        fav.BuildMenu();
        // Folders first, Alpha then zeta, then files, A then b, each sorted without regard to
        // case; .url is dropped from captions and the dot file is left out.
        QCOMPARE(captions(fav.menu()), QStringList({"Alpha", "zeta", "A", "b"}));

        QAction *zeta = itemNamed(fav.menu(), "zeta");
        // The submenu exists before it is opened but holds nothing yet.
        QCOMPARE(captions(zeta->menu()), QStringList()); // not yet read
        QMenu *sub = open(zeta);
        QCOMPARE(captions(sub), QStringList({"Inner", "x"}));
        const QList<QAction *> first = sub->actions();
        open(zeta);
        // Opening again keeps the same action objects: the folder was not read a second time.
        QCOMPARE(sub->actions(), first);
        QCOMPARE(captions(open(itemNamed(sub, "Inner"))), QStringList({"deep"}));
    }

    void captionsCutAtMaxWidth_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("50 characters stay") << QString(50, 'n') << QString(50, 'n');
        // Fifty is the longest caption kept whole; a fifty-first character cuts it to the first
        // fifty plus "...".
        QTest::newRow("51 characters cut") << QString(50, 'n') + "X" << QString(50, 'n') + "...";
        // The ampersand is doubled so the menu shows it instead of underlining the next letter.
        QTest::newRow("an ampersand is shown, not a mnemonic") << "Tom & Jerry"
                                                               << "Tom && Jerry";
    }

    void captionsCutAtMaxWidth()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        writeFile(m_folder + "/" + name + ".url", shortcut("http://127.0.0.1/"));
        TFavoritesMenu fav;
        fav.Options = {};
        fav.BuildMenu();
        QCOMPARE(captions(fav.menu()), QStringList({caption}));
    }

    void menuPositionIsClamped_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("index");
        // Positions count menus from 1: with five menus already in the bar, 9 and 6 put Favorites
        // last at index 5, 4 at index 3, and 1 or less puts it first.
        QTest::newRow("9 of 5 menus: the sixth") << 9 << 5;
        QTest::newRow("6: the sixth") << 6 << 5;
        QTest::newRow("4: the fourth") << 4 << 3;
        QTest::newRow("1: the first") << 1 << 0;
        QTest::newRow("0: the first") << 0 << 0;
        QTest::newRow("-3: the first") << -3 << 0;
    }

    void menuPositionIsClamped()
    {
        QFETCH(int, position);
        QFETCH(int, index);
        QMenuBar bar;
        for (const char *name : {"File", "Edit", "View", "Tools", "Help"})
            bar.addMenu(name);
        TFavoritesMenu fav;
        fav.MainMenu = &bar;
        fav.MenuPosition = position;
        fav.Caption = "Favorites";
        fav.BuildMenu();
        QCOMPARE(bar.actions().size(), 6);
        QCOMPARE(bar.actions().indexOf(fav.menu()->menuAction()), index);
        QCOMPARE(fav.menu()->title(), QString("Favorites"));
    }

    // Each kind of favorite resolves to its address; one that cannot be
    // resolved still reaches the handler, with an empty address.
    void shortcutsResolve_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("url");
        QTest::newRow("Internet shortcut")
            << "a.url" << shortcut("http://127.0.0.1/a") << int(TFavoritesMenu::IntShCut) << "http://127.0.0.1/a";
        // Read as ini text, the section and key match regardless of case and the value is trimmed;
        // the URL in the earlier [Other] section is passed over.
        QTest::newRow("Internet shortcut read as ini")
            << "a.url" << QByteArray("[Other]\nURL=no\n[internetshortcut]\nurl = http://127.0.0.1/ini\n")
            << int(TFavoritesMenu::IniFile) << "http://127.0.0.1/ini";
        QTest::newRow("desktop link") << "d.desktop"
                                      << QByteArray("[Desktop Entry]\nType=Link\nName=D\nURL=http://127.0.0.1/d\n")
                                      << int(TFavoritesMenu::IntShCut) << "http://127.0.0.1/d";
        // A desktop entry that is not a link, a shortcut without URL and a plain text file each
        // still make one item, which reports an empty address.
        QTest::newRow("desktop application: none") << "app.desktop" << QByteArray("[Desktop Entry]\nType=Application\n")
                                                   << int(TFavoritesMenu::IntShCut) << "";
        QTest::newRow("shortcut without URL")
            << "broken.url" << QByteArray("[InternetShortcut]\nIconIndex=1\n") << int(TFavoritesMenu::IntShCut) << "";
        QTest::newRow("not a shortcut at all")
            << "notes.txt" << QByteArray("hello") << int(TFavoritesMenu::IntShCut) << "";
    }

    void shortcutsResolve()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(QString, url);
        writeFile(m_folder + "/" + file, content);
        TFavoritesMenu fav;
        fav.Options = {};
        fav.ResolveUrl = TFavoritesMenu::TResolveUrl(mode);
        QStringList chosen;
        QObject *sender = nullptr;
        fav.OnURLSelected = [&](QObject *s, const QString &u) {
            chosen << u;
            sender = s;
        };
        fav.BuildMenu();
        // One file, one item, since no fixed commands are shown.
        QCOMPARE(fav.menu()->actions().size(), 1);
        QAction *item = fav.menu()->actions().first();
        item->trigger();
        QCOMPARE(chosen, QStringList({url}));
        // The handler receives the triggered action itself as its first argument.
        QCOMPARE(sender, item);
    }

    void symbolicLinksResolve()
    {
        PageFolder pages;
        const QString page = pages.write("page.html", "P");
        writeFile(pages.root() + "/real.url", shortcut("http://127.0.0.1/real"));
        // A link to a page gives the page's own path; a link to a shortcut is followed to that
        // shortcut's address. Items come in caption order, "to page" before "to shortcut".
        QVERIFY(QFile::link(page, m_folder + "/to page"));
        QVERIFY(QFile::link(pages.root() + "/real.url", m_folder + "/to shortcut.url"));
        TFavoritesMenu fav;
        fav.Options = {};
        QStringList chosen;
        fav.OnURLSelected = [&](QObject *, const QString &u) { chosen << u; };
        fav.BuildMenu();
        for (QAction *item : fav.menu()->actions())
            item->trigger();
        QCOMPARE(chosen, QStringList({page, "http://127.0.0.1/real"}));
    }

    // Files added or removed by another program show without a restart.
    void folderChangesRebuildTheMenu()
    {
        writeFile(m_folder + "/Sub/old.url", shortcut("http://127.0.0.1/old"));
        TFavoritesMenu fav;
        fav.Options = {};
        fav.BuildMenu();
        QCOMPARE(captions(fav.menu()), QStringList({"Sub"}));
        writeFile(m_folder + "/new.url", shortcut("http://127.0.0.1/new"));
        // No rebuild is called: QTRY_COMPARE runs the event loop until the menu shows the new file
        // or the wait times out.
        QTRY_COMPARE(captions(fav.menu()), QStringList({"Sub", "new"}));

        QMenu *sub = open(itemNamed(fav.menu(), "Sub"));
        QCOMPARE(captions(sub), QStringList({"old"}));
        writeFile(m_folder + "/Sub/second.url", shortcut("http://127.0.0.1/second"));
        // The sub-folder is read again when next opened after the change, not kept as first
        // filled.
        QTRY_COMPARE(captions(open(itemNamed(fav.menu(), "Sub"))), QStringList({"old", "second"}));
    }

    // The main window: the fourth menu; the fixed commands act on the page
    // the user sees; a favorite opens in a new page.
    void inTheMainWindow()
    {
        PageFolder pages;
        const QString page = pages.write("fav.html", "Fav Page");
        writeFile(m_folder + "/Chosen.url", shortcut(QUrl::fromLocalFile(page).toString()));
        auto w = Fixture::window();
        TFavoritesMenu *fav = w->favoritesMenu();
        // Index 3 is the fourth menu in the bar.
        QCOMPARE(w->menuBar()->actions().indexOf(fav->menu()->menuAction()), 3);
        QCOMPARE(captions(fav->menu()).mid(0, 8), QStringList({"Add to Favorites", "Organize Favorites", "-",
                                                               "Import Favorites", "Export Favorites", "-", "Chosen"}));

        const int count = w->pages().PageCount();
        itemNamed(fav->menu(), "Chosen")->trigger();
        // A favorite opens in a new page, which becomes the active one.
        QCOMPARE(w->pages().PageCount(), count + 1);
        TBrowserHost *opened = w->pages().ActiveEngine();
        QVERIFY(Fixture::loaded(opened));
        QCOMPARE(opened->LocationName(), QString("Fav Page"));

        // A blank page in front: nothing to add, whatever the other pages show.
        ModalWatcher watcher;
        // Every dialog the watcher sees is accepted at once, so AddToFavorites never blocks;
        // messages and dialogCount read back what it saw.
        watcher.setDialogHandler([](QWidget *dialog) { QMetaObject::invokeMethod(dialog, "accept"); });
        w->pages().NewPage();
        fav->AddToFavorites();
        QCOMPARE(watcher.messages(), QStringList({"No URL selected."}));

        // The page in front is added, and the menu shows it at once.
        w->pages().SelectTab(count);
        fav->AddToFavorites();
        QCOMPARE(watcher.dialogCount(), 1);
        // The one dialog, accepted by the watcher, adds the favorite, named after the page title,
        // and the menu lists it without a rebuild.
        QVERIFY(QFile::exists(m_folder + "/Fav Page.url"));
        QVERIFY(itemNamed(fav->menu(), "Fav Page"));

        TFavoritesMenu unlinked;
        unlinked.BuildMenu();
        // A menu with no browser linked has no page to add and says so in a message.
        unlinked.AddToFavorites();
        QCOMPARE(watcher.messages().last(), QString("No Webbrowser linked to the Favorites-menu."));
    }
};

TAVEX_TEST_MAIN(TestFavoritesMenu)
#include "tst_favoritesmenu.moc"
