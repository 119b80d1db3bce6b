// Import speed: 200 short movies (360p to 1080p, MOV/MP4/Matroska) imported into a
// project, in files per second, with 1 to all cores reading files side by side;
// against, on the same files, the ffmpeg tools doing the same reading per file
// (`ffprobe -show_format -show_streams` for the facts, `ffmpeg -ss T -frames:v 1`
// for the thumbnail), one file at a time and with as many tool pairs at once.
//
//   cmake -S . -B build -G Ninja -DMQ_BUILD_BENCH=ON && ninja -C build ImportBench
//   build/bin/ImportBench            (movies are made once into $MQ_BENCH_DIR)
#include "bench/support/ImportBenchMovies.h"
#include "library/ImportQueue.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kMovies = 200;

const QStringList& movies() {
    static const QStringList list = ImportBenchMovies::movies(kMovies);
    return list;
}

void reportFiles(benchmark::State& state) {
    state.counters["files/s"] =
        benchmark::Counter(double(state.iterations()) * kMovies, benchmark::Counter::kIsRate);
}

// Our import: every movie read, thumbnailed and turned into a record, the records
// handed over in order and put into a master list, as the library receives them.
void BM_Import(benchmark::State& state) {
    const QStringList& paths = movies();
    if (paths.size() != kMovies) {
        state.SkipWithError("the benchmark movies could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir data;
        ImportMovie::Target target;
        target.nodeID = QStringLiteral("BENCH");
        target.nodeFolder = data.path() + QStringLiteral("/BENCH");
        target.subtitleEncoding = Value(QStringLiteral("UTF-8"));
        Value master = Value::dict();
        int failed = 0;
        state.ResumeTiming();
        ImportQueue::run(paths, target, int(state.range(0)), [&](ImportMovie::Result&& r, int) {
            if (r.imported()) master.set(r.record.value(QStringLiteral("ID")).toString(), r.record);
            else ++failed;
            return true;
        });
        state.PauseTiming();
        if (failed) state.SkipWithError("some movies failed to import");
        state.ResumeTiming();
    }
    reportFiles(state);
}

bool runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The tools: the same facts and the same thumbnail frame (a tenth of the way in).
void BM_FfprobeAndFfmpeg(benchmark::State& state) {
    const QStringList& paths = movies();
    if (paths.size() != kMovies) {
        state.SkipWithError("the benchmark movies could not be made");
        return;
    }
    const int parallel = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir out;
        std::atomic_int next{0}, failed{0};
        state.ResumeTiming();
        auto work = [&](int worker) {
            const QString thumb = out.path() + QStringLiteral("/thumb%1.jpg").arg(worker);
            for (int i = next++; i < kMovies; i = next++) {
                const QString& path = paths[i];
                if (!runTool(QStringLiteral("ffprobe"), {"-v", "error", "-show_format", "-show_streams", path}))
                    ++failed;
                if (!runTool(QStringLiteral("ffmpeg"),
                             {"-v", "error", "-y", "-ss", "0.2", "-i", path, "-frames:v", "1", "-q:v", "3", thumb}))
                    ++failed;
            }
        };
        std::vector<std::thread> threads;
        for (int w = 0; w < parallel; ++w) threads.emplace_back(work, w);
        for (auto& t : threads) t.join();
        if (failed) state.SkipWithError("a tool failed");
    }
    reportFiles(state);
}

void coreCounts(benchmark::internal::Benchmark* b) {
    const int cores = std::max(1, QThread::idealThreadCount());
    for (int n = 1; n < cores; n *= 2) b->Arg(n);
    b->Arg(cores);
}

}  // namespace

BENCHMARK(BM_Import)->Apply(coreCounts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FfprobeAndFfmpeg)->Arg(1)->Arg(std::max(1, QThread::idealThreadCount()))
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // images and the string table as in the program
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    movies();  // made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
