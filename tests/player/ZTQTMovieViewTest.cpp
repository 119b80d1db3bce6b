/*
 * Tests for ZTQTMovieView, driven through its public actions against generated fixture movies:
 * loading and failed loads, frame and time arithmetic, time strings, seeks, steps, jumps, playback
 * rate, volume, end of playback, section mode, the slider, snapshots, audio filters, track
 * information and the frame index. WiredView connects every display outlet, so each test can read
 * what the view pushed into the time codes, sliders, info layer and icons; DelegateRecorder counts
 * the delegate callbacks. openAndWait must come before any check, because loading, the first
 * picture and the frame index arrive asynchronously. Pictures are compared only after
 * waitForPicture, since a seek changes the time at once but decodes later.
 */
#include "platform/media/FrameGrabber.h"
#include "platform/player/MoviePlayer.h"
#include "tests/support/MovieFixtures.h"
#include "platform/NotificationCenter.h"
#include "tests/platform_player/PlayerTestSupport.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "player/ZTAudioToolBox.h"
#include "player/ZTInfoViewLayer.h"
#include "player/ZTProMovieSliderView.h"
#include "controls/ZTProTimeCodeView.h"
#include "player/ZTQTMovieView.h"
#include "tests/support/MainThreadCheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>

using namespace PlayerTestSupport;

namespace {
// Counts each delegate callback and does nothing else, so a test can check how many times the end
// of playback or a section update was reported.
struct DelegateRecorder : ZTQTMovieViewDelegate {
    // All counters start at zero, and each test makes its own recorder, so counts never carry over
    // between tests.
    int finished = 0, section = 0, toggles = 0, volumeUp = 0, volumeDown = 0;
    void didFinishedPlayMovie(ZTQTMovieView*) override { ++finished; }
    void movieSectionDidUpdate(ZTQTMovieView*) override { ++section; }
    void toggleFullScreenMode(ZTQTMovieView*) override { ++toggles; }
    void volumeUpDidUpdate(ZTQTMovieView*) override { ++volumeUp; }
    void volumeDownDidUpdate(ZTQTMovieView*) override { ++volumeDown; }
};

// A movie view with every display outlet connected, as the panes build it.
struct WiredView {
    ZTQTMovieView view;
    // The info layer whose string() the tests read to check the on-screen messages such as "Play",
    // "Step Forward" or the volume percentage.
    ZTInfoViewLayer* info = new ZTInfoViewLayer;
    // Normal and full-screen current and total time code views; the tests compare their
    // currentTimeString() with the view's own time codes.
    ZTProTimeCodeView time, total, fsTime, fsTotal;
    ZTProMovieSliderView slider, fsSlider;
    QLabel volumeIcon, fsVolumeIcon;
    QWidget* panel = new QWidget;

    // The 400×300 size matters: the test expects the info layer at QRect(7, 5, 386, 26), where 386
    // = 400 − 2×7.
    WiredView() {
        view.resize(400, 300);
        view.setInfoView(info);
        view.setTimeCodeView(&time);
        view.setTotalTimeCodeView(&total);
        view.setFullScreenTimeCodeView(&fsTime);
        view.setFullScreenTotalTimeCodeView(&fsTotal);
        view.setScrubbingSlider(&slider);
        view.setFullScreenSliderView(&fsSlider);
        view.setVolumeImageView(&volumeIcon);
        view.setFullScreenVolumeImageView(&fsVolumeIcon);
        // The panel gets its size before it is handed over; after loading, the test expects it
        // hidden and reparented to the view.
        panel->resize(300, 60);
        view.setFullScreenControlView(panel);
    }
};

// Each test gets a fresh TempHome member, and MovieViewTest adds no TearDown. Tests that add
// observers therefore remove them themselves.
class MovieViewTest : public ::testing::Test {
protected:
    // Every view in the suite plays to the null audio output; only the bass and treble test
    // switches to pcm, and it switches back to null afterwards.
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }

    // Opens the movie and waits until it is set up, shows its first picture and has
    // its frame index.
    static void openAndWait(ZTQTMovieView& view, const QString& path) {
        // setCurrentMovie is called through MainThreadCheck::directly. The movie's facts are then
        // read asynchronously, so the waits below are needed before anything is checked.
        MainThreadCheck::directly([&] { view.setCurrentMovie(path); });
        ASSERT_NE(view.currentMovie(), nullptr) << path.toStdString();
        ASSERT_TRUE(waitUntil([&] { return view.isMovieLoaded(); }));
        // An audio-only movie has no picture and no frame index, so waiting for them would only
        // time out; such a movie is ready once isMovieLoaded() is true.
        if (view.currentMovie()->hasVideo()) {
            ASSERT_TRUE(waitUntil([&] { return !view.currentMovie()->currentFrame().isNull(); }));
            ASSERT_TRUE(waitUntil([&] { return view.hasFrameIndex(); }));
        }
    }
    // A seek or step updates the time at once, but the picture is still being decoded; waiting
    // until the movie is no longer busy lets a picture comparison or the next action see a settled
    // movie.
    static void waitForPicture(ZTQTMovieView& view) {
        ASSERT_TRUE(waitUntil([&] { return !view.currentMovie()->isBusy(); }));
    }
    // Converts seconds to a time value in the movie's own scale, rounded to the nearest unit; with
    // a scale of 600, 0.52 s gives 312.
    static int64_t valueAt(const ZTQTMovieView& view, double seconds) {
        return std::llround(seconds * view.currentQTTime().scale);
    }
    // The picture on screen is the frame the media layer decodes for the view's time.
    static void expectPictureOfCurrentTime(ZTQTMovieView& view, const QString& path) {
        // A separate FrameGrabber decodes the reference picture straight from the file,
        // independently of the view's player.
        FrameGrabber grabber = MainThreadCheck::directly([&] { return FrameGrabber(path); });
        const QImage expected = grabber.imageAt(view.currentTime());
        // The mean pixel difference must be small (under 4.5), and it must also be smaller than
        // the difference to the frame one step before and one after. This catches a picture that
        // is off by one frame.
        const double here = meanDifference(view.currentMovie()->currentFrame(), expected);
        EXPECT_LT(here, 4.5) << "at " << view.currentTime().value;
        const int64_t frame = view.timeWithFrame(1);
        for (int64_t other : {view.currentTime().value - frame, view.currentTime().value + frame}) {
            // Neighbours outside [0, duration) are skipped; at time 0, for example, only the
            // following frame is compared.
            if (other < 0 || other >= view.currentQTTime().value) continue;
            EXPECT_LT(here, meanDifference(view.currentMovie()->currentFrame(), grabber.imageAt({other, view.currentQTTime().scale})))
                << "at " << view.currentTime().value << " against " << other;
        }
    }

