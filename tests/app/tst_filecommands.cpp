/*
 * Tests the main window's file commands: opening addresses into pages, the recent list, group
 * files, Save, Save All and the Open dialog. Each test builds a fresh window from the fixture and
 * writes pages into a PageFolder. A ModalWatcher catches message boxes and dialogs, and either
 * counts them or answers them through a handler. The recent list is read through entries(), which
 * lists only the shown slots, in slot order.
 */
#include "app/FileCommands.h"
#include "app/RecentList.h"
#include "support/BrowserWindowFixture.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

using namespace Fixture;

class TestFileCommands : public QObject
{
    Q_OBJECT

    PageFolder m_files;

    // Walks all kSlots slots in order and keeps only the shown ones, so unused slots never appear
    // as empty strings.
    static QStringList entries(const RecentList &recent)
    {
        QStringList all;
        for (int i = 0; i < RecentList::kSlots; ++i)
            if (recent.isShown(i))
                all << recent.entry(i);
        return all;
    }

private slots:
    void blankFirstPageIsReused()
    {
        auto w = window();
        const QString file = m_files.write("first.html", "First");
        // The fixture's window starts with one blank page. The first file loads into that page
        // instead of adding one.
        QVERIFY(w->files().OpenAddress(file));
        QCOMPARE(w->pages().PageCount(), 1);
        QCOMPARE(w->pages().ActivePageLocation(), file);
        QCOMPARE(w->recent().entry(0), file);
        QVERIFY(loaded(w->pages().ActiveEngine()));

        // A page with content (or still loading) is kept: the next file gets a new page.
        const QString second = m_files.write("second.html", "Second");
        // second's result is not waited on, and third is opened right away. So a page that is
        // loaded, or still loading, is kept and the next file gets a new page.
        w->files().OpenAddress(second);
        QVERIFY(w->files().OpenAddress(m_files.write("third.html", "Third")));
        QCOMPARE(w->pages().PageCount(), 3);
        QCOMPARE(w->pages().PageLocation(1), second);
        // The newest page becomes the active tab.
        QCOMPARE(w->pages().ActiveTabIndex(), 2);
    }

    void anOpenFileSelectsItsTab()
    {
        auto w = window();
        const QString a = m_files.write("a.html", "A");
        const QString b = m_files.write("b.html", "B");
        w->files().OpenAddress(a);
        w->files().OpenAddress(b);
        QCOMPARE(w->pages().ActiveTabIndex(), 1);
        // a is already shown in page 0. Its tab is selected, no page is added, and the recent list
        // keeps b, the last file newly opened, on top.
        QVERIFY(w->files().OpenAddress(a));
        QCOMPARE(w->pages().PageCount(), 2);
        QCOMPARE(w->pages().ActiveTabIndex(), 0);
        QCOMPARE(entries(w->recent()), QStringList({b, a}));
    }

