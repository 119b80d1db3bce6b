#include "MoviePlayer.h"

#include <QFileInfo>
#include <QMetaObject>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}
#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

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

// A pending seek gives up after this long, so a core that never answers cannot
// freeze the position for good.
constexpr int kPendingWatchdogMs = 5000;
// Backward motion: how often a new backward seek may be issued.
constexpr int kBackwardIntervalMs = 80;

void freeAligned(void* p) { std::free(p); }


// The size the core will show a movie's picture at: the coded size stretched by the
// pixel aspect ratio, turned by the stored rotation. Read with FFmpeg, because the
// core cannot be asked while it waits for its first picture to be rendered.
QSize probeDisplaySize(const QString& path) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0) return QSize();
    QSize size;
    int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0 && fmt->streams[index]->codecpar->width <= 0 && avformat_find_stream_info(fmt, nullptr) >= 0)
        index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0 && !(fmt->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        const AVStream* st = fmt->streams[index];
        int w = st->codecpar->width, h = st->codecpar->height;
        AVRational sar = st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio : st->codecpar->sample_aspect_ratio;
        if (sar.num > 0 && sar.den > 0) {
            if (sar.num > sar.den) w = int(int64_t(w) * sar.num / sar.den);
            if (sar.den > sar.num) h = int(int64_t(h) * sar.den / sar.num);
        }
        const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
        if (matrix) {
            const double angle = std::abs(std::fmod(av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix)), 180.0));
            if (angle > 45.0 && angle < 135.0) std::swap(w, h);
        }
        if (w > 0 && h > 0) size = QSize(w, h);
    }
    avformat_close_input(&fmt);
    return size;
}
}

