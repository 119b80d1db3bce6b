/*
 * Tests the transport controller by building a real window with a movie view, a scrubbing slider
 * and a RecordingPane wired to real buttons and sliders. Each test then drives it through clicks,
 * held sends and direct action calls. The checks cover the movie's rate, the buttons' images,
 * actions and tool tips, the volume sliders, full-screen state and the values written to
 * UserDefaults. RecordingPane replaces the controller's hooks toward the info button, playlist
 * window, playlist and subtitle editor with counters, so those calls can be checked without the
 * real windows. Each Pane must be fully wired before the controller's setup calls, and a movie
 * must be opened and indexed before any action is tested on it.
 */
#include "platform/player/MoviePlayer.h"
#include "tests/support/MovieFixtures.h"
#include "tests/platform_player/PlayerTestSupport.h"
#include "controls/Slider.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "player/ZTInfoViewLayer.h"
#include "player/ZTProMovieSliderView.h"
#include "player/ZTQTMovieView.h"
#include "player/ZTTransportButton.h"
#include "player/ZTTransportController.h"
#include "tests/support/MainThreadCheck.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace PlayerTestSupport;

namespace {
// A pane over the transport that records what its own parts are told.
class RecordingPane : public ZTTransportController {
public:
    using ZTTransportController::ZTTransportController;
    // Counts of calls to turnOffInfoButton and advancePlaylist, starting at zero for each pane.
    int infoButtonOff = 0, advanced = 0;
    // One entry per updatePlaylistController call, in call order, holding the playing flag it was
    // given.
    std::vector<bool> playlistWindow;
    // Set by a test to make handToggleToSubtitleEditor take over the play toggle.
    bool editorInEditMode = false;
    // The play flags the subtitle editor received while it held the toggle.
    std::vector<bool> editorToggles;

protected:
    void turnOffInfoButton() override { ++infoButtonOff; }
    void updatePlaylistController(bool playing) override { playlistWindow.push_back(playing); }
    void advancePlaylist() override { ++advanced; }
    // When edit mode is off it returns false, and the controller goes on with its own play toggle.
    // When on, it records the flag and returns true; the project test shows the movie then stays
    // paused.
    bool handToggleToSubtitleEditor(bool play) override {
        if (!editorInEditMode) return false;
        editorToggles.push_back(play);
        return true;
    }
};

// Each test gets its own TempHome member and builds its own Pane objects, so panes never carry
// over between tests.
class TransportTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any Pane creates a movie view, so every movie uses the
    // output named null.
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }

    // A pane of the given kind with all its outlets, its movie view showing `movie`.
    struct Pane {
        // The window is declared first, so it is destroyed after the other members. Once the
        // layout adds the view, the window is the view's Qt parent and deletes it.
        QWidget window;
        // Has no parent until layout->addWidget reparents it into the window; nothing else deletes
        // it.
        ZTQTMovieView* view = new ZTQTMovieView;
        ZTProMovieSliderView slider;
        RecordingPane controller;
        ZTTransportButton play, stepForward, stepBackward, jumpForward, jumpBackward, rewind, forward, begin, end,
            fullScreen, fullScreenPlay;
        Slider volume, fullScreenVolume, speed, brightness, contrast, saturation, balance, bass, treble;

        // The order matters: the controller gets the movie view and every outlet before
        // setupTransportButtons and setupVolumeSliders run, because those calls configure the very
        // buttons and sliders assigned here.
        explicit Pane(ZTTransportController::Pane kind) : controller(kind) {
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(view);
            // The info view is what later checks read through infoView()->string() to see the
            // controller's on-screen messages.
            view->setScrubbingSlider(&slider);
            view->setInfoView(new ZTInfoViewLayer);
            controller.setMovieView(view);
            controller.mPlayButton = &play;
            controller.mStepforwardBtn = &stepForward;
            controller.mStepbacwardBtn = &stepBackward;
            controller.mJumpforwardBtn = &jumpForward;
            controller.mJumpBacwardBtn = &jumpBackward;
            controller.mFastBackwardButton = &rewind;
            controller.mFastForwardBtn = &forward;
            controller.mGotoBeginBtn = &begin;
            controller.mGotoEndBtn = &end;
            controller.mFullScreenBtn = &fullScreen;
            controller.mFullScreenPlayBtn = &fullScreenPlay;
            controller.mMovieVolumeSlider = &volume;
            controller.mFullScreenVolumeSlider = &fullScreenVolume;
            // Only a Project pane gets the speed, picture and sound sliders. Speed runs 0.5 to 2.0
            // starting at 1.0. Brightness, balance, bass and treble span -256 to 256, while
            // contrast and saturation get only the upper bound.
            if (kind == ZTTransportController::Pane::Project) {
                controller.mPlaybackSlider = &speed;
                speed.setMinValue(0.5);
                speed.setMaxValue(2.0);
                speed.setDoubleValue(1.0);
                controller.mBrightnessSlider = &brightness;
                controller.mContrastSlider = &contrast;
                controller.mSaturationSlider = &saturation;
                controller.mSoundBalanceSlider = &balance;
                controller.mSoundBassSlider = &bass;
                controller.mSoundTrebleSlider = &treble;
                for (Slider* s : {&brightness, &balance, &bass, &treble}) s->setMinValue(-256);
                for (Slider* s : {&brightness, &contrast, &saturation, &balance, &bass, &treble}) s->setMaxValue(256);
            }
            controller.setupTransportButtons();
            controller.setupVolumeSliders();
            window.resize(400, 300);
            window.show();
        }
        // Waits for a loaded movie to stop being busy before members are torn down, so no load or
        // seek is still running against the view.
        ~Pane() {
            if (view->currentMovie()) waitUntil([&] { return !view->currentMovie()->isBusy(); });
        }
        // Sets the movie through MainThreadCheck::directly and then waits for both loading and the
        // frame index. A failed ASSERT here returns only from open, not from the calling test.
        void open(const QString& movie = MovieFixtures::mp4Movie()) {
            MainThreadCheck::directly([&] { view->setCurrentMovie(movie); });
            ASSERT_TRUE(waitUntil([&] { return view->isMovieLoaded() && view->hasFrameIndex(); }));
        }
        // In these tests 0.0 means paused, 2.0 fast forward and -2.0 fast backward.
        double rate() const { return view->currentMovie()->rate(); }
    };

    TempHome home;
};
}

