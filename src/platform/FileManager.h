#pragma once

#include <QString>

// Shows a file in the user's file manager, selected, through the desktop's
// org.freedesktop.FileManager1 service when the session bus has one; else
// opens the folder that holds it. False when nothing on this desktop could
// be asked to show it.
bool showInFileManager(const QString &path);
