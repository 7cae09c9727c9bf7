/*
 * Reads the address a link file stands for: .url files as ini sections through ProfileFile,
 * .desktop files only when of type Link, and symbolic links by their target. linkTarget sorts what
 * a link points at into a local file or an address. ResolveLinkPath and ResolveLinkTarget shape
 * its answer for their callers. ResolveFavorite resolves symbolic links itself first, then reads
 * the shortcut they lead to.
 */
#include "ShortcutFiles.h"

#include "ProfileFile.h"

#include <QFileInfo>
#include <QUrl>

namespace ShortcutFiles {

QString ReadShortcutUrl(const QString &fileName)
{
    return ProfileFile(fileName).readString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"));
}

QString ReadShortcutUrlByShell(const QString &fileName)
{
    // Only a name longer than any path the system opens is refused: favorites
    // deep in folders have paths far past the old 260-character limit.
    if (fileName.toUtf8().size() >= 4096)
        return {};
    // The suffix is matched ignoring case.
    if (fileName.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) {
        const ProfileFile entry(fileName);
        const QString section = QStringLiteral("Desktop Entry");
        if (entry.readString(section, QStringLiteral("Type")) != QLatin1String("Link"))
            return {};
        return entry.readString(section, QStringLiteral("URL"));
    }
    return ReadShortcutUrl(fileName);
}

namespace {
// Where a link points: a symbolic link's target file, the local file a
// shortcut names, or else the shortcut's address (empty when there is none).
struct LinkTarget
{
    QString target;
    bool isFile = false;
};

LinkTarget linkTarget(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (info.isSymLink())
        return {info.symLinkTarget(), true};
    const QString address = ReadShortcutUrlByShell(fileName);
    const QUrl url(address);
    return url.isLocalFile() ? LinkTarget{url.toLocalFile(), true} : LinkTarget{address, false};
}
} // namespace

QString ResolveLinkPath(const QString &fileName)
{
    const LinkTarget link = linkTarget(fileName);
    return link.isFile ? link.target : QString();
}

bool ResolveLinkTarget(const QString &fileName, QString &name)
{
    const LinkTarget link = linkTarget(fileName);
    // Nothing resolved: reported as failure by answering true, with name left untouched.
    if (link.target.isEmpty())
        return true;
    // A file gives only its last name; an address is given whole.
    name = link.isFile ? QFileInfo(link.target).fileName() : link.target;
    return false;
}

QString ResolveFavorite(const QString &fileName, bool iniOnly)
{
    const auto hasSuffix = [](const QFileInfo &info, QLatin1String suffix) {
        return info.suffix().compare(suffix, Qt::CaseInsensitive) == 0;
    };
    QFileInfo info(fileName);
    if (info.isSymLink()) {
        // The canonical path follows the whole chain of links; it is empty when the final target
        // does not exist.
        const QString target = info.canonicalFilePath();
        if (target.isEmpty())
            return {};
        info = QFileInfo(target);
        if (!hasSuffix(info, QLatin1String("url")) && !hasSuffix(info, QLatin1String("desktop")))
            return target;
    }
    if (hasSuffix(info, QLatin1String("url")))
        return iniOnly ? ReadShortcutUrl(info.filePath()) : ReadShortcutUrlByShell(info.filePath());
    if (hasSuffix(info, QLatin1String("desktop")))
        return ReadShortcutUrlByShell(info.filePath());
    // Any other file answers a path only when it holds a local file address.
    return ResolveLinkPath(info.filePath());
}

QString InfoTipUrl(const QString &tip)
{
    const qsizetype lineBreak = tip.indexOf(QLatin1Char('\n'));
    return (lineBreak < 0 ? tip : tip.mid(lineBreak + 1)).trimmed();
}

} // namespace ShortcutFiles
