#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>

class QAction;
class QMenu;
class QToolBar;
class QWidget;
struct IconLists;

// The main toolbar's buttons and their drop-down menus, named as the
// buttons are named. The hint of each button is its tool tip.
struct MainToolBar
{
    QToolBar *ToolBar = nullptr;
    QAction *tbNew = nullptr;
    QMenu *mnuNewPopup = nullptr;
    QAction *mniNewCurrent = nullptr; // Ctrl+M
    QAction *mniNewHome = nullptr;    // Ctrl+Shift+H
    QAction *mniBlank = nullptr;      // Ctrl+N, shown only: "File" > "New" owns the key
    QAction *mniClipboard = nullptr;  // Ctrl+Shift+N
    QAction *tbBack = nullptr;
    QAction *tbForward = nullptr;
    QAction *tbStop = nullptr;
    QAction *tbRefresh = nullptr;
    QAction *tbHome = nullptr;
    QAction *tbSearch = nullptr;
    QAction *tbAddFavorite = nullptr;
    QAction *tbHistory = nullptr;
    QAction *tbOpen = nullptr;
    QMenu *mnuRecent = nullptr;
    QAction *tbSave = nullptr;
    QAction *tbCopy = nullptr;
    QAction *tbMail = nullptr;
    QMenu *mnuMail = nullptr;
    QAction *tbPrint = nullptr;
    // The two drop-downs below only open their menus.
    QAction *tbFontSize = nullptr;
    QMenu *mnuFontSize = nullptr;
    // Text sizes; each item's data is its tag, 0 (largest) to 4 (smallest).
    QAction *mniFontSize = nullptr; // "Largest"
    QAction *Large1 = nullptr;
    QAction *Medium1 = nullptr;
    QAction *Smaller1 = nullptr;
    QAction *Smallest1 = nullptr;
    QAction *tbZoom = nullptr;
    QMenu *mnuZoom = nullptr;
    QAction *N501 = nullptr;
    QAction *N1001 = nullptr;
    QAction *N2001 = nullptr;
    QAction *ToolButton6 = nullptr;  // "Switch Large/Small Icons"
    QAction *ToolButton3 = nullptr;  // "Full Screen"
    QAction *ToolButton24 = nullptr; // "Background Color"

    // Each button's index into the image lists, and the theme's icon it
    // shows when the current list has no image there.
    struct ButtonImage
    {
        QAction *action;
        int index;
        QIcon themed;
    };
    QList<ButtonImage> images;

    static MainToolBar build(QWidget *window);
    // The freedesktop icon names the buttons ask the icon theme for.
    static QStringList themeIconNames();
    // The buttons' images from the small or the large lists.
    void showImages(const IconLists &lists, bool small) const;
};
