#include "platform/media/FrameGrabber.h"
#include "platform/media/MediaFile.h"
#include "tests/platform_media/MediaTestSupport.h"
#include "tests/support/MovieFixtures.h"
#include "platform/media/PictureBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace MediaTestSupport;

// The exact grab shows the very frame the ffmpeg tool decodes at that position, for
// containers with and without B-frame reordering, and not its neighbours.
TEST(FrameGrabber, ExactFramesMatchTheFfmpegTool) {
    for (const QString& path : {MovieFixtures::mp4Movie(), MovieFixtures::mkvMovie()}) {
        SCOPED_TRACE(path.toStdString());
        auto movie = MediaFile::open(path);
        ASSERT_TRUE(movie);
        const std::vector<int64_t> times = movie->videoFrameTimes();
        ASSERT_EQ(times.size(), 75u);
        FrameGrabber grabber(path);
        ASSERT_TRUE(grabber.isValid()) << grabber.errorString().toStdString();
        EXPECT_EQ(grabber.timeScale(), movie->timeScale());
        // Key frames every 25 frames: 0 is one, 37 sits mid-GOP, 49 just before a key frame.
        for (int n : {0, 37, 49, 74}) {
            SCOPED_TRACE(n);
            const QImage reference = ffmpegFrame(path, n);
            ASSERT_FALSE(reference.isNull());
            // Halfway into the frame's display interval: still that frame.
            const int64_t mid = n + 1 < int(times.size()) ? (times[n] + times[n + 1]) / 2 : times[n];
            const QImage grabbed = grabber.imageAt(MediaTime{mid, movie->timeScale()});
            ASSERT_EQ(grabbed.size(), QSize(320, 240));
            EXPECT_LT(meanDifference(grabbed, reference), 1.0);
            EXPECT_EQ(grabber.lastImageTime().value, times[n]);
            if (n > 0) {
                EXPECT_GT(meanDifference(grabbed, ffmpegFrame(path, n - 1)), 2.0);
            }
        }
    }
}

// A run that leaves out what nothing after a place needs still gives every frame from
// that place on, in order, each the tool's; frames held during the run and drawn later
// (by the scaler's threads, into buffers that come back) are the tool's frames too.
TEST(FrameGrabber, RunsFromAPlaceAndHeldFramesGiveTheToolsFrames) {
    const QString path = MovieFixtures::mp4Movie();
    auto movie = MediaFile::open(path);
    ASSERT_TRUE(movie);
    const std::vector<int64_t> times = movie->videoFrameTimes();
    const int32_t scale = movie->timeScale();
    FrameGrabber grabber(path, 0, 4);
    grabber.setPictureBuffers(std::make_shared<PictureBuffers>(8));
    ASSERT_TRUE(grabber.startRun(MediaTime{times[40], scale}, MediaTime{times[34], scale}));
    std::vector<int64_t> seen;
    std::map<int64_t, std::shared_ptr<FrameGrabber::HeldFrame>> held;
    MediaTime t;
    while (grabber.nextFrame(&t)) {
        const auto it = std::find(times.begin(), times.end(), t.convertedTo(scale).value);
        ASSERT_NE(it, times.end());
        const int64_t index = it - times.begin();
        seen.push_back(index);
        if (index >= 34 && index < 40) held[index] = grabber.holdRunFrame();
        if (index == 40) {
            EXPECT_LT(meanDifference(grabber.runImage(), ffmpegFrame(path, 40)), 1.0);
            break;
        }
    }
    ASSERT_GE(seen.size(), 7u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.front(), 25);  // from the key frame before, at the earliest
    EXPECT_EQ(std::vector<int64_t>(seen.end() - 7, seen.end()), (std::vector<int64_t>{34, 35, 36, 37, 38, 39, 40}));
    ASSERT_EQ(held.size(), 6u);
    const uchar* memory = nullptr;
    for (const auto& [index, frame] : held) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(frame);
        const QImage picture = grabber.heldImage(*frame);
        EXPECT_LT(meanDifference(picture, ffmpegFrame(path, int(index))), 1.0);
        // Each picture is dropped before the next is drawn: its buffer is used again.
        if (memory) EXPECT_EQ(picture.constBits(), memory);
        memory = picture.constBits();
    }
}

TEST(FrameGrabber, EndsAndOtherScales) {
    const QString path = MovieFixtures::mp4Movie();
    FrameGrabber grabber(path, 1);
    ASSERT_TRUE(grabber.isValid());
    const QImage last = ffmpegFrame(path, 74);
    // Past the end: the last frame; before the start: the first.
    EXPECT_LT(meanDifference(grabber.imageAt(MediaTime{100, 1}), last), 1.0);
    EXPECT_LT(meanDifference(grabber.imageAt(MediaTime{-5, 1}), ffmpegFrame(path, 0)), 1.0);
    // A time given in another scale is converted: 1.5 s at 600 is frame 37.
    EXPECT_LT(meanDifference(grabber.imageAt(MediaTime{900, 600}), ffmpegFrame(path, 37)), 1.0);
}

