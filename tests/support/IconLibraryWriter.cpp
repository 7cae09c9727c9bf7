/*
 * Builds 16-bit (NE) and 32-bit (PE) icon library files in memory from groups of images.
 * resources() turns the groups into image resources and one directory resource per group. Each
 * image resource is a PNG or a bitmap with its mask, and each directory lists its group's images
 * by id. ne() and pe() then lay these resources out behind a shared DOS stub. Each layout records
 * in Layout the file offsets of the resource table, the first group directory, the first image and
 * that image's entry, so tests can corrupt them later with put16 and put32.
 */
#include "IconLibraryWriter.h"

#include <QBuffer>
#include <QImage>
#include <QSaveFile>

#include <algorithm>

namespace IconLibraryWriter {

// Writes v low byte first. The array must already reach at + 1, because this never grows it; that
// is why the append helpers add zeros before writing.
void put16(QByteArray &b, qint64 at, quint16 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}

void put32(QByteArray &b, qint64 at, quint32 v)
{
    put16(b, at, quint16(v & 0xffff));
    put16(b, at + 2, quint16(v >> 16));
}

namespace {

constexpr quint16 kIcon = 3;
constexpr quint16 kGroup = 14;

void append16(QByteArray &b, quint16 v)
{
    b.append(2, '\0');
    put16(b, b.size() - 2, v);
}

void append32(QByteArray &b, quint32 v)
{
    b.append(4, '\0');
    put32(b, b.size() - 4, v);
}

// The alignment must be positive. An array whose size is already a multiple of it is left
// unchanged.
void padTo(QByteArray &b, qint64 alignment)
{
    while (b.size() % alignment != 0)
        b.append('\0');
}

QByteArray png(const Image &image)
{
    // The image is ARGB so that the alpha 0 given to the top-left pixel is kept in the PNG.
    QImage picture(image.side, image.side, QImage::Format_ARGB32);
    picture.fill(image.color);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Bottom-up colour rows, then the AND mask with only the top-left pixel set.
QByteArray dib(const Image &image)
{
    const int side = image.side;
    const int bits = image.bits;
    // Only 1-, 4- and 8-bit images carry a palette, with 2, 16 or 256 entries.
    const int paletteSize = bits <= 8 ? 1 << bits : 0;
    QByteArray b;
    // This is a 40-byte info header. Its height is twice the side because the colour rows and the
    // mask rows follow one another; 24 zero bytes fill the fields after the bit count.
    append32(b, 40);
    append32(b, quint32(side));
    append32(b, quint32(side * 2));
    append16(b, 1);
    append16(b, quint16(bits));
    b.append(24, '\0');
    for (int i = 0; i < paletteSize; ++i) {
        // Entry 1 holds the image colour and every other entry is black, because the pixel loop
        // writes index 1 into every pixel.
        const QColor c = i == 1 ? image.color : QColor(Qt::black);
        b.append(char(c.blue())).append(char(c.green())).append(char(c.red())).append('\0');
    }
    // Rows are padded to whole 32-bit words. A 16-pixel 4-bit row takes (64 + 31) / 32 * 4 = 8
    // bytes, and its mask row takes (16 + 31) / 32 * 4 = 4 bytes.
    const int colorStride = (side * bits + 31) / 32 * 4;
    const int maskStride = (side + 31) / 32 * 4;
    for (int row = 0; row < side; ++row) {
        QByteArray line(colorStride, '\0');
        // Rows go bottom-up, so the last row written is the image's top row.
        const bool top = row == side - 1;
        for (int x = 0; x < side; ++x) {
            const QColor c = image.color;
            switch (bits) {
            case 24:
                line[x * 3] = char(c.blue());
                line[x * 3 + 1] = char(c.green());
                line[x * 3 + 2] = char(c.red());
                break;
            case 32:
                line[x * 4] = char(c.blue());
                line[x * 4 + 1] = char(c.green());
                line[x * 4 + 2] = char(c.red());
                line[x * 4 + 3] = char(top && x == 0 ? 0 : 255);
                break;
            default: { // palette index 1 everywhere
                // Pixels are packed from the high bits of each byte. At 4 bits, pixel 0 sets 1 <<
                // 4 and pixel 1 sets 1 << 0, so byte 0 becomes 0x11.
                const int bit = x * bits;
                line[bit / 8] = char(quint8(line[bit / 8]) | 1 << (8 - bits - bit % 8));
            }
            }
        }
        b.append(line);
    }
    for (int row = 0; row < side; ++row) {
        QByteArray line(maskStride, '\0');
        // The leftmost bit of the last mask row is the top-left pixel, which this makes
        // transparent at every bit depth.
        if (row == side - 1)
            line[0] = char(0x80);
        b.append(line);
    }
    return b;
}

QByteArray imageData(const Image &image)
{
    return image.bits == 0 ? png(image) : dib(image);
}

struct Resource
{
    quint16 type;
    quint16 id;
    QByteArray data;
};

// Images first, numbered from 1; then one directory per group naming them.
QList<Resource> resources(const QList<Group> &groups)
{
    // Images get ids 1, 2, ... across all groups, and directories get their own ids starting from
    // 1.
    QList<Resource> images;
    QList<Resource> directories;
    for (const Group &group : groups) {
        QByteArray directory;
        // A directory opens with a zero, a 1 and the image count, followed by one 14-byte entry
        // per image.
        append16(directory, 0);
        append16(directory, 1);
        append16(directory, quint16(group.size()));
        for (const Image &image : group) {
            const QByteArray data = imageData(image);
            const auto id = quint16(images.size() + 1);
            images.append({kIcon, id, data});
            // A side of 256 or more is stored as 0. The colour count is 2^bits for palette depths
            // and 0 otherwise.
            directory.append(char(image.side >= 256 ? 0 : image.side));
            directory.append(char(image.side >= 256 ? 0 : image.side));
            directory.append(char(image.bits > 0 && image.bits <= 8 ? (1 << image.bits) & 0xff : 0));
            directory.append('\0');
            append16(directory, 1);
            append16(directory, quint16(image.bits == 0 ? 32 : image.bits));
            append32(directory, quint32(data.size()));
            append16(directory, id);
        }
        directories.append({kGroup, quint16(directories.size() + 1), directory});
    }
    return images + directories;
}

QByteArray dosHeader()
{
    // This is a 64-byte stub. Its offset field at 0x3C gives 0x40, so the next header follows the
    // stub directly.
    QByteArray b(0x40, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, 0x40);
    return b;
}

} // namespace

Layout ne(const QList<Group> &groups)
{
    const QList<Resource> all = resources(groups);
    constexpr int kShift = 4;
    Layout layout;
    QByteArray &b = layout.bytes;
    b = dosHeader();
    QByteArray header(0x40, '\0');
    header[0] = 'N';
    header[1] = 'E';
    // The field at 0x24 gets 0x40, the header's own length, so the resource table starts right
    // after the header at file offset 0x80.
    put16(header, 0x24, 0x40);
    b.append(header);

    layout.resourceTable = b.size();
    // Offsets and lengths in the table count 16-byte units (1 << kShift).
    append16(b, kShift);
    QList<qint64> entries;
    for (const quint16 type : {kGroup, kIcon}) {
        const auto count = std::count_if(all.begin(), all.end(), [type](const Resource &r) { return r.type == type; });
        // Each type gets its id with the high bit set, a count, four zero bytes, then a 12-byte
        // entry per resource. Each entry's offset and length stay zero until its data is placed,
        // so their positions are kept in entries.
        append16(b, 0x8000 | type);
        append16(b, quint16(count));
        append32(b, 0);
        for (const Resource &r : all) {
            if (r.type != type)
                continue;
            entries.append(b.size());
            b.append(12, '\0');
            put16(b, b.size() - 8, 0x1030);
            put16(b, b.size() - 6, 0x8000 | r.id);
        }
    }
    append16(b, 0);

    // Entries were written groups first; the data follows in the same order.
    int entry = 0;
    // The same entry counter runs through both loops. Changing the type order in only one loop
    // would write each offset into another resource's entry.
    for (const quint16 type : {kGroup, kIcon})
        for (const Resource &r : all) {
            if (r.type != type)
                continue;
            padTo(b, 1 << kShift);
            if (type == kGroup && layout.firstGroupData == 0)
                layout.firstGroupData = b.size();
            if (type == kIcon && layout.firstImageData == 0) {
                layout.firstImageData = b.size();
                layout.firstImageEntry = entries[entry];
            }
            // For example, data at byte 0x120 gets an offset of 0x12, and 100 bytes get a length
            // of (100 + 15) >> 4 = 7 units.
            put16(b, entries[entry], quint16(b.size() >> kShift));
            put16(b, entries[entry] + 2, quint16((r.data.size() + (1 << kShift) - 1) >> kShift));
            b.append(r.data);
            ++entry;
        }
    padTo(b, 1 << kShift);
    return layout;
}

Layout pe(const QList<Group> &groups, const PeDecoys &decoys)
{
    const QList<Resource> all = resources(groups);
    constexpr quint32 kSectionAddress = 0x1000;
    constexpr qint64 kSectionTable = 0x40 + 4 + 20 + 224;
    // The section headers are 40 bytes each, and their end is rounded up to a 512-byte boundary.
    // With no decoy sections, 312 + 40 = 352 gives 0x200; with five, 312 + 240 = 552 gives 0x400.
    const qint64 sectionOffset = (kSectionTable + 40 * (1 + qint64(decoys.sections)) + 0x1FF) / 0x200 * 0x200;

    // The resource section: root, one directory per type, one language
    // directory per resource, the data entries, then the data.
    QByteArray s;
    // Appends a directory of ID entries: a 16-byte header with the count at +14, then zeroed
    // 8-byte entries. It returns the directory's offset within the section.
    const auto directory = [&s](int entries) {
        const qint64 at = s.size();
        s.append(16, '\0');
        put16(s, at + 14, quint16(entries));
        s.append(entries * 8, '\0');
        return at;
    };
    const qint64 root = directory(2 + decoys.types);
    QList<qint64> leaves;
    int rootEntry = 0;
    QList<qint64> languages; // those with decoys
    for (const quint16 type : {kIcon, kGroup}) {
        QList<const Resource *> ofType;
        for (const Resource &r : all)
            if (r.type == type)
                ofType.append(&r);
        const qint64 typeDirectory = directory(int(ofType.size()));
        put32(s, root + 16 + rootEntry * 8, type);
        // The high bit marks an entry that points to a subdirectory rather than to a data entry.
        put32(s, root + 16 + rootEntry * 8 + 4, 0x80000000u | quint32(typeDirectory));
        ++rootEntry;
        for (int i = 0; i < ofType.size(); ++i) {
            // The real language takes the last slot, after any decoys. Its data-entry offset is
            // filled once all directories exist.
            const int extra = type == kIcon ? decoys.languages : 0;
            const qint64 language = directory(1 + extra);
            if (extra > 0)
                languages.append(language);
            put32(s, typeDirectory + 16 + i * 8, ofType[i]->id);
            put32(s, typeDirectory + 16 + i * 8 + 4, 0x80000000u | quint32(language));
            put32(s, language + 16 + extra * 8, 0x409);
            leaves.append(language + 16 + extra * 8 + 4);
        }
    }
    if (decoys.languages > 0) {
        // One data entry, at an address no section holds, for all the decoys;
        // only images have them.
        const qint64 nowhere = s.size();
        s.append(16, '\0');
        put32(s, nowhere, 0xFFFFFF00u);
        put32(s, nowhere + 4, 16);
        for (const qint64 language : languages)
            for (int i = 0; i < decoys.languages; ++i) {
                // Decoy language i gets id i + 1 and points, without the high bit, at the shared
                // entry.
                put32(s, language + 16 + i * 8, quint32(i + 1));
                put32(s, language + 16 + i * 8 + 4, quint32(nowhere));
            }
    }
    QList<qint64> dataEntries;
    for (qint64 leaf : leaves) {
        dataEntries.append(s.size());
        put32(s, leaf, quint32(s.size()));
        s.append(16, '\0');
    }
    // Leaves were made icons first, then groups.
    QList<const Resource *> ordered;
    // This is built in the same order as the leaves, so dataEntries[i] belongs to ordered[i].
    for (const quint16 type : {kIcon, kGroup})
        for (const Resource &r : all)
            if (r.type == type)
                ordered.append(&r);
    Layout layout;
    for (int i = 0; i < ordered.size(); ++i) {
        padTo(s, 4);
        if (ordered[i]->type == kIcon && layout.firstImageData == 0) {
            layout.firstImageData = sectionOffset + s.size();
            layout.firstImageEntry = sectionOffset + dataEntries[i];
        }
        if (ordered[i]->type == kGroup && layout.firstGroupData == 0)
            layout.firstGroupData = sectionOffset + s.size();
        // Entries hold section address 0x1000 plus the offset within the section, while Layout
        // holds the file offset sectionOffset plus that same offset.
        put32(s, dataEntries[i], kSectionAddress + quint32(s.size()));
        put32(s, dataEntries[i] + 4, quint32(ordered[i]->data.size()));
        s.append(ordered[i]->data);
    }
    if (decoys.types > 0) {
        padTo(s, 8);
        const qint64 filler = s.size();
        s.append(decoys.fillerSize, char(0xFF));
        const qint64 spread = std::max<qint64>(decoys.fillerSize - 16, 0);
        for (int i = 0; i < decoys.types; ++i) {
            const qint64 entry = root + 16 + (2 + i) * 8;
            put32(s, entry, i % 2 ? kGroup : kIcon);
            // Decoy types alternate between icon and group. Each points into the filler at i *
            // spread / types, rounded down to a multiple of 8. With 1000 filler bytes and 4 types,
            // spread is 984 and the offsets are 0, 240, 488 and 736.
            put32(s, entry + 4, 0x80000000u | quint32(filler + (qint64(i) * spread / decoys.types & ~qint64(7))));
        }
    }
    // The unpadded size is the virtual size; the raw size is the size padded to 512 bytes.
    const auto sectionSize = quint32(s.size());
    padTo(s, 0x200);

    QByteArray &b = layout.bytes;
    b = dosHeader();
    b.append("PE\0\0", 4);
    const qint64 coff = b.size();
    b.append(20, '\0');
    put16(b, coff, 0x14C);
    // This count must match the section headers written below: one resource section plus the
    // decoys.
    put16(b, coff + 2, quint16(1 + decoys.sections));
    put16(b, coff + 16, 224);
    put16(b, coff + 18, 0x2102);
    const qint64 optional = b.size();
    b.append(224, '\0');
    put16(b, optional, 0x10B);
    put32(b, optional + 92, 16);
    // Of the 16 data-directory slots declared at +92, slot 2 points at the resource section.
    put32(b, optional + 96 + 2 * 8, kSectionAddress);
    put32(b, optional + 96 + 2 * 8 + 4, sectionSize);
    const qint64 section = b.size();
    b.append(".rsrc\0\0\0", 8);
    b.append(32, '\0');
    put32(b, section + 8, sectionSize);
    put32(b, section + 12, kSectionAddress);
    put32(b, section + 16, quint32(s.size()));
    put32(b, section + 20, quint32(sectionOffset));
    put32(b, section + 36, 0x40000040);
    // Empty sections above the resources, holding nothing the reader needs.
    for (int i = 0; i < decoys.sections; ++i) {
        const qint64 at = b.size();
        b.append(".bss\0\0\0\0", 8);
        b.append(32, '\0');
        put32(b, at + 8, 0x1000);
        put32(b, at + 12, 0x10000000u + quint32(i) * 0x1000);
    }
    // Zeros fill the gap up to sectionOffset. This holds only because sectionOffset was computed
    // with the same 1 + sections headers.
    b.append(sectionOffset - b.size(), '\0');
    layout.resourceTable = sectionOffset + root;
    b.append(s);
    return layout;
}

Layout pe(const QList<Group> &groups)
{
    return pe(groups, PeDecoys());
}

// The hue steps 37 degrees per index, and the value runs from 100 to 199. Index 3 gives hue 111,
// saturation 200 and value 103.
QColor colorOf(int index)
{
    // Through 8-bit RGB, so it compares equal to a colour read back from an image.
    return QColor(QColor::fromHsv((index * 37) % 360, 200, 100 + index % 100).rgb());
}

QList<Group> simpleGroups(int count)
{
    QList<Group> groups;
    for (int i = 0; i < count; ++i)
        groups.append({{32, 32, colorOf(i)}, {16, 32, colorOf(i)}});
    return groups;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile replaces the file at path only on commit, so a failed write leaves any earlier
    // file there unchanged.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace IconLibraryWriter
