/*
 * Decodes bytes as UTF-8 when valid, else as Windows-1252, or as Latin-1 where no Windows-1252
 * codec exists.
 */
#include "CodePage.h"

#include <QStringDecoder>

namespace CodePage {

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace CodePage
