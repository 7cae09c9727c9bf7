#include "LastPictures.h"

#include "Pages.h"
#include "host/BrowserHost.h"
#include "widgets/FrameWatch.h"
#include "widgets/PagePicture.h"

#include <QBuffer>
#include <QEvent>
#include <QFutureWatcher>
#include <QQuickWidget>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {
const QString kCoverName = QStringLiteral("LastPictureCover");
constexpr int kQuality = 70;
// How long a picture waits for the engine's first frame after the reload,
// and for the reload itself, before it goes anyway.
constexpr int kFrameWaitMs = 1000;
constexpr int kLoadWaitMs = 15000;

// The same document, wherever in it the page is.
bool sameDocument(const QUrl &a, const QUrl &b)
{
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

QByteArray compressed(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", kQuality))
        return {};
    return bytes;
}
} // namespace

LastPictures::LastPictures(Pages &pages, QObject *parent)
    : QObject(parent)
    , m_pages(pages)
{
}

LastPictures::~LastPictures() = default;

void LastPictures::attach(TBrowserHost *engine)
{
    engine->installEventFilter(this);
    // The page goes with its engine; a closed page's engine has been
    // disconnected from everyone by then, its page has not.
    connect(engine->page(), &QObject::destroyed, this, [this, engine] { forget(engine); });
    // A hidden page that goes somewhere else (a script, a refresh) no longer
    // looks like its picture; better no picture than another page's. A
    // discarded page woken while hidden only loads its own document again.
    connect(engine->page(), &QWebEnginePage::loadStarted, this, [this, engine] {
        const auto wake = m_wake.constFind(engine);
        const bool reloading = wake != m_wake.cend() && *wake != Wake::Reloaded;
        if (engine->isHidden() && !cover(engine) && !reloading)
            forget(engine);
    });
    // A page woken while hidden whose reload failed shows an error, not its picture.
    connect(engine->page(), &QWebEnginePage::loadFinished, this, [this, engine](bool ok) {
        if (const auto wake = m_wake.find(engine); wake != m_wake.end() && *wake == Wake::Reloading) {
            if (ok)
                *wake = Wake::Reloaded;
            else
                forget(engine);
        }
    });
    connect(engine->page(), &QWebEnginePage::urlChanged, this,
            [this, engine](const QUrl &url) { addressChanged(engine, url); });
    connect(engine->page(), &QWebEnginePage::lifecycleStateChanged, this,
            [this, engine](QWebEnginePage::LifecycleState state) { stateChanged(engine, state); });
}

void LastPictures::stateChanged(TBrowserHost *engine, QWebEnginePage::LifecycleState state)
{
    const auto wake = m_wake.find(engine);
    if (state == QWebEnginePage::LifecycleState::Discarded)
        m_wake.insert(engine, Wake::Discarded);
    else if (wake != m_wake.end() && *wake == Wake::Discarded && engine->isHidden())
        *wake = Wake::Reloading;
    else if (wake != m_wake.end() && state == QWebEnginePage::LifecycleState::Active)
        m_wake.erase(wake);
}

void LastPictures::addressChanged(TBrowserHost *engine, const QUrl &url)
{
    // A page coming back that lands somewhere else (a script or the server
    // sends it on) does not look like its picture, neither over it nor later.
    const auto kept = m_pictures.constFind(engine);
    if (kept == m_pictures.cend() || sameDocument(kept->url, url))
        return;
    if (PagePicture *shown = cover(engine))
        lift(engine, shown);
    forget(engine);
}

QByteArray LastPictures::picture(const TBrowserHost *engine) const
{
    return m_pictures.value(engine).bytes;
}

PagePicture *LastPictures::cover(const TBrowserHost *engine) const
{
    return engine->findChild<PagePicture *>(kCoverName, Qt::FindDirectChildrenOnly);
}

