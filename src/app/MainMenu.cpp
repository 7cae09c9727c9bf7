/*
 * Builds the menu bar's menus and returns a MainMenu holding the actions that other objects
 * connect to. MenuBuilder adds each item to its menu and, when the item has a shortcut, to the
 * window as well, so the key keeps working while the menu bar is hidden. Items are added in
 * display order, with separators and submenus placed between them. build connects nothing itself:
 * every action's triggered signal is left to the caller.
 */
#include "MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Holds only the window that receives the shortcut-bearing actions; it keeps no state between
// items.
class MenuBuilder
{
public:
    explicit MenuBuilder(QWidget *window)
        : m_window(window)
    {
    }

    QAction *item(QMenu *menu, const QString &caption, const QKeySequence &shortcut = {}, bool checkable = false,
                  bool checked = false)
    {
        // The menu creates the action and takes ownership of it.
        QAction *action = menu->addAction(caption);
        // An empty sequence sets no key, so items without a shortcut get none.
        action->setShortcut(shortcut);
        action->setCheckable(checkable);
        action->setChecked(checked);
        // The same QAction is added to the window and stays in the menu. This puts its shortcut in
        // the window's scope without making a second action.
        if (!shortcut.isEmpty())
            m_window->addAction(action);
        return action;
    }

    QAction *check(QMenu *menu, const QString &caption, bool checked = false, const QKeySequence &shortcut = {})
    {
        // Makes a checkable item, with checked as its starting state. Note the argument order:
        // checked comes before the shortcut here, the reverse of item.
        return item(menu, caption, shortcut, true, checked);
    }

private:
    QWidget *m_window;
};

} // namespace

