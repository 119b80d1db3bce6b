/*
 * Checks ZTSliderControl, an on/off switch whose knob slides inside a slot between an off label
 * and an on label. The static layoutFor and floatValueForKnobCentre are tested as pure geometry.
 * Widget tests install a ManualAnimationClock as the current AnimationClock, so the slide only
 * moves when a test advances time; TearDown removes it again. floatValue is the knob's animated
 * position from 0 to 1, and state is the settled 0 or 1. Model is a QObject with an int property
 * for the binding tests, and it counts every write.
 */
#include "platform/graphics/Animation.h"
#include "tests/controls/ControlImages.h"
#include "tests/controls/Input.h"
#include "controls/ZTSliderControl.h"

#include <gtest/gtest.h>

namespace {
// Binding target whose enabled property notifies through enabledChanged.
class Model : public QObject {
    Q_OBJECT
    Q_PROPERTY(int enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
public:
    int enabled() const { return m_enabled; }
    // Every call is counted, even with an unchanged value, but the signal is sent only on a real
    // change; the binding test reads writes to see whether the control wrote at all.
    void setEnabled(int v) {
        ++writes;
        if (v == m_enabled) return;
        m_enabled = v;
        emit enabledChanged();
    }
    int writes = 0;
signals:
    void enabledChanged();

private:
    int m_enabled = 0;
};

class SwitchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the control animates anything; TearDown sets it back to null because
        // the clock is destroyed with the fixture.
        AnimationClock::setCurrent(&clock);
        control.resize(120, 27);
    }
    void TearDown() override { AnimationClock::setCurrent(nullptr); }
    // 200 ms is longer than the 0.1 s slide, so any running animation reaches its end.
    void finish() { clock.advance(200); }
    // Knob centre in widget coordinates (y from the top).
    QPointF knobCentre() {
        const auto l = ZTSliderControl::layoutFor(control.size(), control.floatValue());
        // The layout measures y from the bottom, so subtracting it from the height gives the
        // widget's top-down y.
        return QPointF(l.knob.center().x(), control.height() - l.knob.center().y());
    }
    ManualAnimationClock clock;
    ZTSliderControl control;
};
}  // namespace

TEST(ZTSliderControlLayout, GeometryTable) {
    // Worked for 120 x 27: 24-wide labels at each end, inset vertically by 27/7; a slot 60 wide
    // from x 30; an inner slot inset by 1 all round to 58 x 25; and a knob 4/9 of the inner width,
    // about 25.78.
    const auto l = ZTSliderControl::layoutFor(QSizeF(120, 27), 0);
    EXPECT_EQ(l.offLabel, QRectF(0, 27.0 / 7, 24, 27 - 54.0 / 7));
    EXPECT_EQ(l.onLabel.x(), 96);
    EXPECT_EQ(l.slot, QRectF(30, 0, 60, 27));
    EXPECT_EQ(l.innerSlot, QRectF(31, 1, 58, 25));
    EXPECT_NEAR(l.slotRadius, 4.0, 1e-9);
    EXPECT_NEAR(l.knob.width(), 58 * 4.0 / 9, 1e-9);
    EXPECT_NEAR(ZTSliderControl::layoutFor(QSizeF(120, 27), 1).knob.right(), 89, 1e-9);
    struct Case {
        qreal centre;
        float value;
    };
    // low = 31 + 12.89 = 43.89 is the knob centre when off, and travel = 58 - 25.78 = 32.22;
    // centres below low or above low + travel come out as 0 or 1.
    const qreal kw = 58 * 4.0 / 9, low = 31 + kw / 2, travel = 58 - kw;
    for (const Case& c : {Case{0, 0.f}, Case{low, 0.f}, Case{low + travel / 2, 0.5f}, Case{low + travel, 1.f}, Case{500, 1.f}})
        EXPECT_NEAR(ZTSliderControl::floatValueForKnobCentre(l, c.centre), c.value, 1e-6) << c.centre;
    // No room to travel: no division by zero.
    const auto none = ZTSliderControl::layoutFor(QSizeF(0, 0), 0.5f);
    // A zero-size layout has no travel, and any centre then gives 0.
    EXPECT_EQ(ZTSliderControl::floatValueForKnobCentre(none, 3), 0.f);
}

TEST_F(SwitchFixture, StartsOffAndSlidesOnInATenthOfASecond) {
    EXPECT_EQ(control.state(), 0u);
    EXPECT_EQ(control.floatValue(), 0.f);
    // state switches at once, while floatValue slides: at 50 ms it is between 0 and 1, and at 110
    // ms it is exactly 1 and the animation has stopped.
    control.setState(1);
    EXPECT_EQ(control.state(), 1u);
    EXPECT_TRUE(control.isAnimating());
    clock.advance(50);
    EXPECT_GT(control.floatValue(), 0.f);
    EXPECT_LT(control.floatValue(), 1.f);
    clock.advance(60);
    EXPECT_EQ(control.floatValue(), 1.f);
    EXPECT_FALSE(control.isAnimating());
}

