#pragma once

#include <QString>

class QFile;

// Opens a file of the user's for reading only when it is a regular file (a
// symbolic link to one is followed). A FIFO, a socket, a device or a folder
// in its place is refused at once: opening a FIFO for reading waits for a
// writer that may never come, and a device never ends.
namespace RegularFile {

enum class Opened { Yes, Missing, NotAFile, Failed };

// Opens file, whose name is set, read-only. For anything but Yes, *why says
// what stood in the way, naming the file. The file is opened by the
// descriptor that was checked, so Qt keeps no name for it once open.
Opened open(QFile &file, QString *why = nullptr);

} // namespace RegularFile
