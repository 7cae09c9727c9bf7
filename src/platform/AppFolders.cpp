#include "AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kAppFolderName = QStringLiteral("browser-tavex");

QString ensured(const QString &path)
{
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}

QString xdgFolder(QStandardPaths::StandardLocation location)
{
    return ensured(QStandardPaths::writableLocation(location) + QLatin1Char('/') + kAppFolderName);
}

bool isWritableFolder(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isDir() && info.isWritable();
}

} // namespace

namespace AppFolders {

QString programHome()
{
    const QString fromEnv = qEnvironmentVariable("BROWSER_TAVEX_HOME");
    if (!fromEnv.isEmpty())
        return ensured(QFileInfo(fromEnv).absoluteFilePath());
    const QString programDir = QCoreApplication::applicationDirPath();
    if (isWritableFolder(programDir))
        return QDir::cleanPath(programDir);
    return configFolder();
}

QString besideProgram(const QString &name)
{
    return programHome() + QLatin1Char('/') + name;
}

QString findDataFile(const QString &name)
{
    for (const QString &folder : {QDir::currentPath(), QCoreApplication::applicationDirPath()}) {
        const QFileInfo candidate(QDir(folder), name);
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, kAppFolderName + QLatin1Char('/') + name);
}

QString configFolder()
{
    return xdgFolder(QStandardPaths::GenericConfigLocation);
}

QString dataFolder()
{
    return xdgFolder(QStandardPaths::GenericDataLocation);
}

QString cacheFolder()
{
    return xdgFolder(QStandardPaths::GenericCacheLocation);
}

} // namespace AppFolders
