#include "AddressIcons.h"

#include "AddressNames.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStyle>
#include <QUrl>

namespace AddressIcons {

namespace {

// The desktop theme's icon for files named like name, by name alone.
QIcon iconForName(const QString &name)
{
    // Keyed by suffix alone, so every name without a suffix shares the empty key and gets the icon
    // found first.
    static QHash<QString, QIcon> cache;
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (const auto known = cache.constFind(suffix); known != cache.cend())
        return *known;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // Tries the specific icon name, then the generic one; a null result falls back to the style's
    // file icon.
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    cache.insert(suffix, icon);
    return icon;
}

QIcon folderIcon(const QString &path)
{
    static QFileIconProvider provider;
    return provider.icon(QFileInfo(path));
}

QString expandedPath(const QString &text)
{
    // Only a leading "~/" is expanded: "~/notes" becomes the home path plus "/notes".
    if (text.startsWith(QLatin1String("~/")))
        return QDir::homePath() + text.mid(1);
    return text;
}

} // namespace

AddressIcon IconIndexFor(const QString &text, const Options &options)
{
    const QString trimmed = text.trimmed();
    if (const int id = AddressNames::SpecialFolderId(trimmed); id != AddressNames::kNoSpecialFolder) {
        const QString path = AddressNames::SpecialFolderPath(id);
        // A special folder with no path here falls through to the other checks.
        if (!path.isEmpty())
            return {AddressIcon::SpecialFolder, path, folderIcon(path)};
    }
    const QString path = expandedPath(trimmed);
    const bool absolute = QDir::isAbsolutePath(path);
    const QFileInfo info(path);
    if ((absolute && info.isFile()) || trimmed.left(7).compare(QLatin1String("file://"), Qt::CaseInsensitive) == 0) {
        const QString name = trimmed.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)
                                 ? QUrl(trimmed).fileName()
                                 : info.fileName();
        // The key is the extension, so files of one type compare equal as icons.
        return {AddressIcon::File, QFileInfo(name).suffix().toLower(), iconForName(name)};
    }
    if (absolute && info.isDir())
        return {AddressIcon::Folder, path, folderIcon(path)};
    if (trimmed.isEmpty())
        return {};
    const QString key = AddressNames::ExtensionIconKey(trimmed);
    // Any key but "*.htm" is a document type, shown by the icon for a name built from "file" and
    // the key.
    if (key != QLatin1String("*.htm"))
        return {AddressIcon::FileType, key, iconForName(QStringLiteral("file") + key)};
    // A web page uses the favicon only when allowed and present, then the program's icon, then the
    // theme's page icon.
    if (options.useFavicon && !options.favicon.isNull())
        return {AddressIcon::Favicon, key, options.favicon};
    if (options.useAppIcon)
        return {AddressIcon::AppIcon, key, QApplication::windowIcon()};
    return {AddressIcon::WebPage, key, iconForName(QStringLiteral("page.htm"))};
}

} // namespace AddressIcons
