#include "BookmarkFile.h"

#include "AddFavoriteDialog.h"
#include "platform/CodePage.h"
#include "platform/ProfileFile.h"
#include "platform/RegularFile.h"
#include "platform/ShellNamespace.h"
#include "platform/ShortcutFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace BookmarkFile {

namespace {

QString tr(const char *text, const char *context = nullptr, int n = -1)
{
    return QCoreApplication::translate("BookmarkFile", text, context, n);
}

QString decodeEntities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            out += text[i];
            continue;
        }
        const qsizetype end = text.indexOf(QLatin1Char(';'), i);
        if (end < 0 || end - i > 10) {
            out += text[i];
            continue;
        }
        const QStringView name = text.sliced(i + 1, end - i - 1);
        char32_t code = 0;
        if (name == u"amp")
            code = '&';
        else if (name == u"lt")
            code = '<';
        else if (name == u"gt")
            code = '>';
        else if (name == u"quot")
            code = '"';
        else if (name == u"apos")
            code = '\'';
        else if (name == u"nbsp")
            code = ' ';
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const uint value = name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? name.sliced(2).toUInt(&ok, 16)
                                                                                       : name.sliced(1).toUInt(&ok, 10);
            if (ok && value >= 32 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF))
                code = value;
        }
        if (!code) {
            out += text[i];
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        i = end;
    }
    return out;
}

// Display text: entities decoded, runs of white space (and control
// characters) as one blank.
QString cleanText(QStringView raw)
{
    QString text = decodeEntities(raw);
    for (QChar &c : text)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return text.simplified();
}

// The value of an attribute in a tag's text (after its name), or a null string.
QString attribute(QStringView tag, QStringView name)
{
    qsizetype i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && (tag[i].isSpace() || tag[i] == u'/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < tag.size() && !tag[i].isSpace() && tag[i] != u'=' && tag[i] != u'/')
            ++i;
        const QStringView attr = tag.sliced(nameStart, i - nameStart);
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        QStringView value;
        if (i < tag.size() && tag[i] == u'=') {
            ++i;
            while (i < tag.size() && tag[i].isSpace())
                ++i;
            if (i < tag.size() && (tag[i] == u'"' || tag[i] == u'\'')) {
                const QChar quote = tag[i];
                const qsizetype close = tag.indexOf(quote, i + 1);
                const qsizetype end = close < 0 ? tag.size() : close;
                value = tag.sliced(i + 1, end - i - 1);
                i = end + 1;
            } else {
                const qsizetype start = i;
                while (i < tag.size() && !tag[i].isSpace())
                    ++i;
                value = tag.sliced(start, i - start);
            }
        }
        if (attr.compare(name, Qt::CaseInsensitive) == 0)
            return decodeEntities(value).trimmed();
        if (attr.isEmpty() && i < tag.size())
            ++i;
    }
    return {};
}

// The end of the tag opened at '<' in text: the '>' outside quotes; -1 when none.
qsizetype tagEnd(const QString &text, qsizetype open)
{
    QChar quote;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            // Only quotes that open an attribute's value count.
            if (i > 0 && text[i - 1] == u'=')
                quote = c;
        } else if (c == u'>') {
            return i;
        }
    }
    return -1;
}

bool importableUrl(const QString &url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"ftp" || scheme == u"file";
}

} // namespace

