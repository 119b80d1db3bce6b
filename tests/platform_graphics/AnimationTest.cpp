/*
 * Checks Animation against a manual clock installed through AnimationClock::setCurrent, then once
 * against the real event loop. Each manual test keeps a ManualClockScope alive while its
 * animations run. Advancing the clock drives the progress and finished handlers, so each check
 * reads the handlers' counters right after an advance. The easing test calls Animation::ease
 * directly with no clock. The last test installs no manual clock and waits in a QEventLoop until
 * the finished handler quits it.
 */
#include "platform/graphics/Animation.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Installs a manual clock for one test.
struct ManualClockScope {
    ManualAnimationClock clock;
    ManualClockScope() { AnimationClock::setCurrent(&clock); }
    // Resetting to nullptr on exit keeps later tests, above all the event-loop one, from ticking a
    // clock that has been destroyed with this scope.
    ~ManualClockScope() { AnimationClock::setCurrent(nullptr); }
};
}

TEST(Animation, RunsItsDurationOnTheInjectedClock) {
    ManualClockScope scope;
    Animation a(0.5, AnimationCurve::Linear);
    std::vector<double> seen;
    int finished = 0;
    a.setProgressHandler([&](double v) { seen.push_back(v); });
    a.setFinishedHandler([&] { ++finished; });
    a.start();
    EXPECT_TRUE(a.isAnimating());
    // 250 ms of a 0.5 s linear run gives exactly one progress call, with 0.5.
    scope.clock.advance(250);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen.back(), 0.5);
    EXPECT_EQ(finished, 0);
    // This overshoots to 550 ms of 500, yet the progress is held at 1.0 and the finished handler
    // fires once.
    scope.clock.advance(300);
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(a.isAnimating());
    // Once finished, further time calls neither handler: the counts stay at 1 and 2.
    scope.clock.advance(1000);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(Animation, StopZeroDurationRestartAndDeletionFromAHandler) {
    ManualClockScope scope;
    int finished = 0;
    {
        Animation a(1.0);
        a.setFinishedHandler([&] { ++finished; });
        a.start();
        scope.clock.advance(400);
        // Stopping at 400 ms of 1000 never fires the finished handler, however long the clock then
        // runs.
        a.stop();
        scope.clock.advance(2000);
        EXPECT_EQ(finished, 0);
        EXPECT_FALSE(a.isAnimating());
        // A restart begins from the start again.
        a.start();
        // 900 + 100 ms is exactly the 1.0 s duration, so finishing only here shows the earlier 400
        // ms was not carried into the restart.
        scope.clock.advance(900);
        EXPECT_EQ(finished, 0);
        scope.clock.advance(100);
        EXPECT_EQ(finished, 1);
    }
    Animation instant(0.0);
    instant.setFinishedHandler([&] { ++finished; });
    // A zero duration finishes inside start() itself, with no clock advance.
    instant.start();
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(instant.isAnimating());

    // A finished handler may destroy its own animation, and another one running on
    // the same tick still advances.
    auto owned = std::make_unique<Animation>(0.1);
    owned->setFinishedHandler([&] { owned.reset(); });
    Animation other(0.1);
    other.setFinishedHandler([&] { ++finished; });
    owned->start();
    other.start();
    // Both 0.1 s animations end on this single 100 ms tick; the first one's handler destroys it,
    // and the second must still be reached and counted.
    scope.clock.advance(100);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(finished, 3);
}

TEST(Animation, EasingCurves) {
    EXPECT_DOUBLE_EQ(Animation::ease(AnimationCurve::Linear, 0.3), 0.3);
    // At the midpoint EaseIn gives 0.25 and EaseOut 0.75; EaseInOut meets 0.5 but lags below
    // linear early on, at 0.2.
    EXPECT_DOUBLE_EQ(Animation::ease(AnimationCurve::EaseIn, 0.5), 0.25);
    EXPECT_DOUBLE_EQ(Animation::ease(AnimationCurve::EaseOut, 0.5), 0.75);
    EXPECT_DOUBLE_EQ(Animation::ease(AnimationCurve::EaseInOut, 0.5), 0.5);
    EXPECT_LT(Animation::ease(AnimationCurve::EaseInOut, 0.2), 0.2);
    // An input past the end, 1.5, comes back as 1.0.
    EXPECT_DOUBLE_EQ(Animation::ease(AnimationCurve::EaseInOut, 1.5), 1.0);
}

TEST(Animation, SystemClockTicksOnTheEventLoop) {
    Animation a(0.05, AnimationCurve::Linear);
    QEventLoop loop;
    bool done = false;
    a.setFinishedHandler([&] {
        done = true;
        loop.quit();
    });
    // If the animation never finishes, this quits the loop after 5 s and `done` stays false,
    // failing the check.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // a safety net, not a speed goal
    a.start();
    loop.exec();
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(a.currentProgress(), 1.0);
}
