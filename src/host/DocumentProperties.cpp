/*
 * Reads a page's document properties by running one script in the page, then fills a
 * DocumentProperties from the map it returns, inside the script's asynchronous callback.
 */
#include "DocumentProperties.h"

#include "EngineError.h"
#include "WebBrowser.h"

#include <QFileInfo>
#include <QPointer>
#include <QVariantMap>

namespace {

// Size: the navigation entry's decoded body when the engine measured one.
const QString kScript = QStringLiteral(R"((function () {
    var entry = (performance.getEntriesByType('navigation') || [])[0];
    return {
        title: document.title,
        address: location.href,
        type: document.contentType,
        lastModified: document.lastModified,
        protocol: location.protocol,
        size: entry && entry.decodedBodySize > 0 ? entry.decodedBodySize : -1
    };
})())");

} // namespace

void DocumentProperties::read(TWebBrowser &engine,
                              std::function<void(const DocumentProperties &, const QString &)> done)
{
    // This throw happens before any script runs, so done() is not called in this case.
    if (engine.LocationURL().isEmpty())
        throw EngineError(QStringLiteral("The page shows no document."));
    // The engine's URL at request time, used only when the script reports no address.
    const QUrl shown = engine.url();
    // The callback may run after the browser is gone; the guarded pointer is then null, and the
    // answer is treated as unreadable.
    QPointer<TWebBrowser> alive(&engine);
    engine.page()->runJavaScript(kScript, [alive, shown, done = std::move(done)](const QVariant &answer) {
        const QVariantMap fields = answer.toMap();
        if (!alive || fields.isEmpty()) {
            done({}, QStringLiteral("The document's properties could not be read."));
            return;
        }
        DocumentProperties p;
        p.title = fields.value(QStringLiteral("title")).toString();
        p.address = fields.value(QStringLiteral("address")).toString();
        p.type = fields.value(QStringLiteral("type")).toString();
        p.lastModified = fields.value(QStringLiteral("lastModified")).toString();
        p.protocol = fields.value(QStringLiteral("protocol")).toString();
        // location.protocol keeps its colon, so "https:" becomes "https", which then marks the
        // document secure.
        if (p.protocol.endsWith(QLatin1Char(':')))
            p.protocol.chop(1);
        p.secure = p.protocol == QLatin1String("https");
        p.size = fields.value(QStringLiteral("size")).toLongLong();
        // A file's size is the file's, whatever the engine measured.
        const QUrl address(p.address);
        if (address.isLocalFile() && QFileInfo(address.toLocalFile()).isFile())
            p.size = QFileInfo(address.toLocalFile()).size();
        if (p.address.isEmpty())
            p.address = shown.toString();
        done(p, QString());
    });
}
