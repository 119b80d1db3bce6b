#include "player/ZTQTMovieView.h"

#include "platform/media/FrameGrabber.h"
#include "platform/media/MediaFile.h"
#include "platform/media/MovieComposition.h"
#include "platform/player/DriveReading.h"
#include "platform/player/MovieHeader.h"
#include "platform/player/MoviePlayer.h"
#include "platform/player/MovieStills.h"
#include "platform/graphics/NamedImage.h"
#include "platform/NotificationCenter.h"
#include "platform/player/ScreenSaver.h"
#include "platform/UserDefaults.h"
#include "player/ZTAudioToolBox.h"
#include "utilities/ZTFunctions.h"
#include "utilities/PlaybackDefaults.h"
#include "player/ZTInfoViewLayer.h"
#include "controls/ZTProTimeCodeView.h"
#include "subtitles/ZTSubtitleDisplayView.h"
#include "subtitles/SubtitleStore.h"
#include "views/ZTAlertWindow.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTNotifications.h"
#include "platform/Workers.h"

#include <QLabel>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QThreadPool>

#include <algorithm>
#include <utility>
#include <cmath>
#include <mutex>

// The frame index is built on a worker thread; the view may be gone by the time it is
// ready, so the hand-over goes through this shared, locked flag.
struct FrameIndexHandOver {
    std::mutex mutex;
    bool alive = true;
};

namespace {
// How long a message stays in the picture.
constexpr int kMessageEraseMs = 950;
// Floating-point frame arithmetic must not lose a whole frame to rounding: at
// 30000/1001 fps, frame 3 starts at 3003/30000 s and 3003 × fps / 30000 comes out a
// hair below 3.
constexpr double kFrameEpsilon = 1e-6;

int64_t truncGuarded(double v) { return static_cast<int64_t>(std::trunc(v + (v >= 0 ? kFrameEpsilon : -kFrameEpsilon))); }

// Frames decoded ahead of a step, in the direction of the step.
constexpr size_t kStillsAhead = 12;
// How long at most a seek waits for the view's own picture before the player is sent.
constexpr int kLongestPlayerHoldMs = 750;
int g_longestPlayerHoldMs = kLongestPlayerHoldMs;
// What the still pictures of one view may take: a group of pictures of a 1080p movie
// at the size a pane draws it.
qint64 g_stillBudget = 96ll << 20;
}

ZTQTMovieView::ZTQTMovieView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_mouseTimer.setInterval(3500);
    connect(&m_mouseTimer, &QTimer::timeout, this, &ZTQTMovieView::checkMouseTimer);
    m_preventSleepTimer.setInterval(30000);
    connect(&m_preventSleepTimer, &QTimer::timeout, this, &ZTQTMovieView::checkSleepTimer);
    // A decoder that falls far behind no longer holds the player back.
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(g_longestPlayerHoldMs);
    connect(&m_holdTimer, &QTimer::timeout, this, &ZTQTMovieView::releasePlayer);
    // A subtitle store that cannot be written is told to the user (the old file stays).
    static std::once_flag alertInstalled;
    std::call_once(alertInstalled, [] {
        SubtitleStore::setFailureReporter([](const QString&, const QString&) {
            ZTAlertWindow::runNotice(ZTLocalizedString("Alert"), ZTLocalizedString("FileSaveErr"));
        });
    });
    NotificationCenter::defaultCenter().addObserver(this, ZTNotification::UpdateSubtitleAttribute,
                                                    [this](const Notification&) { subtitleDidChange(); });
    m_handOver = std::make_shared<FrameIndexHandOver>();
    connect(this, &QObject::destroyed, [handOver = m_handOver] {
        std::lock_guard<std::mutex> lk(handOver->mutex);
        handOver->alive = false;
    });
}

ZTQTMovieView::~ZTQTMovieView() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_fullScreen) exitFullScreenAction();
    teardownMovie();
    if (m_fullScreenPlaceholder) delete m_fullScreenPlaceholder;
}

void ZTQTMovieView::setInfoView(ZTInfoViewLayer* view) { mInfoView = view; }
ZTInfoViewLayer* ZTQTMovieView::infoView() const { return mInfoView; }
void ZTQTMovieView::setTimeCodeView(ZTProTimeCodeView* view) { mTimeCodeView = view; }
void ZTQTMovieView::setTotalTimeCodeView(ZTProTimeCodeView* view) { mTotalTimeCodeView = view; }
void ZTQTMovieView::setVolumeImageView(QLabel* view) { mVolumeImageView = view; }
void ZTQTMovieView::setFullScreenTimeCodeView(ZTProTimeCodeView* view) { mFullScreenTimeCodeView = view; }
void ZTQTMovieView::setFullScreenTotalTimeCodeView(ZTProTimeCodeView* view) { mFullScreenTotalTimeCodeView = view; }
void ZTQTMovieView::setFullScreenVolumeImageView(QLabel* view) { mFullScreenVolumeImageView = view; }

// ---- The movie ---------------------------------------------------------------------

void ZTQTMovieView::setStillBudget(qint64 bytes) { g_stillBudget = bytes; }

void ZTQTMovieView::setLongestPlayerHold(int ms) { g_longestPlayerHoldMs = ms > 0 ? ms : kLongestPlayerHoldMs; }

