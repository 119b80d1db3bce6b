#pragma once
// The one movie player view: it opens a movie, shows its picture, runs the clock
// that keeps the time displays and position sliders in step, offers the transport
// (play, pause, steps, jumps, begin/end, rate, volume, sound and colour controls),
// converts between frames, time values and time-code strings, goes full screen
// with a floating control panel, answers its keys and mouse, and grabs frames.
//
// Playback runs on MoviePlayer (libmpv). The view keeps its own logical time in the
// movie's time scale: a seek, step or jump sets it at once, so whoever reads the
// time right after asking for a move gets the new one while the picture follows.
// Frame steps land on the times of the movie's own frame index.
//
// The displays (time codes, sliders, volume icons, message line, full-screen panel)
// are outlets: any of them may be missing, and then nothing is done to it.
#include "platform/media/MediaTime.h"
#include "platform/Value.h"
#include "player/ZTProMovieSliderView.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MediaFile;
class MovieComposition;
class MoviePlayer;
class MovieStills;
struct HeaderFacts;
class QLabel;
class ScreenSaverInhibitor;
struct FrameIndexHandOver;
class ZTInfoViewLayer;
class ZTItem;
class ZTProTimeCodeView;
class ZTSubtitleDisplayView;
class ZTQTMovieView;

// A QuickTime-style time: a value in units of `timeScale` per second.
using QTTime = MediaTime;

// What the owner of a movie view hears. Every callback does nothing by default.
class ZTQTMovieViewDelegate {
public:
    virtual ~ZTQTMovieViewDelegate() = default;
    virtual void didFinishedPlayMovie(ZTQTMovieView*) {}
    virtual void movieSectionDidUpdate(ZTQTMovieView*) {}
    virtual void toggleFullScreenMode(ZTQTMovieView*) {}
    virtual void volumeUpDidUpdate(ZTQTMovieView*) {}
    virtual void volumeDownDidUpdate(ZTQTMovieView*) {}
};

class ZTQTMovieView : public QWidget, public ZTProMovieSliderViewDelegate {
    Q_OBJECT
public:
    explicit ZTQTMovieView(QWidget* parent = nullptr);
    ~ZTQTMovieView() override;

    // ---- Outlets ----------------------------------------------------------------
    void setInfoView(ZTInfoViewLayer* view);
    void setTimeCodeView(ZTProTimeCodeView* view);
    void setTotalTimeCodeView(ZTProTimeCodeView* view);
    void setScrubbingSlider(ZTProMovieSliderView* slider) { mScrubbingSlider = slider; }
    void setVolumeImageView(QLabel* view);
    void setFullScreenControlView(QWidget* view) { mFullScreenControlView = view; }
    void setFullScreenTimeCodeView(ZTProTimeCodeView* view);
    void setFullScreenTotalTimeCodeView(ZTProTimeCodeView* view);
    void setFullScreenSliderView(ZTProMovieSliderView* slider) { mFullScreenSliderView = slider; }
    void setFullScreenVolumeImageView(QLabel* view);
    ZTInfoViewLayer* infoView() const;
    QWidget* fullScreenControlView() const { return mFullScreenControlView; }

