// The position indicator, the time range strip and the scrubbing slider.
#include "player/ZTProSliderIndicator.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {
// Sends a synthetic left-button event straight to w, with the button held except on release.
void mouse(QWidget* w, QEvent::Type type, QPointF p) {
    QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
}  // namespace

TEST(ZTProSliderIndicator, PercentAndClickedValuesRespectTheMinimum) {
    ZTProSliderIndicator ind;
    ind.resize(206, 13);  // bar from x 3, 200 wide
    const struct {
        double min, max, value, percent;
    } cases[] = {
        {0, 100, 25, 0.25},
        {50, 150, 75, 0.25},  // measured from the minimum
        {10, 10, 10, 0.0},    // an empty range: no division by zero
    };
    for (const auto& c : cases) {
        ind.setMinValue(c.min);
        ind.setMaxValue(c.max);
        ind.setDoubleValue(c.value);
        // percentDone is measured from the minimum: 75 in 50..150 gives 25 / 100 = 0.25.
        EXPECT_DOUBLE_EQ(ind.percentDone(), c.percent);
    }
    ind.setMinValue(100);
    ind.setMaxValue(300);
    const QRectF bar = ind.barFrame();
    EXPECT_DOUBLE_EQ(ind.computeClickedPosition(QPointF(0, bar.center().y())), 100) << "left of the bar: the minimum";
    EXPECT_DOUBLE_EQ(ind.computeClickedPosition(QPointF(205, bar.center().y())), 300) << "right of it: the maximum";
    // Points outside the bar give the ends of the range; 50 of the bar's 200 points over 100..300
    // give 100 + 200 * 50 / 200 = 150.
    EXPECT_DOUBLE_EQ(ind.computeClickedPosition(QPointF(bar.x() + 50, bar.center().y())), 150);
}

TEST(ZTProSliderIndicator, DragsReportAndShowTheTimeUnderTheMouse) {
    ZTProSliderIndicator ind;
    ind.resize(206, 13);
    ind.setMinValue(0);
    ind.setMaxValue(60000);  // 100 s at 600
    ind.setCurrentTimeScale(600);
    ind.setFps(25);
    ind.setDoubleValue(0);
    QList<double> reported;
    // clickNotification fires on the press and on each move while the button is held.
    QObject::connect(&ind, &ZTProSliderIndicator::clickNotification, [&](double v) { reported << v; });
    const double y = ind.barFrame().center().y();
    mouse(&ind, QEvent::MouseButtonPress, QPointF(3 + 50, y));
    mouse(&ind, QEvent::MouseMove, QPointF(3 + 100, y));
    // x 53 is 50 of 200 points into the bar, a quarter of 60000 = 15000; x 103 is halfway, giving
    // 30000.
    ASSERT_EQ(reported, (QList<double>{15000, 30000}));
    // The tool tip follows the pointer (50 s), not the indicator's own value (0).
    ASSERT_NE(ind.toolTipTextField(), nullptr);
    // 30000 at scale 600 is 50 s, shown with frame field 00 at 25 fps.
    EXPECT_EQ(ind.toolTipTextField()->text(), QStringLiteral("00:00:50:00"));
    EXPECT_DOUBLE_EQ(ind.percentAtWitchToRenderKnob(), 0.5) << "the knob stays under the mouse";
    mouse(&ind, QEvent::MouseButtonRelease, QPointF(3 + 100, y));
    EXPECT_FALSE(ind.toolTipTextField()->isVisible());
    // After release, the knob goes back to the indicator's own value, 0.
    EXPECT_DOUBLE_EQ(ind.percentAtWitchToRenderKnob(), 0.0);
    // Only the position style reacts, and only while enabled.
    for (int style : {1, 3}) {
        ind.setSliderStyle(style);
        mouse(&ind, QEvent::MouseButtonPress, QPointF(10, y));
    }
    ind.setSliderStyle(2);
    ind.setIndicatorEnabled(false);
    mouse(&ind, QEvent::MouseButtonPress, QPointF(10, y));
    // Presses in styles 1 and 3, and in style 2 while disabled, add nothing, so only the first two
    // reports remain.
    EXPECT_EQ(reported.size(), 2);
    EXPECT_TRUE(ind.mouseDownCanMoveWindow());
}

TEST(ZTProSliderIndicator, TimeCodesAndStripes) {
    ZTProSliderIndicator ind;
    ind.setFps(25);
    ind.setCurrentTimeScale(600);
    // 1 min 2 s and 300/600: frame 12.
    EXPECT_EQ(ind.stringFromQTTime(62 * 600 + 300), QStringLiteral("00:01:02:12"));
    ind.setCurrentTimeScale(0);
    EXPECT_EQ(ind.stringFromQTTime(1234), QStringLiteral("00:00:00:00")) << "no time scale, no division by zero";

    ind.resize(100, 13);
    ind.setSliderStyle(3);
    // Style 3 animates; each grab paints once and moves the phase on by one, going from 9 back to
    // 0.
    EXPECT_TRUE(ind.isAnimating());
    QList<int> phases;
    for (int i = 0; i < 11; ++i) {
        ind.grab();
        phases << ind.animationFrame();
    }
    EXPECT_EQ(phases, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1})) << "one point a drawing, repeating after ten";
    ind.setSliderStyle(1);
    EXPECT_FALSE(ind.isAnimating());
}

TEST(ZTTimeSettingView, ShowsEachSideOrDashes) {
    ZTTimeSettingView v;
    // Each side shows dashes until it is set, and each side is set on its own.
    EXPECT_EQ(v.displayString(), QStringLiteral("--:--:--:-- ~ --:--:--:--"));
    v.setEndTime(QStringLiteral("00:00:05:00"), 3000);
    EXPECT_EQ(v.displayString(), QStringLiteral("--:--:--:-- ~ 00:00:05:00"));
    v.setStartTime(QStringLiteral("00:00:01:00"), 600);
    EXPECT_EQ(v.displayString(), QStringLiteral("00:00:01:00 ~ 00:00:05:00"));
    EXPECT_EQ(v.startTimeValue(), 600);
    EXPECT_EQ(v.endTimeValue(), 3000);
    v.resetTimeSetting();
    EXPECT_EQ(v.displayString(), QStringLiteral("--:--:--:-- ~ --:--:--:--"));
    // resetTimeSetting clears the stored values as well as the text.
    EXPECT_EQ(v.endTimeValue(), 0);
}

TEST(ZTScrubbingSlider, TheKnobIsSelectedWhileHeld) {
    ZTScrubbingSlider s;
    s.resize(120, 15);
    s.setRange(0, 100);
    EXPECT_FALSE(s.isKnobSelected());
    // Emitting the slider's own pressed and released signals toggles the selection without real
    // mouse input.
    emit s.sliderPressed();
    EXPECT_TRUE(s.isKnobSelected());
    emit s.sliderReleased();
    EXPECT_FALSE(s.isKnobSelected());
    // grab paints the slider, which checks that drawing completes.
    EXPECT_FALSE(s.grab().isNull());
}
