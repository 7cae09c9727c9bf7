#pragma once

#include <QString>

// Where Browser Tavex keeps its files. Every path the program writes is
// answered here, so a test (or a portable install) moves all of them at once.
namespace AppFolders {

// The folder "beside the program": settings file, style files and Groups.
// BROWSER_TAVEX_HOME when set; else the program's own folder when writable;
// else $XDG_CONFIG_HOME/browser-tavex. Created on first use.
QString programHome();

// A file or folder name inside programHome().
QString besideProgram(const QString &name);

// A data file the program reads but never writes (the icon libraries), by
// bare name: from the working folder, else the program's folder, else the
// installed data folders ($XDG_DATA_HOME, then $XDG_DATA_DIRS, each under
// browser-tavex). Empty when none holds it.
QString findDataFile(const QString &name);

// $XDG_CONFIG_HOME/browser-tavex: the per-user store.
QString configFolder();
// $XDG_DATA_HOME/browser-tavex: the engine's persistent storage, Favorites, history.
QString dataFolder();
// $XDG_CACHE_HOME/browser-tavex: the engine's disk cache.
QString cacheFolder();

} // namespace AppFolders
