/*
 * Builds the main toolbar and its drop-down menus, and records for each button which image-list
 * index it should show. Every button starts with an icon from the desktop theme, or a style icon
 * where the theme has none. showImages later replaces that icon with the loaded image when the
 * chosen list reaches the index, and falls back to the theme icon when it does not. ToolBarBuilder
 * appends to MainToolBar::images as it goes, so images holds the buttons in toolbar order. Menu
 * items built through menuItem are also added to the window, so their keys work without the menu
 * being open.
 */
#include "MainToolBar.h"

#include "IconLists.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// The desktop theme's icon, or the style's own where the theme has none.
QIcon desktopIcon(QWidget *widget, const char *themeName, QStyle::StandardPixmap fallback)
{
    // Looks the icon up by its freedesktop name; a null icon means the theme has nothing by that
    // name.
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(themeName));
    return themed.isNull() ? widget->style()->standardIcon(fallback) : themed;
}

// Writes straight into the MainToolBar it was given, so it is used only inside build, while t
// exists.
class ToolBarBuilder
{
public:
    ToolBarBuilder(MainToolBar &toolBar, QWidget *window)
        : m_toolBar(toolBar)
        , m_bar(toolBar.ToolBar)
        , m_window(window)
    {
    }

    // A button showing `image` of the current image list, or the desktop
    // theme's icon while the list has no such image.
    QAction *button(const QString &hint, int image, const char *themeName, QStyle::StandardPixmap fallback)
    {
        const QIcon themed = desktopIcon(m_window, themeName, fallback);
        QAction *action = m_bar->addAction(themed, hint);
        action->setToolTip(hint);
        // Stores the theme icon as well, because showImages goes back to it whenever an image list
        // is too short for this index.
        m_toolBar.images.append({action, image, themed});
        return action;
    }

    // A button with a drop-down menu; when dropDownOnly, a click opens the menu.
    QAction *dropDown(const QString &hint, int image, const char *themeName, QStyle::StandardPixmap fallback,
                      QMenu *menu, bool dropDownOnly = false)
    {
        QAction *action = button(hint, image, themeName, fallback);
        // The action does not own the menu; build parents each menu to the window.
        action->setMenu(menu);
        // The tool button exists only once addAction has run. If the toolbar gives any other
        // widget, the popup mode is left as it is.
        if (auto *tool = qobject_cast<QToolButton *>(m_bar->widgetForAction(action)))
            tool->setPopupMode(dropDownOnly ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
        return action;
    }

    QAction *menuItem(QMenu *menu, const QString &caption, const QKeySequence &shortcut)
    {
        QAction *action = menu->addAction(caption);
        action->setShortcut(shortcut);
        // Added to the window so that the shortcut fires while the popup menu is closed.
        m_window->addAction(action);
        return action;
    }

private:
    MainToolBar &m_toolBar;
    QToolBar *m_bar;
    QWidget *m_window;
};

} // namespace

