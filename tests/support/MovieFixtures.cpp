/*
 * Builds ffmpeg command lines from lavfi test sources plus encoder settings, and runs ffmpeg once
 * for each fixture name, keeping the result in the fixture folder. make takes a lock file per name
 * and returns an existing non-empty file at once. Otherwise it writes into a ".part-" file and
 * renames that into place only when ffmpeg succeeds. This way parallel test processes wait for
 * each other and never pick up a half-written movie.
 */
#include "tests/support/MovieFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {
// testsrc2 draws a moving test picture at 25 fps, so videoSource(320, 240, 3) yields 75 frames.
QStringList videoSource(int w, int h, int seconds) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3").arg(w).arg(h).arg(seconds)};
}
QStringList audioSource(int seconds) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds)};
}
// With -g 25 and the 25 fps of videoSource, there is one keyframe per second of video.
QStringList h264() {
    return {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("25")};
}
QStringList aac() {
    return {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-ac"), QStringLiteral("2"),
            QStringLiteral("-b:a"), QStringLiteral("96k")};
}
}

QString MovieFixtures::fixtureDir() {
    QString dir = qEnvironmentVariable("MQ_FIXTURE_DIR");
    // An unset or empty MQ_FIXTURE_DIR falls back to a folder under the system temp path; mkpath
    // does nothing if the folder is already there.
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/mq-fixtures");
    QDir().mkpath(dir);
    return dir;
}

QString MovieFixtures::make(const QString& name, const QStringList& ffmpegArgs) {
    const QString dir = fixtureDir();
    const QString path = dir + QLatin1Char('/') + name;
    QLockFile lock(dir + QStringLiteral("/.lock-") + name);
    // With a stale time of 0, a lock is never taken as stale because of its age. A slow ffmpeg run
    // in another process is therefore waited out rather than broken into.
    lock.setStaleLockTime(0);
    lock.lock();
    // QFileInfo reports size 0 for a missing file as well as for an empty one, so only a finished
    // movie is reused.
    if (QFileInfo(path).size() > 0) return path;
    const QString tmp = dir + QStringLiteral("/.part-") + name;
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-y")};
    args << ffmpegArgs;
    // Keep the real extension last so ffmpeg picks the container from it.
    args << QStringLiteral("-f") << [&] {
        const QString ext = QFileInfo(name).suffix().toLower();
        if (ext == QStringLiteral("mkv")) return QStringLiteral("matroska");
        if (ext == QStringLiteral("m4a")) return QStringLiteral("ipod");
        if (ext == QStringLiteral("ts")) return QStringLiteral("mpegts");
        if (ext == QStringLiteral("mpg")) return QStringLiteral("mpeg");  // a program stream
        return ext;
    }() << tmp;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    // ffmpeg gets up to 120 s. A timeout, a crash or a non-zero exit records a gtest failure and
    // returns the final path anyway, so no new movie is there.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg could not make " << name.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        QFile::remove(tmp);
        return path;
    }
    // QFile::rename does not overwrite, so any empty file left at path has to go first.
    QFile::remove(path);
    QFile::rename(tmp, path);
    return path;
}

QString MovieFixtures::movMovie() { return make(QStringLiteral("h264_aac.mov"), videoSource(320, 240, 3) + audioSource(3) + h264() + aac()); }
QString MovieFixtures::mp4Movie() { return make(QStringLiteral("h264_aac.mp4"), videoSource(320, 240, 3) + audioSource(3) + h264() + aac()); }
QString MovieFixtures::mkvMovie() { return make(QStringLiteral("h264_aac.mkv"), videoSource(320, 240, 3) + audioSource(3) + h264() + aac()); }
QString MovieFixtures::silentMovie() { return make(QStringLiteral("silent.mp4"), videoSource(320, 240, 3) + h264()); }
QString MovieFixtures::hdMovie() { return make(QStringLiteral("hd1080.mp4"), videoSource(1920, 1080, 2) + audioSource(2) + h264() + aac()); }
QString MovieFixtures::audioOnly() { return make(QStringLiteral("audio_only.m4a"), audioSource(3) + aac()); }
