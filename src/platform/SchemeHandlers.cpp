#include "SchemeHandlers.h"

#include "DefaultBrowser.h"
#include "ProfileFile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace SchemeHandlers {

namespace {

const QString kEntry = QStringLiteral("Desktop Entry");
constexpr int kMaxNameLength = 64;

// An entry's Name as one short line of plain text.
QString shownName(QString name, const QString &desktopId)
{
    static const QRegularExpression controls(QStringLiteral("[\\p{Cc}\\p{Cf}\\p{Zl}\\p{Zp}]+"));
    name = name.replace(controls, QStringLiteral(" ")).simplified();
    if (name.size() > kMaxNameLength)
        name = name.left(kMaxNameLength - 1) + QChar(0x2026);
    return name.isEmpty() ? desktopId : name;
}

} // namespace

bool isPlainScheme(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]{0,31}$"));
    return scheme.match(text).hasMatch();
}

std::optional<Handler> handlerFor(const QString &scheme)
{
    if (!isPlainScheme(scheme))
        return std::nullopt;
    const QString id = DefaultBrowser::defaultFor(QStringLiteral("x-scheme-handler/") + scheme.toLower());
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || !id.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    if (path.isEmpty())
        return std::nullopt;
    const ProfileFile entry(path);
    const auto isTrue = [&entry](const char *key) {
        return entry.readString(kEntry, QString::fromLatin1(key)).trimmed().compare(QLatin1String("true")) == 0;
    };
    if (isTrue("Hidden"))
        return std::nullopt;
    const QString tryExec = entry.readString(kEntry, QStringLiteral("TryExec")).trimmed();
    if (!tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty())
        return std::nullopt;
    const QStringList command = QProcess::splitCommand(entry.readString(kEntry, QStringLiteral("Exec")));
    if (command.isEmpty())
        return std::nullopt;
    return Handler{id, shownName(entry.readString(kEntry, QStringLiteral("Name")), id), command};
}

QStringList commandLine(const Handler &handler, const QUrl &url)
{
    const QString link = url.toString(QUrl::FullyEncoded);
    QStringList words;
    bool placed = false;
    for (const QString &word : handler.command) {
        if (word == QLatin1String("%u") || word == QLatin1String("%U")) {
            if (!placed)
                words << link;
            placed = true;
            continue;
        }
        // Inside a word only "%%" stays, as "%": the file, icon, name and
        // entry codes are left out.
        QString kept;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word.at(i) != QLatin1Char('%')) {
                kept += word.at(i);
            } else if (i + 1 < word.size()) {
                if (word.at(++i) == QLatin1Char('%'))
                    kept += QLatin1Char('%');
            }
        }
        if (!kept.isEmpty())
            words << kept;
    }
    if (!placed)
        words << link;
    return words;
}

bool start(const Handler &handler, const QUrl &url)
{
    const QStringList words = commandLine(handler, url);
    return !words.isEmpty() && QProcess::startDetached(words.constFirst(), words.mid(1));
}

} // namespace SchemeHandlers
