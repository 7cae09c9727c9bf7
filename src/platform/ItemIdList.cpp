/*
 * Walks and builds item lists through countAt(), which accepts an item only when its two-byte
 * count fits inside the buffer and covers at least itself. Every walk stops at the first item that
 * fails, so that point counts as the list's end. The public routines copy only the items up to
 * there and add their own two-byte zero terminator.
 */
#include "ItemIdList.h"

#include <QtEndian>

namespace {

constexpr qsizetype kCountSize = 2;

// The count of the item at offset, or 0 when none fits there.
qsizetype countAt(const QByteArray &list, qsizetype offset)
{
    if (offset < 0 || offset + kCountSize > list.size())
        return 0;
    const qsizetype count = qFromLittleEndian<quint16>(list.constData() + offset);
    // A count below 2 would never advance the walk, and one past the end would read beyond the
    // buffer; both end the list here.
    if (count < kCountSize || offset + count > list.size())
        return 0;
    return count;
}

// Bytes of the items alone, without the terminator.
qsizetype itemsSize(const QByteArray &list)
{
    qsizetype offset = 0;
    while (const qsizetype count = countAt(list, offset))
        offset += count;
    return offset;
}

QByteArray terminated(QByteArray items)
{
    items.append(kCountSize, '\0');
    return items;
}

} // namespace

namespace ItemIdList {

qsizetype NextItem(const QByteArray &list, qsizetype offset)
{
    const qsizetype count = countAt(list, offset);
    if (count == 0)
        return -1;
    // Also -1 when the next position holds the terminator, so the last item has no next one.
    return countAt(list, offset + count) ? offset + count : -1;
}

qsizetype ItemListSize(const QByteArray &list)
{
    // Example: items of 10 and 6 bytes give 16 + 2 = 18.
    return list.isNull() ? 0 : itemsSize(list) + kCountSize;
}

QByteArray StripLastItem(const QByteArray &list)
{
    qsizetype last = -1;
    for (qsizetype offset = 0; countAt(list, offset); offset += countAt(list, offset))
        last = offset;
    QByteArray stripped = CloneItemList(list);
    if (last >= 0)
        qToLittleEndian<quint16>(0, stripped.data() + last);
    return stripped;
}

QByteArray AllocItemList(qsizetype size)
{
    return QByteArray(std::max<qsizetype>(size, 0), '\0');
}

QByteArray CloneItemList(const QByteArray &list)
{
    if (list.isNull())
        return {};
    return terminated(list.left(itemsSize(list)));
}

QByteArray ConcatItemLists(const QByteArray &first, const QByteArray &second)
{
    // A null first becomes an empty, non-null buffer, so the result is a list even when first is
    // none.
    QByteArray items = first.isNull() ? QByteArray("") : first.left(itemsSize(first));
    items.append(second.left(itemsSize(second)));
    return terminated(items);
}

QList<QByteArray> Items(const QByteArray &list)
{
    QList<QByteArray> payloads;
    for (qsizetype offset = 0; const qsizetype count = countAt(list, offset); offset += count)
        payloads << list.mid(offset + kCountSize, count - kCountSize);
    return payloads;
}

QByteArray FromItems(const QList<QByteArray> &payloads)
{
    QByteArray list("");
    for (const QByteArray &payload : payloads) {
        if (payload.size() > kMaxPayloadSize)
            return {};
        char count[kCountSize];
        // The count includes its own two bytes: a 5-byte payload is written with count 7.
        qToLittleEndian<quint16>(quint16(payload.size() + kCountSize), count);
        list.append(count, kCountSize).append(payload);
    }
    return terminated(list);
}

} // namespace ItemIdList
