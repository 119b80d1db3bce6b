/*
 * Reads and sets the volume of the sound server's default sink through PulseAudio, behind the
 * Mixer interface so that setMixer can put in another mixer. A call goes from ZTAudioToolBox to
 * the shared mixer, made as a PulseMixer on first use, and then to a PulseConnection. The
 * connection runs one asynchronous operation at a time on its threaded main loop and blocks until
 * a callback signals it. Device ids are sink indexes plus one, and the connection is made again
 * whenever it is found not ready.
 */
#include "player/ZTAudioToolBox.h"

#include "platform/LazyLibraries.h"

#include <pulse/pulseaudio.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cmath>
#include <mutex>

namespace {

// A connection to the sound server; the mixer keeps one while it stays good and makes
// a new one when the server has gone away (or was never there).
class PulseConnection {
public:
    // Every early return leaves m_ready false, so ready() and run() refuse and connection() will
    // try a new one.
    PulseConnection() {
        // Without the client library the connection stays not ready, as with no server.
        if (!LazyLibraries::ready(LazyLibraries::Set::SoundServer)) return;
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop) return;
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
        m_context = pa_context_new(api, "Marquetide");
        if (!m_context) return;
        pa_context_set_state_callback(m_context, &PulseConnection::stateChanged, this);
        // Never start a sound server just to ask it for its volume.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
        if (pa_threaded_mainloop_start(m_loop) < 0) return;
        // Set only once the loop thread runs, so the destructor locks and stops only a running
        // loop.
        m_started = true;
        // Waits under the loop lock for stateChanged to signal each state change, until the
        // context is ready or has failed or terminated; the wait releases the lock while it
        // sleeps.
        pa_threaded_mainloop_lock(m_loop);
        for (;;) {
            const pa_context_state_t s = pa_context_get_state(m_context);
            if (s == PA_CONTEXT_READY) {
                m_ready = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(s)) break;
            pa_threaded_mainloop_wait(m_loop);
        }
        pa_threaded_mainloop_unlock(m_loop);
    }
    ~PulseConnection() {
        // The context is disconnected and released under the lock while the loop thread still
        // runs; only then is the loop stopped and freed.
        if (m_context) {
            if (m_started) pa_threaded_mainloop_lock(m_loop);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            if (m_started) pa_threaded_mainloop_unlock(m_loop);
        }
        if (m_loop) {
            if (m_started) pa_threaded_mainloop_stop(m_loop);
            pa_threaded_mainloop_free(m_loop);
        }
    }
    // Ready and still connected (the server may have gone away since).
    bool ready() const {
        // Once ready, the state is checked again under the lock on each call, so a server that
        // went away makes the connection not ready.
        if (!m_ready) return false;
        pa_threaded_mainloop_lock(m_loop);
        const bool good = pa_context_get_state(m_context) == PA_CONTEXT_READY;
        pa_threaded_mainloop_unlock(m_loop);
        return good;
    }

    // Runs `start` (which issues one operation) and waits for the operation to end.
    template <class Start>
    bool run(Start start) {
        if (!ready()) return false;
        pa_threaded_mainloop_lock(m_loop);
        // The operation is started and waited on in one hold of the lock, so each callback must
        // signal the loop or this wait never ends; ok only says the operation was issued, not that
        // it succeeded.
        pa_operation* op = start(m_context);
        bool ok = op != nullptr;
        if (op) {
            while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(m_loop);
            pa_operation_unref(op);
        }
        pa_threaded_mainloop_unlock(m_loop);
        return ok;
    }
    pa_threaded_mainloop* loop() const { return m_loop; }

private:
    static void stateChanged(pa_context*, void* self) {
        pa_threaded_mainloop_signal(static_cast<PulseConnection*>(self)->m_loop, 0);
    }
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_started = false;
    bool m_ready = false;
};

// What one sink query learnt; found stays false when no sink matched or the query did not run, and
// the other fields then mean nothing.
struct SinkFacts {
    bool found = false;
    uint32_t index = 0;
    pa_cvolume volume{};
    bool muted = false;
    bool hasVolume = false;
    QByteArray name;
};

// Passed to the callbacks as their data pointer on the caller's stack; it outlives the operation
// because run waits for the operation to end.
struct Request {
    PulseConnection* connection;
    SinkFacts facts;
    QByteArray defaultSink;
    bool success = false;
};

void signalLoop(Request* r) {
    pa_threaded_mainloop_signal(r->connection->loop(), 0);
}

