#include "platform/player/MoviePlayer.h"

#include "platform/EnvironmentLock.h"
#include "platform/HeapReturn.h"
#include "platform/LazyLibraries.h"
#include "platform/MainThreadFiles.h"
#include "platform/ThreadName.h"
#include "platform/media/PictureBuffers.h"
#include "platform/Workers.h"

#include "platform/media/MediaInternal.h"
#include "platform/player/MovieHeader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThreadPool>
#include <QMetaObject>
#include <QPointer>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}
#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {
enum PropertyId : uint64_t {
    PropTimePos = 1,
    PropEof,
    PropDuration,
    PropWidth,
    PropHeight,
    PropFps,
};

QString g_defaultAo = qEnvironmentVariable("MQ_AUDIO_OUTPUT");
QString g_defaultAoFile;

// Cores kept for the next movies (see MoviePlayer::Core).
constexpr size_t kKeptCores = 2;
// A pending seek gives up after this long, so a core that never answers cannot
// freeze the position for good.
constexpr int kPendingWatchdogMs = 5000;
// The core waits this long at most for a picture it handed over to be rendered
// (200 ms), with room for the time the render thread takes to wake.
constexpr std::chrono::milliseconds kLateRequest{120};
// Backward motion: how often a new backward seek may be issued.
constexpr int kBackwardIntervalMs = 80;
// How long the kept cores may take to become idle at the application's end, in all: a
// core stops within milliseconds unless a drive holds it.
constexpr qint64 kLongestEndOfKeptCoresMs = 500;

}

