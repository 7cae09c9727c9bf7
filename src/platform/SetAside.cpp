/*
 * Builds a timestamped name beside the file and adds "-2", "-3", ... until no file has it, then
 * renames the file to that name.
 */
#include "SetAside.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

QString setAside(const QString &file)
{
    const QString stem = file + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    return QFile::rename(file, aside) ? aside : QString();
}
