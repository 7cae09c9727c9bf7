// The favorites menu over 5,000 shortcuts in 100 folders: building the top
// level of the menu, and opening one folder. Goal: under 20 ms each.
#include "platform/ShellNamespace.h"
#include "widgets/FavoritesMenu.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

TFavoritesMenu *favorites = nullptr;

void BM_BuildTopLevel(benchmark::State &state)
{
    for (auto _ : state) {
        favorites->RebuildMenu();
        state.PauseTiming();
        // What the event loop does after a rebuild: the old submenus go, and
        // the events posted to the new ones are delivered (left queued, they
        // pile up and make every later deletion search a longer queue).
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["items"] = favorites->menu()->actions().size();
}
BENCHMARK(BM_BuildTopLevel)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_OpenFolder(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        favorites->RebuildMenu();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QMenu *folder = favorites->menu()->actions().at(3)->menu(); // after the fixed commands
        state.ResumeTiming();
        emit folder->aboutToShow();
        benchmark::DoNotOptimize(folder->actions().size());
    }
}
BENCHMARK(BM_OpenFolder)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication app(argc, argv);
    const QDir root(ShellNamespace::favoritesFolder());
    for (int folder = 0; folder < 100; ++folder) {
        const QString name = QStringLiteral("Folder %1").arg(folder, 3, 10, QLatin1Char('0'));
        root.mkdir(name);
        for (int n = 0; n < 50; ++n)
            ShellNamespace::WriteInternetShortcut(root.filePath(QStringLiteral("%1/Site %2 page.url").arg(name).arg(n)),
                                                  QStringLiteral("http://site%1.test/page%2").arg(folder).arg(n));
    }
    TFavoritesMenu menu;
    menu.BuildMenu();
    favorites = &menu;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
