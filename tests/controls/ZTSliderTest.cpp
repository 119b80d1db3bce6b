/*
 * Checks the slider family: which named images each look uses for its track and knob, where the
 * HUD track sits, how tick marks move the knob, the small movie slider's drawn track, mouse
 * tracking and actions, and value clamping and cell replacement. Each Look pairs a factory with
 * the image names its slider should use. install registers solid-colour images under those names
 * before making the slider, then sizes it 100 x 21. press, drag and release send QMouseEvents
 * straight to the slider with sendEvent, so each is handled before the call returns and the value
 * can be checked right after.
 */
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "tests/controls/ControlImages.h"
#include "controls/ZTSlider.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <functional>

namespace {
// Each part of the track and each knob state gets its own colour, so a matching pixel names the
// image that was drawn there.
const QColor kLeft(200, 0, 0), kMiddle(0, 160, 0), kRight(0, 0, 200);
const QColor kKnob(200, 0, 200), kKnobPressed(0, 200, 200), kKnobDisabled(120, 120, 0);

// A null pressed or disabled name means the look has no such image, and the tests then expect the
// normal knob colour.
struct Look {
    const char* name;
    std::function<std::unique_ptr<Slider>()> make;
    const char *left, *middle, *right, *knob, *pressed, *disabled;
};

// Std and graphite are made through makeSliderWithCell with a cell type, not with a slider class
// of their own.
std::unique_ptr<Slider> stdSlider() {
    return makeSliderWithCell<ZTStdSliderCell>();
}
std::unique_ptr<Slider> graphiteSlider() {
    return makeSliderWithCell<ZTProStdSliderCell>();
}

// HUD, Remote and Std share the same image names, so these tests show each finds those images, not
// that their drawings differ.
const Look kLooks[] = {
    {"HUD", [] { return std::make_unique<ZTHUDSlider>(); }, "HUD_Slider_left", "HUD_Slider_bg", "HUD_Slider_right",
     "HUD_Slider_knob", "HUD_Slider_knob_p", nullptr},
    {"Remote", [] { return std::make_unique<ZTRemoteSlider>(); }, "HUD_Slider_left", "HUD_Slider_bg",
     "HUD_Slider_right", "HUD_Slider_knob", "HUD_Slider_knob_p", nullptr},
    {"Std", stdSlider, "HUD_Slider_left", "HUD_Slider_bg", "HUD_Slider_right", "HUD_Slider_knob", "HUD_Slider_knob_p",
     nullptr},
    {"graphite", graphiteSlider, "graphite_l", "graphite_bg", "graphite_r", "graphite_knob_n", "graphite_knob_p",
     nullptr},
    {"plain", [] { return std::make_unique<ZTSlider>(); }, "slider_L", "slider_bg", "slider_R", "knob_n", "knob_p",
     "knob_d"},
    {"movie", [] { return std::make_unique<ZTMovieSlider>(); }, "movieSlider_L", "movieSlider_M", "movieSlider_R",
     "movieSlider_knob", nullptr, nullptr},
    {"dark HUD", [] { return std::make_unique<ZTDarkHUDSlider>(); }, "hud_dark_slider_l", "hud_dark_slider_c",
     "hud_dark_slider_r", "hud_dark_slider_knob", nullptr, nullptr},
};

// Caps 4 x 5, a middle 1 x 5 and a knob of 2 x 2 points, each its own colour.
class SliderFixture : public ::testing::Test {
protected:
    void install(const Look& look) {
        // Replaced on every install and filled before the slider is made, since a slider's images
        // are taken when its cell is created.
        images = std::make_unique<SolidImages>();
        images->add(look.left, 4, 5, kLeft);
        images->add(look.middle, 1, 5, kMiddle);
        images->add(look.right, 4, 5, kRight);
        images->add(look.knob, 2, 2, kKnob);
        if (look.pressed) images->add(look.pressed, 2, 2, kKnobPressed);
        if (look.disabled) images->add(look.disabled, 2, 2, kKnobDisabled);
        slider = look.make();
        slider->resize(100, 21);
    }
    void press(const QPointF& p) {
        // A press reports the left button as both the cause and the held button; a drag has no
        // cause but the left button held; a release has the left button as cause and none held,
        // the order a real click-and-drag produces.
        QMouseEvent e(QEvent::MouseButtonPress, p, slider->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider.get(), &e);
    }
    void drag(const QPointF& p) {
        QMouseEvent e(QEvent::MouseMove, p, slider->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider.get(), &e);
    }
    void release(const QPointF& p) {
        QMouseEvent e(QEvent::MouseButtonRelease, p, slider->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(slider.get(), &e);
    }
    // The colour found in the knob's rectangle, if it is one of the knob colours.
    QColor knobColour(const QImage& img) {
        const QRect k = slider->cell()->knobRectFlipped(true).toAlignedRect();
        for (int y = std::max(0, k.top()); y <= std::min(img.height() - 1, k.bottom()); ++y)
            for (int x = std::max(0, k.left()); x <= std::min(img.width() - 1, k.right()); ++x) {
                const QColor c = img.pixelColor(x, y);
                for (const QColor& want : {kKnob, kKnobPressed, kKnobDisabled})
                    if (near(img, x, y, want, 2)) return want;
                (void)c;
            }
        return QColor();
    }
    std::unique_ptr<SolidImages> images;
    std::unique_ptr<Slider> slider;
};
}

TEST_F(SliderFixture, EveryLookDrawsItsTrackFromItsOwnImages) {
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        install(look);
        slider->setDoubleValue(1.0);  // knob at the right, off the left half of the track
        const QImage img = renderOnWhite(*slider);
        bool left = false, middle = false, right = false;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // The three regions don't overlap, so each flag can only be set by its own image:
                // the left cap near the start, the middle in x 21 to 59, and the right cap past x
                // 85.
                left |= x < 12 && near(img, x, y, kLeft, 2);
                middle |= x > 20 && x < 60 && near(img, x, y, kMiddle, 2);
                right |= x > 85 && near(img, x, y, kRight, 2);
            }
        // Streaming the flags shows which part failed in the trace for that look.
        EXPECT_TRUE(left && middle && right) << left << middle << right;
    }
}

