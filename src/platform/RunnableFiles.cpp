#include "RunnableFiles.h"

#include <QCoreApplication>
#include <QFile>

namespace RunnableFiles {

QString kindOf(const QString &fileName)
{
    struct Kind
    {
        const char *extension;
        const char *words;
    };
    static constexpr Kind kinds[] = {
        {"desktop", QT_TRANSLATE_NOOP("RunnableFiles", "a desktop launcher")},
        {"sh", QT_TRANSLATE_NOOP("RunnableFiles", "a shell script")},
        {"py", QT_TRANSLATE_NOOP("RunnableFiles", "a Python script")},
        {"appimage", QT_TRANSLATE_NOOP("RunnableFiles", "an AppImage program")},
        {"jar", QT_TRANSLATE_NOOP("RunnableFiles", "a Java program")},
        {"exe", QT_TRANSLATE_NOOP("RunnableFiles", "a Windows program")},
        {"bat", QT_TRANSLATE_NOOP("RunnableFiles", "a Windows batch script")},
        {"lnk", QT_TRANSLATE_NOOP("RunnableFiles", "a Windows shortcut")},
        {"url", QT_TRANSLATE_NOOP("RunnableFiles", "an Internet shortcut")},
    };
    // Dots and spaces at the end are no extension: Windows drops them when
    // the file is copied there, and the desktop types the file by its
    // content when the name has no extension it knows ("evil.desktop.").
    QStringView name(fileName);
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace()))
        name.chop(1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QStringView extension = name.mid(dot + 1);
    for (const Kind &kind : kinds)
        if (extension.compare(QLatin1String(kind.extension), Qt::CaseInsensitive) == 0)
            return QCoreApplication::translate("RunnableFiles", kind.words);
    return {};
}

bool removeExecuteBits(const QString &path)
{
    constexpr QFile::Permissions execute = QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    const QFile::Permissions permissions = QFile::permissions(path);
    if (!(permissions & execute))
        return true;
    return QFile::setPermissions(path, permissions & ~execute);
}

} // namespace RunnableFiles
