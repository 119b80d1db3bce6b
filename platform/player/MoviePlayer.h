#pragma once
// One movie played by a libmpv core of its own. Pictures are rendered in software on
// a thread of their own into images the size of the video; events of the core are
// handled on the thread that owns the player (the GUI thread), so every signal
// arrives there. Two players never share a core at once; a core let go of is stopped
// and kept for the next movie opened, which then opens faster.
//
// The player keeps its own logical position: a seek sets it at once, so a caller
// that asks right after seeking gets the new time, while the picture follows as
// soon as the core has decoded it (seekFinished()).
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct HeaderFacts;
struct mpv_handle;
struct mpv_render_context;
struct mpv_event;
struct mpv_event_property;

class MoviePlayer : public QObject {
    Q_OBJECT
public:
    enum class LoadState { None, Loading, Loaded, Failed };
    enum class SeekMode { Exact, KeyFrame };

    explicit MoviePlayer(QObject* parent = nullptr);
    ~MoviePlayer() override;

    // The audio output of players made from now on ("null" for silent tests, "pcm"
    // with a file to capture the sound); empty means the desktop's own output.
    static void setDefaultAudioOutput(const QString& ao, const QString& pcmFile = QString());
    // The same for this player only; takes effect at the next open().
    void setAudioOutput(const QString& ao, const QString& pcmFile = QString());

    // Starts loading `path`, paused at its start. False when the file is missing or
    // the core could not be started; otherwise loadStateChanged() follows.
    bool open(const QString& path);
    // The same for a movie that is no file of its own (an mpv "edl://" composition):
    // `mediaPath` is the file its pictures come from, which must exist.
    bool open(const QString& path, const QString& mediaPath);
    // The same for a file whose header the caller has read (MovieHeader::readFast) off the
    // GUI thread, and found there: nothing here asks the file's drive anything, which may
    // have stopped answering since (the core reads the file on threads of its own).
    bool open(const QString& path, const QString& mediaPath, const HeaderFacts& header);
    void close();
    QString path() const { return m_path; }
    LoadState loadState() const { return m_loadState; }
    bool isLoaded() const { return m_loadState == LoadState::Loaded; }

    double duration() const { return m_duration; }  // seconds, 0 before loading
    double containerFps() const { return m_fps; }   // 0 when unknown or no video
    QSize videoSize() const { return m_videoSize; }  // empty until the first picture is known
    bool hasVideo() const { return m_hasVideo; }
    bool hasAudio() const { return m_hasAudio; }

    // Rate as a movie has it: 0 paused, above 0 playing at that speed, below 0
    // moving backwards by timed seeks.
    void setRate(double rate);
    double rate() const { return m_rate; }
    void play() { setRate(m_speed > 0 ? m_speed : 1.0); }
    void pause() { setRate(0.0); }
    // Speed used by the next play(); setRate() with a positive rate also sets it.
    double speed() const { return m_speed; }

    // Moves to `seconds` (limited to the movie). The logical position changes now.
    void seek(double seconds, SeekMode mode = SeekMode::Exact);
    // An exact seek that is sent to the core only by releaseHeldMove() (or by the next
    // thing asked of the core): a caller that draws the place's picture itself first
    // keeps the core from competing with it for the processor meanwhile. The player is
    // busy from now on, as for any seek; another seek replaces a held one.
    void seekHeld(double seconds);
    void releaseHeldMove();
    bool hasHeldMove() const { return !m_heldSeek.isEmpty(); }
    // One decoded frame forward / back, pausing first.
    void frameStep();
    void frameBackStep();
    double position() const { return m_position; }
    // A seek or frame step was asked for and its picture is not on screen yet.
    bool isBusy() const { return m_pending != Pending::None; }
    bool eofReached() const { return m_eof; }