    // ---- The movie ----------------------------------------------------------------
    // Opens the movie file; the set-up follows when the movie has loaded. A file that
    // cannot be opened leaves the view without a movie.
    void setCurrentMovie(const QString& path);
    // The same for a file found there, whose header was read off the GUI thread
    // (MovieHeader::readFast): the view asks the file's drive nothing on the GUI thread.
    void setCurrentMovie(const QString& path, const HeaderFacts& header);
    // Shows a composition of spans of one movie (a trailer's edit movie) as one movie:
    // its duration, time scale and frame steps are the composition's, and playing,
    // seeking and stepping cross from one span to the next. An empty composition
    // leaves the view without a movie.
    void setComposition(const MovieComposition& composition);
    // The same with its movie's header read off the GUI thread, as for a file above.
    void setComposition(const MovieComposition& composition, const HeaderFacts& header);
    // The composition shown, or nullptr when the view shows a movie file.
    const MovieComposition* composition() const { return m_composition.get(); }
    // The open movie's player, or nullptr without a movie.
    MoviePlayer* currentMovie() const;
    QString moviePath() const { return m_path; }
    bool isMovieLoaded() const { return mIsMovieLoaded; }
    double currentFps() const { return mFps; }
    QTTime currentQTTime() const { return mQTTime; }  // the duration captured at load
    QSizeF movieNaturalSize() const;
    // The play flag of the position slider: the last play or pause command.
    bool isPlaying() const;
    // The movie's rate is not 0.
    bool playRate() const;
    QTTime currentTime() const;  // the logical time (zero time without a movie)
    // The index of the movie's frame times is ready (it is read after loading).
    bool hasFrameIndex() const { return !m_frameTimes.empty(); }
    // Called on the worker that reads a movie's frame index, before it reads (tests
    // hold the reading back with it).
    static std::function<void(const QString& path)>& frameIndexHook();
    // The serial (MoviePlayer::frameSerial()) of the picture the view last drew on
    // screen; 0 before the movie's first picture is drawn.
    quint64 shownFrameSerial() const { return m_shownFrameSerial; }
    // The picture of the current time has been drawn: the player's once its move is
    // over, or a still of the view's own decoder while the player is on its way there.
    bool showsPictureOfCurrentTime() const;
    // The still drawn instead of the player's picture (null while the player's shows).
    QImage shownStill() const { return m_stillShown ? m_still : QImage(); }
    // The pictures decoded beside the player for steps and seeks while paused (nullptr
    // before the frame index is read, and for a composition).
    MovieStills* stills() const { return m_stills.get(); }
    // The bytes those pictures may take, for views made from now on.
    static void setStillBudget(qint64 bytes);
    // How long at most a seek holds the player back for its still, for views made from
    // now on (0: the usual, under a second).
    static void setLongestPlayerHold(int ms);

    void setDelegate(ZTQTMovieViewDelegate* delegate) { mDelegate = delegate; }
    ZTQTMovieViewDelegate* delegate() const { return mDelegate; }

    // ---- Transport -------------------------------------------------------------------
    void playAction();
    void stopAction();
    void moviePlayAction();
    void stepForwardAction();
    void stepBackwardAction();
    void jumpToNextFrameAction();
    void jumpToPrevFrameAction();
    void gotoBeginAction();
    void gotoEndAction();
    void fastForwardAction();
    void fastRewindAction();
    void movieStepforwardAction() { stepForwardAction(); }
    void movieStepbackwardAction() { stepBackwardAction(); }
    void movieGotoEndAction() { gotoEndAction(); }
    void movieGotoBeginAction() { gotoBeginAction(); }
    void movieForwardAction() { fastForwardAction(); }
    void movieRewindAction() { fastRewindAction(); }
    // Sets the movie's rate (which starts it); a paused movie is paused again.
    void changePlaySpeed(float rate);
    void changeVolume(float volume);
    // Sound, QuickTime's units: balance -128 (left) .. 128 (right), bass and treble
    // -256 .. 256, 0 neutral.
    void setBalance(int16_t balance);
    void setBass(int16_t bass);
    void setTreble(int16_t treble);
    int16_t balance() const { return mBalance; }
    int16_t bass() const { return mBass; }
    int16_t treble() const { return mTreble; }
    // Neutral values: brightness 0, contrast 1, saturation 1.
    void changeBrightness(float brightness, float contrast, float saturation);
    void resetVideoFilters();
    // Moves to a time value of the movie's time scale and runs the clock once.
    void moveToPlayedFrame(int64_t timeValue);

    void setSectionPlayMode(bool on);
    bool isSectionPlayMode() const { return mIsSectionPlayMode; }
    void setSectionStartValue(int64_t v) { mSectionStartValue = v; }
    int64_t sectionStartValue() const { return mSectionStartValue; }
    void setSectionEndValue(int64_t v) { mSectionEndValue = v; }
    int64_t sectionEndValue() const { return mSectionEndValue; }
    void setMarkInValue(int64_t v) { mMarkInValue = v; }
    int64_t markInValue() const { return mMarkInValue; }
    void setMarkOutValue(int64_t v) { mMarkOutValue = v; }
    int64_t markOutValue() const { return mMarkOutValue; }
    // In playlist mode a movie played to its end stays there (its time the movie's
    // duration) instead of going back to its beginning.
    void setPlaylistMode(bool on) { mPlaylistMode = on; }
    bool isPlaylistMode() const { return mPlaylistMode; }
    void setDisplayTimeOnlyMode(bool on);
    bool displayTimeOnlyMode() const { return mDisplayTimeOnlyMode; }
    // After the view's frame changed: the overlays follow its new size.
    void arrangeLayout();
    // The view has the keyboard in the active window.
    bool isFirstResponder() const;