    TempHome home;
};


// 29.97 fps: frame starts are not whole numbers of milliseconds.
QString ntscMovie() {
    // 30000/1001 fps makes each frame last 1001/30000 s (about 33.367 ms), so rounding mistakes in
    // frame↔time conversion show up here.
    return MovieFixtures::make(QStringLiteral("ntsc_2s.mp4"),
                               {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("testsrc2=size=64x48:rate=30000/1001:duration=2"), QStringLiteral("-c:v"),
                                QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
}
}

// A 3-second fixture at 25 fps has 75 frames. The audio-only fixture reports 0 fps and 0 frames,
// yet still fills in the time displays and sliders.
TEST_F(MovieViewTest, LoadingSetsUpFactsDisplaysAndSliders) {
    struct Case {
        QString path;
        double fps;
        int64_t frames;
        QString total;
    };
    const Case cases[] = {
        {MovieFixtures::movMovie(), 25.0, 75, QStringLiteral("00:00:03:00")},
        {MovieFixtures::mkvMovie(), 25.0, 75, QStringLiteral("00:00:03:00")},
        {MovieFixtures::silentMovie(), 25.0, 75, QStringLiteral("00:00:03:00")},
        {MovieFixtures::audioOnly(), 0.0, 0, QStringLiteral("00:00:03:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A fresh WiredView for each case, so no outlet keeps text or slider state from the
        // previous movie.
        WiredView w;
        openAndWait(w.view, c.path);
        EXPECT_DOUBLE_EQ(w.view.currentFps(), c.fps);
        EXPECT_NEAR(w.view.currentQTTime().seconds(), 3.0, 0.05);
        EXPECT_EQ(w.view.totalFrame(), c.frames);
        EXPECT_EQ(w.time.currentTimeString(), QStringLiteral("00:00:00:00"));
        // The total view shows the formatted duration with four fields, while the full-screen
        // total shows three fields without the frame number.
        EXPECT_EQ(w.total.currentTimeString(), w.view.formatedTimeCode(w.view.currentQTTime()));
        EXPECT_EQ(w.fsTotal.currentTimeString(), QStringLiteral("00:00:03"));
        // The remaining time is the duration string with a leading minus sign.
        EXPECT_EQ(w.view.remainTimeCode(), QLatin1Char('-') + w.view.currentTimeDuration());
        // Both sliders point back to the view as their delegate and take the duration as their
        // maximum, together with the movie's scale and fps.
        for (ZTProMovieSliderView* s : {&w.slider, &w.fsSlider}) {
            EXPECT_EQ(s->delegate(), &w.view);
            EXPECT_EQ(s->maxValue(), double(w.view.currentQTTime().value));
            EXPECT_EQ(s->currentTimeScale(), w.view.currentQTTime().scale);
            EXPECT_EQ(s->fps(), c.fps);
            EXPECT_FALSE(s->isPlaying());
        }
        // The info layer sits 7 px in from each side and 5 px from the top, with a height of 26.
        EXPECT_EQ(w.info->geometry(), QRect(7, 5, 386, 26));
        EXPECT_TRUE(w.panel->isHidden());
        EXPECT_EQ(w.panel->parentWidget(), &w.view);
    }
    // Only the file's total decides the text above; check one exactly.
    WiredView w;
    openAndWait(w.view, MovieFixtures::movMovie());
    EXPECT_EQ(w.total.currentTimeString(), QStringLiteral("00:00:03:00"));
}

// Covers two cases: a file with a movie extension whose bytes are text, and a path that does not
// exist.
TEST_F(MovieViewTest, FilesThatAreNoMoviesLeaveTheViewEmpty) {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.mov"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a movie at all");
    f.close();
    for (const QString& path : {text, dir.filePath(QStringLiteral("missing.mov"))}) {
        ZTQTMovieView view;
        MainThreadCheck::directly([&] { view.setCurrentMovie(path); });
        // The waitUntil result is not asserted here; the EXPECT_EQ below reports the outcome after
        // at most 3000 ms.
        waitUntil([&] { return view.currentMovie() == nullptr; }, 3000);
        EXPECT_EQ(view.currentMovie(), nullptr);
        // Every operation is then a no-op.
        view.playAction();
        view.stepForwardAction();
        view.jumpToNextFrameAction();
        view.changeVolume(0.5f);
        EXPECT_EQ(view.timeWithFrame(10), 0);
        EXPECT_EQ(view.currentFrame(), 0);
        EXPECT_FALSE(view.makeSnapshot(dir.filePath(QStringLiteral("poster.jpg"))));
        EXPECT_EQ(view.dataSize(), QStringLiteral("N/A"));
        EXPECT_EQ(view.dataRate(), QStringLiteral("N/A"));
    }
}

// The file's facts are read off the GUI thread, so a file that is no movie is found
// out after setCurrentMovie() has returned: the owner hears it once, as a failed load,
// and then once more for the next such file (nothing of the first answer lingers).
TEST_F(MovieViewTest, AFileThatIsNoMovieIsAnsweredOnceAsAFailedLoad) {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.mov"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x': large enough to be read as a file, but no movie.
    f.write(QByteArray(4096, 'x'));
    f.close();
    ZTQTMovieView view;
    std::vector<bool> answers;
    // Records each movieLoaded result in order; the final comparison proves that each load was
    // answered exactly once.
    QObject::connect(&view, &ZTQTMovieView::movieLoaded, [&](bool ok) { answers.push_back(ok); });
    for (size_t round = 1; round <= 2; ++round) {
        MainThreadCheck::directly([&] { view.setCurrentMovie(text); });
        // Waiting for at least round answers proves each round got its own answer; an extra or
        // late one would show up in the final vector.
        ASSERT_TRUE(waitUntil([&] { return answers.size() >= round; }));
        EXPECT_EQ(view.currentMovie(), nullptr);
        EXPECT_FALSE(view.isMovieLoaded());
    }
    // A good movie afterwards loads as ever, and nothing late of the broken ones arrives.
    openAndWait(view, MovieFixtures::movMovie());
    // Flushes pending events, so any late answer from the broken files would land in answers
    // before the comparison.
    QApplication::processEvents();
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
    EXPECT_NE(view.currentMovie(), nullptr);
}

TEST_F(MovieViewTest, FrameArithmeticIsExactAndNeverDividesByZero) {
    WiredView w;
    openAndWait(w.view, MovieFixtures::movMovie());
    ZTQTMovieView& v = w.view;
    const int32_t scale = v.currentQTTime().scale;
    // Frame 0 and negative frames both map to time value 0.
    EXPECT_EQ(v.timeWithFrame(0), 0);
    EXPECT_EQ(v.timeWithFrame(-3), 0);
    // Each frame is scale/25 units long; with a scale of 600, frame 1 starts at 24 and frame 74 at
    // 1776.
    EXPECT_EQ(v.timeWithFrame(1), scale / 25);
    // Multiplying before dividing keeps the value exact whenever 74×scale is divisible by 25, even
    // when scale/25 alone is not a whole number.
    EXPECT_EQ(v.timeWithFrame(74), int64_t(74) * scale / 25);
    EXPECT_EQ(v.nextTimeValue(0), scale / 25);
    // A value just inside frame 1 (its start + 1) moves to the start of frame 2, not to the start
    // of frame 1.
    EXPECT_EQ(v.nextTimeValue(scale / 25 + 1), 2 * scale / 25);

    v.goToFrame(10);
    EXPECT_EQ(v.currentTime().value, v.timeWithFrame(10));
    EXPECT_EQ(v.currentFrame(), 10);
    // totalFrame() is one past the last frame, so both this frame and −1 are out of range and
    // leave the position at frame 10.
    v.goToFrame(int32_t(v.totalFrame()));  // one past the last frame: nothing happens
    EXPECT_EQ(v.currentFrame(), 10);
    v.goToFrame(-1);
    EXPECT_EQ(v.currentFrame(), 10);

    // At 29.97 fps every frame number survives the trip to a time value and back.
    ZTQTMovieView ntsc;
    openAndWait(ntsc, ntscMovie());
    ASSERT_NEAR(ntsc.currentFps(), 29.97, 0.01);
    // Every frame from 1 to 59 must convert to a time value and back to the same number. The time
    // code's last field is f % 30, so f = 45 must end in ":15".
    for (int32_t f = 1; f < 60; ++f) {
        ntsc.moveToPlayedFrame(ntsc.timeWithFrame(f));
        ASSERT_EQ(ntsc.currentFrame(), f);
        ASSERT_TRUE(ntsc.currentTimeCode().endsWith(QStringLiteral(":%1").arg(f % 30, 2, 10, QLatin1Char('0'))))
            << ntsc.currentTimeCode().toStdString();
    }

    // Without video the frame rate is 0: frame arithmetic answers 0 instead of dividing.
    ZTQTMovieView sound;
    openAndWait(sound, MovieFixtures::audioOnly());
    // Seeks to 1.5 s in the audio-only movie. With fps 0 the frame field of the time code stays
    // 00, and frame steps leave the time unchanged.
    sound.moveToPlayedFrame(valueAt(sound, 1.5));
    EXPECT_EQ(sound.fps(), 0.0);
    EXPECT_EQ(sound.timeWithFrame(5), 0);
    EXPECT_EQ(sound.currentFrame(), 0);
    EXPECT_EQ(sound.currentTimeCode(), QStringLiteral("00:00:01:00"));
    sound.stepForwardAction();
    sound.stepBackwardAction();
    EXPECT_EQ(sound.currentTime().value, valueAt(sound, 1.5));
}

TEST_F(MovieViewTest, TimeStringsHaveFourFieldsOrThreeInTimeOnlyMode) {
    WiredView w;
    openAndWait(w.view, MovieFixtures::movMovie());
    struct Case {
        int64_t value;
        int32_t scale;
        bool timeOnly;
        const char* expected;
    };
    // 3725×600+300 is 3725.5 s, i.e. 1 h 2 min 5 s, and half a second at 25 fps gives frame field
    // 12 (12.5 truncated). 599/600 s is 24.96 frames and shows 24. A negative value clamps to
    // zero, and scale 0 gives all zeros.
    const Case cases[] = {
        {0, 600, false, "00:00:00:00"},
        {90 * 600, 600, false, "00:01:30:00"},      // a 90-second movie's length
        {3725 * 600 + 300, 600, false, "01:02:05:12"},
        {3725 * 600 + 300, 600, true, "01:02:05"},
        {599, 600, false, "00:00:00:24"},
        {-600, 600, false, "00:00:00:00"},
        {100, 0, false, "00:00:00:00"},            // no time scale (no movie)
        {100, 0, true, "00:00:00"},
    };
    for (const Case& c : cases) {
        // The time-only mode reaches the main slider only; the full-screen slider always stays in
        // four-field mode.
        w.view.setDisplayTimeOnlyMode(c.timeOnly);
        EXPECT_EQ(w.view.formatedTimeCode({c.value, c.scale}), QString::fromLatin1(c.expected)) << c.value;
        EXPECT_EQ(w.slider.displayTimeDisplayMode(), c.timeOnly);
        EXPECT_FALSE(w.fsSlider.displayTimeDisplayMode());
    }
    w.view.setDisplayTimeOnlyMode(false);
    // formatedTime gives three fields even with time-only mode off.
    EXPECT_EQ(w.view.formatedTime({3725 * 600 + 300, 600}), QStringLiteral("01:02:05"));
}

TEST_F(MovieViewTest, ExactSeekShowsTheFrameOfThatTime) {
    WiredView w;
    const QString path = MovieFixtures::movMovie();
    openAndWait(w.view, path);
    // Some targets fall between frame starts, such as 1.97 s, which is frame 49.25 at 25 fps; the
    // picture must still be the frame covering that time.
    for (double t : {1.0, 0.52, 1.97, 2.96, 0.0}) {
        const int64_t value = valueAt(w.view, t);
        // The time, the slider and the time code change synchronously with the seek; only the
        // picture comes later.
        w.view.moveToPlayedFrame(value);
        // The time is the new one at once, while the picture is still on its way.
        EXPECT_EQ(w.view.currentTime().value, value);
        EXPECT_EQ(w.slider.doubleValue(), double(value));
        EXPECT_EQ(w.time.currentTimeString(), w.view.currentTimeCode());
        waitForPicture(w.view);
        expectPictureOfCurrentTime(w.view, path);
    }
}

TEST_F(MovieViewTest, StepsMoveOneFrameEachWayAndStopAtTheEnds) {
    WiredView w;
    const QString path = MovieFixtures::movMovie();
    openAndWait(w.view, path);
    ZTQTMovieView& v = w.view;
    v.goToFrame(10);
    waitForPicture(v);
    struct Step {
        bool forward;
        int32_t frame;
    };
    // Starting at frame 10: two steps forward to 12, then three steps back to 9. Each step is
    // checked immediately and again once decoded.
    for (const Step& s : {Step{true, 11}, Step{true, 12}, Step{false, 11}, Step{false, 10}, Step{false, 9}}) {
        s.forward ? v.stepForwardAction() : v.stepBackwardAction();
        EXPECT_EQ(v.currentFrame(), s.frame);  // at once
        EXPECT_EQ(v.currentTime().value, v.timeWithFrame(s.frame));
        // Each step also posts its own message to the info layer.
        EXPECT_EQ(w.info->string(), s.forward ? QStringLiteral("Step Forward") : QStringLiteral("Step Backward"));
        waitForPicture(v);
        expectPictureOfCurrentTime(v, path);
    }
    // From the middle of a frame a step back goes to the start of the frame before.
    v.moveToPlayedFrame(v.timeWithFrame(20) + v.timeWithFrame(1) / 2);
    v.stepBackwardAction();
    EXPECT_EQ(v.currentTime().value, v.timeWithFrame(19));
    waitForPicture(v);

    // At time 0 a step back stays at 0, and at the last frame (74) a step forward stays at 74.
    v.goToFrame(0);
    v.stepBackwardAction();
    EXPECT_EQ(v.currentTime().value, 0);
    v.goToFrame(74);
    waitForPicture(v);
    v.stepForwardAction();
    EXPECT_EQ(v.currentFrame(), 74);
    waitForPicture(v);
    expectPictureOfCurrentTime(v, path);
}

TEST_F(MovieViewTest, JumpsMoveByTheSeekTimeAndStopAtTheEnds) {
    WiredView w;
    openAndWait(w.view, MovieFixtures::movMovie());
    ZTQTMovieView& v = w.view;
    // The duration as a time value; the jump results below are measured against it.
    const int64_t end = v.currentQTTime().value;
    struct Case {
        long long seekSeconds;
        double from;
        bool forward;
        int64_t expected;
        const char* message;
    };
    // The message's %1 is replaced by the time code reached. Jumping 1 s from 0.5 s lands at 1.5
    // s, shown as 00:00:01:12 because 0.5 s × 25 is 12.5, truncated to 12.
    const Case cases[] = {
        // Past the end: the frame rate taken as time units before the end.
        {10, 0.0, true, end - 25, "Forward 10 sec (%1 / 00:00:03:00)"},
        {1, 0.5, true, valueAt(v, 1.5), "Forward 1 sec (00:00:01:12 / 00:00:03:00)"},
        {1, 1.5, false, valueAt(v, 0.5), "Back 1 sec (00:00:00:12 / 00:00:03:00)"},
        {10, 2.0, false, 0, "Back 10 sec (00:00:00:00 / 00:00:03:00)"},
        // A damaged setting jumps the least the preferences offer, in the direction asked.
        {-5, 0.5, true, valueAt(v, 1.5), "Forward 1 sec (00:00:01:12 / 00:00:03:00)"},
        {0, 1.5, false, valueAt(v, 0.5), "Back 1 sec (00:00:00:12 / 00:00:03:00)"},
    };
    for (const Case& c : cases) {
        // The seek time preference is read at each jump; −5 and 0 are both treated as 1 second.
        UserDefaults::standard().setInteger(QStringLiteral("MOVIEDEFAULTSEEKTIME"), c.seekSeconds);
        v.moveToPlayedFrame(valueAt(v, c.from));
        c.forward ? v.jumpToNextFrameAction() : v.jumpToPrevFrameAction();
        EXPECT_EQ(v.currentTime().value, c.expected);
        EXPECT_EQ(w.info->string(), QString::fromLatin1(c.message).replace(QStringLiteral("%1"), v.currentTimeCode()));
        waitForPicture(v);
    }
    // Landing exactly on the end is allowed.
    UserDefaults::standard().setInteger(QStringLiteral("MOVIEDEFAULTSEEKTIME"), 1);
    // Starting exactly one second before the end, a 1-second jump lands on the end itself rather
    // than being pulled back by the frame rate.
    v.moveToPlayedFrame(end - v.currentQTTime().scale);
    v.jumpToNextFrameAction();
    EXPECT_EQ(v.currentTime().value, end);

    // gotoBegin and gotoEnd post "Beginning" and "End". At the end, the total view shows
    // "-00:00:00:00", the remaining time.
    v.gotoBeginAction();
    EXPECT_EQ(v.currentTime().value, 0);
    EXPECT_EQ(w.total.currentTimeString(), QStringLiteral("00:00:03:00"));
    EXPECT_EQ(w.info->string(), QStringLiteral("Beginning"));
    v.gotoEndAction();
    EXPECT_EQ(v.currentTime().value, end);
    EXPECT_EQ(w.total.currentTimeString(), QStringLiteral("-00:00:00:00"));
    EXPECT_EQ(w.info->string(), QStringLiteral("End"));
    waitForPicture(v);
}

TEST_F(MovieViewTest, PlaybackRunsTheClockAndFollowsTheRate) {
    WiredView w;
    openAndWait(w.view, MovieFixtures::movMovie());
    ZTQTMovieView& v = w.view;
    v.playAction();
    EXPECT_TRUE(v.isPlaying());
    EXPECT_TRUE(w.fsSlider.isPlaying());
    EXPECT_EQ(w.info->string(), QStringLiteral("Play"));
    // Waits for the playback clock to pass 0.3 s before checking that the displays follow the
    // movie.
    ASSERT_TRUE(waitUntil([&] { return v.currentTime().seconds() > 0.3; }));
    EXPECT_EQ(w.time.currentTimeString(), v.currentTimeCode());
    EXPECT_NE(w.time.currentTimeString(), QStringLiteral("00:00:00:00"));
    // While playing, the total view shows the remaining time, and the slider follows the current
    // time value.
    EXPECT_EQ(w.total.currentTimeString(), v.remainTimeCode());
    EXPECT_EQ(w.slider.doubleValue(), double(v.currentTime().value));

    // A speed change while playing is applied to the movie's rate immediately and announced as
    // "Playback Speed 2x".
    v.changePlaySpeed(2.0f);
    EXPECT_EQ(v.currentMovie()->rate(), 2.0);
    EXPECT_EQ(w.info->string(), QStringLiteral("Playback Speed 2x"));
    v.stopAction();
    EXPECT_FALSE(v.isPlaying());
    EXPECT_FALSE(v.playRate());
    // A paused movie stays paused when its speed changes.
    v.changePlaySpeed(1.5f);
    EXPECT_EQ(v.currentMovie()->rate(), 0.0);
    EXPECT_EQ(w.info->string(), QStringLiteral("Playback Speed 1.5x"));
    // moviePlayAction toggles: the first call starts playback, the second pauses it.
    v.moviePlayAction();
    EXPECT_TRUE(v.playRate());
    v.moviePlayAction();
    EXPECT_FALSE(v.playRate());
}

TEST_F(MovieViewTest, VolumeSetsTheMovieLevelMessageAndIcons) {
    WiredView w;
    // MOVIEDEFAULTVOLUME is set before opening, because it is the level a newly loaded movie
    // starts with.
    UserDefaults::standard().setFloat(QStringLiteral("MOVIEDEFAULTVOLUME"), 0.4f);
    openAndWait(w.view, MovieFixtures::movMovie());
    EXPECT_NEAR(w.view.currentMovie()->volume(), 0.4, 1e-6);  // the default level of new movies
    struct Case {
        float volume;
        const char* message;
        const char* icon;
        const char* fullScreenIcon;
    };
    // 0.555 is shown as 56% and counts as mid, and 0.7 is still mid while 0.71 is high. The
    // full-screen icons follow the same bands under their own names.
    const Case cases[] = {
        {0.0f, "Volume 0%", "volume_zero", "volume_w_z"}, {0.3f, "Volume 30%", "volume_low", "volume_w_l"},
        {0.555f, "Volume 56%", "volume_mid", "volume_w_m"}, {0.7f, "Volume 70%", "volume_mid", "volume_w_m"},
        {0.71f, "Volume 71%", "volume_high", "volume_w"},
    };
    for (const Case& c : cases) {
        w.view.changeVolume(c.volume);
        EXPECT_NEAR(w.view.currentMovie()->volume(), c.volume, 1e-6);
        EXPECT_EQ(w.info->string(), QString::fromLatin1(c.message));
        EXPECT_EQ(w.volumeIcon.property("imageName").toString(), QString::fromLatin1(c.icon));
        EXPECT_EQ(w.fsVolumeIcon.property("imageName").toString(), QString::fromLatin1(c.fullScreenIcon));
    }
    // A negative level changes no icon.
    w.view.changeVolume(-0.2f);
    // The icon stays at "volume_high", left by the last case (0.71).
    EXPECT_EQ(w.volumeIcon.property("imageName").toString(), QStringLiteral("volume_high"));
}

namespace {
// A system mixer that only remembers what it was told.
struct FakeMixer : ZTAudioToolBox::Mixer {
    // Points at the test's own float: every reading and every setting of the system level goes
    // through it.
    float* level;
    explicit FakeMixer(float* l) : level(l) {}
    // Returns a fixed device id; volume and setVolume ignore the id.
    uint32_t defaultOutputDevice() override { return 7; }
    std::optional<float> volume(uint32_t) override { return *level; }
    bool canSetVolume(uint32_t) override { return true; }
    // Stores the new level through the pointer and always reports success.
    bool setVolume(uint32_t, float v) override {
        *level = v;
        return true;
    }
    bool canSetMute(uint32_t) override { return true; }
    bool setMute(uint32_t, bool) override { return true; }
};
}

TEST_F(MovieViewTest, VolumeDrivesTheSystemOutputWhenChosen) {
    float systemLevel = 0.9f;
    // Installs the fake mixer. It is cleared at the end because it points at systemLevel, a local
    // variable of this test.
    ZTAudioToolBox::setMixer(std::make_unique<FakeMixer>(&systemLevel));
    // With UPDATESYSTEMSOUND on, changeVolume sets the system level and leaves the movie's own
    // volume at 1.0.
    UserDefaults::standard().setBool(QStringLiteral("UPDATESYSTEMSOUND"), true);
    WiredView w;
    openAndWait(w.view, MovieFixtures::movMovie());
    w.view.changeVolume(0.4f);
    EXPECT_FLOAT_EQ(systemLevel, 0.4f);
    EXPECT_EQ(w.view.currentMovie()->volume(), 1.0);  // the movie's own level stays
    EXPECT_EQ(w.info->string(), QStringLiteral("Volume 40%"));
    ZTAudioToolBox::setMixer(nullptr);
}

TEST_F(MovieViewTest, EndOfMovieRewindsOutsidePlaylistsAndTellsTheDelegate) {
    // Runs the same check outside and inside a playlist, each time with a fresh view and recorder.
    for (bool playlist : {false, true}) {
        SCOPED_TRACE(playlist);
        WiredView w;
        DelegateRecorder d;
        w.view.setDelegate(&d);
        w.view.setPlaylistMode(playlist);
        openAndWait(w.view, MovieFixtures::mp4Movie());
        // Starts at 2.6 s of the 3-second movie, so the end comes quickly.
        w.view.moveToPlayedFrame(valueAt(w.view, 2.6));
        waitForPicture(w.view);
        w.view.playAction();
        ASSERT_TRUE(waitUntil([&] { return d.finished > 0; }, 8000));
        EXPECT_EQ(d.finished, 1);
        EXPECT_FALSE(w.view.isPlaying());
        EXPECT_FALSE(w.view.playRate());
        // In playlist mode the position stays near the end; otherwise the movie is rewound to 0
        // once it finishes.
        if (playlist)
            EXPECT_GT(w.view.currentTime().seconds(), 2.5);
        else
            EXPECT_EQ(w.view.currentTime().value, 0);
        // Playing again from where it ended: a movie at its end ends at once; one
        // rewound plays.
        w.view.playAction();
        // In playlist mode, playing from the end finishes again at once, so the count reaches 2
        // and the movie is not playing. Outside a playlist, the rewound movie plays: after 200 ms
        // the count is still 1.
        if (playlist) {
            ASSERT_TRUE(waitUntil([&] { return d.finished == 2; }, 3000));
            EXPECT_FALSE(w.view.playRate());
        } else {
            // An always-false predicate makes waitUntil a fixed 200 ms wait.
            waitUntil([] { return false; }, 200);
            EXPECT_EQ(d.finished, 1);
            EXPECT_TRUE(w.view.playRate());
            w.view.stopAction();
        }
    }
}

TEST_F(MovieViewTest, GoingToTheEndWhilePausedIsNoEndOfPlayback) {
    WiredView w;
    DelegateRecorder d;
    w.view.setDelegate(&d);
    openAndWait(w.view, MovieFixtures::mp4Movie());
    // gotoEndAction while paused reaches the end without playing, so the delegate must not hear of
    // a finished playback.
    w.view.gotoEndAction();
    waitForPicture(w.view);
    // A 300 ms wait gives any late end notice time to arrive before the count is checked.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(d.finished, 0);
    EXPECT_EQ(w.view.currentTime().value, w.view.currentQTTime().value);
}

TEST_F(MovieViewTest, SectionPlayModeDisablesTheSliderAndReportsFrames) {
    WiredView w;
    DelegateRecorder d;
    w.view.setDelegate(&d);
    openAndWait(w.view, MovieFixtures::movMovie());
    std::vector<long long> frames;
    // Records every frame number the view announces. The lambda captures the local vector, so the
    // observer is removed at the end of the test.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ZTUpdateCurrentFrameNumber"),
                                                    [&](const Notification& n) { frames.push_back(n.object.toInt64()); });
    // Sets a section from 5 to 50 with marks at 7 and 9, then turns the mode on; the main slider
    // is then disabled.
    w.view.setSectionStartValue(5);
    w.view.setSectionEndValue(50);
    w.view.setMarkInValue(7);
    w.view.setMarkOutValue(9);
    w.view.setSectionPlayMode(true);
    EXPECT_FALSE(w.slider.isEnabledMode());
    w.view.goToFrame(12);
    w.view.moveToPlayedFrame(w.view.timeWithFrame(13));
    EXPECT_EQ(frames, std::vector<long long>{13});  // goToFrame runs no clock tick
    EXPECT_EQ(d.section, 0);                        // paused: no section update
    // Turning section mode off re-enables the slider and resets the section bounds and both marks
    // to 0.
    w.view.setSectionPlayMode(false);
    EXPECT_TRUE(w.slider.isEnabledMode());
    EXPECT_EQ(w.view.sectionStartValue(), 0);
    EXPECT_EQ(w.view.sectionEndValue(), 0);
    EXPECT_EQ(w.view.markInValue(), 0);
    EXPECT_EQ(w.view.markOutValue(), 0);
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(MovieViewTest, SliderMovesTheMovieAndPausesOnlyWhileDragged) {
    WiredView w;
    openAndWait(w.view, MovieFixtures::movMovie());
    w.view.playAction();
    const int64_t target = valueAt(w.view, 2.0);
    // With the knob marked as dragged, didChangeValue seeks to the slider's value and pauses
    // playback.
    w.slider.setDoubleValue(double(target));
    w.slider.setUpdateKnob(true);  // dragging
    w.view.didChangeValue(&w.slider);
    EXPECT_EQ(w.view.currentTime().value, target);
    EXPECT_FALSE(w.view.playRate());
    // On release, playback resumes because the movie was playing before the drag.
    w.slider.setUpdateKnob(false);  // released
    w.view.didChangeValue(&w.slider);
    EXPECT_TRUE(w.view.playRate());
    // Once stopped, a slider change does not start playback.
    w.view.stopAction();
    w.view.didChangeValue(&w.slider);
    EXPECT_FALSE(w.view.playRate());
    waitForPicture(w.view);
}

TEST_F(MovieViewTest, SnapshotReplacesThePosterOnlyWithACompleteImage) {
    WiredView w;
    const QString path = MovieFixtures::movMovie();
    openAndWait(w.view, path);
    QTemporaryDir dir;
    const QString poster = dir.filePath(QStringLiteral("poster.jpg"));
    // A placeholder poster with junk contents that a successful snapshot must replace with a real
    // JPEG.
    QFile old(poster);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old poster");
    old.close();
    int posted = 0;
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ZTUpdatePosterImage"),
                                                    [&](const Notification&) { ++posted; });

    // Each picture is decoded off the GUI thread: the answer comes later, once.
    auto answer = [&](const std::function<bool(std::function<void(bool)>)>& start) {
        // written holds the single result; answers counts how often the callback ran, which must
        // be exactly once.
        std::optional<bool> written;
        int answers = 0;
        // If the call returns false, the request was refused at once. No callback is awaited, and
        // the answer is false.
        if (!start([&](bool ok) {
                written = ok;
                ++answers;
            }))
            return false;
        // Waits both for the result and for the view to finish grabbing, so the next request does
        // not overlap this one.
        EXPECT_TRUE(waitUntil([&] { return written.has_value() && !w.view.isGrabbingPicture(); }));
        EXPECT_EQ(answers, 1);
        return written.value_or(false);
    };
    auto snapshot = [&](const QString& path) {
        return answer([&](std::function<void(bool)> done) { return w.view.makeSnapshot(path, std::move(done)); });
    };
    auto chapterShot = [&](const QString& folder) {
        return answer([&](std::function<void(bool)> done) { return w.view.makeChapterShot(folder, std::move(done)); });
    };
    // The snapshot is taken at 1.2 s; the written image is then compared with the frame decoded
    // for that time.
    w.view.moveToPlayedFrame(valueAt(w.view, 1.2));
    ASSERT_TRUE(snapshot(poster));
    EXPECT_EQ(posted, 1);
    QImageReader reader(poster);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage written = reader.read();
    // 320×240 is the fixture's own frame size, not the view's 400×300.
    EXPECT_EQ(written.size(), QSize(320, 240));
    FrameGrabber grabber = MainThreadCheck::directly([&] { return FrameGrabber(path); });
    EXPECT_LT(meanDifference(written, grabber.imageAt(w.view.currentTime())), 4.0);
    // Only poster.jpg remains in the folder, so writing the poster leaves no other files behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("poster.jpg")});

    // A poster that cannot be written leaves everything as it was and says nothing.
    EXPECT_FALSE(snapshot(dir.filePath(QStringLiteral("missing/poster.jpg"))));
    EXPECT_FALSE(snapshot(QString()));
    EXPECT_EQ(posted, 1);

    // Chapter images are named after the time value.
    for (int64_t value : {int64_t(0), valueAt(w.view, 2.0)}) {
        w.view.moveToPlayedFrame(value);
        ASSERT_TRUE(chapterShot(dir.path()));
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("%1.jpg").arg(value))));
    }
    // A chapter shot into a missing folder or an empty path reports failure.
    EXPECT_FALSE(chapterShot(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(chapterShot(QString()));
    NotificationCenter::defaultCenter().removeObserver(this);
    waitForPicture(w.view);
}

TEST_F(MovieViewTest, BassAndTrebleChangeThePlayedSound) {
    QTemporaryDir dir;
    const QString movie = twoToneMovie();
    struct Run {
        int16_t bass, treble;
        QString file;
        std::unique_ptr<ZTQTMovieView> view;
        DelegateRecorder delegate;
    };
    // Three runs of the same movie: flat, bass at 256, and treble at 256.
    Run runs[] = {{0, 0, {}, {}, {}}, {256, 0, {}, {}, {}}, {0, 256, {}, {}, {}}};
    int i = 0;
    for (Run& r : runs) {
        r.file = dir.filePath(QStringLiteral("run%1.wav").arg(i++));
        // Each view gets its own pcm output file. The output is set before the view is created and
        // opened, so each run records into its own WAV.
        MoviePlayer::setDefaultAudioOutput(QStringLiteral("pcm"), r.file);
        r.view = std::make_unique<ZTQTMovieView>();
        r.view->setDelegate(&r.delegate);
        openAndWait(*r.view, movie);
        // Bass and treble are set while paused, before play, so the check covers filtering from
        // the first sample.
        r.view->setBass(r.bass);
        r.view->setTreble(r.treble);
    }
    MoviePlayer::setDefaultAudioOutput(QStringLiteral("null"));
    // Bass 256 appears in the filter chain as a lavfi bass filter with a gain of 12.000.
    EXPECT_EQ(runs[1].view->currentMovie()->audioFilterChain(), QStringLiteral("@mqbass:lavfi-bass=g=12.000"));
    runs[0].view->setBalance(-128);
    // Balance −128 gives stereotools balance_out = −1.000. Setting it back to 0 reads back as 0.
    EXPECT_EQ(runs[0].view->currentMovie()->audioFilterChain(), QStringLiteral("@mqbalance:lavfi-stereotools=balance_out=-1.000"));
    runs[0].view->setBalance(0);
    EXPECT_EQ(runs[0].view->balance(), 0);
    EXPECT_EQ(runs[1].view->bass(), 256);
    for (Run& r : runs) r.view->playAction();
    // Waits up to 15 s for all three runs to reach the end of the movie.
    ASSERT_TRUE(waitUntil([&] { return runs[0].delegate.finished && runs[1].delegate.finished && runs[2].delegate.finished; }, 15000));
    for (Run& r : runs) r.view.reset();  // closes the files

    // Changed while paused, the sound is filtered from its first sample on.
    std::vector<Levels> lv;
    // Levels are measured from 0.1 s to 1.5 s of each recording.
    for (Run& r : runs) lv.push_back(measureLevels(readWav(r.file), 0.1, 1.5));
    // Bass must raise the low band by more than 6 and move the high band by less than 2 against
    // the flat run; treble must do the reverse.
    EXPECT_GT(lv[1].low - lv[0].low, 6.0);
    EXPECT_LT(std::abs(lv[1].high - lv[0].high), 2.0);
    EXPECT_GT(lv[2].high - lv[0].high, 6.0);
    EXPECT_LT(std::abs(lv[2].low - lv[0].low), 2.0);
}

TEST_F(MovieViewTest, TwoViewsNeverDisturbEachOther) {
    WiredView a, b;
    DelegateRecorder da, db;
    a.view.setDelegate(&da);
    b.view.setDelegate(&db);
    openAndWait(a.view, MovieFixtures::mp4Movie());
    openAndWait(b.view, MovieFixtures::mp4Movie());
    // b is moved to 1.0 s and stays paused while a plays out its end from 2.7 s.
    b.view.moveToPlayedFrame(valueAt(b.view, 1.0));
    a.view.moveToPlayedFrame(valueAt(a.view, 2.7));
    a.view.playAction();
    ASSERT_TRUE(waitUntil([&] { return da.finished > 0; }, 8000));
    // a's end of playback reaches neither b's delegate, nor b's time, rate or time code view.
    EXPECT_EQ(db.finished, 0);
    EXPECT_EQ(b.view.currentTime().value, valueAt(b.view, 1.0));
    EXPECT_FALSE(b.view.playRate());
    EXPECT_EQ(b.time.currentTimeString(), QStringLiteral("00:00:01:00"));
}

TEST_F(MovieViewTest, MovieInformationDescribesTheTracks) {
    WiredView w;
    openAndWait(w.view, MovieFixtures::movMovie());
    // The video description starts with the codec name and contains no comma; the audio
    // description starts with "AAC ".
    EXPECT_TRUE(w.view.videoInfo().startsWith(QStringLiteral("H.264"))) << w.view.videoInfo().toStdString();
    EXPECT_FALSE(w.view.videoInfo().contains(QLatin1Char(',')));
    EXPECT_TRUE(w.view.audioInfo().startsWith(QStringLiteral("AAC "))) << w.view.audioInfo().toStdString();
    EXPECT_TRUE(w.view.dataRate().endsWith(QStringLiteral("kbits/sec"))) << w.view.dataRate().toStdString();
    w.view.showMovieInfo(true);
    const QString text = w.info->string();
    // The text starts with a newline and the FPS and ends with the frame size. "Data: " appears
    // twice.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\nFPS: 25.00, Video: "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(", Size: 320 x 240"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Data: ")), 2);  // before the size and before the rate
    w.view.showMovieInfo(false);
    // Hiding the information leaves a single space in the info layer.
    EXPECT_EQ(w.info->string(), QStringLiteral(" "));
}

// A movie's first picture comes while its frame index is still being read (on a long
// movie that is a whole read of the file); frame steps then find their frames once the
// index is in.
TEST_F(MovieViewTest, TheFirstPictureDoesNotWaitForTheFrameIndex) {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false, asked = false;
    // Replaces the frame index reader's hook: it records that it was asked, then blocks until
    // release() sets open.
    ZTQTMovieView::frameIndexHook() = [&](const QString&) {
        std::unique_lock<std::mutex> lock(mutex);
        asked = true;
        opened.wait(lock, [&] { return open; });
    };
    // Sets open under the lock before notifying, so a waiting hook cannot miss the change.
    auto release = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        opened.notify_all();
    };
    {
        ZTQTMovieView view;
        view.resize(320, 240);
        view.show();
        MainThreadCheck::directly([&] { view.setCurrentMovie(MovieFixtures::mp4Movie()); });
        ASSERT_NE(view.currentMovie(), nullptr);
        // The first picture must come while the hook is still blocking the frame index.
        const bool shown = waitUntil([&] { return view.isMovieLoaded() && view.showsPictureOfCurrentTime(); });
        const bool indexAsked = waitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return asked;
        });
        EXPECT_TRUE(shown);
        EXPECT_TRUE(indexAsked);
        // While the hook blocks, the view has no frame index.
        EXPECT_FALSE(view.hasFrameIndex());
        release();
        ASSERT_TRUE(waitUntil([&] { return view.hasFrameIndex(); }));
        // Once released, the index gives the fixture's 75 frames, and a step forward shows a later
        // picture.
        EXPECT_EQ(view.totalFrame(), 75);
        view.stepForwardAction();
        ASSERT_TRUE(waitUntil([&] { return view.showsPictureOfCurrentTime(); }));
        EXPECT_GT(view.currentTime().value, 0);
    }
    // Sets open once more after the view is gone, then clears the hook so views in later tests
    // read their index without it.
    release();
    ZTQTMovieView::frameIndexHook() = nullptr;
}
