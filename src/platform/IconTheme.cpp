#include "IconTheme.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// Where freedesktop icon themes are looked for.
QStringList freedesktopIconFolders()
{
    QStringList folders{QDir::homePath() + QStringLiteral("/.icons")};
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(data + QStringLiteral("/icons"));
    folders.append(QStringLiteral("/usr/share/pixmaps"));
    return folders;
}

void addFreedesktopSearchPaths()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &folder : freedesktopIconFolders())
        if (!paths.contains(folder) && QDir(folder).exists())
            paths.append(folder);
    QIcon::setThemeSearchPaths(paths);
}

bool hasAll(const QStringList &names)
{
    for (const QString &name : names)
        if (!QIcon::hasThemeIcon(name))
            return false;
    return true;
}

// hicolor is every theme's last fallback and holds application icons, not
// a set of actions.
bool isRealTheme(const QString &name)
{
    return !name.isEmpty() && name.compare(QLatin1String("hicolor"), Qt::CaseInsensitive) != 0;
}

} // namespace

namespace IconTheme {

QStringList completeThemes()
{
    return {QStringLiteral("breeze")};
}

QString useCompleteTheme(const QStringList &names)
{
    addFreedesktopSearchPaths();
    const QString desktopTheme = QIcon::themeName();
    if (isRealTheme(desktopTheme) && hasAll(names))
        return desktopTheme;
    for (const QString &candidate : completeThemes()) {
        QIcon::setThemeName(candidate);
        if (hasAll(names))
            return candidate;
    }
    // None is installed: the desktop's theme is still the best there is.
    QIcon::setThemeName(desktopTheme);
    return desktopTheme;
}

QIcon programIcon()
{
    QIcon builtIn;
    for (int size : {16, 32, 48, 128})
        builtIn.addFile(QStringLiteral(":/icons/%1/browser-tavex.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("browser-tavex"), builtIn);
}

} // namespace IconTheme
