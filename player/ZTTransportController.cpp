/*
 * Turns the transport buttons, the volume and filter sliders, menu commands and the movie view's
 * delegate callbacks into calls on the movie view. setupTransportButtons binds each present button
 * from one table. setPlayButtonsToPlay and setPlayButtonsToPause then swap the play buttons
 * between play and stop. The continuous fast buttons use the button's state protocol: state 1
 * while held, 0 on release. A per-direction latch makes only the first held send start fast
 * motion. Outlets and the movie view should be set before the setup calls, because missing outlets
 * are skipped, not bound later.
 */
#include "player/ZTTransportController.h"

#include "platform/player/MoviePlayer.h"
#include "controls/Slider.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"
#include "utilities/PlaybackDefaults.h"
#include "player/ZTTransportButton.h"
#include "utilities/SettingsKeys.h"

#include <algorithm>
#include <limits>

namespace {

// The preference is read on every play, so a change applies to the next play.
bool playFullScreen() { return UserDefaults::standard().boolForKey(SettingsKey::MOVIEPLAYFULLSCREEN); }

// Clamps into the int16 range, so 40000 becomes 32767 and -40000 becomes -32768.
int16_t narrowed(int v) {
    return static_cast<int16_t>(std::clamp(v, int(std::numeric_limits<int16_t>::min()), int(std::numeric_limits<int16_t>::max())));
}
}

ZTTransportController::ZTTransportController(Pane pane, QObject* parent) : QObject(parent), m_pane(pane) {}

ZTTransportController::~ZTTransportController() {
    // The delegate is cleared only while it is still this controller, so a view handed to another
    // delegate keeps it.
    if (mMovieView && mMovieView->delegate() == this) mMovieView->setDelegate(nullptr);
}

void ZTTransportController::setMovieView(ZTQTMovieView* view) {
    // Releases the old view the same way before taking the new one.
    if (mMovieView && mMovieView->delegate() == this) mMovieView->setDelegate(nullptr);
    mMovieView = view;
    if (view) view->setDelegate(this);
}

// ---- Set-up -----------------------------------------------------------------------------

void ZTTransportController::setupTransportButtons() {
    struct Setup {
        ZTTransportButton* button;
        QString toolTip;
        const char* image;
        const char* alternate;
        const char* actionName;
        ZTTransportButton::Action action;
        bool continuous;
    };
    // Jump buttons get no tool tip here; updateButtonMessages sets theirs. The step, jump and fast
    // buttons are continuous.
    const Setup setups[] = {
        {mPlayButton, ZTLocalizedString("PlayAndPauseWithShortCut"), "play", "play_p", "playAction:",
         [this](ZTTransportButton* b) { playAction(b); }, false},
        {mStepforwardBtn, ZTLocalizedString("StepForwardMsg"), "sforward", "sforward_p", "stepForwardAction:",
         [this](ZTTransportButton* b) { stepForwardAction(b); }, true},
        {mStepbacwardBtn, ZTLocalizedString("StepBackwardMsg"), "sbackward", "sbackward_p", "stepBackwardAction:",
         [this](ZTTransportButton* b) { stepBackwardAction(b); }, true},
        {mJumpforwardBtn, QString(), "jumpforward", "jumpforward_p", "jumpToNextFrameAction:",
         [this](ZTTransportButton* b) { jumpToNextFrameAction(b); }, true},
        {mJumpBacwardBtn, QString(), "jumpbackward", "jumpbackward_p", "jumpToPrevFrameAction:",
         [this](ZTTransportButton* b) { jumpToPrevFrameAction(b); }, true},
        {mFastBackwardButton, ZTLocalizedString("FastBackwardMsg"), "rewind", "rewind_p", "fastRewind:",
         [this](ZTTransportButton* b) { fastRewind(b); }, true},
        {mFastForwardBtn, ZTLocalizedString("FastForwardMsg"), "forward", "forward_p", "fastForward:",
         [this](ZTTransportButton* b) { fastForward(b); }, true},
        {mGotoBeginBtn, ZTLocalizedString("GoToBegin"), "gotoBeg", "gotoBeg_p", "gotoBeginAction:",
         [this](ZTTransportButton* b) { gotoBeginAction(b); }, false},
        {mGotoEndBtn, ZTLocalizedString("GoToEnd"), "gotoEnd", "gotoEnd_p", "gotoEndAction:",
         [this](ZTTransportButton* b) { gotoEndAction(b); }, false},
        {mFullScreenBtn, ZTLocalizedString("EnterFullscreen"), "m_fullscreen", "m_fullscreen_p", "fullScreenAction:",
         [this](ZTTransportButton* b) { fullScreenAction(b); }, false},
        {mFullScreenPlayBtn, QString(), "blk_remote_play", "", "playAction:",
         [this](ZTTransportButton* b) { playAction(b); }, false},
        // The full-screen panel's fast buttons run as the strip's do while held.
        {mFullScreenFastRewindBtn, QString(), "rewind", "rewind_p", "fastRewind:",
         [this](ZTTransportButton* b) { fastRewind(b); }, true},
        {mFullScreenFastForwardBtn, QString(), "forward", "forward_p", "fastForward:",
         [this](ZTTransportButton* b) { fastForward(b); }, true},
    };
    // Missing outlets are skipped, and each present button's image, action and mode are set anew.
    for (const Setup& s : setups) {
        if (!s.button) continue;
        if (!s.toolTip.isEmpty()) s.button->setToolTip(s.toolTip);
        s.button->setImage(QString::fromLatin1(s.image));
        s.button->setAlternateImage(QString::fromLatin1(s.alternate));
        s.button->setAction(QString::fromLatin1(s.actionName), s.action);
        s.button->setContinuous(s.continuous);
        // Continuous buttons start at state 1, so their held sends read as held and their release
        // flips them to 0. The step and jump actions ignore the state, so each of their sends is
        // one more step.
        if (s.continuous) s.button->setState(1);
    }
    updateButtonMessages();
}