void ZTQTMovieView::teardownMovie() {
    // The stills' decoder is stopped (and left behind when a drive that stopped answering
    // holds it: what it reads is its own).
    m_stills.reset();
    // A picture on its way is of the movie that goes.
    ++m_grabAsked;
    m_grabbing = false;
    dropStill();
    m_openingStill = false;
    if (m_openingCancel) *m_openingCancel = true;
    m_openingCancel.reset();
    m_playerOwed = m_playerAt = -1;
    m_playerStepped = false;
    m_holdTimer.stop();
    m_mouseTimer.stop();
    m_preventSleepTimer.stop();
    if (m_indexCancel) *m_indexCancel = true;
    m_indexCancel.reset();
    if (m_factsCancel) *m_factsCancel = true;
    m_factsCancel.reset();
    if (mMovie) {
        mMovie->disconnect(this);
        mMovie->close();
    }
    mMovie.reset();
    // Closing the file asks its drive, which may have stopped answering.
    DriveReading::closeOffThread(std::move(m_media));
    m_statedBits = -1.0;
    m_composition.reset();
    m_path.clear();
    m_frameTimes.clear();
    m_shownFrameSerial = 0;
    m_time = 0;
    m_endArmed = false;
    mIsMovieLoaded = false;
    // Another movie: its subtitles are its own.
    m_pendingImport.reset();
    m_projectFolder.clear();
    m_projectLanguage.clear();
    mSubtitlePath.clear();
    mSubtitleLanguage.clear();
    setSubtitleDictionary(Value());
    update();
}

void ZTQTMovieView::setCurrentMovie(const QString& path) {
    teardownMovie();
    openMovie(path, path);
}

void ZTQTMovieView::setCurrentMovie(const QString& path, const HeaderFacts& header) {
    teardownMovie();
    openMovie(path, path, &header);
}

void ZTQTMovieView::setComposition(const MovieComposition& composition) { openComposition(composition, nullptr); }

void ZTQTMovieView::setComposition(const MovieComposition& composition, const HeaderFacts& header) {
    openComposition(composition, &header);
}

void ZTQTMovieView::openComposition(const MovieComposition& composition, const HeaderFacts* header) {
    teardownMovie();
    if (composition.isEmpty()) return;
    m_composition = std::make_shared<const MovieComposition>(composition);
    openMovie(composition.toMpvEdl(), composition.sourcePath(), header);
    if (!mMovie) m_composition.reset();
}

void ZTQTMovieView::openMovie(const QString& playPath, const QString& mediaPath, const HeaderFacts* header) {
    auto player = std::make_unique<MoviePlayer>();
    // The core starts loading first; the file's facts are read meanwhile, off the GUI
    // thread (reading them takes several milliseconds of decoding).
    if (!(header ? player->open(playPath, mediaPath, *header) : player->open(playPath, mediaPath))) return;
    mMovie = std::move(player);
    m_path = mediaPath;
    readMovieFacts();
    if (!m_composition) decodeOpeningStill();
    MoviePlayer* p = mMovie.get();
    connect(p, &MoviePlayer::loadStateChanged, this, [this] { handleLoadStateChanged(); });
    connect(p, &MoviePlayer::positionChanged, this, [this](double seconds) {
        if (!mIsMovieLoaded) return;
        m_time = secondsToValue(seconds);
        timeUpdated();
    });
    connect(p, &MoviePlayer::frameChanged, this, [this] {
        // The player's first picture takes over from the one decoded at open, once it
        // can be drawn (its shape comes with the file's facts).
        if (m_openingStill && m_media) dropStill();
        // The frame index is read once the first picture is up, so reading it does
        // not hold the first picture back.
        if (mIsMovieLoaded && !m_indexCancel) startFrameIndex();
        update();
    });
    connect(p, &MoviePlayer::seekFinished, this, [this] {
        // A step of the player's own can land a frame away from where it was sent: on a
        // busy machine its core may drop a picture it counts as late (the last frame
        // before a join, above all), and every later step then showed the frame after the
        // one the time said. The player goes to the frame the view stands on.
        if (std::exchange(m_playerStepped, false) && mMovie && mQTTime.scale > 0 && m_playerAt >= 0 &&
            mMovie->rate() == 0.0 && !playerStandsAt(m_playerAt)) {
            if (m_playerOwed >= 0) m_playerAt = std::exchange(m_playerOwed, -1);
            mMovie->seek(double(m_playerAt) / mQTTime.scale);
            return;
        }
        // Steps asked for while the player moved: it goes straight to the last one.
        if (m_playerOwed >= 0 && mMovie && mQTTime.scale > 0) {
            const int64_t owed = std::exchange(m_playerOwed, -1);
            // One frame on from where it went is the player's own step, which decodes
            // one picture; anything else is an exact seek.
            const bool nextFrame = m_playerAt >= 0 && owed != m_playerAt && nextTimeValue(m_playerAt) == owed;
            m_playerAt = owed;
            m_playerStepped = nextFrame;
            if (nextFrame) mMovie->frameStep();
            else mMovie->seek(double(owed) / mQTTime.scale);
            return;
        }
        // The player's own picture is of the place now (the same frame as a still).
        dropStill();
        // Moving backwards is a run of seeks: the clock follows each of them.
        if (mMovie && mMovie->rate() < 0.0) {
            m_time = secondsToValue(mMovie->position());
            timeUpdated();
        }
        emit moveFinished();
    });
    connect(p, &MoviePlayer::rateChanged, this, [this](double rate) {
        if (rate != 0.0) {
            if (m_stills) m_stills->rest();
            m_playerAt = -1;
        }
        if (rate > 0.0) m_endArmed = true;
        else if (!(mMovie && mMovie->eofReached())) m_endArmed = false;
    });
    connect(p, &MoviePlayer::endReached, this, [this] {
        if (!m_endArmed) return;
        m_endArmed = false;
        movieEnded();
    });
    handleLoadStateChanged();
}

