/*
 * Tests URL groups: files in the groups folder that list page addresses as key=address lines
 * ending in CRLF, saved from a window's pages and reopened into new pages. Tests write group files
 * directly or through the groups object. They then check the bytes on disk, the pages opened, the
 * Groups and Add to Group menus, and the messages ModalWatcher catches for missing, unwritable,
 * broken or oversized groups. init empties and recreates the groups folder before each test, so
 * the menus list only the files that test makes.
 */
#include "browsing/UrlGroups.h"
#include "support/BrowserWindowFixture.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

using namespace Fixture;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Returns a marker instead of empty bytes on failure, so a comparison with an empty file still
    // shows that the read failed.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates parent folders first; a failing QVERIFY only returns from this helper, and the test
    // goes on.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// from skips leading actions, such as the Groups menu's fixed items, so only listed groups are
// compared.
QStringList captions(const QMenu *menu, int from = 0)
{
    QStringList all;
    const QList<QAction *> items = menu->actions();
    for (qsizetype i = from; i < items.size(); ++i)
        all << items.at(i)->text();
    return all;
}

QString groupFile(const QString &name)
{
    return UrlGroups::groupsFolder() + QLatin1Char('/') + name;
}

} // namespace

class TestUrlGroups : public QObject
{
    Q_OBJECT

    PageFolder m_files;

    // Loads files into pages 0 .. n-1 of a fresh window; empty names stay blank.
    std::unique_ptr<MainWindow> windowWith(const QStringList &names)
    {
        auto w = window();
        for (qsizetype i = 0; i < names.size(); ++i) {
            // A fresh window already has page 0; every later name gets a new page.
            if (i > 0)
                w->pages().NewPage();
            if (!names.at(i).isEmpty()) {
                w->pages().ActiveEngine()->Navigate(m_files.write(names.at(i), names.at(i)));
                // The lambda gives QVERIFY a void function to return from; on failure the loop
                // carries on with the next name.
                [&] { QVERIFY(loaded(w->pages().ActiveEngine())); }();
            }
        }
        return w;
    }

private slots:
    void init()
    {
        // Runs before each test function, so no group file survives from an earlier test.
        QDir(UrlGroups::groupsFolder()).removeRecursively();
        QDir().mkpath(UrlGroups::groupsFolder());
    }

    void savedWithGapsAndOpenedAgain()
    {
        auto w = windowWith({"one.html", "", "three.html"});
        w->groups().CurrentGroupFile = groupFile("set.cgp");
        w->groups().SaveGroup();
        const QString one = QUrl::fromLocalFile(m_files.path("one.html")).toString();
        const QString three = QUrl::fromLocalFile(m_files.path("three.html")).toString();
        // Each entry is keyed blank plus the page's 1-based position, and the empty page 2 is
        // skipped, so the keys run 1 then 3.
        QCOMPARE(readFile(groupFile("set.cgp")), QString("blank1=%1\r\nblank3=%2\r\n").arg(one, three).toUtf8());

        // Each entry in a new page after the active one; the last one active.
        w->pages().SelectTab(0);
        w->groups().OpenGroup(groupFile("set.cgp"));
        // Three pages plus two entries, inserted at 1 and 2 after the active page 0, make five,
        // with the last inserted one active.
        QCOMPARE(w->pages().PageCount(), 5);
        QCOMPARE(w->pages().ActiveTabIndex(), 2);
        QTRY_COMPARE(w->pages().PageEngine(1)->LocationURL(), one);
        QTRY_COMPARE(w->pages().PageEngine(2)->LocationURL(), three);
    }

    void entriesGoThroughTheAddressRules()
    {
        auto w = window();
        // Nothing listens there: the address is all that matters, and it stays on this machine.
        writeFile(groupFile("rules.cgp"), "news=127.0.0.1\r\nno entry here\r\nblank2=\r\n");
        w->groups().OpenGroup(groupFile("rules.cgp"));
        // The empty entry still opens a page, left blank.
        QCOMPARE(w->pages().PageCount(), 3);
        // The bare host is expanded to an http address and recorded in the recent list, and the
        // page title shows it before it loads.
        QCOMPARE(w->recent().entry(0), QString("http://127.0.0.1/"));
        QCOMPARE(w->pages().PageAt(1)->Title, QString("http://127.0.0.1/"));
        QVERIFY(!w->pages().PageEngine(2)->Busy());
        QCOMPARE(w->pages().PageEngine(2)->LocationURL(), QString());

        // An empty file opens nothing.
        writeFile(groupFile("empty.cgp"), {});
        w->groups().OpenGroup(groupFile("empty.cgp"));
        // Still three pages after the empty file.
        QCOMPARE(w->pages().PageCount(), 3);
    }

