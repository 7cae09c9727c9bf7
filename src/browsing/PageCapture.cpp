#include "PageCapture.h"

#include "host/WebBrowser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QQuickWidget>
#include <QTimer>
#include <QWebEngineScript>

#include <cmath>
#include <memory>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PageCapture", text);
}

constexpr int kScriptPatienceMs = 5000;
constexpr int kFramePatienceMs = 2000;

// The value of a script run in the program's own script world (the page's
// scripts cannot replace what it calls), waited for with a bound. Events run
// meanwhile; a null engine afterwards means the page went away.
QVariant evaluate(const QPointer<TWebBrowser> &engine, const QString &script, bool *answered)
{
    struct Answer
    {
        QVariant value;
        bool done = false;
        QPointer<QEventLoop> loop;
    };
    *answered = false;
    if (!engine)
        return {};
    const auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    answer->loop = &loop;
    engine->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
        if (answer->loop)
            answer->loop->quit();
    });
    QTimer::singleShot(kScriptPatienceMs, &loop, &QEventLoop::quit);
    if (!answer->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    *answered = answer->done && engine;
    return answer->value;
}

// Waits until the engine reports the scroll position y (CSS pixels), which
// comes with the first frame drawn there; settle() then sees that frame
// through to the view. The engine reports it in the view's pixels.
void waitForScroll(const QPointer<TWebBrowser> &engine, double y)
{
    const qreal reported = y * engine->zoomFactor();
    const auto reached = [&engine, reported] {
        return !engine || std::abs(engine->page()->scrollPosition().y() - reported) < 1;
    };
    if (!reached()) {
        QEventLoop loop;
        QObject::connect(engine->page(), &QWebEnginePage::scrollPositionChanged, &loop, [&] {
            if (reached())
                loop.quit();
        });
        QObject::connect(engine, &QObject::destroyed, &loop, &QEventLoop::quit);
        QTimer::singleShot(kFramePatienceMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Let the frame reach the view before it is drawn.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Waits until the page has drawn two more frames, so that what it shows now
// (after a load or a resize, say) has been handed over to the view.
bool settle(const QPointer<TWebBrowser> &engine)
{
    bool ok = false;
    evaluate(engine,
             QStringLiteral("window.tavexFramesDrawn = false; "
                            "requestAnimationFrame(() => requestAnimationFrame(() => window.tavexFramesDrawn = true))"),
             &ok);
    QElapsedTimer waited;
    waited.start();
    while (ok && !evaluate(engine, QStringLiteral("window.tavexFramesDrawn"), &ok).toBool()) {
        if (waited.hasExpired(kFramePatienceMs))
            break;
        QEventLoop pause;
        QTimer::singleShot(4, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return ok;
}

// Scrolls at once (whatever the page's scroll-behavior says) and answers
// where the page ended up, which is less than y near the bottom.
double scrollTo(const QPointer<TWebBrowser> &engine, double x, double y, bool *ok)
{
    const QVariant at = evaluate(engine,
                                 QStringLiteral("window.scrollTo({left: %1, top: %2, behavior: 'instant'}); "
                                                "(document.scrollingElement || document.documentElement).scrollTop")
                                     .arg(x)
                                     .arg(y),
                                 ok);
    if (*ok) {
        waitForScroll(engine, at.toDouble());
        *ok = settle(engine);
    }
    return at.toDouble();
}

// What the engine shows, drawn now. The view draws the page through a Quick
// widget that repaints on a timer of its own; its framebuffer grab renders
// the newest frame the engine has handed over at once.
QImage drawNow(TWebBrowser *engine)
{
    if (auto *quick = qobject_cast<QQuickWidget *>(engine->focusProxy()); quick && quick->size() == engine->size())
        return quick->grabFramebuffer();
    return engine->grab().toImage();
}

} // namespace

namespace PageCapture {

Result visibleArea(TWebBrowser *engine)
{
    Result result;
    QPointer<TWebBrowser> guard(engine);
    if (engine && engine->width() > 0 && engine->height() > 0 && engine->isVisible()) {
        // A page too busy to draw a frame is taken as it shows now.
        settle(guard);
        if (guard)
            result.image = drawNow(guard);
    }
    if (result.image.isNull())
        result.error = tr("the page gave no picture (is it shown?)");
    return result;
}

Result wholeDocument(TWebBrowser *engine)
{
    Result result;
    QPointer<TWebBrowser> guard(engine);
    const auto gone = [&result] {
        result = {};
        result.error = tr("the page did not answer, went away or showed another document while it was being captured");
        return result;
    };
    if (!engine || !engine->isVisible() || engine->width() <= 0 || engine->height() <= 0) {
        result.error = tr("the page gave no picture (is it shown?)");
        return result;
    }
    bool ok = false;
    // The mark stays with this document: a page that goes elsewhere while it
    // is scrolled through has lost it at the end.
    const QVariantList measures =
        evaluate(guard,
                 QStringLiteral("(function() { const s = document.scrollingElement || document.documentElement; "
                                "window.tavexCapturing = true; "
                                "return [window.scrollX, window.scrollY, s.scrollHeight, s.clientWidth, "
                                "s.clientHeight]; })()"),
                 &ok)
            .toList();
    if (!ok || measures.size() != 5 || !settle(guard))
        return gone();
    const double startX = measures[0].toDouble();
    const double startY = measures[1].toDouble();
    const double documentHeight = measures[2].toDouble();
    const double viewportWidth = measures[3].toDouble();
    const double viewportHeight = measures[4].toDouble();

    // CSS pixels to the pixels of the picture the view draws.
    const qreal scale = engine->zoomFactor() * engine->devicePixelRatioF();
    const int width = std::max(1, int(std::floor(viewportWidth * scale)));
    const int band = std::max(1, int(std::floor(viewportHeight * scale)));
    const int fullHeight = std::max(1, int(std::ceil(documentHeight * scale)));
    const int height = std::min(fullHeight, kMaxFullHeight);

    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        int covered = 0;
        double previous = -1;
        while (covered < height) {
            const double at = scrollTo(guard, startX, covered / scale, &ok);
            if (!ok || !guard)
                break;
            if (at <= previous) // the page cannot scroll further
                break;
            previous = at;
            QImage shot = drawNow(guard);
            if (shot.isNull()) {
                ok = false;
                break;
            }
            shot.setDevicePixelRatio(1);
            const int top = int(std::lround(at * scale));
            painter.drawImage(QPoint(0, top), shot, QRect(0, 0, width, std::min(band, height - top)));
            covered = top + band;
        }
    }
    const bool captured = ok && guard;
    bool sameDocument = false;
    if (guard) {
        bool answered = false;
        sameDocument =
            evaluate(guard, QStringLiteral("window.tavexCapturing === true"), &answered).toBool() && answered;
    }
    // Another document is left where it is.
    if (sameDocument) {
        bool restored = false;
        scrollTo(guard, startX, startY, &restored);
    }
    if (!captured || !sameDocument)
        return gone();
    result.image = canvas;
    result.cut = fullHeight > kMaxFullHeight;
    return result;
}

} // namespace PageCapture