// The facts come from FFmpeg on a worker thread. The movie counts as loaded once both
// the core has loaded it and its facts are in; a file FFmpeg cannot read is no movie
// for the view, as a file the core cannot play is.
void ZTQTMovieView::readMovieFacts() {
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_factsCancel = cancel;
    auto handOver = m_handOver;
    const QString path = m_path;
    QPointer<ZTQTMovieView> self(this);
    Workers::pool()->start(
        [path, cancel, handOver, self] {
            auto media = std::make_shared<std::unique_ptr<MediaFile>>(MediaFile::open(path));
            const double bits = *media ? statedBitRate(path) : -1.0;
            std::lock_guard<std::mutex> lk(handOver->mutex);
            if (!handOver->alive || *cancel) return;
            QMetaObject::invokeMethod(self.data(), [self, cancel, media, bits] {
                if (!self || *cancel || self->m_factsCancel != cancel) return;
                self->movieFactsRead(std::move(*media), bits);
            }, Qt::QueuedConnection);
        },
        // Ahead of frame indexes waiting for a thread: a movie is waiting for this.
        1);
}

// The first picture, decoded beside the player while its core loads (which takes
// longer): the movie's first frame, the one the player shows first as well.
void ZTQTMovieView::decodeOpeningStill() {
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_openingCancel = cancel;
    auto handOver = m_handOver;
    const QString path = m_path;
    const QSize box = stillBox();
    QPointer<ZTQTMovieView> self(this);
    Workers::pool()->start(
        [path, box, cancel, handOver, self] {
            if (*cancel) return;
            // One decoder thread: a single picture gains nothing from more.
            FrameGrabber grabber(path, 1);
            if (*cancel || !grabber.isValid()) return;
            QImage picture = grabber.firstImage(box.isEmpty() ? QSize() : box);
            std::lock_guard<std::mutex> lk(handOver->mutex);
            if (!handOver->alive || *cancel || picture.isNull()) return;
            QMetaObject::invokeMethod(self.data(), [self, cancel, picture = std::move(picture)] {
                if (!self || *cancel || self->m_openingCancel != cancel) return;
                self->openingStillDecoded(picture);
            }, Qt::QueuedConnection);
        },
        1);
}

void ZTQTMovieView::openingStillDecoded(const QImage& picture) {
    m_openingCancel.reset();
    // Only while the player has shown nothing and the picture is still the movie's start.
    if (!mMovie || !mMovie->currentFrame().isNull() || m_time != 0 || m_stillShown ||
        !mMovie->videoFilterChain().isEmpty())
        return;
    m_still = picture;
    m_stillTime = 0;
    m_stillShown = m_openingStill = true;
    m_stillDrawn = false;
    update();
}

void ZTQTMovieView::movieFactsRead(std::unique_ptr<MediaFile> media, double statedBits) {
    m_factsCancel.reset();
    m_statedBits = statedBits;
    if (!media) {
        teardownMovie();
        emit movieLoaded(false);
        return;
    }
    m_media = std::move(media);
    if (m_openingStill && !mMovie->currentFrame().isNull()) dropStill();
    handleLoadStateChanged();
    update();
}

MoviePlayer* ZTQTMovieView::currentMovie() const { return mMovie.get(); }

void ZTQTMovieView::handleLoadStateChanged() {
    if (!mMovie) return;
    switch (mMovie->loadState()) {
    case MoviePlayer::LoadState::Loaded:
        if (!mIsMovieLoaded && m_media) {
            setupMovie();
            mIsMovieLoaded = true;
            // Subtitles need the frames: the lookup is built now, a waiting import runs
            // now, and a library movie's store is read now.
            makeSubtitleCacheTable();
            if (std::optional<PendingImport> pending = std::exchange(m_pendingImport, std::nullopt))
                importParsedSubtitles(pending->parsed, pending->path, pending->lang);
            else
                loadProjectSubtitles();
            emit movieLoaded(true);
        }
        break;
    case MoviePlayer::LoadState::Failed:
        // A file the core cannot play leaves the view without a movie, quietly: the
        // owner sees it through currentMovie() and the signal.
        teardownMovie();
        emit movieLoaded(false);
        break;
    default:
        mIsMovieLoaded = false;
        break;
    }
}