    void missingFileIsReported_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("message");
        // An absolute path is reported as given.
        QTest::newRow("absolute") << "/nowhere/gone.html"
                                  << "/nowhere/gone.html not found";
        // A bare name with no scheme is taken as a file in the working folder and reported by its
        // absolute path.
        QTest::newRow("bare host name") << "alpha.beta" << QDir::currentPath() + "/alpha.beta not found";
    }

    void missingFileIsReported()
    {
        QFETCH(QString, argument);
        QFETCH(QString, message);
        auto w = window();
        ModalWatcher watcher;
        // OpenAddress returns false and shows exactly one message. It adds no page and no recent
        // entry.
        QVERIFY(!w->files().OpenAddress(argument));
        QCOMPARE(watcher.messages(), QStringList{message});
        QCOMPARE(w->pages().PageCount(), 1);
        QVERIFY(entries(w->recent()).isEmpty());
    }

    void recentListKeepsTen()
    {
        auto w = window();
        RecentList &recent = w->recent();
        // Eleven entries go into ten slots, so /f0.html, the oldest, drops off and /f10.html, the
        // newest, is in slot 0.
        for (int i = 0; i < 11; ++i)
            recent.AddRecent(QString("/f%1.html").arg(i));
        QStringList expected;
        for (int i = 10; i >= 1; --i)
            expected << QString("/f%1.html").arg(i);
        QCOMPARE(entries(recent), expected);

        // Slot 4 again: to the top; slots 0..3 move down one; 5..9 stay.
        recent.AddRecent("/f6.html");
        QCOMPARE(entries(recent), QStringList({"/f6.html", "/f10.html", "/f9.html", "/f8.html", "/f7.html", "/f5.html",
                                               "/f4.html", "/f3.html", "/f2.html", "/f1.html"}));
        // The drop-down shows a local file by its name alone, but a web address in full.
        QCOMPARE(recent.dropDownItem(0)->text(), QString("f6.html"));
        recent.AddRecent("http://127.0.0.1/a/b");
        QCOMPARE(recent.dropDownItem(0)->text(), QString("http://127.0.0.1/a/b"));
    }

    void ampersandEntryOpensItsOwnFile()
    {
        auto w = window();
        const QString odd = m_files.write("tom&jerry.html", "Odd");
        w->files().OpenAddress(odd);
        w->pages().NewPage();
        // A single & in a menu text would mark a mnemonic, so both items double it. The file menu
        // shows the full path and the drop-down shows only the name.
        QCOMPARE(w->recent().fileMenuItem(0)->text(), QString(odd).replace("&", "&&"));
        QCOMPARE(w->recent().dropDownItem(0)->text(), QString("tom&&jerry.html"));
        // Triggering the item must open tom&jerry.html itself, not a name with the doubled
        // ampersand. Since that file is already in page 0, its tab is selected instead of a new
        // page opening.
        w->recent().dropDownItem(0)->trigger();
        QCOMPARE(w->pages().ActiveTabIndex(), 0); // the page that shows it
        QCOMPARE(w->pages().PageCount(), 2);
    }

    void groupEntriesByExtensionInAnyCase()
    {
        // Groups are saved as ".cgp"; all three group extensions open as groups.
        auto w = window();
        QSignalSpy groups(&w->files(), &FileCommands::openGroupRequested);
        ModalWatcher watcher;
        for (const char *name : {"/saved.txp", "/saved.TXP", "/saved.cgp", "/saved.Ugp"}) {
            // Each file is created empty. Only its extension, in any letter case, decides that
            // OpenRecent sends it to openGroupRequested rather than opening a page.
            QFile(m_files.root() + name).open(QIODevice::WriteOnly); // empty groups: nothing opens
            w->files().OpenRecent(m_files.root() + name);
        }
        QCOMPARE(groups.size(), 4);
        QCOMPARE(watcher.messages(), QStringList());
        QCOMPARE(w->pages().PageCount(), 1);
        // The signal carries the path as given, keeping its original upper-case extension.
        QCOMPARE(groups.at(1).first().toString(), m_files.root() + "/saved.TXP");

        const QString page = m_files.write("page.html", "Page");
        // A .html entry opens as a page and emits no group request.
        w->files().OpenRecent(page);
        QCOMPARE(groups.size(), 4);
        QCOMPARE(w->pages().ActivePageLocation(), page);
        // After these opens, the Open dialog starts in the folder they came from.
        QCOMPARE(w->files().openDialogFolder(), m_files.root());
    }

    void saveOnlyAsksForPagesWithoutLocation()
    {
        auto w = window();
        const QString located = m_files.write("located.html", "Located");
        w->files().OpenAddress(located);
        ModalWatcher watcher;
        // A page that has a location is saved without asking.
        w->files().Save();
        QCOMPARE(watcher.dialogCount(), 0);

        w->pages().NewPage();
        w->files().Save();
        // A new page has no location, so Save opens a dialog.
        QCOMPARE(watcher.dialogCount(), 1);
        // The engine does not say what was chosen, and the page has no location:
        // no empty entry (one that opens " not found") joins the list.
        QCOMPARE(entries(w->recent()), QStringList{located});
        // Adding an empty string is ignored, so the list stays as it was.
        w->recent().AddRecent(QString());
        QCOMPARE(entries(w->recent()), QStringList{located});
    }

    void saveAllVisitsEveryPage()
    {
        auto w = window();
        w->files().OpenAddress(m_files.write("s1.html", "S1"));
        w->pages().NewPage();
        w->pages().NewPage();
        w->pages().SelectTab(1);
        ModalWatcher watcher;
        QSignalSpy saved(&w->files(), &FileCommands::allPagesSaved);
        // Of the three pages, only the two new ones lack a location, so two dialogs open.
        // Afterwards the tab active before Save All is active again, and allPagesSaved is emitted
        // once.
        w->files().SaveAll();
        QCOMPARE(watcher.dialogCount(), 2);
        QCOMPARE(w->pages().ActiveTabIndex(), 1);
        QCOMPARE(saved.size(), 1);
    }

    void openDialogOpensEverySelectedFile()
    {
        auto w = window();
        const QString one = m_files.write("d1.html", "D1");
        const QString two = m_files.write("d2.html", "D2");
        ModalWatcher watcher;
        watcher.setDialogHandler([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            // The dialog offers three name filters. The group filter sits at index 1, as
            // openDialogOpensGroups checks.
            QCOMPARE(files->nameFilters().size(), 3);
            files->setDirectory(m_files.root());
            // Both names typed into the file name box, as a user would.
            files->findChild<QLineEdit *>("fileNameEdit")->setText("\"d1.html\" \"d2.html\"");
            QMetaObject::invokeMethod(files, "accept");
            // If accept does not close the dialog, it is rejected after 3 seconds, so the test
            // fails instead of hanging.
            QTimer::singleShot(3000, files, &QFileDialog::reject);
        });
        w->files().Open();
        QCOMPARE(w->pages().PageCount(), 2);
        QCOMPARE(w->pages().PageLocation(0), one);
        QCOMPARE(w->pages().PageLocation(1), two);
    }

    void openDialogOpensGroups_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("name");
        // Filter 1 is the group filter and filter 2 is all files. A group extension opens as a
        // group under either filter, in any letter case.
        QTest::newRow("group filter, .ugp") << 1 << "set.ugp";
        QTest::newRow("group filter, a saved .cgp") << 1 << "saved.cgp";
        QTest::newRow("all files, .TXP") << 2 << "old.TXP";
    }

    void openDialogOpensGroups()
    {
        QFETCH(int, filter);
        QFETCH(QString, name);
        auto w = window();
        const QString group = m_files.root() + "/" + name;
        QFile(group).open(QIODevice::WriteOnly);
        QSignalSpy groups(&w->files(), &FileCommands::openGroupRequested);
        ModalWatcher watcher;
        watcher.setDialogHandler([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QCOMPARE(files->nameFilters().at(1), QString("URL Groups (*.cgp *.ugp *.txp)"));
            files->selectNameFilter(files->nameFilters().at(filter));
            files->setDirectory(m_files.root());
            files->findChild<QLineEdit *>("fileNameEdit")->setText(name);
            QMetaObject::invokeMethod(files, "accept");
            QTimer::singleShot(3000, files, &QFileDialog::reject);
        });
        w->files().Open();
        // Exactly one group request arrives, carrying the full path, and no page is added.
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().first().toString(), group);
        QCOMPARE(w->pages().PageCount(), 1);
    }
};

TAVEX_TEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
