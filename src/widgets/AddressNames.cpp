/*
 * Classifies the text in an address box. It maps special-folder names to numbers and those numbers
 * to folders that exist on this desktop, picks an icon key from the text's extension, and puts a
 * default protocol in front of text that names none. The functions keep no state; they share only
 * the name table, and GetUrlWithProtocol relies on SpecialFolderId.
 */
#include "AddressNames.h"

#include "platform/ShellNamespace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <utility>

namespace AddressNames {

namespace {

// Names are stored in upper case because SpecialFolderId upper-cases its input before comparing.
// The numbers are not contiguous: 12 to 15 do not appear.
const std::array<std::pair<const char *, int>, 24> kSpecialFolders{{
    {"DESKTOP", 0},
    {"INTERNET", 1},
    {"PROGRAMS", 2},
    {"CONTROL PANEL", 3},
    {"PRINTERS", 4},
    {"MY DOCUMENTS", 5},
    {"FAVORITES", 6},
    {"STARTUP", 7},
    {"RECENT", 8},
    {"SENDTO", 9},
    {"RECYCLE BIN", 10},
    {"STARTMENU", 11},
    {"DESKTOP DIRECTORY", 16},
    {"MY COMPUTER", 17},
    {"NETWORK NEIGHBORHOOD", 18},
    {"NETHOOD", 19},
    {"FONTS", 20},
    {"TEMPLATES", 21},
    {"START MENU", 22},
    {"COMMON PROGRAMS", 23},
    {"COMMON STARTUP", 24},
    {"COMMON DESKTOP", 25},
    {"APPDATA", 26},
    {"PRINTHOOD", 27},
}};

QString writable(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}

// Several numbers can give one folder; for example 2, 11 and 22 all give the applications
// location. The path may not exist, so SpecialFolderPath checks it.
QString candidatePath(int id)
{
    switch (id) {
    case 0:
    case 16:
        return writable(QStandardPaths::DesktopLocation);
    case 2:
    case 11:
    case 22:
        return writable(QStandardPaths::ApplicationsLocation);
    case 5:
        return writable(QStandardPaths::DocumentsLocation);
    case 6:
        return ShellNamespace::favoritesFolder();
    case 7:
        return writable(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    case 10:
        return writable(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    case 17:
        return QDir::rootPath();
    case 20:
        return writable(QStandardPaths::FontsLocation);
    case 23:
        return QStringLiteral("/usr/share/applications");
    case 24:
        return QStringLiteral("/etc/xdg/autostart");
    case 26:
        return writable(QStandardPaths::GenericDataLocation);
    default:
        // Internet, control panel, printers, recent, send-to, network,
        // templates, the common desktop: nothing on this desktop is a
        // folder of that kind.
        return {};
    }
}

// Only absolute paths and "~/" paths count, so a relative text such as "docs/a" still gets a
// protocol.
bool isLocalPath(const QString &text)
{
    return text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("~/"));
}

} // namespace

int SpecialFolderId(const QString &text)
{
    // For example, "  desktop " becomes "DESKTOP" and yields 0.
    const QString name = text.trimmed().toUpper();
    for (const auto &[folder, id] : kSpecialFolders)
        if (name == QLatin1String(folder))
            return id;
    return kNoSpecialFolder;
}

QString SpecialFolderPath(int id)
{
    const QString path = candidatePath(id);
    // Existence is checked on every call, so a folder removed later gives an empty string.
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

QString ExtensionIconKey(const QString &text)
{
    QString extension;
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    // For "C:\dir.x\file" the tail after the last dot is ".x\file", which holds a separator, so
    // the extension stays empty and the key is "*.htm".
    if (dot >= 0) {
        const QStringView tail = QStringView(text).mid(dot);
        if (!tail.contains(QLatin1Char('\\')) && !tail.contains(QLatin1Char('/')) && !tail.contains(QLatin1Char(':')))
            extension = tail.trimmed().toString().toLower();
    }
    // The test is containment, not equality, so ".docx" contains ".doc" and is returned as
    // ".docx". ".jpeg" needs its own entry because it does not contain ".jpg".
    for (const char *known : {".xml", ".txt", ".doc", ".bmp", ".zip", ".rar", ".jpg", ".gif", ".jpeg"})
        if (extension.contains(QLatin1String(known)))
            return extension;
    return QStringLiteral("*.htm");
}

QString GetUrlWithProtocol(const QString &text, const QString &defaultProtocol)
{
    const QString upper = text.toUpper();
    // A local path (existing folders among them) is this desktop's drive path.
    if (SpecialFolderId(upper) != kNoSpecialFolder || isLocalPath(text))
        return text;
    for (const char *named : {":\\", "FILE:", "FTP:", "HTTP", "ABOUT:"})
        if (upper.contains(QLatin1String(named)))
            return text;
    return defaultProtocol + text;
}

} // namespace AddressNames
