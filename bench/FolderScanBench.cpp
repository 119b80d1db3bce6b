// The media browser's listing of a folder of 100,000 files (100 folders of 1,000 empty
// files): the scan itself, which runs on a worker, and the hand-over the main thread
// does with its result (items made, model reset, the grid's first paint), which is
// the only part of a listing that can hold up the window.
#include "bench/support/BenchHome.h"
#include "app/browsers/FolderBrowserGrid.h"
#include "app/browsers/FolderScan.h"
#include "views/ImageBrowserView.h"
#include "app/browsers/MovieItem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

BenchHome* g_home = nullptr;
QString g_root;
FolderScanResult g_result;

void makeTree() {
    g_root = g_home->file(QStringLiteral("Big"));
    for (int d = 0; d < 100; ++d) {
        const QString sub = g_root + QStringLiteral("/Folder %1").arg(d);
        QDir().mkpath(sub);
        for (int f = 0; f < 1000; ++f) {
            const int fd = ::open(QFile::encodeName(sub + QStringLiteral("/clip %1.mp4").arg(f)).constData(),
                                  O_CREAT | O_WRONLY, 0644);
            if (fd < 0) std::fprintf(stderr, "cannot write in %s\n", qPrintable(sub));
            else ::close(fd);
        }
    }
}

void BM_Scan100kFiles(benchmark::State& state) {
    std::atomic<bool> cancel{false};
    for (auto _ : state) {
        g_result = scanFolder(g_root, {}, cancel);
        benchmark::DoNotOptimize(g_result.entries.size());
    }
    state.counters["entries"] = double(g_result.entries.size());
}

void BM_HandOver100kItems(benchmark::State& state) {
    ImageBrowserView grid;
    FolderGridLook look{QColor(180, 180, 180), Qt::black, QFont(), QFont()};
    FolderBrowserGrid::setUp(&grid, look);
    MovieItemModel model;
    grid.setModel(&model);
    grid.resize(560, 420);
    grid.show();
    for (auto _ : state) {
        model.setItems({});
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        QVector<MovieItem> items;
        items.reserve(g_result.entries.size());
        for (const FolderEntry& e : g_result.entries) items.push_back(MovieItem(e));
        model.setItems(std::move(items));
        grid.repaint();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

}  // namespace

BENCHMARK(BM_Scan100kFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HandOver100kItems)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    BenchHome home;
    g_home = &home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    makeTree();  // before any timing
    std::atomic<bool> cancel{false};
    g_result = scanFolder(g_root, {}, cancel);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
