// The history panel over a store of 1,000,000 visits on 20,000 sites: from
// the call that shows a folder to its first rows painted, for the top level,
// one day, one week (all its sites) and one site. Goal: under 50 ms each.
#include "../history/HistoryFixture.h"
#include "widgets/HistoryListView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

Fixture *fixture = nullptr;
THistoryListView *view = nullptr;
ShellNamespace::Item today, lastWeek, site;

void showAndPaint(benchmark::State &state, const ShellNamespace::Item &folder)
{
    for (auto _ : state) {
        view->Browse(folder);
        view->viewport()->repaint();
    }
    state.counters["rows"] = view->model()->rowCount();
}

void BM_ShowTopLevel(benchmark::State &state)
{
    for (auto _ : state) {
        view->Loaded();
        view->viewport()->repaint();
    }
    state.counters["rows"] = view->model()->rowCount();
}
BENCHMARK(BM_ShowTopLevel)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_ShowDay(benchmark::State &state)
{
    showAndPaint(state, today);
}
BENCHMARK(BM_ShowDay)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_ShowWeek(benchmark::State &state)
{
    showAndPaint(state, lastWeek);
}
BENCHMARK(BM_ShowWeek)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_ShowSite(benchmark::State &state)
{
    showAndPaint(state, site);
}
BENCHMARK(BM_ShowSite)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fixture f;
    fixture = &f;
    THistoryListView list(*f.store);
    list.resize(200, 600);
    list.show();
    view = &list;
    const QList<ShellNamespace::Item> periods = ShellNamespace::children(ShellNamespace::historyRoot(), *f.store);
    for (const ShellNamespace::Item &period : periods) {
        if (period.displayName == QLatin1String("Today"))
            today = period;
        if (period.displayName == QLatin1String("Last Week"))
            lastWeek = period;
    }
    site = ShellNamespace::children(today, *f.store).value(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
