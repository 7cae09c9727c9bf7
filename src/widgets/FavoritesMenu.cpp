/*
 * Builds a menu from the Favorites folder through the shell namespace and keeps it in step with
 * the disk. Each listed item becomes an entry in m_entries, and its action carries the entry's
 * index as data so FavoriteClick() can find the path again; entries and actions are thrown away
 * together on every rebuild. Folders open as submenus that are filled the first time they are
 * shown. A file watcher restarts a short single-shot timer on each change, and the menu is rebuilt
 * once the folder has settled, or later if the menu is open. BuildMenu() must run first, because
 * RebuildMenu() does nothing without a menu.
 */
#include "FavoritesMenu.h"

#include "AddFavoriteDialog.h"
#include "BookmarkFile.h"
#include "LinkedBrowser.h"
#include "OrganizeFavoritesDialog.h"
#include "platform/ItemIdList.h"
#include "platform/Messages.h"
#include "platform/ShellNamespace.h"
#include "platform/ShortcutFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

// The desktop has no channels; the name is kept so that such a type would
// be told apart as the menu always did.
const QString kChannelShortcutType = QStringLiteral("Channel Shortcut");

// True when popup is the menu itself or lies below it in the parent chain, as submenus do; a null
// popup gives false.
bool isOurs(QObject *popup, QMenu *menu)
{
    for (QObject *o = popup; o; o = o->parent())
        if (o == menu)
            return true;
    return false;
}

} // namespace

TFavoritesMenu::TFavoritesMenu(QObject *parent)
    : QObject(parent)
    , m_folder(ShellNamespace::favoritesFolder())
{
    // Caption defaults to the folder's own name.
    Caption = QFileInfo(m_folder).fileName();
    m_watcher = new QFileSystemWatcher(this);
    m_rebuildTimer = new QTimer(this);
    m_rebuildTimer->setSingleShot(true);
    m_rebuildTimer->setInterval(kRebuildDelayMs);
    // Each change restarts the timer, so a burst of changes gives one rebuild kRebuildDelayMs
    // after the last one.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_rebuildTimer, qOverload<>(&QTimer::start));
    connect(m_rebuildTimer, &QTimer::timeout, this, &TFavoritesMenu::folderChanged);
}

TFavoritesMenu::~TFavoritesMenu()
{
    // The menu's parent is the menu bar or nothing, not this object, so it is deleted here; the
    // guarded pointer is null if it was already destroyed.
    delete m_menu;
}

void TFavoritesMenu::BuildMenu()
{
    m_entries.clear();
    delete m_menu;
    // Without MainMenu the menu has no parent and is not inserted anywhere.
    m_menu = new QMenu(Caption, MainMenu);
    m_menu->setObjectName(QStringLiteral("favMenu"));
    if (MainMenu) {
        const QList<QAction *> menus = MainMenu->actions();
        // MenuPosition is 1-based and clamped to one past the bar's last action. Example: with 3
        // actions, 9 becomes 4, value(3) gives null and the menu is added at the end; 0 becomes 1
        // and the menu goes before the first action.
        int position = MenuPosition;
        if (position > menus.size() + 1)
            position = int(menus.size()) + 1;
        else if (position <= 0)
            position = 1;
        MainMenu->insertMenu(menus.value(position - 1), m_menu);
    }
    AddFixedItems();
    FillFolder(m_menu, m_folder);
}

void TFavoritesMenu::RebuildMenu()
{
    if (!m_menu)
        return;
    m_entries.clear();
    // The submenus are children of the menu and clear() removes only their actions, so they are
    // collected first and deleted from the event loop. Deeper submenus are their children and are
    // deleted with them.
    const QList<QMenu *> folders = m_menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    m_menu->clear();
    for (QMenu *folder : folders)
        folder->deleteLater();
    const QStringList watched = m_watcher->directories();
    // Every watched folder is dropped. FillFolder watches the top folder again, and each subfolder
    // again once it is reopened.
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    AddFixedItems();
    FillFolder(m_menu, m_folder);
}

