#include "platform/graphics/Animation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A smooth animation is advanced at about sixty frames a second.
constexpr qint64 kFrameMs = 16;

// Ticks on the event loop when a running animation has something to do: about sixty
// times a second for a smooth one, at the next step for stepped ones; not at all
// when none runs.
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
            m_ticker->setSingleShot(true);
            m_ticker->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_ticker, &QTimer::timeout, [this] {
                tick();
                schedule();
            });
        }
        schedule();
    }
    void detach(Animation* animation) override {
        AnimationClock::detach(animation);
        // A tick that comes for an animation gone finds the next due time itself.
        if (!hasAnimations() && m_ticker) m_ticker->stop();
    }

private:
    void schedule() {
        if (!m_ticker) return;
        if (!hasAnimations()) {
            m_ticker->stop();
            return;
        }
        const qint64 t = now();
        const qint64 wait = std::max<qint64>(0, nextDue(t) - t);
        // An earlier tick already planned stands.
        if (m_ticker->isActive() && m_ticker->remainingTime() <= wait) return;
        m_ticker->start(int(std::min<qint64>(wait, 24 * 3600 * 1000)));
    }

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

qint64 AnimationClock::nextDue(qint64 now) const {
    qint64 due = std::numeric_limits<qint64>::max();
    for (const Animation* a : m_running) due = std::min(due, a->nextDue(now));
    return due;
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
    m_lastStep = 0;
    m_clock->attach(this);
    if (m_duration <= 0.0) advance(m_startTime);
}

void Animation::stop() {
    if (!m_clock) return;
    AnimationClock* clock = m_clock;
    m_clock = nullptr;
    clock->detach(this);
}

double Animation::stepMilliseconds() const {
    return m_step > 0.0 ? std::max(1.0, m_step * 1000.0) : 0.0;
}

qint64 Animation::reachedStep(qint64 now) const {
    // A hair of slack: a step that lands on a whole millisecond counts when that comes.
    return qint64(std::floor(double(std::max<qint64>(0, now - m_startTime)) / stepMilliseconds() + 1e-9));
}

qint64 Animation::nextDue(qint64 now) const {
    const qint64 end = m_startTime + qint64(std::ceil(std::max(0.0, m_duration) * 1000.0));
    if (stepMilliseconds() == 0.0) return std::min(end, now + kFrameMs);
    const qint64 next = m_startTime + qint64(std::ceil(double(reachedStep(now) + 1) * stepMilliseconds() - 1e-6));
    return std::min(end, next);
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
    double linear = std::max(0.0, elapsed / m_duration);
    if (m_step > 0.0) {
        // Between two steps nothing changes.
        const qint64 reached = reachedStep(now);
        if (reached == m_lastStep) return;
        m_lastStep = reached;
        linear = std::min(1.0, double(reached) * m_step / m_duration);
    }
    m_progress = ease(m_curve, linear);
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
