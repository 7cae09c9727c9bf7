/*
 * Parses a folder command text: a name between "[" and "(", a path in double quotes, then
 * comma-separated fields. The first field is a handle, optionally followed by ":" and a process
 * id; the second is a show command digit. Each part is optional. Parsing stops at the first
 * missing comma, and the remaining fields keep their defaults.
 */
#include "FolderCommand.h"

namespace {

bool isNumberChar(QChar c)
{
    // Signs count as number characters, so a run such as "-12" reaches the conversion whole.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-');
}

// From `from`, the first run of digits and signs; `end` is left just past it.
QStringView numberRun(QStringView text, qsizetype from, qsizetype &end)
{
    // When no number character follows, start reaches the end and the run is empty, so its
    // conversion fails and the field becomes 0.
    qsizetype start = from;
    while (start < text.size() && !isNumberChar(text.at(start)))
        ++start;
    end = start;
    while (end < text.size() && isNumberChar(text.at(end)))
        ++end;
    return text.sliced(start, end - start);
}

} // namespace

QString FolderCommand::nameOfTemplate(QStringView text)
{
    // For example, "[Open(x)" gives "Open"; with no "[", or no "(" after it, the name is empty.
    const qsizetype open = text.indexOf(QLatin1Char('['));
    if (open < 0)
        return {};
    const qsizetype paren = text.indexOf(QLatin1Char('('), open + 1);
    if (paren < 0)
        return {};
    return text.sliced(open + 1, paren - open - 1).toString();
}

FolderCommand FolderCommand::parse(QStringView text)
{
    FolderCommand command;
    command.name = nameOfTemplate(text);

    // A path may hold commas itself: the reference is looked for after it.
    qsizetype afterPath = 0;
    const qsizetype firstQuote = text.indexOf(QLatin1Char('"'));
    // An unmatched quote leaves the path empty, and the comma search then starts at the beginning
    // of the text.
    if (firstQuote >= 0) {
        const qsizetype secondQuote = text.indexOf(QLatin1Char('"'), firstQuote + 1);
        if (secondQuote >= 0) {
            command.path = text.sliced(firstQuote + 1, secondQuote - firstQuote - 1).toString();
            afterPath = secondQuote + 1;
        }
    }

    const qsizetype firstComma = text.indexOf(QLatin1Char(','), afterPath);
    if (firstComma < 0)
        return command;
    qsizetype end = 0;
    bool ok = false;
    // Example: "\"/a,b\",1234:56,5" gives path /a,b, handle 1234, process id 56 and show command
    // 5. A run such as "+-3" fails to convert and gives 0.
    const quint64 handle = numberRun(text, firstComma + 1, end).toULongLong(&ok);
    command.handle = ok ? handle : 0;
    if (end < text.size() && text.at(end) == QLatin1Char(':')) {
        const qint64 processId = numberRun(text, end + 1, end).toLongLong(&ok);
        command.processId = ok ? processId : 0;
    }

    const qsizetype secondComma = text.indexOf(QLatin1Char(','), firstComma + 1);
    if (secondComma < 0)
        return command;
    qsizetype show = secondComma + 1;
    while (show < text.size() && !isNumberChar(text.at(show)))
        ++show;
    // A sign where the digit belongs says nothing: the window is shown normally.
    if (show < text.size() && text.at(show).isDigit())
        command.showCommand = text.at(show).digitValue();
    return command;
}
