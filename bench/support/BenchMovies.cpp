/*
 * Makes benchmark movies by running the ffmpeg tool on its lavfi sources into a cache folder under
 * the system temp folder, which outlasts the run. It also sets up a player benchmark program in
 * order: offscreen platform, throw-away home, application object and null audio output, then the
 * benchmark library's run.
 */
#include "bench/support/BenchMovies.h"

#include "bench/support/BenchHome.h"
#include "platform/player/MoviePlayer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace BenchMovies {

QString folder() {
    // A static set by a lambda, so the folder is made once, on the first call.
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/marquetide-bench");
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

QString make(const QString& fileName, const QString& video, const QString& audio, const QStringList& videoOptions) {
    const QString path = folder() + QLatin1Char('/') + fileName;
    // A file already at the path is answered as it is.
    if (QFileInfo::exists(path)) return path;
    // The .mp4 ending lets ffmpeg choose the container from the name.
    const QString part = path + QStringLiteral(".part.mp4");
    QStringList args{QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), video,
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), audio,
                     QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast")};
    args << videoOptions
         << QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                        QStringLiteral("-shortest"), part};
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    p.waitForFinished(300000);
    QFile::rename(part, path);
    return path;
}

int runPlayerBenchmarks(int argc, char** argv, void (*beforeExit)()) {
    // Set only when the variable is unset or empty, so QT_QPA_PLATFORM can still ask for a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchHome home;  // the panes' library, defaults and projects live here
    QApplication app(argc, argv);
    MoviePlayer::setDefaultAudioOutput(QStringLiteral("null"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit) beforeExit();
    return 0;
}

}  // namespace BenchMovies