class PulseMixer : public ZTAudioToolBox::Mixer {
public:
    uint32_t defaultOutputDevice() override {
        PulseConnection& c = connection();
        const SinkFacts f = defaultSink(c);
        // Device ids count from 1 so that 0 can mean "none".
        return f.found ? f.index + 1 : 0;
    }
    std::optional<float> volume(uint32_t device) override {
        PulseConnection& c = connection();
        const SinkFacts f = sink(c, device);
        if (!f.found || !f.hasVolume) return std::nullopt;
        // The loudest channel over PA_VOLUME_NORM: 32768 of 65536 gives 0.5, and a sink boosted
        // past 100% gives more than 1.
        return float(double(pa_cvolume_max(&f.volume)) / double(PA_VOLUME_NORM));
    }
    bool canSetVolume(uint32_t device) override {
        PulseConnection& c = connection();
        return sink(c, device).found;
    }
    bool setVolume(uint32_t device, float v) override {
        PulseConnection& c = connection();
        const SinkFacts f = sink(c, device);
        if (!f.found) return false;
        pa_cvolume cv = f.volume;
        // For example, 0.5 gives lround(0.5 × 65536) = 32768.
        const pa_volume_t target = pa_volume_t(std::lround(double(v) * PA_VOLUME_NORM));
        // Scaling keeps the balance the user set between the channels.
        if (cv.channels == 0 || pa_cvolume_max(&cv) == PA_VOLUME_MUTED) pa_cvolume_set(&cv, cv.channels ? cv.channels : 2, target);
        else pa_cvolume_scale(&cv, target);
        Request r{&c, {}, {}, false};
        c.run([&](pa_context* ctx) {
            return pa_context_set_sink_volume_by_index(ctx, f.index, &cv, &successCallback, &r);
        });
        return r.success;
    }
    bool canSetMute(uint32_t device) override { return canSetVolume(device); }
    bool setMute(uint32_t device, bool mute) override {
        PulseConnection& c = connection();
        const SinkFacts f = sink(c, device);
        if (!f.found) return false;
        Request r{&c, {}, {}, false};
        c.run([&](pa_context* ctx) {
            return pa_context_set_sink_mute_by_index(ctx, f.index, mute ? 1 : 0, &successCallback, &r);
        });
        return r.success;
    }

private:
    // A connection found not ready is dropped and a new one made; if the server is still gone the
    // new one is not ready either, and the next call tries again.
    PulseConnection& connection() {
        if (!m_connection || !m_connection->ready()) {
            m_connection.reset();
            m_connection = std::make_unique<PulseConnection>();
        }
        return *m_connection;
    }
    std::unique_ptr<PulseConnection> m_connection;

    static void successCallback(pa_context*, int success, void* data) {
        auto* r = static_cast<Request*>(data);
        r->success = success != 0;
        signalLoop(r);
    }
    static void serverInfo(pa_context*, const pa_server_info* info, void* data) {
        auto* r = static_cast<Request*>(data);
        // With no default sink name the request keeps an empty one, and defaultSink reports none.
        if (info && info->default_sink_name) r->defaultSink = info->default_sink_name;
        signalLoop(r);
    }
    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data) {
        auto* r = static_cast<Request*>(data);
        // Called for each matching sink and once more at the end (eol set); each call signals so
        // that run's wait can recheck whether the operation is still running.
        if (eol == 0 && info) {
            r->facts.found = true;
            r->facts.index = info->index;
            r->facts.volume = info->volume;
            r->facts.muted = info->mute != 0;
            r->facts.hasVolume = info->volume.channels > 0;
            r->facts.name = info->name;
        }
        signalLoop(r);
    }
    SinkFacts defaultSink(PulseConnection& c) {
        Request r{&c, {}, {}, false};
        // Two operations on one Request: the server info gives the default sink's name, then the
        // name query fills in its facts.
        if (!c.run([&](pa_context* ctx) { return pa_context_get_server_info(ctx, &serverInfo, &r); })) return {};
        if (r.defaultSink.isEmpty()) return {};
        const QByteArray name = r.defaultSink;
        c.run([&](pa_context* ctx) { return pa_context_get_sink_info_by_name(ctx, name.constData(), &sinkInfo, &r); });
        return r.facts;
    }
    SinkFacts sink(PulseConnection& c, uint32_t device) {
        // Device 0 means none; any other id is the sink index plus one.
        if (device == 0) return {};
        Request r{&c, {}, {}, false};
        c.run([&](pa_context* ctx) { return pa_context_get_sink_info_by_index(ctx, device - 1, &sinkInfo, &r); });
        return r.facts;
    }
};

std::mutex& mixerMutex() {
    // Guards making and replacing the shared mixer.
    static std::mutex m;
    return m;
}
std::unique_ptr<ZTAudioToolBox::Mixer>& mixerSlot() {
    static std::unique_ptr<ZTAudioToolBox::Mixer> mixer;
    return mixer;
}

}  // namespace

void ZTAudioToolBox::setMixer(std::unique_ptr<Mixer> mixer) {
    std::lock_guard lock(mixerMutex());
    mixerSlot() = std::move(mixer);
}

ZTAudioToolBox::Mixer& ZTAudioToolBox::mixer() {
    std::lock_guard lock(mixerMutex());
    auto& slot = mixerSlot();
    if (!slot) slot = std::make_unique<PulseMixer>();
    return *slot;
}

uint32_t ZTAudioToolBox::defaultOutputDeviceID() {
    return mixer().defaultOutputDevice();
}

float ZTAudioToolBox::volume() {
    Mixer& m = mixer();
    const uint32_t device = m.defaultOutputDevice();
    if (device == 0) return 0.0f;
    const std::optional<float> v = m.volume(device);
    // 0 stands both for no device and for a volume that cannot be read or lies outside 0..1, such
    // as a boosted sink.
    if (!v || *v < 0.0f || *v > 1.0f) return 0.0f;
    return *v;
}

void ZTAudioToolBox::setVolume(float v) {
    // Written as a negated range test so that NaN is turned away too.
    if (!(v >= 0.0f && v <= 1.0f)) return;
    Mixer& m = mixer();
    const uint32_t device = m.defaultOutputDevice();
    if (device == 0) return;
    // Below 0.001 counts as silence.
    if (v < 0.001f) {
        // Muting leaves the level where it was, so unmuting brings it back.
        if (m.canSetMute(device)) m.setMute(device, true);
        return;
    }
    if (!m.canSetVolume(device)) return;
    if (!m.setVolume(device, v)) return;
    // A volume set successfully also unmutes, undoing the mute an earlier zero set.
    if (m.canSetMute(device)) m.setMute(device, false);
}
