// Saving and loading a 10,000-movie library through Value and Plist, next to
// libplist's own parse and write of the same file: the price of our value model
// on top of the library that does the real work. The figure to watch is the ratio
// of each pair (ours / bare), not the absolute times.
//
// Each load is measured up to the finished tree; destroying that tree (ours or
// libplist's) happens outside the timing for both.
#include "bench/support/BarePlist.h"
#include "bench/support/BenchHome.h"
#include "platform/Plist.h"
#include "bench/support/SyntheticLibrary.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace {

struct Files {
    BenchHome home;
    QString ours = home.file(QStringLiteral("ours.plist"));
    QString bare = home.file(QStringLiteral("bare.plist"));
    Value library = SyntheticLibrary::library();
    QByteArray xml;

    Files() {
        if (!Plist::writeFile(ours, library)) std::abort();
        QFile f(ours);
        if (!f.open(QIODevice::ReadOnly)) std::abort();
        xml = f.readAll();
    }
};

Files& files() {
    static Files f;
    return f;
}

plist_t bareTree() {
    plist_t root = nullptr;
    const QByteArray& xml = files().xml;
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
    if (!root) std::abort();
    return root;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * files().xml.size());
    state.counters["file_MB"] = static_cast<double>(files().xml.size()) / 1e6;
}

// --- Load ---------------------------------------------------------------------

void Load_Ours(benchmark::State& state) {
    for (auto _ : state) {
        Plist::ReadResult r = Plist::readFile(files().ours);
        if (!r.ok()) state.SkipWithError("read failed");
        state.PauseTiming();
        r = {};
        state.ResumeTiming();
    }
    setBytes(state);
}

void Load_Bare(benchmark::State& state) {
    for (auto _ : state) {
        plist_t root = BarePlist::parseFile(files().ours);
        if (!root) state.SkipWithError("parse failed");
        state.PauseTiming();
        plist_free(root);
        state.ResumeTiming();
    }
    setBytes(state);
}

// --- Save ---------------------------------------------------------------------

void Save_Ours(benchmark::State& state) {
    for (auto _ : state)
        if (!Plist::writeFile(files().ours, files().library)) state.SkipWithError("write failed");
    setBytes(state);
}

void Save_Bare(benchmark::State& state) {
    plist_t root = bareTree();
    for (auto _ : state)
        if (!BarePlist::writeFile(root, files().bare)) state.SkipWithError("write failed");
    plist_free(root);
    setBytes(state);
}

// The same with the data flushed to disk, as every save of ours does.
void Save_Bare_Flushed(benchmark::State& state) {
    plist_t root = bareTree();
    for (auto _ : state)
        if (!BarePlist::writeFile(root, files().bare, true)) state.SkipWithError("write failed");
    plist_free(root);
    setBytes(state);
}

// --- The same work in memory, to tell conversion from file handling ------------

void Parse_Ours_Memory(benchmark::State& state) {
    for (auto _ : state) {
        Plist::ReadResult r = Plist::parse(files().xml);
        state.PauseTiming();
        r = {};
        state.ResumeTiming();
    }
    setBytes(state);
}

void Parse_Bare_Memory(benchmark::State& state) {
    const QByteArray& xml = files().xml;
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
        state.PauseTiming();
        plist_free(root);
        state.ResumeTiming();
    }
    setBytes(state);
}

void Serialise_Ours_Memory(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Plist::toXml(files().library));
    setBytes(state);
}

void Serialise_Bare_Memory(benchmark::State& state) {
    plist_t root = bareTree();
    for (auto _ : state) {
        char* xml = nullptr;
        uint32_t len = 0;
        plist_to_xml(root, &xml, &len);
        benchmark::DoNotOptimize(xml);
        plist_to_xml_free(xml);
    }
    plist_free(root);
    setBytes(state);
}

// Each run takes a good part of a second: a warm-up run first (the first run
// pays for growing the heap), then enough runs for a stable median.
void configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(1.0)->MinTime(3.0);
}

}  // namespace

BENCHMARK(Load_Ours)->Apply(configure);
BENCHMARK(Load_Bare)->Apply(configure);
BENCHMARK(Save_Ours)->Apply(configure);
BENCHMARK(Save_Bare)->Apply(configure);
BENCHMARK(Save_Bare_Flushed)->Apply(configure);
BENCHMARK(Parse_Ours_Memory)->Apply(configure);
BENCHMARK(Parse_Bare_Memory)->Apply(configure);
BENCHMARK(Serialise_Ours_Memory)->Apply(configure);
BENCHMARK(Serialise_Bare_Memory)->Apply(configure);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    files();  // build the library and its file before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