TEST_F(TransportTest, ButtonsAreSetUpWithImagesActionsAndToolTips) {
    // Set before the Pane is built, so the setup calls write 15 into the jump tool tips.
    UserDefaults::standard().setInteger(QStringLiteral("MOVIEDEFAULTSEEKTIME"), 15);
    Pane p(ZTTransportController::Pane::Playlist);
    struct Case {
        ZTTransportButton* button;
        const char* image;
        const char* alternate;
        const char* action;
        bool continuous;
        const char* toolTip;
    };
    // Continuous buttons are expected to be in state 1 and the others in state 0. The full-screen
    // play button has no alternate image and no tool tip.
    const Case cases[] = {
        {&p.play, "play", "play_p", "playAction:", false, "Play / Pause (Space)"},
        {&p.stepForward, "sforward", "sforward_p", "stepForwardAction:", true, "Step Forward"},
        {&p.stepBackward, "sbackward", "sbackward_p", "stepBackwardAction:", true, "Step Backward"},
        {&p.jumpForward, "jumpforward", "jumpforward_p", "jumpToNextFrameAction:", true, "Forward 15 Seconds"},
        {&p.jumpBackward, "jumpbackward", "jumpbackward_p", "jumpToPrevFrameAction:", true, "Back 15 Seconds"},
        {&p.rewind, "rewind", "rewind_p", "fastRewind:", true, "Fast Backward"},
        {&p.forward, "forward", "forward_p", "fastForward:", true, "Fast Forward"},
        {&p.begin, "gotoBeg", "gotoBeg_p", "gotoBeginAction:", false, "Go to Beginning"},
        {&p.end, "gotoEnd", "gotoEnd_p", "gotoEndAction:", false, "Go to End"},
        {&p.fullScreen, "m_fullscreen", "m_fullscreen_p", "fullScreenAction:", false, "Enter Full Screen"},
        {&p.fullScreenPlay, "blk_remote_play", "", "playAction:", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(c.button->image(), QString::fromLatin1(c.image));
        EXPECT_EQ(c.button->alternateImage(), QString::fromLatin1(c.alternate));
        EXPECT_EQ(c.button->actionName(), QString::fromLatin1(c.action));
        EXPECT_EQ(c.button->isContinuous(), c.continuous);
        EXPECT_EQ(c.button->state(), c.continuous ? 1 : 0);
        EXPECT_EQ(c.button->toolTip(), QString::fromUtf8(c.toolTip));
        EXPECT_FALSE(c.button->sizeHint().isEmpty());
    }
    // The jump tool tips are rebuilt from the new seek time only by the explicit
    // updateButtonMessages call. With 5 they read Forward 5 Seconds and Back 5 Seconds.
    UserDefaults::standard().setInteger(QStringLiteral("MOVIEDEFAULTSEEKTIME"), 5);
    p.controller.updateButtonMessages();
    EXPECT_EQ(p.jumpForward.toolTip(), QStringLiteral("Forward 5 Seconds"));
    EXPECT_EQ(p.jumpBackward.toolTip(), QStringLiteral("Back 5 Seconds"));
    // setupVolumeSliders caps the volume slider at 1.0, which the volume step tests rely on as the
    // clamp.
    EXPECT_EQ(p.volume.maxValue(), 1.0);
}

TEST_F(TransportTest, PlayAndPauseSwitchTheButtonsAndTellThePlaylistWindow) {
    Pane p(ZTTransportController::Pane::Playlist);
    p.open();
    // The first click runs playAction, which swaps both play buttons to the pause images and to
    // stopAction.
    p.play.performClick();
    EXPECT_NE(p.rate(), 0.0);
    EXPECT_TRUE(p.view->isPlaying());
    EXPECT_EQ(p.play.actionName(), QStringLiteral("stopAction:"));
    EXPECT_EQ(p.play.image(), QStringLiteral("pause_btn"));
    EXPECT_EQ(p.play.alternateImage(), QStringLiteral("pause_btn_p"));
    EXPECT_EQ(p.fullScreenPlay.image(), QStringLiteral("blk_remote_pause"));
    EXPECT_EQ(p.fullScreenPlay.actionName(), QStringLiteral("stopAction:"));
    p.play.performClick();  // now the pause action
    EXPECT_EQ(p.rate(), 0.0);
    EXPECT_EQ(p.play.actionName(), QStringLiteral("playAction:"));
    EXPECT_EQ(p.play.image(), QStringLiteral("play"));
    EXPECT_EQ(p.fullScreenPlay.image(), QStringLiteral("blk_remote_play"));
    // playListAction toggles play the same way. The four play and pause changes in this test each
    // reach updatePlaylistController once, giving true, false, true, false.
    p.controller.playListAction();
    EXPECT_NE(p.rate(), 0.0);
    p.controller.playListAction();
    EXPECT_EQ(p.rate(), 0.0);
    EXPECT_EQ(p.controller.playlistWindow, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(p.controller.infoButtonOff, 0);  // the playlist pane has none
}

TEST_F(TransportTest, HoldingAFastButtonRunsFastUntilReleased) {
    // Runs once from paused and once from playing, because releasing must restore whichever state
    // came before.
    for (bool playingBefore : {false, true}) {
        SCOPED_TRACE(playingBefore);
        Pane p(ZTTransportController::Pane::Playlist);
        p.open();
        if (playingBefore) p.controller.playAction();
        p.forward.sendWhileHeld();
        EXPECT_EQ(p.rate(), 2.0);
        EXPECT_TRUE(p.controller.isFastForwarding());
        EXPECT_EQ(p.view->infoView()->string(), QStringLiteral("Fast Forward"));
        // Puts a different message on screen. The five further held sends leave it, showing that
        // only the first send of a hold writes Fast Forward.
        p.view->changeVolume(0.5f);  // a message in between: only the first send shows one
        for (int i = 0; i < 5; ++i) p.forward.sendWhileHeld();
        EXPECT_EQ(p.view->infoView()->string(), QStringLiteral("Volume 50%"));
        // Release ends fast forwarding and puts back the earlier rate and play action, while the
        // button keeps its continuous state 1.
        p.forward.release();
        EXPECT_FALSE(p.controller.isFastForwarding());
        EXPECT_EQ(p.forward.state(), 1);
        EXPECT_EQ(p.rate(), playingBefore ? 1.0 : 0.0);
        EXPECT_EQ(p.play.actionName(), playingBefore ? QStringLiteral("stopAction:") : QStringLiteral("playAction:"));

        // Moves halfway through the span that currentQTTime reports, so fast backward has room to
        // run before reaching the start.
        p.view->moveToPlayedFrame(p.view->currentQTTime().value / 2);
        p.rewind.sendWhileHeld();
        EXPECT_EQ(p.rate(), -2.0);
        EXPECT_EQ(p.view->infoView()->string(), QStringLiteral("Fast Backward"));
        p.rewind.release();
        EXPECT_EQ(p.rate(), playingBefore ? 1.0 : 0.0);
        // A quick click sends only the release: nothing runs fast.
        p.forward.performClick();
        // A quick click sends only the release, so the controller never enters fast mode and the
        // rate stays as it was.
        EXPECT_FALSE(p.controller.isFastForwarding());
        EXPECT_EQ(p.rate(), playingBefore ? 1.0 : 0.0);
    }
}

TEST_F(TransportTest, StepsPauseFirstJumpsKeepPlaying) {
    // A 1-second seek, so one jump forward must move at least one scale's worth of time units:
    // with a scale of 600, at least 600.
    UserDefaults::standard().setInteger(QStringLiteral("MOVIEDEFAULTSEEKTIME"), 1);
    Pane p(ZTTransportController::Pane::Playlist);
    p.open();
    p.controller.playAction();
    p.jumpForward.performClick();
    EXPECT_NE(p.rate(), 0.0);
    EXPECT_GE(p.view->currentTime().value, p.view->currentQTTime().scale);
    // Unlike the jump, a step pauses playback first and resets the play button to playAction.
    p.stepForward.performClick();  // a quick click of a continuous button steps once
    EXPECT_EQ(p.rate(), 0.0);
    EXPECT_FALSE(p.view->isPlaying());
    EXPECT_EQ(p.play.actionName(), QStringLiteral("playAction:"));
    const int32_t frame = p.view->currentFrame();
    p.stepBackward.performClick();
    // Stepping backward moves exactly one frame.
    EXPECT_EQ(p.view->currentFrame(), frame - 1);
    p.begin.performClick();
    EXPECT_EQ(p.view->currentTime().value, 0);
    p.end.performClick();
    // Going to the end lands on the value that currentQTTime reports.
    EXPECT_EQ(p.view->currentTime().value, p.view->currentQTTime().value);
}

TEST_F(TransportTest, VolumeStepsMuteAndRemember) {
    Pane p(ZTTransportController::Pane::Playlist);
    p.open();
    // Reads the level the controller saves under MOVIEDEFAULTVOLUME.
    auto stored = [] { return UserDefaults::standard().floatForKey(QStringLiteral("MOVIEDEFAULTVOLUME")); };
    // Steps are 0.1 and clamp at both ends: 0.95 up gives 1.0, 0.0 down stays 0.0, and 0.6 down
    // gives 0.5.
    p.volume.setDoubleValue(0.95);
    p.controller.volumeUpAction();
    EXPECT_FLOAT_EQ(p.volume.floatValue(), 1.0f);
    EXPECT_FLOAT_EQ(p.fullScreenVolume.floatValue(), 1.0f);
    EXPECT_NEAR(p.view->currentMovie()->volume(), 1.0, 1e-6);
    EXPECT_FLOAT_EQ(stored(), 1.0f);
    p.volume.setDoubleValue(0.0);
    p.controller.volumeDownAction();
    EXPECT_FLOAT_EQ(p.volume.floatValue(), 0.0f);
    p.volume.setDoubleValue(0.6);
    p.controller.volumeDownAction();
    EXPECT_NEAR(p.volume.doubleValue(), 0.5, 1e-6);
    EXPECT_NEAR(stored(), 0.5f, 1e-6);

    // Muting disables both sliders and silences the movie, but keeps the saved level at 0.5.
    p.controller.volumeMuteAction();
    EXPECT_FALSE(p.volume.isEnabled());
    EXPECT_FALSE(p.fullScreenVolume.isEnabled());
    EXPECT_EQ(p.view->currentMovie()->volume(), 0.0);
    EXPECT_NEAR(stored(), 0.5f, 1e-6);  // the level is kept for later
    // Up while muted sets the level and the movie's volume; the sliders stay off.
    p.controller.volumeUpAction();
    // 0.5 plus one 0.1 step gives 0.6.
    EXPECT_NEAR(p.view->currentMovie()->volume(), 0.6, 1e-6);
    EXPECT_FALSE(p.volume.isEnabled());
    // Unmuting enables both sliders again and saves the level that was raised while muted.
    p.controller.volumeMuteAction();  // a second mute command unmutes
    EXPECT_TRUE(p.volume.isEnabled());
    EXPECT_TRUE(p.fullScreenVolume.isEnabled());
    EXPECT_NEAR(p.view->currentMovie()->volume(), 0.6, 1e-6);
    EXPECT_NEAR(stored(), 0.6f, 1e-6);

    // Moving either slider sets the movie, both sliders and the default.
    p.fullScreenVolume.setDoubleValue(0.25);
    // The full-screen slider drives the same path: 0.25 goes to the main slider, the movie and the
    // stored default.
    p.controller.changeVolumeAction(&p.fullScreenVolume);
    EXPECT_NEAR(p.volume.doubleValue(), 0.25, 1e-6);
    EXPECT_NEAR(p.view->currentMovie()->volume(), 0.25, 1e-6);
    EXPECT_NEAR(stored(), 0.25f, 1e-6);
    // The view's full-screen keys reach the same steps.
    p.controller.volumeUpDidUpdate(p.view);
    // One up step from 0.25 gives 0.35.
    EXPECT_NEAR(p.volume.doubleValue(), 0.35, 1e-6);
}

TEST_F(TransportTest, PlayInFullScreenEntersOnceInPlaylistsAndTogglesInProjects) {
    // With MOVIEPLAYFULLSCREEN on, a Playlist pane enters full screen on play and stays there on
    // the next play. A Project pane toggles full screen on each play, so its second play leaves
    // it.
    UserDefaults::standard().setBool(QStringLiteral("MOVIEPLAYFULLSCREEN"), true);
    {
        Pane p(ZTTransportController::Pane::Playlist);
        p.open();
        p.controller.playAction();
        EXPECT_TRUE(p.view->isInFullScreenMode());
        p.controller.stopAction();
        p.controller.playAction();
        EXPECT_TRUE(p.view->isInFullScreenMode());
        p.controller.stopAction();
        // fullScreenAction leaves full screen while paused, and the remote play button still shows
        // its play image.
        p.controller.fullScreenAction();
        EXPECT_FALSE(p.view->isInFullScreenMode());
        EXPECT_EQ(p.fullScreenPlay.image(), QStringLiteral("blk_remote_play"));
    }
    {
        Pane p(ZTTransportController::Pane::Project);
        p.open();
        p.controller.playAction();
        EXPECT_TRUE(p.view->isInFullScreenMode());
        p.controller.stopAction();
        p.controller.playAction();
        EXPECT_FALSE(p.view->isInFullScreenMode());
        p.controller.stopAction();
    }
    UserDefaults::standard().setBool(QStringLiteral("MOVIEPLAYFULLSCREEN"), false);
    Pane p(ZTTransportController::Pane::Playlist);
    p.open();
    // With the setting off, toggleFullScreenMode alone switches full screen on and then off.
    p.controller.toggleFullScreenMode(p.view);  // a double click on the picture
    EXPECT_TRUE(p.view->isInFullScreenMode());
    p.controller.toggleFullScreenMode(p.view);
    EXPECT_FALSE(p.view->isInFullScreenMode());
}

TEST_F(TransportTest, EndOfMovieResetsThePlayButtonsAndMovesThePlaylistOn) {
    for (auto kind : {ZTTransportController::Pane::Playlist, ZTTransportController::Pane::Project}) {
        Pane p(kind);
        p.open();
        // Starts a quarter of a scale before the end, a quarter second if scale counts units per
        // second. The 8000 ms wait gives playback room to reach the end.
        p.view->moveToPlayedFrame(p.view->currentQTTime().value - p.view->currentQTTime().scale / 4);
        p.controller.playAction();
        ASSERT_EQ(p.play.actionName(), QStringLiteral("stopAction:"));
        ASSERT_TRUE(waitUntil([&] { return p.play.actionName() == QStringLiteral("playAction:"); }, 8000));
        EXPECT_EQ(p.play.image(), QStringLiteral("play"));
        EXPECT_EQ(p.fullScreenPlay.image(), QStringLiteral("blk_remote_play"));
        // Only a Playlist pane moves the playlist on, exactly once per end of movie.
        EXPECT_EQ(p.controller.advanced, kind == ZTTransportController::Pane::Playlist ? 1 : 0);
    }
}

TEST_F(TransportTest, ProjectPaneAdjustsSpeedPictureAndSound) {
    Pane p(ZTTransportController::Pane::Project);
    p.open();
    p.speed.setDoubleValue(1.5);
    p.controller.playAction();
    // playAction starts at the speed slider's value, not at 1.0.
    EXPECT_EQ(p.rate(), 1.5);  // playback starts at the speed slider's value
    p.speed.setDoubleValue(0.5);
    // changePlaySpeedAction ignores any sender that is not the speed slider.
    p.controller.changePlaySpeedAction(&p.volume);  // another slider: nothing
    EXPECT_EQ(p.rate(), 1.5);
    p.controller.changePlaySpeedAction(&p.speed);
    EXPECT_EQ(p.rate(), 0.5);
    // The reset puts the slider back to 1.0 and applies that rate to the playing movie.
    // playMovieAction then toggles play to a pause.
    p.controller.resetPlaySpeedAction();
    EXPECT_EQ(p.speed.doubleValue(), 1.0);
    EXPECT_EQ(p.rate(), 1.0);
    p.controller.playMovieAction();
    EXPECT_EQ(p.rate(), 0.0);

    p.brightness.setDoubleValue(0.25);
    p.controller.changeVideoFilterAction(&p.brightness);
    // The brightness value appears in the filter chain with three decimals, so 0.25 becomes
    // brightness=0.250.
    EXPECT_TRUE(p.view->currentMovie()->videoFilterChain().contains(QStringLiteral("brightness=0.250")))
        << p.view->currentMovie()->videoFilterChain().toStdString();
    // The reset empties the chain and returns contrast to 1.0.
    p.controller.resetVideoFilterAction();
    EXPECT_EQ(p.view->currentMovie()->videoFilterChain(), QString());
    EXPECT_EQ(p.contrast.doubleValue(), 1.0);

    p.bass.setDoubleValue(128);
    // Each audio slider sets only its own value on the view. Treble stays 0 until the reset zeros
    // all of them, sliders included.
    p.controller.changeAudioFilterAction(&p.bass);
    p.balance.setDoubleValue(-64);
    p.controller.changeAudioFilterAction(&p.balance);
    EXPECT_EQ(p.view->bass(), 128);
    EXPECT_EQ(p.view->balance(), -64);
    EXPECT_EQ(p.view->treble(), 0);
    p.controller.resetAudioFilterAction();
    EXPECT_EQ(p.view->bass(), 0);
    EXPECT_EQ(p.view->balance(), 0);
    EXPECT_EQ(p.bass.doubleValue(), 0.0);
    // The picture and sound adjustments in a Project pane turn the info button off at least once.
    EXPECT_GT(p.controller.infoButtonOff, 0);

    // In the subtitle editor's edit mode the play toggle is the editor's.
    p.controller.editorInEditMode = true;
    // With the editor in edit mode the toggle is handed off with play true, and the movie stays
    // paused.
    p.controller.playMovieAction();
    EXPECT_EQ(p.controller.editorToggles, std::vector<bool>{true});
    EXPECT_EQ(p.rate(), 0.0);
}

TEST_F(TransportTest, AControllerThatGoesAwayIsNoLongerTheDelegate) {
    ZTQTMovieView view;
    {
        // setMovieView makes the controller the view's delegate. Destroying the controller must
        // clear that link, since the view outlives it.
        ZTTransportController c(ZTTransportController::Pane::Playlist);
        c.setMovieView(&view);
        EXPECT_EQ(view.delegate(), &c);
        // With no movie every action does nothing.
        c.playAction();
        // With no movie loaded, these actions must return without effect.
        c.stepForwardAction();
        c.volumeMuteAction();
        c.resetPlaySpeedAction();
    }
    EXPECT_EQ(view.delegate(), nullptr);
}
