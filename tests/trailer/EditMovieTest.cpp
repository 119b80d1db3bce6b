// The edit movie in the movie view: three spans of a movie whose frames carry their
// number play, seek and step across the joins on exactly the right frames.
#include "tests/trailer/TrailerFixtures.h"

#include "platform/media/MediaFile.h"
#include "platform/media/MovieComposition.h"
#include "platform/player/MoviePlayer.h"
#include "player/ZTQTMovieView.h"
#include "tests/support/MainThreadCheck.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The frame number a picture shows (its grey level).
int frameShown(const ZTQTMovieView& view) {
    const QImage img = view.currentMovie() ? view.currentMovie()->currentFrame() : QImage();
    if (img.isNull()) return -1;
    return qGray(img.pixel(img.width() / 2, img.height() / 2));
}

bool settle(ZTQTMovieView& view, const std::function<void()>& move) {
    bool moved = false;
    QMetaObject::Connection c = QObject::connect(&view, &ZTQTMovieView::moveFinished, [&] { moved = true; });
    move();
    const bool ok = waitFor([&] { return moved; });
    QObject::disconnect(c);
    return ok;
}

// The numbered movie (25 frames a second) and its time scale; at(f) is frame f's start.
struct NumberedMovie {
    QString path = TrailerFixtures::numberedMovie();
    int32_t S = 0;
    NumberedMovie() {
        MoviePlayer::setDefaultAudioOutput(QStringLiteral("null"));
        if (const std::unique_ptr<MediaFile> m = MainThreadCheck::directly([&] { return MediaFile::open(path); })) S = m->timeScale();
    }
    int64_t at(int frame) const { return int64_t(frame) * S / 25; }
};

TEST(EditMovie, PlaysSeeksAndStepsAcrossTheJoins) {
    const NumberedMovie n;
    ASSERT_GT(n.S, 0);
    const QString& movie = n.path;
    const int32_t S = n.S;
    const auto at = [&n](int frame) { return n.at(frame); };
    // Frames 50-87, 150-199 and 20-29.
    const MovieComposition c(movie, S, {{at(50), at(88)}, {at(150), at(200)}, {at(20), at(30)}});
    ZTQTMovieView view;
    view.resize(320, 240);
    MainThreadCheck::directly([&] { view.setComposition(c); });
    ASSERT_NE(view.composition(), nullptr);
    ASSERT_TRUE(waitFor([&] { return view.isMovieLoaded() && view.hasFrameIndex(); }));
    EXPECT_EQ(view.currentQTTime(), (MediaTime{at(98), S}));
    EXPECT_EQ(view.totalFrame(), 98);
    // Seeking into each span shows the span's frame.
    struct Seek {
        int editFrame, shown;
    };
    for (const Seek& s : {Seek{0, 50}, Seek{37, 87}, Seek{38, 150}, Seek{87, 199}, Seek{88, 20}, Seek{97, 29}}) {
        ASSERT_TRUE(settle(view, [&] { view.moveToPlayedFrame(at(s.editFrame)); })) << s.editFrame;
        EXPECT_EQ(frameShown(view), s.shown) << "edit frame " << s.editFrame;
    }
    // Stepping across the joins: no frame doubled or dropped.
    ASSERT_TRUE(settle(view, [&] { view.moveToPlayedFrame(at(36)); }));
    std::vector<int> forward;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(settle(view, [&] { view.stepForwardAction(); }));
        forward.push_back(frameShown(view));
    }
    EXPECT_EQ(forward, (std::vector<int>{87, 150, 151, 152}));
    EXPECT_EQ(view.currentTime().value, at(40));
    std::vector<int> backward;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(settle(view, [&] { view.stepBackwardAction(); }));
        backward.push_back(frameShown(view));
    }
    EXPECT_EQ(backward, (std::vector<int>{151, 150, 87}));
    // Playing runs through the second join to the end.
    ASSERT_TRUE(settle(view, [&] { view.moveToPlayedFrame(at(84)); }));
    bool ended = false;
    struct EndWatch : ZTQTMovieViewDelegate {
        bool* ended;
        void didFinishedPlayMovie(ZTQTMovieView*) override { *ended = true; }
    } watch;
    watch.ended = &ended;
    view.setDelegate(&watch);
    std::vector<int> seen;
    QObject::connect(view.currentMovie(), &MoviePlayer::frameChanged, &view, [&] { seen.push_back(frameShown(view)); });
    view.playAction();
    ASSERT_TRUE(waitFor([&] { return ended; }, 30000));
    view.setDelegate(nullptr);
    ASSERT_FALSE(seen.empty());
    // Playing reaches the last span's end. At the end the view goes back to the start:
    // that picture may come before the end is seen here, and it may replace the very last
    // frame before that frame's picture was handed over (on a busy machine the frames
    // before it too: playing keeps time and drops what comes late).
    const auto last = std::find_if(seen.rbegin(), seen.rend(), [](int f) { return f >= 20 && f <= 28; });
    ASSERT_NE(last, seen.rend()) << ::testing::PrintToString(seen);
    EXPECT_TRUE(std::all_of(seen.rbegin(), last, [](int f) { return f == 29 || f == 50; }))
        << ::testing::PrintToString(seen);
    // Across the join only the spans' own frames show, in order: the second span's
    // (up to its last, 199, never past it), then the third's. Playing keeps time, so a
    // machine busy with other work may drop a frame on either side of the join.
    const auto join = std::find_if(seen.begin(), seen.end(), [](int f) { return f < 100; });
    EXPECT_TRUE(std::all_of(seen.begin(), join, [](int f) { return f >= 196 && f <= 199; }))
        << ::testing::PrintToString(seen);
    EXPECT_TRUE(std::is_sorted(seen.begin(), join)) << ::testing::PrintToString(seen);
    EXPECT_TRUE(std::all_of(join, last.base(), [](int f) { return f >= 20 && f <= 29; }))
        << ::testing::PrintToString(seen);
    EXPECT_TRUE(std::is_sorted(join, last.base())) << ::testing::PrintToString(seen);
    // Which picture of the third span shows first depends on the machine's load too (the
    // view takes the latest picture); that the join leads to the span's first frame is
    // seen by the seek and the steps above.
    // An empty list shows no movie.
    MainThreadCheck::directly([&] { view.setComposition(MovieComposition(movie, S, {})); });
    EXPECT_EQ(view.currentMovie(), nullptr);
    EXPECT_EQ(view.composition(), nullptr);
}

}  // namespace

