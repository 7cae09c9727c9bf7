// LoadIconLibraries with all five icon libraries present, each 101 icons
// drawn at 16, 24, 32 and 48 pixels in 32-bit colour: the start-up cost of
// toolbar icons. Goal: under 50 ms, a small part of start-up.
#include "app/IconLists.h"
#include "support/IconLibraryWriter.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace IconLibraryWriter;

namespace {

void BM_LoadIconLibraries(benchmark::State &state)
{
    QTemporaryDir dir;
    QList<Group> groups;
    for (int i = 0; i < IconLists::kIconsPerLibrary; ++i) {
        Group group;
        for (int side : {16, 24, 32, 48})
            group.append({side, 32, colorOf(i)});
        groups.append(group);
    }
    for (const char *name : {"Scribex.icl", "16.icl", "16a.icl", "24.icl", "24a.icl"})
        writeFile(dir.filePath(QString::fromLatin1(name)), pe(groups).bytes);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(IconLists::LoadIconLibraries());
    QDir::setCurrent(previous);
}
BENCHMARK(BM_LoadIconLibraries)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
