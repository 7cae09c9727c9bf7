#include "FreeFileName.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Splits a file name into the part a number follows and the extension it
// goes before (with its dot).
std::pair<QString, QString> stemAndExtension(const QString &name)
{
    int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) // no extension, or a hidden file's name
        return {name, QString()};
    const int tar = name.lastIndexOf(QLatin1String(".tar."), -1, Qt::CaseInsensitive);
    if (tar > 0 && tar + 4 == dot)
        dot = tar;
    return {name.left(dot), name.mid(dot)};
}

} // namespace

QString freeFileName(const QString &path, const std::function<bool(const QString &)> &taken)
{
    const auto held = [&taken](const QString &candidate) {
        return taken ? taken(candidate) : QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink();
    };
    if (!held(path))
        return path;
    const QFileInfo info(path);
    const QDir folder = info.dir();
    const auto [stem, extension] = stemAndExtension(info.fileName());
    for (int n = 2;; ++n) {
        const QString candidate = folder.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension));
        if (!held(candidate))
            return candidate;
    }
}
