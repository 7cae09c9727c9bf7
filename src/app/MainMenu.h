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
    QAction *mniSaveFullSnapshot = nullptr;
    QAction *mniClose = nullptr;
    QAction *mniCloseAll = nullptr;
    QAction *mniPageSetup = nullptr;
    QAction *mniPrint = nullptr;
    QAction *mniPrintPreview = nullptr;
    QMenu *mniRecent = nullptr;
    QAction *mniProperties = nullptr;
    QAction *mniExit = nullptr;
    // View
    QAction *mniFullScreen = nullptr;
    QAction *mniAlwaysOnTop = nullptr;
    QAction *mniHideCaption = nullptr;
    QAction *mniStatusbar = nullptr;
    QAction *mniViewMainMenu = nullptr;
    QAction *mniViewToolbar = nullptr;
    QAction *mniZoom50 = nullptr;
    QAction *mniZoom100 = nullptr;
    QAction *mniZoom200 = nullptr;
    QAction *mniViewSource = nullptr;
    QMenu *mniStyles = nullptr;
    QMenu *mnuGroups = nullptr;
    QAction *mniSaveWindowsAsGroup = nullptr;
    QMenu *mniAddToGroup = nullptr;
    QMenu *mnuDownloadOptions = nullptr;
    QAction *mniDownloads = nullptr;
    QAction *mniLoadImages = nullptr;
    QAction *mniLoadVideos = nullptr;
    QAction *mniAllowBGSounds = nullptr;
    QAction *mniDisableJavascript = nullptr;
    QAction *mniDisableJava = nullptr;
    QAction *mniDisableActiveX = nullptr;
    QAction *mniBrowserOptions = nullptr;
    QAction *mniInternetOptions = nullptr;
    // Edit
    QAction *mniCut = nullptr;
    QAction *mniCopy = nullptr;
    QAction *mniPaste = nullptr;
    QAction *mniDelete = nullptr;
    QAction *mniFind = nullptr;
    QAction *mniSelectAll = nullptr;
    // Not in the menu; its shortcut works on the window.
    QAction *mniUndo = nullptr;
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
