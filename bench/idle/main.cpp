// bench-idle [ROUNDS]: how long a hidden page takes to come back, in the
// program's own window (offscreen unless DISPLAY is set).
//
// The page is a local file with some text and a script whose animation
// frames write a count into the title: frames run only while the page is
// shown and running. Prints the median, fastest and slowest of ROUNDS (default 10):
//   frozen     select -> painted: the page frozen while hidden, selected,
//              until its next animation frame has set the title;
//   discarded  select -> loaded: the page discarded while hidden, selected,
//              until it has loaded again (the engine's load finished), and
//              select -> drawn: until its own frame is up (its last picture,
//              shown meanwhile, gone);
//   pointer    the same with the mouse: the pointer rests on the page's tab
//              for a while (60 or 150 ms), then clicks; click -> drawn;
//   load       the same page opened in a new tab, for comparison: the
//              address sent -> loaded, and sent -> drawn (the engine's
//              widget shows the page, not its bare background).
// Writes nothing of the user's: every folder is a temporary one.
#include "app/MainWindow.h"
#include "app/PageList.h"
#include "app/TabStrip.h"
#include "browsing/IdlePages.h"
#include "browsing/LastPictures.h"
#include "host/BrowserHost.h"
#include "widgets/FrameWatch.h"
#include "widgets/PagePicture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using State = QWebEnginePage::LifecycleState;
constexpr int kIdleMs = 200;
constexpr int kPatienceMs = 30000;
// How long the pointer rests on a tab before the click: a quick click and an
// ordinary one.
constexpr int kRestsMs[] = {60, 150};

QString writePage(const QTemporaryDir &dir)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("<p>Paragraph %1 of a page of some length, with a <a href='#p%1'>link</a>.</p>").arg(i);
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral("<!DOCTYPE html><html><head><title>page</title></head><body>%1<script>"
                              "let frames = 0; function frame() { document.title = 'frame ' + (++frames); "
                              "requestAnimationFrame(frame); } requestAnimationFrame(frame);</script></body></html>")
                   .arg(text)
                   .toUtf8());
    return path;
}

struct Figures
{
    std::vector<double> ms;
    void add(qint64 ns) { ms.push_back(double(ns) / 1e6); }
    void print(const char *name, const char *what) const
    {
        if (ms.empty()) {
            std::printf("%-10s %s: no rounds\n", name, what);
            return;
        }
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-10s %-30s median %7.1f ms   fastest %7.1f ms   slowest %7.1f ms   (%zu rounds)\n", name, what,
                    sorted[sorted.size() / 2], sorted.front(), sorted.back(), sorted.size());
    }
};

// The last picture over a page coming back, from the moment it is
// selected, and when it went.
struct PictureWatch
{
    QPointer<PagePicture> cover;
    qint64 goneAt = -1;

    PictureWatch(MainWindow &window, TBrowserHost *engine, const QElapsedTimer &clock)
        : cover(window.lastPictures().cover(engine))
    {
        if (cover)
            QObject::connect(cover, &QObject::destroyed, [this, &clock] { goneAt = clock.nsecsElapsed(); });
    }
    PictureWatch(const PictureWatch &) = delete;
    PictureWatch &operator=(const PictureWatch &) = delete;

    bool waitUntilGone()
    {
        return !cover || goneAt >= 0 || QSignalSpy(cover.data(), &QObject::destroyed).wait(kPatienceMs);
    }
};

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, kPatienceMs);
}

void select(PageList &pages, int index)
{
    pages.SelectTab(index);
    pages.ActivatePage();
}