void ZTQTMovieView::setupMovie() {
    mFps = fps();
    mQTTime = m_media->duration();
    if (m_composition)
        mQTTime = QTTime{m_composition->duration(), m_composition->timeScale()};
    else if (!m_media->hasDuration() && mMovie->duration() > 0.0)
        mQTTime = QTTime::fromSeconds(mMovie->duration(), m_media->timeScale());
    m_time = 0;

    setBalance(0);
    setBass(0);
    setTreble(0);
    mSectionStartValue = mSectionEndValue = 0;
    mIsSectionPlayMode = false;
    mMovie->setVolume(PlaybackDefaults::movieVolume());

    setTimeString(mTimeCodeView, mDisplayTimeOnlyMode ? QStringLiteral("00:00:00") : QStringLiteral("00:00:00:00"));
    setTimeString(mTotalTimeCodeView, formatedTimeCode(mQTTime));
    setTimeString(mFullScreenTimeCodeView, formatedTime(mQTTime));
    setTimeString(mFullScreenTotalTimeCodeView, formatedTime(mQTTime));
    for (ZTProMovieSliderView* slider : {mScrubbingSlider.data(), mFullScreenSliderView.data()}) {
        if (!slider) continue;
        slider->setDelegate(this);
        slider->setFps(mFps);
        slider->setCurrentTimeScale(mQTTime.scale);
        slider->setMinValue(0.0);
        slider->setMaxValue(double(mQTTime.value));
        slider->setDoubleValue(0.0);
        slider->setIsPlaying(false);
    }

    if (mInfoView) {
        mInfoView->setParent(this);
        mInfoView->setGeometry(7, 5, std::max(0, width() - 14), 26);
        mInfoView->show();
        mInfoView->raise();
    }
    if (mFullScreenControlView) {
        mFullScreenControlView->setParent(this);
        mFullScreenControlView->hide();
    }
    buildSubtitleOverlay();
    if (!mMovie->currentFrame().isNull()) startFrameIndex();
    update();
}

std::function<void(const QString&)>& ZTQTMovieView::frameIndexHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

void ZTQTMovieView::startFrameIndex() {
    if (!m_media || !m_media->hasVideo()) return;
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_indexCancel = cancel;
    auto handOver = m_handOver;
    const QString path = m_path;
    std::shared_ptr<const MovieComposition> composition = m_composition;
    QPointer<ZTQTMovieView> self(this);
    Workers::pool()->start([path, cancel, handOver, self, composition] {
        if (frameIndexHook()) frameIndexHook()(path);
        if (*cancel) return;
        std::unique_ptr<MediaFile> media = MediaFile::open(path);
        // A view gone or on another movie meanwhile: the rest of the reading is of no use.
        if (!media || *cancel) return;
        std::vector<int64_t> times = media->videoFrameTimes(cancel.get());
        // A composition steps through the frames of its spans, where they stand in it.
        if (composition) times = composition->mappedFrameTimes(times);
        std::lock_guard<std::mutex> lk(handOver->mutex);
        if (!handOver->alive || *cancel) return;
        QMetaObject::invokeMethod(self.data(), [self, cancel, times = std::move(times)]() mutable {
            if (!self || *cancel || self->m_indexCancel != cancel) return;
            self->frameIndexRead(std::move(times));
        }, Qt::QueuedConnection);
    });
}

void ZTQTMovieView::frameIndexRead(std::vector<int64_t> times) {
    m_frameTimes = std::move(times);
    // A composition's frames stand elsewhere than the file's: its pictures are the player's.
    if (m_composition || m_frameTimes.empty() || !m_media) return;
    m_stills = std::make_unique<MovieStills>(m_path, m_frameTimes, m_media->timeScale(), g_stillBudget);
    connect(m_stills.get(), &MovieStills::pictureReady, this, [this](qint64 t) { stillReady(t); });
    // Done without the picture a seek waits for (a file it cannot read): the player goes.
    // Only the notice of what was asked last counts: one of earlier work, still on its
    // way when a new seek came, says nothing about that seek's picture.
    connect(m_stills.get(), &MovieStills::settled, this, [this](quint64 request) {
        if (m_stills && request == m_stills->latestRequest() && mMovie && mMovie->hasHeldMove()) releasePlayer();
    });
}

// ---- Still pictures -------------------------------------------------------------------
//
// While the movie is paused, a step or a seek shows the picture of its frame from the
// view's own decoder when it has it (or as soon as it has it, if that is before the
// player), while the player is brought to the same frame as ever; when the player's
// move is over its picture (the same frame) takes over. The player's picture filters
// (brightness and the like) are not the decoder's: with them the stills stay unused.

// Stills are decoded at the size the view draws them, in device pixels.
QSize ZTQTMovieView::stillBox() const { return (QSizeF(size()) * devicePixelRatioF()).toSize(); }

bool ZTQTMovieView::stillsUsable() const {
    return m_stills && !m_stills->failed() && mMovie && mMovie->rate() == 0.0 &&
           mMovie->videoFilterChain().isEmpty() && !m_frameTimes.empty() && !size().isEmpty();
}

bool ZTQTMovieView::showStillFor(size_t index, StillMove move) {
    dropStill();
    if (!stillsUsable() || index >= m_frameTimes.size()) return false;
    const QSize box = stillBox();
    switch (move) {
    case StillMove::Backward:
        // The group of pictures before the place is kept whole for the steps that follow.
        m_stills->want(index >= kStillsAhead ? index - kStillsAhead : 0, index, index, box, 0);
        break;
    case StillMove::Forward:
        m_stills->want(index, index + kStillsAhead, index, box, index);
        break;
    case StillMove::Seek:
        // The place first, then the frames either side of it for the steps that follow.
        m_stills->want(index >= kStillsAhead ? index - kStillsAhead : 0, index + kStillsAhead, index, box,
                       index >= kStillsAhead ? index - kStillsAhead : 0);
        break;
    }
    m_stillTime = m_frameTimes[index];
    m_still = m_stills->picture(m_stillTime);
    m_stillShown = !m_still.isNull();
    m_stillDrawn = false;
    if (m_stillShown) update();
    return true;
}

