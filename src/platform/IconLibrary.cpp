#include "IconLibrary.h"

#include "RegularFile.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace {

constexpr quint32 kIconResource = 3;       // one image of an icon
constexpr quint32 kIconGroupResource = 14; // a directory of the images of one icon
constexpr qint64 kGroupEntrySize = 14;
constexpr int kMaxDecodeTries = 8;

// Bounds-checked little-endian reads over untrusted bytes. Callers check
// has() for a whole structure before reading its fields; a read out of
// range still gives 0 rather than touching memory outside the bytes.
class Bytes
{
public:
    explicit Bytes(QByteArrayView data)
        : m_data(data)
    {
    }

    qint64 size() const { return m_data.size(); }
    bool has(qint64 at, qint64 length) const { return at >= 0 && length >= 0 && at <= size() && length <= size() - at; }
    quint8 u8(qint64 at) const { return has(at, 1) ? quint8(m_data[at]) : 0; }
    quint16 u16(qint64 at) const { return has(at, 2) ? quint16(u8(at) | u8(at + 1) << 8) : 0; }
    quint32 u32(qint64 at) const { return has(at, 4) ? quint32(u16(at)) | quint32(u16(at + 2)) << 16 : 0; }
    qint32 i32(qint64 at) const { return qint32(u32(at)); }
    quint32 u32BigEndian(qint64 at) const
    {
        return has(at, 4) ? quint32(u8(at)) << 24 | quint32(u8(at + 1)) << 16 | quint32(u8(at + 2)) << 8 | u8(at + 3)
                          : 0;
    }
    QByteArrayView slice(qint64 at, qint64 length) const
    {
        return has(at, length) ? m_data.sliced(at, length) : QByteArrayView();
    }

private:
    QByteArrayView m_data;
};

bool sideAllowed(qint64 side)
{
    return side > 0 && side <= IconLibrary::kMaxImageSide;
}

