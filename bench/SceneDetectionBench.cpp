// Speed of scene detection on a 10-minute 1080p H.264 movie at an interval of 1 s and
// the default sensitivity, against the ffmpeg tool's scdet filter over the same movie
// in one run (which decodes every frame too, and compares each with the one before).
// The movie is made once with the ffmpeg tool into $MQ_BENCH_DIR (or /tmp).
#include "platform/media/MediaFile.h"
#include "trailer/SceneDetection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString benchMovie() {
    QString dir = qEnvironmentVariable("MQ_BENCH_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath();
    const QString path = dir + QStringLiteral("/mq-scene-bench-1080p-10min-cuts.mp4");
    if (QFileInfo(path).size() > 0) return path;
    // A picture that changes all the time, with a cut every 7 seconds (to its negative
    // and back), a key frame every 10 seconds as encoders commonly place them.
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
             "testsrc2=size=1920x1080:rate=25:duration=600,negate=enable='mod(floor(t/7),2)'", "-c:v", "libx264", "-preset",
             "ultrafast", "-threads", "4", "-pix_fmt", "yuv420p", "-g", "250", path + QStringLiteral(".part.mp4")});
    p.waitForFinished(-1);
    QFile::rename(path + QStringLiteral(".part.mp4"), path);
    return path;
}

void BM_SceneDetection(benchmark::State& state) {
    const QString movie = benchMovie();
    const std::unique_ptr<MediaFile> m = MediaFile::open(movie);
    for (auto _ : state) {
        QTemporaryDir dir;
        SceneDetection::Params p;
        p.moviePath = movie;
        p.sceneFolder = dir.path();
        p.interval = 1;
        p.sensitivity = SceneDetection::kDefaultSensitivity;
        p.timeScale = m->timeScale();
        p.fps = m->nominalFrameRate();
        p.naturalSize = m->naturalSize();
        std::atomic_bool cancel{false};
        const SceneDetection::Result r = SceneDetection::run(p, cancel);
        state.counters["scenes"] = r.found;
    }
}

void BM_FfmpegScdet(benchmark::State& state) {
    const QString movie = benchMovie();
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-i", movie, "-an", "-vf", "scdet",
                                           "-f", "null", "-"});
        p.waitForFinished(-1);
    }
}

}  // namespace

BENCHMARK(BM_SceneDetection)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FfmpegScdet)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