TEST_F(SliderFixture, HudTrackStopsHalfACapInsideEachEnd) {
    install(kLooks[0]);
    slider->setDoubleValue(0.5);
    const QImage img = renderOnWhite(*slider);
    // Caps of 4 at x 2 and x 94, the middle between; all with their bottom edge at
    // y 12 (centred, one point up), so rows 7 to 11.
    EXPECT_TRUE(near(img, 1, 9, Qt::white));
    EXPECT_TRUE(near(img, 3, 9, kLeft));
    EXPECT_TRUE(near(img, 30, 9, kMiddle));
    EXPECT_TRUE(near(img, 96, 9, kRight));
    EXPECT_TRUE(near(img, 98, 9, Qt::white));
    EXPECT_TRUE(near(img, 30, 6, Qt::white));
    EXPECT_TRUE(near(img, 30, 11, kMiddle));
    EXPECT_TRUE(near(img, 30, 12, Qt::white));
}

// At 0.5 the knob sits at the middle, so a press at (50, 10) lands on it.
TEST_F(SliderFixture, KnobShowsPressedAndDisabledLooks) {
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        install(look);
        slider->setDoubleValue(0.5);
        EXPECT_EQ(knobColour(renderOnWhite(*slider)), kKnob);
        press(QPointF(50, 10));
        // Looks without a pressed image keep the normal knob while pressed.
        EXPECT_EQ(knobColour(renderOnWhite(*slider)), look.pressed ? kKnobPressed : kKnob);
        release(QPointF(50, 10));
        EXPECT_EQ(knobColour(renderOnWhite(*slider)), kKnob);
        slider->setEnabled(false);
        // Disabling swaps in the disabled knob only for looks that have one.
        EXPECT_EQ(knobColour(renderOnWhite(*slider)), look.disabled ? kKnobDisabled : kKnob);
    }
}

