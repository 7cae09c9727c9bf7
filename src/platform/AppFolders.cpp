/*
 * Answers where the program keeps its files: XDG config, data and cache folders, each with the
 * program's own subfolder made on first use, and a program home chosen from an environment
 * variable, the program's own folder or the config folder. A read-only data file is looked up in a
 * fixed order of folders, ending with the XDG data search path.
 */
#include "AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kAppFolderName = QStringLiteral("browser-tavex");

// Makes path and any missing parents, then returns it without doubled separators or dot segments.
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

// The share folder an install puts beside the bin folder: "/usr/bin" gives
// "/usr/share/browser-tavex"; empty for an empty programFolder.
QString installedDataFolder(const QString &programFolder)
{
    if (programFolder.isEmpty())
        return {};
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/") + kAppFolderName);
}

// Absolute path only when name is an existing regular file there; a folder of that name gives
// empty.
QString fileIn(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return {};
    const QFileInfo candidate(QDir(folder), name);
    return candidate.isFile() ? candidate.absoluteFilePath() : QString();
}

} // namespace

namespace AppFolders {

QString programHome()
{
    const QString fromEnv = qEnvironmentVariable("BROWSER_TAVEX_HOME");
    // The variable wins over everything, made absolute against the working folder and created.
    if (!fromEnv.isEmpty())
        return ensured(QFileInfo(fromEnv).absoluteFilePath());
    const QString programDir = QCoreApplication::applicationDirPath();
    // A writable build or unpacked folder is home; an installed program falls through to the
    // config folder even when it may write its own folder.
    if (isWritableFolder(programDir) && !isInstalled(programDir))
        return QDir::cleanPath(programDir);
    return configFolder();
}

bool isInstalled(const QString &programFolder)
{
    const QString dataFolder = installedDataFolder(programFolder);
    return !dataFolder.isEmpty() && QFileInfo(dataFolder).isDir();
}

QString besideProgram(const QString &name)
{
    return programHome() + QLatin1Char('/') + name;
}

QString findDataFile(const QString &name)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString userData =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + kAppFolderName;
    // The first folder holding the file wins, in this order.
    for (const QString &folder : {QDir::currentPath(), programDir, userData, installedDataFolder(programDir)}) {
        const QString found = fileIn(folder, name);
        if (!found.isEmpty())
            return found;
    }
    // Last resort: Qt searches every generic data location and returns an empty text when none
    // holds the file.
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
