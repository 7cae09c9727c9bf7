#include "HistoryStream.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <optional>

namespace HistoryStream {

namespace {

// Each entry's smallest size: six length-prefixed fields with nothing in
// them, three numbers, two flags and the time stamp.
constexpr qsizetype kSmallestEntry = 6 * 4 + 3 * 4 + 2 + 8;

// Where a whole list's current entry starts and ends.
struct Layout
{
    qsizetype currentBegin = 0;
    qsizetype currentEnd = 0;
};

// Walks the bytes with every length checked against what is left.
class Walker
{
public:
    explicit Walker(const QByteArray &data)
        : m_data(data)
    {
    }

    bool skip(qsizetype bytes)
    {
        if (bytes < 0 || left() < bytes)
            return false;
        m_at += bytes;
        return true;
    }

    bool number(qint32 &value)
    {
        if (left() < 4)
            return false;
        value = qFromBigEndian<qint32>(m_data.constData() + m_at);
        m_at += 4;
        return true;
    }

    // A QByteArray, QUrl or QString as QDataStream writes them: a length,
    // all ones for a null one, and that many bytes.
    bool field(bool twoByteUnits = false)
    {
        qint32 length = 0;
        if (!number(length))
            return false;
        if (quint32(length) == 0xFFFFFFFFu)
            return true;
        if (length < 0 || (twoByteUnits && length % 2 != 0))
            return false;
        return skip(length);
    }

    qsizetype at() const { return m_at; }
    qsizetype left() const { return m_data.size() - m_at; }

private:
    const QByteArray &m_data;
    qsizetype m_at = 0;
};

bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

std::optional<Layout> read(const QByteArray &saved, QString *why)
{
    Walker in(saved);
    qint32 version = 0, count = 0, current = 0;
    if (!in.number(version) || !in.number(count) || !in.number(current)) {
        fail(why, QStringLiteral("it is cut short"));
        return {};
    }
    if (version != kVersion) {
        fail(why, QStringLiteral("it has version %1, the engine reads version %2").arg(version).arg(kVersion));
        return {};
    }
    // Before anything is read for them: the engine's own limit, and the
    // bytes that are there.
    if (count < 1 || count > kMaxEntries || count > in.left() / kSmallestEntry) {
        fail(why, QStringLiteral("it claims %1 entries in %2 bytes").arg(count).arg(in.left()));
        return {};
    }
    if (current < 0 || current >= count) {
        fail(why, QStringLiteral("its current entry %1 is not one of its %2").arg(current + 1).arg(count));
        return {};
    }
    Layout layout;
    for (int i = 0; i < count; ++i) {
        const qsizetype begin = in.at();
        qint32 ignored = 0;
        const bool whole = in.field() /* address */ && in.field(true) /* title */ && in.field() /* page state */ &&
                           in.number(ignored) /* transition */ && in.skip(1) /* post */ && in.field() /* referrer */ &&
                           in.number(ignored) /* referrer policy */ && in.field() /* original address */ &&
                           in.skip(1) /* user agent */ && in.skip(8) /* time stamp */ &&
                           in.number(ignored) /* status */ && in.field() /* base address */;
        if (!whole) {
            fail(why, QStringLiteral("entry %1 of %2 is cut short").arg(i + 1).arg(count));
            return {};
        }
        if (i == current) {
            layout.currentBegin = begin;
            layout.currentEnd = in.at();
        }
    }
    if (in.left() != 0) {
        fail(why, QStringLiteral("it holds more than its entries"));
        return {};
    }
    return layout;
}

} // namespace

bool check(const QByteArray &saved, QString *why)
{
    return read(saved, why).has_value();
}

QByteArray currentEntryOnly(const QByteArray &saved)
{
    const std::optional<Layout> layout = read(saved, nullptr);
    if (!layout)
        return {};
    QByteArray one;
    QDataStream out(&one, QIODevice::WriteOnly);
    out << qint32(kVersion) << qint32(1) << qint32(0);
    out.writeRawData(saved.constData() + layout->currentBegin, int(layout->currentEnd - layout->currentBegin));
    return one;
}

} // namespace HistoryStream
