/*
 * Builds namespace items from two sources: directory entries, and the history store's period, site
 * and page folders. Each item carries an id list whose segments start at the namespace root, and
 * ParsingNameOfList turns such a list back into a path or address. File-system folders are listed
 * from disk and sorted by CompareItems. History levels come from the store in its own order, and
 * each child is copied from its folder so that it keeps the period bounds and site it lies in.
 */
#include "ShellNamespace.h"

#include "AppFolders.h"
#include "HistoryStore.h"
#include "HostDisplay.h"
#include "ItemIdList.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStyle>

namespace ShellNamespace {

namespace {

// A strict less-than for std::sort, drawn from CompareItems' sign.
bool lessForListing(const Item &a, const Item &b)
{
    return CompareItems(a, b) < 0;
}

// None when the parent has none or the segment is too long for an item
// (a very long address in the history): such an item is listed but has no
// list to navigate by.
QByteArray childList(const Item &parent, const QString &segment)
{
    const QByteArray child = ItemIdList::FromItems({segment.toUtf8()});
    if (parent.idList.isNull() || child.isNull())
        return {};
    return ItemIdList::ConcatItemLists(parent.idList, child);
}

} // namespace

QString favoritesFolder()
{
    const QString path = AppFolders::dataFolder() + QStringLiteral("/Favorites");
    // Made again on each call if missing; a failure to make it is not reported here.
    QDir().mkpath(path);
    return path;
}

Item fileSystemItem(const QString &path)
{
    return fileSystemItem(QFileInfo(path));
}

Item fileSystemItem(const QFileInfo &info)
{
    Item item;
    item.kind = Item::FileSystem;
    item.isFolder = info.isDir();
    item.parsingName = info.absoluteFilePath();
    // Shortcuts show their name without the extension, as the desktop shows them.
    const bool shortcut = !item.isFolder && (info.suffix().compare(QLatin1String("url"), Qt::CaseInsensitive) == 0 ||
                                             info.suffix() == QLatin1String("desktop"));
    // For example "News.url" shows as "News", while "notes.txt" keeps its extension.
    item.displayName = shortcut ? info.completeBaseName() : info.fileName();
    // By name alone, so that listing a folder opens none of its files.
    item.typeName = item.isFolder ? QStringLiteral("Folder")
                                  : QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    item.infoTip = item.displayName;
    // The whole absolute path is one segment here; listing a folder replaces this list with the
    // folder's list plus the file name, and ParsingNameOfList joins either back to the same path.
    item.idList = ItemIdList::FromItems({item.parsingName.toUtf8()});
    return item;
}

Item historyRoot()
{
    Item item;
    item.kind = Item::HistoryRoot;
    item.isFolder = true;
    item.displayName = QStringLiteral("History");
    item.parsingName = QStringLiteral("history:");
    item.typeName = QStringLiteral("Folder");
    // The "history:" first segment is what ParsingNameOfList checks to tell history lists from
    // paths.
    item.idList = ItemIdList::FromItems({QByteArrayLiteral("history:")});
    return item;
}

QList<Item> children(const Item &folder, HistoryStore &history, const QDateTime &now)
{
    QList<Item> items;
    switch (folder.kind) {
    case Item::FileSystem:
        return children(folder);
    case Item::HistoryRoot:
        for (const HistoryStore::Period &period : history.periods(now)) {
            Item child;
            child.kind = Item::HistoryPeriod;
            child.isFolder = true;
            child.displayName = child.parsingName = child.infoTip = period.name;
            child.typeName = QStringLiteral("Folder");
            child.periodBegin = period.begin;
            child.periodEnd = period.end;
            // Each history level adds one segment: root, period, site, then page address, so a
            // page's list has four segments.
            child.idList = childList(folder, period.name);
            items << child; // newest period first, as the history shows them
        }
        return items;
    case Item::HistoryPeriod: {
        // A week of a busy history holds tens of thousands of sites.
        const QStringList sites = history.sites({folder.displayName, folder.periodBegin, folder.periodEnd});
        items.reserve(sites.size());
        for (const QString &site : sites) {
            // The copy keeps the period bounds, isFolder true and typeName "Folder" from the
            // period item.
            Item child = folder;
            child.kind = Item::HistorySite;
            child.parsingName = child.site = site;
            child.displayName = child.infoTip = HostDisplay::displayHost(site);
            child.idList = childList(folder, site);
            items.append(std::move(child));
        }
        return items;
    }
    case Item::HistorySite:
        for (const HistoryStore::Page &page :
             history.pages({folder.displayName, folder.periodBegin, folder.periodEnd}, folder.site)) {
            // The copy carries the site and period, though a page lists no children.
            Item child = folder;
            child.kind = Item::HistoryPage;
            child.isFolder = false;
            child.displayName = page.title;
            child.parsingName = page.url;
            child.infoTip = page.infoTip();
            child.typeName = QStringLiteral("Internet Shortcut");
            child.idList = childList(folder, page.url);
            items << child;
        }
        return items;
    case Item::HistoryPage:
        return items;
    }
    // Reached only for a kind outside the enum.
    return items;
}

QList<Item> children(const Item &folder)
{
    QList<Item> items;
    if (folder.kind != Item::FileSystem || !folder.isFolder)
        return items;
    const QDir dir(folder.parsingName);
    // Without QDir::Hidden, hidden entries are not listed.
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        Item child = fileSystemItem(info);
        child.idList = childList(folder, info.fileName());
        items << child;
    }
    std::sort(items.begin(), items.end(), lessForListing);
    return items; // folders first, then names
}

