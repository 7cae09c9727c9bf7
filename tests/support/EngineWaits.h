#pragma once

#include "host/WebBrowser.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariant>

// Waiting on a real engine, always with a bound.
namespace EngineWaits {

// Sends the engine to url and waits for the load to finish.
inline bool loadAndWait(TWebBrowser &engine, const QString &url, int timeout = 20000)
{
    QSignalSpy done(&engine, &TWebBrowser::DownloadComplete);
    engine.Navigate(url);
    return done.wait(timeout);
}

// The value of a script run in the page.
inline QVariant evaluate(TWebBrowser &engine, const QString &script, int timeout = 10000)
{
    QVariant result;
    bool done = false;
    engine.page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, timeout))
        return QStringLiteral("(no answer)");
    return result;
}

} // namespace EngineWaits
