#include "SessionFile.h"

#include "AppFolders.h"
#include "RegularFile.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <array>

namespace SessionFile {

namespace {

const QByteArray kMagic = QByteArrayLiteral("TAVEXSES");
constexpr quint32 kRunningFlag = 1;
constexpr quint32 kHiddenFromCloseAllFlag = 1;
constexpr int kPackLevel = 6; // each list is packed once per change of its page, not per write

} // namespace

quint32 checksum(const QByteArray &data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : data)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

namespace {

void putNumber(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putBytes(QByteArray &out, const QByteArray &bytes)
{
    putNumber(out, quint32(bytes.size()));
    out.append(bytes);
}

// Reads from a buffer whose every length is checked against what is left.
class Reader
{
public:
    Reader(const QByteArray &data, qsizetype from)
        : m_data(data)
        , m_at(from)
    {
    }

    bool number(quint32 &value)
    {
        if (m_data.size() - m_at < 4)
            return false;
        value = qFromLittleEndian<quint32>(m_data.constData() + m_at);
        m_at += 4;
        return true;
    }

    bool bytes(QByteArray &value)
    {
        quint32 length = 0;
        if (!number(length) || length > quint64(m_data.size() - m_at))
            return false;
        value = m_data.mid(m_at, length);
        m_at += length;
        return true;
    }

    bool text(QString &value)
    {
        QByteArray raw;
        if (!bytes(raw))
            return false;
        value = QString::fromUtf8(raw);
        return true;
    }

    qsizetype left() const { return m_data.size() - m_at; }

private:
    const QByteArray &m_data;
    qsizetype m_at;
};

bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

} // namespace

QString defaultPath()
{
    return AppFolders::dataFolder() + QStringLiteral("/session");
}

QByteArray encode(const Session &session)
{
    QByteArray out;
    qsizetype size = 64;
    for (const SessionPage &page : session.pages)
        size += 32 + (page.address.size() + page.location.size() + page.title.size()) * 3 + page.history.size();
    out.reserve(size);
    out.append(kMagic);
    putNumber(out, kVersion);
    putNumber(out, session.running ? kRunningFlag : 0);
    putNumber(out, quint32(qMax(0, session.activePage)));
    putNumber(out, quint32(session.pages.size()));
    for (const SessionPage &page : session.pages) {
        putNumber(out, page.hiddenFromCloseAll ? kHiddenFromCloseAllFlag : 0);
        putBytes(out, page.address.toUtf8());
        putBytes(out, page.location.toUtf8());
        putBytes(out, page.title.toUtf8());
        putBytes(out, page.history);
    }
    putNumber(out, checksum(out));
    return out;
}

namespace {

// What page adds to the file.
qint64 encodedSize(const SessionPage &page)
{
    return 5 * 4 + page.address.toUtf8().size() + page.location.toUtf8().size() + page.title.toUtf8().size() +
           page.history.size();
}

// The magic, version, flags, active page, count and checksum.
constexpr qint64 kFixedSize = 8 + 4 * 4 + 4;

} // namespace

Session fitted(Session session, int *left)
{
    int dropped = 0;
    const auto dropList = [&](SessionPage &page) {
        if (!page.history.isEmpty()) {
            page.history.clear();
            ++dropped;
        }
    };
    // Pages past the reader's count go, keeping the active one.
    while (session.pages.size() > kMaxPages) {
        const qsizetype last = session.pages.size() - 1;
        if (last == session.activePage) {
            session.pages.removeAt(last - 1);
            --session.activePage;
        } else {
            session.pages.removeAt(last);
        }
    }
    QList<qint64> sizes;
    qint64 total = kFixedSize;
    for (SessionPage &page : session.pages) {
        if (page.title.size() > kMaxTitleLength)
            page.title.truncate(page.title.at(kMaxTitleLength - 1).isHighSurrogate() ? kMaxTitleLength - 1
                                                                                     : kMaxTitleLength);
        if (page.history.size() > kMaxPageHistory || unpackedSize(page.history) > kMaxPageHistory)
            dropList(page);
        sizes << encodedSize(page);
        total += sizes.last();
    }
    // Largest lists first, until the file fits.
    while (total > kMaxWrittenSize) {
        qsizetype largest = -1;
        for (qsizetype i = 0; i < session.pages.size(); ++i)
            if (!session.pages.at(i).history.isEmpty() &&
                (largest < 0 || session.pages.at(i).history.size() > session.pages.at(largest).history.size()))
                largest = i;
        if (largest < 0)
            break;
        total -= session.pages.at(largest).history.size();
        sizes[largest] -= session.pages.at(largest).history.size();
        dropList(session.pages[largest]);
    }
    // Only addresses of megabytes on very many pages come here.
    while (total > kMaxFileSize && session.pages.size() > 1) {
        qsizetype largest = session.activePage == 0 ? 1 : 0;
        for (qsizetype i = 0; i < session.pages.size(); ++i)
            if (i != session.activePage && sizes.at(i) > sizes.at(largest))
                largest = i;
        total -= sizes.takeAt(largest);
        session.pages.removeAt(largest);
        if (largest < session.activePage)
            --session.activePage;
    }
    if (left)
        *left = dropped;
    return session;
}

qint64 unpackedSize(const QByteArray &packed)
{
    return packed.size() < 4 ? 0 : qint64(qFromBigEndian<quint32>(packed.constData()));
}

bool decode(const QByteArray &data, Session &session, QString *why)
{
    if (!data.startsWith(kMagic))
        return fail(why, QStringLiteral("it is not a session file"));
    if (data.size() < kMagic.size() + 4 + 4)
        return fail(why, QStringLiteral("it is cut short"));
    const QByteArray body = data.left(data.size() - 4);
    if (checksum(body) != qFromLittleEndian<quint32>(data.constData() + body.size()))
        return fail(why, QStringLiteral("its checksum does not match: it is damaged or cut short"));

    Reader in(body, kMagic.size());
    quint32 version = 0, flags = 0, active = 0, count = 0;
    if (!in.number(version))
        return fail(why, QStringLiteral("it is cut short"));
    if (version != kVersion)
        return fail(why, QStringLiteral("it has version %1, this program reads version %2").arg(version).arg(kVersion));
    if (!in.number(flags) || !in.number(active) || !in.number(count))
        return fail(why, QStringLiteral("it is cut short"));
    if (count > quint32(kMaxPages))
        return fail(why, QStringLiteral("it names %1 pages").arg(count));

    Session read;
    read.running = flags & kRunningFlag;
    read.pages.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        SessionPage page;
        quint32 pageFlags = 0;
        if (!in.number(pageFlags) || !in.text(page.address) || !in.text(page.location) || !in.text(page.title) ||
            !in.bytes(page.history))
            return fail(why, QStringLiteral("page %1 of %2 is cut short").arg(i + 1).arg(count));
        page.hiddenFromCloseAll = pageFlags & kHiddenFromCloseAllFlag;
        read.pages.append(std::move(page));
    }
    if (in.left() != 0)
        return fail(why, QStringLiteral("it holds more than its pages"));
    if (count == 0 ? active != 0 : active >= count)
        return fail(why, QStringLiteral("its active page %1 is not one of its %2 pages").arg(active + 1).arg(count));
    read.activePage = int(active);
    session = std::move(read);
    return true;
}

ReadResult read(const QString &path)
{
    ReadResult result;
    QFile file(path);
    switch (RegularFile::open(file, &result.problem)) {
    case RegularFile::Opened::Yes:
        break;
    case RegularFile::Opened::Missing:
        result.problem.clear();
        return result;
    case RegularFile::Opened::NotAFile:
    case RegularFile::Opened::Failed:
        result.status = ReadStatus::Unopenable;
        return result;
    }
    if (file.size() > kMaxFileSize) {
        result.status = ReadStatus::Damaged;
        result.problem = QStringLiteral("it is larger than any session (%1 bytes)").arg(file.size());
        return result;
    }
    const QByteArray data = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        result.status = ReadStatus::Unopenable;
        result.problem = file.errorString();
        return result;
    }
    result.status = decode(data, result.session, &result.problem) ? ReadStatus::Read : ReadStatus::Damaged;
    return result;
}

bool write(const QString &path, const Session &session, QString *why)
{
    return writeEncoded(path, encode(session), why);
}

bool writeEncoded(const QString &path, const QByteArray &data, QString *why)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(why, file.errorString());
    if (file.write(data) != data.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return fail(why, error);
    }
    if (!file.commit())
        return fail(why, file.errorString());
    return true;
}

QByteArray packHistory(const QByteArray &engineHistory)
{
    return engineHistory.isEmpty() ? QByteArray() : qCompress(engineHistory, kPackLevel);
}

QByteArray unpackHistory(const QByteArray &packed)
{
    // qCompress starts with the unpacked size; a damaged one must not ask for gigabytes.
    if (packed.size() < 4 || unpackedSize(packed) > kMaxUnpackedHistory)
        return {};
    return qUncompress(packed);
}

} // namespace SessionFile
