/*
 * Runs the ffprobe and ffmpeg command-line tools as child processes and hands their output to the
 * tests. movie() parses the tool's JSON report of format, streams and chapters, and the small
 * readers pick single fields out of that object. grayFrame() and ffmpegOutput() return raw decoded
 * bytes, which difference() compares row band by row band. Any failure gives an empty result
 * rather than an error.
 */
#include "tests/platform_export/Probe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <cmath>
#include <cstdlib>

QJsonObject Probe::movie(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                                        QStringLiteral("json"), QStringLiteral("-show_format"),
                                        QStringLiteral("-show_streams"), QStringLiteral("-show_chapters"), path});
    // Waits at most a minute; on a timeout or a nonzero exit the object is empty, so every reader
    // below then yields empty strings, zero or no stream.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

int Probe::streamCount(const QJsonObject& probe, const QString& type) {
    int n = 0;
    for (const auto& s : probe[QStringLiteral("streams")].toArray())
        if (s.toObject()[QStringLiteral("codec_type")].toString() == type) ++n;
    return n;
}

QJsonObject Probe::firstStream(const QJsonObject& probe, const QString& type) {
    for (const auto& s : probe[QStringLiteral("streams")].toArray())
        if (s.toObject()[QStringLiteral("codec_type")].toString() == type) return s.toObject();
    return {};
}

// ffprobe writes the duration as a JSON string, so it is read as text before being converted; a
// missing duration gives 0.
double Probe::duration(const QJsonObject& probe) {
    return probe[QStringLiteral("format")].toObject()[QStringLiteral("duration")].toString().toDouble();
}

QString Probe::tag(const QJsonObject& probe, const QString& key) {
    return probe[QStringLiteral("format")].toObject()[QStringLiteral("tags")].toObject()[key].toString();
}

QByteArray Probe::grayFrame(const QString& path, double seconds, QSize size) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-ss"),
             QString::number(seconds, 'f', 3), QStringLiteral("-frames:v"), QStringLiteral("1"),
             QStringLiteral("-s"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
             QStringLiteral("-pix_fmt"), QStringLiteral("gray"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
             QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

double Probe::difference(const QByteArray& a, const QByteArray& b, QSize size, int top, int bottom) {
    // Gives -1 when the frames differ in size, are too short to hold row `bottom`, or the band is
    // empty.
    if (a.size() != b.size() || a.size() < size.width() * bottom || bottom <= top) return -1;
    double sum = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int i = y * size.width() + x;
            sum += std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
        }
    // Mean absolute grey difference per pixel, 0 to 255; for a width of 160 and rows 102 to 113 it
    // divides by 160 × 11 = 1760.
    return sum / (double(size.width()) * (bottom - top));
}

QByteArray Probe::ffmpegOutput(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + arguments);
    // A tool that does not start within ten seconds gives empty output.
    if (!p.waitForStarted(10000)) return {};
    QByteArray out;
    // Read while it runs: a full pipe would stall the tool.
    while (!p.waitForFinished(100)) out += p.readAllStandardOutput();
    out += p.readAllStandardOutput();
    // A crash or a nonzero exit discards everything read, so callers see no frames or samples.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? out : QByteArray();
}
