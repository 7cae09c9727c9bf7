#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QList>
#include <QString>

class HistoryStore;

// The desktop's namespace as the favorites menu and the history list see it:
// file-system folders (Favorites among them) and the history store's virtual
// folders (periods, sites, pages). Items sort folders first, then by name
// ignoring case.
namespace ShellNamespace {

struct Item
{
    enum Kind { FileSystem, HistoryRoot, HistoryPeriod, HistorySite, HistoryPage };
    Kind kind = FileSystem;
    bool isFolder = false;
    QString displayName;
    QString parsingName; // a file path, or a page's address
    QString typeName;
    QString infoTip;
    QByteArray idList; // its item identifier list from the namespace root; null when too long for one
    // For history items: the period and site they lie in.
    QDateTime periodBegin, periodEnd;
    QString site;
};

// The Favorites folder: $XDG_DATA_HOME/browser-tavex/Favorites, made on first use.
QString favoritesFolder();

Item fileSystemItem(const QString &path);
Item fileSystemItem(const QFileInfo &info);
Item historyRoot();
// The items inside a folder, sorted; empty for a file or a missing folder.
QList<Item> children(const Item &folder, HistoryStore &history, const QDateTime &now = QDateTime::currentDateTime());
// The items inside a file-system folder, sorted; empty for anything else.
QList<Item> children(const Item &folder);
// The namespace's order of two items of one folder: negative when a comes first.
int CompareItems(const Item &a, const Item &b);

bool IsFolder(const Item &item);
bool HasTypeName(const QString &typeName, const Item &item);
bool IsFolderNotOfType(const QString &typeName, const Item &item);
QString DisplayName(const Item &item);
QString ParsingName(const Item &item);
QIcon SmallIcon(const Item &item);

// What an item identifier list of this namespace names: a file path, or a
// history page's address; empty for none.
QString ParsingNameOfList(const QByteArray &list);

// The Internet shortcut file a favorite is kept in.
bool WriteInternetShortcut(const QString &fileName, const QString &url);

} // namespace ShellNamespace
