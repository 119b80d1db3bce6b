#include "Animation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {
// Ticks on the event loop about sixty times a second while any animation runs.
class SystemClock : public AnimationClock {
public:
    SystemClock() { m_elapsed.start(); }
    qint64 now() const override { return m_elapsed.elapsed(); }

protected:
    void attach(Animation* animation) override {
        AnimationClock::attach(animation);
        if (!m_ticker && QCoreApplication::instance()) {
            // Parented to the application so it goes away with the event loop it needs.
            m_ticker = new QTimer(QCoreApplication::instance());
            m_ticker->setInterval(16);
            m_ticker->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_ticker, &QTimer::timeout, [this] { tick(); });
        }
        if (m_ticker && !m_ticker->isActive()) m_ticker->start();
    }
    void detach(Animation* animation) override {
        AnimationClock::detach(animation);
        if (!hasAnimations() && m_ticker) m_ticker->stop();
    }

private:
    QElapsedTimer m_elapsed;
    QPointer<QTimer> m_ticker;
};

SystemClock& systemClock() {
    static SystemClock clock;
    return clock;
}

AnimationClock* g_current = nullptr;
}

AnimationClock::~AnimationClock() {
    // Animations still on a clock that goes away stop where they are.
    for (Animation* a : std::vector<Animation*>(m_running)) a->stop();
}

AnimationClock& AnimationClock::current() {
    return g_current ? *g_current : systemClock();
}

void AnimationClock::setCurrent(AnimationClock* clock) {
    g_current = clock;
}

void AnimationClock::attach(Animation* animation) {
    m_running.push_back(animation);
}

void AnimationClock::detach(Animation* animation) {
    m_running.erase(std::remove(m_running.begin(), m_running.end(), animation), m_running.end());
}

void AnimationClock::tick() {
    const qint64 t = now();
    // Handlers may stop, start or delete animations: work on a snapshot and skip
    // the ones that left the clock meanwhile.
    for (Animation* a : std::vector<Animation*>(m_running))
        if (std::find(m_running.begin(), m_running.end(), a) != m_running.end()) a->advance(t);
}

void ManualAnimationClock::advance(qint64 milliseconds) {
    m_now += milliseconds;
    tick();
}

Animation::Animation(double durationSeconds, AnimationCurve curve) : m_duration(durationSeconds), m_curve(curve) {}

Animation::~Animation() {
    stop();
}

void Animation::start() {
    stop();
    m_clock = &AnimationClock::current();
    m_startTime = m_clock->now();
    m_progress = 0.0;
    m_clock->attach(this);
    if (m_duration <= 0.0) advance(m_startTime);
}

void Animation::stop() {
    if (!m_clock) return;
    AnimationClock* clock = m_clock;
    m_clock = nullptr;
    clock->detach(this);
}

void Animation::advance(qint64 now) {
    const double elapsed = double(now - m_startTime) / 1000.0;
    if (m_duration <= 0.0 || elapsed >= m_duration) {
        stop();
        m_progress = 1.0;
        // Copies: a handler may destroy this animation.
        auto progress = m_onProgress;
        auto finished = m_onFinished;
        if (progress) progress(1.0);
        if (finished) finished();
        return;
    }
    m_progress = ease(m_curve, std::max(0.0, elapsed / m_duration));
    if (m_onProgress) m_onProgress(m_progress);
}

double Animation::ease(AnimationCurve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case AnimationCurve::Linear: return t;
    case AnimationCurve::EaseIn: return t * t;
    case AnimationCurve::EaseOut: return 1.0 - (1.0 - t) * (1.0 - t);
    case AnimationCurve::EaseInOut: return t < 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
    }
    return t;
}
