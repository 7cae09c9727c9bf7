#include "SingleInstance.h"

#include "platform/InstanceSocket.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <utility>

#include <unistd.h>

namespace {

// A start that connects and then says nothing is dropped after this long.
constexpr int kPatienceMs = 5000;

} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    // No socket options: with them Qt binds elsewhere and renames the socket
    // into place, over one that another program listens on. The folder is
    // the user's alone, and the socket is made so too once bound.
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

bool SingleInstance::listen(const QString &socketPath)
{
    if (socketPath.isEmpty())
        return false;
    if (!m_server->listen(socketPath)) {
        // Only a socket nobody answers on (left by a program that crashed)
        // is replaced: one that answers is a program started meanwhile.
        if (InstanceSocket::isListening(socketPath))
            return false;
        QLocalServer::removeServer(socketPath);
        if (!m_server->listen(socketPath))
            return false;
    }
    QFile::setPermissions(socketPath, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

QString SingleInstance::socketPath() const
{
    return m_server->fullServerName();
}

void SingleInstance::setReady()
{
    m_ready = true;
    const QList<QStringList> held = std::exchange(m_held, {});
    for (const QStringList &documents : held)
        emit documentsReceived(documents);
}

QStringList SingleInstance::resolved(const QString &workingFolder, const QStringList &documents)
{
    QStringList whole;
    const QDir folder(workingFolder);
    for (const QString &document : documents)
        whole << (document.contains(QLatin1String("://")) || QDir::isAbsolutePath(document) || workingFolder.isEmpty()
                      ? document
                      : QDir::cleanPath(folder.absoluteFilePath(document)));
    return whole;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket's folder is the user's own; the peer's id makes sure.
        if (InstanceSocket::peerUserId(socket->socketDescriptor()) != long(::getuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QTimer::singleShot(kPatienceMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < 4)
        return;
    uchar length[4];
    socket->peek(reinterpret_cast<char *>(length), 4);
    const quint32 size = qFromBigEndian<quint32>(length);
    if (size > InstanceSocket::kMaxMessage) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + qint64(size))
        return;
    socket->skip(4);
    QString workingFolder;
    QStringList documents;
    if (!InstanceSocket::decode(socket->read(size), &workingFolder, &documents)) {
        socket->abort();
        return;
    }
    socket->write(InstanceSocket::takenReply());
    socket->flush();
    socket->disconnectFromServer();
    if (m_ready)
        emit documentsReceived(resolved(workingFolder, documents));
    else
        m_held << resolved(workingFolder, documents);
}