void ZTTransportController::setupVolumeSliders() {
    // Both sliders get the 0–1 range. UniqueConnection keeps a repeated setup from connecting
    // changeVolumeAction twice.
    for (Slider* s : {mMovieVolumeSlider.data(), mFullScreenVolumeSlider.data()}) {
        if (!s) continue;
        s->setMinValue(0.0);
        s->setMaxValue(1.0);
        s->setContinuous(true);
        connect(s, &Slider::action, this, &ZTTransportController::changeVolumeAction, Qt::UniqueConnection);
    }
}

void ZTTransportController::updateButtonMessages() {
    const int seconds = PlaybackDefaults::seekSeconds();
    // The current seek time fills the localized string's placeholder, so a seek time of 10 gives a
    // 10-second tool tip.
    if (mJumpforwardBtn) mJumpforwardBtn->setToolTip(ZTLocalizedString("ForwardSec").arg(seconds));
    if (mJumpBacwardBtn) mJumpBacwardBtn->setToolTip(ZTLocalizedString("BackwardSec").arg(seconds));
}

// ---- Play and pause --------------------------------------------------------------------------

void ZTTransportController::setPlayButtonsToPause() {
    // The play button now pauses. It sends stopAction and shows the pause images until
    // setPlayButtonsToPlay swaps it back.
    if (mPlayButton) {
        mPlayButton->setAction(QStringLiteral("stopAction:"), [this](ZTTransportButton* b) { stopAction(b); });
        mPlayButton->setImage(QStringLiteral("pause_btn"));
        mPlayButton->setAlternateImage(QStringLiteral("pause_btn_p"));
    }
    // The full-screen play button has no alternate image, so only its image is swapped.
    if (mFullScreenPlayBtn) {
        mFullScreenPlayBtn->setImage(QStringLiteral("blk_remote_pause"));
        mFullScreenPlayBtn->setAction(QStringLiteral("stopAction:"), [this](ZTTransportButton* b) { stopAction(b); });
    }
}

void ZTTransportController::setPlayButtonsToPlay() {
    if (mPlayButton) {
        mPlayButton->setAction(QStringLiteral("playAction:"), [this](ZTTransportButton* b) { playAction(b); });
        mPlayButton->setImage(QStringLiteral("play"));
        mPlayButton->setAlternateImage(QStringLiteral("play_p"));
    }
    if (mFullScreenPlayBtn) {
        mFullScreenPlayBtn->setImage(QStringLiteral("blk_remote_play"));
        mFullScreenPlayBtn->setAction(QStringLiteral("playAction:"), [this](ZTTransportButton* b) { playAction(b); });
    }
}

