#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

Opened refuse(Opened status, QString *why, const QString &text)
{
    if (why)
        *why = text;
    return status;
}

QString notAFile(const QString &name)
{
    return QStringLiteral("%1 is not a file").arg(QDir::toNativeSeparators(name));
}

} // namespace

Opened open(QFile &file, QString *why)
{
    const QString name = file.fileName();
    // Looked at first so that a device is not even opened; but what is there
    // may change before the open, so the open itself never waits either.
    const QFileInfo info(name);
    if (info.exists() && !info.isFile())
        return refuse(Opened::NotAFile, why, notAFile(name));
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        return refuse(
            error == ENOENT ? Opened::Missing : Opened::Failed, why,
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(name), QString::fromLocal8Bit(std::strerror(error))));
    }
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return refuse(Opened::NotAFile, why, notAFile(name));
    }
    // Reads of a regular file never wait anyway; the descriptor is left as a plain one.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(Opened::Failed, why,
                      QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(name), file.errorString()));
    }
    return Opened::Yes;
}

} // namespace RegularFile
