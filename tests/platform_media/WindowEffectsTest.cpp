/*
 * Tests the window effects by driving them by hand instead of waiting on timers. Zooms act only
 * when the window's visibility calls for them, and a zoom window takes a fraction of a resize's
 * time. Fades move one tick per fadeOutOneStep or fadeInOneStep call. A finished fade-out leaves
 * the window hidden at full opacity. A level fade changes the window level once the window is
 * fully transparent, then fades back in.
 */
#include "utilities/ZTWindowEffects.h"

#include <gtest/gtest.h>

using namespace ZTWindowEffects;

namespace {
// Lasts as long as the test: zooms take no time while it lives, and the normal factor is put back
// when the test ends.
struct InstantZoom {
    InstantZoom() { setZoomTimeFactor(0.0); }
    ~InstantZoom() { setZoomTimeFactor(1.0); }
};
}  // namespace

TEST(WindowEffects, ZoomsActOnlyInTheirDirection) {
    InstantZoom instant;
    QWidget window;
    window.resize(300, 200);
    zoomOutToRect(&window, QRect(10, 10, 20, 20));  // not visible: nothing
    EXPECT_FALSE(window.isVisible());
    zoomInFromRect(&window, QRect(10, 10, 20, 20));
    EXPECT_TRUE(window.isVisible());
    zoomInFromRect(&window, QRect(10, 10, 20, 20));  // already visible: nothing
    EXPECT_TRUE(window.isVisible());
    zoomOutToRect(&window, QRect(10, 10, 20, 20));
    EXPECT_FALSE(window.isVisible());
    // Zooming changes only visibility, not the window's own size.
    EXPECT_EQ(window.size(), QSize(300, 200));
}

TEST(WindowEffects, ZoomTimeIsShorterThanAResize) {
    ZTZoomWindow zoom(QImage(), QRect(0, 0, 150, 150), new QWidget);
    EXPECT_DOUBLE_EQ(defaultResizeTime(QRect(0, 0, 150, 150), QRect(0, 0, 300, 300)), 0.2);
    // A zoom window's time is 0.4 of the default resize time between the same rects: 0.2 × 0.4 =
    // 0.08.
    EXPECT_DOUBLE_EQ(zoom.animationResizeTime(QRect(0, 0, 300, 300)), 0.2 * 0.4);
}

// One second of fade: ten ticks of 0.1; the window ends hidden and opaque again.
TEST(WindowEffects, FadeOutInTicks) {
    QWidget window;
    window.show();
    fadeOutWithDuration(&window, 0.5);
    fadeOutOneStep(&window);
    fadeOutWithDuration(&window, 1.0);  // restarts at full opacity, one fade only
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    // A one-second fade takes 0.1 of opacity per step, so nine steps from 1.0 leave 0.1.
    for (int i = 0; i < 9; ++i) fadeOutOneStep(&window);
    EXPECT_NEAR(window.windowOpacity(), 0.1, 0.01);
    EXPECT_TRUE(window.isVisible());
    fadeOutOneStep(&window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    EXPECT_FALSE(hasPendingFade(&window));

    // Fading in shows the window at once, and three steps of a 0.3 fade bring it to full opacity.
    fadeInWithDuration(&window, 0.3);
    EXPECT_TRUE(window.isVisible());
    for (int i = 0; i < 3; ++i) fadeInOneStep(&window);
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    EXPECT_FALSE(hasPendingFade(&window));
}

TEST(WindowEffects, FadeToLevelSwitchesHalfway) {
    QWidget window;
    window.show();
    fadeToLevel(&window, 3, 1.0);
    // Here each step takes 0.2 of opacity: five steps reach zero, and five more fade back in.
    for (int i = 0; i < 4; ++i) fadeOutOneStep(&window);
    EXPECT_NEAR(window.windowOpacity(), 0.2, 0.01);
    EXPECT_EQ(windowLevel(&window), 0);
    fadeOutOneStep(&window);
    // Level 3 sets the stay-on-top flag at the darkest point, and a fade-in is still pending.
    EXPECT_EQ(windowLevel(&window), 3);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 0.0);
    EXPECT_TRUE(hasPendingFade(&window));
    for (int i = 0; i < 5; ++i) fadeInOneStep(&window);
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    EXPECT_FALSE(hasPendingFade(&window));
    EXPECT_TRUE(window.isVisible());
}