bool parse(const QByteArray &data, Node &root, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    root = Node{};
    root.isFolder = true;
    if (data.size() > kMaxFileSize)
        return fail(tr("The file is too large to be a bookmark file."));
    const QString text = CodePage::decode(data);
    qsizetype pos = 0;
    while (pos < text.size() && (text[pos].isSpace() || text[pos] == QChar(0xFEFF)))
        ++pos;
    if (!QStringView(text).sliced(pos).startsWith(u"<!DOCTYPE NETSCAPE-Bookmark-file-1", Qt::CaseInsensitive))
        return fail(tr("The file is not a bookmark file: it does not start with "
                       "<!DOCTYPE NETSCAPE-Bookmark-file-1>."));

    QList<Node *> open;      // the folders whose <DL> lists are open, innermost last
    Node *heading = nullptr; // the folder whose heading came last: its list follows
    bool sawList = false;
    int entries = 0;
    while (true) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), pos);
        if (lt < 0)
            break;
        const qsizetype gt = tagEnd(text, lt);
        if (gt < 0)
            return fail(tr("The file is damaged: a tag is not closed."));
        pos = gt + 1;
        QStringView tag = QStringView(text).sliced(lt + 1, gt - lt - 1);
        if (tag.startsWith(u"!--")) {
            const qsizetype end = text.indexOf(QStringLiteral("-->"), lt + 4);
            if (end < 0)
                return fail(tr("The file is damaged: a comment is not closed."));
            pos = end + 3;
            continue;
        }
        const bool closing = tag.startsWith(u'/');
        if (closing)
            tag = tag.sliced(1);
        qsizetype nameEnd = 0;
        while (nameEnd < tag.size() && !tag[nameEnd].isSpace() && tag[nameEnd] != u'/')
            ++nameEnd;
        const QStringView name = tag.first(nameEnd);
        const QStringView rest = tag.sliced(nameEnd);

        if (name.compare(u"DL", Qt::CaseInsensitive) == 0) {
            if (closing) {
                if (open.isEmpty())
                    return fail(tr("The file is damaged: a folder is closed that was never opened."));
                open.removeLast();
                heading = nullptr;
                continue;
            }
            if (open.size() >= kMaxDepth)
                return fail(tr("The file holds folders nested more than %1 deep.").arg(kMaxDepth));
            // The first list is the root; a list after a heading is that folder's;
            // any other list adds to the folder it stands in.
            open.append(!sawList ? &root : heading ? heading : open.isEmpty() ? &root : open.last());
            sawList = true;
            heading = nullptr;
            continue;
        }
        const bool isHeading = name.compare(u"H3", Qt::CaseInsensitive) == 0;
        const bool isLink = name.compare(u"A", Qt::CaseInsensitive) == 0;
        if (closing || (!isHeading && !isLink))
            continue;
        if (open.isEmpty())
            continue; // the file's own title before its lists
        const QString closeTag = isHeading ? QStringLiteral("</H3") : QStringLiteral("</A");
        const qsizetype close = text.indexOf(closeTag, pos, Qt::CaseInsensitive);
        if (close < 0)
            return fail(tr("The file is damaged: a %1 is not closed.").arg(isHeading ? tr("folder name") : tr("link")));
        // Text only: tags inside a title are dropped.
        QString title;
        for (qsizetype i = pos; i < close;) {
            const qsizetype innerTag = text.indexOf(QLatin1Char('<'), i);
            const qsizetype textEnd = innerTag < 0 || innerTag > close ? close : innerTag;
            title += QStringView(text).sliced(i, textEnd - i);
            if (textEnd == close)
                break;
            const qsizetype innerEnd = tagEnd(text, innerTag);
            i = innerEnd < 0 || innerEnd > close ? close : innerEnd + 1;
        }
        const qsizetype closeEnd = tagEnd(text, close);
        if (closeEnd < 0)
            return fail(tr("The file is damaged: a tag is not closed."));
        pos = closeEnd + 1;
        if (++entries > kMaxEntries)
            return fail(tr("The file holds more than %1 bookmarks and folders.").arg(kMaxEntries));
        Node node;
        node.title = cleanText(title);
        node.isFolder = isHeading;
        if (isLink) {
            // Tabs and line breaks in an address are no part of it (as browsers
            // read one), and must not reach a shortcut file as lines of their own.
            node.url = attribute(rest, u"HREF");
            node.url.removeIf([](QChar c) { return c == u'\t' || c == u'\n' || c == u'\r'; });
        }
        open.last()->children.append(node);
        heading = isHeading ? &open.last()->children.last() : nullptr;
    }
    if (!sawList)
        return fail(tr("The file holds no list of bookmarks."));
    if (!open.isEmpty())
        return fail(tr("The file ends inside a folder: it may have been cut short."));
    return true;
}

QByteArray serialize(const Node &root)
{
    QByteArray out = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                     "<!-- This is an automatically generated file.\n"
                     "     It will be read and overwritten.\n"
                     "     DO NOT EDIT! -->\n"
                     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                     "<TITLE>Bookmarks</TITLE>\n"
                     "<H1>Bookmarks</H1>\n";
    const auto write = [&out](const auto &self, const Node &folder, int depth) -> void {
        const QByteArray indent(4 * depth, ' ');
        out += indent + "<DL><p>\n";
        for (const Node &node : folder.children) {
            out += indent + "    <DT>";
            if (node.isFolder) {
                out += "<H3>" + node.title.toHtmlEscaped().toUtf8() + "</H3>\n";
                self(self, node, depth + 1);
            } else {
                out += "<A HREF=\"" + node.url.toHtmlEscaped().toUtf8() + "\">" + node.title.toHtmlEscaped().toUtf8() +
                       "</A>\n";
            }
        }
        out += indent + "</DL><p>\n";
    };
    write(write, root, 0);
    return out;
}

namespace {

struct Writer
{
    QString destination; // the favorites folder
    QDir staging;        // the same tree, made aside first
    ImportResult result;
    QList<QString> written; // relative paths of shortcuts, in the staging folder

    bool writeFolder(const Node &folder, const QString &relative)
    {
        if (!staging.mkpath(relative.isEmpty() ? QStringLiteral(".") : relative))
            return false;
        for (const Node &node : folder.children) {
            if (node.isFolder) {
                const QString name =
                    node.title.isEmpty() ? tr("New Folder") : AddFavoriteDialog::fileNameFor(node.title);
                if (!writeFolder(node, relative.isEmpty() ? name : relative + u'/' + name))
                    return false;
            } else if (!writeShortcut(node, relative)) {
                return false;
            }
        }
        return true;
    }