TEST_F(SliderFixture, TickMarksMakeTheKnobTallerAndLower) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Slider>()> make;
        bool moves;
    };
    const Case cases[] = {
        {"HUD", [] { return std::make_unique<ZTHUDSlider>(); }, true},
        {"plain", [] { return std::make_unique<ZTSlider>(); }, true},
        {"white", [] { return std::make_unique<ZTWHTSlider>(); }, true},
        {"graphite", graphiteSlider, true},
        {"small movie", [] { return std::make_unique<ZTMovieSmallSlider>(); }, false},
        {"dark HUD", [] { return std::make_unique<ZTDarkHUDSlider>(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = c.make();
        s->resize(100, 25);
        s->setDoubleValue(0.5);
        const QRectF plain = s->cell()->knobRectFlipped(true);
        // The qualified call reaches the SliderCell base version, so with no tick marks each
        // cell's knob rectangle must equal the base one.
        EXPECT_EQ(plain, s->cell()->SliderCell::knobRectFlipped(true));
        s->setNumberOfTickMarks(5);
        const QRectF ticked = s->cell()->knobRectFlipped(true);
        // With 5 tick marks the moving looks shift the knob down 2 and make it 2 taller; the small
        // movie and dark HUD sliders keep the same rectangle.
        if (c.moves) {
            EXPECT_EQ(ticked, QRectF(plain.x(), plain.y() + 2.0, plain.width(), plain.height() + 2.0));
        } else {
            EXPECT_EQ(ticked, plain);
        }
    }
}

TEST_F(SliderFixture, SmallMovieSliderPaintsThePlayedPartDarkerAndHidesItsKnobWhenDisabled) {
    auto s = std::make_unique<ZTMovieSmallSlider>();
    images = std::make_unique<SolidImages>();
    images->add("blk_ smallKnob", 4, 4, kKnob);
    s = std::make_unique<ZTMovieSmallSlider>();  // the knob image is taken when the cell is made
    s->resize(100, 15);
    s->setDoubleValue(0.6);
    const QImage img = renderOnWhite(*s);
    // Track from y 2.5, 8 high; the played part runs from x 1 to the knob.
    const QColor played = Colors::calibrated(0.13, 0.13, 0.14).toRgb();
    const QColor track = Colors::calibrated(0.21, 0.22, 0.22).toRgb();
    EXPECT_TRUE(near(img, 20, 6, played));
    EXPECT_TRUE(near(img, 95, 6, track));
    const QRect k = s->cell()->knobRectFlipped(true).toAlignedRect();
    bool knob = false;
    // Any row of the knob's columns may hold the knob colour, since only its x range matters here.
    for (int x = k.left(); x <= k.right(); ++x)
        for (int y = 0; y < img.height(); ++y) knob |= near(img, x, y, kKnob, 2);
    EXPECT_TRUE(knob);
    s->setEnabled(false);
    const QImage off = renderOnWhite(*s);
    // A disabled small movie slider draws no knob anywhere, so no pixel may match the knob colour.
    for (int x = 0; x < off.width(); ++x)
        for (int y = 0; y < off.height(); ++y) ASSERT_FALSE(near(off, x, y, kKnob, 2)) << x << "," << y;
}

TEST_F(SliderFixture, MouseSetsTheValueAndSendsTheAction) {
    install(kLooks[0]);
    slider->setMinValue(0.0);
    slider->setMaxValue(1.0);
    int actions = 0;
    // Every action must come from the slider the test set up.
    QObject::connect(slider.get(), &Slider::action, [&](Slider* sender) {
        EXPECT_EQ(sender, slider.get());
        ++actions;
    });
    // The knob's centre runs from 10.5 to 89.5 on a 100-point slider with a 21-point knob.
    press(QPointF(10.5, 10));
    // The press lands on the lowest knob centre, so the value is 0 and the knob becomes selected.
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.0);
    EXPECT_TRUE(static_cast<ZTHUDSliderCell*>(slider->cell())->isKnobSelected());
    // Worked: (50 - 10.5) / (89.5 - 10.5) = 39.5 / 79 = 0.5; y 30 is below the slider, yet the
    // drag keeps tracking.
    drag(QPointF(50.0, 30));
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.5);
    // x 200 is past the end and gives the maximum, and a release at x -20 gives the minimum, so
    // positions outside are clamped, not ignored.
    drag(QPointF(200.0, 10));
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 1.0);
    release(QPointF(-20.0, 10));
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.0);
    EXPECT_FALSE(static_cast<ZTHUDSliderCell*>(slider->cell())->isKnobSelected());
    // Continuous by default: the press, both drags and the release each send one action.
    EXPECT_EQ(actions, 4);

    // Not continuous: one action, at mouse-up.
    slider->setContinuous(false);
    actions = 0;
    press(QPointF(30, 10));
    drag(QPointF(40, 10));
    EXPECT_EQ(actions, 0);
    release(QPointF(40, 10));
    EXPECT_EQ(actions, 1);

    // Disabled: the mouse changes nothing.
    slider->setEnabled(false);
    actions = 0;
    const double before = slider->doubleValue();
    press(QPointF(80, 10));
    release(QPointF(80, 10));
    EXPECT_EQ(actions, 0);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), before);
}

TEST(ZTSliderCells, SettingsValuesAndSizes) {
    ZTWHTSlider white;
    // The white cell reports a size 10 narrower than the bounds it is given, at the same height.
    EXPECT_EQ(white.cell()->cellSizeForBounds(QRectF(0, 0, 120, 24)), QSizeF(110, 24));
    EXPECT_NE(dynamic_cast<ZTWHTSliderCell*>(white.cell()), nullptr);

    // Values stay in the range; with tick-mark values only they snap to a mark.
    Slider s;
    s.setMinValue(0.0);
    s.setMaxValue(2.0);
    s.setDoubleValue(5.0);
    EXPECT_DOUBLE_EQ(s.doubleValue(), 2.0);
    s.setDoubleValue(-1.0);
    EXPECT_DOUBLE_EQ(s.doubleValue(), 0.0);
    // Five tick marks over 0 to 2 sit at 0, 0.5, 1, 1.5 and 2, so 1.3 snaps to the nearest, 1.5.
    s.setNumberOfTickMarks(5);
    s.setAllowsTickMarkValuesOnly(true);
    s.setDoubleValue(1.3);
    EXPECT_DOUBLE_EQ(s.doubleValue(), 1.5);

    // A replacement cell keeps the settings it takes over.
    s.setTag(7);
    // Settings are copied before setCell, so the tag, maximum, value and tick marks carry over to
    // the new HUD cell, which also uses its own track image.
    auto cell = std::make_unique<ZTHUDSliderCell>();
    cell->copySettingsFrom(*s.cell());
    s.setCell(std::move(cell));
    EXPECT_EQ(s.tag(), 7);
    EXPECT_DOUBLE_EQ(s.maxValue(), 2.0);
    EXPECT_DOUBLE_EQ(s.doubleValue(), 1.5);
    EXPECT_EQ(s.numberOfTickMarks(), 5);
    EXPECT_TRUE(s.cell()->usesCustomTrackImage());
}
