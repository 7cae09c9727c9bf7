// Feeds arbitrary bytes to the session file reader, as they are and under a
// checksum that fits them (so the reader gets past the checksum and meets
// every length and count): whatever it accepts must write and read back as
// the same session. Also the history unpacker, which must never trust the
// size a packed list claims.
#include "platform/SessionFile.h"

#include <QtEndian>

#include <cstdint>

namespace {

void roundTrip(const QByteArray &bytes)
{
    Session session;
    if (!SessionFile::decode(bytes, session))
        return;
    Session again;
    if (!SessionFile::decode(SessionFile::encode(session), again) || !(again == session))
        __builtin_trap(); // a session read does not write back as itself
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
    return 0;
}
