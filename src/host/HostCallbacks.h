#pragma once

#include "BrowserHostOptions.h"

#include <QList>
#include <QWebEnginePage>

class QMenu;
class QWebEngineContextMenuRequest;

// The host's answers to the engine: which context menu to show, which Ctrl
// shortcuts to keep from the engine, how dialogs are retitled.
namespace HostCallbacks {

// The engine's context-menu kinds.
enum MenuKind {
    Default = 0,
    Image = 1,
    Control = 2,
    Table = 3,
    SelectedText = 4,
    Anchor = 5,
    Unknown = 6,
    DynamicSourceImage = 7,
    ImageArt = 8,
    Debug = 9
};

enum class MenuAnswer {
    None,   // no menu at all
    Engine, // the engine's own menu
    Host,   // the engine's menu without the items the host leaves out
};

// The kind of menu a right click asks for.
MenuKind menuKind(const QWebEngineContextMenuRequest &request);
MenuAnswer contextMenuDecision(int kind, const TRightClickMenu &menus, const TRightClickShortCuts &items);
// Whether the host leaves out any item of the engine's menu.
bool anyItemLeftOut(const TRightClickShortCuts &items);
// The engine actions whose menu items the host leaves out (items without
// a counterpart in this engine's menu have none).
QList<QWebEnginePage::WebAction> leftOutActions(const TRightClickShortCuts &items);
// Removes those items from a menu built from the page's actions.
void removeLeftOutItems(QMenu *menu, QWebEnginePage *page, const TRightClickShortCuts &items);

// True when the host keeps the key from the engine: only the first set flag,
// in the order N, P, A, C, F, is tested.
bool swallowsCtrlShortcut(const TShortCuts &shortcuts, int key, bool ctrl);

// A dialog's title as the host rewrites it.
QString retitled(const QString &title, const TMessagesBoxes &boxes);
// Whether the host closes a dialog with this (rewritten) title as it opens.
bool closesDialog(const QString &title, const TMessagesBoxes &boxes, const TDisableErrors &errors);

} // namespace HostCallbacks
