/*
 * Tests IconLists::LoadIconLibraries, which reads icon library files into four image lists, and
 * how the toolbar and tab strip take images from those lists. Each test runs in its own empty
 * temporary working folder, set up in init and removed in cleanup. Library files are written there
 * with IconLibraryWriter in ne or pe form. Each library colours its images with a different
 * offset, so the tests identify an image by list size and by the colour of its centre pixel.
 */
#include "app/IconLists.h"
#include "app/TabStrip.h"
#include "support/BrowserWindowFixture.h"
#include "support/IconLibraryWriter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>

using namespace IconLibraryWriter;

namespace {

// Icons of one library, each a single image of `side` pixels in colours
// offset by `shade`, so images from different libraries tell apart.
QList<Group> coloured(int count, int side, int shade)
{
    // Group i holds one image coloured colorOf(i + shade). For example, with shade 200, image 1 is
    // colorOf(201).
    QList<Group> groups;
    for (int i = 0; i < count; ++i)
        groups.append({{side, 32, colorOf(i + shade)}});
    return groups;
}

QColor centre(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    // The centre pixel stands for the whole image in every comparison.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QColor centre(const QIcon &icon, int size, QIcon::Mode mode = QIcon::Normal)
{
    // The icon is rendered at the given size and mode, so the image compared is the one the icon
    // picks for that size and mode.
    return centre(icon.pixmap(QSize(size, size), mode));
}

} // namespace

class TestIconLists : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh folder for each test becomes the working folder, where libraries are looked up
        // first.
        QVERIFY(m_folder.emplace().isValid());
        QDir::setCurrent(m_folder->path());
    }

    void cleanup()
    {
        // Leaves the folder before it is deleted.
        QDir::setCurrent(QDir::tempPath());
        m_folder.reset();
    }

    void mainLibraryComesFirstInEveryList()
    {
        // Writes a main library of 101 images, 16.icl with 3 and 24a.icl with 2.
        QVERIFY(writeFile("Scribex.icl", ne(simpleGroups(101)).bytes));
        QVERIFY(writeFile("16.icl", pe(coloured(3, 16, 200)).bytes));
        QVERIFY(writeFile("24a.icl", ne(coloured(2, 24, 300)).bytes));
        const IconLists lists = IconLists::LoadIconLibraries();

        // Every list starts with the main library's 101 images. ImageList1a adds 24a.icl's 2 to
        // make 103, ImageList2 adds 16.icl's 3 to make 104, and ImageList1 and ImageList2a get
        // nothing more.
        QCOMPARE(lists.ImageList1.size(), 101);
        QCOMPARE(lists.ImageList1a.size(), 103);
        QCOMPARE(lists.ImageList2.size(), 104);
        QCOMPARE(lists.ImageList2a.size(), 101);
        QCOMPARE(lists.ImageList1[28].size(), QSize(24, 24));
        QCOMPARE(lists.ImageList2[18].size(), QSize(16, 16));
        QCOMPARE(centre(lists.ImageList2[18]), colorOf(18));
        QCOMPARE(centre(lists.ImageList1[100]), colorOf(100));
        // Index 101 of ImageList2 is 16.icl's first image, colorOf(200). Index 102 of ImageList1a
        // is 24a.icl's second image, colorOf(301).
        QCOMPARE(centre(lists.ImageList2[101]), colorOf(200));
        QCOMPARE(centre(lists.ImageList1a[102]), colorOf(301));
    }

    // A library that can't be extracted appends nothing, so the next
    // libraries' images start at index 0.
    void withoutMainLibraryIndicesStartAtZero()
    {
        // This content cannot be read as a library, so the main library adds no images.
        QVERIFY(writeFile("Scribex.icl", "not an icon library"));
        QVERIFY(writeFile("16.icl", ne(coloured(40, 16, 100)).bytes));
        QVERIFY(writeFile("24.icl", pe(coloured(40, 24, 200)).bytes));
        QVERIFY(writeFile("24a.icl", pe(coloured(40, 24, 300)).bytes));
        const IconLists lists = IconLists::LoadIconLibraries();
        // ImageList2a takes its images only from the main library here, so it stays empty.
        // ImageList2 holds just 16.icl's 40 images.
        QCOMPARE(lists.ImageList2.size(), 40);
        QCOMPARE(lists.ImageList2a.size(), 0);
        QCOMPARE(centre(lists.ImageList2[0]), colorOf(100));
        QCOMPARE(centre(lists.ImageList1[0]), colorOf(200));

        auto w = Fixture::window();
        const MainToolBar &bar = w->toolBar();
        // The page icon is image 18 of the 16-pixel list, which here is 16.icl's colorOf(100 +
        // 18).
        QCOMPARE(centre(w->tabStrip()->pageIcon(), 16), colorOf(118));
        // With no settings file the toolbar starts small; Back is image 28.
        QCOMPARE(bar.ToolBar->iconSize(), QSize(16, 16));
        // Back at small size is 16.icl's image 28, colorOf(100 + 28).
        QCOMPARE(centre(bar.tbBack->icon(), 16), colorOf(128));

        bar.ToolButton6->trigger(); // large, with images under the pointer
        QCOMPARE(bar.ToolBar->iconSize(), QSize(24, 24));
        // At large size, Back's normal image is 24.icl's image 28, colorOf(228). Its Active image,
        // shown under the pointer, is 24a.icl's image 28, colorOf(328).
        QCOMPARE(centre(bar.tbBack->icon(), 24), colorOf(228));
        QCOMPARE(centre(bar.tbBack->icon(), 24, QIcon::Active), colorOf(328));
        // Image 50 is beyond the lists: the theme's icon stands in.
        QVERIFY(!bar.ToolButton6->icon().isNull());
        QVERIFY(centre(bar.ToolButton6->icon(), 24) != colorOf(250));
    }

    void noLibraryLeavesTheThemeIcons()
    {
        // With no library files in the working folder, the lists are empty. Every toolbar button
        // and the page icon still get an icon.
        const IconLists lists = IconLists::LoadIconLibraries();
        QVERIFY(lists.ImageList1.isEmpty() && lists.ImageList2.isEmpty());
        auto w = Fixture::window();
        for (const MainToolBar::ButtonImage &button : w->toolBar().images)
            QVERIFY2(!button.action->icon().isNull(), qPrintable(button.action->toolTip()));
        QVERIFY(!w->tabStrip()->pageIcon().isNull());
    }

    void workingFolderBeforeInstalledData()
    {
        // The installed data folder is the application's folder under the generic data location.
        const QString installed =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/browser-tavex";
        QVERIFY(QDir().mkpath(installed));
        QVERIFY(writeFile(installed + "/16.icl", ne(coloured(2, 16, 10)).bytes));
        // With no copy in the working folder, the installed file is found and its images are used.
        QCOMPARE(AppFolders::findDataFile("16.icl"), installed + "/16.icl");
        QCOMPARE(centre(IconLists::LoadIconLibraries().ImageList2[0]), colorOf(10));

        QVERIFY(writeFile("16.icl", ne(coloured(2, 16, 20)).bytes));
        // Once the working folder has its own copy, that copy wins.
        QCOMPARE(AppFolders::findDataFile("16.icl"), QDir::current().absoluteFilePath("16.icl"));
        QCOMPARE(centre(IconLists::LoadIconLibraries().ImageList2[0]), colorOf(20));
        // A file found in neither place gives an empty path.
        QVERIFY(AppFolders::findDataFile("24.icl").isEmpty());
        // Removed so that later tests do not pick up the installed file.
        QFile::remove(installed + "/16.icl");
    }

private:
    // Optional, so that each test's folder can be created in init and destroyed in cleanup.
    std::optional<QTemporaryDir> m_folder;
};

TAVEX_TEST_MAIN(TestIconLists)
#include "tst_iconlists.moc"