// The filter that turns a movie's pictures upright by its rotation metadata (display
// matrix), empty when it has none. The core's software renderer cannot turn pictures
// itself (it fails an assertion on a rotated movie), so the core is told to leave
// rotation alone and this filter does it. Reads the file's header only.
QString rotationFilter(const QString& path) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0) return QString();
    QString filter;
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const uint8_t* matrix =
        index >= 0 ? av_stream_get_side_data(fmt->streams[index], AV_PKT_DATA_DISPLAYMATRIX, nullptr) : nullptr;
    if (matrix) {
        const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
        const long quarters = std::isfinite(counterClockwise) ? ((std::lround(-counterClockwise / 90.0) % 4) + 4) % 4 : 0;
        if (quarters == 1) filter = QStringLiteral("@mqrotate:lavfi-transpose=dir=clock");
        if (quarters == 2) filter = QStringLiteral("@mqrotate:lavfi=[hflip,vflip]");
        if (quarters == 3) filter = QStringLiteral("@mqrotate:lavfi-transpose=dir=cclock");
    }
    avformat_close_input(&fmt);
    return filter;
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
class MoviePlayer::Renderer {
public:
    Renderer(mpv_render_context* ctx, MoviePlayer* owner) : m_ctx(ctx), m_owner(owner) {
        m_thread = std::thread([this] { run(); });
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
            m_updateRequested = true;
            if (force) m_forceRender = true;
        }
        m_cv.notify_one();
    }
    // Learns the picture size from the file itself, on the render thread, while the
    // core is still opening it.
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
        for (;;) {
            int w = 0, h = 0;
            bool force = false;
            QString probePath;
            {
                std::unique_lock<std::mutex> lk(m_mutex);
                m_cv.wait(lk, [this] { return m_stop || m_updateRequested || !m_probePath.isEmpty(); });
                if (m_stop) return;
                probePath = std::exchange(m_probePath, QString());
            }
            if (!probePath.isEmpty()) {
                const QSize s = probeDisplaySize(probePath);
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
                force = std::exchange(m_forceRender, false);
                w = m_width;
                h = m_height;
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
            if (w <= 0 || h <= 0) {
                // The size is not known yet; render as soon as it is.
                skippedNew = isNew;
                continue;
            }
            skippedNew = false;
            const int stride = ((w * 4) + 63) & ~63;
            void* buf = std::aligned_alloc(64, size_t(stride) * size_t(h));
            if (!buf) continue;
            const quint64 serial = isNew ? m_newFrames.fetch_add(1) + 1 : m_newFrames.load();
            int size[2] = {w, h};
            size_t strideArg = size_t(stride);
            int block = 0;
            mpv_render_param params[] = {
                {MPV_RENDER_PARAM_SW_SIZE, size},
                {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
                {MPV_RENDER_PARAM_SW_STRIDE, &strideArg},
                {MPV_RENDER_PARAM_SW_POINTER, buf},
                {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                {MPV_RENDER_PARAM_INVALID, nullptr},
            };
            if (mpv_render_context_render(m_ctx, params) < 0) {
                std::free(buf);
                continue;
            }
            QImage image(static_cast<uchar*>(buf), w, h, stride, QImage::Format_RGB32, freeAligned, buf);
            bool post = false;
            {
                std::lock_guard<std::mutex> lk(m_mutex);
                m_latest = std::move(image);
                m_latestSerial = serial;
                post = !m_hasLatest;
                m_hasLatest = true;
            }
            if (post) QMetaObject::invokeMethod(m_owner, [o = m_owner] { o->takeFrame(); }, Qt::QueuedConnection);
        }
    }

    mpv_render_context* m_ctx;
    MoviePlayer* m_owner;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_updateRequested = false;
    bool m_forceRender = false;
    QString m_probePath;
    int m_width = 0;
    int m_height = 0;
    std::atomic<quint64> m_newFrames{0};
    QImage m_latest;
    quint64 m_latestSerial = 0;
    bool m_hasLatest = false;
};

MoviePlayer::MoviePlayer(QObject* parent) : QObject(parent), m_ao(g_defaultAo), m_aoFile(g_defaultAoFile) {
    m_backwardTimer.setInterval(kBackwardIntervalMs);
    connect(&m_backwardTimer, &QTimer::timeout, this, &MoviePlayer::backwardTick);
}

MoviePlayer::~MoviePlayer() { destroyCore(); }

void MoviePlayer::setDefaultAudioOutput(const QString& ao, const QString& pcmFile) {
    g_defaultAo = ao;
    g_defaultAoFile = pcmFile;
}

void MoviePlayer::setAudioOutput(const QString& ao, const QString& pcmFile) {
    m_ao = ao;
    m_aoFile = pcmFile;
}

bool MoviePlayer::ensureCore() {
    if (m_mpv) return true;
    // libmpv parses numbers with the C locale only.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* h = mpv_create();
    if (!h) return false;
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
    opt("video-rotate", QStringLiteral("no"));  // see rotationFilter()
    if (!m_ao.isEmpty()) opt("ao", m_ao);
    if (!m_aoFile.isEmpty()) {
        opt("ao-pcm-file", m_aoFile);
        opt("ao-pcm-waveheader", QStringLiteral("yes"));
    }
    if (mpv_initialize(h) < 0) {
        mpv_terminate_destroy(h);
        return false;
    }
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context* ctx = nullptr;
    if (mpv_render_context_create(&ctx, h, params) < 0) {
        mpv_terminate_destroy(h);
        return false;
    }
    m_mpv = h;
    m_render = ctx;
    m_renderer = std::make_unique<Renderer>(ctx, this);
    mpv_render_context_set_update_callback(ctx, &Renderer::onUpdate, m_renderer.get());

    mpv_observe_property(h, PropTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, PropEof, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(h, PropDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, PropWidth, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(h, PropHeight, "dheight", MPV_FORMAT_INT64);
    mpv_observe_property(h, PropFps, "container-fps", MPV_FORMAT_DOUBLE);
    mpv_set_wakeup_callback(
        h,
        [](void* self) {
            auto* p = static_cast<MoviePlayer*>(self);
            if (!p->m_wakeupPosted.exchange(true))
                QMetaObject::invokeMethod(p, [p] { p->drainEvents(); }, Qt::QueuedConnection);
        },
        this);
    return true;
}

void MoviePlayer::destroyCore() {
    m_backwardTimer.stop();
    if (!m_mpv) return;
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
    m_renderer.reset();
    mpv_render_context_free(m_render);
    mpv_terminate_destroy(m_mpv);
    m_render = nullptr;
    m_mpv = nullptr;
}

void MoviePlayer::command(std::initializer_list<const char*> args, uint64_t replyId) {
    if (!m_mpv) return;
    std::vector<const char*> a(args);
    a.push_back(nullptr);
    mpv_command_async(m_mpv, replyId, a.data());
}

bool MoviePlayer::open(const QString& path) {
    close();
    if (!QFileInfo(path).isFile()) return false;
    // A new core for every movie: the audio output may have changed, and nothing
    // of the previous movie (filters, speed, a half-finished seek) can leak over.
    destroyCore();
    if (!ensureCore()) return false;
    m_path = path;
    m_eof = false;
    m_rate = 0.0;
    m_position = 0.0;
    setLoadState(LoadState::Loading);
    mpv_set_property_string(m_mpv, "volume", QByteArray::number(m_volume * 100.0).constData());
    mpv_set_property_string(m_mpv, "mute", m_muted ? "yes" : "no");
    // Filters chosen before opening apply from the movie's first sample on.
    mpv_set_property_string(m_mpv, "af", m_audioFilters.toUtf8().constData());
    m_rotationFilter = rotationFilter(path);
    applyVideoFilters();
    m_renderer->probe(path);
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
    m_frame = QImage();
    if (m_rate != 0.0) {
        m_rate = 0.0;
        emit rateChanged(0.0);
    }
    setLoadState(LoadState::None);
}

void MoviePlayer::setLoadState(LoadState s) {
    if (m_loadState == s) return;
    m_loadState = s;
    emit loadStateChanged(s);
}

void MoviePlayer::setRate(double rate) {
    if (!m_mpv || m_loadState != LoadState::Loaded) return;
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
    m_pendingCommand = m_nextReplyId++;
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

void MoviePlayer::seek(double seconds, SeekMode mode) {
    if (!m_mpv || m_loadState != LoadState::Loaded) return;
    if (m_duration > 0.0) seconds = std::min(seconds, m_duration);
    seconds = std::max(0.0, seconds);
    m_position = seconds;
    m_eof = false;
    beginPending(Pending::Seek);
    const QByteArray t = QByteArray::number(seconds, 'f', 6);
    command({"seek", t.constData(), mode == SeekMode::Exact ? "absolute+exact" : "absolute+keyframes"},
            m_pendingCommand);
}

void MoviePlayer::frameStep() {
    if (!m_mpv || m_loadState != LoadState::Loaded) return;
    if (m_rate != 0.0) setRate(0.0);
    beginPending(Pending::StepForward);
    command({"frame-step"}, m_pendingCommand);
}

void MoviePlayer::frameBackStep() {
    if (!m_mpv || m_loadState != LoadState::Loaded) return;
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

void MoviePlayer::applyVideoFilters() {
    if (!m_mpv) return;
    QStringList chain;
    if (!m_rotationFilter.isEmpty()) chain << m_rotationFilter;
    if (!m_videoFilters.isEmpty()) chain << m_videoFilters;
    mpv_set_property_string(m_mpv, "vf", chain.join(QLatin1Char(',')).toUtf8().constData());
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
    while (m_mpv) {
        mpv_event* ev = mpv_wait_event(m_mpv, 0);
        if (!ev || ev->event_id == MPV_EVENT_NONE) break;
        handleEvent(*ev);
    }
}

void MoviePlayer::handleEvent(const mpv_event& ev) {
    switch (ev.event_id) {
    case MPV_EVENT_FILE_LOADED: {
        double d = 0.0;
        if (mpv_get_property(m_mpv, "duration", MPV_FORMAT_DOUBLE, &d) >= 0) m_duration = d;
        double fps = 0.0;
        if (mpv_get_property(m_mpv, "container-fps", MPV_FORMAT_DOUBLE, &fps) >= 0) m_fps = fps;
        mpv_node tracks{};
        m_hasVideo = m_hasAudio = false;
        if (mpv_get_property(m_mpv, "track-list", MPV_FORMAT_NODE, &tracks) >= 0 && tracks.format == MPV_FORMAT_NODE_ARRAY) {
            for (int i = 0; i < tracks.u.list->num; ++i) {
                const mpv_node& t = tracks.u.list->values[i];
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
        mpv_free_node_contents(&tracks);
        if (!m_hasVideo) m_fps = 0.0;
        setLoadState(LoadState::Loaded);
        break;
    }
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
        if (m_pending != Pending::None) {
            m_pending = Pending::None;
            emit seekFinished();
        }
        m_backwardTimer.stop();
        if (m_rate != 0.0) {
            m_rate = 0.0;
            mpv_set_property_string(m_mpv, "pause", "yes");
            emit rateChanged(0.0);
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
    if (m_loadState == LoadState::None) return;
    m_frame = std::move(image);
    m_frameSerial = serial;
    emit frameChanged();
    checkPendingDone();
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
