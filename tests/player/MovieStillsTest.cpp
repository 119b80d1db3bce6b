// Still pictures of a paused movie from the view's own decoder: every picture is the
// frame the ffmpeg tool decodes at that place (across key frames, turned, anamorphic),
// the budget holds, the player still lands where the view shows, and a file that
// vanished or a view that closes meanwhile is no trouble.
#include "platform/media/MediaFile.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/PictureCompare.h"
#include "platform/player/MoviePlayer.h"
#include "platform/player/MovieStills.h"
#include "tests/platform_player/PlayerTestSupport.h"
#include "tests/support/TempHome.h"
#include "player/ZTQTMovieView.h"
#include "tests/support/MainThreadCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>

using namespace PlayerTestSupport;
using PictureCompare::psnr;

namespace {

// 2 s at 25 fps, a key frame every 10 frames, B-frames (pictures come out of the
// decoder in another order than they are stored); smooth pictures (they survive
// scaling) whose every frame differs much from the next.
QStringList gopArgs(const QStringList& extra = {}) {
    QStringList args{"-f", "lavfi", "-i",
                     "color=c=gray:size=160x120:rate=25:duration=2,format=yuv420p,"
                     "geq=lum='mod(N*37+X/2\\,256)':cb='mod(N*11+Y\\,256)':cr=128",
                     "-c:v", "libx264",
                     "-g", "10", "-keyint_min", "10", "-sc_threshold", "0", "-bf", "2", "-pix_fmt", "yuv420p"};
    return args + extra;
}
QString gopMovie() { return MovieFixtures::make(QStringLiteral("stills_gop.mp4"), gopArgs()); }
QString rotatedMovie() {
    return MovieFixtures::make(QStringLiteral("stills_rotated90.mp4"),
                               {"-i", gopMovie(), "-c", "copy", "-metadata:s:v:0", "rotate=90"});
}
// Pixels twice as wide as high: 160x120 stored, 320x120 shown.
QString anamorphicMovie() {
    return MovieFixtures::make(QStringLiteral("stills_sar2.mp4"), gopArgs({"-vf", "setsar=2"}));
}

// Every frame of a movie as the ffmpeg tool decodes it (turned upright, stored size),
// in display order.
class ToolFrames {
public:
    explicit ToolFrames(const QString& movie) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", movie, "-vsync", "passthrough",
                                           m_dir.filePath(QStringLiteral("%04d.png"))});
        p.waitForFinished(60000);
    }
    QImage frame(int64_t index) const {
        return QImage(m_dir.filePath(QStringLiteral("%1.png").arg(index + 1, 4, 10, QLatin1Char('0'))));
    }
    // The picture is frame `index` of the tool's: near it, and nearer than its neighbours.
    void expectFrame(const QImage& picture, int64_t index) const {
        ASSERT_FALSE(picture.isNull()) << "frame " << index;
        const auto at = [&](int64_t i) { return frame(i).scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation); };
        const double here = psnr(picture, at(index));
        EXPECT_GT(here, 28.0) << "frame " << index;
        for (int64_t other : {index - 1, index + 1}) {
            if (frame(other).isNull()) continue;
            EXPECT_GT(here, psnr(picture, at(other)) + 3.0) << "frame " << index << " against " << other;
        }
    }

private:
    QTemporaryDir m_dir;
};

// How long the fixture waits for a movie to open and for a move to settle. Alone these
// take a second or two; beside the rest of the suite they took over 15 s at times, yet
// always came: the player's core and the view's decoder decode a 1080p movie on threads
// that hand their work to one another, each waiting its turn at a busy processor. The
// waits are for the events themselves, so the room costs nothing when all is well.
constexpr int kBusyMachineMs = 60000;

std::vector<int64_t> frameTimesOf(const QString& movie, int32_t* scale) {
    std::unique_ptr<MediaFile> media = MainThreadCheck::directly([&] { return MediaFile::open(movie); });
    if (!media) return {};
    *scale = media->timeScale();
    return media->videoFrameTimes(nullptr);
}

class MovieStillsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }
    void TearDown() override {
        ZTQTMovieView::setStillBudget(96ll << 20);
        ZTQTMovieView::setLongestPlayerHold(0);
    }

    // A view on screen with the movie loaded, paused, its frame index read.
    static std::unique_ptr<ZTQTMovieView> openedView(const QString& movie) {
        auto view = std::make_unique<ZTQTMovieView>();
        view->resize(320, 240);
        view->show();
        MainThreadCheck::directly([&] { view->setCurrentMovie(movie); });
        EXPECT_NE(view->currentMovie(), nullptr);
        if (!view->currentMovie()) return nullptr;
        EXPECT_TRUE(waitUntil([&] { return view->isMovieLoaded() && view->hasFrameIndex() && view->stills(); },
                              kBusyMachineMs));
        EXPECT_TRUE(waitUntil([&] { return !view->currentMovie()->currentFrame().isNull(); }));
        return view;
    }
    // The player has caught up with the view and its decoder has done what it was asked.
    static void settle(ZTQTMovieView& view) {
        ASSERT_TRUE(waitUntil([&] { return !view.currentMovie()->isBusy(); }, kBusyMachineMs));
        if (view.stills()) {
            ASSERT_TRUE(waitUntil([&] { return view.stills()->isIdle(); }, kBusyMachineMs));
        }
    }

    TempHome home;
};

}  // namespace

TEST_F(MovieStillsTest, KeptPicturesAreTheToolsFramesAcrossKeyFrames) {
    struct Case {
        const char* name;
        QString movie;
        size_t first, last, focus, keepFrom;
    };
    const Case cases[] = {
        {"forward over two key frames", gopMovie(), 7, 23, 7, 7},
        {"backward from the key frame before", gopMovie(), 25, 31, 31, 0},
        {"turned upright", rotatedMovie(), 8, 12, 8, 8},
        {"anamorphic", anamorphicMovie(), 8, 12, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t scale = 0;
        const std::vector<int64_t> times = frameTimesOf(c.movie, &scale);
        ASSERT_EQ(times.size(), 50u);
        MovieStills stills(c.movie, times, scale, 64ll << 20);
        stills.want(c.first, c.last, c.focus, QSize(320, 320), c.keepFrom);
        ASSERT_TRUE(waitUntil([&] { return stills.isIdle(); }, 15000));
        const ToolFrames tool(c.movie);
        // Backward: the whole stretch from the key frame before is kept.
        const size_t from = c.keepFrom < c.first ? c.first - c.first % 10 : c.first;
        for (size_t i = from; i <= c.last; ++i) tool.expectFrame(stills.picture(times[i]), int64_t(i));
        if (c.keepFrom == c.first && c.first > 0) EXPECT_TRUE(stills.picture(times[c.first - 1]).isNull());
        // The picture has the movie's shape on screen, fitted into the box.
        const QImage one = stills.picture(times[c.first]);
        const double shape = double(one.width()) / one.height();
        const double expected = c.movie == rotatedMovie() ? 120.0 / 160.0 : c.movie == anamorphicMovie() ? 320.0 / 120.0 : 160.0 / 120.0;
        EXPECT_NEAR(shape, expected, 0.02);
        EXPECT_TRUE(one.width() == 320 || one.height() == 320);
    }
}

// The frame the user is at comes first, then the frames beside it, ahead before behind,
// although the decoder walks them in the movie's order from the key frame before;
// frames before the ones asked for are not kept.
TEST_F(MovieStillsTest, TheFrameOfThePlaceComesFirstThenItsNeighboursAheadFirst) {
    int32_t scale = 0;
    const std::vector<int64_t> times = frameTimesOf(gopMovie(), &scale);
    ASSERT_EQ(times.size(), 50u);
    MovieStills stills(gopMovie(), times, scale, 64ll << 20);
    std::vector<int64_t> order;
    int settled = 0;
    QObject::connect(&stills, &MovieStills::pictureReady, [&](qint64 t) {
        order.push_back(std::lower_bound(times.begin(), times.end(), t) - times.begin());
    });
    QObject::connect(&stills, &MovieStills::settled, [&] { ++settled; });
    stills.want(22, 28, 25, QSize(160, 120), 22);  // the key frame before is 20
    ASSERT_TRUE(waitUntil([&] { return settled == 1; }, 15000));
    EXPECT_EQ(order, (std::vector<int64_t>{25, 26, 24, 27, 23, 28, 22}));
    const ToolFrames tool(gopMovie());
    for (int64_t i : order) tool.expectFrame(stills.picture(times[size_t(i)]), i);
    EXPECT_TRUE(stills.picture(times[21]).isNull());
    EXPECT_TRUE(stills.picture(times[29]).isNull());
}

TEST_F(MovieStillsTest, TheBudgetIsNeverExceededAndTheNearestPicturesStay) {
    int32_t scale = 0;
    const std::vector<int64_t> times = frameTimesOf(gopMovie(), &scale);
    ASSERT_EQ(times.size(), 50u);
    const QSize box(80, 60);
    qint64 picture = 0;
    {
        MovieStills probe(gopMovie(), times, scale, 64ll << 20);
        probe.want(0, 0, 0, box);
        ASSERT_TRUE(waitUntil([&] { return probe.isIdle(); }, 15000));
        picture = probe.bytes();
        ASSERT_GT(picture, 0);
    }
    MovieStills stills(gopMovie(), times, scale, 5 * picture + picture / 2);
    // Backward from frame 28: everything from the key frame at 20 is decoded.
    stills.want(20, 28, 28, box, 0);
    ASSERT_TRUE(waitUntil([&] { return stills.isIdle(); }, 15000));
    EXPECT_LE(stills.peakBytes(), stills.budget());
    EXPECT_EQ(stills.count(), 5u);
    for (size_t i = 20; i <= 28; ++i) EXPECT_EQ(!stills.picture(times[i]).isNull(), i >= 24) << i;
    // Going on forward: the pictures farthest from the new place go first.
    stills.want(29, 33, 31, box, 29);
    ASSERT_TRUE(waitUntil([&] { return stills.isIdle(); }, 15000));
    EXPECT_LE(stills.peakBytes(), stills.budget());
    for (size_t i = 29; i <= 33; ++i) EXPECT_FALSE(stills.picture(times[i]).isNull()) << i;
    EXPECT_TRUE(stills.picture(times[24]).isNull());
    // Another box: what was kept for the old one goes.
    stills.want(29, 29, 29, QSize(40, 30));
    // (The decoder may already have kept pictures of the new box.)
    for (size_t i = 0; i < times.size(); ++i) {
        const QImage kept = stills.picture(times[i]);
        EXPECT_TRUE(kept.isNull() || kept.size() == QSize(40, 30)) << i;
    }
    ASSERT_TRUE(waitUntil([&] { return stills.isIdle(); }, 15000));
    EXPECT_EQ(stills.picture(times[29]).size(), QSize(40, 30));
}

// The view changes size while the decoder draws: the picture it was drawing for the old
// size is not kept, and every frame asked for at the new size comes at that size.
TEST_F(MovieStillsTest, APictureDrawnForTheOldSizeIsNotKeptAfterAChangeOfSize) {
    int32_t scale = 0;
    const std::vector<int64_t> times = frameTimesOf(gopMovie(), &scale);
    ASSERT_EQ(times.size(), 50u);
    const QSize before(160, 120);
    const QSize after(80, 60);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        MovieStills stills(gopMovie(), times, scale, 64ll << 20);
        // At the first picture the decoder is already drawing the next one.
        bool resized = false;
        QObject::connect(&stills, &MovieStills::pictureReady, [&] {
            if (resized) return;
            resized = true;
            stills.want(0, 49, 0, after);
        });
        stills.want(0, 49, 0, before);
        ASSERT_TRUE(waitUntil([&] { return resized && stills.isIdle(); }, 15000));
        for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(stills.picture(times[i]).size(), after) << i;
    }
}

