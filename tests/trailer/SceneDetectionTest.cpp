// Scene detection: the sampling, the difference, the threshold, the fields' values, a
// cancelled run and a movie at a nanosecond time scale.
#include "trailer/SceneDetection.h"
#include "tests/trailer/TrailerFixtures.h"

#include "platform/media/FrameScanner.h"
#include "platform/media/MediaFile.h"
#include "tests/support/MainThreadCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

SceneDetection::Params paramsFor(const QString& movie, const QString& folder, int interval, int sensitivity) {
    const std::unique_ptr<MediaFile> m = MainThreadCheck::directly([&] { return MediaFile::open(movie); });
    SceneDetection::Params p;
    p.moviePath = movie;
    p.sceneFolder = folder;
    p.interval = interval;
    p.sensitivity = sensitivity;
    p.timeScale = m ? m->timeScale() : 600;
    p.fps = m ? m->nominalFrameRate() : 25.0;
    p.naturalSize = m ? m->naturalSize() : QSizeF();
    return p;
}

std::vector<double> sceneSeconds(const SceneDetection::Result& r, int32_t scale) {
    std::vector<double> out;
    for (const Value& v : r.records) out.push_back(double(v["start"].toInt64()) / scale);
    return out;
}

TEST(SceneDetection, ThresholdStepAndDifference) {
    EXPECT_FLOAT_EQ(SceneDetection::threshold(100), 0.1f);
    EXPECT_FLOAT_EQ(SceneDetection::threshold(1), 0.9f);
    EXPECT_FLOAT_EQ(SceneDetection::threshold(50), float(0.1 + 50 * 0.8 / 99));
    // Out-of-range sensitivities never give a negative threshold.
    EXPECT_FLOAT_EQ(SceneDetection::threshold(999), 0.1f);
    // The step of 3 s at a nanosecond scale does not fit 32 bits.
    EXPECT_EQ(SceneDetection::stepFor(3, 1000000000), 3000000000LL);
    EXPECT_EQ(SceneDetection::stepFor(0, 600), 0);
    EXPECT_EQ(SceneDetection::stepFor(-1, 600), 0);
    EXPECT_EQ(SceneDetection::stepCount(6000, 1800), 3);  // 10 s at interval 3
    EXPECT_EQ(SceneDetection::stepCount(6000, 0), 0);
    EXPECT_EQ(SceneDetection::stepCount(1000, 1800), 0);
    const QByteArray black(3072, char(0)), white(3072, char(255));
    EXPECT_FLOAT_EQ(SceneDetection::difference(black, black), 0.0f);
    EXPECT_FLOAT_EQ(SceneDetection::difference(black, white), 1.0f);
    EXPECT_LT(SceneDetection::difference(black, QByteArray(10, 0)), 0.0f);
}