void ZTTransportController::playAction(QObject*) {
    // A playlist that has played to its end restarts through the hook and skips everything below.
    if (restartEndedPlaylist()) return;
    if (isProject()) {
        turnOffInfoButton();
        // The project pane toggles: a second play with the preference on leaves full screen.
        if (playFullScreen()) fullScreenAction(this);
    } else if (playFullScreen() && mMovieView && !mMovieView->isInFullScreenMode()) {
        // The playlist pane only enters full screen here and never leaves it.
        mMovieView->enterFullScreenAction();
    }
    if (mMovieView) mMovieView->playAction();
    // The project pane sets the movie's rate to the speed slider's value after the movie view
    // starts playing.
    if (isProject() && mPlaybackSlider && mMovieView && mMovieView->currentMovie())
        mMovieView->currentMovie()->setRate(mPlaybackSlider->doubleValue());
    setPlayButtonsToPause();
    if (!isProject()) {
        updatePlaylistController(true);
        // The playlist pane brings the movie view's window to the front.
        if (mMovieView && mMovieView->window()) mMovieView->window()->activateWindow();
    }
}

void ZTTransportController::stopAction(QObject*) {
    if (isProject()) turnOffInfoButton();
    if (mMovieView) mMovieView->stopAction();
    setPlayButtonsToPlay();
    if (!isProject()) updatePlaylistController(false);
}

void ZTTransportController::playListAction() {
    // Decides by the movie view's play rate: a rate of 0 plays and anything else stops.
    if (mMovieView && !mMovieView->playRate()) playAction(nullptr);
    else stopAction(nullptr);
}

void ZTTransportController::playMovieAction() {
    // Counts as stopped when there is no movie view or its play rate is 0. The subtitle editor may
    // take the toggle first.
    const bool stopped = !(mMovieView && mMovieView->playRate());
    if (handToggleToSubtitleEditor(stopped)) return;
    if (stopped) playAction(nullptr);
    else stopAction(nullptr);
}

// ---- Fast motion -------------------------------------------------------------------------------

void ZTTransportController::fastMotion(ZTTransportButton* sender, bool& latch, double rate, bool forward) {
    // The info button is switched off even when there is no sender.
    if (isProject()) turnOffInfoButton();
    if (!sender) return;
    // State 1 means the button is held. Only the first held send, at the 400 ms repeat, sets the
    // fast rate and starts the view's fast motion; the latch drops the rest. A quick click sends
    // only the release, with state 0, so no fast motion starts.
    if (sender->state() == 1) {
        if (latch) return;  // the repeated sends of a held button
        latch = true;
        if (mMovieView && mMovieView->currentMovie()) mMovieView->currentMovie()->setRate(rate);
        if (mMovieView) forward ? mMovieView->fastForwardAction() : mMovieView->fastRewindAction();
        return;
    }
    // Released: back to the play or pause state that was in force before.
    latch = false;
    // Release flipped the state to 0, so it goes back to 1 for the next press.
    sender->setState(1);
    if (mMovieView && mMovieView->currentMovie()) mMovieView->currentMovie()->setRate(1.0);
    // This checks the movie view's play flag, not the rate just reset to 1.0. Forwarding while
    // paused therefore ends in stopAction, with the play button showing play again.
    if (mMovieView && mMovieView->isPlaying()) playAction(mPlayButton);
    else stopAction(mPlayButton);
}

// The strip's and the full-screen panel's forward buttons share mPressedNextBtn.
void ZTTransportController::fastForward(ZTTransportButton* sender) { fastMotion(sender, mPressedNextBtn, 2.0, true); }

// A negative rate runs backward, and this latch is shared the same way.
void ZTTransportController::fastRewind(ZTTransportButton* sender) { fastMotion(sender, mPressedPrevBtn, -2.0, false); }

// ---- Steps, jumps, ends ---------------------------------------------------------------------------

void ZTTransportController::stepForwardAction(QObject*) {
    // Stepping first stops playback, so the play buttons show play.
    if (mMovieView && mMovieView->isPlaying()) stopAction(mPlayButton);
    if (isProject()) turnOffInfoButton();
    if (mMovieView) mMovieView->stepForwardAction();
}