void TFavoritesMenu::AddFixedItems()
{
    // Queued: a command that rebuilds the menu must not delete the item
    // whose signal is still being delivered.
    const auto add = [this](const QString &caption, void (TFavoritesMenu::*command)()) {
        QAction *action = m_menu->addAction(caption);
        connect(action, &QAction::triggered, this, command, Qt::QueuedConnection);
    };
    if (Options.testFlag(AddFavorites))
        add(Localization.AddFavorites, &TFavoritesMenu::AddToFavorites);
    if (Options.testFlag(OrganizeFavorites))
        add(Localization.OrganizeFavorites, &TFavoritesMenu::Organize);
    // A separator follows the add and organize items only when at least one of them is there; the
    // same holds for import and export below.
    if (!m_menu->actions().isEmpty())
        m_menu->addSeparator();
    // Every engine this program runs on is far past version 4.
    if (Options.testFlag(ImportFavorites))
        add(Localization.ImportFavorites, &TFavoritesMenu::Import);
    if (Options.testFlag(ExportFavorites))
        add(Localization.ExportFavorites, &TFavoritesMenu::Export);
    if (Options & (ImportFavorites | ExportFavorites))
        m_menu->addSeparator();
}

void TFavoritesMenu::FillFolder(QMenu *menu, const QString &folderPath)
{
    // Watching starts as each folder is listed, so only folders that have been opened are watched.
    m_watcher->addPath(folderPath);
    const ShellNamespace::Item folder = ShellNamespace::fileSystemItem(folderPath);
    QList<ShellNamespace::Item> items = ShellNamespace::children(folder);
    if (!Channels)
        items.removeIf([](const ShellNamespace::Item &item) { return item.typeName == kChannelShortcutType; });
    // A folder with nothing to show gets one disabled item rather than an empty menu.
    if (items.isEmpty()) {
        menu->addAction(tr(" (Empty) "))->setEnabled(false);
        return;
    }
    // children() lists in the namespace's order already.
    for (const ShellNamespace::Item &item : items) {
        FavoriteEntry entry;
        entry.path = item.parsingName;
        entry.absoluteId = item.idList;
        entry.relativeId = ItemIdList::FromItems({QFileInfo(item.parsingName).fileName().toUtf8()});
        // A channel shortcut is never opened as a folder, even when the namespace reports it as
        // one.
        entry.isFolder = item.isFolder && item.typeName != kChannelShortcutType;
        // The tag is the entry's index in m_entries, which FavoriteClick reads back.
        const int tag = int(m_entries.size());
        m_entries.append(entry);

        QAction *action = nullptr;
        if (entry.isFolder) {
            auto *sub = new QMenu(captionFor(item.displayName), menu);
            // An invisible child, so that the item opens as a submenu.
            sub->addAction(QString())->setVisible(false);
            action = sub->menuAction();
            // Opening the submenu fills it through FavoriteClick, and only once.
            connect(sub, &QMenu::aboutToShow, this, [this, action] { FavoriteClick(action); });
            menu->addMenu(sub);
        } else {
            action = menu->addAction(captionFor(item.displayName));
            connect(action, &QAction::triggered, this, [this, action] { FavoriteClick(action); });
        }
        action->setData(tag);
        action->setIcon(typeIcon(item.parsingName, entry.isFolder, item.typeName));
    }
}

void TFavoritesMenu::FavoriteClick(QAction *item)
{
    bool ok = false;
    const int tag = item->data().toInt(&ok);
    // A tag that is not a number or no longer matches an entry is ignored.
    if (!ok || tag < 0 || tag >= m_entries.size())
        return;
    FavoriteEntry &entry = m_entries[tag];
    if (entry.isFolder) {
        // A folder is filled only the first time; clear() also removes the invisible placeholder.
        if (entry.filled || !item->menu())
            return;
        entry.filled = true;
        QMenu *sub = item->menu();
        sub->clear();
        FillFolder(sub, entry.path);
        return;
    }
    const QString url = resolveFavorite(entry.path);
    // OnURLSelected takes precedence. The linked browser navigates only when no handler is set,
    // and with neither the click does nothing.
    if (OnURLSelected)
        OnURLSelected(item, url);
    else if (BrowserHost)
        BrowserHost->navigate(url);
}

