#pragma once

#include "host/WebBrowser.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariant>

#include <memory>

// Waiting on a real engine, always with a bound.
namespace EngineWaits {

// Sends the engine to url and waits for the load to finish.
inline bool loadAndWait(TWebBrowser &engine, const QString &url, int timeout = 20000)
{
    QSignalSpy done(&engine, &TWebBrowser::DownloadComplete);
    engine.Navigate(url);
    return done.wait(timeout);
}

// The value of a script run in the page. The answer may come after the wait
// gave up, so it lands in state the callback shares, never in this frame.
inline QVariant evaluate(TWebBrowser &engine, const QString &script, int timeout = 10000)
{
    struct Answer
    {
        QVariant value;
        bool done = false;
    };
    const auto answer = std::make_shared<Answer>();
    engine.page()->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
    });
    if (!QTest::qWaitFor([&answer] { return answer->done; }, timeout))
        return QStringLiteral("(no answer)");
    return answer->value;
}

// The user's click on the middle of the page's element with that id, sent
// to the engine's widget as the window system would.
inline bool clickElement(TWebBrowser &engine, const QString &id)
{
    const QVariantList at =
        evaluate(engine, QStringLiteral("(function(){ const r = document.getElementById('%1').getBoundingClientRect();"
                                        " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
                             .arg(id))
            .toList();
    if (at.size() != 2)
        return false;
    QWidget *page = engine.focusProxy() ? engine.focusProxy() : &engine;
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(int(at[0].toDouble()), int(at[1].toDouble())));
    return true;
}

} // namespace EngineWaits
