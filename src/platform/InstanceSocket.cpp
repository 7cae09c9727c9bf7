/*
 * Locates and uses the per-profile local socket with plain POSIX calls. path() prepares a private
 * folder and names the socket after a hash of the profile. A second start calls handOff(), which
 * connects, sends a length-prefixed encode() message and waits for the takenReply() bytes.
 * decode() parses that message through MessageReader, which bounds every length by the bytes still
 * unread.
 */
#include "InstanceSocket.h"

#include "AppFolders.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace InstanceSocket {

namespace {

const QByteArray kMagic = QByteArrayLiteral("browser-tavex open 1");
const QByteArray kTaken = QByteArrayLiteral("taken");

// A folder only this user owns and can enter, made if missing.
bool privateFolder(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    // EEXIST is accepted so an existing folder is reused, but that folder may belong to someone
    // else or be a link, hence the checks that follow.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    // lstat, not stat, so a symbolic link placed at the path is refused rather than followed; the
    // folder must be a real directory owned by this user.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int ready;
    // poll is restarted when a signal interrupts it; a timeout (0 ready) or an error gives false.
    do
        ready = ::poll(&p, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && (p.revents & events);
}

// A socket connected to socketPath, or -1 when nothing listens there.
int connectTo(const QString &socketPath)
{
    const QByteArray native = QFile::encodeName(socketPath);
    // The path must leave room for the terminating zero in sun_path, which the zero-initialised
    // address below supplies.
    if (socketPath.isEmpty() || native.size() >= int(sizeof(sockaddr_un::sun_path)))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QString path()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::tempPath() + QStringLiteral("/browser-tavex-%1").arg(::getuid());
    else
        base += QStringLiteral("/browser-tavex");
    if (!privateFolder(base))
        return {};
    // Different data folders or BROWSER_TAVEX_HOME values give different sockets, so each profile
    // gets its own running program.
    const QByteArray profile =
        (AppFolders::dataFolder() + QLatin1Char('\n') + qEnvironmentVariable("BROWSER_TAVEX_HOME")).toUtf8();
    // 16 hex digits of the SHA-256 keep the file name short enough for sun_path while still
    // keeping profiles apart.
    const QByteArray key = QCryptographicHash::hash(profile, QCryptographicHash::Sha256).toHex().left(16);
    const QString socket = base + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".socket");
    // sockaddr_un holds at most 107 bytes of path.
    return QFile::encodeName(socket).size() < int(sizeof(sockaddr_un::sun_path)) ? socket : QString();
}

QByteArray takenReply()
{
    return kTaken;
}

QByteArray encode(const QString &workingFolder, const QStringList &documents)
{
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    // The stream version is fixed so the layout stays the one MessageReader parses: big-endian
    // 32-bit lengths and UTF-16 strings.
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << workingFolder << documents;
    return message;
}

namespace {

// Reads what QDataStream wrote, by hand: its own readers size their
// buffers by the counts in the message before checking them against it,
// and a count of two billion then asks for tens of gigabytes.
class MessageReader
{
public:
    // Holds a reference to the message, so the reader must not outlive it.
    explicit MessageReader(const QByteArray &message)
        : m_data(message)
    {
    }

    bool atEnd() const { return m_at == m_data.size(); }

    bool count(quint32 *value)
    {
        if (m_data.size() - m_at < 4)
            return false;
        *value = qFromBigEndian<quint32>(m_data.constData() + m_at);
        m_at += 4;
        return true;
    }

    bool bytes(QByteArray *value)
    {
        quint32 size = 0;
        // 0xFFFFFFFF is QDataStream's null byte array; it is refused, as is any length past the
        // bytes left.
        if (!count(&size) || size == 0xFFFFFFFF || size > quint32(m_data.size() - m_at))
            return false;
        *value = m_data.mid(m_at, size);
        m_at += size;
        return true;
    }

    bool text(QString *value)
    {
        quint32 size = 0;
        if (!count(&size))
            return false;
        if (size == 0xFFFFFFFF) { // a null string
            *value = QString();
            return true;
        }
        // The length counts bytes of UTF-16, two per character, so an odd length cannot be a
        // string.
        if (size % 2 != 0 || size > quint32(m_data.size() - m_at))
            return false;
        value->resize(qsizetype(size / 2));
        for (qsizetype i = 0; i < value->size(); ++i)
            (*value)[i] = QChar(qFromBigEndian<quint16>(m_data.constData() + m_at + 2 * i));
        m_at += size;
        return true;
    }

    bool texts(QStringList *values)
    {
        quint32 number = 0;
        // Every string takes at least its four-byte length.
        if (!count(&number) || number > quint32(m_data.size() - m_at) / 4)
            return false;
        values->clear();
        // The bound above keeps this small: with 100 bytes left after the count, number is at most
        // 25.
        values->reserve(qsizetype(number));
        for (quint32 n = 0; n < number; ++n) {
            QString value;
            if (!text(&value))
                return false;
            values->append(value);
        }
        return true;
    }

private:
    const QByteArray &m_data;
    qsizetype m_at = 0;
};

} // namespace

bool decode(const QByteArray &message, QString *workingFolder, QStringList *documents)
{
    if (message.size() > kMaxMessage)
        return false;
    MessageReader in(message);
    QByteArray magic;
    // atEnd() makes any trailing bytes after the documents a malformed message.
    return in.bytes(&magic) && magic == kMagic && in.text(workingFolder) && in.texts(documents) && in.atEnd();
}

HandOff handOff(const QString &socketPath, const QString &workingFolder, const QStringList &documents, int timeoutMs)
{
    const int fd = connectTo(socketPath);
    if (fd < 0)
        return HandOff::NoProgram; // no socket, or one nobody listens on any more
    // A length, then the message; the program answers "taken".
    const QByteArray message = encode(workingFolder, documents);
    // Example: a 200-byte message goes out as the bytes 00 00 00 C8 followed by its 200 bytes.
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(message.size()), frame.data());
    frame += message;
    qsizetype sent = 0;
    while (sent < frame.size()) {
        if (!waitFor(fd, POLLOUT, timeoutMs))
            break;
        // MSG_NOSIGNAL turns a peer that closed mid-send into an error return instead of a SIGPIPE
        // that would end this process.
        const ssize_t n = ::send(fd, frame.constData() + sent, size_t(frame.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += n;
    }
    QByteArray answer;
    // Waits for an answer only when the whole frame went out, and stops once as many bytes as
    // kTaken holds have arrived or a wait times out.
    while (sent == frame.size() && answer.size() < kTaken.size() && waitFor(fd, POLLIN, timeoutMs)) {
        char buffer[16];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buffer, n);
    }
    ::close(fd);
    // Anything short of those bytes, including silence or a closed connection, counts as Failed
    // rather than NoProgram.
    return answer.startsWith(kTaken) ? HandOff::Taken : HandOff::Failed;
}

bool isListening(const QString &socketPath)
{
    const int fd = connectTo(socketPath);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

long peerUserId(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // SO_PEERCRED gives the credentials the peer had when it connected.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return long(credentials.uid);
}

} // namespace InstanceSocket
