#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One open page as the session file keeps it.
struct SessionPage
{
    QString address;  // where the page is now
    QString location; // the file path or address it was opened from, if any
    QString title;
    // The engine's own back/forward list, packed with SessionFile::packHistory.
    QByteArray history;
    bool hiddenFromCloseAll = false;

    bool operator==(const SessionPage &) const = default;
};

// The open pages of a run, and whether that run was still going when this
// was written.
struct Session
{
    QList<SessionPage> pages;
    int activePage = 0;
    // True in every write while the program runs; a normal close writes false.
    // A file still saying true at start means that run ended uncleanly.
    bool running = false;

    bool operator==(const Session &) const = default;
};

// The session file: a small binary file with a version, a checksum and
// every length checked before it is used, so a damaged or foreign file is
// reported, never half-read. Writes go through a temporary file and a
// rename: the file on disk is always a whole session, the old or the new.
namespace SessionFile {

constexpr quint32 kVersion = 1;
// Bounds the reader holds a file to, far above any real session.
constexpr qint64 kMaxFileSize = 256 * 1024 * 1024;
constexpr int kMaxPages = 100000;
// One page's unpacked back/forward list, as the reader takes it.
constexpr qint64 kMaxUnpackedHistory = 64 * 1024 * 1024;

// Bounds the writer keeps to, well within the reader's, so that what one
// page does (pushing large states into its list, say) can neither make the
// file unreadable nor cost the other pages theirs. See fitted().
//
// One page's unpacked list: a longer one is cut to its current entry
// before it is packed (PageHistory::save), or left out.
constexpr qint64 kMaxPageHistory = 4 * 1024 * 1024;
// The whole file.
constexpr qint64 kMaxWrittenSize = 32 * 1024 * 1024;
// A page's title as the file keeps it.
constexpr int kMaxTitleLength = 4096;
static_assert(kMaxPageHistory < kMaxUnpackedHistory && kMaxWrittenSize < kMaxFileSize);

// $XDG_DATA_HOME/browser-tavex/session
QString defaultPath();

QByteArray encode(const Session &session);
// The session within the writer's bounds: every list over kMaxPageHistory
// packed or unpacked is left out, and while the file would be larger than
// kMaxWrittenSize the largest lists go, one page at a time. Those pages come
// back from their addresses; every page is kept (only past the reader's own
// bounds, which no real session comes near, do the largest pages but the
// active one go). *left says how many pages lost their lists.
Session fitted(Session session, int *left = nullptr);
// The unpacked size a packed list claims.
qint64 unpackedSize(const QByteArray &packed);
// The CRC-32 that ends a file, over everything before it.
quint32 checksum(const QByteArray &body);
// False, with why, for anything that is not a whole session of this version.
bool decode(const QByteArray &data, Session &session, QString *why = nullptr);

enum class ReadStatus { Missing, Read, Damaged, Unopenable };
struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    Session session;
    QString problem; // why it is damaged or could not be opened
};
ReadResult read(const QString &path);

// False, with why, when the session did not reach the disk; the file is
// then as it was.
bool write(const QString &path, const Session &session, QString *why = nullptr);
// The same with the session already encoded.
bool writeEncoded(const QString &path, const QByteArray &encoded, QString *why = nullptr);

// A page's history as the file keeps it (compressed: the engine's lists are
// mostly repeated text), and back. unpackHistory answers an empty array for
// anything packHistory did not make.
QByteArray packHistory(const QByteArray &engineHistory);
QByteArray unpackHistory(const QByteArray &packed);

} // namespace SessionFile
