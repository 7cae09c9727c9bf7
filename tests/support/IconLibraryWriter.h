#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

// Writes small icon library files for tests and fuzzing seeds: 16-bit (NE)
// and 32-bit (PE) resource files holding icon groups. Every image is filled
// with its colour except its top-left pixel, which the mask makes
// transparent (or, for PNG and 32-bit images, its alpha).
namespace IconLibraryWriter {

struct Image
{
    int side = 16;
    int bits = 32; // 1, 4, 8, 24 or 32; 0 writes a PNG
    QColor color = Qt::red;
};
using Group = QList<Image>;

// Where a written file keeps the fields tests corrupt.
struct Layout
{
    QByteArray bytes;
    qint64 resourceTable = 0;   // NE: the alignment shift; PE: the root directory
    qint64 firstGroupData = 0;  // the first group's directory of images
    qint64 firstImageData = 0;  // the first image's bytes
    qint64 firstImageEntry = 0; // NE: its table entry; PE: its data entry
};

Layout ne(const QList<Group> &groups);
Layout pe(const QList<Group> &groups);
// Hostile additions to a PE library, for tests of the reader's cost.
struct PeDecoys
{
    // Root entries, after the real types, each naming an icon type whose
    // directory lies somewhere else inside `fillerSize` bytes of 0xFF that
    // end the resources: directories that overlap one another, each
    // claiming as many entries as a directory can (2 x 65,535).
    int types = 0;
    qint64 fillerSize = 0;
    // Empty sections after the resource section.
    int sections = 0;
    // Languages of each image before its real one, whose data lies outside
    // every section.
    int languages = 0;
};
Layout pe(const QList<Group> &groups, const PeDecoys &decoys);

// Groups of one 32- and one 16-pixel image each, coloured by index.
QList<Group> simpleGroups(int count);
// The colour simpleGroups gives icon `index`.
QColor colorOf(int index);

bool writeFile(const QString &path, const QByteArray &bytes);

// Little-endian fields, for writing and for corrupting written files.
void put16(QByteArray &bytes, qint64 at, quint16 value);
void put32(QByteArray &bytes, qint64 at, quint32 value);

} // namespace IconLibraryWriter