void ZTTransportController::stepBackwardAction(QObject*) {
    if (mMovieView && mMovieView->isPlaying()) stopAction(mPlayButton);
    if (isProject()) turnOffInfoButton();
    if (mMovieView) mMovieView->stepBackwardAction();
}

void ZTTransportController::jumpToNextFrameAction(QObject*) {
    if (isProject()) turnOffInfoButton();
    if (mMovieView) mMovieView->jumpToNextFrameAction();
}

void ZTTransportController::jumpToPrevFrameAction(QObject*) {
    if (isProject()) turnOffInfoButton();
    if (mMovieView) mMovieView->jumpToPrevFrameAction();
}

void ZTTransportController::gotoBeginAction(QObject*) {
    if (isProject()) turnOffInfoButton();
    if (mMovieView) mMovieView->gotoBeginAction();
}

void ZTTransportController::gotoEndAction(QObject*) {
    if (isProject()) turnOffInfoButton();
    if (mMovieView) mMovieView->gotoEndAction();
}

void ZTTransportController::fullScreenAction(QObject*) {
    if (isProject()) turnOffInfoButton();
    if (!mMovieView) return;
    if (mMovieView->isInFullScreenMode()) {
        mMovieView->exitFullScreenAction();
        // Only the full-screen play button's image is reset on leaving full screen.
        if (mFullScreenPlayBtn) mFullScreenPlayBtn->setImage(QStringLiteral("blk_remote_play"));
    } else {
        mMovieView->enterFullScreenAction();
    }
}

// ---- Volume --------------------------------------------------------------------------------------

void ZTTransportController::changeVolumeAction(Slider* sender) {
    if (isProject()) turnOffInfoButton();
    if (!sender) return;
    // Takes the level from the slider that moved, applies it and copies it to both sliders so they
    // agree. The level is then stored as the default volume.
    const float level = sender->floatValue();
    if (mMovieView) mMovieView->changeVolume(level);
    for (Slider* s : {mMovieVolumeSlider.data(), mFullScreenVolumeSlider.data()})
        if (s) s->setFloatValue(level);
    UserDefaults::standard().setFloat(SettingsKey::MOVIEDEFAULTVOLUME, level);
}

// Sets both sliders, then applies the level through changeVolumeAction. Without the movie slider,
// the full-screen slider and the default still change, but the movie view's volume does not.
void ZTTransportController::setVolumeLevel(float level) {
    for (Slider* s : {mMovieVolumeSlider.data(), mFullScreenVolumeSlider.data()})
        if (s) s->setFloatValue(level);
    if (mMovieVolumeSlider) changeVolumeAction(mMovieVolumeSlider);
    UserDefaults::standard().setFloat(SettingsKey::MOVIEDEFAULTVOLUME, level);
}

void ZTTransportController::volumeUpAction(QObject*) {
    if (isProject()) turnOffInfoButton();
    const double current = mMovieVolumeSlider ? mMovieVolumeSlider->doubleValue() : 0.0;
    // Steps up by 0.1, capped at 1.0, so 0.95 gives 1.0. Without a movie slider it starts from 0
    // and gives 0.1.
    setVolumeLevel(float(std::min(current + 0.1, 1.0)));
}

void ZTTransportController::volumeDownAction(QObject*) {
    if (isProject()) turnOffInfoButton();
    const double current = mMovieVolumeSlider ? mMovieVolumeSlider->doubleValue() : 0.0;
    // Steps down by 0.1 with a floor at 0, so 0.05 gives 0.0.
    setVolumeLevel(float(current > 0.0 ? std::max(current - 0.1, 0.0) : 0.0));
}

void ZTTransportController::volumeMuteAction(QObject*) {
    if (isProject()) turnOffInfoButton();
    if (!mMovieVolumeSlider) return;
    // Disabled sliders are the only mute flag: enabled sliders mean the sound is on, so this
    // mutes.
    if (mMovieVolumeSlider->isEnabled()) {
        // Muted: the movie is silent, the sliders keep (and the defaults keep) the level.
        if (mMovieView) mMovieView->changeVolume(0.0f);
        for (Slider* s : {mMovieVolumeSlider.data(), mFullScreenVolumeSlider.data()})
            if (s) s->setEnabled(false);
        return;
    }
    // Unmuting re-enables both sliders and gives both the movie slider's kept level, which
    // changeVolumeAction then applies.
    for (Slider* s : {mMovieVolumeSlider.data(), mFullScreenVolumeSlider.data()}) {
        if (!s) continue;
        s->setEnabled(true);
        s->setDoubleValue(mMovieVolumeSlider->doubleValue());
    }
    changeVolumeAction(mMovieVolumeSlider);
}