QImage decodePng(const Bytes &data)
{
    // The header's size is checked first, so a hostile file can't make the
    // decoder allocate a huge image.
    constexpr qint64 kIhdrEnd = 24;
    if (!data.has(0, kIhdrEnd) || !sideAllowed(data.u32BigEndian(16)) || !sideAllowed(data.u32BigEndian(20)))
        return {};
    QImage image;
    if (!image.loadFromData(data.slice(0, data.size()), "PNG"))
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A device-independent bitmap as icons store it: the colour bitmap of
// twice the image's height, bottom-up, followed by the 1-bit AND mask.
QImage decodeDib(const Bytes &data)
{
    if (!data.has(0, 40))
        return {};
    const qint64 headerSize = data.u32(0);
    const qint64 width = data.i32(4);
    const qint64 height = data.i32(8) / 2;
    const int bits = data.u16(14);
    const quint32 compression = data.u32(16);
    const qint64 colorsUsed = data.u32(32);
    if (headerSize < 40 || !data.has(0, headerSize) || !sideAllowed(width) || !sideAllowed(height))
        return {};
    if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return {};

    const qint64 paletteSize = bits <= 8 ? (colorsUsed != 0 ? colorsUsed : qint64(1) << bits) : 0;
    if (paletteSize > 256 || !data.has(headerSize, paletteSize * 4))
        return {};
    const qint64 pixels = headerSize + paletteSize * 4;
    const qint64 colorStride = (width * bits + 31) / 32 * 4;
    const qint64 maskStride = (width + 31) / 32 * 4;
    if (!data.has(pixels, colorStride * height))
        return {};
    const qint64 mask = pixels + colorStride * height;
    // Some writers leave the mask off; the image is then opaque.
    const bool hasMask = data.has(mask, maskStride * height);

    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    const auto paletteColor = [&](qint64 index) -> QRgb {
        if (index >= paletteSize)
            return qRgb(0, 0, 0);
        const qint64 at = headerSize + index * 4;
        return qRgb(data.u8(at + 2), data.u8(at + 1), data.u8(at));
    };
    const auto scale5 = [](int v) { return v * 255 / 31; };
    bool anyAlpha = false;
    for (qint64 y = 0; y < height; ++y) {
        const qint64 row = pixels + (height - 1 - y) * colorStride;
        const qint64 maskRow = mask + (height - 1 - y) * maskStride;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            QRgb color = 0;
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const qint64 bit = x * bits;
                const int shift = 8 - bits - int(bit % 8);
                color = paletteColor((data.u8(row + bit / 8) >> shift) & ((1 << bits) - 1));
                break;
            }
            case 16: {
                const int v = data.u16(row + x * 2);
                color = qRgb(scale5(v >> 10 & 31), scale5(v >> 5 & 31), scale5(v & 31));
                break;
            }
            case 24:
                color = qRgb(data.u8(row + x * 3 + 2), data.u8(row + x * 3 + 1), data.u8(row + x * 3));
                break;
            case 32:
                color = qRgba(data.u8(row + x * 4 + 2), data.u8(row + x * 4 + 1), data.u8(row + x * 4),
                              data.u8(row + x * 4 + 3));
                anyAlpha |= qAlpha(color) != 0;
                break;
            }
            const bool masked = hasMask && (data.u8(maskRow + x / 8) >> (7 - x % 8) & 1);
            if (bits != 32)
                color = masked ? 0 : color | 0xff000000u;
            line[x] = color;
        }
    }
    // A 32-bit image whose alpha bytes are all zero predates alpha: the
    // mask says what shows.
    if (bits == 32 && !anyAlpha) {
        for (qint64 y = 0; y < height; ++y) {
            const qint64 maskRow = mask + (height - 1 - y) * maskStride;
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
            for (qint64 x = 0; x < width; ++x) {
                const bool masked = hasMask && (data.u8(maskRow + x / 8) >> (7 - x % 8) & 1);
                line[x] = masked ? 0 : line[x] | 0xff000000u;
            }
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage decodeIconImage(const Bytes &data)
{
    static constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
    if (data.slice(0, 8) == QByteArrayView(kPngSignature, 8))
        return decodePng(data);
    return decodeDib(data);
}

struct GroupEntry
{
    int side = 0;
    int bits = 0;
    quint16 id = 0;
};

} // namespace

IconLibrary IconLibrary::load(const QString &path)
{
    QFile file(path);
    if (RegularFile::open(file) != RegularFile::Opened::Yes || file.size() > kMaxFileSize)
        return {};
    return fromBytes(file.read(kMaxFileSize));
}

IconLibrary IconLibrary::fromBytes(const QByteArray &bytes)
{
    IconLibrary library;
    library.m_bytes = bytes;
    const Bytes data(bytes);
    if (data.slice(0, 2) != "MZ" || !data.has(0, 0x40))
        return library;
    const qint64 header = data.u32(0x3C);
    if (data.slice(header, 2) == "NE")
        library.readNe(header);
    else if (data.slice(header, 4) == QByteArrayView("PE\0\0", 4))
        library.readPe(header + 4);
    return library;
}

void IconLibrary::addResource(quint32 type, quint32 id, Span data)
{
    if (data.offset < 0 || data.size <= 0 || data.offset >= m_bytes.size())
        return;
    // Padding may reach past the end of the file; the data itself is
    // checked again when it is decoded.
    data.size = std::min(data.size, m_bytes.size() - data.offset);
    if (type == kIconGroupResource)
        m_groups.append(data);
    else if (type == kIconResource && !m_images.contains(id))
        m_images.insert(id, data);
}

// The 16-bit format: a resource table of type blocks, each followed by its
// resources, with offsets and lengths in units of 2^shift bytes.
void IconLibrary::readNe(qint64 header)
{
    const Bytes data(m_bytes);
    if (!data.has(header, 0x28))
        return;
    const qint64 table = header + data.u16(header + 0x24);
    if (!data.has(table, 2))
        return;
    const int shift = data.u16(table);
    if (shift > 24)
        return;
    qint64 at = table + 2;
    while (data.has(at, 8) && data.u16(at) != 0) {
        const quint16 type = data.u16(at);
        const int count = data.u16(at + 2);
        at += 8;
        for (int i = 0; i < count; ++i, at += 12) {
            if (!data.has(at, 12))
                return;
            // Types and ids with the high bit clear are names; only
            // numbered types are icons, and only numbered images can be
            // referred to by a group.
            if (!(type & 0x8000))
                continue;
            const quint16 id = data.u16(at + 6);
            const quint32 key = (id & 0x8000) ? id & 0x7FFF : 0x10000u + id;
            addResource(type & 0x7FFF, key, {qint64(data.u16(at)) << shift, qint64(data.u16(at + 2)) << shift});
        }
    }
}

// The 32-bit format: the resource section is a three-level tree (type,
// name, language) of directories. Hostile trees may loop or overlap, so the
// walk reads each directory at most once and, in all, no more entries than
// the section's bytes could hold side by side: no sound file comes near that
// budget, and a hostile one costs no more than its size.
void IconLibrary::readPe(qint64 header)
{
    const Bytes data(m_bytes);
    if (!data.has(header, 20))
        return;
    const int sectionCount = data.u16(header + 2);
    const qint64 optionalSize = data.u16(header + 16);
    const qint64 optional = header + 20;
    const quint16 magic = data.u16(optional);
    const qint64 directories = magic == 0x10B ? 96 : magic == 0x20B ? 112 : -1;
    constexpr int kResourceDirectory = 2;
    if (directories < 0 || optionalSize < directories + (kResourceDirectory + 1) * 8 ||
        data.u32(optional + directories - 4) <= kResourceDirectory || !data.has(optional, optionalSize))
        return;
    const quint32 resourceRva = data.u32(optional + directories + kResourceDirectory * 8);

    // Sections map addresses in memory to the bytes of the file. A file may
    // list 65,535 of them; they are sorted by address so that finding one
    // does not cost a pass over all of them for every resource.
    struct Section
    {
        qint64 address, size, offset;
    };
    QList<Section> sections;
    const qint64 sectionTable = optional + optionalSize;
    for (int i = 0; i < sectionCount && data.has(sectionTable + i * 40, 40); ++i) {
        const qint64 s = sectionTable + i * 40;
        const Section section{data.u32(s + 12), data.u32(s + 16), data.u32(s + 20)};
        if (section.size > 0)
            sections.append(section);
    }
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section &a, const Section &b) { return a.address < b.address; });
    const auto map = [&](qint64 rva) -> Span {
        auto after = std::upper_bound(sections.cbegin(), sections.cend(), rva,
                                      [](qint64 address, const Section &s) { return address < s.address; });
        if (after == sections.cbegin())
            return {-1, 0};
        const Section &s = *--after;
        if (rva - s.address >= s.size)
            return {-1, 0};
        return {s.offset + (rva - s.address), s.size - (rva - s.address)};
    };
    const Span root = map(resourceRva);
    if (root.offset < 0 || !data.has(root.offset, 0))
        return;
    const qint64 rootEnd = root.offset + std::min(root.size, data.size() - root.offset);
    const auto inResources = [&](qint64 offset, qint64 length) {
        return offset >= root.offset && length <= rootEnd - offset && data.has(offset, length);
    };

    constexpr qint64 kEntrySize = 8;
    qint64 budget = (rootEnd - root.offset) / kEntrySize;
    QSet<qint64> visited;
    // Level 0 entries are types, level 1 names, level 2 languages.
    const auto walk = [&](auto &&self, qint64 directory, int level, quint32 type, quint32 id) -> bool {
        if (!inResources(directory, 16) || visited.contains(directory))
            return false;
        visited.insert(directory);
        const int entries = data.u16(directory + 12) + data.u16(directory + 14);
        for (int i = 0; i < entries && budget > 0; ++i, --budget) {
            const qint64 entry = directory + 16 + qint64(i) * kEntrySize;
            if (!inResources(entry, kEntrySize))
                return false;
            const quint32 name = data.u32(entry);
            const quint32 target = data.u32(entry + 4);
            const bool named = name & 0x80000000u;
            const qint64 child = root.offset + (target & 0x7FFFFFFFu);
            if (level == 0) {
                if (!named && (name == kIconResource || name == kIconGroupResource) && (target & 0x80000000u))
                    self(self, child, 1, name, 0);
            } else if (level == 1) {
                // Named groups count as icons too; images are only found by number.
                if (target & 0x80000000u)
                    self(self, child, 2, type, named ? 0x10000u + quint32(i) : name & 0xFFFFu);
            } else if (!(target & 0x80000000u) && inResources(child, 16)) {
                const Span span = map(data.u32(child));
                const qint64 size = data.u32(child + 4);
                if (span.offset >= 0 && size <= span.size) {
                    addResource(type, id, {span.offset, size});
                    return true; // the first language serves
                }
            }
        }
        return false;
    };
    walk(walk, root.offset, 0, 0, 0);
}

