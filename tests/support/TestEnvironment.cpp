/*
 * Redirects the program's config, data, cache, home and runtime folders into one temporary folder
 * that is kept for the life of the process.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

void prepareTestEnvironment()
{
    // Lives until the process ends; removed then.
    static QTemporaryDir root;
    root.setAutoRemove(true);
    const QString base = root.path();
    // Each folder is its variable's name in lower case, such as xdg_config_home; the user-dirs
    // path below relies on this.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "BROWSER_TAVEX_HOME"}) {
        const QString folder = base + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(folder);
        qputenv(name, folder.toLocal8Bit());
    }
    qputenv("XDG_RUNTIME_DIR", base.toLocal8Bit());
    // The desktop's download folder too: save dialogs start there.
    QFile userDirs(base + QStringLiteral("/xdg_config_home/user-dirs.dirs"));
    // The downloads folder named here is not created.
    if (userDirs.open(QIODevice::WriteOnly))
        userDirs.write("XDG_DOWNLOAD_DIR=\"" + base.toLocal8Bit() + "/downloads\"\n");
}

QString programExecutable()
{
    return QStringLiteral(BROWSER_TAVEX_EXECUTABLE);
}