// Steps forward and back over a key frame and a seek: each picture shown is the tool's
// frame at the view's time, from the view's decoder at once once it has decoded ahead,
// and the player lands on the same frame.
// The decoder opens the movie as soon as it is made, before any seek or step asks for a
// picture: the first seek on an hour-long MP4 otherwise waited for its whole header to
// be read. A file that is no movie is known as such at once too (its moves then go to the
// player straight away), and nothing is decoded meanwhile.
TEST_F(MovieStillsTest, TheMovieIsOpenedBeforeAnythingIsAskedFor) {
    int32_t scale = 0;
    const std::vector<int64_t> times = frameTimesOf(gopMovie(), &scale);
    ASSERT_EQ(times.size(), 50u);
    const QString notAMovie = home.path() + QStringLiteral("/not a movie.mp4");
    {
        QFile f(notAMovie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a movie at all");
    }
    struct Case {
        const char* name;
        QString path;
        bool fails;
    };
    for (const Case& c : {Case{"a movie", gopMovie(), false}, Case{"no movie", notAMovie, true}}) {
        SCOPED_TRACE(c.name);
        int settled = 0;
        MovieStills stills(c.path, times, scale, 64ll << 20);
        QObject::connect(&stills, &MovieStills::settled, [&] { ++settled; });
        ASSERT_TRUE(waitUntil([&] { return stills.isOpen(); }, 15000));
        EXPECT_EQ(stills.failed(), c.fails);
        EXPECT_TRUE(stills.isIdle());
        EXPECT_EQ(stills.count(), 0u);
        EXPECT_EQ(settled, 0);
    }
    // In the view: once the frame index is in, its decoder has the movie open.
    auto view = openedView(gopMovie());
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->stills()->isOpen(); }, 15000));
    EXPECT_FALSE(view->stills()->failed());
}

