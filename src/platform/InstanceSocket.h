#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// The per-user local socket a running program listens on, so that a second
// start hands it its documents instead of opening a second window. One
// socket per profile (data folder), in a folder only the user can enter.
namespace InstanceSocket {

// The socket's path: $XDG_RUNTIME_DIR/browser-tavex/<profile>.socket, or a
// folder of the user's own under the temporary folder. Makes the folder
// (mode 0700); empty when no such folder can be had safely.
QString path();

// What a second start sends: the folder it was started in, then its
// documents. Read back by decode(); false for anything malformed.
QByteArray encode(const QString &workingFolder, const QStringList &documents);
bool decode(const QByteArray &message, QString *workingFolder, QStringList *documents);
// The running program's answer once it has the documents.
QByteArray takenReply();
// Messages longer than this are refused unread.
constexpr qint64 kMaxMessage = 1 << 20;

enum class HandOff {
    Taken,     // a running program has the documents
    NoProgram, // nothing listens there (no socket, or a stale one)
    Failed,    // something listens but did not take them
};
// Sends the documents to the program listening at socketPath and waits up to
// timeoutMs for its answer. Plain sockets: this runs before any Qt
// application object exists.
HandOff handOff(const QString &socketPath, const QString &workingFolder, const QStringList &documents,
                int timeoutMs = 5000);

// Whether a program listens at socketPath (a socket file nobody answers on
// is a crashed program's).
bool isListening(const QString &socketPath);

// The user id of the process at the other end of a connected local socket,
// or -1 when the system does not say.
long peerUserId(qintptr socketDescriptor);

} // namespace InstanceSocket
