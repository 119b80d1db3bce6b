/*
 * Makes twelve two-second clips with the ffmpeg tool, one for each size and container, and copies
 * them in turn into numbered movie files. Clips and copies that are already present are reused, so
 * only the first run pays for encoding.
 */
#include "bench/support/ImportBenchMovies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

QString ImportBenchMovies::folder() {
    QString dir = qEnvironmentVariable("MQ_BENCH_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/mq-import-bench");
    QDir().mkpath(dir);
    return dir;
}

namespace {
bool makeClip(const QString& path, int w, int h, const QString& format) {
    // A clip that has some bytes counts as made; a missing file has size 0.
    if (QFileInfo(path).size() > 0) return true;
    const QString tmp = path + QStringLiteral(".part");
    QProcess p;
    // The container is named with -f because the .part ending gives ffmpeg nothing to go by. -g 25
    // puts a key frame every second at 25 fps.
    p.start(QStringLiteral("ffmpeg"),
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=2").arg(w).arg(h), "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
             "yuv420p", "-g", "25", "-c:a", "aac", "-b:a", "96k", "-f", format, tmp});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg could not make %s: %s\n", qPrintable(path), p.readAllStandardError().constData());
        return false;
    }
    return QFile::rename(tmp, path);
}
}  // namespace

QStringList ImportBenchMovies::movies(int count) {
    const QString dir = folder();
    const struct {
        int w, h;
    } sizes[] = {{640, 360}, {960, 540}, {1280, 720}, {1920, 1080}};
    const struct {
        const char* ext;
        const char* format;
    } containers[] = {{"mov", "mov"}, {"mp4", "mp4"}, {"mkv", "matroska"}};
    QStringList clips;
    for (const auto& s : sizes)
        for (const auto& c : containers) {
            const QString path = dir + QStringLiteral("/clip_%1p.%2").arg(s.h).arg(QLatin1String(c.ext));
            if (!makeClip(path, s.w, s.h, QLatin1String(c.format))) return {};
            clips << path;
        }
    QStringList out;
    for (int i = 0; i < count; ++i) {
        // Clips run size by size with the containers inside each size. Movie 13 takes clips[1],
        // the 360p MP4, and is written as movie_013.mp4.
        const QString& clip = clips[i % clips.size()];
        const QString path = dir + QStringLiteral("/movie_%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(QFileInfo(clip).suffix());
        if (!QFileInfo::exists(path) && !QFile::copy(clip, path)) return {};
        out << path;
    }
    return out;
}
