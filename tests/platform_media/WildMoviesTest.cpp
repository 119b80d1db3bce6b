// Movies the way they come from phones, cameras, broadcasts and web sites: odd picture
// sizes and pixel formats, rotation metadata, streams that begin mid-way, containers
// without an index and headers that claim the wrong length.
#include "platform/media/FrameGrabber.h"
#include "platform/media/MediaFile.h"
#include "tests/platform_media/MediaTestSupport.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/WildMovieFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace MediaTestSupport;

namespace {

QStringList source(const QString& size, double seconds = 0.2) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(size).arg(seconds)};
}

// The picture the ffmpeg tool decodes, from the start of the file, at movie time
// `time` (which counts from the container's start).
QImage referenceAt(const QString& path, const MediaTime& time) {
    const double start = probe(path).value(QStringLiteral("format")).toObject().value(QStringLiteral("start_time")).toString().toDouble();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("frame.png"));
    run(QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-copyts"), QStringLiteral("-i"), path,
         QStringLiteral("-vf"), QStringLiteral("select=gte(t\\,%1)").arg(start + time.seconds() - 0.001, 0, 'f', 6),
         QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-y"), out});
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// The scaler must never write past the picture it is given: sizes that are no multiple
// of any block the scaler's fast paths work in, down to a single pixel, in the pixel
// formats real movies come in. (Run under AddressSanitizer to see a stray write.)
TEST(WildMovies, OddSizesAndPixelFormatsMakeWholePictures) {
    struct Case {
        const char* name;
        const char* size;
        QStringList codec;
    };
    const auto ffv1 = [](const char* pixfmt) {
        return QStringList{QStringLiteral("-c:v"), QStringLiteral("ffv1"), QStringLiteral("-pix_fmt"),
                           QLatin1String(pixfmt)};
    };
    const Case cases[] = {
        {"odd_1x1.mkv", "1x1", ffv1("yuv444p")},
        {"odd_33x17.mkv", "33x17", ffv1("yuv420p")},
        {"odd_95x3.mkv", "95x3", ffv1("yuva420p")},
        {"odd_127x1.mkv", "127x1", ffv1("gray")},
        {"odd_33x17_410.mkv", "33x17", ffv1("yuv410p")},
        {"odd_95x31_10bit.mkv", "95x31", ffv1("yuv420p10le")},
        {"odd_33x17_rgb.mkv", "33x17", ffv1("bgr0")},
        {"odd_1919x1081.mkv", "1919x1081", ffv1("yuv420p")},
        {"odd_95x31.webm", "95x31", {QStringLiteral("-c:v"), QStringLiteral("libvpx")}},
        {"odd_95x31.flv", "95x31", {QStringLiteral("-c:v"), QStringLiteral("flv1")}},
        {"odd_33x17.mov", "33x17", {QStringLiteral("-c:v"), QStringLiteral("qtrle")}},
        {"odd_1x1.mov", "1x1", {QStringLiteral("-c:v"), QStringLiteral("png")}},
        {"odd_127x3.mov", "127x3",
         {QStringLiteral("-c:v"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("uyvy422")}},
        {"odd_33x5_nv12.avi", "33x5",
         {QStringLiteral("-c:v"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("nv12")}},
        {"odd_33x5_bgr24.avi", "33x5",
         {QStringLiteral("-c:v"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("bgr24")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList size = QString::fromLatin1(c.size).split(QLatin1Char('x'));
        const QSize coded(size[0].toInt(), size[1].toInt());
        // Drawn large and scaled down, so the tiny pictures are not one flat colour.
        const QString path = MovieFixtures::make(
            QLatin1String(c.name), source(QStringLiteral("320x240")) +
                                       QStringList{QStringLiteral("-vf"), QStringLiteral("scale=%1,setsar=1").arg(QLatin1String(c.size))} +
                                       c.codec);
        FrameGrabber grabber(path, 1);
        ASSERT_TRUE(grabber.isValid()) << grabber.errorString().toStdString();
        const QImage whole = grabber.imageAt(MediaTime{0, 600});
        ASSERT_EQ(whole.size(), coded);
        EXPECT_LT(meanDifference(whole, ffmpegFrame(path, 0)), 6.0);
        // Fitted into boxes of awkward sizes, down to a single pixel.
        for (const QSize box : {QSize(1, 1), QSize(33, 33), QSize(95, 127), QSize(1919, 1919)}) {
            SCOPED_TRACE(box.width());
            const QImage fitted = grabber.imageAt(MediaTime{0, 600}, FrameGrabber::Mode::KeyFrame, box);
            ASSERT_FALSE(fitted.isNull());
            EXPECT_LE(fitted.width(), box.width());
            EXPECT_LE(fitted.height(), box.height());
            EXPECT_TRUE(fitted.width() == box.width() || fitted.height() == box.height());
        }
    }
}

// A movie with rotation metadata is seen upright: its size is the turned size and
// every picture of it is the one the ffmpeg tool shows, turned the same way.
TEST(WildMovies, RotatedMoviesAreUpright) {
    for (const int degrees : {90, 180, 270}) {
        SCOPED_TRACE(degrees);
        const QString path = WildMovieFixtures::rotated(degrees);
        const QSize upright = degrees == 180 ? QSize(320, 240) : QSize(240, 320);
        const auto movie = MediaFile::open(path);
        ASSERT_TRUE(movie);
        EXPECT_EQ(movie->naturalSize(), QSizeF(upright));
        FrameGrabber grabber(path, 1);
        ASSERT_TRUE(grabber.isValid());
        EXPECT_EQ(grabber.naturalSize(), QSizeF(upright));
        const std::vector<int64_t> times = movie->videoFrameTimes();
        const QImage frame = grabber.imageAt(MediaTime{times[37], movie->timeScale()});
        ASSERT_EQ(frame.size(), upright);
        const QImage reference = ffmpegFrame(path, 37);  // the tool turns pictures itself
        ASSERT_EQ(reference.size(), upright);
        EXPECT_LT(meanDifference(frame, reference), 1.0);
        const QImage thumb = grabber.imageAt(MediaTime{0, 600}, FrameGrabber::Mode::KeyFrame, QSize(100, 100));
        EXPECT_EQ(thumb.size(), degrees == 180 ? QSize(100, 75) : QSize(75, 100));
    }
    // Wide pixels and a quarter turn: stretched first, then turned.
    const QString wide = MovieFixtures::make(
        QStringLiteral("wide_pixels.mp4"),
        source(QStringLiteral("320x240"), 1) + QStringList{QStringLiteral("-vf"), QStringLiteral("setsar=2"),
                                                             QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                                             QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    const QString turned = MovieFixtures::make(
        QStringLiteral("wide_pixels_rotated.mp4"),
        {QStringLiteral("-i"), wide, QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
         QStringLiteral("rotate=90")});
    EXPECT_EQ(MediaFile::open(turned)->naturalSize(), QSizeF(240, 640));
    FrameGrabber grabber(turned, 1);
    EXPECT_EQ(grabber.imageAt(MediaTime{0, 600}).size(), QSize(240, 640));
}

// Streams that do not start with a decodable picture still give one, and never one
// made before the decoder had a key frame (grey or smeared): MPEG-TS and MPEG-PS have
// no index, so a seek lands wherever the demuxer guesses.
TEST(WildMovies, StreamsWithoutIndexGiveRealPictures) {
    using namespace WildMovieFixtures;
    for (const QString& path : {mpeg2Ts(), h264TsWithoutDelimiters(), hevcTs(), mpeg4Ts(), mpegPs(), h264Joined(),
                                mkvFromMiddle()}) {
        SCOPED_TRACE(path.toStdString());
        const auto movie = MediaFile::open(path);
        ASSERT_TRUE(movie);
        ASSERT_TRUE(movie->hasVideo());
        EXPECT_EQ(movie->naturalSize(), QSizeF(320, 240));
        const double seconds = movie->duration().seconds();
        // A thumbnail as the import takes it, at a tenth of the movie, and an exact frame
        // in the middle of a group of pictures, after its last key frame.
        for (const auto& [at, mode] : {std::pair{seconds / 10, FrameGrabber::Mode::KeyFrame},
                                       std::pair{seconds * 0.9, FrameGrabber::Mode::Exact}}) {
            SCOPED_TRACE(at);
            FrameGrabber grabber(path, 1);
            ASSERT_TRUE(grabber.isValid());
            const QImage picture = grabber.imageAt(MediaTime::fromSeconds(at, grabber.timeScale()), mode);
            ASSERT_EQ(picture.size(), QSize(320, 240));
            const QImage reference = referenceAt(path, grabber.lastImageTime());
            ASSERT_FALSE(reference.isNull()) << "no frame at " << grabber.lastImageTime().value;
            EXPECT_LT(meanDifference(picture, reference), 3.0);
        }
    }
}

// Fragmented MP4 whose header claims far more than its fragments hold (a placeholder of
// all ones, or the length of the whole broadcast) is as long as its packets.
TEST(WildMovies, FragmentedMp4HeaderLengthBeyondThePackets) {
    for (const QString& path : {WildMovieFixtures::fragmentedPlaceholder(), WildMovieFixtures::fragmentedBroadcast()}) {
        SCOPED_TRACE(path.toStdString());
        // The header really claims it: the ffmpeg tool reports the long length.
        const double claimed = probe(path).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
        ASSERT_GT(claimed, 3000.0);
        const auto movie = MediaFile::open(path);
        ASSERT_TRUE(movie);
        EXPECT_TRUE(movie->hasDuration());
        EXPECT_NEAR(movie->duration().seconds(), 4.0, 0.1);
        FrameGrabber grabber(path, 1);
        EXPECT_NEAR(grabber.duration().seconds(), 4.0, 0.1);
        EXPECT_FALSE(grabber.imageAt(MediaTime{0, 600}, FrameGrabber::Mode::KeyFrame).isNull());
    }
    // A header that tells the truth is kept as it is.
    const QString streamed = WildMovieFixtures::fragmented();
    EXPECT_EQ(MediaFile::open(streamed)->duration().seconds(),
              probe(streamed).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble());
}
