/*
 * Tests how the main window reads its settings file at start and writes it at close. They cover
 * window bounds clamped to the work area, modes and menu checks taken from keys, recent files and
 * styles saved and reloaded, and text the file cannot hold kept out of it. A window reads the file
 * at settingsFile() while it is being constructed, so tests set up that path before building a
 * MainWindow. A second window built after the first closes shows what was saved. cleanup() removes
 * the file, any folder or FIFO left in its place and the style files beside the program, so each
 * test starts without them.
 */
#include "app/Settings.h"
#include "app/WindowModes.h"
#include "browsing/AddressRules.h"
#include "platform/ProfileFile.h"
#include "platform/UserStore.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"
#include "widgets/EnterFileNameDialog.h"

#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <sys/stat.h>

using namespace Fixture;

namespace {

QString settingsFile()
{
    return Settings::fileFor("browser", Settings::Mode::SettingsFile);
}

// Replaces whatever file is at the settings path with exactly these bytes; a failed open fails the
// calling test through QVERIFY.
void writeSettings(const QByteArray &content)
{
    QFile::remove(settingsFile());
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A window that finds this settings file at start.
std::unique_ptr<MainWindow> windowWith(const QByteArray &content)
{
    writeSettings(content);
    auto w = std::make_unique<MainWindow>();
    w->show();
    // QVERIFY expands to a bare return, which cannot compile in a function returning a unique_ptr,
    // so it sits in a void lambda. On failure only the lambda returns: the failure is recorded and
    // the window is still handed back.
    [&w] { QVERIFY(QTest::qWaitForWindowExposed(w.get())); }();
    return w;
}

QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Returns the style menu as the user sees it: menu text doubles a literal ampersand, so "&&" is
// turned back into "&", and a checked item, the current style, gets a trailing "*", as in "Calm*".
QStringList styleItems(const MainWindow &w)
{
    QStringList names;
    for (QAction *item : w.menu().mniStyles->actions())
        names << item->text().replace("&&", "&") + (item->isChecked() ? "*" : "");
    return names;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

    PageFolder m_files;

private slots:
    void cleanup()
    {
        // Style files are matched in both cases because stylesSavedLoadedAndReset writes a
        // ".STYLE" one as well.
        for (const QString &style : QDir(AppFolders::programHome()).entryList({"*.style", "*.STYLE"}))
            QFile::remove(AppFolders::besideProgram(style));
        // A test may leave a folder at the settings path; removeRecursively clears that, and the
        // QFile::remove after it clears a plain file or a FIFO.
        QDir(settingsFile()).removeRecursively();
        QFile::remove(settingsFile());
    }

    void boundsAreClamped_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("loaded");
        // The expected sizes w + 8 and h + 8 are the work area grown by 4 on each side, the same
        // outer rectangle that missingFileGivesTheWorkArea expects.
        const int w = workArea().width();
        const int h = workArea().height();
        QTest::newRow("too wide") << QRect(10, 20, 5000, 300) << QRect(10, 20, w + 8, 300);
        QTest::newRow("beyond the right edge") << QRect(w + 20, 20, 300, 300) << QRect(0, 20, 300, 300);
        // A left edge exactly at the work area width is kept, while one 20 pixels further is moved
        // back to 0.
        QTest::newRow("at the right edge") << QRect(w, 20, 300, 300) << QRect(w, 20, 300, 300);
        // Here top plus height comes to exactly the largest int, and the window still lands at the
        // top of the screen.
        QTest::newRow("beyond the bottom edge") << QRect(10, 0x7FFFFFFF - 300, 300, 300) << QRect(10, 0, 300, 300);
        QTest::newRow("far left") << QRect(-99999, 20, 300, 300) << QRect(0, 20, 300, 300);
        QTest::newRow("title bar above the screen") << QRect(10, -30, 300, 300) << QRect(10, 0, 300, 300);
        // A zero width and a negative height both give the 200 by 200 size.
        QTest::newRow("no size") << QRect(10, 20, 0, -50) << QRect(10, 20, 200, 200);
        QTest::newRow("too tall") << QRect(10, 20, 300, 9000) << QRect(10, 20, 300, h + 8);
    }

    void boundsAreClamped()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, loaded);
        auto w = windowWith(QString("[Form]\nTop=%1\nLeft=%2\nWidth=%3\nHeight=%4\n")
                                .arg(stored.top())
                                .arg(stored.left())
                                .arg(stored.width())
                                .arg(stored.height())
                                .toUtf8());
        // The bounds are the outer rectangle, frame included.
        QCOMPARE(w->frameGeometry(), loaded);
        QVERIFY(!w->modes().SmallIcons()); // a file without the key: large icons
    }

    void missingFileGivesTheWorkArea()
    {
        auto w = window();
        // With no file the window fills the work area plus a 4-pixel frame on each side.
        const QRect expected = workArea().adjusted(-4, -4, 4, 4);
        QCOMPARE(w->frameGeometry().size(), expected.size());
        // The offscreen platform pulls a window as large as the screen onto
        // it by its frame; the desktop test checks the place under a real
        // window manager.
        QVERIFY((w->frameGeometry().topLeft() - expected.topLeft()).manhattanLength() <= 4);
        // Small icons are the default with no file at all, whereas boundsAreClamped shows that a
        // file lacking the key gives large ones.
        QVERIFY(w->modes().SmallIcons());
        QCOMPARE(w->settings().CurrentStyleName, QString("Untitled"));
    }

    void modesAtStart()
    {
        // The value 0x1 in hex form must still read as on. LoadVideos is absent from the file and
        // must stay checked by default.
        auto w = windowWith("[Settings]\nFullScreen=1\nStatusBarVisible=0\n[Form]\nAlwaysOnTop=1\n"
                            "[Options]\nLoadImages=0\nmniDisableActiveX=0x1\n");
        QVERIFY(w->modes().FullScreenOn());
        QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!w->menu().mniStatusbar->isChecked());
        QVERIFY(!w->menu().mniLoadImages->isChecked());
        QVERIFY(w->menu().mniDisableActiveX->isChecked());
        QVERIFY(w->menu().mniLoadVideos->isChecked());
    }

    void closingSavesAndStartingRestores()
    {
        {
            auto w = window();
            // AddRecent puts the newest entry first, so "t&wo" ends up as File0 and index 0. Its
            // ampersand must reach the file and come back unchanged.
            w->recent().AddRecent("/pages/one.html");
            w->recent().AddRecent("/pages/t&wo.html");
            w->menu().mniDisableJava->trigger();
            w->modes().setBounds({40, 50, 500, 350});
            w->modes().SetFullScreen(true);
            w->close();
        }
        const ProfileFile saved(settingsFile());
        QVERIFY(saved.readBool("Settings", "FullScreen", false));
        QCOMPARE(saved.readInteger("Form", "Width", 0), 500); // the bounds from before full screen
        QCOMPARE(saved.readString("Recent", "File0"), QString("/pages/t&wo.html"));
        QCOMPARE(saved.readString("Form", "StyleName"), QString("Untitled"));
        // The font the files have always carried, whatever the desktop's is.
        QCOMPARE(saved.readString("Font", "Name"), QString("MS Sans Serif"));
        QCOMPARE(saved.readInteger("Font", "Size", 0), 8);
        QCOMPARE(saved.readString("Background", "Color"), QString("clBtnFace"));

        // Built without being shown: reading the file at construction is enough to restore recent
        // entries, menu checks and full screen.
        auto again = std::make_unique<MainWindow>();
        QCOMPARE(again->recent().entry(0), QString("/pages/t&wo.html"));
        QCOMPARE(again->recent().entry(1), QString("/pages/one.html"));
        QVERIFY(again->menu().mniDisableJava->isChecked());
        QVERIFY(again->modes().FullScreenOn());
    }

    // Pasted lines that look like settings reach neither the address nor the file.
    void pastedLinesStayOutOfTheSettingsFile()
    {
        UserStore::user().writeString(StoreKeys::Main, "Search Host", "127.0.0.1:9");
        {
            auto w = window();
            w->recent().AddRecent("/pages/one.html");
            // The pasted line breaks are dropped and the space becomes "+", so the whole text
            // becomes one search address in recent entry 0, pushing one.html to File1.
            QApplication::clipboard()->setText("two words\n[Settings]\nFullScreen=1");
            w->toolBar().mniClipboard->trigger();
            QCOMPARE(w->recent().entry(0), AddressRules::searchPrefix() + "two+words[Settings]FullScreen=1");
            w->close();
        }
        UserStore::user().deleteValue(StoreKeys::Main, "Search Host");
        const ProfileFile saved(settingsFile());
        QCOMPARE(saved.readString("Recent", "File1"), QString("/pages/one.html"));
        // FullScreen stays off and StatusBarVisible keeps its default: the pasted "[Settings]"
        // line was not written as a section.
        QVERIFY(!saved.readBool("Settings", "FullScreen", true));
        QVERIFY(saved.readBool("Settings", "StatusBarVisible", false));
    }

    // A recent file whose name holds a line break is not saved; everything else is.
    void anEntryTheFileCannotHoldIsLeftOut()
    {
        {
            auto w = windowWith("[Recent]\nFile0=/pages/old.html\n");
            w->recent().AddRecent("/pages/one.html");
            // This entry becomes index 0, ahead of one.html and old.html.
            w->recent().AddRecent("/pages/two\n[Settings]\nFullScreen=1.html");
            w->menu().mniStatusbar->trigger();
            ModalWatcher watcher;
            w->close();
            QCOMPARE(watcher.messages(), QStringList()); // nothing to report: the rest was saved
        }
        const ProfileFile saved(settingsFile());
        // The entry with the line break leaves File0 empty rather than shifting the others, so
        // one.html and old.html keep indexes 1 and 2.
        QCOMPARE(saved.readString("Recent", "File0"), QString());
        QCOMPARE(saved.readString("Recent", "File1"), QString("/pages/one.html"));
        QCOMPARE(saved.readString("Recent", "File2"), QString("/pages/old.html"));
        QVERIFY(!saved.readBool("Settings", "FullScreen", true));
        QVERIFY(!saved.readBool("Settings", "StatusBarVisible", true));
        QCOMPARE(saved.readString("Font", "Color"), QString("clWindowText")); // the last key written

        auto again = std::make_unique<MainWindow>();
        // After reloading, the empty slot 0 is not shown in the menu, while entries 1 and 2 are.
        QVERIFY(!again->recent().isShown(0));
        QCOMPARE(again->recent().entry(1), QString("/pages/one.html"));
        QCOMPARE(again->recent().entry(2), QString("/pages/old.html"));
    }

    // A folder or a FIFO where the file should be: the window starts at
    // once with its defaults, says why, and leaves it in its place.
    void aSettingsFileThatIsNoFileIsReported_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("folder") << false;
        QTest::newRow("FIFO") << true;
    }

    void aSettingsFileThatIsNoFileIsReported()
    {
        QFETCH(bool, fifo);
        QFile::remove(settingsFile());
        // A FIFO opened for reading waits for a writer, so the 10-second limit below checks that
        // the window did not block on it at start.
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(settingsFile()).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkpath(settingsFile()));
        QElapsedTimer clock;
        clock.start();
        auto w = std::make_unique<MainWindow>();
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY2(w->settings().loadProblem().contains(settingsFile() + " is not a file"),
                 qPrintable(w->settings().loadProblem()));
        QVERIFY(w->modes().SmallIcons()); // the defaults
        w->show();
        ModalWatcher watcher;
        // Closing still hides the window even though the save fails, and exactly one message
        // reports that failure.
        w->close();
        QVERIFY(!w->isVisible());
        QCOMPARE(watcher.messages().size(), 1);
        QVERIFY(watcher.messages().first().startsWith("Unable to write to " + settingsFile()));
        QVERIFY(QFileInfo::exists(settingsFile()) && !QFileInfo(settingsFile()).isFile());
        // This only removes a FIFO; a folder is left for cleanup's removeRecursively.
        QFile::remove(settingsFile());
    }

    void stylesSavedLoadedAndReset()
    {
        auto w = window();
        Settings &settings = w->settings();
        // An older style file with a key this program does not write.
        QFile old(AppFolders::besideProgram("Calm.style"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The Extra section is one this program does not write; saving over the file must keep it.
        old.write("[Extra]\nKeep=yes\n[Settings]\nStatusBarVisible=0\n");
        old.close();
        QFile upper(AppFolders::besideProgram("Loud.STYLE"));
        QVERIFY(upper.open(QIODevice::WriteOnly));
        upper.write("[Settings]\nStatusBarVisible=0\n");
        upper.close();

        ModalWatcher watcher;
        watcher.setDialogHandler([](QWidget *dialog) {
            auto *form2 = qobject_cast<EnterFileNameDialog *>(dialog);
            QVERIFY(form2);
            // The dialog offers the current style name, fully selected, so typing replaces it.
            QCOMPARE(form2->edit()->text(), QString("Untitled"));
            QCOMPARE(form2->edit()->selectedText(), QString("Untitled"));
            form2->edit()->setText("Calm");
            form2->accept();
        });
        w->menu().mniSaveStyle->trigger();
        const ProfileFile calm(AppFolders::besideProgram("Calm.style"));
        QCOMPARE(calm.readString("Extra", "Keep"), QString("yes"));
        QVERIFY(calm.readBool("Settings", "StatusBarVisible", false));
        QStringList items = styleItems(*w);
        items.sort();
        // Only the lower-case extension is stripped from a menu name, so the upper-case file shows
        // as "Loud.STYLE". Calm carries the "*" because saving made it current.
        QCOMPARE(items, QStringList({"Calm*", "Loud.STYLE"}));

        // The upper-case one names "Loud.STYLE.style", which does not exist: all defaults.
        w->menu().mniStatusbar->trigger();
        QVERIFY(!w->menu().mniStatusbar->isChecked());
        settings.LoadStyle("Loud.STYLE");
        QVERIFY(w->menu().mniStatusbar->isChecked());
        // The name is taken as the current style even though no file was found for it.
        QCOMPARE(settings.CurrentStyleName, QString("Loud.STYLE"));

        w->menu().mniReset->trigger();
        QCOMPARE(settings.CurrentStyleName, QString());
        QVERIFY(!styleItems(*w).join("").contains("*"));
        // Reset clears the style name and the menu check and puts the window back on the work
        // area, as with no settings file.
        QCOMPARE(w->frameGeometry(), workArea().adjusted(-4, -4, 4, 4));
    }

    void stylesKeepPagesWhereTheyWere()
    {
        auto w = window();
        const QString page = m_files.write("styled.html", "Styled");
        w->files().OpenAddress(page);
        QVERIFY(loaded(w->pages().ActiveEngine()));
        // There is no style named "Nothing", so all defaults are applied. The open page must keep
        // its address and stay loaded through that.
        w->settings().LoadStyle("Nothing");
        QCOMPARE(w->pages().PageAt(0)->Location, QUrl::fromLocalFile(page).toString());
        QVERIFY(loaded(w->pages().ActiveEngine()));
        QCOMPARE(w->pages().ActiveEngine()->LocationURL(), QUrl::fromLocalFile(page).toString());
    }

    void backgroundColorThroughTheDocument()
    {
        auto w = window();
        w->files().OpenAddress(m_files.write("plain.html", "Plain"));
        TBrowserHost *engine = w->pages().ActiveEngine();
        QVERIFY(loaded(engine));
        QColor preset;
        ModalWatcher watcher;
        watcher.setDialogHandler([&preset](QWidget *dialog) {
            auto *colors = qobject_cast<QColorDialog *>(dialog);
            QVERIFY(colors);
            preset = colors->currentColor();
            colors->setCurrentColor(QColor(0x12, 0x34, 0x56));
            colors->accept();
        });
        w->menu().mniBackground->trigger();
        QTRY_VERIFY(preset.isValid());
        // With no background chosen the colour dialog opens on black.
        QCOMPARE(preset, QColor(Qt::black)); // no background set: black
        // QTRY is used because the chosen colour reaches the page through script, and the page
        // reports it as "#123456".
        QTRY_COMPARE(EngineWaits::evaluate(*engine, "document.body.bgColor").toString(), QString("#123456"));
    }
};

TAVEX_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