    void setVolume(double volume);  // 0.0 to 1.0
    double volume() const { return m_volume; }
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }

    // Sound: balance -1 (left only) to 1 (right only), bass and treble as gains in dB.
    // Settings (like the volume) carry over to the next movie opened; a change while
    // playing is heard once the sound already queued for output has played.
    void setAudioAdjustments(double balance, double bassDb, double trebleDb);
    QString audioFilterChain() const { return m_audioFilters; }
    // Picture: brightness -1..1 (0 neutral), contrast 0..4 and saturation 0..2 (1 neutral).
    void setVideoEqualizer(double brightness, double contrast, double saturation);
    void resetVideoEqualizer() { setVideoEqualizer(0.0, 1.0, 1.0); }
    QString videoFilterChain() const { return m_videoFilters; }

    // The picture last rendered (the size of the video), and its serial number.
    QImage currentFrame() const { return m_frame; }
    quint64 frameSerial() const { return m_frameSerial; }

    // A property of the core as text, for diagnostics and tests.
    QString propertyString(const char* name) const;
    // A stopped core is kept for the next movie (for tests and diagnostics).
    static bool hasSpareCore();
    // Whether every kept core has stopped, its movie's memory freed (for tests).
    static bool spareCoresSettled();
    // Ends the kept cores (the application's end does): a core held by a drive that
    // stopped answering is left to end with the process instead of being waited for.
    static void endKeptCores();
    // Whether a core is made ready in the background for the next movie when a player
    // takes the last one kept (on by default; tests of the kept core itself turn it off).
    static void setPreparesSpareCores(bool on);

signals:
    void loadStateChanged(MoviePlayer::LoadState state);
    void positionChanged(double seconds);  // while playing, from the core's clock
    void frameChanged();
    void seekFinished();                   // the asked-for seek or step is on screen
    void endReached();                     // the end was reached (the picture stays)
    void rateChanged(double rate);

private:
    bool start(const QString& path, const QString& mediaPath, const HeaderFacts& header);
    void seek(double seconds, SeekMode mode, bool held);
    void applyVideoFilters();  // the rotation filter, then the equaliser
    QByteArray videoFilterChainText() const;
    enum class Pending { None, Seek, StepForward, StepBack };
    class Renderer;
    struct Core;
    static std::unique_ptr<Core> createCore(const QString& ao, const QString& aoFile);
    static std::vector<std::unique_ptr<Core>>& spareCores();
    static std::unique_ptr<Core> takeSpareCore(const QString& ao, const QString& aoFile);
    static void settleSpare(Core& core, int timeoutMs);
    static void destroyLater(std::unique_ptr<Core> core);
    static void keepSpare(std::unique_ptr<Core> core);
    static void prepareSpare(const QString& ao);
    bool acquireCore();
    void releaseCore();
    // The heaps' give-back waits while the movie opens (see HeapReturn.h): until its
    // first picture, its loading without one, its failure or its close.
    void openingEnded();
    void drainEvents();
    void handleEvent(const mpv_event& ev);
    void handlePropertyChange(const mpv_event& ev);
    void takeFact(const mpv_event_property& prop);
    void takeFrame();
    void checkPendingDone();
    void beginPending(Pending kind);
    void backwardTick();
    void setLoadState(LoadState s);
    void applyAudioFilters();
    void command(std::initializer_list<const char*> args, uint64_t replyId = 0);
    // Sets a property without waiting for the core, in order with the commands.
    void setPropertyLater(const char* name, const QByteArray& value);

    std::unique_ptr<Core> m_core;
    // The core's parts, while the player has one.
    mpv_handle* m_mpv = nullptr;
    mpv_render_context* m_render = nullptr;
    Renderer* m_renderer = nullptr;
    bool m_coreIdle = false;  // the core's events so far say it plays nothing
    QString m_ao;
    QString m_aoFile;

    QString m_path;
    LoadState m_loadState = LoadState::None;
    double m_duration = 0.0;
    double m_fps = 0.0;
    QSize m_videoSize;
    bool m_hasVideo = false;
    bool m_hasAudio = false;

    double m_rate = 0.0;
    double m_speed = 1.0;
    double m_position = 0.0;
    bool m_eof = false;
    QTimer m_backwardTimer;

    double m_volume = 1.0;
    bool m_muted = false;
    double m_balance = 0.0, m_bassDb = 0.0, m_trebleDb = 0.0;
    QString m_audioFilters;
    QString m_videoFilters;
    QString m_rotationFilter;  // turns a rotated movie's pictures upright


    Pending m_pending = Pending::None;
    QByteArray m_heldSeek;  // the time of a held seek, as the core reads it
    SeekMode m_heldMode = SeekMode::Exact;
    uint64_t m_pendingCommand = 0;  // reply id of the command that started it
    bool m_pendingReplied = false;
    bool m_pendingRestarted = false;
    quint64 m_pendingFloor = 0;     // new frames counted before it began

    QImage m_frame;
    quint64 m_frameSerial = 0;
    quint64 m_openFloor = 0;  // pictures counted before the movie was opened
    bool m_opening = false;   // told the heaps a movie opens, and not yet that it ended
    uint64_t m_factsReply = 0;  // the questions about a loaded movie, and how many are open
    int m_factsLeft = 0;
    std::atomic<bool> m_wakeupPosted{false};
};