    // ---- Time strings and frame arithmetic --------------------------------------------
    QString currentTimeCode() const;
    QString currentStandardTime() const;
    QString remainTimeCode() const;
    QString remainTime() const;
    QString currentTimeDuration() const;
    double fps() const;            // the movie's frame rate, 0 without video
    int64_t totalFrame() const;    // number of video frames
    int32_t currentFrame() const;  // frame at the current time
    int64_t timeWithFrame(int32_t frame) const;
    void goToFrame(int32_t frame);
    // The start of the frame on screen at the current time, which a time set between two
    // frames (a click on the slider) lies inside; the current time itself before the
    // frame index is read.
    int64_t shownFrameTime() const;
    // The time of the next frame after `value` (the movie's time scale); `value`
    // itself when there is none.
    int64_t nextTimeValue(int64_t value) const;
    QString formatedTimeCode(const QTTime& time) const;
    QString formatedTime(const QTTime& time) const;

    // ---- Messages ------------------------------------------------------------------------
    void updateInfoLayerString(const QString& string);
    void eraseInfoLayerString();

    // ---- Full screen, information, frame grabs ---------------------------------------------
    void enterFullScreenAction();
    void exitFullScreenAction();
    bool isInFullScreenMode() const { return m_fullScreen; }
    void hideFullScreenControl(bool hide);
    void showMovieInfo(bool show);
    QString videoInfo() const;
    QString audioInfo() const;
    QString dataSize() const;
    QString dataRate() const;
    // The picture of the current time, at the movie's size, decoded off the GUI thread: the
    // movie's drive may have stopped answering since it opened. `then` gets it on this
    // thread (null when it could not be decoded). A picture slow to come has its drive
    // asked, and a drive that does not answer calls `driveSilent` instead (the picture is
    // then dropped if it ever comes). Nothing is called once the movie has changed.
    // False when nothing was asked: no movie, or a picture still on its way.
    bool currentFrameImageThen(std::function<void(const QImage&)> then, std::function<void()> driveSilent = {});
    // Writes the current picture as the JPEG at `path` (the poster), then tells `done`
    // whether it did; the poster is announced once written. False when nothing started.
    bool makeSnapshot(const QString& path, std::function<void(bool)> done = {},
                      std::function<void()> driveSilent = {});
    // Writes the current picture as "<time value>.jpg" into `folder`, the time of the call,
    // then tells `done` whether it did. False when nothing started.
    bool makeChapterShot(const QString& folder, std::function<void(bool)> done = {},
                         std::function<void()> driveSilent = {});
    // A picture asked for and not come yet.
    bool isGrabbingPicture() const { return m_grabbing; }
    // The full-screen timers (tests drive them by hand).
    void checkMouseTimer();
    void checkSleepTimer();
    bool isMouseTimerActive() const { return m_mouseTimer.isActive(); }
    bool isPreventSleepTimerActive() const { return m_preventSleepTimer.isActive(); }

