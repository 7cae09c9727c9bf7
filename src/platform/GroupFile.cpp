#include "GroupFile.h"

#include "CodePage.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace GroupFile {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QStringList splitLines(const QByteArray &bytes)
{
    const QString text = CodePage::decode(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QStringList entries(const QStringList &lines)
{
    QStringList locations;
    for (const QString &line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0)
            locations << line.mid(equals + 1);
    }
    return locations;
}

QStringList linesFor(const QStringList &pageLocations)
{
    QStringList lines;
    for (qsizetype i = 0; i < pageLocations.size(); ++i)
        if (!pageLocations.at(i).isEmpty())
            lines << QStringLiteral("blank%1=%2").arg(i + 1).arg(pageLocations.at(i));
    return lines;
}

QByteArray bytesOf(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QStringList readLines(const QString &fileName)
{
    // A folder, or a pipe that would keep the reader waiting, is no group.
    QFile file(fileName);
    if (QString why; RegularFile::open(file, &why) != RegularFile::Opened::Yes)
        throw Error(why);
    if (file.size() > kMaxFileSize)
        throw Error(QStringLiteral("%1 is too large for a group file").arg(fileName));
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    if (bytes.size() > kMaxFileSize)
        throw Error(QStringLiteral("%1 is too large for a group file").arg(fileName));
    return splitLines(bytes);
}

void writeLines(const QString &fileName, const QStringList &lines)
{
    QSaveFile file(fileName);
    const QByteArray bytes = bytesOf(lines);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
}

} // namespace GroupFile
