/*
 * Tests for the address combo box and the helpers behind it: how typed text gets a protocol, which
 * icon and special folder a text names, and how the typed-URL list is loaded from and written back
 * to the user store. Box seeds the store's typed-URL key and builds a shown window with a loaded
 * combo, so each widget test starts from a known list; storeUrls and numbered build those lists.
 * Widget tests drive the combo with real key and mouse events and count the owner callbacks
 * (OnKeyDown, OnUrlSelected, OnClick, OnUpdateText, OnUpdateRegistry) to check what fired and in
 * what order. All tests read and write the one user store, so each seeding first deletes the key.
 */
#include "host/ClearingActions.h"
#include "platform/ShellNamespace.h"
#include "platform/UserStore.h"
#include "support/TestEnvironment.h"
#include "widgets/AddressCombo.h"
#include "widgets/AddressNames.h"
#include "widgets/TypedUrls.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

UserStore &store()
{
    return UserStore::user();
}

void storeUrls(const QStringList &urls)
{
    // Deleting the whole key first matters: otherwise values from an earlier, longer list survive,
    // e.g. Url25 from a 25-entry test would still be there after seeding three. Names are
    // one-based, so {"x", "y"} writes Url1=x and Url2=y.
    store().deleteKey(StoreKeys::TypedUrls);
    for (int i = 0; i < urls.size(); ++i)
        store().writeString(StoreKeys::TypedUrls, QStringLiteral("Url%1").arg(i + 1), urls.at(i));
}

QStringList numbered(const QString &stem, int count)
{
    QStringList urls;
    for (int i = 0; i < count; ++i)
        urls << QStringLiteral("http://%1%2.test/").arg(stem).arg(i);
    return urls;
}

// A shown window holding a loaded box, as the main window has it.
struct Box
{
    QWidget window;
    // The window is declared before the combo, so it exists when this initializer runs; as the
    // combo's parent it deletes it with itself.
    TCustomAddressCombo *combo = new TCustomAddressCombo(&window);

    explicit Box(const QStringList &stored = {})
    {
        // The store is seeded before Loaded(), which is what brings the typed list into the items;
        // Items() is compared against the seeded list after it.
        storeUrls(stored);
        combo->setGeometry(0, 0, 300, 22);
        window.resize(320, 60);
        window.show();
        combo->Loaded();
        combo->setFocus();
        // Key and mouse events need an exposed window, so construction waits for it; a timeout is
        // recorded as a test failure.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Where keys go now: the list while it is open, else the box.
    QWidget *keyTarget() const { return QApplication::focusWidget() ? QApplication::focusWidget() : combo; }
    // Going through keyTarget lets the same call reach the popup list while it holds focus and the
    // box otherwise.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(keyTarget(), key, modifiers); }
    // The row of the list view's current index, which Up and Down move while the list is open,
    // apart from the chosen item; -1 when there is no current index.
    int highlighted() const { return combo->view()->currentIndex().row(); }
};

} // namespace

