// History store with 1,000,000 visits over 90 days and 20,000 sites: the
// time to list the top level, one day folder and one site folder, and to
// record one visit. Goals: each listing under 20 ms, recording under 1 ms.
#include "HistoryFixture.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

Fixture *fixture = nullptr;

void BM_ListTopLevel(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture->store->periods(fixture->now));
}
BENCHMARK(BM_ListTopLevel)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_ListDayFolder(benchmark::State &state)
{
    const HistoryStore::Period today = HistoryStore::allPeriods(fixture->now).first();
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture->store->sites(today));
}
BENCHMARK(BM_ListDayFolder)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_ListWeekFolder(benchmark::State &state)
{
    const HistoryStore::Period week = HistoryStore::allPeriods(fixture->now).last();
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture->store->sites(week));
}
BENCHMARK(BM_ListWeekFolder)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_ListSiteFolder(benchmark::State &state)
{
    const HistoryStore::Period today = HistoryStore::allPeriods(fixture->now).first();
    const QString site = fixture->store->sites(today).value(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture->store->pages(today, site));
}
BENCHMARK(BM_ListSiteFolder)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_RecordVisit(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state)
        fixture->store->recordVisit(QStringLiteral("http://new.test/%1").arg(++n), QStringLiteral("New"));
}
BENCHMARK(BM_RecordVisit)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Fixture f;
    fixture = &f;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