TEST_F(MovieStillsTest, StepsAndSeeksShowTheFrameOfTheViewsTime) {
    for (const QString& movie : {gopMovie(), rotatedMovie(), anamorphicMovie()}) {
        SCOPED_TRACE(movie.toStdString());
        auto view = openedView(movie);
        ASSERT_TRUE(view);
        const ToolFrames tool(movie);
        view->goToFrame(7);
        settle(*view);
        int stills = 0;
        const auto check = [&](int32_t frame) {
            EXPECT_EQ(view->currentFrame(), frame);
            if (!view->shownStill().isNull()) {
                ++stills;
                tool.expectFrame(view->shownStill(), frame);
            }
            ASSERT_TRUE(waitUntil([&] { return view->showsPictureOfCurrentTime(); }));
            settle(*view);
            // The player's own picture, once it is there, is the same frame.
            EXPECT_TRUE(view->shownStill().isNull());
            tool.expectFrame(view->currentMovie()->currentFrame(), frame);
        };
        for (int32_t frame = 8; frame <= 12; ++frame) {  // over the key frame at 10
            view->stepForwardAction();
            check(frame);
        }
        for (int32_t frame = 11; frame >= 7; --frame) {
            view->stepBackwardAction();
            check(frame);
        }
        // The first step of each way waits for the decoder; the others find their frame.
        EXPECT_GE(stills, 8);
        // A seek to a frame the steps walked past shows it at once.
        view->goToFrame(9);
        EXPECT_FALSE(view->shownStill().isNull());
        check(9);
    }
}

// A seek to a place no picture is kept of shows the view's own picture before the
// player has moved there (the player waits for it rather than decode beside it), and
// the first steps either way from there find their pictures kept.
TEST_F(MovieStillsTest, ASeekShowsItsOwnPictureFirstAndTheStepsBesideItAtOnce) {
    // What is checked is the order, not the decoder's speed: on a busy machine the
    // decoder may take longer than the player is usually held for.
    ZTQTMovieView::setLongestPlayerHold(120000);
    auto view = openedView(gopMovie());
    ASSERT_TRUE(view);
    const ToolFrames tool(gopMovie());
    int moves = 0;
    QObject::connect(view.get(), &ZTQTMovieView::moveFinished, [&] { ++moves; });
    // What the view shows the moment its decoder has the seek's picture (the view takes
    // the notice first). Looked at later, on a busy machine the player may already have
    // arrived and taken over before the still was ever drawn.
    QImage firstStill;
    bool playerFollows = false;
    QObject::connect(view->stills(), &MovieStills::pictureReady, view.get(), [&] {
        if (!firstStill.isNull() || view->shownStill().isNull()) return;
        firstStill = view->shownStill();
        playerFollows = view->currentMovie()->isBusy() && !view->currentMovie()->hasHeldMove();
    });
    for (const int32_t frame : {33, 17, 44}) {
        SCOPED_TRACE(frame);
        settle(*view);
        // Nothing left on its way from the steps before: a picture still being drawn
        // would be kept after the clearing, and the seek then find its own.
        ASSERT_TRUE(waitUntil([&] { return view->stills()->isIdle(); }));
        view->stills()->clear();
        moves = 0;
        firstStill = QImage();
        playerFollows = false;
        view->goToFrame(frame);
        if (!view->shownStill().isNull()) {
            // The decoder was quicker than the seek itself (a busy machine can stop the
            // view between asking for the picture and looking for it): the picture is up
            // at once, and the player has no reason to be held.
            EXPECT_FALSE(view->currentMovie()->hasHeldMove());
            tool.expectFrame(view->shownStill(), frame);
        } else {
            EXPECT_TRUE(view->currentMovie()->hasHeldMove());
            ASSERT_TRUE(waitUntil([&] { return !firstStill.isNull(); }));
            EXPECT_TRUE(playerFollows);
            tool.expectFrame(firstStill, frame);
        }
        ASSERT_TRUE(waitUntil([&] { return view->showsPictureOfCurrentTime(); }));
        settle(*view);
        EXPECT_EQ(moves, 1);
        tool.expectFrame(view->currentMovie()->currentFrame(), frame);
        // The frames either side are decoded after the seek's own.
        ASSERT_TRUE(waitUntil([&] { return view->stills()->isIdle(); }));
        for (const int32_t step : {frame + 1, frame, frame - 1}) {
            step > view->currentFrame() ? view->stepForwardAction() : view->stepBackwardAction();
            EXPECT_EQ(view->currentFrame(), step);
            EXPECT_FALSE(view->shownStill().isNull()) << step;
            tool.expectFrame(view->shownStill(), step);
        }
    }
}

