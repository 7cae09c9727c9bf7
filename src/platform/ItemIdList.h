#pragma once

#include <QByteArray>
#include <QList>

// Shell item identifier lists in their byte layout: a run of items, each
// starting with a 16-bit little-endian byte count that includes the count
// itself, ended by a 16-bit zero. A null QByteArray stands for "none".
// Every routine checks its bounds: a count that runs past the end, or is too
// small to hold itself, ends the list there.
namespace ItemIdList {

// The largest payload an item holds: its count, 16 bits, includes itself.
constexpr qsizetype kMaxPayloadSize = 0xFFFF - 2;

// Offset of the item after the one at offset, or -1 at the end of the list.
qsizetype NextItem(const QByteArray &list, qsizetype offset);
// Bytes the list takes: the items' counts plus the 2-byte terminator; 0 for none.
qsizetype ItemListSize(const QByteArray &list);
// The list without its last item (the last item's count set to 0).
QByteArray StripLastItem(const QByteArray &list);
// A zero-filled list buffer.
QByteArray AllocItemList(qsizetype size);
QByteArray CloneItemList(const QByteArray &list);
// The items of both, one terminator; first may be none.
QByteArray ConcatItemLists(const QByteArray &first, const QByteArray &second);
// The payloads of a list's items, in order.
QList<QByteArray> Items(const QByteArray &list);
// A list made of these items' payloads; none (a null QByteArray) when a
// payload is longer than kMaxPayloadSize, which no count can say.
[[nodiscard]] QByteArray FromItems(const QList<QByteArray> &payloads);

} // namespace ItemIdList
