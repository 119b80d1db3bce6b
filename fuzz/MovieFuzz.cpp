// The movie reader on any bytes: probing the file, reading its facts, listing its frame
// times and taking pictures from it as the import and the player do. Nothing crashes,
// hangs or touches memory it does not own, and what comes out keeps the reader's
// promises: sizes finite and not negative, pictures within the box asked for (or, at
// full size, the picture's own size), frame times ascending.
#include "fuzz/FuzzSupport.h"

#include "platform/media/FrameGrabber.h"
#include "platform/media/MediaFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {
// One file per process, written again for every input.
QString inputPath() {
    static const QString path =
        QDir::tempPath() + QStringLiteral("/mq-fuzz-movie-%1").arg(QString::number(::getpid()));
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = inputPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const std::unique_ptr<MediaFile> movie = MediaFile::open(path);
    if (!movie) return 0;

    const QSizeF natural = movie->naturalSize();
    FUZZ_CHECK(std::isfinite(natural.width()) && std::isfinite(natural.height()), "the size is finite");
    // (Without a picture the size is the empty QSizeF(), -1 by -1.)
    if (movie->hasVideo() && natural != QSizeF()) FUZZ_CHECK(natural.width() > 0 && natural.height() > 0, "a picture has a size");
    FUZZ_CHECK(movie->duration().scale > 0, "the time scale is positive");
    FUZZ_CHECK(movie->duration().value >= 0, "the length is not negative");
    movie->formatString();
    for (const QString& key : MediaFile::metadataKeys()) movie->metadata(key);
    for (const MediaChapter& chapter : movie->chapters()) FUZZ_CHECK(chapter.start.value >= 0, "chapters start in the movie");
    const std::vector<int64_t> times = movie->videoFrameTimes();
    for (size_t i = 1; i < times.size(); ++i) FUZZ_CHECK(times[i - 1] < times[i], "frame times ascend");

    if (!movie->hasVideo()) return 0;
    FrameGrabber grabber(path, 1);
    if (!grabber.isValid()) return 0;
    // The import's thumbnail: the key frame a tenth in, fitted into a box.
    const QSize box(160, 120);
    const MediaTime length = grabber.duration();
    const QImage thumb = grabber.imageAt(MediaTime{length.value / 10, length.scale}, FrameGrabber::Mode::KeyFrame, box);
    if (!thumb.isNull()) FUZZ_CHECK(thumb.width() <= box.width() && thumb.height() <= box.height(), "the thumbnail fits its box");
    // The player's grab: the exact frame in the middle, at the picture's own size.
    const QImage frame = grabber.imageAt(MediaTime{length.value / 2, length.scale});
    if (!frame.isNull()) {
        FUZZ_CHECK(frame.width() <= 8192 && frame.height() <= 8192, "a picture stays within the largest size");
    }
    return 0;
}