// The decoder tells that what it was asked is done by a notice that reaches the view
// later. The notice of work asked before a seek, arriving after it, must not let the
// seek's held player go before its own picture is up: the player would then decode
// beside the view's decoder, and the picture shown first be the player's.
TEST_F(MovieStillsTest, ANoticeOfEarlierWorkLeavesANewSeeksPlayerHeld) {
    auto view = openedView(gopMovie());
    ASSERT_TRUE(view);
    const ToolFrames tool(gopMovie());
    MovieStills* stills = view->stills();
    int notices = 0;
    bool heldAtFirstNotice = false;
    bool stillAtFirstNotice = false;
    // Connected after the view's own handler, so it sees what that handler left.
    QObject::connect(stills, &MovieStills::settled, [&] {
        if (++notices != 1) return;
        heldAtFirstNotice = view->currentMovie()->hasHeldMove();
        stillAtFirstNotice = !view->shownStill().isNull();
    });
    for (const int32_t frame : {33, 17}) {
        SCOPED_TRACE(frame);
        // The seek holds the player only while its picture is still to come. On a busy
        // machine the window's thread may pause between asking the decoder and looking, and
        // find the picture ready: nothing is held then, and the seek is tried again.
        bool held = false;
        for (int attempt = 0; attempt < 10 && !held; ++attempt) {
            settle(*view);
            QCoreApplication::processEvents();
            stills->clear();
            // Earlier work, done, its notice on its way but not delivered (no events run).
            stills->want(0, 2, 0, view->size());
            QElapsedTimer waited;
            waited.start();
            while (!stills->isIdle() && waited.elapsed() < 15000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(stills->isIdle());
            notices = 0;
            view->goToFrame(frame);
            held = view->currentMovie()->hasHeldMove();
            ASSERT_TRUE(held || !view->shownStill().isNull()) << "the player went on with no picture up";
        }
        ASSERT_TRUE(held) << "the picture was ready at each of 10 seeks";
        // The decoder posts its notices in order: the first one delivered is the earlier work's.
        ASSERT_TRUE(waitUntil([&] { return notices >= 1; }));
        EXPECT_TRUE(heldAtFirstNotice || stillAtFirstNotice);
        ASSERT_TRUE(waitUntil([&] { return view->showsPictureOfCurrentTime(); }));
        settle(*view);
        EXPECT_EQ(view->currentFrame(), frame);
        tool.expectFrame(view->currentMovie()->currentFrame(), frame);
    }
}

// Steps asked for faster than the player moves: the player goes straight to the frame
// the view shows, and playing goes on from there.
TEST_F(MovieStillsTest, ThePlayerFollowsQuickStepsAndPlaysOnFromTheFrameShown) {
    auto view = openedView(gopMovie());
    ASSERT_TRUE(view);
    int moves = 0;
    QObject::connect(view.get(), &ZTQTMovieView::moveFinished, [&] { ++moves; });
    view->goToFrame(30);
    settle(*view);
    view->stepBackwardAction();
    settle(*view);
    moves = 0;
    for (int i = 0; i < 6; ++i) view->stepBackwardAction();  // no waiting between them
    EXPECT_EQ(view->currentFrame(), 23);
    settle(*view);
    EXPECT_EQ(moves, 1);  // one move reported, once the player is there
    EXPECT_NEAR(view->currentMovie()->position(), double(view->currentTime().value) / view->currentQTTime().scale, 0.001);
    const ToolFrames tool(gopMovie());
    tool.expectFrame(view->currentMovie()->currentFrame(), 23);
    const double shown = view->currentMovie()->position();
    view->playAction();
    ASSERT_TRUE(waitUntil([&] { return view->currentFrame() > 23; }));
    view->stopAction();
    EXPECT_GT(view->currentMovie()->position(), shown);
    EXPECT_LT(view->currentMovie()->position(), shown + 1.2);
}

// Without stills the view works as ever: a file that vanished or holds no movie any
// more (the player keeps the one it opened), picture filters the decoder does not
// apply, and a composition of spans.
TEST_F(MovieStillsTest, StepsFallBackToThePlayerWhenStillsCannotServe) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("movie.mp4"));
    for (const char* what : {"garbage", "gone", "filters"}) {
        SCOPED_TRACE(what);
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(gopMovie(), copy));
        const QString w = QString::fromLatin1(what);
        // The file goes bad after the player and the frame index have read it, just
        // before the view's decoder opens it.
        std::atomic<bool> broken{false};
        if (w != QLatin1String("filters")) {
            MovieStills::openingHook() = [&](const QString& path) {
                if (path != copy || !QFile::remove(copy)) return;
                if (w == QLatin1String("garbage")) {
                    QFile f(copy);
                    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(100000, 'x')) != 100000) return;
                }
                broken = true;
            };
        }
        auto view = openedView(copy);
        ASSERT_TRUE(view);
        if (w == QLatin1String("filters")) {
            view->changeBrightness(0.3f, 1.0f, 1.0f);
        } else {
            ASSERT_TRUE(waitUntil([&] { return view->stills()->isOpen(); }, 15000));
            MovieStills::openingHook() = nullptr;
            ASSERT_TRUE(broken);
        }
        for (int i = 0; i < 3; ++i) {
            view->stepForwardAction();
            EXPECT_TRUE(view->shownStill().isNull());
            settle(*view);
            EXPECT_EQ(view->currentFrame(), i + 1);
            EXPECT_TRUE(view->shownStill().isNull());
            EXPECT_TRUE(waitUntil([&] { return view->showsPictureOfCurrentTime(); }));
        }
        if (w != QLatin1String("filters")) EXPECT_TRUE(view->stills()->failed());
        view->stepBackwardAction();
        settle(*view);
        EXPECT_EQ(view->currentFrame(), 2);
    }
}