TEST(SceneDetection, FieldsStayNumericAndWithinTheirBounds) {
    struct Case {
        const char* typed;
        int limit;
        const char* shown;
        int value;
    };
    const Case cases[] = {{"", 100, "1", 1},      {"7x", 100, "7", 7},   {"0", 100, "1", 1},  {"250", 60, "60", 60},
                          {"1a2", 60, "1a", 1},   {"999x", 100, "999", 100}, {"x", 60, "1", 1}, {"45", 60, "45", 45},
                          {"00", 100, "1", 1},    {"99999999999999999999", 60, "60", 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString shown = SceneDetection::fieldText(QString::fromLatin1(c.typed), c.limit);
        EXPECT_EQ(shown, QLatin1String(c.shown));
        EXPECT_EQ(SceneDetection::clampedValue(shown, c.limit, 10), c.value);
    }
}

TEST(SceneDetection, FindsThePicturesChangesAtTheSteps) {
    const QString movie = TrailerFixtures::threeToneMovie();
    const std::unique_ptr<MediaFile> m = MainThreadCheck::directly([&] { return MediaFile::open(movie); });
    ASSERT_TRUE(m);
    const int32_t S = m->timeScale();
    struct Case {
        int interval, sensitivity;
        std::vector<double> scenes;
    };
    // Black to white is a difference of 1, white to grey about 0.5. At interval 4 the
    // pair (0 s, 4 s) would be black against white, but the first pair is never compared.
    const Case cases[] = {{1, 60, {4.0, 8.0}}, {1, 1, {4.0}}, {3, 60, {6.0, 9.0}}, {4, 60, {8.0}}, {4, 1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << " sensitivity " << c.sensitivity);
        QTemporaryDir dir;
        std::atomic_bool cancel{false};
        std::vector<int> percents;
        const SceneDetection::Result r = SceneDetection::run(paramsFor(movie, dir.path(), c.interval, c.sensitivity), cancel,
                                                              [&](int p, int) { percents.push_back(p); });
        EXPECT_TRUE(r.error.isEmpty());
        EXPECT_EQ(sceneSeconds(r, S), c.scenes);
        EXPECT_EQ(r.found, int(c.scenes.size()));
        EXPECT_EQ(percents.back(), 100);
        for (const Value& v : r.records) {
            const int64_t start = v["start"].toInt64();
            EXPECT_EQ(v["comment"].toString(), "");
            EXPECT_TRUE(v["goodShot"].isBool());
            EXPECT_FALSE(v["goodAudio"].toBool());
            const QImage thumb(dir.path() + QStringLiteral("/%1.png").arg(start));
            EXPECT_EQ(thumb.size(), QSize(200, 150));
            // The picture of the scene's own time: white from 4 s, grey from 8 s.
            const double seconds = double(start) / S;
            const int want = seconds < 4 ? 0 : seconds < 8 ? 255 : 128;
            EXPECT_NEAR(qGray(thumb.pixel(100, 75)), want, 12) << seconds;
        }
        if (!c.scenes.empty()) EXPECT_EQ(r.records.front()["startTime"].toString(),
                                         QStringLiteral("00:00:%1:00").arg(int(c.scenes.front()), 2, 10, QLatin1Char('0')));
    }
}

TEST(SceneDetection, CancelKeepsWhatWasFoundAndTheDetectorHandsItOver) {
    const QString movie = TrailerFixtures::threeToneMovie();
    QTemporaryDir dir;
    std::atomic_bool cancel{false};
    // Cancelled right after the step that found the first scene.
    const SceneDetection::Result r = SceneDetection::run(paramsFor(movie, dir.path(), 1, 60), cancel, [&](int, int found) {
        if (found == 1) cancel = true;
    });
    EXPECT_TRUE(r.cancelled);
    ASSERT_EQ(r.records.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/%1.png").arg(r.records[0]["start"].toInt64())));

    // The worker: progress and one hand-over on this thread.
    SceneDetector detector;
    bool done = false;
    SceneDetection::Result handed;
    int lastPercent = -1;
    QObject::connect(&detector, &SceneDetector::progressChanged, [&](int p, int) { lastPercent = p; });
    QObject::connect(&detector, &SceneDetector::finished, [&](const SceneDetection::Result& res) {
        handed = res;
        done = true;
    });
    ASSERT_TRUE(detector.start(paramsFor(movie, dir.path(), 1, 60)));
    EXPECT_FALSE(detector.start(paramsFor(movie, dir.path(), 1, 60)));  // one run at a time
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(done);
    EXPECT_FALSE(detector.isRunning());
    EXPECT_EQ(lastPercent, 100);
    EXPECT_EQ(handed.records.size(), 2);

    // Destroyed mid-run: the worker is stopped and nothing arrives afterwards.
    bool late = false;
    {
        SceneDetector gone;
        QObject::connect(&gone, &SceneDetector::finished, [&] { late = true; });
        ASSERT_TRUE(gone.start(paramsFor(movie, dir.path(), 1, 60)));
    }
    QApplication::processEvents();
    EXPECT_FALSE(late);
}

TEST(SceneDetection, NanosecondTimeScaleFinishes) {
    const QString movie = TrailerFixtures::nanosecondMovie();
    const std::unique_ptr<MediaFile> m = MainThreadCheck::directly([&] { return MediaFile::open(movie); });
    ASSERT_TRUE(m);
    ASSERT_EQ(m->timeScale(), 1000000000);
    QTemporaryDir dir;
    std::atomic_bool cancel{false};
    const SceneDetection::Result r = SceneDetection::run(paramsFor(movie, dir.path(), 3, 60), cancel);
    // Steps at 3 s and 6 s: black against white at 6 s.
    ASSERT_EQ(r.records.size(), 1);
    EXPECT_EQ(r.records[0]["start"].toInt64(), 6000000000LL);
}

TEST(SceneDetection, ScannerWalksForwardWithoutSeeking) {
    const QString movie = TrailerFixtures::numberedMovie();
    FrameScanner scanner(movie, QSize(8, 6));
    ASSERT_TRUE(scanner.isValid());
    const int32_t S = scanner.timeScale();
    // The frame on screen at each time: grey level = frame number.
    for (int frame : {0, 3, 25, 26, 100, 160, 240}) {
        const QByteArray g = scanner.greyAt(MediaTime{int64_t(frame) * S / 25 + S / 100, S});
        ASSERT_EQ(g.size(), 48);
        EXPECT_NEAR(uint8_t(g[20]), frame, 1) << frame;
    }
    EXPECT_EQ(scanner.seekCount(), 0);
    // Going back seeks.
    const QByteArray back = scanner.greyAt(MediaTime{S * 2, S});
    EXPECT_NEAR(uint8_t(back[20]), 50, 1);
    EXPECT_EQ(scanner.seekCount(), 1);
}

// Detection splits the movie among several scanners at key frames: the probe finds
// them, and a scanner that probed still answers the frame on screen.
TEST(SceneDetection, KeyFramesSplitTheWalk) {
    const QString movie = TrailerFixtures::threeToneMovie();  // a key frame every 2 s
    FrameScanner scanner(movie, QSize(8, 6), 5.0, 1);
    ASSERT_TRUE(scanner.isValid());
    const int32_t S = scanner.timeScale();
    struct Case {
        double at, key;
    } cases[] = {{0.5, 0}, {2, 2}, {3.9, 2}, {4, 4}, {11.5, 10}};
    for (const Case& c : cases) {
        const MediaTime key = scanner.keyFrameAtOrBefore(MediaTime{int64_t(c.at * S), S});
        EXPECT_EQ(key.scale, S);
        EXPECT_NEAR(double(key.value) / S, c.key, 0.001) << c.at;
    }
    // After a probe near the end, a picture near the start is the start's.
    scanner.keyFrameAtOrBefore(MediaTime{int64_t(11) * S, S});
    EXPECT_LT(uint8_t(scanner.greyAt(MediaTime{S / 2, S})[20]), 5);      // black
    EXPECT_GT(uint8_t(scanner.greyAt(MediaTime{S * 5, S})[20]), 250);    // white
    // From a frame near the end, when the decoder is handing out what it held at the end
    // of the file, back to the start.
    EXPECT_NEAR(uint8_t(scanner.greyAt(MediaTime{int64_t(297) * S / 25, S})[20]), 128, 8);
    const QByteArray start = scanner.greyAt(MediaTime{S, S});
    ASSERT_EQ(start.size(), 48);
    EXPECT_LT(uint8_t(start[20]), 5);
}

}  // namespace
