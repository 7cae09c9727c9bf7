// Feeds arbitrary bytes to the session file reader, as they are and under a
// checksum that fits them (so the reader gets past the checksum and meets
// every length and count): whatever it accepts must write and read back as
// the same session, and fit the writer's bounds keeping every page. Also
// the history unpacker, which must never trust the size a packed list
// claims, and the check every back/forward list passes before the engine
// reads it (the bytes as they are, and each list a session holds).
#include "host/HistoryStream.h"
#include "platform/SessionFile.h"

#include <QtEndian>

#include <cstdint>

namespace {

// A list the check passes cuts to its current entry, which passes it too;
// any other has no current entry to give.
void checkList(const QByteArray &list)
{
    const QByteArray one = HistoryStream::currentEntryOnly(list);
    if (!HistoryStream::check(list)) {
        if (!one.isEmpty())
            __builtin_trap(); // an entry taken from a list that is not whole
        return;
    }
    if (!HistoryStream::check(one) || one.size() > list.size() || qFromBigEndian<qint32>(one.constData() + 4) != 1)
        __builtin_trap(); // the current entry alone is not a whole list of one
}

void roundTrip(const QByteArray &bytes)
{
    Session session;
    if (!SessionFile::decode(bytes, session))
        return;
    Session again;
    if (!SessionFile::decode(SessionFile::encode(session), again) || !(again == session))
        __builtin_trap(); // a session read does not write back as itself
    for (const SessionPage &page : std::as_const(session.pages))
        checkList(SessionFile::unpackHistory(page.history));
    const Session fitted = SessionFile::fitted(session);
    if (fitted.pages.size() != session.pages.size() || fitted.activePage != session.activePage)
        __builtin_trap(); // a page lost to the writer's bounds
    for (qsizetype i = 0; i < fitted.pages.size(); ++i) {
        const QByteArray &kept = fitted.pages.at(i).history;
        if (!kept.isEmpty() &&
            (kept != session.pages.at(i).history || SessionFile::unpackedSize(kept) > SessionFile::kMaxPageHistory))
            __builtin_trap(); // a list over the page limit written
    }
    if (!SessionFile::decode(SessionFile::encode(fitted), again))
        __builtin_trap(); // the writer wrote what the reader refuses
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    roundTrip(bytes);
    QByteArray sealed = QByteArrayLiteral("TAVEXSES") + bytes;
    char crc[4];
    qToLittleEndian(SessionFile::checksum(sealed), crc);
    roundTrip(sealed.append(crc, 4));
    SessionFile::unpackHistory(bytes);
    checkList(bytes);
    return 0;
}
