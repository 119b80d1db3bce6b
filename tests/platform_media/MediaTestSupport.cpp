/*
 * Answers questions about movie files by running the ffmpeg command-line tools as separate
 * processes, so tests can compare the library's results with theirs. run starts a program and
 * returns its standard output; probe, videoPacketTimes and ffmpegFrame build on it, each getting
 * an empty or null result when the tool fails. meanDifference compares two images channel by
 * channel.
 */
#include "tests/platform_media/MediaTestSupport.h"
#include "tests/support/MainThreadCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

QByteArray MediaTestSupport::run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A program that fails to start, runs over 60 s or ends with a nonzero code gives empty bytes,
    // and each caller turns that into an empty object, list or image.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

QJsonObject MediaTestSupport::probe(const QString& path) {
    // Empty output parses to a null document, whose object() is empty.
    return QJsonDocument::fromJson(run(QStringLiteral("ffprobe"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                                        QStringLiteral("json"), QStringLiteral("-show_format"),
                                        QStringLiteral("-show_streams"), QStringLiteral("-show_chapters"), path}))
        .object();
}

QList<qint64> MediaTestSupport::videoPacketTimes(const QString& path) {
    const QByteArray out = run(QStringLiteral("ffprobe"),
                               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("packet=pts"),
                                QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    QList<qint64> times;
    // With csv=p=0 each line holds one packet's time alone; blank lines, such as the last one
    // after the final newline, are skipped.
    for (const QByteArray& line : out.split('\n'))
        if (!line.trimmed().isEmpty()) times << line.trimmed().toLongLong();
    // Packets come in decoding order, which can differ from presentation order, so sorting gives
    // the times in presentation order.
    std::sort(times.begin(), times.end());
    return times;
}

QImage MediaTestSupport::ffmpegFrame(const QString& path, int n) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("frame.png"));
    // The comma inside eq() is escaped so the filter graph does not split on it; select keeps only
    // frame n, and -y overwrites the file.
    run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                   QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,%1)").arg(n),
                                   QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-y"), out});
    // If the tool wrote nothing, the QImage is null; the image is loaded before the temporary
    // folder is removed at return.
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

double MediaTestSupport::meanDifference(const QImage& a, const QImage& b) {
    // Images of different sizes, or a null first image, count as the largest difference.
    if (a.size() != b.size() || a.isNull()) return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(qRed(p[c]) - qRed(q[c])) + std::abs(qGreen(p[c]) - qGreen(q[c])) +
                   std::abs(qBlue(p[c]) - qBlue(q[c]));
    }
    // The sum runs over three channels of every pixel: in a 2x1 image where one pixel's red is off
    // by 30, the result is 30 / (3 * 2) = 5.
    return sum / (3.0 * x.width() * x.height());
}

// The media layer's and the movie utilities' tests open, list and grab from movies on
// the test's thread: they are the functions the workers call, and no window is driven.
const MainThreadCheck::WorkersCalledDirectly mediaTests("unit tests of the media reading the workers call");
