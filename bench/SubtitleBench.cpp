// Reading a long SubRip file and storing it as a project's subtitle store, against the
// ffmpeg tool reading the same file and writing it back as SubRip in one run; and the
// memory the import of a two-hour movie's subtitles takes.
#include "bench/support/BenchHome.h"
#include "bench/support/ProcessStatus.h"
#include "subtitles/SubtitleStore.h"
#include "subtitles/ZTSubTitle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

BenchHome* g_home = nullptr;

// A SubRip file of `cues` cues, two lines each, in CRLF as most are, one every 1.7 s
// (200,000 of them still end within the reader's 100 hours).
QString makeSrt(const QString& name, int cues) {
    const QString path = g_home->file(name);
    if (QFile::exists(path)) return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    QByteArray out;
    const char* words[] = {"Where", "are", "you", "going", "tonight", "with", "all", "that", "money", "<i>really</i>"};
    for (int i = 0; i < cues; ++i) {
        const qint64 startMs = qint64(i) * 1700 + 120, endMs = startMs + 1400;
        const auto stamp = [](qint64 ms) {
            return QStringLiteral("%1:%2:%3,%4")
                .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms % 1000, 3, 10, QLatin1Char('0'));
        };
        out += QByteArray::number(i + 1) + "\r\n" + (stamp(startMs) + " --> " + stamp(endMs)).toLatin1() + "\r\n";
        out += QByteArray(words[i % 10]) + " " + words[(i * 7) % 10] + " " + words[(i * 3) % 10] + "?\r\n";
        out += QByteArray("- ") + words[(i + 4) % 10] + " " + words[(i * 9) % 10] + ".\r\n\r\n";
    }
    f.write(out);
    return path;
}

// What an import does: read and parse, frames at 25 fps, the store written whole.
bool importOnce(const QString& srt, const QString& folder) {
    const Value parsed = ZTSubTitle(srt, QStringLiteral("UTF-8")).subTitleItems();
    const Value store = SubtitleStore::storeFromParsed(parsed, 25.0, [](int64_t f) { return (f + 1) * 512; });
    return !store.isEmpty() && SubtitleStore::writeFile(SubtitleStore::storePath(folder, QStringLiteral("English")), store);
}

// Time per cue, as a counter: flat when the work grows in step with the file.
benchmark::Counter perCue(benchmark::State& state) {
    return benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadAndStore(benchmark::State& state) {
    const QString srt = makeSrt(QStringLiteral("cues-%1.srt").arg(state.range(0)), int(state.range(0)));
    const QString folder = g_home->file(QStringLiteral("project"));
    QDir().mkpath(folder);
    for (auto _ : state)
        if (!importOnce(srt, folder)) state.SkipWithError("import failed");
    state.counters["per_cue"] = perCue(state);
}

// The reader alone: the file read, decoded and parsed into its entries.
void BM_Read(benchmark::State& state) {
    const QString srt = makeSrt(QStringLiteral("cues-%1.srt").arg(state.range(0)), int(state.range(0)));
    for (auto _ : state)
        if (ZTSubTitle(srt, QStringLiteral("UTF-8")).subTitleItems().size() != size_t(state.range(0)))
            state.SkipWithError("cues lost");
    state.counters["per_cue"] = perCue(state);
}

void BM_FfmpegTool(benchmark::State& state) {
    const QString srt = makeSrt(QStringLiteral("cues-%1.srt").arg(state.range(0)), int(state.range(0)));
    const QString out = g_home->file(QStringLiteral("tool-out.srt"));
    for (auto _ : state) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-y", "-i", srt, "-c:s", "srt", out});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) state.SkipWithError("the ffmpeg tool failed");
    }
    state.counters["per_cue"] = perCue(state);
}

// Keeps the wall times of the runs, to print ours beside the tool's at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions only the medians count.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.str();
            const auto slash = name.find('/');
            if (slash == std::string::npos) continue;
            const std::string function = name.substr(0, slash);
            const long cues = std::stol(name.substr(slash + 1));
            const double seconds = run.GetAdjustedRealTime() * secondsPerUnit(run.time_unit);
            times[function][cues] = seconds;
        }
    }

    void printTable() const {
        const auto find = [&](const char* function) { const auto it = times.find(function); return it == times.end() ? nullptr : &it->second; };
        const auto* ours = find("BM_ReadAndStore");
        const auto* read = find("BM_Read");
        const auto* tool = find("BM_FfmpegTool");
        if (!ours || !tool) return;
        std::printf("\n%9s %12s %12s %12s %7s %11s %11s %11s\n", "cues", "import ms", "read ms", "ffmpeg ms", "ratio",
                    "import us/c", "read us/c", "ffmpeg us/c");
        for (const auto& [cues, seconds] : *ours) {
            const auto t = tool->find(cues);
            if (t == tool->end()) continue;
            const double r = read && read->count(cues) ? read->at(cues) : 0.0;
            std::printf("%9ld %12.1f %12.1f %12.1f %7.2f %11.2f %11.2f %11.2f\n", cues, seconds * 1e3, r * 1e3,
                        t->second * 1e3, seconds / t->second, seconds * 1e6 / double(cues), r * 1e6 / double(cues),
                        t->second * 1e6 / double(cues));
        }
    }

private:
    static double secondsPerUnit(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-9;
        case benchmark::kMicrosecond: return 1e-6;
        case benchmark::kMillisecond: return 1e-3;
        default: return 1.0;
        }
    }
    std::map<std::string, std::map<long, double>> times;
};

// How far the import of a movie's subtitles raises the process's peak memory: a
// two-hour film (2,880 cues, one every 2.5 s) and the 50,000-cue file. Registered
// first, so nothing before it has raised the peak.
void BM_ImportMemoryGrowth(benchmark::State& state) {
    const QString srt = makeSrt(QStringLiteral("cues-%1.srt").arg(state.range(0)), int(state.range(0)));
    const QString folder = g_home->file(QStringLiteral("project-%1").arg(state.range(0)));
    QDir().mkpath(folder);
    const long before = ProcessStatus::kib("VmHWM");
    for (auto _ : state)
        if (!importOnce(srt, folder)) state.SkipWithError("import failed");
    state.counters["peak_growth_MB"] = double(ProcessStatus::kib("VmHWM") - before) / 1024.0;
}

// A file meant for a longer movie: storing it for a 3-second one (75 frames at 25 fps)
// leaves out every cue that starts after the end. The time per cue stays flat.
void BM_StorePastTheEnd(benchmark::State& state) {
    const QString srt = makeSrt(QStringLiteral("cues-%1.srt").arg(state.range(0)), int(state.range(0)));
    const Value parsed = ZTSubTitle(srt, QStringLiteral("UTF-8")).subTitleItems();
    for (auto _ : state) {
        const Value store = SubtitleStore::storeFromParsed(parsed, 25.0, [](int64_t f) { return (f + 1) * 512; }, 74);
        benchmark::DoNotOptimize(store.size());
    }
    state.counters["per_cue"] = perCue(state);
}

}  // namespace

BENCHMARK(BM_ImportMemoryGrowth)->Arg(2880)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// From a short film's file to four times the longest real one, to show the time per
// cue stays flat.
BENCHMARK(BM_ReadAndStore)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Read)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StorePastTheEnd)->Arg(1500)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegTool)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    BenchHome home;
    g_home = &home;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
