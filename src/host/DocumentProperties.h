#pragma once

#include <QString>

#include <functional>

class TWebBrowser;

// What the Properties command tells about the document a page shows.
struct DocumentProperties
{
    QString title;
    QString address;
    QString type;         // the document's MIME type, "text/html" and the like
    qint64 size = -1;     // in bytes; -1 when the engine cannot tell
    QString protocol;     // the address's scheme, "https" and the like
    bool secure = false;  // fetched over an encrypted connection
    QString lastModified; // as the document reports it

    // Asks the engine's document; done() gets the answer once the script has
    // run, or an error text (empty on success). Throws EngineError at once
    // when the page has no document.
    static void read(TWebBrowser &engine,
                     std::function<void(const DocumentProperties &properties, const QString &error)> done);
};