void ZTQTMovieView::stillReady(int64_t frameTime) {
    // Only while the player has not shown the frame itself.
    if (m_stillShown || frameTime != m_stillTime || !m_stills || !mMovie || !mMovie->isBusy()) return;
    m_still = m_stills->picture(frameTime);
    m_stillShown = !m_still.isNull();
    m_stillDrawn = false;
    update();
    if (m_stillShown) releasePlayer();
}

// A seek waiting for its still holds the player back: both decoding the same group of
// pictures at once only slowed both down. Once the still is up (or cannot come) the
// player follows to the same frame.
void ZTQTMovieView::releasePlayer() {
    m_holdTimer.stop();
    if (mMovie) mMovie->releaseHeldMove();
}

void ZTQTMovieView::dropStill() {
    if (m_stillShown) update();
    m_openingStill = false;
    m_still = QImage();
    m_stillShown = m_stillDrawn = false;
    m_stillTime = -1;
}

// A step of the player from where it stands; while it is still moving (a step shown
// from a still), it goes to the view's frame once that move is over: the player's
// steps count from its own place, and a step back asked for during a seek is lost.
void ZTQTMovieView::stepPlayer(bool forward) {
    if (mMovie->hasHeldMove() && mQTTime.scale > 0) {
        // Still waiting for the seek's picture: the player goes straight to the step's.
        m_playerAt = m_time;
        m_playerStepped = false;
        mMovie->seekHeld(double(m_time) / mQTTime.scale);
        if (m_stillShown) releasePlayer();
        return;
    }
    if (mMovie->isBusy()) {
        if (mMovie->rate() != 0.0) mMovie->pause();  // as a step of the player does
        m_playerOwed = m_time;
        return;
    }
    m_playerAt = m_time;
    m_playerStepped = true;
    forward ? mMovie->frameStep() : mMovie->frameBackStep();
}

bool ZTQTMovieView::playerStandsAt(int64_t value) const {
    // Within half a frame of the frame's start.
    const double half = mFps > 0.0 ? 0.5 / mFps : 0.02;
    return std::abs(mMovie->position() - double(value) / mQTTime.scale) < half;
}

bool ZTQTMovieView::showsPictureOfCurrentTime() const {
    if (!mMovie) return false;
    if (m_stillShown) {
        const int64_t index = frameIndexAt(m_time);
        return m_stillDrawn && (index >= 0 ? m_frameTimes[size_t(index)] : m_time) == m_stillTime;
    }
    return !mMovie->isBusy() && !mMovie->currentFrame().isNull() && m_shownFrameSerial == mMovie->frameSerial();
}

QSizeF ZTQTMovieView::movieNaturalSize() const { return m_media ? m_media->naturalSize() : QSizeF(); }

bool ZTQTMovieView::isPlaying() const { return mScrubbingSlider ? mScrubbingSlider->isPlaying() : false; }

bool ZTQTMovieView::playRate() const { return mMovie && mMovie->rate() != 0.0; }

QTTime ZTQTMovieView::currentTime() const { return mMovie ? QTTime{m_time, mQTTime.scale} : QTTime{0, 0}; }

int64_t ZTQTMovieView::secondsToValue(double seconds) const {
    return mQTTime.scale > 0 ? std::llround(seconds * mQTTime.scale) : 0;
}

void ZTQTMovieView::setLogicalTime(int64_t value) { m_time = std::max<int64_t>(0, value); }

void ZTQTMovieView::seekTo(int64_t value) {
    if (!mMovie || mQTTime.scale <= 0) return;
    setLogicalTime(value);
    // The picture on screen at a time is the last frame starting at or before it;
    // asking the core for that frame's own start makes it show exactly that frame.
    int64_t target = m_time;
    const int64_t index = frameIndexAt(m_time);
    if (index >= 0) target = m_frameTimes[size_t(index)];
    const bool still = index >= 0 && showStillFor(size_t(index), StillMove::Seek);
    if (index < 0) dropStill();
    m_playerOwed = -1;
    m_playerAt = target;
    m_playerStepped = false;
    if (still && !m_stillShown) {
        mMovie->seekHeld(double(target) / mQTTime.scale);
        m_holdTimer.start();
    } else {
        m_holdTimer.stop();
        mMovie->seek(double(target) / mQTTime.scale);
    }
}

int64_t ZTQTMovieView::shownFrameTime() const {
    const int64_t index = frameIndexAt(m_time);
    return index >= 0 ? m_frameTimes[size_t(index)] : currentTime().value;
}

int64_t ZTQTMovieView::frameIndexAt(int64_t value) const {
    if (m_frameTimes.empty()) return -1;
    auto it = std::upper_bound(m_frameTimes.begin(), m_frameTimes.end(), value);
    if (it == m_frameTimes.begin()) return 0;
    return int64_t(it - m_frameTimes.begin()) - 1;
}

// ---- The clock ---------------------------------------------------------------------

void ZTQTMovieView::timeUpdated() {
    if (!mMovie) return;
    const int32_t f = currentFrame();
    if (mIsSectionPlayMode) {
        NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateCurrentFrameNumber,
                                                             Value(static_cast<long long>(f)));
        if (mDelegate && playRate()) mDelegate->movieSectionDidUpdate(this);
    }
    subtitleStep(f);
    if (m_fullScreen) {
        setTimeString(mFullScreenTimeCodeView, currentStandardTime());
        setTimeString(mFullScreenTotalTimeCodeView, remainTime());
        if (mFullScreenSliderView) mFullScreenSliderView->setDoubleValue(double(m_time));
    } else {
        setTimeString(mTotalTimeCodeView, remainTimeCode());
        setTimeString(mTimeCodeView, currentTimeCode());
        if (mScrubbingSlider) mScrubbingSlider->setDoubleValue(double(m_time));
    }
}

