#include "PageActivityProbe.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace PageActivityProbe {

namespace {

const QString kScriptName = QStringLiteral("tavex-activity");

// Any input event since the last submit or reset marks the document as
// holding typed input; a new document starts clean.
const QString kListener = QStringLiteral(R"JS(
(function () {
    if (window.__tavexActivity)
        return;
    const activity = window.__tavexActivity = { typed: false };
    document.addEventListener('input', function () { activity.typed = true; }, true);
    document.addEventListener('submit', function () { activity.typed = false; }, true);
    document.addEventListener('reset', function () { activity.typed = false; }, true);
})();
)JS");

// The top document and every frame of the same site under it.
const QString kQuestion = QStringLiteral(R"JS(
(function () {
    let typed = false, playing = false;
    const windows = [window];
    for (let i = 0; i < windows.length; ++i) {
        const w = windows[i];
        let d = null;
        try { d = w.document; } catch (e) { continue; }
        if (!d)
            continue;
        if (w.__tavexActivity && w.__tavexActivity.typed)
            typed = true;
        for (const media of d.querySelectorAll('video, audio'))
            if (!media.paused && !media.ended)
                playing = true;
        for (let j = 0; j < w.frames.length; ++j)
            windows.push(w.frames[j]);
    }
    return [typed, playing];
})()
)JS");

} // namespace

void install(QWebEnginePage *page)
{
    if (!page->scripts().find(kScriptName).isEmpty())
        return;
    QWebEngineScript script;
    script.setName(kScriptName);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(kListener);
    page->scripts().insert(script);
}

void ask(QWebEnginePage *page, QObject *context, std::function<void(const Activity &)> answer)
{
    QPointer<QObject> alive(context);
    page->runJavaScript(kQuestion, QWebEngineScript::ApplicationWorld,
                        [alive, answer = std::move(answer)](const QVariant &value) {
                            const QVariantList list = value.toList();
                            if (!alive || list.size() != 2)
                                return;
                            answer({list.at(0).toBool(), list.at(1).toBool()});
                        });
}

} // namespace PageActivityProbe