QString TFavoritesMenu::resolveFavorite(const QString &path) const
{
    // The second argument is true only when ResolveUrl is IniFile.
    return ShortcutFiles::ResolveFavorite(path, ResolveUrl == IniFile);
}

QString TFavoritesMenu::captionFor(const QString &name) const
{
    // Example: with MaxWidth 50, a 60-character name becomes its first 50 characters plus "...",
    // 53 in all; each ampersand is then doubled so it shows as itself.
    QString caption = name.size() > MaxWidth ? name.left(MaxWidth) + QStringLiteral("...") : name;
    // A name is shown as it is, not read for a mnemonic.
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QIcon TFavoritesMenu::typeIcon(const QString &path, bool isFolder, const QString &typeName)
{
    // All folders share one cached icon, and other items share one per type name, taken from the
    // first path seen of that type.
    const QString key = isFolder ? QStringLiteral("/") : typeName;
    auto found = m_icons.constFind(key);
    if (found != m_icons.constEnd())
        return *found;
    const QIcon icon = ShellNamespace::SmallIcon(ShellNamespace::fileSystemItem(path));
    m_icons.insert(key, icon);
    return icon;
}

QWidget *TFavoritesMenu::dialogParent() const
{
    // May be null when there is no menu bar and no active window.
    return MainMenu ? MainMenu->window() : QApplication::activeWindow();
}

void TFavoritesMenu::showMessage(const QString &text) const
{
    Messages::show(dialogParent(), text);
}

void TFavoritesMenu::AddToFavorites()
{
    if (!BrowserHost) {
        showMessage(tr("No Webbrowser linked to the Favorites-menu."));
        return;
    }
    const QString url = BrowserHost->locationUrl();
    if (url.isEmpty()) {
        showMessage(tr("No URL selected."));
        return;
    }
    AddFavoriteDialog dialog(url, BrowserHost->locationName(), dialogParent());
    dialog.exec();
    // The menu is rebuilt whatever the dialog's result, so it shows anything the dialog added.
    RebuildMenu();
}

void TFavoritesMenu::Organize()
{
    OrganizeFavoritesDialog dialog(m_folder, dialogParent());
    dialog.exec();
    RebuildMenu();
}

void TFavoritesMenu::Import()
{
    const QString file = QFileDialog::getOpenFileName(dialogParent(), Localization.ImportFavorites, QDir::homePath(),
                                                      tr("Bookmark files (*.html *.htm);;All files (*)"));
    // An empty name means the file dialog was cancelled, so nothing is imported and the menu is
    // left as it is.
    if (file.isEmpty())
        return;
    const BookmarkFile::ImportResult result = BookmarkFile::importInto(file, m_folder);
    if (!result.error.isEmpty())
        Messages::error(dialogParent(), result.error);
    else
        showMessage(tr("%n favorite(s) imported", nullptr, result.imported) +
                    tr(", %n skipped (already there or not a web address).", nullptr, result.skipped));
    RebuildMenu();
}

void TFavoritesMenu::Export()
{
    const QString file = QFileDialog::getSaveFileName(dialogParent(), Localization.ExportFavorites,
                                                      QDir::home().filePath(QStringLiteral("bookmarks.html")),
                                                      tr("Bookmark files (*.html *.htm);;All files (*)"));
    if (file.isEmpty())
        return;
    QString error;
    const int written = BookmarkFile::exportFrom(m_folder, file, &error);
    // A negative count means the export failed, and error holds the reason.
    if (written < 0)
        Messages::error(dialogParent(), error);
    else
        showMessage(tr("%n favorite(s) exported to %1.", nullptr, written).arg(QDir::toNativeSeparators(file)));
    RebuildMenu();
}

void TFavoritesMenu::folderChanged()
{
    if (!m_menu)
        return;
    // Not under the user's pointer: wait until the menu has closed.
    if (isOurs(QApplication::activePopupWidget(), m_menu)) {
        // Restarting the timer repeats this check every kRebuildDelayMs until no popup of this
        // menu is active.
        m_rebuildTimer->start();
        return;
    }
    RebuildMenu();
}