namespace {

// A step of the player that lands a frame away from where the view sent it (its core
// dropped a picture it counted as late, as on a busy machine at a join) is put right:
// the picture is the frame of the time shown, and later steps are right again. The
// player is first moved a frame on behind the view's back, so its next step lands one
// frame too far, as the dropped picture made it.
TEST(EditMovie, AStepThatLandsAFrameAwayIsPutOnTheFrameOfTheTime) {
    const NumberedMovie n;
    ASSERT_GT(n.S, 0);
    const auto at = [&n](int frame) { return n.at(frame); };
    // Frames 50-87, then 150-199: edit frame 37 is the last before the join.
    const MovieComposition c(n.path, n.S, {{at(50), at(88)}, {at(150), at(200)}});
    ZTQTMovieView view;
    view.resize(320, 240);
    MainThreadCheck::directly([&] { view.setComposition(c); });
    ASSERT_TRUE(waitFor([&] { return view.isMovieLoaded() && view.hasFrameIndex(); }));
    const struct {
        const char* what;
        int from;
        bool forward;
        std::vector<int> shown;  // after each of three steps
        int endsAt;              // the edit frame the time then shows
    } cases[] = {
        {"forward up to the join", 35, true, {86, 87, 150}, 38},
        {"backward over the join", 40, false, {151, 150, 87}, 37},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        ASSERT_TRUE(settle(view, [&] { view.moveToPlayedFrame(at(tc.from)); }));
        ASSERT_TRUE(settle(view, [&] { view.currentMovie()->frameStep(); }));
        std::vector<int> shown;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(settle(view, [&] { tc.forward ? view.stepForwardAction() : view.stepBackwardAction(); }));
            shown.push_back(frameShown(view));
        }
        EXPECT_EQ(shown, tc.shown);
        EXPECT_EQ(view.currentTime().value, at(tc.endsAt));
    }
}

// A shot whose start was set by a click on the slider starts inside a frame, not on
// one's start. Steps across its join show each frame of the edit once, in order, as the
// edit plays and is exported: the frame that only began before the shot's start is not
// the shot's.
TEST(EditMovie, StepsAcrossAJoinIntoAShotThatStartsInsideAFrame) {
    const NumberedMovie n;
    ASSERT_GT(n.S, 0);
    const auto at = [&n](int frame) { return n.at(frame); };
    const int64_t halfFrame = n.S / 50;
    ASSERT_GT(halfFrame, 0);
    // Frames 0-23, then from half way through frame 47 (its picture began before the
    // shot's start) to the end of frame 79: edit frame 24 is frame 48.
    const MovieComposition c(n.path, n.S, {{at(0), at(24)}, {at(47) + halfFrame, at(80)}});
    ZTQTMovieView view;
    view.resize(320, 240);
    MainThreadCheck::directly([&] { view.setComposition(c); });
    ASSERT_TRUE(waitFor([&] { return view.isMovieLoaded() && view.hasFrameIndex(); }));
    EXPECT_EQ(view.totalFrame(), 24 + 32);
    const struct {
        const char* what;
        int from;  // the edit frame the steps start from
        bool forward;
        std::vector<int> shown;  // after each step
    } cases[] = {
        {"forward over the join", 22, true, {23, 48, 49, 50}},
        {"backward over the join", 27, false, {49, 48, 23, 22}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        ASSERT_TRUE(settle(view, [&] { view.moveToPlayedFrame(at(tc.from)); }));
        std::vector<int> shown;
        for (size_t i = 0; i < tc.shown.size(); ++i) {
            ASSERT_TRUE(settle(view, [&] { tc.forward ? view.stepForwardAction() : view.stepBackwardAction(); }));
            shown.push_back(frameShown(view));
        }
        EXPECT_EQ(shown, tc.shown);
    }
    // The shot's first frame is where it begins in the edit.
    ASSERT_TRUE(settle(view, [&] { view.moveToPlayedFrame(at(24)); }));
    EXPECT_EQ(frameShown(view), 48);
}

// The source and the edit movie of one trailer open together, as the pane opens them.
TEST(EditMovie, OpensBesideItsSourceMovie) {
    const NumberedMovie n;
    ASSERT_GT(n.S, 0);
    const QString& movie = n.path;
    const int32_t S = n.S;
    ZTQTMovieView source, edit;
    source.resize(160, 120);
    edit.resize(160, 120);
    MainThreadCheck::directly([&] { source.setCurrentMovie(movie); });
    MainThreadCheck::directly([&] { edit.setComposition(MovieComposition(movie, S, {{S, 2 * S}})); });
    ASSERT_TRUE(waitFor([&] { return source.isMovieLoaded() && edit.isMovieLoaded(); }));
    ASSERT_TRUE(waitFor([&] { return !source.currentMovie()->currentFrame().isNull() && !edit.currentMovie()->currentFrame().isNull(); }));
    EXPECT_EQ(frameShown(source), 0);
    EXPECT_EQ(frameShown(edit), 25);
}

}  // namespace
