/*
 * Turns the program's arguments into a CommandLine. parse walks them once, sorting each into a
 * document, an option of this program, an option Qt takes for itself, or an error. It returns
 * early on help, version or an unknown option, and stops reading at "--webEngineArgs". usage and
 * version build the texts printed for the Help and Version actions. optionCount tells how many
 * leading arguments may be handed on to Qt, so that documents after "--" never reach it.
 */
#include "CommandLine.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

namespace {

// The options QGuiApplication and QApplication take for themselves, with
// one or two dashes; the first group takes a value.
const QStringList kQtOptionsWithValue = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
    QStringLiteral("style"),           QStringLiteral("stylesheet"),
    QStringLiteral("display"),         QStringLiteral("geometry"),
    QStringLiteral("title"),           QStringLiteral("name"),
    QStringLiteral("qmljsdebugger"),   QStringLiteral("icon"),
    QStringLiteral("visual"),
};
// Qt's options that take no value; one matches only when no "=value" is attached to it.
const QStringList kQtFlags = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"),  QStringLiteral("sync"),        QStringLiteral("testability"),
};

// "-style" or "--style=fusion" → "style"; the value, if attached, in value.
QString optionName(const QString &argument, QString *value)
{
    // Two leading dashes or one are dropped, so "-style" and "--style" give the same name.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    // Only the first "=" splits, so "--style=a=b" gives the name "style" and the value "a=b".
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    if (equals >= 0) {
        *value = name.mid(equals + 1);
        name.truncate(equals);
    }
    return name;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    // Without a "--" every argument counts as an option for Qt. For ["-style", "fusion", "--",
    // "a.html"] it ends as 2.
    line.optionCount = arguments.size();
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A lone "-", anything after "--" and any argument without a leading dash is kept as a
        // document, in order.
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            line.documents << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            // Only the first "--" gets here; once optionsEnded is set, a later "--" is taken as a
            // document by the test above.
            line.optionCount = i;
            continue;
        }
        // The rest is neither a document nor an error. optionCount still covers it, since no "--"
        // came before, so Qt is handed those arguments.
        if (argument == QLatin1String("--webEngineArgs"))
            break; // the rest is the engine's
        // Help and Version end the walk at once; later arguments, even unknown options, are not
        // looked at.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.action = Action::Help;
            return line;
        }
        if (argument == QLatin1String("--version")) {
            line.action = Action::Version;
            return line;
        }
        if (argument == QLatin1String("--new-instance")) {
            line.newInstance = true;
            continue;
        }
        QString value;
        const QString name = optionName(argument, &value);
        // A flag written with a value, such as "-reverse=1", is not taken as a flag and ends as an
        // unknown option.
        if (kQtFlags.contains(name) && value.isNull())
            continue;
        if (kQtOptionsWithValue.contains(name)) {
            // "-style fusion" uses up "fusion" too. When such an option is the last argument, the
            // loop simply ends.
            if (value.isNull())
                ++i; // the value is the next argument
            continue;
        }
        // The first unknown option ends the parse; error names it as typed, dashes included.
        line.action = Action::Error;
        line.error = QStringLiteral("unknown option '%1'").arg(argument);
        return line;
    }
    return line;
}

QString CommandLine::usage(const QString &program)
{
    return QStringLiteral("Usage: %1 [OPTION]... [--] [FILE|ADDRESS]...\n"
                          "Browser Tavex, a tabbed web browser. Opens each FILE or ADDRESS in a page of its own;\n"
                          "a running Browser Tavex of the same user takes them and this start ends at once.\n"
                          "\n"
                          "  --new-instance    start a separate program with its own window\n"
                          "  --help            show this help and exit\n"
                          "  --version         show the version and exit\n"
                          "  --                end the options: every later argument is a file or address\n"
                          "\n"
                          "Qt's own options (-platform, -style, ...) are taken as Qt documents them; options for the\n"
                          "web engine go after --webEngineArgs.\n")
        .arg(program);
}

QString CommandLine::version()
{
    // The engine's age is what a user must weigh: its Chromium base and the
    // newest Chromium release whose security fixes it carries.
    return QStringLiteral("Browser Tavex %1\nQt WebEngine %2 (Chromium %3, security fixes up to Chromium %4)\n")
        .arg(QStringLiteral(TAVEX_VERSION), QStringLiteral(QTWEBENGINECORE_VERSION_STR),
             QString::fromLatin1(qWebEngineChromiumVersion()),
             QString::fromLatin1(qWebEngineChromiumSecurityPatchVersion()));
}