// Closing while the decoder works on a large movie stops and waits for it.
TEST_F(MovieStillsTest, ClosingWhileDecodingStopsTheDecoder) {
    for (int round = 0; round < 3; ++round) {
        auto view = openedView(MovieFixtures::hdMovie());
        ASSERT_TRUE(view);
        view->goToFrame(45);
        settle(*view);
        view->stepBackwardAction();  // the decoder walks the group of pictures before
        if (round == 1) QCoreApplication::processEvents();
        if (round == 2) MainThreadCheck::directly([&] { view->setCurrentMovie(gopMovie()); });  // another movie in the same view
        view.reset();
    }
}

// At open the first picture may come from the view's decoder while the core loads: any
// still drawn is the movie's first frame, turned and shaped as the movie is, and the
// player's pictures take over once they come.
TEST_F(MovieStillsTest, APictureDrawnAtOpenIsTheFirstFrame) {
    int seen = 0;
    for (const QString& movie : {gopMovie(), rotatedMovie(), anamorphicMovie()}) {
        SCOPED_TRACE(movie.toStdString());
        const ToolFrames tool(movie);
        for (int round = 0; round < 3; ++round) {
            ZTQTMovieView view;
            view.resize(320, 240);
            view.show();
            std::vector<QImage> drawn;
            struct PaintWatch : QObject {
                ZTQTMovieView* view;
                std::vector<QImage>* drawn;
                bool eventFilter(QObject*, QEvent* e) override {
                    if (e->type() == QEvent::Paint && !view->shownStill().isNull()) drawn->push_back(view->shownStill());
                    return false;
                }
            } watch;
            watch.view = &view;
            watch.drawn = &drawn;
            view.installEventFilter(&watch);
            MainThreadCheck::directly([&] { view.setCurrentMovie(movie); });
            ASSERT_TRUE(waitUntil([&] { return view.isMovieLoaded() && !view.currentMovie()->currentFrame().isNull(); }));
            ASSERT_TRUE(waitUntil([&] { return view.showsPictureOfCurrentTime(); }));
            EXPECT_TRUE(view.shownStill().isNull());
            view.removeEventFilter(&watch);
            for (const QImage& still : drawn) tool.expectFrame(still, 0);
            seen += !drawn.empty();
        }
    }
    std::printf("opened with a still first: %d of 9\n", seen);
}