TEST_F(SwitchFixture, ClicksBesideTheKnobToggleAndSendTheAction) {
    int actions = 0;
    QObject::connect(&control, &ZTSliderControl::action, [&] { ++actions; });
    // While off, the knob spans x 31 to about 57, so x 85 lies to its right and turns the switch
    // on.
    Input::click(&control, QPointF(85, 13));  // right of the knob while off
    finish();
    EXPECT_EQ(control.state(), 1u);
    EXPECT_EQ(actions, 1);
    Input::click(&control, QPointF(100, 13));  // right of the knob while on: nothing
    finish();
    EXPECT_EQ(control.state(), 1u);
    // A click beside the knob sends the action even when the state doesn't change, which is why
    // the count reaches 2.
    EXPECT_EQ(actions, 2);
    // While on, the knob spans about 63 to 89, so x 33 lies to its left and turns the switch off.
    Input::click(&control, QPointF(33, 13));
    finish();
    EXPECT_EQ(control.state(), 0u);
}

TEST_F(SwitchFixture, DraggingSnapsToTheNearerEndWithoutAnAction) {
    int actions = 0;
    QObject::connect(&control, &ZTSliderControl::action, [&] { ++actions; });
    const auto l = ZTSliderControl::layoutFor(control.size(), 0);
    // The distance the knob centre can move, inner slot width minus knob width, is the span that
    // floatValue 0 to 1 covers.
    const qreal travel = l.innerSlot.width() - l.knob.width();
    struct Case {
        double fraction;
        unsigned state;
    };
    // Release at 0.49 of the travel snaps back to off and at 0.5 snaps to on, so the exact middle
    // goes to on; during the drag floatValue follows the pointer.
    for (const Case& c : {Case{0.49, 0u}, Case{0.5, 1u}}) {
        control.setState(0);
        finish();
        const QPointF start = knobCentre();
        Input::press(&control, start);
        EXPECT_TRUE(control.isDragging());
        Input::drag(&control, start + QPointF(travel * c.fraction, 0));
        EXPECT_NEAR(control.floatValue(), c.fraction, 1e-3);
        Input::release(&control, start + QPointF(travel * c.fraction, 0));
        finish();
        EXPECT_EQ(control.state(), c.state) << c.fraction;
        EXPECT_EQ(control.floatValue(), float(c.state));
    }
    // A plain click on the knob leaves the state as it was.
    const QPointF at = knobCentre();
    Input::click(&control, at);
    finish();
    EXPECT_EQ(control.state(), 1u);
    EXPECT_EQ(actions, 0);
}

TEST_F(SwitchFixture, BoundToAModelPropertyWithATransformer) {
    Model model;
    // bind reads the property at once, so the control shows 0, and later follows enabledChanged
    // with an animation.
    control.bind(&model, "enabled");
    EXPECT_EQ(control.floatValue(), 0.f);
    model.setEnabled(1);
    EXPECT_TRUE(control.isAnimating());
    finish();
    EXPECT_EQ(control.floatValue(), 1.f);
    EXPECT_EQ(control.state(), 1u);
    // Dragging to OFF writes the model.
    const QPointF start = knobCentre();
    Input::press(&control, start);
    Input::drag(&control, start - QPointF(60, 0));
    Input::release(&control, start - QPointF(60, 0));
    finish();
    EXPECT_EQ(model.enabled(), 0);
    // The same value again writes nothing.
    const int writes = model.writes;
    control.setState(0);
    EXPECT_EQ(model.writes, writes);

    // A transformer that stores 10 for ON.
    Model other;
    // The first function turns the model value into a state (10 or more is on), and the second
    // turns a state into the model value (on stores 10).
    control.bind(&other, "enabled",
                 {[](const QVariant& v) { return QVariant(v.toInt() >= 10 ? 1u : 0u); },
                  [](const QVariant& v) { return QVariant(v.toUInt() ? 10 : 0); }});
    control.setState(1);
    EXPECT_EQ(other.enabled(), 10);
    EXPECT_EQ(control.state(), 1u);
    control.unbind();
    EXPECT_FALSE(control.isBound());
}

TEST_F(SwitchFixture, OnLabelIsBlueOnlyWhenOnInTheActiveWindow) {
    auto blueInk = [&] {
        const QImage img = renderOnWhite(control);
        int n = 0;
        // Counts pixels in the on label's strip, x 96 to 119, whose blue is more than 60 above
        // their red.
        for (int x = 96; x < 120; ++x)
            for (int y = 0; y < 27; ++y) {
                const QColor c = img.pixelColor(x, y);
                n += c.blue() > c.red() + 60;
            }
        return n;
    };
    control.setState(1);
    finish();
    EXPECT_EQ(blueInk(), 0);  // not in the active window
    QWidget window;
    control.setParent(&window);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    // Activation may not happen on every platform, so the checks that need an active window run
    // only if it really became active.
    if (window.isActiveWindow()) {
        EXPECT_GT(blueInk(), 5);
        // In HUD mode the on label is not blue even in the active window.
        control.setHUDMode(true);
        EXPECT_EQ(blueInk(), 0);
    }
    // The control is a fixture member, so it is taken out of the stack window before that window
    // is destroyed; a QWidget deletes its children.
    control.setParent(nullptr);
}

#include "ZTSliderControlTest.moc"
