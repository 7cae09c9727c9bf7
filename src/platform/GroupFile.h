#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A URL group file: one line per page, "blank" + the page's tab position
// (from 1) + "=" + its location, each line ended by CR LF, the last one too.
// Pages without a location are left out but still counted, so positions may
// have gaps; a group of pages that have no location is an empty file.
//
// Lines end at CR, LF or CR LF. An entry's location is what follows the
// first "=" of its line; lines without one are no entries. Written as UTF-8
// without a byte-order mark; bytes that are not UTF-8 are read as
// Windows-1252.
//
// Every write goes through a temporary file beside the group and a rename:
// a write that fails leaves the old file whole.
namespace GroupFile {

// A file that could not be read or written; what() says which and why.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
};

// Larger files are no groups.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// The file's bytes split into lines, as text.
QStringList splitLines(const QByteArray &bytes);
// The locations of the lines that hold an entry, in file order.
QStringList entries(const QStringList &lines);
// The entry lines of pages with these locations, in tab order.
QStringList linesFor(const QStringList &pageLocations);
// Lines as the file holds them: each followed by CR LF, in UTF-8.
QByteArray bytesOf(const QStringList &lines);

// The file's lines; throws Error when it cannot be read.
QStringList readLines(const QString &fileName);
// Replaces the file's contents with these lines; throws Error when that
// fails, with the file as it was.
void writeLines(const QString &fileName, const QStringList &lines);

} // namespace GroupFile