MainMenu MainMenu::build(QMenuBar *bar, QWidget *window)
{
    MainMenu m;
    MenuBuilder b(window);

    QMenu *file = bar->addMenu(QObject::tr("&File"));
    // Each returned pointer is stored in MainMenu so that the caller can connect it later.
    m.mniNew = b.item(file, QObject::tr("&New"), QKeySequence(QStringLiteral("Ctrl+N")));
    m.mniOpen = b.item(file, QObject::tr("&Open"), QKeySequence(QStringLiteral("Ctrl+O")));
    m.mniSave = b.item(file, QObject::tr("&Save"), QKeySequence(QStringLiteral("Ctrl+S")));
    m.mniSaveAs = b.item(file, QObject::tr("Save &As..."));
    m.mniSaveAll = b.item(file, QObject::tr("Save A&ll"), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    m.mniSaveSnapshot = b.item(file, QObject::tr("Save Snapshot"), QKeySequence(QStringLiteral("F12")));
    m.mniSaveFullSnapshot =
        b.item(file, QObject::tr("Save Full-Page Snapshot"), QKeySequence(QStringLiteral("Shift+F12")));
    m.mniClose = b.item(file, QObject::tr("&Close"), QKeySequence(QStringLiteral("Ctrl+W")));
    m.mniCloseAll = b.item(file, QObject::tr("Close All"), QKeySequence(QStringLiteral("Ctrl+Shift+W")));
    file->addSeparator();
    m.mniPageSetup = b.item(file, QObject::tr("Page Set&up"));
    m.mniPrint = b.item(file, QObject::tr("&Print"));
    m.mniPrintPreview = b.item(file, QObject::tr("Print Pre&view"));
    file->addSeparator();
    // Recent is an empty submenu here; the pointer is kept so that entries can be filled in later.
    m.mniRecent = file->addMenu(QObject::tr("&Recent"));
    file->addSeparator();
    m.mniProperties = b.item(file, QObject::tr("P&roperties"));
    // Alt+F4 is added to the window like every other shortcut in these menus.
    m.mniExit = b.item(file, QObject::tr("E&xit"), QKeySequence(QStringLiteral("Alt+F4")));

    QMenu *edit = bar->addMenu(QObject::tr("&Edit"));
    m.mniCut = b.item(edit, QObject::tr("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X")));
    m.mniCopy = b.item(edit, QObject::tr("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
    m.mniPaste = b.item(edit, QObject::tr("&Paste"), QKeySequence(QStringLiteral("Ctrl+V")));
    m.mniDelete = b.item(edit, QObject::tr("&Delete"));
    edit->addSeparator();
    // An invisible action's shortcut is off too, so Undo lives on the window alone.
    m.mniUndo = new QAction(QObject::tr("&Undo"), window);
    m.mniUndo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    // The action is parented to the window and added only there, so it takes no place in the Edit
    // menu.
    window->addAction(m.mniUndo);
    edit->addSeparator();
    m.mniFind = b.item(edit, QObject::tr("&Find..."), QKeySequence(QStringLiteral("Ctrl+F")));
    edit->addSeparator();
    m.mniSelectAll = b.item(edit, QObject::tr("Select &All"), QKeySequence(QStringLiteral("Ctrl+A")));
    edit->addSeparator();

    QMenu *view = bar->addMenu(QObject::tr("&View"));
    // Full Screen starts unchecked and carries the F11 key.
    m.mniFullScreen = b.check(view, QObject::tr("&Full Screen"), false, QKeySequence(QStringLiteral("F11")));
    m.mniAlwaysOnTop = b.check(view, QObject::tr("Always on &Top"));
    m.mniHideCaption = b.check(view, QObject::tr("Tool &Window Mode"));
    view->addSeparator();
    QMenu *zoom = view->addMenu(QObject::tr("&Zoom"));
    // The zoom captions are fixed percentages and are not passed through tr.
    m.mniZoom50 = b.item(zoom, QStringLiteral("50%"));
    m.mniZoom100 = b.item(zoom, QStringLiteral("100%"));
    m.mniZoom200 = b.item(zoom, QStringLiteral("200%"));
    view->addSeparator();
    // Status Bar, Main Menu and Tool Bar start checked; the other View checks start unchecked.
    m.mniStatusbar = b.check(view, QObject::tr("&Status Bar"), true);
    view->addSeparator();
    m.mniViewMainMenu = b.check(view, QObject::tr("&Main Menu"), true);
    m.mniViewToolbar = b.check(view, QObject::tr("Tool &Bar"), true);
    view->addSeparator();
    m.mniViewSource = b.item(view, QObject::tr("S&ource"));

    QMenu *style = bar->addMenu(QObject::tr("&Style"));
    m.mniStyles = style->addMenu(QObject::tr("&Styles"));
    style->addSeparator();
    m.mniBackground = b.item(style, QObject::tr("&Background Color"));
    m.mniSaveStyle = b.item(style, QObject::tr("Save &Current Style"));
    m.mniOrganizeStyles = b.item(style, QObject::tr("&Organize Styles"));
    m.mniReset = b.item(style, QObject::tr("&Reset to Defaults"));

    // The Groups menu itself is kept in MainMenu, not only its items, so entries can be appended
    // after the separator it ends with.
    m.mnuGroups = bar->addMenu(QObject::tr("&Groups"));
    // Kept as the first of the menu's four fixed items, but not offered.
    b.item(m.mnuGroups, QObject::tr("&Organize Groups..."))->setVisible(false);
    // Sits second among the fixed items, after the hidden Organize Groups item.
    m.mniSaveWindowsAsGroup = b.item(m.mnuGroups, QObject::tr("&Save Windows As Group..."));
    // Add to Group is an empty submenu at this point.
    m.mniAddToGroup = m.mnuGroups->addMenu(QObject::tr("&Add to Group"));
    m.mnuGroups->addSeparator();

    QMenu *tools = bar->addMenu(QObject::tr("&Tools"));
    // Six checkable download options follow. The first three start checked; the three Disable
    // items start unchecked.
    m.mnuDownloadOptions = tools->addMenu(QObject::tr("&Download Options"));
    m.mniLoadImages = b.check(m.mnuDownloadOptions, QObject::tr("Load images"), true);
    m.mniLoadVideos = b.check(m.mnuDownloadOptions, QObject::tr("Load videos"), true);
    m.mniAllowBGSounds = b.check(m.mnuDownloadOptions, QObject::tr("Allow background sounds"), true);
    m.mniDisableJavascript = b.check(m.mnuDownloadOptions, QObject::tr("Disable Javascript"));
    m.mniDisableJava = b.check(m.mnuDownloadOptions, QObject::tr("Disable Java"));
    m.mniDisableActiveX = b.check(m.mnuDownloadOptions, QObject::tr("Disable ActiveX"));
    m.mniDownloads = b.item(tools, QObject::tr("Down&loads"), QKeySequence(QStringLiteral("Ctrl+Shift+Y")));
    m.mniBrowserOptions = b.item(tools, QObject::tr("&Browser Options..."));
    m.mniInternetOptions = b.item(tools, QObject::tr("&Internet Options..."));

    m.mnuTabsMenu = bar->addMenu(QObject::tr("T&abs"));
    // Next Tab and Previous Tab carry Ctrl+Tab and Ctrl+Shift+Tab, and go to the window like the
    // other keys.
    m.mniNextTab = b.item(m.mnuTabsMenu, QObject::tr("&Next Tab"), QKeySequence(QStringLiteral("Ctrl+Tab")));
    m.mniPreviousTab =
        b.item(m.mnuTabsMenu, QObject::tr("&Previous Tab"), QKeySequence(QStringLiteral("Ctrl+Shift+Tab")));
    m.mnuTabsMenu->addSeparator();

    QMenu *help = bar->addMenu(QObject::tr("&Help"));
    m.mniAbout = b.item(help, QObject::tr("&About"));
    // Returned by value: the struct holds only pointers, and the objects they point to have Qt
    // parents (the bar, its menus, or the window).
    return m;
}
