#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary folder of small web pages for tests to open.
class PageFolder
{
public:
    // Writes <name> holding an HTML page with this title and body; returns its path.
    QString write(const QString &name, const QString &title, const QString &body = QStringLiteral("<p>page</p>"));
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