void ZTQTMovieView::setTimeString(ZTProTimeCodeView* view, const QString& text) {
    if (view) view->setTimeString(text);
}

// ---- Transport ---------------------------------------------------------------------

void ZTQTMovieView::playAction() {
    if (!mMovie) return;
    mMovie->setRate(1.0);
    for (ZTProMovieSliderView* s : {mScrubbingSlider.data(), mFullScreenSliderView.data()})
        if (s) s->setIsPlaying(true);
    updateInfoLayerString(ZTLocalizedString("PlayMsg"));
    if (m_fullScreen) restartMouseTimer();
    // A movie already at its end (left there in a playlist) ends again at once
    // instead of standing still while it claims to play.
    if (mMovie->eofReached()) {
        QTimer::singleShot(0, this, [this] {
            if (mMovie && mMovie->eofReached() && mMovie->rate() > 0.0) {
                m_endArmed = false;
                movieEnded();
            }
        });
    }
}

void ZTQTMovieView::stopAction() {
    if (!mMovie) return;
    mMovie->pause();
    for (ZTProMovieSliderView* s : {mScrubbingSlider.data(), mFullScreenSliderView.data()})
        if (s) s->setIsPlaying(false);
    updateInfoLayerString(ZTLocalizedString("PauseMsg"));
}

void ZTQTMovieView::moviePlayAction() {
    if (!mMovie) return;
    if (mMovie->rate() != 0.0) stopAction();
    else playAction();
}

void ZTQTMovieView::stepForwardAction() {
    if (!mMovie) return;
    const int64_t index = frameIndexAt(m_time);
    if (index >= 0) {
        // At the last frame there is nothing further to step to.
        if (size_t(index) + 1 >= m_frameTimes.size()) {
            if (mMovie->rate() != 0.0) mMovie->pause();
        } else {
            setLogicalTime(m_frameTimes[size_t(index) + 1]);
            showStillFor(size_t(index) + 1, StillMove::Forward);
            stepPlayer(true);
        }
    } else if (mFps > 0.0) {
        setLogicalTime(std::min(mQTTime.value, timeWithFrame(currentFrame() + 1)));
        stepPlayer(true);
    }
    timeUpdated();
    updateInfoLayerString(ZTLocalizedString("StepForwardMsg"));
}

void ZTQTMovieView::stepBackwardAction() {
    if (!mMovie) return;
    const int64_t index = frameIndexAt(m_time);
    if (index > 0) {
        // Land on the start of the frame before the one on screen, wherever in that
        // frame the time stood.
        setLogicalTime(m_frameTimes[size_t(index) - 1]);
        showStillFor(size_t(index) - 1, StillMove::Backward);
        stepPlayer(false);
    } else if (index < 0 && mFps > 0.0 && currentFrame() > 0) {
        setLogicalTime(timeWithFrame(currentFrame() - 1));
        stepPlayer(false);
    } else if (mMovie->rate() != 0.0) {
        mMovie->pause();
    }
    timeUpdated();
    updateInfoLayerString(ZTLocalizedString("StepBackwardMsg"));
}

void ZTQTMovieView::jumpToNextFrameAction() {
    if (!mMovie) return;
    const int seek = PlaybackDefaults::seekSeconds();
    int64_t value = m_time + int64_t(seek) * mQTTime.scale;
    // Past the end the movie lands just before it (the frame rate taken as a number
    // of time units), so it does not end at once when it plays on.
    if (value > mQTTime.value) value = int64_t(std::trunc(double(mQTTime.value) - mFps));
    seekTo(value);
    timeUpdated();
    updateInfoLayerString(ZTLocalizedString("ForwardSecMsg").arg(seek).arg(currentTimeCode(), currentTimeDuration()));
}

void ZTQTMovieView::jumpToPrevFrameAction() {
    if (!mMovie) return;
    const int seek = PlaybackDefaults::seekSeconds();
    const int64_t value = std::max<int64_t>(0, m_time - int64_t(seek) * mQTTime.scale);
    seekTo(value);
    timeUpdated();
    updateInfoLayerString(ZTLocalizedString("BackwardSecMsg").arg(seek).arg(currentTimeCode(), currentTimeDuration()));
}

void ZTQTMovieView::gotoBeginAction() {
    if (!mMovie) return;
    seekTo(0);
    timeUpdated();
    setTimeString(mTotalTimeCodeView, formatedTimeCode(mQTTime));
    setTimeString(mFullScreenTotalTimeCodeView, formatedTime(mQTTime));
    updateInfoLayerString(ZTLocalizedString("BeginMsg"));
}

void ZTQTMovieView::gotoEndAction() {
    if (!mMovie) return;
    // The picture is the last frame; the time is the movie's end.
    seekTo(mQTTime.value);
    timeUpdated();
    updateInfoLayerString(ZTLocalizedString("EndMsg"));
}

ZTProMovieSliderView* ZTQTMovieView::visibleSlider() const {
    if (m_fullScreen && mFullScreenControlView && !mFullScreenControlView->isHidden()) return mFullScreenSliderView;
    return mScrubbingSlider;
}

