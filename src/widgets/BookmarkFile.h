#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Bookmark files in the Netscape bookmark HTML format, which desktop
// browsers read and write: folders as <H3> headings followed by a <DL>
// list, bookmarks as <A HREF> links.
namespace BookmarkFile {

struct Node
{
    QString title;
    QString url; // empty for a folder
    bool isFolder = false;
    QList<Node> children;
};

// Files larger than this, deeper folders or more entries are refused.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
constexpr int kMaxDepth = 64;
constexpr int kMaxEntries = 100'000;

// The tree a bookmark file holds (the root is a folder without a title);
// false with a message when the file is not one or is damaged.
bool parse(const QByteArray &data, Node &root, QString *error);

// The file a tree is written as.
QByteArray serialize(const Node &root);

struct ImportResult
{
    int imported = 0;
    int skipped = 0; // already a favorite of the same name and address, or not a web address
    QString error;   // set when nothing was imported
};

// Adds a bookmark file's folders and bookmarks to the favorites folder as
// Internet shortcuts. The whole file is read and written aside first, so a
// damaged one imports nothing; an existing favorite is never overwritten
// (a new one of the same name gets a number).
ImportResult importInto(const QString &fileName, const QString &favoritesFolder);

// The favorites folder as a tree, in the order the menu lists it.
Node readFavorites(const QString &favoritesFolder);

// Writes the whole favorites tree to a bookmark file: the number of
// bookmarks written, or -1 with a message.
int exportFrom(const QString &favoritesFolder, const QString &fileName, QString *error);

} // namespace BookmarkFile
