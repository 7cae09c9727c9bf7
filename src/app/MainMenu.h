#pragma once

#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The main menu's commands that other parts of the window connect to, named
// as the menu items are named. Commands that no part handles yet are present
// in the menus but not listed here.
struct MainMenu
{
    // File
    QAction *mniNew = nullptr;
    QAction *mniOpen = nullptr;
    QAction *mniSave = nullptr;
    QAction *mniSaveAs = nullptr;
    QAction *mniSaveAll = nullptr;
    QAction *mniSaveSnapshot = nullptr;
    QAction *mniClose = nullptr;
    QAction *mniCloseAll = nullptr;
    QMenu *mniRecent = nullptr;
    QAction *mniExit = nullptr;
    // View
    QAction *mniFullScreen = nullptr;
    QAction *mniAlwaysOnTop = nullptr;
    QAction *mniHideCaption = nullptr;
    QAction *mniStatusbar = nullptr;
    QAction *mniViewMainMenu = nullptr;
    QAction *mniViewToolbar = nullptr;
    QMenu *mniStyles = nullptr;
    QMenu *mniAddToGroup = nullptr;
    QMenu *mnuGroups = nullptr;
    QMenu *mnuDownloadOptions = nullptr;
    QAction *mniLoadImages = nullptr;
    QAction *mniLoadVideos = nullptr;
    QAction *mniAllowBGSounds = nullptr;
    QAction *mniDisableJavascript = nullptr;
    QAction *mniDisableJava = nullptr;
    QAction *mniDisableActiveX = nullptr;
    // Edit
    QAction *mniCut = nullptr;
    QAction *mniCopy = nullptr;
    QAction *mniPaste = nullptr;
    QAction *mniSelectAll = nullptr;
    // Style
    QAction *mniBackground = nullptr;
    QAction *mniSaveStyle = nullptr;
    QAction *mniOrganizeStyles = nullptr;
    QAction *mniReset = nullptr;
    // Tabs
    QMenu *mnuTabsMenu = nullptr;
    QAction *mniNextTab = nullptr;
    QAction *mniPreviousTab = nullptr;
    // Help
    QAction *mniAbout = nullptr;

    // Fills the menu bar; every item's shortcut also works on window, even
    // with the menu bar hidden.
    static MainMenu build(QMenuBar *bar, QWidget *window);
};