void ZTQTMovieView::fastForwardAction() {
    if (!mMovie) return;
    // The slider keeps showing where the movie is (not its end) until the clock moves it.
    if (ZTProMovieSliderView* s = visibleSlider()) s->setDoubleValue(double(m_time));
    updateInfoLayerString(ZTLocalizedString("FastForwardMsg"));
}

void ZTQTMovieView::fastRewindAction() {
    if (!mMovie) return;
    if (ZTProMovieSliderView* s = visibleSlider()) s->setDoubleValue(double(m_time));
    updateInfoLayerString(ZTLocalizedString("FastBackwardMsg"));
}

void ZTQTMovieView::changePlaySpeed(float rate) {
    if (!mMovie) return;
    const bool wasPlaying = mMovie->rate() != 0.0;
    mMovie->setRate(rate);
    if (!wasPlaying) stopAction();
    if (mInfoView) {
        mInfoView->updateString(ZTLocalizedString("ChangePlaybackSpeed").arg(double(rate)));
        QTimer::singleShot(kMessageEraseMs, this, &ZTQTMovieView::eraseInfoLayerString);
    }
}

void ZTQTMovieView::changeVolume(float volume) {
    if (!mMovie) return;
    if (UserDefaults::standard().boolForKey(SettingsKey::UPDATESYSTEMSOUND))
        ZTAudioToolBox::setVolume(volume);
    else
        mMovie->setVolume(volume);
    updateInfoLayerString(ZTLocalizedString("VolumeMsg").arg(int(std::trunc(volume * 100.0f + 0.5f))));
    setVolumeIcons(volume);
}

void ZTQTMovieView::setVolumeIcons(float v) {
    if (v < 0.0f) return;
    QString window, full;
    if (v == 0.0f) {
        window = QStringLiteral("volume_zero");
        full = QStringLiteral("volume_w_z");
    } else if (v <= 0.3f) {
        window = QStringLiteral("volume_low");
        full = QStringLiteral("volume_w_l");
    } else if (v <= 0.7f) {
        window = QStringLiteral("volume_mid");
        full = QStringLiteral("volume_w_m");
    } else {
        window = QStringLiteral("volume_high");
        full = QStringLiteral("volume_w");
    }
    auto set = [](QLabel* label, const QString& name) {
        if (!label) return;
        label->setProperty("imageName", name);
        const QImage image = NamedImage::image(name).toImage();
        label->setPixmap(QPixmap::fromImage(image));
    };
    set(mVolumeImageView, window);
    set(mFullScreenVolumeImageView, full);
}

void ZTQTMovieView::applyAudioSettings() {
    if (!mMovie) return;
    // Balance runs -128..128 and bass/treble -256..256 as the sound settings count
    // them; the filters want a balance of -1..1 and gains in dB (±256 is ±12 dB).
    mMovie->setAudioAdjustments(std::clamp(mBalance / 128.0, -1.0, 1.0), std::clamp(mBass / 256.0, -1.0, 1.0) * 12.0,
                                std::clamp(mTreble / 256.0, -1.0, 1.0) * 12.0);
}

void ZTQTMovieView::setBalance(int16_t balance) {
    mBalance = balance;
    if (mMovie && mMovie->hasAudio()) applyAudioSettings();
}

void ZTQTMovieView::setBass(int16_t bass) {
    mBass = bass;
    if (mMovie && mMovie->hasAudio()) applyAudioSettings();
}

void ZTQTMovieView::setTreble(int16_t treble) {
    mTreble = treble;
    if (mMovie && mMovie->hasAudio()) applyAudioSettings();
}

void ZTQTMovieView::changeBrightness(float brightness, float contrast, float saturation) {
    if (!mIsMovieLoaded) return;
    m_brightness = brightness;
    m_contrast = contrast;
    m_saturation = saturation;
    mMovie->setVideoEqualizer(brightness, contrast, saturation);
}

void ZTQTMovieView::resetVideoFilters() {
    if (!mIsMovieLoaded) return;
    m_brightness = 0.0f;
    m_contrast = m_saturation = 1.0f;
    mMovie->resetVideoEqualizer();
}

void ZTQTMovieView::moveToPlayedFrame(int64_t timeValue) {
    if (!mMovie) return;
    seekTo(timeValue);
    timeUpdated();
}

void ZTQTMovieView::setSectionPlayMode(bool on) {
    if (!on) mSectionStartValue = mSectionEndValue = mMarkInValue = mMarkOutValue = 0;
    if (mScrubbingSlider) mScrubbingSlider->setEnableMode(!on);
    mIsSectionPlayMode = on;
}

void ZTQTMovieView::setDisplayTimeOnlyMode(bool on) {
    mDisplayTimeOnlyMode = on;
    if (mScrubbingSlider) mScrubbingSlider->setDisplayTimeOnlyMode(on);
}

void ZTQTMovieView::didChangeValue(ZTProMovieSliderView* slider) {
    if (!mMovie || !slider) return;
    updateSubtitleLayer(QString());
    seekTo(int64_t(slider->doubleValue()));
    timeUpdated();
    if (slider->isPlaying()) {
        if (slider->dontUpdateKnobPositionWhileMouseIsDown()) {
            if (mMovie->rate() != 0.0) mMovie->pause();  // still while the knob is dragged
        } else {
            mMovie->setRate(1.0);
        }
    } else {
        mMovie->pause();
    }
}

