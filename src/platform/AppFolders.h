#pragma once

#include <QString>

// Where Browser Tavex keeps its files. Every path the program writes is
// answered here, so a test (or a portable install) moves all of them at once.
namespace AppFolders {

// The folder "beside the program": settings file, style files and Groups.
// BROWSER_TAVEX_HOME when set; else the program's own folder when writable
// and the program is not installed; else $XDG_CONFIG_HOME/browser-tavex.
// Created on first use.
QString programHome();

// True for a program in an installed layout: its folder has the data folder
// the install rules make beside it (../share/browser-tavex). An installed
// program keeps the user's files in the XDG folders even when it may write
// its own folder (run as root, say); a build tree or an unpacked portable
// copy has no such folder.
bool isInstalled(const QString &programFolder);

// A file or folder name inside programHome().
QString besideProgram(const QString &name);

// A data file the program reads but never writes (the icon libraries), by
// bare name: from the working folder, else the program's folder, else the
// data folders under browser-tavex: $XDG_DATA_HOME, the install's own
// (../share beside the program's folder, wherever it was installed), then
// $XDG_DATA_DIRS. Empty when none holds it.
QString findDataFile(const QString &name);

// $XDG_CONFIG_HOME/browser-tavex: the per-user store.
QString configFolder();
// $XDG_DATA_HOME/browser-tavex: the engine's persistent storage, Favorites, history.
QString dataFolder();
// $XDG_CACHE_HOME/browser-tavex: the engine's disk cache.
QString cacheFolder();

} // namespace AppFolders