    bool writeShortcut(const Node &node, const QString &relative)
    {
        if (!importableUrl(node.url)) {
            ++result.skipped;
            return true;
        }
        const QString base = AddFavoriteDialog::fileNameFor(node.title.isEmpty() ? node.url : node.title);
        const QDir there(QDir(destination).filePath(relative));
        const QDir aside(staging.filePath(relative));
        for (int n = 1;; ++n) {
            const QString file =
                n == 1 ? base + QStringLiteral(".url") : QStringLiteral("%1 (%2).url").arg(base).arg(n);
            const QString existing = QFileInfo::exists(there.filePath(file))   ? there.filePath(file)
                                     : QFileInfo::exists(aside.filePath(file)) ? aside.filePath(file)
                                                                               : QString();
            if (existing.isEmpty()) {
                if (!ShellNamespace::WriteInternetShortcut(aside.filePath(file), node.url))
                    return false;
                written.append(relative.isEmpty() ? file : relative + u'/' + file);
                ++result.imported;
                return true;
            }
            // A shortcut's address reads back cut at the longest value a
            // profile line gives, so a long one is compared as far as that.
            if (ShortcutFiles::ReadShortcutUrl(existing) == node.url.left(ProfileFile::kMaxValueLength)) {
                ++result.skipped; // this very favorite is there already
                return true;
            }
        }
    }
};

} // namespace

ImportResult importInto(const QString &fileName, const QString &favoritesFolder)
{
    ImportResult result;
    QFile file(fileName);
    if (QString why; RegularFile::open(file, &why) != RegularFile::Opened::Yes) {
        result.error = tr("Nothing was imported: %1.").arg(why);
        return result;
    }
    if (file.size() > kMaxFileSize) {
        result.error = tr("The file is too large to be a bookmark file.");
        return result;
    }
    Node root;
    QString error;
    if (!parse(file.readAll(), root, &error)) {
        result.error = tr("Nothing was imported from %1.\n%2").arg(QDir::toNativeSeparators(fileName), error);
        return result;
    }

    // Aside, on the same disk, so that the finished tree moves in by renames.
    QTemporaryDir staging(QFileInfo(favoritesFolder).absolutePath() + QStringLiteral("/.favorites-import-XXXXXX"));
    Writer writer{favoritesFolder, QDir(staging.path()), {}, {}};
    if (!staging.isValid() || !writer.writeFolder(root, QString())) {
        result.error = tr("Nothing was imported: the favorites could not be written next to %1.")
                           .arg(QDir::toNativeSeparators(favoritesFolder));
        return result;
    }
    // Folders first, empty ones included, then every shortcut by a rename.
    const QDir destination(favoritesFolder);
    QDirIterator folders(staging.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext())
        destination.mkpath(writer.staging.relativeFilePath(folders.next()));
    int failed = 0;
    for (const QString &relative : writer.written)
        if (!QFile::rename(writer.staging.filePath(relative), destination.filePath(relative)))
            ++failed;
    result = writer.result;
    if (failed) {
        result.imported -= failed;
        result.error = tr("%n favorite(s) could not be moved into the Favorites folder.", nullptr, failed);
    }
    return result;
}

Node readFavorites(const QString &favoritesFolder)
{
    Node root;
    root.isFolder = true;
    QSet<QString> seen; // a folder linked into itself is read once
    const auto read = [&seen](const auto &self, const QString &path, Node &into, int depth) -> void {
        if (depth > kMaxDepth || seen.contains(QFileInfo(path).canonicalFilePath()))
            return;
        seen.insert(QFileInfo(path).canonicalFilePath());
        for (const ShellNamespace::Item &item : ShellNamespace::children(ShellNamespace::fileSystemItem(path))) {
            Node node;
            node.title = item.displayName;
            node.isFolder = item.isFolder;
            if (item.isFolder) {
                self(self, item.parsingName, node, depth + 1);
            } else {
                node.url = ShortcutFiles::ResolveFavorite(item.parsingName);
                if (node.url.startsWith(QLatin1Char('/')))
                    node.url = QUrl::fromLocalFile(node.url).toString();
                if (node.url.isEmpty())
                    continue;
            }
            into.children.append(node);
        }
    };
    read(read, favoritesFolder, root, 0);
    return root;
}

int exportFrom(const QString &favoritesFolder, const QString &fileName, QString *error)
{
    const Node root = readFavorites(favoritesFolder);
    const auto count = [](const auto &self, const Node &folder) -> int {
        int n = 0;
        for (const Node &node : folder.children)
            n += node.isFolder ? self(self, node) : 1;
        return n;
    };
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(serialize(root)) < 0 || !file.commit()) {
        if (error)
            *error = tr("The favorites could not be written to %1: %2")
                         .arg(QDir::toNativeSeparators(fileName), file.errorString());
        return -1;
    }
    return count(count, root);
}

} // namespace BookmarkFile