void ZTQTMovieView::movieEnded() {
    stopAction();
    if (!mPlaylistMode) {
        gotoBeginAction();
    } else if (mQTTime.value > 0) {
        // It stands at its end, whichever of its tracks ended last: the clock's last
        // tick may lie well before it (the sound's ticks are sparse after the last
        // picture; without a sound output the core stops at the last picture).
        m_time = mQTTime.value;
        timeUpdated();
    }
    if (mDelegate && !playRate()) {
        stopAction();
        mDelegate->didFinishedPlayMovie(this);
    }
}

// ---- Time strings and frame arithmetic ----------------------------------------------

double ZTQTMovieView::fps() const {
    if (!m_media || !m_media->hasVideo()) return 0.0;
    return m_media->nominalFrameRate();
}

int64_t ZTQTMovieView::totalFrame() const {
    if (!m_media || !m_media->hasVideo()) return 0;
    if (!m_frameTimes.empty()) return int64_t(m_frameTimes.size());
    const double rate = fps();
    return rate > 0.0 ? std::llround(m_media->duration().seconds() * rate) : 0;
}

int32_t ZTQTMovieView::currentFrame() const {
    const double rate = fps();
    if (!mMovie || rate <= 0.0 || mQTTime.scale <= 0) return 0;
    return int32_t(truncGuarded(double(m_time) * rate / mQTTime.scale));
}

int64_t ZTQTMovieView::timeWithFrame(int32_t frame) const {
    const double rate = fps();
    // Without a frame rate (nothing loaded, or no video) there is no frame time.
    if (!mMovie || frame <= 0 || rate <= 0.0) return 0;
    return truncGuarded(double(frame) * double(mQTTime.scale) / rate);
}

void ZTQTMovieView::goToFrame(int32_t frame) {
    if (!mMovie || frame < 0 || frame >= totalFrame()) return;
    seekTo(timeWithFrame(frame));
}

int64_t ZTQTMovieView::nextTimeValue(int64_t value) const {
    if (m_frameTimes.empty()) {
        const int64_t next = timeWithFrame(int32_t(truncGuarded(double(value) * fps() / std::max(1, mQTTime.scale))) + 1);
        return next > value && next <= mQTTime.value ? next : value;
    }
    auto it = std::upper_bound(m_frameTimes.begin(), m_frameTimes.end(), value);
    return it == m_frameTimes.end() ? value : *it;
}

QString ZTQTMovieView::formatedTime(const QTTime& time) const { return movieTimeString(time, 0.0, false); }

QString ZTQTMovieView::formatedTimeCode(const QTTime& time) const {
    return movieTimeString(time, mFps, !mDisplayTimeOnlyMode);
}

QString ZTQTMovieView::currentTimeCode() const { return formatedTimeCode(currentTime()); }
QString ZTQTMovieView::currentStandardTime() const { return formatedTime(currentTime()); }
QString ZTQTMovieView::currentTimeDuration() const { return formatedTimeCode(mQTTime); }
QString ZTQTMovieView::remainTimeCode() const {
    return QStringLiteral("-") + formatedTimeCode(QTTime{mQTTime.value - currentTime().value, mQTTime.scale});
}
QString ZTQTMovieView::remainTime() const {
    return QStringLiteral("-") + formatedTime(QTTime{mQTTime.value - currentTime().value, mQTTime.scale});
}

// ---- Messages ---------------------------------------------------------------------------

void ZTQTMovieView::updateInfoLayerString(const QString& string) {
    if (!mInfoView || string.isNull()) return;
    mInfoView->updateString(string);
    // Earlier erasures stay scheduled: the first one due clears whatever shows then.
    QTimer::singleShot(kMessageEraseMs, this, &ZTQTMovieView::eraseInfoLayerString);
}

void ZTQTMovieView::eraseInfoLayerString() {
    if (mInfoView) mInfoView->updateString(QStringLiteral(" "));
}

// ---- Drawing ------------------------------------------------------------------------------

void ZTQTMovieView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The picture waits for the file's facts: its shape on screen is the movie's
    // natural size.
    // A still has the movie's shape on screen already.
    const QImage frame = !mMovie ? QImage() : m_stillShown ? m_still : m_media ? mMovie->currentFrame() : QImage();
    if (!frame.isNull()) {
        QSizeF natural = m_stillShown ? QSizeF() : movieNaturalSize();
        if (natural.isEmpty()) natural = frame.size();
        const QSizeF fitted = natural.scaled(size(), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, frame);
        if (m_stillShown) m_stillDrawn = true;
        else m_shownFrameSerial = mMovie->frameSerial();
    }
    if (!m_fullScreen) {
        painter.setPen(QColor::fromRgbF(0.45f, 0.45f, 0.45f));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ZTQTMovieView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeLayout();
}

void ZTQTMovieView::arrangeLayout() {
    if (mSubtitleDisplayView) mSubtitleDisplayView->setGeometry(5, 5, std::max(0, width() - 10), std::max(0, height() - 10));
    if (mInfoView && mInfoView->parentWidget() == this)
        mInfoView->setGeometry(7, 5, std::max(0, width() - 14), std::max(26, mInfoView->height()));
    update();
}

bool ZTQTMovieView::isFirstResponder() const { return hasFocus() && window() && window()->isActiveWindow(); }

void ZTQTMovieView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ZTQTMovieView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
