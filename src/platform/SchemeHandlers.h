#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The programs the desktop opens links of other schemes with ("mailto:",
// "ssh:", ...): the desktop entry the XDG association files (mimeapps.list)
// name first for x-scheme-handler/<scheme>, read from its .desktop file and
// started here, with the link as one argument and no shell, so that the
// program the user is told of is the one that starts.
namespace SchemeHandlers {

struct Handler
{
    QString desktopId;   // "foo-handler.desktop"
    QString name;        // the entry's Name, bounded, for the user
    QStringList command; // the entry's Exec, split into words, field codes still in
};

// Whether text is a scheme as addresses write it: a letter, then letters,
// digits, "+", "-" or "."; at most 32 characters.
bool isPlainScheme(const QString &text);

// The program for scheme links, when the association files name one whose
// entry is installed, not hidden, and has a command; none otherwise.
std::optional<Handler> handlerFor(const QString &scheme);

// The handler's command line for url: the link in place of %u or %U (or
// after the command when it names neither), every other field code left
// out, so that no file is ever passed.
QStringList commandLine(const Handler &handler, const QUrl &url);

// Starts the handler's program on url; false when it could not be started.
bool start(const Handler &handler, const QUrl &url);

} // namespace SchemeHandlers
