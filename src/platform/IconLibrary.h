#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// An icon library file: a 16-bit (NE) or 32-bit (PE) executable whose
// resources hold icon groups, each group one icon drawn at several sizes.
// The file is untrusted input. Every offset and size is checked against the
// bytes actually read; a resource that does not check out is left out, so a
// truncated, corrupt or hostile file gives fewer icons, never an over-read.
class IconLibrary
{
public:
    // Files larger than this are not icon libraries and are not read.
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
    // Images wider or taller than this are refused before decoding.
    static constexpr int kMaxImageSide = 1024;

    struct Icon
    {
        QImage large;
        QImage small;
    };

    // The file's icons; a missing or unreadable file gives an empty library.
    static IconLibrary load(const QString &path);
    static IconLibrary fromBytes(const QByteArray &bytes);

    // Icon groups found, in the file's resource order.
    int count() const { return int(m_groups.size()); }

    // Icon `index`, its large image the group's best match for largeSize
    // pixels and its small image the best match for smallSize. Nothing when
    // the index is beyond the library or no image of the group decodes.
    std::optional<Icon> extract(int index, int largeSize = 32, int smallSize = 16) const;

private:
    struct Span
    {
        qint64 offset = 0;
        qint64 size = 0;
    };

    void readNe(qint64 header);
    void readPe(qint64 header);
    void addResource(quint32 type, quint32 id, Span data);

    QByteArray m_bytes;
    QList<Span> m_groups;
    QHash<quint32, Span> m_images; // by resource id
};