class TestAddressCombo : public QObject
{
    Q_OBJECT

private slots:
    // Only text that looks like a bare host gets the prefix: "ftp.example.test" still does because
    // it has no "://", and so does a host with a port. Another protocol, "http" anywhere in any
    // case, a drive, a path, a special folder name or an about: page stays as typed.
    void getUrlWithProtocol_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("committed");
        QTest::newRow("bare host") << "example.test"
                                   << "http://example.test";
        QTest::newRow("host beginning with ftp") << "ftp.example.test"
                                                 << "http://ftp.example.test";
        QTest::newRow("ftp protocol") << "ftp://files.test/"
                                      << "ftp://files.test/";
        QTest::newRow("secure web") << "https://a.test/"
                                    << "https://a.test/";
        QTest::newRow("http anywhere, any case") << "see hTTp here"
                                                 << "see hTTp here";
        QTest::newRow("file protocol") << "file:///tmp/a.html"
                                       << "file:///tmp/a.html";
        QTest::newRow("drive") << "c:\\pages\\a.htm"
                               << "c:\\pages\\a.htm";
        QTest::newRow("local path") << "/tmp"
                                    << "/tmp";
        QTest::newRow("home path") << "~/notes.txt"
                                   << "~/notes.txt";
        QTest::newRow("special folder") << "favorites"
                                        << "favorites";
        QTest::newRow("about page") << "about:blank"
                                    << "about:blank";
        QTest::newRow("port, no protocol") << "a.test:8080"
                                           << "http://a.test:8080";
    }
    void getUrlWithProtocol()
    {
        QFETCH(QString, text);
        QFETCH(QString, committed);
        // The second argument is the prefix added when the text needs one.
        QCOMPARE(AddressNames::GetUrlWithProtocol(text, QStringLiteral("http://")), committed);
    }

    // The key is the lower-cased extension with its dot, taken after trailing blanks are trimmed;
    // a php page, a dot before a path or a drive colon, and text with no dot all give the web-page
    // key "*.htm".
    void extensionIconKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("zip") << "http://a.test/files/x.zip"
                             << ".zip";
        QTest::newRow("JPG in capitals") << "http://a.test/PHOTO.JPG"
                                         << ".jpg";
        QTest::newRow("contains .xml") << "http://a.test/sheet.xmlx"
                                       << ".xmlx";
        QTest::newRow("php page") << "http://a.test/index.php"
                                  << "*.htm";
        QTest::newRow("dot before a path") << "http://a.zip/page"
                                           << "*.htm";
        QTest::newRow("dot before a drive colon") << "a.txt:\\x"
                                                  << "*.htm";
        QTest::newRow("no dot") << "localhost"
                                << "*.htm";
        QTest::newRow("trailing blanks") << "notes.TXT  "
                                         << ".txt";
    }
    void extensionIconKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(AddressNames::ExtensionIconKey(text), key);
    }

    // Names match after trimming and without regard to case, but only as the whole text: a name
    // inside longer text gets 3000. hasFolder tells whether that id has a folder path in the
    // test's home.
    void specialFolders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("hasFolder");
        QTest::newRow("favorites, any case, blanks") << "  FaVoRiTeS " << 6 << true;
        QTest::newRow("desktop") << "DESKTOP" << 0 << false; // no Desktop folder in the test's home
        QTest::newRow("my computer") << "my computer" << 17 << true;
        QTest::newRow("internet: nothing here") << "internet" << 1 << false;
        QTest::newRow("printhood") << "PRINTHOOD" << 27 << false;
        QTest::newRow("a name inside a longer text") << "favorites folder" << 3000 << false;
    }
    void specialFolders()
    {
        QFETCH(QString, text);
        QFETCH(int, id);
        QFETCH(bool, hasFolder);
        QCOMPARE(AddressNames::SpecialFolderId(text), id);
        const QString path = AddressNames::SpecialFolderPath(id);
        QCOMPARE(!path.isEmpty(), hasFolder);
        // A name with no folder here falls through to the web-page icon.
        const AddressIcon icon = AddressIcons::IconIndexFor(text);
        QCOMPARE(icon.kind, hasFolder ? AddressIcon::SpecialFolder : AddressIcon::WebPage);
        // Only this row checks the icon key, against the folder the shell namespace gives for
        // favorites.
        if (id == 6)
            QCOMPARE(icon.key, ShellNamespace::favoritesFolder());
    }

    // A file that exists gets the File kind keyed by its extension without the dot; a file: URL is
    // File even when nothing is there; a directory is Folder; a web address with an extension is
    // FileType; empty text is None; useAppIcon turns a plain host into AppIcon.
    void iconsForWhatTheTextNames()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        // The File case needs the file on disk; the temporary directory removes it when the test
        // ends.
        QFile(file).open(QIODevice::WriteOnly);
        QCOMPARE(AddressIcons::IconIndexFor(file).kind, AddressIcon::File);
        QCOMPARE(AddressIcons::IconIndexFor(file).key, QStringLiteral("pdf"));
        QCOMPARE(AddressIcons::IconIndexFor(QStringLiteral("FILE:///nowhere/a.txt")).kind, AddressIcon::File);
        QCOMPARE(AddressIcons::IconIndexFor(dir.path()).kind, AddressIcon::Folder);
        QCOMPARE(AddressIcons::IconIndexFor(QStringLiteral("http://a.test/x.zip")).kind, AddressIcon::FileType);
        QCOMPARE(AddressIcons::IconIndexFor(QString()).kind, AddressIcon::None);
        AddressIcons::Options app;
        app.useAppIcon = true;
        QCOMPARE(AddressIcons::IconIndexFor(QStringLiteral("a.test"), app).kind, AddressIcon::AppIcon);
        QVERIFY(!AddressIcons::IconIndexFor(QStringLiteral("a.test")).icon.isNull());
    }

    // Loading keeps at most 25 entries, drops an exact repeat after its first place, keeps a
    // shorter address that is only a prefix of an earlier one, trims blanks and skips empty
    // values.
    void loadingTheTypedList_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("loaded");
        QTest::newRow("none") << QStringList() << QStringList();
        QTest::newRow("25 stored") << numbered("a", 25) << numbered("a", 25);
        QTest::newRow("exact repeat dropped") << QStringList{"http://a.test/", "http://b.test/", "http://a.test/"}
                                              << QStringList{"http://a.test/", "http://b.test/"};
        // Cut from a longer address listed before it: still an entry of its own.
        QTest::newRow("part of a longer one kept")
            << QStringList{"http://a.b/x", "http://a.b/"} << QStringList{"http://a.b/x", "http://a.b/"};
        QTest::newRow("blanks trimmed, empty skipped") << QStringList{"  http://a.test/ ", "   ", "http://b.test/"}
                                                       << QStringList{"http://a.test/", "http://b.test/"};
    }
    void loadingTheTypedList()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, loaded);
        Box box(stored);
        QCOMPARE(box.combo->Items(), loaded);
        // For the empty row value(0) is an empty string, so an empty list must leave the edit text
        // empty; otherwise the text is the first loaded entry.
        QCOMPARE(box.combo->currentText(), loaded.value(0));
    }

    // With Url1 to Url26 stored, load stops at Url25; with the key gone it returns an empty list
    // rather than failing.
    void loadingSkipsValuesPastTheLast()
    {
        storeUrls(numbered("a", 26));
        QCOMPARE(TypedUrls::load(store()), numbered("a", 25));
        store().deleteKey(StoreKeys::TypedUrls);
        QVERIFY(TypedUrls::load(store()).isEmpty());
    }

    // 25 loaded plus 5 inserted at the top makes 30 items; a commit writes only Url1 to Url24, the
    // new entry first.
    void commitWritesTheFirst24WithTheNewEntry()
    {
        Box box(numbered("a", 25));
        for (const QString &url : numbered("b", 5))
            box.combo->insertItem(0, url);
        QCOMPARE(box.combo->count(), 30);
        box.combo->setEditText(QStringLiteral("new.test"));
        box.combo->CommitEntry();
        // The new entry is stored at once, not at the next commit.
        QCOMPARE(store().readString(StoreKeys::TypedUrls, "Url1"), QStringLiteral("http://new.test"));
        // The new entry is item 0, so Url n holds item n-1: Url2 is itemText(1), Url24 is
        // itemText(23).
        for (int n = 2; n <= 24; ++n)
            QCOMPARE(store().readString(StoreKeys::TypedUrls, QStringLiteral("Url%1").arg(n)),
                     box.combo->itemText(n - 1));
        // Url25 is not written: it keeps what it held.
        QCOMPARE(store().readString(StoreKeys::TypedUrls, "Url25"), numbered("a", 25).last());
    }

    void commitOrderAndCancelling_data()
    {
        QTest::addColumn<bool>("cancelText");
        QTest::addColumn<bool>("cancelRegistry");
        QTest::newRow("nothing cancelled") << false << false;
        QTest::newRow("text cancelled") << true << false;
        QTest::newRow("store cancelled") << false << true;
    }
    // OnUpdateText runs first with the typed and the completed text; cancelling it keeps the typed
    // text. OnUpdateRegistry then gets whatever text stands, and cancelling it keeps the entry out
    // of the store but not out of the list.
    void commitOrderAndCancelling()
    {
        QFETCH(bool, cancelText);
        QFETCH(bool, cancelRegistry);
        Box box({"http://old.test/"});
        QStringList calls;
        box.combo->OnUpdateText = [&](TCustomAddressCombo *, const QString &oldUrl, const QString &newUrl,
                                      bool &cancel) {
            calls << QStringLiteral("text %1 -> %2").arg(oldUrl, newUrl);
            cancel = cancelText;
        };
        box.combo->OnUpdateRegistry = [&](TCustomAddressCombo *, const QString &url, bool &cancel) {
            calls << QStringLiteral("registry %1").arg(url);
            cancel = cancelRegistry;
        };
        box.combo->setEditText(QStringLiteral("site.test"));
        box.combo->CommitEntry();
        // With the text cancelled, "site.test" is what the registry call, the edit and the list
        // all get.
        const QString text = cancelText ? "site.test" : "http://site.test";
        QCOMPARE(calls, (QStringList{"text site.test -> http://site.test", "registry " + text}));
        QCOMPARE(box.combo->currentText(), text);
        QCOMPARE(box.combo->Items(), (QStringList{text, "http://old.test/"}));
        QCOMPARE(TypedUrls::load(store()),
                 cancelRegistry ? QStringList{"http://old.test/"} : (QStringList{text, "http://old.test/"}));
    }

    // An exact match already in the list stays at its index instead of moving to the top or being
    // added again.
    void commitKeepsAnExactEntryWhereItIs()
    {
        Box box({"http://a.test/", "http://b.test/"});
        box.combo->setEditText(QStringLiteral("http://b.test/"));
        box.combo->CommitEntry();
        QCOMPARE(box.combo->Items(), (QStringList{"http://a.test/", "http://b.test/"}));
    }

    void secureSitesGetTheirBackground()
    {
        Box box;
        box.combo->SecureSiteBG = Qt::yellow;
        // The colour before any commit is the baseline the non-secure commit must return to.
        const QColor normal = box.combo->Color();
        box.combo->setEditText(QStringLiteral("https://bank.test/"));
        box.combo->CommitEntry();
        QCOMPARE(box.combo->Color(), QColor(Qt::yellow));
        box.combo->setEditText(QStringLiteral("HTTPS://case.test/")); // the test is case-sensitive
        box.combo->CommitEntry();
        QCOMPARE(box.combo->Color(), normal);
    }

    void clearingTypedUrlsEmptiesTheList()
    {
        Box box({"http://a.test/", "http://b.test/"});
        ClearingActions clearing;
        // The combo hears of the clearing only through this connection; without it the store is
        // cleared but the list still shows the old entries.
        QObject::connect(&clearing, &ClearingActions::typedUrlsCleared, box.combo,
                         &TCustomAddressCombo::TypedUrlsCleared);
        clearing.clearTypedUrls()->trigger();
        QVERIFY(!store().hasKey(StoreKeys::TypedUrls));
        QCOMPARE(box.combo->count(), 0);
        box.combo->setEditText(QStringLiteral("http://c.test/"));
        // After the commit the store holds just c.test: the emptied item list is what gets
        // written, so the cleared entries are not written back.
        box.combo->CommitEntry();
        // What the user cleared does not come back with the next commit.
        QCOMPARE(TypedUrls::load(store()), QStringList{"http://c.test/"});
    }

    // Up while the list is closed does not open it; Down opens it and makes the edit read-only, so
    // typed letters do not change the text while it is open.
    void downOpensTheListAndLocksTheEdit()
    {
        Box box(numbered("a", 3));
        box.key(Qt::Key_Up); // closed: swallowed
        QVERIFY(!box.combo->ListOpen());
        box.key(Qt::Key_Down);
        // The opening is polled for, since the popup may only show after events are processed.
        QTRY_VERIFY(box.combo->ListOpen());
        QVERIFY(box.combo->lineEdit()->isReadOnly());
        QTest::keyClicks(box.keyTarget(), "zz");
        QVERIFY(box.combo->currentText() != "zz");
        QVERIFY(box.combo->ListOpen());
    }

    void closingTheListFreesTheEdit_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 0;
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
        QTest::newRow("Alt+Up") << int(Qt::Key_Up) << int(Qt::AltModifier);
    }
    // Each key closes the list, frees the edit, selects all of its text and leaves the item order
    // as it was.
    void closingTheListFreesTheEdit()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Box box(numbered("a", 3));
        box.key(Qt::Key_Down);
        QTRY_VERIFY(box.combo->ListOpen());
        box.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!box.combo->ListOpen());
        QVERIFY(!box.combo->lineEdit()->isReadOnly());
        QCOMPARE(box.combo->lineEdit()->selectedText(), box.combo->currentText());
        QCOMPARE(box.combo->Items(), numbered("a", 3));
    }

    // Up on the first row and Down on the last (row 24 of 25) leave the highlight where it is.
    void upAndDownStopAtTheEnds()
    {
        Box box(numbered("a", 25));
        box.key(Qt::Key_Down);
        QTRY_VERIFY(box.combo->ListOpen());
        box.combo->view()->setCurrentIndex(box.combo->model()->index(0, 0));
        box.key(Qt::Key_Up);
        QCOMPARE(box.highlighted(), 0);
        box.key(Qt::Key_Down);
        QCOMPARE(box.highlighted(), 1);
        // Moving the highlight shows that row's text in the edit; it does not commit it.
        QCOMPARE(box.combo->currentText(), numbered("a", 25).at(1)); // shown, not chosen
        box.combo->view()->setCurrentIndex(box.combo->model()->index(24, 0));
        box.key(Qt::Key_Down);
        QCOMPARE(box.highlighted(), 24);
        box.key(Qt::Key_Up);
        QCOMPARE(box.highlighted(), 23);
    }

    // One Down opens the list and five more reach row 5; Enter closes the list, moves that entry
    // to the top without duplicating it, reports it once and stores it as Url1.
    void enterInTheOpenListMovesTheEntryToTheTop()
    {
        const QStringList stored = numbered("a", 8);
        Box box(stored);
        int keyDowns = 0;
        QStringList selected;
        box.combo->OnKeyDown = [&](TCustomAddressCombo *, QKeyEvent *) { ++keyDowns; };
        box.combo->OnUrlSelected = [&](TCustomAddressCombo *, const QString &url) { selected << url; };
        box.key(Qt::Key_Down);
        QTRY_VERIFY(box.combo->ListOpen());
        for (int i = 0; i < 5; ++i)
            box.key(Qt::Key_Down);
        QCOMPARE(box.highlighted(), 5);
        box.key(Qt::Key_Return);
        QTRY_VERIFY(!box.combo->ListOpen());
        // 1 opening Down + 5 Downs + Return = 7.
        QCOMPARE(keyDowns, 7); // the owner saw every key, Enter too
        QCOMPARE(box.combo->itemText(0), stored.at(5));
        QCOMPARE(box.combo->count(), 8);
        QCOMPARE(selected, QStringList{stored.at(5)});
        QVERIFY(!box.combo->lineEdit()->isReadOnly());
        QCOMPARE(TypedUrls::load(store()).value(0), stored.at(5));
    }

    void enterWithTheListClosedCommitsOnce()
    {
        Box box;
        QStringList selected;
        box.combo->OnUrlSelected = [&](TCustomAddressCombo *, const QString &url) { selected << url; };
        box.key(Qt::Key_Return); // an empty text commits nothing
        QCOMPARE(box.combo->count(), 0);
        QTest::keyClicks(box.keyTarget(), "x.test");
        box.key(Qt::Key_Return);
        QCOMPARE(selected, QStringList{"http://x.test"});
        QCOMPARE(box.combo->Items(), QStringList{"http://x.test"});
    }

    // Keys the edit field has no use for must not reach the combo's own
    // handling: it would step through the list and report a choice.
    void otherKeysWithTheListClosedChooseNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("PageDown") << int(Qt::Key_PageDown);
        QTest::newRow("PageUp") << int(Qt::Key_PageUp);
        QTest::newRow("F5") << int(Qt::Key_F5);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    // Each key is pressed twice; OnKeyDown sees both presses, yet nothing is clicked or selected
    // and the text and list stay as they were.
    void otherKeysWithTheListClosedChooseNothing()
    {
        QFETCH(int, key);
        const QStringList stored = numbered("a", 3);
        Box box(stored);
        box.combo->setEditText(QStringLiteral("typed.test"));
        int keyDowns = 0, clicks = 0;
        QStringList selected;
        box.combo->OnKeyDown = [&](TCustomAddressCombo *, QKeyEvent *) { ++keyDowns; };
        box.combo->OnClick = [&](TCustomAddressCombo *) { ++clicks; };
        box.combo->OnUrlSelected = [&](TCustomAddressCombo *, const QString &url) { selected << url; };
        box.key(Qt::Key(key));
        box.key(Qt::Key(key));
        QCOMPARE(keyDowns, 2); // once per key, as pressed
        QCOMPARE(clicks, 0);
        QCOMPARE(selected, QStringList());
        QCOMPARE(box.combo->currentText(), QStringLiteral("typed.test"));
        QCOMPARE(box.combo->Items(), stored);
    }

    // A click on row 2 closes the list, fires OnClick once and reports that row's address; unlike
    // Enter it leaves the order alone.
    void clickInTheListSelectsWithoutCommitting()
    {
        const QStringList stored = numbered("a", 3);
        Box box(stored);
        int clicks = 0;
        QStringList selected;
        box.combo->OnClick = [&](TCustomAddressCombo *) { ++clicks; };
        box.combo->OnUrlSelected = [&](TCustomAddressCombo *, const QString &url) { selected << url; };
        box.combo->showPopup();
        QAbstractItemView *list = box.combo->view();
        QTRY_VERIFY(list->isVisible());
        // The centre of row 2's visual rectangle is a point on that row in the viewport's
        // coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(box.combo->model()->index(2, 0)).center());
        QTRY_VERIFY(!box.combo->ListOpen());
        QCOMPARE(clicks, 1);
        QCOMPARE(selected, QStringList{stored.at(2)});
        QCOMPARE(box.combo->Items(), stored);
        QCOMPARE(box.combo->ShownIcon().kind, AddressIcon::WebPage);
    }

    void typingClosesTheListAndFollowsTheIcon()
    {
        Box box(numbered("a", 2));
        box.combo->showPopup();
        QTRY_VERIFY(box.combo->ListOpen());
        QTest::keyClicks(box.keyTarget(), "x");
        QTRY_VERIFY(!box.combo->ListOpen());
        // Selecting all makes "favorites" replace whatever text is left after the list closed.
        box.combo->lineEdit()->selectAll();
        QTest::keyClicks(box.combo, "favorites");
        QCOMPARE(box.combo->ShownIcon().kind, AddressIcon::SpecialFolder);
        // The text is now "favorites.zip": once it is no longer the whole name, the extension
        // decides the icon.
        QTest::keyClicks(box.combo, ".zip");
        QCOMPARE(box.combo->ShownIcon().kind, AddressIcon::FileType);
    }

    // Each theme sets its own arrow, button and border colours; the edit is inset 23 pixels on
    // each side and 5 at the top, so in the 300 by 22 box it is 254 wide and 15 high.
    void themesAndShape()
    {
        Box box;
        box.combo->SetThemes(TThemes::tmXP);
        QCOMPARE(box.combo->ArrowColor, QColor(0, 0, 128));
        QCOMPARE(box.combo->ButtonColor, QColor(166, 202, 240));
        box.combo->SetThemes(TThemes::tmSoil);
        QCOMPARE(box.combo->BorderColor, QColor(128, 0, 0));
        QCOMPARE(box.combo->lineEdit()->geometry(), QRect(23, 5, 300 - 46, 22 - 7));
        box.combo->SetHasDropDown(false);
        // Without a drop-down the mask cuts off the right part where the button was, so (295, 10)
        // is outside it; with the drop-down back the mask is empty again.
        QVERIFY(!box.combo->mask().isEmpty());
        QVERIFY(box.combo->mask().boundingRect().width() < 300);
        QVERIFY(!box.combo->mask().contains(QPoint(295, 10)));
        box.combo->SetHasDropDown(true);
        QVERIFY(box.combo->mask().isEmpty());
        // The frame and button are drawn in the theme's colours.
        const QImage shot = box.combo->grab().toImage();
        // Column 0 is on the frame, so it shows the soil theme's border colour set above.
        QCOMPARE(shot.pixelColor(0, 10), QColor(128, 0, 0));
    }
};

TAVEX_TEST_MAIN(TestAddressCombo)
#include "tst_addresscombo.moc"