    void addToGroupTwiceDuplicates()
    {
        auto w = windowWith({"a.html", "b.html"});
        const QString file = groupFile("twice.cgp");
        writeFile(file, {});
        w->groups().BuildGroupsMenu();
        // value(0) yields null if the submenu is empty, which the next QVERIFY catches.
        QAction *addItem = w->menu().mniAddToGroup->actions().value(0);
        QVERIFY(addItem);
        addItem->trigger();
        // A second add appends the same two pages again with no check for duplicates, so reopening
        // gives four more pages.
        addItem->trigger();
        const QString a = QUrl::fromLocalFile(m_files.path("a.html")).toString();
        const QString b = QUrl::fromLocalFile(m_files.path("b.html")).toString();
        const QString once = QString("blank1=%1\r\nblank2=%2\r\n").arg(a, b);
        QCOMPARE(readFile(file), (once + once).toUtf8());

        const int before = w->pages().PageCount();
        w->groups().OpenGroup(file);
        QCOMPARE(w->pages().PageCount(), before + 4);
    }

    void menuListsEveryCgpFileWhateverItsCase()
    {
        auto w = windowWith({"page.html"});
        writeFile(groupFile("Work.cgp"), {});
        const QString played = m_files.write("played.html", "Played");
        writeFile(groupFile("play.CGP"), ("blank1=" + played + "\r\n").toUtf8());
        writeFile(groupFile("notes.txt"), "blank1=x\r\n");
        writeFile(groupFile("R&D.cgp"), {});
        QDir().mkpath(groupFile("folder.cgp"));
        w->groups().BuildGroupsMenu();
        // The second build must replace the listed items, which the count of kFixedItems + 3
        // confirms.
        w->groups().BuildGroupsMenu(); // rebuilt, not added to

        QMenu *groups = w->menu().mnuGroups;
        // Only files ending in cgp, in any case, are listed: notes.txt and the folder named
        // folder.cgp are left out, and captions drop the suffix.
        QCOMPARE(groups->actions().size(), UrlGroups::kFixedItems + 3);
        // Fixed items in order: a hidden action, Save Windows As Group, the Add to Group submenu
        // and a separator.
        QVERIFY(!groups->actions().at(0)->isVisible());
        QCOMPARE(groups->actions().at(1), w->menu().mniSaveWindowsAsGroup);
        QCOMPARE(groups->actions().at(2)->menu(), w->menu().mniAddToGroup);
        QVERIFY(groups->actions().at(3)->isSeparator());
        QStringList listed = captions(groups, UrlGroups::kFixedItems);
        QCOMPARE(captions(w->menu().mniAddToGroup), listed);
        listed.sort();
        // In action text a single & marks a shortcut, so R&D must be shown as R&&D to appear
        // literally.
        QCOMPARE(listed, (QStringList{"R&&D", "Work", "play"}));

        // "play" opens the file as it is named.
        for (QAction *item : groups->actions())
            if (item->text() == "play")
                item->trigger();
        // The original page plus the one entry in play.CGP, opened under the case it has on disk.
        QCOMPARE(w->pages().PageCount(), 2);
        QTRY_COMPARE(w->pages().PageEngine(1)->LocationURL(), QUrl::fromLocalFile(played).toString());
    }