    // ---- Subtitles over the picture ---------------------------------------------------------
    // Plays a library movie: opens its file and, once it has loaded, shows the subtitle
    // store of its project (the movie's language, else the first language that has a
    // store). Nothing is written.
    void setCurrentMovie(const ZTItem& item);
    // A store (`fromDict`, frames) is shown as it is. A parsed subtitle file (seconds)
    // becomes a store at the movie's frame rate, is shown and is written to
    // <path>/<lang>.mqsubtitle; ZTUpdateCaptionInfo follows the write. Before the movie
    // has loaded the import waits for it; a movie without frames imports nothing.
    void loadSubtitle(const Value& dictionary, bool fromDict, const QString& path, const QString& lang);
    void setSubtitleDictionary(const Value& dictionary);
    Value subtitleDictionary() const { return mSubtitleDictionary; }
    void setSubtitlePath(const QString& path) { mSubtitlePath = path; }
    QString subtitlePath() const { return mSubtitlePath; }
    void setSubtitleLanguage(const QString& lang) { mSubtitleLanguage = lang; }
    QString subtitleLanguage() const { return mSubtitleLanguage; }
    bool isLoadSubtitle() const { return mIsLoadSubtitle; }
    void toggleSubtitleAction(bool show);
    // The text on screen (a null string clears it).
    void updateSubtitleLayer(const QString& text);
    // The overlay of the loaded movie (nullptr before a load).
    ZTSubtitleDisplayView* subtitleDisplayView() const;
    // The subtitle text attributes from the user's defaults; the render copy is what
    // export jobs archive under "fontAttributes".
    static Value subtitleFontAttributes();
    static Value subtitleRenderFontAttributes();
    // The preferences changed (ZTUpdateSubtitleAttribute): the overlay takes them now.
    void subtitleDidChange();
    void makeSubtitleCacheTable();
    // The time value stored for a subtitle frame: the start of the frame after it (the
    // frame's own start at the movie's last frame). Arithmetic on the frame rate only,
    // so a store is the same whenever it is made.
    int64_t subtitleTimeValueForFrame(int64_t frame) const;

    // ---- Slider feedback -----------------------------------------------------------------
    void didChangeValue(ZTProMovieSliderView* slider) override;

signals:
    // The movie was set up after loading (or failed to load: `ok` false).
    void movieLoaded(bool ok);
    // A move asked for (seek, step, jump) shows its picture now.
    void moveFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void teardownMovie();
    void openMovie(const QString& playPath, const QString& mediaPath, const HeaderFacts* header = nullptr);
    void openComposition(const MovieComposition& composition, const HeaderFacts* header);
    void readMovieFacts();
    void movieFactsRead(std::unique_ptr<MediaFile> media, double statedBits);
    // Read with the facts, off the GUI thread (dataRate()).
    static double statedBitRate(const QString& path);
    void handleLoadStateChanged();
    void setupMovie();
    void timeUpdated();
    void movieEnded();
    void setLogicalTime(int64_t value);
    void seekTo(int64_t value);
    void startFrameIndex();
    void frameIndexRead(std::vector<int64_t> times);
    // Still pictures while paused: whether a move can use them, the still of the frame
    // at `index` shown (or awaited) for a move, and the player brought after a step.
    bool stillsUsable() const;
    QSize stillBox() const;
    enum class StillMove { Seek, Forward, Backward };
    bool showStillFor(size_t index, StillMove move);
    void dropStill();
    void decodeOpeningStill();
    void openingStillDecoded(const QImage& picture);
    void stillReady(int64_t frameTime);
    void stepPlayer(bool forward);
    // Whether the player stands on the frame that starts at `value`.
    bool playerStandsAt(int64_t value) const;
    void releasePlayer();
    int64_t secondsToValue(double seconds) const;
    int64_t frameIndexAt(int64_t value) const;  // -1 without an index
    void applyAudioSettings();
    void setTimeString(ZTProTimeCodeView* view, const QString& text);
    void setVolumeIcons(float volume);
    ZTProMovieSliderView* visibleSlider() const;
    void restartMouseTimer();
    void mouseDownAt(const QPointF& p, bool doubleClick);
    QTTime zeroTime() const { return QTTime{0, mQTTime.scale}; }

    // Outlets.
    QPointer<ZTInfoViewLayer> mInfoView;
    QPointer<ZTProTimeCodeView> mTimeCodeView;
    QPointer<ZTProTimeCodeView> mTotalTimeCodeView;
    QPointer<ZTProMovieSliderView> mScrubbingSlider;
    QPointer<QLabel> mVolumeImageView;
    QPointer<QWidget> mFullScreenControlView;
    QPointer<ZTProTimeCodeView> mFullScreenTimeCodeView;
    QPointer<ZTProTimeCodeView> mFullScreenTotalTimeCodeView;
    QPointer<ZTProMovieSliderView> mFullScreenSliderView;
    QPointer<QLabel> mFullScreenVolumeImageView;