MainToolBar MainToolBar::build(QWidget *window)
{
    MainToolBar t;
    // Parented to the window; the caller still has to place it in a toolbar area.
    t.ToolBar = new QToolBar(QObject::tr("Tool Bar"), window);
    t.ToolBar->setObjectName(QStringLiteral("ToolBar"));
    t.ToolBar->setMovable(false);
    // 24 matches IconLists::kLargeSize, the size of the large image lists.
    t.ToolBar->setIconSize(QSize(24, 24));
    ToolBarBuilder b(t, window);

    t.mnuNewPopup = new QMenu(window);
    t.mniNewCurrent = b.menuItem(t.mnuNewPopup, QObject::tr("New Current"), QKeySequence(QStringLiteral("Ctrl+M")));
    t.mniNewHome = b.menuItem(t.mnuNewPopup, QObject::tr("New Home"), QKeySequence(QStringLiteral("Ctrl+Shift+H")));
    // Blank is added directly, not through menuItem, so it is not put on the window.
    t.mniBlank = t.mnuNewPopup->addAction(QObject::tr("Blank"));
    t.mniBlank->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    // WidgetShortcut limits the key to the menu widget itself having focus, so it does not compete
    // with any window-wide binding of the same key.
    t.mniBlank->setShortcutContext(Qt::WidgetShortcut);
    // The default action is marked in the menu, usually in bold.
    t.mnuNewPopup->setDefaultAction(t.mniBlank);
    t.mniClipboard = b.menuItem(t.mnuNewPopup, QObject::tr("Clipboard"), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    // The number is the button's index into the image lists, used by showImages. Every button
    // below follows the same convention.
    t.tbNew = b.dropDown(QObject::tr("New"), 19, "document-new", QStyle::SP_FileIcon, t.mnuNewPopup);

    t.tbBack = b.button(QObject::tr("Back"), 28, "go-previous", QStyle::SP_ArrowBack);
    t.tbForward = b.button(QObject::tr("Forward"), 29, "go-next", QStyle::SP_ArrowForward);
    t.ToolBar->addSeparator();
    t.tbStop = b.button(QObject::tr("Stop"), 30, "process-stop", QStyle::SP_BrowserStop);
    t.tbRefresh = b.button(QObject::tr("Refresh"), 31, "view-refresh", QStyle::SP_BrowserReload);
    t.tbHome = b.button(QObject::tr("Home"), 32, "go-home", QStyle::SP_DirHomeIcon);
    t.tbSearch = b.button(QObject::tr("Search"), 33, "edit-find", QStyle::SP_FileDialogContentsView);
    t.ToolBar->addSeparator();
    t.tbAddFavorite = b.button(QObject::tr("Add to Favorites"), 36, "bookmark-new", QStyle::SP_DialogYesButton);
    t.tbHistory = b.button(QObject::tr("History"), 42, "document-open-recent", QStyle::SP_FileDialogDetailedView);
    t.ToolBar->addSeparator();
    t.mnuRecent = new QMenu(window);
    t.tbOpen = b.dropDown(QObject::tr("Open"), 20, "document-open", QStyle::SP_DialogOpenButton, t.mnuRecent);
    t.tbSave = b.button(QObject::tr("Save"), 21, "document-save", QStyle::SP_DialogSaveButton);
    t.tbCopy = b.button(QObject::tr("Copy"), 23, "edit-copy", QStyle::SP_FileLinkIcon);
    t.ToolBar->addSeparator();
    t.mnuMail = new QMenu(window);
    t.tbMail = b.dropDown(QObject::tr("Mail"), 43, "mail-send", QStyle::SP_MessageBoxInformation, t.mnuMail);
    t.tbPrint = b.button(QObject::tr("Print"), 37, "document-print", QStyle::SP_ComputerIcon);
    t.mnuFontSize = new QMenu(window);
    // The lambda captures t by reference and is used only within build.
    const auto textSize = [&t](const QString &caption, int tag) {
        QAction *action = t.mnuFontSize->addAction(caption);
        action->setData(tag);
        return action;
    };
    t.mniFontSize = textSize(QObject::tr("Largest"), 0);
    t.Large1 = textSize(QObject::tr("Large"), 1);
    t.Medium1 = textSize(QObject::tr("Medium"), 2);
    t.Smaller1 = textSize(QObject::tr("Smaller"), 3);
    t.Smallest1 = textSize(QObject::tr("Smallest"), 4);
    t.tbFontSize = b.dropDown(QObject::tr("Font Size"), 38, "format-text-bold", QStyle::SP_TitleBarShadeButton,
                              t.mnuFontSize, true);
    t.mnuZoom = new QMenu(window);
    // The zoom items carry no data; the three actions are told apart by their pointers.
    t.N501 = t.mnuZoom->addAction(QStringLiteral("50%"));
    t.N1001 = t.mnuZoom->addAction(QStringLiteral("100%"));
    t.N2001 = t.mnuZoom->addAction(QStringLiteral("200%"));
    t.tbZoom = b.dropDown(QObject::tr("Zoom"), 47, "zoom-in", QStyle::SP_TitleBarMaxButton, t.mnuZoom, true);
    t.ToolBar->addSeparator();
    t.ToolButton6 =
        b.button(QObject::tr("Switch Large/Small Icons"), 50, "zoom-fit-best", QStyle::SP_TitleBarNormalButton);
    t.ToolButton3 = b.button(QObject::tr("Full Screen"), 44, "view-fullscreen", QStyle::SP_TitleBarMaxButton);
    t.ToolBar->addSeparator();
    t.ToolButton24 = b.button(QObject::tr("Background Color"), 3, "color-picker", QStyle::SP_DesktopIcon);
    // Returned by value: the pointers and the images list are copied, while the widgets stay
    // parented to the window.
    return t;
}

// One name per button, in the order build creates them (19 in all). Keep this list in step with
// build by hand.
QStringList MainToolBar::themeIconNames()
{
    return {QStringLiteral("document-new"),  QStringLiteral("go-previous"),    QStringLiteral("go-next"),
            QStringLiteral("process-stop"),  QStringLiteral("view-refresh"),   QStringLiteral("go-home"),
            QStringLiteral("edit-find"),     QStringLiteral("bookmark-new"),   QStringLiteral("document-open-recent"),
            QStringLiteral("document-open"), QStringLiteral("document-save"),  QStringLiteral("edit-copy"),
            QStringLiteral("mail-send"),     QStringLiteral("document-print"), QStringLiteral("format-text-bold"),
            QStringLiteral("zoom-in"),       QStringLiteral("zoom-fit-best"),  QStringLiteral("view-fullscreen"),
            QStringLiteral("color-picker")};
}

void MainToolBar::showImages(const IconLists &lists, bool small) const
{
    // small picks ImageList2 and 2a; otherwise the large lists are used.
    const QList<QPixmap> &normal = small ? lists.ImageList2 : lists.ImageList1;
    const QList<QPixmap> &hot = small ? lists.ImageList2a : lists.ImageList1a;
    for (const ButtonImage &button : images) {
        // An index past the end of the list gives a null pixmap.
        const QPixmap picture = IconLists::image(normal, button.index);
        if (picture.isNull()) {
            // The button goes back to its theme icon, so switching to a shorter list never leaves
            // an image of the other size behind.
            button.action->setIcon(button.themed);
            continue;
        }
        QIcon icon(picture);
        // Shown in QIcon::Active mode, under the pointer. With no hot image, the normal picture
        // serves in both states.
        const QPixmap underPointer = IconLists::image(hot, button.index);
        if (!underPointer.isNull())
            icon.addPixmap(underPointer, QIcon::Active);
        button.action->setIcon(icon);
    }
}
