#include "DefaultBrowser.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace DefaultBrowser {

namespace {

const QString kSection = QStringLiteral("[Default Applications]");

QStringList currentDesktops()
{
    QStringList desktops;
    for (const QString &name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << name.toLower();
    return desktops;
}

// The association files, in the order the desktop looks them up.
QStringList lookupOrder()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << data + QStringLiteral("/applications");
    QStringList files;
    for (const QString &folder : folders) {
        for (const QString &desktop : currentDesktops())
            files << folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
    }
    return files;
}

// The file's lines; none for a missing file. *why says why a file that is
// there could not be read, so that one is never written over unread.
//
// Split at LF only, as the desktop's own reader does: a CR before the LF,
// or a lone one inside a line, stays part of its line, and the last piece
// is what follows the last LF. Read as Latin-1, one character a byte, and
// written back the same way, joined by LF: every line not changed comes
// back byte for byte, whatever its encoding or line end.
QStringList readLines(const QString &path, QString *why = nullptr)
{
    QFile file(path);
    QString problem;
    switch (RegularFile::open(file, &problem)) {
    case RegularFile::Opened::Yes:
        break;
    case RegularFile::Opened::Missing:
        return {};
    case RegularFile::Opened::NotAFile:
    case RegularFile::Opened::Failed:
        if (why)
            *why = problem;
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (why)
            *why = file.errorString();
        return {};
    }
    return QString::fromLatin1(bytes).split(QLatin1Char('\n'));
}

// The value of key in [Default Applications], null when it has none.
QString valueIn(const QStringList &lines, const QString &key)
{
    bool inSection = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inSection = line == kSection;
        else if (inSection && line.section(QLatin1Char('='), 0, 0).trimmed() == key && line.contains(QLatin1Char('=')))
            return line.section(QLatin1Char('='), 1).trimmed();
    }
    return {};
}

// lines with ours first for every web type in [Default Applications]. A
// changed line keeps its CR; new lines end as the file's first line does.
QStringList withUsFirst(QStringList lines)
{
    const QString eol =
        lines.size() > 1 && lines.first().endsWith(QLatin1Char('\r')) ? QStringLiteral("\r") : QString();
    qsizetype section = -1, sectionEnd = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (!line.startsWith(QLatin1Char('[')))
            continue;
        if (section >= 0) {
            sectionEnd = i;
            break;
        }
        if (line == kSection)
            section = i;
    }
    // Whether a line goes after the file's last piece, which then needs its LF.
    bool atEnd = false;
    const auto endLastLine = [&] {
        if (!lines.last().isEmpty() && !lines.last().endsWith(QLatin1Char('\r')))
            lines.last() += eol;
    };
    if (section < 0) {
        // After everything, blank lines at the end included.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast(); // the place after the last LF
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) {
            endLastLine();
            lines << eol;
        }
        lines << kSection + eol;
        section = lines.size() - 1;
        sectionEnd = lines.size();
        atEnd = true;
    }
    // New lines go after the section's last line that is not blank.
    qsizetype insertAt = sectionEnd;
    while (insertAt > section + 1 && lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    for (const QString &type : webTypes()) {
        QStringList handlers{desktopId()};
        qsizetype at = -1;
        for (qsizetype i = section + 1; i < sectionEnd; ++i) {
            const QString line = lines.at(i).trimmed();
            if (line.contains(QLatin1Char('=')) && line.section(QLatin1Char('='), 0, 0).trimmed() == type) {
                at = i;
                for (const QString &other :
                     line.section(QLatin1Char('='), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    if (!handlers.contains(other.trimmed()))
                        handlers << other.trimmed();
                break;
            }
        }
        const QString line = type + QLatin1Char('=') + handlers.join(QLatin1Char(';')) + QLatin1Char(';');
        if (at >= 0) {
            const bool hadCr = lines.at(at).endsWith(QLatin1Char('\r'));
            if (lines.at(at).trimmed() != line)
                lines[at] = hadCr ? line + QLatin1Char('\r') : line;
        } else {
            if (insertAt == lines.size() && !atEnd) {
                endLastLine();
                atEnd = true;
            }
            lines.insert(insertAt, line + eol);
            ++insertAt;
            ++sectionEnd;
        }
    }
    if (atEnd)
        lines << QString();
    return lines;
}

QString writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
    file.write(contents);
    if (!file.commit())
        return QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
    return {};
}

bool entryInstalled()
{
    return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId()).isEmpty();
}

QString writeEntry(const QString &executable)
{
    QString quoted = executable;
    for (const char *special : {"\\", "\"", "`", "$"})
        quoted.replace(QLatin1String(special), QLatin1Char('\\') + QLatin1String(special));
    const QStringList entry = {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Browser Tavex"),
        QStringLiteral("GenericName=Web Browser"),
        QStringLiteral("Exec=\"%1\" %U").arg(quoted),
        QStringLiteral("Icon=browser-tavex"),
        QStringLiteral("Categories=Network;WebBrowser;"),
        QStringLiteral("MimeType=") + webTypes().join(QLatin1Char(';')) + QLatin1Char(';'),
        QStringLiteral("NoDisplay=true"),
    };
    return writeFile(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QLatin1Char('/') +
                         desktopId(),
                     entry.join(QLatin1Char('\n')).toUtf8() + '\n');
}

} // namespace

QString desktopId()
{
    return QStringLiteral("browser-tavex.desktop");
}

QStringList webTypes()
{
    return {QStringLiteral("x-scheme-handler/http"), QStringLiteral("x-scheme-handler/https"),
            QStringLiteral("text/html"), QStringLiteral("application/xhtml+xml")};
}

QString defaultFor(const QString &type)
{
    for (const QString &file : lookupOrder()) {
        const QString value = valueIn(readLines(file), type);
        if (!value.isNull())
            return value.section(QLatin1Char(';'), 0, 0).trimmed();
    }
    return {};
}

bool isDefault()
{
    for (const QString &type : webTypes())
        if (defaultFor(type) != desktopId())
            return false;
    return true;
}

QString makeDefault(const QString &executable)
{
    if (!entryInstalled())
        if (const QString problem = writeEntry(executable); !problem.isEmpty())
            return problem;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QStringList files{config + QStringLiteral("/mimeapps.list")};
    // A desktop's own file comes first in the lookup: where it names a
    // handler for a web type, it must name us too.
    for (const QString &desktop : currentDesktops()) {
        const QString own = config + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        const QStringList lines = readLines(own);
        for (const QString &type : webTypes())
            if (!valueIn(lines, type).isNull()) {
                files.prepend(own);
                break;
            }
    }
    for (const QString &file : files) {
        QString why;
        const QStringList lines = readLines(file, &why);
        if (!why.isEmpty())
            return QStringLiteral("%1 cannot be read (%2), so it is left as it is.").arg(file, why);
        if (const QString problem = writeFile(file, withUsFirst(lines).join(QLatin1Char('\n')).toLatin1());
            !problem.isEmpty())
            return problem;
    }
    return {};
}

} // namespace DefaultBrowser
