/*
 * Tests how IconTheme chooses the icon theme for the toolbar. A desktop theme is kept only when it
 * holds every name in MainToolBar::themeIconNames; otherwise useCompleteTheme switches to the one
 * named in the expected rows. initTestCase writes two themes into the user's icon folder: Complete
 * with every name, and Partial lacking only the first. Later tests check that each toolbar icon
 * comes from the chosen theme's own files, and that the program icon exists without an installed
 * theme.
 */
#include "app/MainToolBar.h"
#include "platform/IconTheme.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QDirIterator>
#include <QImage>
#include <QStandardPaths>
#include <QWidget>

namespace {

QString userIcons()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/icons";
}

// A small freedesktop theme in the user's icon folder with an icon for each of `names`.
void writeTheme(const QString &theme, const QStringList &names)
{
    const QDir folder(userIcons() + "/" + theme);
    // One fixed-size folder of 22-pixel action icons, declared in index.theme, so Qt's theme
    // lookup can find the images.
    QVERIFY(folder.mkpath("22/actions"));
    QFile index(folder.filePath("index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=" + theme.toUtf8() +
                "\nDirectories=22/actions\n\n[22/actions]\nSize=22\nContext=Actions\nType=Fixed\n");
    QImage image(22, 22, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    // Every icon is the same green image, because only whether a file exists matters.
    for (const QString &name : names)
        QVERIFY(image.save(folder.filePath("22/actions/" + name + ".png")));
}

// The file a theme holds for an icon name, looked up in the theme's own folder only.
QString fileInTheme(const QString &theme, const QString &name)
{
    // Looks only in the theme's own folder under each search root. An icon reached through an
    // inherited theme therefore does not count.
    for (const QString &root : QIcon::themeSearchPaths()) {
        QDirIterator it(root + "/" + theme, {name + ".svg", name + ".png"}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext())
            return it.next();
    }
    return {};
}

} // namespace

class TestIconTheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QStringList names = MainToolBar::themeIconNames();
        writeTheme("Complete", names);
        // Partial lacks exactly the first toolbar name.
        writeTheme("Partial", names.mid(1));
    }

    void themeWithEveryToolbarIcon_data()
    {
        QTest::addColumn<QString>("desktopTheme");
        QTest::addColumn<QString>("inUse");
        // An empty theme, hicolor, an unknown name and Partial all fall back to breeze. Only
        // Complete, which holds every name, is kept.
        QTest::newRow("no theme") << ""
                                  << "breeze";
        QTest::newRow("hicolor only") << "hicolor"
                                      << "breeze";
        QTest::newRow("unknown theme") << "NoSuchTheme"
                                       << "breeze";
        QTest::newRow("lacks one icon") << "Partial"
                                        << "breeze";
        QTest::newRow("complete desktop theme kept") << "Complete"
                                                     << "Complete";
    }

    void themeWithEveryToolbarIcon()
    {
        QFETCH(QString, desktopTheme);
        QFETCH(QString, inUse);
        QIcon::setThemeName(desktopTheme);
        // useCompleteTheme returns the chosen name and also makes it Qt's current theme name.
        QCOMPARE(IconTheme::useCompleteTheme(MainToolBar::themeIconNames()), inUse);
        QCOMPARE(QIcon::themeName(), inUse);
    }

    // No desktop theme (offscreen names none): every button's icon is the
    // complete theme's own, none a style icon standing in.
    void toolbarIconsComeFromOneTheme()
    {
        QIcon::setThemeName(QString());
        const QString theme = IconTheme::useCompleteTheme(MainToolBar::themeIconNames());
        // With no theme set, the first of the complete themes is chosen.
        QCOMPARE(theme, IconTheme::completeThemes().first());

        QWidget window;
        const MainToolBar bar = MainToolBar::build(&window);
        // The toolbar has one button image per theme icon name.
        QCOMPARE(bar.images.size(), MainToolBar::themeIconNames().size());
        for (const MainToolBar::ButtonImage &button : bar.images) {
            const QString hint = button.action->toolTip();
            QVERIFY2(!button.action->icon().isNull(), qPrintable(hint));
            // themed is the button's theme icon. Its name must be a toolbar name with its own file
            // in the chosen theme, and the action's icon must render at 24 px.
            const QString name = button.themed.name();
            QVERIFY2(MainToolBar::themeIconNames().contains(name), qPrintable(hint + ": " + name));
            QVERIFY2(!fileInTheme(theme, name).isEmpty(), qPrintable(hint + ": " + name));
            QVERIFY2(!button.action->icon().pixmap(24).isNull(), qPrintable(hint));
        }
    }

    void programIconWithoutAnInstalledTheme()
    {
        const QIcon icon = IconTheme::programIcon();
        QVERIFY(!icon.isNull());
        // Even without an installed theme, a 48-pixel request yields a full 48x48 pixmap.
        QCOMPARE(icon.pixmap(48).size(), QSize(48, 48));
    }
};

TAVEX_TEST_MAIN(TestIconTheme)
#include "tst_icontheme.moc"