std::optional<IconLibrary::Icon> IconLibrary::extract(int index, int largeSize, int smallSize) const
{
    if (index < 0 || index >= m_groups.size())
        return std::nullopt;
    const Bytes data(m_bytes);
    const Span group = m_groups[index];
    const Bytes directory(data.slice(group.offset, group.size));
    if (!directory.has(0, 6) || directory.u16(2) != 1)
        return std::nullopt;
    QList<GroupEntry> entries;
    for (int i = 0; i < directory.u16(4); ++i) {
        const qint64 at = 6 + i * kGroupEntrySize;
        if (!directory.has(at, kGroupEntrySize))
            break;
        const int width = directory.u8(at);
        entries.append({width == 0 ? 256 : width, directory.u16(at + 6), directory.u16(at + 12)});
    }

    // Nearest in size first, a larger image before an equally near smaller
    // one (shrinking looks better than growing), then more colours.
    const auto best = [&](int size) -> QImage {
        std::stable_sort(entries.begin(), entries.end(), [size](const GroupEntry &a, const GroupEntry &b) {
            const auto rank = [size](const GroupEntry &e) {
                return std::tuple(std::abs(e.side - size), e.side < size, -e.bits);
            };
            return rank(a) < rank(b);
        });
        // A hostile group may name thousands of broken images; a few tries
        // are enough for any real one.
        int tries = 0;
        for (const GroupEntry &entry : entries) {
            const auto image = m_images.constFind(entry.id);
            if (image == m_images.cend())
                continue;
            QImage decoded = decodeIconImage(Bytes(data.slice(image->offset, image->size)));
            if (!decoded.isNull())
                return decoded;
            if (++tries == kMaxDecodeTries)
                break;
        }
        return {};
    };
    Icon icon{best(largeSize), best(smallSize)};
    if (icon.large.isNull() || icon.small.isNull())
        return std::nullopt;
    return icon;
}