int run(int rounds, const QTemporaryDir &dir)
{
    const QString path = writePage(dir);
    MainWindow window;
    window.resize(1024, 700);
    window.show();
    if (!waitFor([&] { return window.startupHomeHandled(); }))
        return 3;
    PageList &pages = window.pages();
    IdlePages &idle = window.idlePages();
    IdlePages::Options options;
    options.idleMs = kIdleMs;
    idle.setOptions(options); // 4 kept loaded: the page is frozen

    Figures frozen, discarded, discardedDrawn, load, loadDrawn;
    Figures pointer[std::size(kRestsMs)];
    TabStrip *tabs = window.tabStrip();
    for (int round = 0; round < rounds; ++round) {
        // An ordinary load in a new tab; that tab is the one brought back.
        pages.NewPage();
        TBrowserHost *engine = pages.ActiveEngine();
        const int index = pages.ActiveTabIndex();
        QSignalSpy loaded(engine, &TWebBrowser::DownloadComplete);
        QElapsedTimer clock;
        clock.start();
        engine->Navigate(path);
        if (!loaded.wait(kPatienceMs))
            return 4;
        load.add(clock.nsecsElapsed());
        FrameWatch frames(qobject_cast<QQuickWidget *>(engine->focusProxy()), engine->page()->backgroundColor(),
                          nullptr);
        if (!QSignalSpy(&frames, &FrameWatch::drawn).wait(kPatienceMs))
            return 4;
        loadDrawn.add(clock.nsecsElapsed());

        // Frozen behind another tab, then selected: until its next frame.
        select(pages, 0);
        if (!waitFor([&] { return engine->page()->lifecycleState() == State::Frozen; }))
            return 5;
        QSignalSpy titled(engine->page(), &QWebEnginePage::titleChanged);
        clock.restart();
        select(pages, index);
        if (!titled.wait(kPatienceMs))
            return 6;
        frozen.add(clock.nsecsElapsed());

        // Discarded behind another tab, then selected: until loaded again.
        select(pages, 0);
        options.liveHiddenPages = 0;
        idle.setOptions(options);
        if (!waitFor([&] { return engine->page()->lifecycleState() == State::Discarded; }))
            return 7;
        QSignalSpy reloaded(engine, &TWebBrowser::DownloadComplete);
        clock.restart();
        select(pages, index);
        PictureWatch picture(window, engine, clock);
        if (!picture.cover || !reloaded.wait(kPatienceMs))
            return 8;
        discarded.add(clock.nsecsElapsed());
        if (!picture.waitUntilGone())
            return 8;
        discardedDrawn.add(picture.goneAt);

        // The same with the mouse: the pointer comes to the tab, rests, clicks.
        for (size_t rest = 0; rest < std::size(kRestsMs); ++rest) {
            QTest::mouseMove(pages.ActiveEngine(), QPoint(5, 5));
            select(pages, 0);
            if (!waitFor([&] { return engine->page()->lifecycleState() == State::Discarded; }))
                return 9;
            const QPoint tab = tabs->tabRect(index).center();
            QTest::mouseMove(tabs, tab);
            QTest::qWait(kRestsMs[rest]);
            clock.restart();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tab);
            PictureWatch picture(window, engine, clock);
            if (pages.ActiveEngine() != engine || !picture.cover)
                return 10;
            if (!picture.waitUntilGone())
                return 11;
            pointer[rest].add(picture.goneAt);
        }
        options.liveHiddenPages = 4;
        idle.setOptions(options);

        pages.ClosePage(index);
        QTest::qWait(500);
    }
    frozen.print("frozen", "select -> painted");
    discarded.print("discarded", "select -> loaded");
    discardedDrawn.print("discarded", "select -> drawn");
    for (size_t rest = 0; rest < std::size(kRestsMs); ++rest)
        pointer[rest].print("pointer", QStringLiteral("rests %1 ms, click -> drawn").arg(kRestsMs[rest]).toUtf8());
    load.print("load", "new tab: sent -> loaded");
    loadDrawn.print("load", "new tab: sent -> drawn");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "BROWSER_TAVEX_HOME"}) {
        const QString folder = dir.filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(folder);
        qputenv(name, folder.toLocal8Bit());
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return run(rounds, dir);
}