// ---- Project pane: speed, picture and sound ------------------------------------------------------

void ZTTransportController::changePlaySpeedAction(Slider* sender) {
    if (isProject()) turnOffInfoButton();
    // Only the playback slider changes the speed.
    if (!sender || sender != mPlaybackSlider || !mMovieView) return;
    mMovieView->changePlaySpeed(sender->floatValue());
}

void ZTTransportController::resetPlaySpeedAction(QObject*) {
    if (!mMovieView) return;
    // Speed goes back to 1.0 on both the slider and the view.
    if (mPlaybackSlider) mPlaybackSlider->setDoubleValue(1.0);
    mMovieView->changePlaySpeed(1.0f);
}

void ZTTransportController::changeVideoFilterAction(Slider* sender) {
    if (!sender || !mMovieView) return;
    // Only the three picture sliders are accepted. A missing slider contributes its neutral value:
    // brightness 0, contrast and saturation 1.
    if (sender != mBrightnessSlider && sender != mContrastSlider && sender != mSaturationSlider) return;
    const float brightness = mBrightnessSlider ? mBrightnessSlider->floatValue() : 0.0f;
    const float contrast = mContrastSlider ? mContrastSlider->floatValue() : 1.0f;
    const float saturation = mSaturationSlider ? mSaturationSlider->floatValue() : 1.0f;
    mMovieView->changeBrightness(brightness, contrast, saturation);
}

void ZTTransportController::resetVideoFilterAction(QObject*) {
    if (!mMovieView) return;
    if (mBrightnessSlider) mBrightnessSlider->setDoubleValue(0.0);
    if (mContrastSlider) mContrastSlider->setDoubleValue(1.0);
    if (mSaturationSlider) mSaturationSlider->setDoubleValue(1.0);
    mMovieView->changeBrightness(0.0f, 1.0f, 1.0f);
}

void ZTTransportController::changeAudioFilterAction(Slider* sender) {
    if (!sender || !mMovieView) return;
    // Each sound slider's integer value is clamped to the int16 range before it is passed on.
    if (sender == mSoundBalanceSlider) mMovieView->setBalance(narrowed(sender->intValue()));
    else if (sender == mSoundBassSlider) mMovieView->setBass(narrowed(sender->intValue()));
    else if (sender == mSoundTrebleSlider) mMovieView->setTreble(narrowed(sender->intValue()));
}

void ZTTransportController::resetAudioFilterAction(QObject*) {
    if (!mMovieView) return;
    // Balance, bass and treble all go back to 0 on the sliders and on the view.
    for (Slider* s : {mSoundBalanceSlider.data(), mSoundBassSlider.data(), mSoundTrebleSlider.data()})
        if (s) s->setDoubleValue(0.0);
    mMovieView->setBalance(0);
    mMovieView->setBass(0);
    mMovieView->setTreble(0);
}

// ---- The movie view's callbacks ---------------------------------------------------------------------

void ZTTransportController::didFinishedPlayMovie(ZTQTMovieView*) {
    // A finished movie puts the play buttons back to play, and the playlist pane moves to the next
    // entry.
    setPlayButtonsToPlay();
    if (!isProject()) advancePlaylist();
}

// The view's toggle goes through fullScreenAction, so the project pane's info button is switched
// off as well.
void ZTTransportController::toggleFullScreenMode(ZTQTMovieView*) { fullScreenAction(this); }

// Volume keys on the view move the volume in the same 0.1 steps as the menu commands.
void ZTTransportController::volumeUpDidUpdate(ZTQTMovieView*) { volumeUpAction(mMovieVolumeSlider); }

void ZTTransportController::volumeDownDidUpdate(ZTQTMovieView*) { volumeDownAction(mMovieVolumeSlider); }