// Renders the core's pictures off the GUI thread. The core calls onUpdate() from its
// own threads; the render thread then asks what changed and, for a picture, renders
// it at the video's size into a 64-byte aligned buffer that becomes a QImage without
// copying. Only the newest picture is kept for the GUI thread, so a slow GUI thread
// skips pictures instead of queueing them.
//
// New pictures (not redraws) are counted before they are rendered: after a seek the
// core waits until its first picture has been rendered and only then reports the
// restart, so the count read on hearing of the restart includes that picture.
//
// A redraw of the picture the player already has, at the size it has it, is taken
// without rendering: nothing drawn over the picture changes it (no on-screen display,
// subtitles are the view's), so it would come out the same. The core asks for one
// on every seek, just before it decodes the new place, which then waited for it.
// Only when the request is answered late may the core have given up waiting for a
// new picture and asked for a redraw in its place: then the redraw is rendered.
//
// The renderer lives as long as its core, which may serve several players in turn
// (see MoviePlayer::Core); adopt() hands it to the next one.
class MoviePlayer::Renderer {
public:
    explicit Renderer(mpv_render_context* ctx) : m_ctx(ctx) {
        m_thread = std::thread([this] {
            ThreadName::set("PlayerRender");
            run();
        });
    }
    ~Renderer() {
        {
            std::lock_guard<std::mutex> lk(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    static void onUpdate(void* self) { static_cast<Renderer*>(self)->wake(false); }
    void wake(bool force) {
        {
            std::lock_guard<std::mutex> lk(m_mutex);
            if (!m_updateRequested) m_requestedAt = std::chrono::steady_clock::now();
            m_updateRequested = true;
            if (force) m_forceRender = true;
        }
        m_cv.notify_one();
    }
    // The picture size read from the file's header before the core opened it.
    void knowSize(QSize size) {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (m_width <= 0) {
            m_width = size.width();
            m_height = size.height();
        }
    }
    // Learns the picture size from the file itself, on the render thread, while the
    // core is still opening it (when its header does not tell it).
    void probe(const QString& path) {
        {
            std::lock_guard<std::mutex> lk(m_mutex);
            m_probePath = path;
        }
        m_cv.notify_one();
    }
    void setSize(int w, int h) {
        {
            std::lock_guard<std::mutex> lk(m_mutex);
            if (w == m_width && h == m_height) return;
            m_width = w;
            m_height = h;
        }
        wake(true);
    }
    // The player that takes the pictures from now on (nullptr: nobody). The size and
    // any picture not taken yet belong to the previous movie and are dropped.
    void adopt(MoviePlayer* owner) {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_owner = owner;
        m_width = m_height = 0;
        m_latest = QImage();
        m_hasLatest = false;
        m_dropSkipped = true;
        if (!owner) m_buffers->drop();
    }
    quint64 newFrames() const { return m_newFrames.load(); }
    // The newest picture and its serial; false when none came since the last call.
    bool take(QImage& image, quint64& serial) {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (!m_hasLatest) return false;
        image = std::move(m_latest);
        serial = m_latestSerial;
        m_latest = QImage();
        m_hasLatest = false;
        return true;
    }

private:
    void run() {
        bool skippedNew = false;
        // The size the owner's newest picture was rendered at (0: it has none).
        int shownW = 0, shownH = 0;
        for (;;) {
            int w = 0, h = 0;
            bool owned = false;
            bool force = false;
            bool late = false;
            QString probePath;
            {
                std::unique_lock<std::mutex> lk(m_mutex);
                m_cv.wait(lk, [this] { return m_stop || m_updateRequested || !m_probePath.isEmpty(); });
                if (m_stop) return;
                probePath = std::exchange(m_probePath, QString());
                if (std::exchange(m_dropSkipped, false)) {
                    skippedNew = false;
                    shownW = shownH = 0;
                }
            }
            if (!probePath.isEmpty()) {
                const QSize s = MovieHeader::read(probePath, true).displaySize;
                std::lock_guard<std::mutex> lk(m_mutex);
                if (s.isValid() && m_width <= 0) {
                    m_width = s.width();
                    m_height = s.height();
                }
                if (!m_updateRequested && !skippedNew) continue;
            }
            {
                std::lock_guard<std::mutex> lk(m_mutex);
                // Clear the request before asking the core, so a picture announced
                // while we render is not lost.
                m_updateRequested = false;
                late = std::chrono::steady_clock::now() - m_requestedAt > kLateRequest;
                force = std::exchange(m_forceRender, false);
                w = m_width;
                h = m_height;
                owned = m_owner != nullptr;
            }
            const uint64_t flags = mpv_render_context_update(m_ctx);
            const bool framePending = flags & MPV_RENDER_UPDATE_FRAME;
            if (!framePending && !force && !skippedNew) continue;
            bool isNew = skippedNew;
            if (framePending) {
                mpv_render_frame_info info{};
                mpv_render_param p{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
                if (mpv_render_context_get_info(m_ctx, p) < 0 ||
                    ((info.flags & MPV_RENDER_FRAME_INFO_PRESENT) && !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW)))
                    isNew = true;
            }
            if (w <= 0 || h <= 0 || !owned) {
                // The core waits (up to 200 ms, holding up a seek, a load or a stop)
                // until the picture it handed over has been rendered: take it without
                // rendering. The core keeps it, and it is rendered (as a redraw) once
                // the size is known; a core kept for the next movie has nobody to
                // show it to.
                if (framePending) skipFrame();
                skippedNew = owned && isNew;
                continue;
            }
            if (framePending && !isNew && !force && !skippedNew && !late && w == shownW && h == shownH) {
                skipFrame();
                continue;
            }
            skippedNew = false;
            const int stride = ((w * 4) + 63) & ~63;
            const size_t bytes = size_t(stride) * size_t(h);
            void* buf = PictureBuffers::take(m_buffers, bytes);
            if (!buf) continue;
            const quint64 serial = isNew ? m_newFrames.fetch_add(1) + 1 : m_newFrames.load();
            if (!renderInto(w, h, size_t(stride), buf)) {
                m_buffers->put(buf, bytes);
                continue;
            }
            shownW = w;
            shownH = h;
            QImage image = PictureBuffers::image(m_buffers, buf, bytes, w, h, stride);
            std::lock_guard<std::mutex> lk(m_mutex);
            if (!m_owner) continue;  // a core kept for the next movie: nobody looks
            m_latest = std::move(image);
            m_latestSerial = serial;
            // Posted under the lock, so once adopt() has returned no call reaches a
            // player that has let go of this core.
            if (!m_hasLatest)
                QMetaObject::invokeMethod(m_owner, [o = m_owner] { o->takeFrame(); }, Qt::QueuedConnection);
            m_hasLatest = true;
        }
    }

    // Renders the core's picture as 32-bit pixels into `buf` (64-byte aligned, like
    // `stride`), without waiting for the picture's display time.
    bool renderInto(int w, int h, size_t stride, void* buf) {
        int size[2] = {w, h};
        int block = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, size},
            {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride},
            {MPV_RENDER_PARAM_SW_POINTER, buf},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        return mpv_render_context_render(m_ctx, params) >= 0;
    }
    // Takes the core's picture as rendered without converting it.
    void skipFrame() {
        int skip = 1;
        int block = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(m_ctx, params);
    }

    mpv_render_context* m_ctx;
    MoviePlayer* m_owner = nullptr;
    bool m_dropSkipped = false;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_updateRequested = false;
    std::chrono::steady_clock::time_point m_requestedAt;  // the oldest request not answered
    bool m_forceRender = false;
    QString m_probePath;
    int m_width = 0;
    int m_height = 0;
    std::atomic<quint64> m_newFrames{0};
    // One picture on screen, one on its way, one being rendered.
    std::shared_ptr<PictureBuffers> m_buffers = std::make_shared<PictureBuffers>(2);
    QImage m_latest;
    quint64 m_latestSerial = 0;
    bool m_hasLatest = false;
};

MoviePlayer::MoviePlayer(QObject* parent) : QObject(parent), m_ao(g_defaultAo), m_aoFile(g_defaultAoFile) {
    m_backwardTimer.setInterval(kBackwardIntervalMs);
    connect(&m_backwardTimer, &QTimer::timeout, this, &MoviePlayer::backwardTick);
}

MoviePlayer::~MoviePlayer() { releaseCore(); }

void MoviePlayer::setDefaultAudioOutput(const QString& ao, const QString& pcmFile) {
    g_defaultAo = ao;
    g_defaultAoFile = pcmFile;
}

void MoviePlayer::setAudioOutput(const QString& ao, const QString& pcmFile) {
    m_ao = ao;
    m_aoFile = pcmFile;
}

// ---- Cores ----------------------------------------------------------------------------
//
// A core with its render context and render thread. Starting one (its threads, its
// options, the render context) and a first load on it cost several times what a load
// on a core that has played before costs, so a core outlives its player: when a player
// lets go of it, it is stopped and kept for the next movie (two cores are kept; more
// are destroyed off the GUI thread). The next player takes it once it is idle, when no
// event or picture of the old movie can still be on its way, and resets everything
// the old player may have changed.
struct MoviePlayer::Core {
    mpv_handle* mpv = nullptr;
    mpv_render_context* render = nullptr;
    std::unique_ptr<Renderer> renderer;
    QString ao, aoFile;
    uint64_t id = 0;         // tells this core's queued calls from another's
    uint64_t stopReply = 0;   // while kept: the stop command is not answered yet
    bool idleActive = false;  // while kept: the core's last word on being idle (events)
    bool idle = false;        // while kept: stopped, nothing of its movie on the way

    ~Core() {
        if (!mpv) return;
        mpv_set_wakeup_callback(mpv, nullptr, nullptr);
        if (render) mpv_render_context_set_update_callback(render, nullptr, nullptr);
        renderer.reset();
        if (render) mpv_render_context_free(render);
        mpv_terminate_destroy(mpv);
    }
};

namespace {
std::atomic<uint64_t> g_nextId{1};
// Reply ids are unique in the process: a kept core may still answer a command of the
// player that had it before, which must not pass for one of the new player's.
uint64_t nextId() { return g_nextId.fetch_add(1); }

void observeProperties(mpv_handle* h) {
    mpv_observe_property(h, PropTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, PropEof, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(h, PropDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, PropWidth, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(h, PropHeight, "dheight", MPV_FORMAT_INT64);
    mpv_observe_property(h, PropFps, "container-fps", MPV_FORMAT_DOUBLE);
}
}

namespace {
// FFmpeg's messages at the level the process asked for, the rest dropped at once. A
// core routes every message of every FFmpeg reader in the process through its own
// log under one lock, before it looks at the level: an MP4's demuxer logs each entry
// of its sample tables, so the readers of a long movie (the core's own, the movie's
// facts, the first picture, the frame index) took turns at that lock all through
// their opening. The core's log is not read (no terminal, no log messages asked for).
void ffmpegLog(void* context, int level, const char* format, va_list args) {
    if ((level >= 0 ? (level & 0xff) : level) > av_log_get_level()) return;
    av_log_default_callback(context, level, format, args);
}

// libmpv parses numbers with the C locale only. Set on the GUI thread, before a core
// is made on any thread.
void useCNumbers() { std::setlocale(LC_NUMERIC, "C"); }
}

std::unique_ptr<MoviePlayer::Core> MoviePlayer::createCore(const QString& ao, const QString& aoFile) {
    // A core's threads decode and draw whole pictures: they share a few heaps, which
    // give back what a closed movie freed (see HeapReturn.h), wherever a player is used.
    HeapReturn::install();
    if (!LazyLibraries::ready(LazyLibraries::Set::Player)) return nullptr;
    mpv_handle* h = mpv_create();
    if (!h) return nullptr;
    auto core = std::make_unique<Core>();
    core->mpv = h;
    core->ao = ao;
    core->aoFile = aoFile;
    core->id = nextId();
    auto opt = [h](const char* name, const QString& value) {
        mpv_set_option_string(h, name, value.toUtf8().constData());
    };
    opt("config", QStringLiteral("no"));
    opt("terminal", QStringLiteral("no"));
    opt("vo", QStringLiteral("libmpv"));
    opt("hwdec", QStringLiteral("no"));
    opt("keep-open", QStringLiteral("yes"));
    opt("idle", QStringLiteral("yes"));
    opt("pause", QStringLiteral("yes"));
    opt("hr-seek", QStringLiteral("yes"));
    opt("osd-level", QStringLiteral("0"));
    opt("sid", QStringLiteral("no"));  // the movie view draws subtitles itself
    opt("audio-display", QStringLiteral("no"));
    opt("input-default-bindings", QStringLiteral("no"));
    opt("load-scripts", QStringLiteral("no"));
    opt("ytdl", QStringLiteral("no"));
    opt("volume-max", QStringLiteral("100"));
    opt("video-rotate", QStringLiteral("no"));  // see MovieHeader.h
    if (!ao.isEmpty()) opt("ao", ao);
    if (!aoFile.isEmpty()) {
        opt("ao-pcm-file", aoFile);
        opt("ao-pcm-waveheader", QStringLiteral("yes"));
    }
    if (mpv_initialize(h) < 0) return nullptr;
    // Every core sets its own log for FFmpeg when it starts: ours replaces it (FFmpeg is
    // loaded by now, as the core's own libraries need it).
    if (MediaInternal::initOnce()) av_log_set_callback(&ffmpegLog);
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&core->render, h, params) < 0) {
        core->render = nullptr;
        return nullptr;
    }
    core->renderer = std::make_unique<Renderer>(core->render);
    mpv_render_context_set_update_callback(core->render, &Renderer::onUpdate, core->renderer.get());
    observeProperties(h);
    return core;
}

std::vector<std::unique_ptr<MoviePlayer::Core>>& MoviePlayer::spareCores() {
    static std::vector<std::unique_ptr<Core>> spares;
    return spares;
}

bool MoviePlayer::hasSpareCore() { return !spareCores().empty(); }

bool MoviePlayer::spareCoresSettled() {
    for (const std::unique_ptr<Core>& core : spareCores())
        if (!core->idle) return false;
    return true;
}

// A core whose movie's drive stopped answering while it played cannot stop: its stop,
// and ending it, wait for the read the drive holds. Such a core is left to end with the
// process; the others end here, each as soon as it is idle.
void MoviePlayer::endKeptCores() {
    std::vector<std::unique_ptr<Core>> spares = std::exchange(spareCores(), {});
    QElapsedTimer waited;
    waited.start();
    for (std::unique_ptr<Core>& core : spares) {
        settleSpare(*core, int(std::max<qint64>(0, kLongestEndOfKeptCoresMs - waited.elapsed())));
        if (core->idle) core.reset();
        else (void)core.release();
    }
}

void MoviePlayer::destroyLater(std::unique_ptr<Core> core) {
    if (!core) return;
    mpv_set_wakeup_callback(core->mpv, nullptr, nullptr);
    // Ending a core waits for its threads, which can take long on a busy machine.
    Workers::pool()->start([c = core.release()] {
        delete c;
        HeapReturn::movieClosed();
    });
}

// Reads what a kept core has to say: the answer to its stop, and whether it is idle
// (from its events in order, so nothing here waits for the core to answer a question).
// Waits up to `timeoutMs` for it to get there.
void MoviePlayer::settleSpare(Core& core, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    double wait = 0.0;
    while (!core.idle) {
        mpv_event* ev = mpv_wait_event(core.mpv, wait);
        if (!ev || ev->event_id == MPV_EVENT_NONE) {
            const qint64 left = timeoutMs - t.elapsed();
            if (left <= 0) return;
            wait = double(left) / 1000.0;
            continue;
        }
        if (ev->event_id == MPV_EVENT_COMMAND_REPLY && ev->reply_userdata == core.stopReply) core.stopReply = 0;
        if (ev->event_id == MPV_EVENT_START_FILE) core.idleActive = false;
        if (ev->event_id == MPV_EVENT_IDLE) core.idleActive = true;
        // Idle after the stop was taken: the old movie has ended for good.
        core.idle = core.stopReply == 0 && core.idleActive;
        // Its decoders and pictures are freed by now.
        if (core.idle) HeapReturn::movieClosed();
    }
}

void MoviePlayer::openingEnded() {
    if (std::exchange(m_opening, false)) HeapReturn::movieOpened();
}

void MoviePlayer::releaseCore() {
    m_backwardTimer.stop();
    openingEnded();
    if (!m_core) return;
    std::unique_ptr<Core> core = std::move(m_core);
    m_mpv = nullptr;
    m_render = nullptr;
    m_renderer = nullptr;
    mpv_set_wakeup_callback(core->mpv, nullptr, nullptr);
    core->renderer->adopt(nullptr);
    // A core writing sound to a file is not shared, and ends now: the file is
    // complete once the player is gone.
    if (!core->aoFile.isEmpty()) {
        core.reset();
        HeapReturn::movieClosed();
        return;
    }
    if (!QCoreApplication::instance()) {
        destroyLater(std::move(core));
        return;
    }
    core->stopReply = nextId();
    // Idle as far as this player has heard; the events not read yet go on from here.
    core->idleActive = m_coreIdle;
    core->idle = false;
    const char* stop[] = {"stop", nullptr};
    mpv_command_async(core->mpv, core->stopReply, stop);
    keepSpare(std::move(core));
}

void MoviePlayer::keepSpare(std::unique_ptr<Core> core) {
    const uint64_t id = core->id;
    mpv_set_wakeup_callback(
        core->mpv,
        [](void* data) {
            const uint64_t id = reinterpret_cast<uintptr_t>(data);
            QMetaObject::invokeMethod(QCoreApplication::instance(), [id] {
                for (std::unique_ptr<Core>& spare : spareCores())
                    if (spare->id == id) settleSpare(*spare, 0);
            }, Qt::QueuedConnection);
        },
        reinterpret_cast<void*>(uintptr_t(id)));
    static bool cleanupInstalled = false;
    if (!cleanupInstalled) {
        cleanupInstalled = true;
        // The kept cores end with the application, before the libraries unload.
        qAddPostRoutine(&MoviePlayer::endKeptCores);
    }
    std::vector<std::unique_ptr<Core>>& spares = spareCores();
    spares.push_back(std::move(core));
    // Two are kept: a core let go of a moment ago may still be winding its movie
    // down when the next movie opens, and the one before it is idle by then.
    if (spares.size() > kKeptCores) {
        destroyLater(std::move(spares.front()));
        spares.erase(spares.begin());
    }
}

std::unique_ptr<MoviePlayer::Core> MoviePlayer::takeSpareCore(const QString& ao, const QString& aoFile) {
    if (!aoFile.isEmpty()) return nullptr;
    std::vector<std::unique_ptr<Core>>& spares = spareCores();
    auto fits = [&](const std::unique_ptr<Core>& c) { return c->ao == ao && c->aoFile == aoFile; };
    // An idle one if there is one, else the one let go of longest ago.
    auto it = std::find_if(spares.begin(), spares.end(), [&](std::unique_ptr<Core>& c) {
        if (!fits(c)) return false;
        settleSpare(*c, 0);
        return c->idle;
    });
    if (it == spares.end()) it = std::find_if(spares.begin(), spares.end(), fits);
    if (it == spares.end()) return nullptr;
    std::unique_ptr<Core> core = std::move(*it);
    spares.erase(it);
    mpv_set_wakeup_callback(core->mpv, nullptr, nullptr);
    // A core let go of a moment ago is usually idle within milliseconds; one that
    // does not get there is not trusted.
    settleSpare(*core, 1000);
    if (!core->idle) {
        destroyLater(std::move(core));
        return nullptr;
    }
    return core;
}

namespace {
bool g_preparingSpare = false;
bool g_prepareSpares = true;
}

void MoviePlayer::setPreparesSpareCores(bool on) { g_prepareSpares = on; }

// A player took the last core kept for its audio output: the next movie opened
// (the next of a playlist, another project) would wait for this one to stop, or
// start a core of its own, on the GUI thread. One is made ready on a worker thread
// meanwhile, while this movie plays.
void MoviePlayer::prepareSpare(const QString& ao) {
    if (!g_prepareSpares || g_preparingSpare || !QCoreApplication::instance()) return;
    for (const std::unique_ptr<Core>& c : spareCores())
        if (c->ao == ao && c->aoFile.isEmpty()) return;
    g_preparingSpare = true;
    useCNumbers();
    Workers::pool()->start([ao] {
        auto made = std::make_shared<std::unique_ptr<Core>>();
        {
            // libmpv reads the environment as it makes a core (its folders, its audio
            // output's settings), here beside the main thread.
            const std::shared_lock reading(environmentLock());
            *made = createCore(ao, QString());
        }
        // Without an application to take it, the core ends with the call (or here).
        QMetaObject::invokeMethod(QCoreApplication::instance(), [made] {
            g_preparingSpare = false;
            if (!*made) return;
            Core& core = **made;
            core.idle = core.idleActive = true;  // it never played
            keepSpare(std::move(*made));
        }, Qt::QueuedConnection);
    });
}

bool MoviePlayer::acquireCore() {
    // The new movie's pictures take the memory the last movie freed, not fresh memory
    // (open() has ended the last movie's opening with its core).
    HeapReturn::movieOpening();
    m_opening = true;
    std::unique_ptr<Core> core = takeSpareCore(m_ao, m_aoFile);
    const bool reused = core != nullptr;
    if (!core) {
        useCNumbers();
        core = createCore(m_ao, m_aoFile);
    }
    if (!core) {
        openingEnded();
        return false;
    }
    if (m_aoFile.isEmpty()) prepareSpare(m_ao);
    m_coreIdle = reused;
    m_mpv = core->mpv;
    m_render = core->render;
    m_renderer = core->renderer.get();
    m_core = std::move(core);
    m_renderer->adopt(this);
    // Pictures counted so far are the old movie's (or none): the new movie's first
    // picture is the first one counted after this.
    m_openFloor = m_renderer->newFrames();
    if (reused) {
        // Observing afresh reports every property's value now, so a value the new
        // movie shares with the old one (its size, its rate) is still heard.
        for (uint64_t prop : {PropTimePos, PropEof, PropDuration, PropWidth, PropHeight, PropFps})
            mpv_unobserve_property(m_mpv, prop);
        observeProperties(m_mpv);
        // What the previous player changed goes back to how a new core starts.
        setPropertyLater("pause", "yes");
        setPropertyLater("speed", "1");
    }
    mpv_set_wakeup_callback(
        m_mpv,
        [](void* self) {
            auto* p = static_cast<MoviePlayer*>(self);
            if (!p->m_wakeupPosted.exchange(true))
                QMetaObject::invokeMethod(p, [p] { p->drainEvents(); }, Qt::QueuedConnection);
        },
        this);
    return true;
}

void MoviePlayer::setPropertyLater(const char* name, const QByteArray& value) {
    if (!m_mpv) return;
    const char* text = value.constData();
    mpv_set_property_async(m_mpv, 0, name, MPV_FORMAT_STRING, &text);
}

void MoviePlayer::command(std::initializer_list<const char*> args, uint64_t replyId) {
    if (!m_mpv) return;
    std::vector<const char*> a(args);
    a.push_back(nullptr);
    mpv_command_async(m_mpv, replyId, a.data());
}

bool MoviePlayer::open(const QString& path) { return open(path, path); }

bool MoviePlayer::open(const QString& path, const QString& mediaPath) {
    MainThreadFiles::entering("MoviePlayer::open", mediaPath);
    close();
    if (!QFileInfo(mediaPath).isFile()) return false;
    // One read of the header gives both the rotation, which must be in the filter
    // chain before the first picture is decoded, and the picture size. It is on the
    // way to the first picture (the core starts loading after it), so an MP4 or
    // QuickTime file is read only as far as its headers, not its sample tables.
    return start(path, mediaPath, MovieHeader::readFast(mediaPath));
}

bool MoviePlayer::open(const QString& path, const QString& mediaPath, const HeaderFacts& header) {
    close();
    return start(path, mediaPath, header);
}

bool MoviePlayer::start(const QString& path, const QString& mediaPath, const HeaderFacts& header) {
    // A core of its own state for every movie: the audio output may have changed,
    // and nothing of the previous movie (filters, speed, a half-finished seek) may
    // leak over. The core is a kept one when there is one (see Core).
    releaseCore();
    if (!acquireCore()) return false;
    m_path = path;
    m_eof = false;
    m_rate = 0.0;
    m_position = 0.0;
    setLoadState(LoadState::Loading);
    // Sent in order with the load, so the GUI thread does not wait for the core.
    setPropertyLater("volume", QByteArray::number(m_volume * 100.0));
    setPropertyLater("mute", m_muted ? "yes" : "no");
    // Filters chosen before opening apply from the movie's first sample on.
    setPropertyLater("af", m_audioFilters.toUtf8());
    m_rotationFilter = header.rotationFilter;
    setPropertyLater("vf", videoFilterChainText());
    if (header.displaySize.isValid()) m_renderer->knowSize(header.displaySize);
    else m_renderer->probe(mediaPath);
    const QByteArray file = path.toUtf8();
    command({"loadfile", file.constData(), "replace"});
    return true;
}

void MoviePlayer::close() {
    m_backwardTimer.stop();
    if (m_mpv && m_loadState != LoadState::None) command({"stop"});
    m_path.clear();
    m_duration = 0.0;
    m_fps = 0.0;
    m_videoSize = QSize();
    m_hasVideo = m_hasAudio = false;
    m_position = 0.0;
    m_eof = false;
    m_pending = Pending::None;
    m_heldSeek.clear();
    m_frame = QImage();
    if (m_rate != 0.0) {
        m_rate = 0.0;
        emit rateChanged(0.0);
    }
    setLoadState(LoadState::None);
}

void MoviePlayer::setLoadState(LoadState s) {
    if (m_loadState == s) return;
    if (s == LoadState::None || s == LoadState::Failed || (s == LoadState::Loaded && !m_hasVideo)) openingEnded();
    m_loadState = s;
    emit loadStateChanged(s);
}

void MoviePlayer::setRate(double rate) {
    if (!m_mpv || m_loadState != LoadState::Loaded) return;
    releaseHeldMove();
    m_backwardTimer.stop();
    if (rate > 0.0) {
        m_speed = rate;
        mpv_set_property_string(m_mpv, "speed", QByteArray::number(rate, 'g', 6).constData());
        mpv_set_property_string(m_mpv, "pause", "no");
    } else {
        mpv_set_property_string(m_mpv, "pause", "yes");
        if (rate < 0.0) m_backwardTimer.start();
    }
    if (m_rate != rate) {
        m_rate = rate;
        emit rateChanged(rate);
    }
}

void MoviePlayer::backwardTick() {
    if (m_rate >= 0.0 || isBusy()) return;
    const double step = -m_rate * kBackwardIntervalMs / 1000.0;
    double target = m_position - step;
    if (target <= 0.0) {
        seek(0.0);
        setRate(0.0);  // a movie moving backwards stops at its start
        return;
    }
    seek(target);
}

void MoviePlayer::beginPending(Pending kind) {
    m_pending = kind;
    m_pendingCommand = nextId();
    m_pendingReplied = false;
    m_pendingRestarted = false;
    m_pendingFloor = m_renderer ? m_renderer->newFrames() : 0;
    const uint64_t id = m_pendingCommand;
    QTimer::singleShot(kPendingWatchdogMs, this, [this, id] {
        if (m_pending != Pending::None && m_pendingCommand == id) {
            m_pending = Pending::None;
            emit seekFinished();
        }
    });
}

void MoviePlayer::seek(double seconds, SeekMode mode) { seek(seconds, mode, false); }

void MoviePlayer::seekHeld(double seconds) { seek(seconds, SeekMode::Exact, true); }

void MoviePlayer::seek(double seconds, SeekMode mode, bool held) {
    if (!m_mpv || m_loadState != LoadState::Loaded) return;
    if (m_duration > 0.0) seconds = std::min(seconds, m_duration);
    seconds = std::max(0.0, seconds);
    m_position = seconds;
    m_eof = false;
    beginPending(Pending::Seek);
    m_heldSeek = QByteArray::number(seconds, 'f', 6);
    m_heldMode = mode;
    if (!held) releaseHeldMove();
}

void MoviePlayer::releaseHeldMove() {
    if (m_heldSeek.isEmpty()) return;
    const QByteArray t = std::exchange(m_heldSeek, QByteArray());
    command({"seek", t.constData(), m_heldMode == SeekMode::Exact ? "absolute+exact" : "absolute+keyframes"},
            m_pendingCommand);
}

void MoviePlayer::frameStep() {
    if (!m_mpv || m_loadState != LoadState::Loaded) return;
    releaseHeldMove();
    if (m_rate != 0.0) setRate(0.0);
    beginPending(Pending::StepForward);
    command({"frame-step"}, m_pendingCommand);
}

void MoviePlayer::frameBackStep() {
    if (!m_mpv || m_loadState != LoadState::Loaded) return;
    releaseHeldMove();
    if (m_rate != 0.0) setRate(0.0);
    m_eof = false;
    beginPending(Pending::StepBack);
    command({"frame-back-step"}, m_pendingCommand);
}

void MoviePlayer::setVolume(double volume) {
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_mpv) mpv_set_property_string(m_mpv, "volume", QByteArray::number(m_volume * 100.0, 'f', 3).constData());
}

void MoviePlayer::setMuted(bool muted) {
    m_muted = muted;
    if (m_mpv) mpv_set_property_string(m_mpv, "mute", muted ? "yes" : "no");
}

void MoviePlayer::setAudioAdjustments(double balance, double bassDb, double trebleDb) {
    m_balance = std::clamp(balance, -1.0, 1.0);
    m_bassDb = bassDb;
    m_trebleDb = trebleDb;
    applyAudioFilters();
}

void MoviePlayer::applyAudioFilters() {
    // The whole chain is set anew on every change: changing a running filter by
    // command is not reliably answered by the core.
    QStringList chain;
    auto num = [](double v) { return QString::number(v, 'f', 3); };
    if (m_balance != 0.0) chain << QStringLiteral("@mqbalance:lavfi-stereotools=balance_out=") + num(m_balance);
    if (m_bassDb != 0.0) chain << QStringLiteral("@mqbass:lavfi-bass=g=") + num(m_bassDb);
    if (m_trebleDb != 0.0) chain << QStringLiteral("@mqtreble:lavfi-treble=g=") + num(m_trebleDb);
    const QString s = chain.join(QLatin1Char(','));
    if (s == m_audioFilters) return;
    m_audioFilters = s;
    if (!m_mpv) return;
    mpv_set_property_string(m_mpv, "af", s.toUtf8().constData());
    // Sound decoded before the change would still play unfiltered; while paused, a
    // seek to where the movie stands drops it, so the change is heard from the first
    // sample played.
    if (m_loadState == LoadState::Loaded && m_rate == 0.0 && m_pending == Pending::None && !m_eof) seek(m_position);
}

void MoviePlayer::setVideoEqualizer(double brightness, double contrast, double saturation) {
    QString s;
    if (brightness != 0.0 || contrast != 1.0 || saturation != 1.0) {
        s = QStringLiteral("@mqeq:lavfi-eq=brightness=%1:contrast=%2:saturation=%3")
                .arg(std::clamp(brightness, -1.0, 1.0), 0, 'f', 3)
                .arg(std::clamp(contrast, 0.0, 4.0), 0, 'f', 3)
                .arg(std::clamp(saturation, 0.0, 3.0), 0, 'f', 3);
    }
    if (s == m_videoFilters) return;
    m_videoFilters = s;
    applyVideoFilters();
}

QByteArray MoviePlayer::videoFilterChainText() const {
    QStringList chain;
    if (!m_rotationFilter.isEmpty()) chain << m_rotationFilter;
    if (!m_videoFilters.isEmpty()) chain << m_videoFilters;
    return chain.join(QLatin1Char(',')).toUtf8();
}

void MoviePlayer::applyVideoFilters() {
    releaseHeldMove();
    if (m_mpv) mpv_set_property_string(m_mpv, "vf", videoFilterChainText().constData());
}

QString MoviePlayer::propertyString(const char* name) const {
    if (!m_mpv) return QString();
    char* v = mpv_get_property_string(m_mpv, name);
    if (!v) return QString();
    QString s = QString::fromUtf8(v);
    mpv_free(v);
    return s;
}

void MoviePlayer::drainEvents() {
    m_wakeupPosted = false;
    // A slot of a signal sent from here may delete this player: a playlist that finds its
    // last movie loaded at its end opens its first movie in a new player at once. Its
    // memory may be another object's by the time the loop would read the core again.
    const QPointer<MoviePlayer> self(this);
    while (self && m_mpv) {
        mpv_event* ev = mpv_wait_event(m_mpv, 0);
        if (!ev || ev->event_id == MPV_EVENT_NONE) break;
        handleEvent(*ev);
    }
}

void MoviePlayer::handleEvent(const mpv_event& ev) {
    switch (ev.event_id) {
    case MPV_EVENT_FILE_LOADED:
        // The movie's facts are asked for without waiting: a question the GUI thread
        // waits for is answered only when the core is between two steps of its work,
        // and meanwhile the first picture could not be taken.
        m_factsReply = nextId();
        m_factsLeft = 3;
        m_hasVideo = m_hasAudio = false;
        mpv_get_property_async(m_mpv, m_factsReply, "duration", MPV_FORMAT_DOUBLE);
        mpv_get_property_async(m_mpv, m_factsReply, "container-fps", MPV_FORMAT_DOUBLE);
        mpv_get_property_async(m_mpv, m_factsReply, "track-list", MPV_FORMAT_NODE);
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        if (ev.reply_userdata != m_factsReply || m_factsLeft == 0) break;
        const auto* prop = static_cast<const mpv_event_property*>(ev.data);
        if (ev.error >= 0 && prop && prop->name) takeFact(*prop);
        if (--m_factsLeft == 0 && m_loadState == LoadState::Loading) {
            if (!m_hasVideo) m_fps = 0.0;
            setLoadState(LoadState::Loaded);
        }
        break;
    }
    case MPV_EVENT_START_FILE:
        m_coreIdle = false;
        break;
    case MPV_EVENT_IDLE:
        m_coreIdle = true;
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(ev.data);
        if (end && end->reason == MPV_END_FILE_REASON_ERROR && m_loadState == LoadState::Loading)
            setLoadState(LoadState::Failed);
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        if (m_pending != Pending::None && ev.reply_userdata == m_pendingCommand) {
            m_pendingReplied = true;
            if (ev.error < 0) {  // nothing will move: the seek is over
                m_pending = Pending::None;
                emit seekFinished();
                break;
            }
            checkPendingDone();
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if ((m_pending == Pending::Seek || m_pending == Pending::StepBack) && m_pendingReplied) {
            m_pendingRestarted = true;
            // The picture of the new place was rendered before the core said so.
            const quint64 rendered = m_renderer->newFrames();
            if (rendered > m_pendingFloor) m_pendingFloor = rendered - 1;
            checkPendingDone();
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        handlePropertyChange(ev);
        break;
    default:
        break;
    }
}

void MoviePlayer::takeFact(const mpv_event_property& prop) {
    const QByteArray name(prop.name);
    if (name == "duration" && prop.format == MPV_FORMAT_DOUBLE) m_duration = *static_cast<double*>(prop.data);
    if (name == "container-fps" && prop.format == MPV_FORMAT_DOUBLE) m_fps = *static_cast<double*>(prop.data);
    if (name != "track-list" || prop.format != MPV_FORMAT_NODE) return;
    const auto* tracks = static_cast<const mpv_node*>(prop.data);
    if (tracks->format != MPV_FORMAT_NODE_ARRAY) return;
    for (int i = 0; i < tracks->u.list->num; ++i) {
        const mpv_node& t = tracks->u.list->values[i];
        if (t.format != MPV_FORMAT_NODE_MAP) continue;
        QString type;
        bool albumArt = false;
        for (int k = 0; k < t.u.list->num; ++k) {
            const char* key = t.u.list->keys[k];
            const mpv_node& v = t.u.list->values[k];
            if (!std::strcmp(key, "type") && v.format == MPV_FORMAT_STRING) type = QString::fromUtf8(v.u.string);
            if (!std::strcmp(key, "albumart") && v.format == MPV_FORMAT_FLAG) albumArt = v.u.flag;
        }
        if (type == QLatin1String("video") && !albumArt) m_hasVideo = true;
        if (type == QLatin1String("audio")) m_hasAudio = true;
    }
}

void MoviePlayer::handlePropertyChange(const mpv_event& ev) {
    const auto* prop = static_cast<const mpv_event_property*>(ev.data);
    if (!prop) return;
    switch (ev.reply_userdata) {
    case PropTimePos:
        // While a seek or step is on its way the core still reports the old place;
        // while paused the logical position (the place asked for) stands.
        if (prop->format == MPV_FORMAT_DOUBLE && m_pending == Pending::None && m_rate > 0.0) {
            m_position = *static_cast<double*>(prop->data);
            emit positionChanged(m_position);
        }
        break;
    case PropEof: {
        const bool eof = prop->format == MPV_FORMAT_FLAG && *static_cast<int*>(prop->data);
        if (eof == m_eof) break;
        m_eof = eof;
        if (!eof) break;
        double pos = 0.0;
        if (mpv_get_property(m_mpv, "time-pos", MPV_FORMAT_DOUBLE, &pos) >= 0) m_position = pos;
        // The slots of each signal may delete this player.
        const QPointer<MoviePlayer> self(this);
        if (m_pending != Pending::None) {
            m_pending = Pending::None;
            emit seekFinished();
            if (!self) break;
        }
        m_backwardTimer.stop();
        if (m_rate != 0.0) {
            m_rate = 0.0;
            mpv_set_property_string(m_mpv, "pause", "yes");
            emit rateChanged(0.0);
            if (!self) break;
        }
        emit endReached();
        break;
    }
    case PropDuration:
        if (prop->format == MPV_FORMAT_DOUBLE) m_duration = *static_cast<double*>(prop->data);
        break;
    case PropFps:
        if (prop->format == MPV_FORMAT_DOUBLE && m_hasVideo) m_fps = *static_cast<double*>(prop->data);
        break;
    case PropWidth:
    case PropHeight:
        if (prop->format == MPV_FORMAT_INT64) {
            const int v = int(*static_cast<int64_t*>(prop->data));
            if (ev.reply_userdata == PropWidth)
                m_videoSize.setWidth(v);
            else
                m_videoSize.setHeight(v);
            if (m_renderer && m_videoSize.width() > 0 && m_videoSize.height() > 0)
                m_renderer->setSize(m_videoSize.width(), m_videoSize.height());
        }
        break;
    default:
        break;
    }
}

void MoviePlayer::takeFrame() {
    if (!m_renderer) return;
    QImage image;
    quint64 serial = 0;
    if (!m_renderer->take(image, serial)) return;
    if (m_loadState == LoadState::None || serial <= m_openFloor) return;
    openingEnded();
    m_frame = std::move(image);
    m_frameSerial = serial;
    const QPointer<MoviePlayer> self(this);
    emit frameChanged();
    if (self) checkPendingDone();
}

void MoviePlayer::checkPendingDone() {
    if (m_pending == Pending::None || !m_pendingReplied) return;
    const bool pictureShown = m_frameSerial > m_pendingFloor || !m_hasVideo;
    if (m_pending != Pending::StepForward && !m_pendingRestarted) return;
    if (!pictureShown) return;
    if (m_pending != Pending::Seek) {  // a step lands wherever the next frame is
        double pos = 0.0;
        if (mpv_get_property(m_mpv, "time-pos", MPV_FORMAT_DOUBLE, &pos) >= 0) m_position = pos;
    }
    m_pending = Pending::None;
    emit seekFinished();
}