bool LastPictures::eventFilter(QObject *watched, QEvent *event)
{
    // Only the page area's own switching, not the whole window being minimised.
    if ((event->type() == QEvent::Hide || event->type() == QEvent::Show) && !event->spontaneous()) {
        if (auto *engine = qobject_cast<TBrowserHost *>(watched)) {
            if (event->type() == QEvent::Hide)
                take(engine);
            else
                shown(engine);
        }
    }
    return QObject::eventFilter(watched, event);
}

void LastPictures::take(TBrowserHost *engine)
{
    QWebEnginePage *page = engine->page();
    // A page going back before its picture came off keeps the picture it
    // has; a page being closed needs none.
    if (m_pages.Closing() || !m_pages.PageOfEngine(engine) || cover(engine) ||
        page->lifecycleState() != QWebEnginePage::LifecycleState::Active || page->url().isEmpty())
        return;
    // Half a page, soon replaced by the one being loaded.
    if (engine->Busy())
        return;
    // The engine's own widget still holds the last frame while its view is
    // being hidden; the view itself no longer draws its children by then.
    QWidget *drawing = engine->focusProxy() ? engine->focusProxy() : engine;
    const QImage image = drawing->grab().toImage();
    if (image.isNull())
        return;
    const quint64 number = ++m_taken;
    m_latest[engine] = number;
    auto *watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, engine, number, url = page->url()] {
        watcher->deleteLater();
        const QByteArray bytes = watcher->result();
        if (m_latest.value(engine) != number)
            return; // a newer picture, the page shown again, or gone
        m_latest.remove(engine);
        if (!bytes.isEmpty())
            m_pictures.insert(engine, {bytes, url});
    });
    watcher->setFuture(QtConcurrent::run(compressed, image));
}

void LastPictures::shown(TBrowserHost *engine)
{
    // The view is about to show; the engine has not yet been told, so a
    // discarded page is still discarded here and reloads right after.
    if (engine->page()->lifecycleState() == QWebEnginePage::LifecycleState::Discarded) {
        coverUntilPainted(engine, false);
        return;
    }
    // Woken while hidden: its reload may be done, but it has drawn nothing yet.
    if (const auto wake = m_wake.find(engine); wake != m_wake.end() && *wake != Wake::Discarded) {
        const bool loaded = *wake == Wake::Reloaded;
        m_wake.erase(wake);
        coverUntilPainted(engine, loaded);
        return;
    }
    if (!cover(engine))
        forget(engine);
}

void LastPictures::coverUntilPainted(TBrowserHost *engine, bool loaded)
{
    const QByteArray bytes = picture(engine);
    if (bytes.isEmpty() || cover(engine))
        return;
    auto *picture = new PagePicture(bytes, engine);
    picture->setObjectName(kCoverName);
    const auto done = [this, engine, picture] { lift(engine, picture); };
    // The reloaded page is on the screen once the engine's widget shows
    // something after the load. A page that is itself nothing but its
    // background, or a load that never ends, does not leave an old picture
    // over the page for good.
    const auto untilDrawn = [engine, picture, done] {
        auto *frames = new FrameWatch(qobject_cast<QQuickWidget *>(engine->focusProxy()),
                                      engine->page()->backgroundColor(), picture);
        connect(frames, &FrameWatch::drawn, picture, done);
        QTimer::singleShot(kFrameWaitMs, picture, done);
    };
    if (loaded)
        untilDrawn();
    else
        connect(engine->page(), &QWebEnginePage::loadFinished, picture, untilDrawn, Qt::SingleShotConnection);
    QTimer::singleShot(kLoadWaitMs, picture, done);
}

void LastPictures::lift(TBrowserHost *engine, PagePicture *picture)
{
    picture->setObjectName(QString());
    picture->hide();
    picture->deleteLater();
    if (!engine->isHidden())
        forget(engine);
}

void LastPictures::forget(const QObject *engine)
{
    m_pictures.remove(engine);
    m_latest.remove(engine);
    m_wake.remove(engine);
}