// The first frame taken on its own (the decoder drained after it) is the very picture
// imageAt(0) answers, fitted the same way, for streams with B-frame reordering, an edit
// that starts the movie inside a GOP, wide pixels and a transport stream; and the grabber
// gives the right frames afterwards.
TEST(FrameGrabber, FirstImageIsTheFrameImageAtTheStartGives) {
    const QString mp4 = MovieFixtures::mp4Movie();
    const QStringList copy{QStringLiteral("-c"), QStringLiteral("copy")};
    const QString trimmed = MovieFixtures::make(
        QStringLiteral("h264_trimmed_mid_gop.mp4"),
        QStringList{QStringLiteral("-ss"), QStringLiteral("1.3"), QStringLiteral("-i"), mp4} + copy);
    const QString transport = MovieFixtures::make(QStringLiteral("h264_aac_copy.ts"),
                                                  QStringList{QStringLiteral("-i"), mp4} + copy);
    const QString wide = MovieFixtures::make(
        QStringLiteral("h264_wide_pixels_first.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=320x240:rate=25:duration=2"), QStringLiteral("-vf"), QStringLiteral("setsar=2"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    for (const QString& path : {mp4, MovieFixtures::mkvMovie(), MovieFixtures::movMovie(), MovieFixtures::hdMovie(),
                                trimmed, transport, wide}) {
        SCOPED_TRACE(path.toStdString());
        for (const QSize box : {QSize(), QSize(200, 200)}) {
            SCOPED_TRACE(box.width());
            FrameGrabber reference(path, 1);
            const QImage expected = reference.imageAt(MediaTime{0, reference.timeScale()}, FrameGrabber::Mode::Exact, box);
            ASSERT_FALSE(expected.isNull());
            FrameGrabber grabber(path, 1);
            ASSERT_TRUE(grabber.isValid()) << grabber.errorString().toStdString();
            EXPECT_EQ(grabber.firstImage(box), expected);
            EXPECT_EQ(grabber.lastImageTime().value, reference.lastImageTime().value);
            // (The tool's picture keeps wide pixels square; the trimmed movie's first frame is tested against imageAt.)
            if (box.isEmpty() && path != trimmed && path != wide) {
                EXPECT_LT(meanDifference(expected, ffmpegFrame(path, 0)), 1.0);
            }
            // The decoder takes pictures again after being drained.
            const MediaTime later = MediaTime::fromSeconds(0.9, grabber.timeScale());
            EXPECT_EQ(grabber.imageAt(later, FrameGrabber::Mode::Exact, box),
                      reference.imageAt(later, FrameGrabber::Mode::Exact, box));
            EXPECT_EQ(grabber.lastImageTime().value, reference.lastImageTime().value);
        }
    }
}

TEST(FrameGrabber, KeyFrameModeAndFitting) {
    const QString path = MovieFixtures::hdMovie();
    FrameGrabber grabber(path);
    ASSERT_TRUE(grabber.isValid());
    EXPECT_EQ(grabber.naturalSize(), QSizeF(1920, 1080));
    // Key frames at 0 s and 1 s: 0.6 s is nearer to the one at 1 s, 0.4 s to the first.
    for (const QString& movie : {path, MovieFixtures::mkvMovie()}) {
        SCOPED_TRACE(movie.toStdString());
        // (Matroska starts the movie with the primed audio, so its frames sit 23 ms in.)
        const std::vector<int64_t> times = MediaFile::open(movie)->videoFrameTimes();
        FrameGrabber g(movie);
        const QImage key = g.imageAt(MediaTime::fromSeconds(0.6, g.timeScale()), FrameGrabber::Mode::KeyFrame);
        EXPECT_EQ(g.lastImageTime().value, times[25]);
        EXPECT_LT(meanDifference(key, ffmpegFrame(movie, 25)), 1.0);
        g.imageAt(MediaTime::fromSeconds(0.4, g.timeScale()), FrameGrabber::Mode::KeyFrame);
        EXPECT_EQ(g.lastImageTime().value, times[0]);
    }
    // Fitted into a box, keeping proportions.
    const QImage thumb = grabber.imageAt(MediaTime{0, 600}, FrameGrabber::Mode::KeyFrame, QSize(320, 320));
    EXPECT_EQ(thumb.size(), QSize(320, 180));
}

TEST(FrameGrabber, NoVideoGivesNoImage) {
    FrameGrabber audio(MovieFixtures::audioOnly());
    EXPECT_FALSE(audio.isValid());
    EXPECT_FALSE(audio.errorString().isEmpty());
    EXPECT_TRUE(audio.imageAt(MediaTime{0, 600}).isNull());
    FrameGrabber missing(QStringLiteral("/nonexistent/movie.mov"));
    EXPECT_FALSE(missing.isValid());
    EXPECT_TRUE(missing.imageAt(MediaTime{0, 600}).isNull());
}
