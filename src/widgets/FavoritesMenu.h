#pragma once

#include <QByteArray>
#include <QFlags>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class LinkedBrowser;
class QAction;
class QFileSystemWatcher;
class QMenuBar;
class QTimer;
class QWidget;

// The "Favorites" menu: a top-level menu of the menu bar listing the
// Favorites folder, sub-folders as submenus filled when first opened,
// shortcuts as commands that raise OnURLSelected with their address. Fixed
// commands at the top add the linked browser's page, organise the folder,
// and import or export bookmark files; after each, and whenever the folder
// changes on disk, the menu is built again.
class TFavoritesMenu : public QObject
{
    Q_OBJECT

public:
    enum Option { AddFavorites = 1, OrganizeFavorites = 2, ImportFavorites = 4, ExportFavorites = 8 };
    Q_DECLARE_FLAGS(TOptions, Option)
    enum TResolveUrl { IntShCut, IniFile };

    struct TLocalization
    {
        QString AddFavorites = QStringLiteral("Add to Favorites");
        QString OrganizeFavorites = QStringLiteral("Organize Favorites");
        QString ImportFavorites = QStringLiteral("Import Favorites");
        QString ExportFavorites = QStringLiteral("Export Favorites");
    };

    // The Favorites folder is located here; its name is the default Caption.
    explicit TFavoritesMenu(QObject *parent = nullptr);
    ~TFavoritesMenu() override;

    LinkedBrowser *BrowserHost = nullptr;
    TLocalization Localization;
    TOptions Options = TOptions(AddFavorites | OrganizeFavorites);
    QMenuBar *MainMenu = nullptr;
    int MenuPosition = 1; // 1-based, clamped to the menu bar
    int MaxWidth = 50;    // longest caption before it is cut
    QString Caption;
    TResolveUrl ResolveUrl = IntShCut;
    bool Channels = false;
    // Sender is the chosen menu item.
    std::function<void(QObject *sender, const QString &url)> OnURLSelected;

    // Inserts the top-level menu into MainMenu and fills it.
    void BuildMenu();
    // Empties the menu and fills it again from the folder.
    void RebuildMenu();

    QMenu *menu() const { return m_menu; }
    QString favoritesFolder() const { return m_folder; }
    // The address a favorite file stands for, as the menu resolves it.
    QString resolveFavorite(const QString &path) const;

    // The commands behind the fixed items.
    void AddToFavorites();
    void Organize();
    void Import();
    void Export();

    // How long the menu waits for the folder to settle after a change on disk.
    static constexpr int kRebuildDelayMs = 200;

private:
    struct FavoriteEntry
    {
        QByteArray relativeId;
        QByteArray absoluteId;
        QString path;
        bool isFolder = false;
        bool filled = false;
    };

    void AddFixedItems();
    void FillFolder(QMenu *menu, const QString &folderPath);
    void FavoriteClick(QAction *item);
    QString captionFor(const QString &name) const;
    QIcon typeIcon(const QString &path, bool isFolder, const QString &typeName);
    QWidget *dialogParent() const;
    void folderChanged();
    void showMessage(const QString &text) const;

    QString m_folder;
    QPointer<QMenu> m_menu;
    QList<FavoriteEntry> m_entries;
    QHash<QString, QIcon> m_icons; // by type: every shortcut of a kind shares one
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_rebuildTimer = nullptr;
    bool m_rebuildWhenClosed = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TFavoritesMenu::TOptions)
