#pragma once
// Timed animations (fades, slides, scale changes) with durations in seconds as the
// designs give them. Every animation runs on a clock: the system clock ticks about
// sixty times a second on the event loop while a smooth animation runs, and only at
// the steps of stepped ones (a slideshow's beat, a spinner's turn) otherwise, so
// nothing wakes the program in between; it sleeps when none runs. Tests install a
// manual clock and advance it by hand, so animations finish deterministically
// without waiting.
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class Animation;

class AnimationClock {
public:
    virtual ~AnimationClock();
    // Milliseconds on a monotonic scale.
    virtual qint64 now() const = 0;

    // The clock new animations start on: the system clock unless a test set another.
    static AnimationClock& current();
    // nullptr restores the system clock. The caller keeps ownership.
    static void setCurrent(AnimationClock* clock);

protected:
    friend class Animation;
    virtual void attach(Animation* animation);
    virtual void detach(Animation* animation);
    // Advances every running animation to now().
    void tick();
    bool hasAnimations() const { return !m_running.empty(); }
    // The soonest time at which a running animation has something to do.
    qint64 nextDue(qint64 now) const;

private:
    std::vector<Animation*> m_running;
};

// A clock that moves only when told to.
class ManualAnimationClock : public AnimationClock {
public:
    qint64 now() const override { return m_now; }
    // Moves time forward and advances the running animations.
    void advance(qint64 milliseconds);

private:
    qint64 m_now = 0;
};

enum class AnimationCurve { Linear, EaseIn, EaseOut, EaseInOut };

class Animation {
public:
    explicit Animation(double durationSeconds = 0.25, AnimationCurve curve = AnimationCurve::EaseInOut);
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    void setDuration(double seconds) { m_duration = seconds; }
    double duration() const { return m_duration; }
    void setCurve(AnimationCurve curve) { m_curve = curve; }
    // Moves in steps of this many seconds instead of smoothly: the progress changes
    // (and the progress handler runs) only when a step is reached, the end included.
    // A step as long as the duration makes a plain timer. 0 (the default) is smooth.
    void setStepInterval(double seconds) { m_step = seconds; }
    double stepInterval() const { return m_step; }

    // Called with the eased progress, 0 to 1, at each tick (1 exactly at the end).
    void setProgressHandler(std::function<void(double)> handler) { m_onProgress = std::move(handler); }
    // Called once when the animation has run its whole duration (not when stopped).
    void setFinishedHandler(std::function<void()> handler) { m_onFinished = std::move(handler); }

    // Starts from the beginning on the current clock; an animation of zero duration
    // finishes at once. Starting a running animation restarts it.
    void start();
    // Stops where it is; the finished handler is not called.
    void stop();
    bool isAnimating() const { return m_clock != nullptr; }
    double currentProgress() const { return m_progress; }

    // The eased value of a linear progress.
    static double ease(AnimationCurve curve, double t);

private:
    friend class AnimationClock;
    void advance(qint64 now);
    // When the clock next has to advance this animation.
    qint64 nextDue(qint64 now) const;
    double stepMilliseconds() const;
    qint64 reachedStep(qint64 now) const;

    double m_duration;
    double m_step = 0.0;
    qint64 m_lastStep = 0;
    AnimationCurve m_curve;
    double m_progress = 0.0;
    qint64 m_startTime = 0;
    AnimationClock* m_clock = nullptr;
    std::function<void(double)> m_onProgress;
    std::function<void()> m_onFinished;
};
