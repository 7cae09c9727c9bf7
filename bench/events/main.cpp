// The cost of engine events with many tabs, and of one navigation against a
// bare QWebEngineView. Run from bench/run-events.sh (offscreen).
#include "app/MainWindow.h"
#include "app/PageList.h"
#include "browsing/Navigation.h"
#include "host/BrowserHost.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

namespace {

constexpr int kTabs = 300;

struct Session
{
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    QString page;

    Session()
    {
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "BROWSER_TAVEX_HOME"})
            qputenv(name, QDir(dir.path()).filePath(QString::fromLatin1(name)).toLocal8Bit());
        page = dir.filePath("page.html");
        QFile out(page);
        out.open(QIODevice::WriteOnly);
        out.write("<!DOCTYPE html><html><head><title>Bench</title></head><body>");
        for (int i = 0; i < 200; ++i)
            out.write("<p>Paragraph of text for the page.</p>");
        out.write("</body></html>");
    }

    MainWindow &browser()
    {
        if (!window) {
            window = std::make_unique<MainWindow>();
            window->show();
        }
        return *window;
    }
};

Session *session = nullptr;

void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// A page in the middle of a window with 300 tabs.
TBrowserHost *middleOf300Tabs()
{
    PageList &pages = session->browser().pages();
    while (pages.PageCount() < kTabs)
        pages.NewPage();
    return pages.PageEngine(kTabs / 2);
}

void BM_TitleChangeWith300Tabs(benchmark::State &state)
{
    TBrowserHost *engine = middleOf300Tabs();
    int n = 0;
    for (auto _ : state) {
        emit engine->TitleChange(engine, QStringLiteral("A page title %1").arg(++n));
    }
}
BENCHMARK(BM_TitleChangeWith300Tabs)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_ProgressChangeWith300Tabs(benchmark::State &state)
{
    TBrowserHost *engine = middleOf300Tabs();
    int n = 0;
    for (auto _ : state) {
        emit engine->ProgressChange(engine, ++n % 100, 100);
        QCoreApplication::processEvents(); // the repaint of the tab strip
    }
}
BENCHMARK(BM_ProgressChangeWith300Tabs)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_NavigateOurs(benchmark::State &state)
{
    // A window of its own with one tab, as the bare program has one view.
    MainWindow w;
    w.show();
    TBrowserHost *engine = w.pages().ActiveEngine();
    waitUntil([engine] { return !engine->Busy(); });
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        w.addressBox()->setEditText(session->page);
        w.navigation().GoToAddress();
        waitUntil([engine] { return !engine->Busy(); });
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_NavigateOurs)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_NavigateBare(benchmark::State &state)
{
    QWebEngineView view;
    view.show();
    bool finished = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&finished] { finished = true; });
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        finished = false;
        view.load(QUrl::fromLocalFile(session->page));
        waitUntil([&finished] { return finished; });
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_NavigateBare)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    Session s; // sets the folders before the application reads them
    QApplication app(argc, argv);
    session = &s;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    s.window.reset();
    benchmark::Shutdown();
    return 0;
}