// Folders precede files whatever their names; otherwise names compare ignoring case, so "apple"
// comes before "Banana".
int CompareItems(const Item &a, const Item &b)
{
    if (a.isFolder != b.isFolder)
        return a.isFolder ? -1 : 1;
    return a.displayName.compare(b.displayName, Qt::CaseInsensitive);
}

bool IsFolder(const Item &item)
{
    return item.isFolder;
}

bool HasTypeName(const QString &typeName, const Item &item)
{
    return item.typeName == typeName;
}

bool IsFolderNotOfType(const QString &typeName, const Item &item)
{
    return item.isFolder && item.typeName != typeName;
}

QString DisplayName(const Item &item)
{
    return item.displayName;
}

QString ParsingName(const Item &item)
{
    return item.parsingName;
}

QIcon SmallIcon(const Item &item)
{
    // File-system items take the icon the platform shows for that path; history items take the
    // style's folder or link icon.
    if (item.kind == Item::FileSystem)
        return QFileIconProvider().icon(QFileInfo(item.parsingName));
    QStyle *style = QApplication::style();
    return style->standardIcon(item.isFolder ? QStyle::SP_DirIcon : QStyle::SP_FileLinkIcon);
}

QString ParsingNameOfList(const QByteArray &list)
{
    const QList<QByteArray> segments = ItemIdList::Items(list);
    if (segments.isEmpty())
        return {};
    // Only a four-segment list names a page: ["history:", period, site, address] gives the
    // address; a period or site list gives empty.
    if (segments.first() == "history:")
        return segments.size() == 4 ? QString::fromUtf8(segments.last()) : QString();
    QString path = QString::fromUtf8(segments.first());
    for (qsizetype i = 1; i < segments.size(); ++i)
        path += QLatin1Char('/') + QString::fromUtf8(segments.at(i));
    // For example ["/home/u/Favorites", "Links", "a.url"] gives "/home/u/Favorites/Links/a.url".
    return QDir::cleanPath(path);
}

bool WriteInternetShortcut(const QString &fileName, const QString &url)
{
    // A line break would end the value and start lines of its own.
    if (url.contains(QLatin1Char('\n')) || url.contains(QLatin1Char('\r')))
        return false;
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed write
    // leaves the old shortcut as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("[InternetShortcut]\r\nURL=" + url.toUtf8() + "\r\n");
    return file.commit();
}

} // namespace ShellNamespace
