// The library store at start and at a save, with the synthetic library (10,000 movies
// over 200 nodes, or --movies=N) next to libplist's bare parse and write of the same file.
//
// Start-up is the store reading Marquetide.plist, then rebuilding the node tree with
// loadLibrary, set against a bare parse plus a bare write; loadLibrary's save finds the
// file holding the library as read and writes nothing. Save is one saveLibrary after
// one record changed; Quit is saveLibrary with nothing changed, as at quit (it writes
// nothing). Open (the read alone) is reported too, to tell reading from rebuilding.
// ImportWrite is the write an import makes between batches; SweepNames the main
// thread's part of the start's sweep of leftover project folders.
#include "bench/support/BarePlist.h"
#include "bench/support/BenchHome.h"
#include "library/BrowserDataSource.h"
#include "library/ProjectFolderSweep.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "bench/support/SyntheticLibrary.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

int g_movies = 10000;

struct Library {
    BenchHome home;
    QString bareCopy = home.file(QStringLiteral("bare.plist"));
    qint64 bytes = 0;

    Library() {
        UserDefaults::standard().setString(QStringLiteral("Archive Path"), QStringLiteral("~/Documents/Bench.mqlib"));
        QDir().mkpath(ZTArchiveDataPath());
        const Value lib = SyntheticLibrary::library({g_movies, 200}, StandardPaths::abbreviateWithTilde(ZTArchiveDataPath()));
        if (!Plist::writeFile(ZTCurrentWorkingPath(), lib)) std::abort();
        bytes = QFile(ZTCurrentWorkingPath()).size();
    }
};

Library& library() {
    static Library l;
    return l;
}

// The store as the main window makes it; any alert is a failure of the benchmark.
std::unique_ptr<BrowserDataSource> openStore(benchmark::State& state) {
    auto store = std::make_unique<BrowserDataSource>([&state](const BrowserDataSource::AlertRequest& r) {
        state.SkipWithError(qPrintable(r.message));
        return false;
    });
    return store;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * library().bytes);
    state.counters["file_MB"] = static_cast<double>(library().bytes) / 1e6;
}

void Startup_Ours(benchmark::State& state) {
    for (auto _ : state) {
        auto store = openStore(state);
        store->loadLibrary();
        if (store->libraryArray().isEmpty()) state.SkipWithError("no tree");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    setBytes(state);
}

void Startup_Bare(benchmark::State& state) {
    for (auto _ : state) {
        plist_t root = BarePlist::parseFile(ZTCurrentWorkingPath());
        if (!root || !BarePlist::writeFile(root, library().bareCopy)) state.SkipWithError("bare start failed");
        state.PauseTiming();
        plist_free(root);
        state.ResumeTiming();
    }
    setBytes(state);
}

void Open_Ours(benchmark::State& state) {
    for (auto _ : state) {
        auto store = openStore(state);
        if (!store->isLibraryUsable()) state.SkipWithError("library not usable");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    setBytes(state);
}

void Open_Bare(benchmark::State& state) {
    for (auto _ : state) {
        plist_t root = BarePlist::parseFile(ZTCurrentWorkingPath());
        if (!root) state.SkipWithError("parse failed");
        state.PauseTiming();
        plist_free(root);
        state.ResumeTiming();
    }
    setBytes(state);
}

// One record changed, then the library written through `write`, each run.
void writeAfterOneChange(benchmark::State& state, bool (*write)(BrowserDataSource&)) {
    auto store = openStore(state);
    store->loadLibrary();
    Value master = store->libraryDictionary().value(QStringLiteral("MasterList"));
    Value record = master.value(master.keys().value(0));
    long long turn = 0;
    for (auto _ : state) {
        record.set(QStringLiteral("Rating"), Value(++turn % 6));
        if (!write(*store)) state.SkipWithError("save failed");
    }
    setBytes(state);
}

void Save_Ours(benchmark::State& state) {
    writeAfterOneChange(state, [](BrowserDataSource& store) { return store.saveLibrary(); });
}

void Quit_Ours(benchmark::State& state) {
    auto store = openStore(state);
    store->loadLibrary();
    for (auto _ : state)
        if (!store->saveLibrary()) state.SkipWithError("save failed");
    setBytes(state);
}

void Save_Bare(benchmark::State& state) {
    plist_t root = BarePlist::parseFile(ZTCurrentWorkingPath());
    if (!root) std::abort();
    for (auto _ : state)
        if (!BarePlist::writeFile(root, library().bareCopy)) state.SkipWithError("write failed");
    plist_free(root);
    setBytes(state);
}

// The bare yardsticks with the data flushed to disk, as every save of ours does.
void Startup_Bare_Flushed(benchmark::State& state) {
    for (auto _ : state) {
        plist_t root = BarePlist::parseFile(ZTCurrentWorkingPath());
        if (!root || !BarePlist::writeFile(root, library().bareCopy, true)) state.SkipWithError("bare start failed");
        state.PauseTiming();
        plist_free(root);
        state.ResumeTiming();
    }
    setBytes(state);
}

void Save_Bare_Flushed(benchmark::State& state) {
    plist_t root = BarePlist::parseFile(ZTCurrentWorkingPath());
    if (!root) std::abort();
    for (auto _ : state)
        if (!BarePlist::writeFile(root, library().bareCopy, true)) state.SkipWithError("write failed");
    plist_free(root);
    setBytes(state);
}

// The import's write between batches: the library as memory holds it, without the
// panes' state, after one more movie joined.
void ImportWrite_Ours(benchmark::State& state) {
    writeAfterOneChange(state, [](BrowserDataSource& store) { return store.saveLibraryContents(false); });
}

// The part of the start's sweep of leftover project folders that runs on the main
// thread: gathering every name the library holds.
void SweepNames_Ours(benchmark::State& state) {
    auto store = openStore(state);
    store->loadLibrary();
    size_t names = 0;
    for (auto _ : state) names = ProjectFolderSweep::namedIn(store->libraryDictionary()).size();
    state.counters["names"] = double(names);
}

// Each run takes a good part of a second: a warm-up run first (the first run
// pays for growing the heap), then enough runs for a stable median.
void configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(1.0)->MinTime(3.0);
}

}  // namespace

BENCHMARK(Startup_Ours)->Apply(configure);
BENCHMARK(Startup_Bare)->Apply(configure);
BENCHMARK(Startup_Bare_Flushed)->Apply(configure);
BENCHMARK(Open_Ours)->Apply(configure);
BENCHMARK(Open_Bare)->Apply(configure);
BENCHMARK(Save_Ours)->Apply(configure);
BENCHMARK(Save_Bare)->Apply(configure);
BENCHMARK(Quit_Ours)->Apply(configure);
BENCHMARK(Save_Bare_Flushed)->Apply(configure);
BENCHMARK(ImportWrite_Ours)->Apply(configure);
BENCHMARK(SweepNames_Ours)->Apply(configure);

int main(int argc, char** argv) {
    g_movies = SyntheticLibrary::moviesFromArguments(&argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    library();  // write the library before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
