#include "IniFile.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Lines longer than this are not ini lines; they are skipped, not read whole.
constexpr qint64 kMaxLineBytes = 64 * 1024;

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder latin(QStringConverter::Latin1);
    // Windows-1252 where the codec exists; Latin-1 is its closest fallback.
    QStringDecoder cp1252("windows-1252");
    return cp1252.isValid() ? cp1252.decode(bytes) : latin.decode(bytes);
}

} // namespace

namespace IniFile {

QString readString(const QString &fileName, const QString &section, const QString &key, const QString &fallback)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    bool inSection = false;
    while (!file.atEnd()) {
        QByteArray raw = file.readLine(kMaxLineBytes);
        if (raw.size() >= kMaxLineBytes && !raw.endsWith('\n')) {
            while (!file.atEnd() && !file.readLine(kMaxLineBytes).endsWith('\n')) {
            }
            continue;
        }
        const QString line = decode(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            inSection = close > 0 && line.mid(1, close - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 &&
            ((value.startsWith('"') && value.endsWith('"')) || (value.startsWith('\'') && value.endsWith('\''))))
            value = value.mid(1, value.size() - 2);
        return value.left(kMaxValueLength);
    }
    return fallback;
}

} // namespace IniFile
