// Reading a long SubRip file and storing it as a project's subtitle store, against the
// ffmpeg tool reading the same file and writing it back as SubRip in one run; and the
// memory the import of a two-hour movie's subtitles takes.
#include "BenchHome.h"
#include "SubtitleStore.h"
#include "ZTSubTitle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

BenchHome* g_home = nullptr;

// A SubRip file of `cues` cues, two lines each, in CRLF as most are, one every 2.5 s.
QString makeSrt(const QString& name, int cues) {
    const QString path = g_home->file(name);
    if (QFile::exists(path)) return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    QByteArray out;
    const char* words[] = {"Where", "are", "you", "going", "tonight", "with", "all", "that", "money", "<i>really</i>"};
    for (int i = 0; i < cues; ++i) {
        const qint64 startMs = qint64(i) * 2500 + 120, endMs = startMs + 2100;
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

// The process's peak resident memory so far (VmHWM), in KB.
long peakResidentKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// What an import does: read and parse, frames at 25 fps, the store written whole.
bool importOnce(const QString& srt, const QString& folder) {
    const Value parsed = ZTSubTitle(srt, QStringLiteral("UTF-8")).subTitleItems();
    const Value store = SubtitleStore::storeFromParsed(parsed, 25.0, [](int64_t f) { return (f + 1) * 512; });
    return !store.isEmpty() && SubtitleStore::writeFile(SubtitleStore::storePath(folder, QStringLiteral("English")), store);
}

void BM_ReadAndStore(benchmark::State& state) {
    const QString srt = makeSrt(QStringLiteral("cues-%1.srt").arg(state.range(0)), int(state.range(0)));
    const QString folder = g_home->file(QStringLiteral("project"));
    QDir().mkpath(folder);
    for (auto _ : state)
        if (!importOnce(srt, folder)) state.SkipWithError("import failed");
    state.counters["cues/s"] = benchmark::Counter(double(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_FfmpegTool(benchmark::State& state) {
    const QString srt = makeSrt(QStringLiteral("cues-%1.srt").arg(state.range(0)), int(state.range(0)));
    const QString out = g_home->file(QStringLiteral("tool-out.srt"));
    for (auto _ : state) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", srt, "-c:s", "srt", out});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) state.SkipWithError("the ffmpeg tool failed");
    }
    state.counters["cues/s"] = benchmark::Counter(double(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}

// How far the import of a movie's subtitles raises the process's peak memory: a
// two-hour film (2,880 cues, one every 2.5 s) and the 50,000-cue file. Registered
// first, so nothing before it has raised the peak.
void BM_ImportMemoryGrowth(benchmark::State& state) {
    const QString srt = makeSrt(QStringLiteral("cues-%1.srt").arg(state.range(0)), int(state.range(0)));
    const QString folder = g_home->file(QStringLiteral("project-%1").arg(state.range(0)));
    QDir().mkpath(folder);
    const long before = peakResidentKB();
    for (auto _ : state)
        if (!importOnce(srt, folder)) state.SkipWithError("import failed");
    state.counters["peak_growth_MB"] = double(peakResidentKB() - before) / 1024.0;
}

}  // namespace

BENCHMARK(BM_ImportMemoryGrowth)->Arg(2880)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReadAndStore)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegTool)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    BenchHome home;
    g_home = &home;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
