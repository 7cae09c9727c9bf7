/*
 * Writes one HTML page into the temporary folder. If the file cannot be opened, nothing is written
 * but the path is still returned. The title and body are inserted without escaping.
 */
#include "PageFolder.h"

#include <QFile>

QString PageFolder::write(const QString &name, const QString &title, const QString &body)
{
    const QString file = m_dir.filePath(name);
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                 "<body>%2</body></html>")
                      .arg(title, body)
                      .toUtf8());
    return file;
}
