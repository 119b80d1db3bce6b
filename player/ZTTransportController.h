#pragma once
// The transport of the playlist pane and the project pane: it turns the strip's
// buttons, the volume sliders, menu commands and the movie view's callbacks into
// movie-view operations, and keeps the play buttons' images and actions in step
// with playing and pausing. It keeps no playing state of its own: the movie view's
// play flag (isPlaying) and the movie's rate say whether the movie plays.
//
// The two panes share everything here; where they differ, the pane kind decides,
// and the pane's own parts (the information button, the playlist window, the
// subtitle editor) are reached through the overridable hooks at the end.
#include "player/ZTQTMovieView.h"

#include <QObject>
#include <QPointer>

class Slider;
class ZTTransportButton;

class ZTTransportController : public QObject, public ZTQTMovieViewDelegate {
    Q_OBJECT
public:
    enum class Pane { Playlist, Project };

    explicit ZTTransportController(Pane pane, QObject* parent = nullptr);
    ~ZTTransportController() override;

    Pane pane() const { return m_pane; }

    // The movie view; the controller becomes its delegate (and stops being it when
    // the controller goes away).
    void setMovieView(ZTQTMovieView* view);
    ZTQTMovieView* movieView() const { return mMovieView; }

    // ---- Outlets (any may be missing) ----------------------------------------------
    QPointer<ZTTransportButton> mFastBackwardButton;
    QPointer<ZTTransportButton> mPlayButton;
    QPointer<ZTTransportButton> mStepforwardBtn;
    QPointer<ZTTransportButton> mStepbacwardBtn;
    QPointer<ZTTransportButton> mJumpforwardBtn;
    QPointer<ZTTransportButton> mJumpBacwardBtn;
    QPointer<ZTTransportButton> mFastForwardBtn;
    QPointer<ZTTransportButton> mGotoBeginBtn;
    QPointer<ZTTransportButton> mGotoEndBtn;
    QPointer<Slider> mMovieVolumeSlider;
    QPointer<ZTTransportButton> mFullScreenBtn;
    QPointer<ZTTransportButton> mFullScreenPlayBtn;
    QPointer<ZTTransportButton> mFullScreenFastRewindBtn;
    QPointer<ZTTransportButton> mFullScreenFastForwardBtn;
    QPointer<Slider> mFullScreenVolumeSlider;
    // Project pane only.
    QPointer<Slider> mPlaybackSlider;
    QPointer<Slider> mBrightnessSlider, mContrastSlider, mSaturationSlider;
    QPointer<Slider> mSoundBalanceSlider, mSoundBassSlider, mSoundTrebleSlider;

    bool mCanBePlay = false;

    // Images, tool tips, actions and repeat behaviour of the strip's buttons, and the
    // two volume sliders; done once the outlets are set.
    void setupTransportButtons();
    void setupVolumeSliders();
    // Sets the jump buttons' tool tips again from the current seek time.
    void updateButtonMessages();

    // ---- Actions (sender: the control, or nullptr from a menu) -------------------------
    void playAction(QObject* sender = nullptr);
    void stopAction(QObject* sender = nullptr);
    void playListAction();   // playlist pane: play or pause by the movie's rate
    void playMovieAction();  // project pane: the same, or the subtitle editor's
    void fastForward(ZTTransportButton* sender);
    void fastRewind(ZTTransportButton* sender);
    void stepForwardAction(QObject* sender = nullptr);
    void stepBackwardAction(QObject* sender = nullptr);
    void jumpToNextFrameAction(QObject* sender = nullptr);
    void jumpToPrevFrameAction(QObject* sender = nullptr);
    void gotoBeginAction(QObject* sender = nullptr);
    void gotoEndAction(QObject* sender = nullptr);
    void fullScreenAction(QObject* sender = nullptr);
    void changeVolumeAction(Slider* sender);
    void volumeUpAction(QObject* sender = nullptr);
    void volumeDownAction(QObject* sender = nullptr);
    void volumeMuteAction(QObject* sender = nullptr);
    void changePlaySpeedAction(Slider* sender);
    void resetPlaySpeedAction(QObject* sender = nullptr);
    void changeVideoFilterAction(Slider* sender);
    void resetVideoFilterAction(QObject* sender = nullptr);
    void changeAudioFilterAction(Slider* sender);
    void resetAudioFilterAction(QObject* sender = nullptr);

    bool isFastForwarding() const { return mPressedNextBtn; }
    bool isFastRewinding() const { return mPressedPrevBtn; }

    // ---- The movie view's callbacks ------------------------------------------------------
    void didFinishedPlayMovie(ZTQTMovieView* view) override;
    void toggleFullScreenMode(ZTQTMovieView* view) override;
    void volumeUpDidUpdate(ZTQTMovieView* view) override;
    void volumeDownDidUpdate(ZTQTMovieView* view) override;

protected:
    // ---- Hooks of the panes ----------------------------------------------------------------
    // Project pane: switches its movie-information button off (first step of its
    // transport actions).
    virtual void turnOffInfoButton() {}
    // Playlist pane: tells the playlist window whether the current entry plays.
    virtual void updatePlaylistController(bool /*playing*/) {}
    // Playlist pane: the movie ended; the playlist moves on.
    virtual void advancePlaylist() {}
    // Playlist pane: a play asked for once the whole playlist has been played starts it
    // again from its first entry; true when it did.
    virtual bool restartEndedPlaylist() { return false; }
    // Project pane: while the subtitle editor is shown in edit mode the play toggle
    // is its own; true when the editor took it (`play`: the movie is stopped).
    virtual bool handToggleToSubtitleEditor(bool /*play*/) { return false; }

private:
    void setPlayButtonsToPause();
    void setPlayButtonsToPlay();
    void fastMotion(ZTTransportButton* sender, bool& latch, double rate, bool forward);
    void setVolumeLevel(float level);
    bool isProject() const { return m_pane == Pane::Project; }

    Pane m_pane;
    QPointer<ZTQTMovieView> mMovieView;
    bool mPressedPrevBtn = false;
    bool mPressedNextBtn = false;
};
