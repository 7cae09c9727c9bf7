#pragma once

#include <QObject>

#include <functional>

class QWebEnginePage;

// What a page's documents are doing that freezing or discarding the page
// would break: form input the user typed and has not sent, and audio or
// video playing (sound alone the engine reports itself; a muted or silent
// video it does not). A script of ours, in a world of its own that the
// page's scripts cannot see into, listens from the creation of every
// document for input, submit and reset events. Frames of other sites are not
// reachable from the top document: their media and input are not seen.
namespace PageActivityProbe {

struct Activity
{
    bool typedUnsent = false;
    bool mediaPlaying = false;
};

// Puts the listening script into the page for every document from now on.
void install(QWebEnginePage *page);

// Asks the page's current documents. The answer comes later, and only while
// context lives; a page that cannot answer (no document, or discarded)
// answers nothing at all.
void ask(QWebEnginePage *page, QObject *context, std::function<void(const Activity &)> answer);

} // namespace PageActivityProbe