    void saveDialogSavesAListedGroup()
    {
        auto w = windowWith({"saved.html"});
        ModalWatcher watcher;
        QString folderShown;
        watcher.setDialogHandler([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            folderShown = files->directory().absolutePath();
            // A bare name; the saved file is Work.cgp in the folder the dialog opened on.
            files->findChild<QLineEdit *>("fileNameEdit")->setText("Work");
            QMetaObject::invokeMethod(files, "accept");
            QTimer::singleShot(3000, files, &QFileDialog::reject);
        });
        w->groups().SaveWindowsAsGroup();
        QCOMPARE(folderShown, UrlGroups::groupsFolder());
        QCOMPARE(w->groups().CurrentGroupFile, groupFile("Work.cgp"));
        QVERIFY(readFile(groupFile("Work.cgp")).startsWith("blank1=file://"));
        // Saving rebuilds the menu, which now lists Work.
        QCOMPARE(captions(w->menu().mnuGroups, UrlGroups::kFixedItems), QStringList{"Work"});

        // Save All writes the current group again, now with two pages.
        w->pages().NewPage();
        w->pages().ActiveEngine()->Navigate(m_files.write("later.html", "Later"));
        QVERIFY(loaded(w->pages().ActiveEngine()));
        // Any other dialog SaveAll shows is refused, so only the rewrite of the current group file
        // is checked.
        watcher.setDialogHandler([](QWidget *dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
        w->files().SaveAll();
        // One CRLF per page: the group now holds both.
        QCOMPARE(readFile(groupFile("Work.cgp")).count("\r\n"), 2);
    }

    void unreadableOrUnwritableGroupsLoseNothing()
    {
        auto w = windowWith({"kept.html"});
        ModalWatcher watcher;

        // The file went away after the menu was built: nothing is written.
        writeFile(groupFile("vanished.cgp"), {});
        w->groups().BuildGroupsMenu();
        QFile::remove(groupFile("vanished.cgp"));
        // Both adding to and opening a group whose file is gone give an "Error opening group"
        // message, and adding does not create the file.
        w->menu().mniAddToGroup->actions().value(0)->trigger();
        w->menu().mnuGroups->actions().value(UrlGroups::kFixedItems)->trigger();
        QTRY_COMPARE(watcher.messages().size(), 2);
        for (const QString &message : watcher.messages())
            QVERIFY2(message.startsWith("Error opening group\n") && message.contains("vanished.cgp"),
                     qPrintable(message));
        QVERIFY(!QFile::exists(groupFile("vanished.cgp")));
        QCOMPARE(w->pages().PageCount(), 1);

        // A group that can be read but not replaced keeps what it held.
        const QString stuck = groupFile("stuck.cgp");
        // A link to /proc/version, which can be read but not written, so replacing the group fails
        // while reading it works.
        QVERIFY(QFile::link("/proc/version", stuck));
        const QByteArray before = readFile(stuck);
        w->groups().AddPagesToGroup(stuck);
        QTRY_COMPARE(watcher.messages().size(), 3);
        QVERIFY2(watcher.messages().last().startsWith("Error saving group\n"), qPrintable(watcher.messages().last()));
        QCOMPARE(readFile(stuck), before);

        // Save Windows As Group to it: the error reaches the window, the name is kept.
        w->groups().CurrentGroupFile = stuck;
        w->files().SaveAll();
        QTRY_COMPARE(watcher.messages().size(), 4);
        QVERIFY(watcher.messages().last().startsWith("Error saving group\n"));
        QCOMPARE(readFile(stuck), before);
        // A failed Save All leaves both the file and the current group name unchanged.
        QCOMPARE(w->groups().CurrentGroupFile, stuck);
    }

    // A stale entry must not cost the user the rest of the group.
    void anAddressThatCannotOpenKeepsTheRestOpening()
    {
        auto w = window();
        const QString good = QUrl::fromLocalFile(m_files.write("good.html", "good")).toString();
        writeFile(groupFile("stale.cgp"), QString("blank1=http://[bad\r\nblank2=%1\r\n").arg(good).toUtf8());
        // OpenGroup throws on the malformed address, yet both entries have pages by then: the
        // original plus two makes three, and the good one still loads.
        QVERIFY_THROWS_EXCEPTION(std::exception, w->groups().OpenGroup(groupFile("stale.cgp")));
        QCOMPARE(w->pages().PageCount(), 3);
        QTRY_COMPARE(w->pages().PageEngine(2)->LocationURL(), good);
    }

    // A group asking for more pages than anyone saves by hand opens only
    // when the user says so.
    void aHugeGroupAsksFirst()
    {
        auto w = window();
        QByteArray bytes;
        // One entry more than kPagesWithoutAsking, the smallest group that must ask first.
        for (int n = 1; n <= UrlGroups::kPagesWithoutAsking + 1; ++n)
            bytes += QStringLiteral("blank%1=about:blank\r\n").arg(n).toUtf8();
        writeFile(groupFile("huge.cgp"), bytes);
        ModalWatcher watcher; // closes the question: No
        w->groups().OpenGroup(groupFile("huge.cgp"));
        QTRY_COMPARE(watcher.messages().size(), 1);
        // The question quotes the entry count; the watcher answers No, so the window keeps its
        // single page.
        QVERIFY2(watcher.messages().constFirst().contains("opens 51 pages"), qPrintable(watcher.messages().join("|")));
        QCOMPARE(w->pages().PageCount(), 1);
    }
};

TAVEX_TEST_MAIN(TestUrlGroups)
#include "tst_urlgroups.moc"