    // Full screen.
    QPointF mfullScreenControlPoint;
    QPointF mFullscreenControlDrawPoint;
    QRectF mFullScreenFrameWhenClick;
    bool mFullScreenControlClicked = false;
    bool mFullScreenMouseInBound = false;
    QTimer m_mouseTimer;
    QTimer m_preventSleepTimer;
    bool m_fullScreen = false;
    QPointer<QWidget> m_fullScreenPlaceholder;
    QPointer<QWidget> m_windowBeforeFullScreen;
    QRect m_geometryBeforeFullScreen;
    bool m_cursorHidden = false;
    std::unique_ptr<ScreenSaverInhibitor> m_inhibitor;

    ZTQTMovieViewDelegate* mDelegate = nullptr;

    // The movie.
    std::unique_ptr<MoviePlayer> mMovie;
    std::unique_ptr<MediaFile> m_media;
    double m_statedBits = -1.0;  // statedBitRate() of the movie
    std::shared_ptr<const MovieComposition> m_composition;
    QString m_path;
    double mFps = 0.0;
    QTTime mQTTime{0, 0};
    int64_t m_time = 0;  // the logical current time, in mQTTime.scale units
    std::vector<int64_t> m_frameTimes;
    quint64 m_shownFrameSerial = 0;
    std::shared_ptr<std::atomic_bool> m_indexCancel;
    std::shared_ptr<std::atomic_bool> m_factsCancel;  // while the file's facts are read
    std::shared_ptr<FrameIndexHandOver> m_handOver;
    std::unique_ptr<MovieStills> m_stills;
    quint64 m_grabAsked = 0;  // the picture asked last; an answer of another is stale
    bool m_grabbing = false;
    QImage m_still;             // drawn instead of the player's picture while shown
    int64_t m_stillTime = -1;   // the frame start of the still shown or awaited
    bool m_stillShown = false;
    bool m_stillDrawn = false;
    bool m_openingStill = false;  // the still is the movie's first picture, decoded at open
    std::shared_ptr<std::atomic_bool> m_openingCancel;
    // Where the player goes once its current move is over (a step asked for meanwhile).
    int64_t m_playerOwed = -1;
    int64_t m_playerAt = -1;  // where the player's last move (while paused) takes it
    bool m_playerStepped = false;  // that move is one of the player's own steps
    QTimer m_holdTimer;  // the longest a seek holds the player back for its still
    bool m_endArmed = false;  // the movie is playing forward and may reach its end
    int16_t mBalance = 0, mBass = 0, mTreble = 0;
    float m_brightness = 0.0f, m_contrast = 1.0f, m_saturation = 1.0f;

    int64_t mSectionStartValue = 0, mSectionEndValue = 0;
    int64_t mMarkInValue = 0, mMarkOutValue = 0;
    bool mIsSectionPlayMode = false;
    bool mPlaylistMode = false;
    bool mDisplayTimeOnlyMode = false;
    bool mIsMovieLoaded = false;

    // Subtitles.
    struct SubtitleSpan {
        int64_t start;
        int64_t end;
        QString key;
    };
    void buildSubtitleOverlay();
    void subtitleStep(int64_t frame);
    void importParsedSubtitles(const Value& parsed, const QString& path, const QString& lang);
    void loadProjectSubtitles();
    QPointer<ZTSubtitleDisplayView> mSubtitleDisplayView;
    Value mSubtitleDictionary;
    // Frame -> index into m_subtitleSpans of the entry that owns it (-1: none); as
    // long as the movie has frames, no longer.
    std::vector<int32_t> mSubtitleCache;
    std::vector<SubtitleSpan> m_subtitleSpans;
    QString mSubtitlePath;
    QString mSubtitleLanguage;
    bool mIsLoadSubtitle = false;
    bool mDisplaySubtitle = false;
    bool mLastSyncCompleted = false;
    int64_t mCheckStartFrameIndex = 0;
    int64_t mCheckEndFrameIndex = 0;
    int64_t mLastFrameIndex = 0;
    int64_t mCurrentPlayIndex = 0;
    // An import asked for before the movie had loaded, run when it has.
    struct PendingImport {
        Value parsed;
        QString path;
        QString lang;
    };
    std::optional<PendingImport> m_pendingImport;
    // The project whose store is shown once the movie has loaded.
    QString m_projectFolder;
    QString m_projectLanguage;
};
