/*
 * Covers the time value stepper's texts and drawing, the bezel-style buttons (push, tool, pill and
 * image), the collapsible disclosure button, and the colour button's swatch and help pop-over.
 * Each test renders a control onto white and samples pixels, or counts non-white pixels in a
 * region. Solid images registered under the control's image names make each background
 * identifiable by colour.
 */
#include "controls/BezelButtons.h"
#include "tests/controls/ControlImages.h"
#include "tests/controls/Input.h"
#include "controls/ZTCollapsibleButton.h"
#include "controls/ZTColorBtn.h"
#include "controls/ZTProTimeValueStepper.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTProToolTipWindow.h"

#include <gtest/gtest.h>

namespace {
// Turns a white fraction into a grey level; for example, 0.83 gives int(211.65 + 0.5) = 212.
QColor grey(double w) {
    const int v = int(w * 255 + 0.5);
    return QColor(v, v, v);
}
// Counts pixels that are not pure white in r, including r's right and bottom edges (QRect's
// right() is left + width - 1).
int inkCount(const QImage& img, const QRect& r) {
    int n = 0;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y) n += img.pixelColor(x, y) != QColor(255, 255, 255);
    return n;
}
}  // namespace

TEST(ZTProTimeValueStepper, TextsByDisplayType) {
    ZTProTimeValueStepper t;
    // 25 frames per second on a time scale of 600 units per second. The value 90 * 600 is
    // therefore 90 seconds, "00:01:30:00". Adding 300 units adds half a second, which is 12.5
    // frames, shown as frame 12.
    t.setFps(25, 600);
    struct Case {
        int type;
        double value, maximum;
        qint64 alternate;
        bool reverse;
        const char* text;
    };
    // 90000 seconds is shown as 25 hours, so hours do not wrap at 24. Type 3 shows 1.9 as "1 Min",
    // truncating and using the singular. Type 9 yields an empty string.
    for (const Case& c : {Case{0, 90 * 600, 1, 0, false, "00:01:30:00"}, Case{0, 90 * 600 + 300, 1, 0, false, "00:01:30:12"},
                          Case{0, 90000.0 * 600, 1, 0, false, "25:00:00:00"}, Case{1, 3, 10, 0, false, "3 / 10"},
                          Case{2, 1, 1, 0, false, "1 Second"}, Case{2, 2, 1, 0, false, "2 Seconds"},
                          Case{3, 1.9, 1, 0, false, "1 Min"}, 
                          Case{4, 0, 1200, 600, false, "00:00:00:00 -> --:--:--:--"},
                          Case{4, 1, 1200, 600, false, "00:00:00:00 -> 00:00:01:00"},
                          Case{4, 1, 1200, 600, true, "00:00:01:00 <- 00:00:02:00"}, Case{9, 1, 1, 0, false, ""}}) {
        t.setDisplayType(c.type);
        t.setDoubleValue(c.value);
        t.setMaxValue(c.maximum);
        t.setAlternateValue(c.alternate);
        t.setIsReverseMode(c.reverse);
        EXPECT_EQ(t.displayString(), QLatin1String(c.text)) << c.type << " " << c.value;
    }
    // The plural minute unit goes through ZTLocalizedString, so the expected text is built the
    // same way.
    t.setDisplayType(3);
    t.setDoubleValue(5);
    EXPECT_EQ(t.displayString(), QStringLiteral("5 ") + ZTLocalizedString("Mins"));
    // No time scale, or a value no integer holds: no division by zero, no overflow.
    t.setDisplayType(0);
    t.setFps(25, 0);
    t.setDoubleValue(1e300);
    EXPECT_EQ(t.displayString(), QStringLiteral("--:--:--:--"));
    // A NaN frame rate with an infinite value still gives zeros rather than dashes.
    t.setFps(std::numeric_limits<double>::quiet_NaN(), 600);
    t.setDoubleValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(t.displayString(), QStringLiteral("00:00:00:00"));
}

// time_gbg is the normal background (green) and time_bg the HUD one (red).
TEST(ZTProTimeValueStepper, BackgroundAndTextPlacement) {
    SolidImages images;
    images.add(QStringLiteral("time_gbg"), 10, 10, QColor(0, 150, 0));
    images.add(QStringLiteral("time_bg"), 10, 10, QColor(150, 0, 0));
    ZTProTimeValueStepper t;
    t.resize(100, 20);
    t.setDisplayType(9);  // no text
    QImage img = renderOnWhite(t);
    // The normal background leaves the left edge white at x 6 and fills the middle.
    EXPECT_TRUE(near(img, 6, 10, QColor(255, 255, 255)));
    EXPECT_TRUE(near(img, 50, 10, QColor(0, 150, 0)));
    t.setIsHUDMode(true);
    img = renderOnWhite(t);
    EXPECT_TRUE(near(img, 50, 18, QColor(150, 0, 0)));  // 14 high along the bottom
    // In HUD mode the background covers only a strip along the bottom, so y 3 stays white.
    EXPECT_TRUE(near(img, 50, 3, QColor(255, 255, 255)));
    t.setIsHUDMode(false);
    t.setDisplayType(1);
    t.setDoubleValue(3);
    t.setMaxValue(10);
    // The background is re-registered as white, so any non-white pixel in the middle must be text
    // ink.
    images.add(QStringLiteral("time_gbg"), 10, 10, QColor(255, 255, 255));
    t.setIsHUDMode(false);
    img = renderOnWhite(t);
    EXPECT_GT(inkCount(img, QRect(30, 0, 40, 20)), 10);
    // The text "3 / 10" lands in the centre band, and the left 12 columns stay free of ink.
    EXPECT_EQ(inkCount(img, QRect(0, 0, 12, 20)), 0);
    // A 10x10 stepper must render without trouble.
    t.resize(10, 10);
    (void)renderOnWhite(t);
}

TEST(BezelButtons, PushToolPillAndImageLooks) {
    ZTPushButton push;
    push.resize(80, 24);
    const QImage normal = renderOnWhite(push);
    push.setDown(true);
    const QImage pressed = renderOnWhite(push);
    // Light ground at rest (white at the top, 0.67 at the bottom), darker while pressed.
    EXPECT_GT(normal.pixelColor(40, 5).red(), 230);
    EXPECT_LT(pressed.pixelColor(40, 12).red(), 130);
    EXPECT_TRUE(near(normal, 40, 0, grey(0.26), 20));  // the stroke kept inside the outline
    // look() returns the same shared object on every call.
    EXPECT_EQ(&ZTPushButtonCell::look(), &ZTPushButtonCell::look());

    ZTToolButton tool;
    tool.resize(60, 20);
    EXPECT_TRUE(near(renderOnWhite(tool), 30, 10, QColor(255, 255, 255)));  // no fill at rest
    tool.setDown(true);
    const QImage toolPressed = renderOnWhite(tool);
    // A pressed tool button is filled with a strongly blue colour: blue above 180 and red below 80
    // at its centre.
    EXPECT_GT(toolPressed.pixelColor(30, 10).blue(), 180);
    EXPECT_LT(toolPressed.pixelColor(30, 10).red(), 80);

    ZTBlkButton pill;
    pill.resize(120, 36);
    const QImage p = renderOnWhite(pill);
    // The pill's centre has the fill colour (0.3, 0.29, 0.28) and its top edge is black. The
    // corner pixel (1, 1) stays white because the outline is rounded.
    EXPECT_TRUE(near(p, 60, 18, QColor::fromRgbF(0.3f, 0.29f, 0.28f), 2));
    EXPECT_TRUE(near(p, 60, 0, QColor(0, 0, 0), 2));
    EXPECT_TRUE(near(p, 1, 1, QColor(255, 255, 255), 2));

    ZTProImageButton image;
    image.resize(40, 20);
    QImage red(4, 4, QImage::Format_RGB32), blue(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    image.setImage(Image(red));
    image.setAlternateImage(Image(blue));
    image.setText(QStringLiteral("Title"));
    EXPECT_TRUE(near(renderOnWhite(image), 35, 15, QColor(255, 0, 0)));  // scaled to the bounds, no yellow box
    image.setDown(true);
    // While down, the image button shows its alternate (blue) image.
    EXPECT_TRUE(near(renderOnWhite(image), 35, 15, QColor(0, 0, 255)));
}

TEST(ZTCollapsibleButton, TriangleDividerAndTitle) {
    SolidImages images;
    images.add(QStringLiteral("arrow_opened"), 10, 10, QColor(0, 0, 0));
    images.add(QStringLiteral("arrow_closed"), 10, 10, QColor(0, 0, 255));
    images.add(QStringLiteral("box_br"), 20, 6, QColor(255, 0, 0));
    ZTCollapsibleButton b;
    b.resize(200, 24);
    QImage img = renderOnWhite(b);
    // The closed arrow is blue drawn at 0.7 over white: red and green are int(255 * 0.3 + 0.5) =
    // 77, and blue stays 255.
    const QColor closed(int(255 * 0.3 + 0.5), int(255 * 0.3 + 0.5), 255);
    EXPECT_TRUE(near(img, 10, 12, closed));  // at 0.7 over white
    // The top row is the light grey 0.83, which is 212.
    EXPECT_TRUE(near(img, 100, 0, grey(0.83), 2));
    // A click anywhere on the button toggles state() to 1. The opened arrow is black at 0.7, so 77
    // in every channel.
    Input::click(&b, QPointF(100, 12));
    EXPECT_EQ(b.state(), 1);
    img = renderOnWhite(b);
    EXPECT_TRUE(near(img, 10, 12, QColor(77, 77, 77)));
    b.setDrawDivider(true);
    img = renderOnWhite(b);
    EXPECT_TRUE(near(img, 50, 1, grey(0.83), 2));
    EXPECT_TRUE(near(img, 100, 3, QColor(255, 0, 0)));  // the tab, atop the light row
    // With no title, the title band holds no ink.
    EXPECT_EQ(inkCount(img, QRect(25, 6, 150, 14)), 0);
    // The long title is shortened rather than drawn past the right margin.
    b.setText(QStringLiteral("Keywords and a rather long title that must be shortened in the middle"));
    img = renderOnWhite(b);
    EXPECT_GT(inkCount(img, QRect(25, 6, 150, 14)), 20);
    EXPECT_EQ(inkCount(img, QRect(182, 6, 17, 14)), 0);  // nothing beyond W - 20
}

TEST(ZTColorBtn, SwatchAndHelpPopOver) {
    QWidget window;
    window.setGeometry(200, 200, 200, 100);
    auto* b = new ZTColorBtn(&window);
    b->setGeometry(10, 10, 30, 20);
    window.show();
    b->setSelectedColor(QColor(255, 0, 0));
    const QImage img = renderOnWhite(*b);
    // The swatch is inset: red fills (3, 3) to (26, 16) but not columns 2 and 27.
    EXPECT_TRUE(near(img, 3, 3, QColor(255, 0, 0)));
    EXPECT_TRUE(near(img, 26, 16, QColor(255, 0, 0)));
    EXPECT_FALSE(near(img, 2, 10, QColor(255, 0, 0)));
    EXPECT_FALSE(near(img, 27, 10, QColor(255, 0, 0)));
    // No help text: no pop-over.
    window.activateWindow();
    QApplication::processEvents();
    // With no help text, entering the button opens no pop-over.
    Input::enter(b);
    EXPECT_EQ(b->tooltipWindow(), nullptr);
    Input::leave(b);
    // The help text contains markup; the pop-over only needs to appear.
    b->setToolTipString(QStringLiteral("Text <b>colour</b>"));
    if (window.isActiveWindow()) {
        Input::enter(b);
        ASSERT_NE(b->tooltipWindow(), nullptr);
        EXPECT_EQ(b->tooltipWindow()->side(), 11);
        // A press closes the pop-over.
        Input::press(b, QPointF(5, 5));
        EXPECT_EQ(b->tooltipWindow(), nullptr);
        Input::release(b, QPointF(5, 5));
    }
    // A background window shows none.
    QWidget other;
    other.setGeometry(500, 500, 40, 40);
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    // Checked only if activating the other window really made this one inactive.
    if (!window.isActiveWindow()) {
        Input::enter(b);
        EXPECT_EQ(b->tooltipWindow(), nullptr);
    }
    EXPECT_TRUE(b->isEnabled());  // drawing never changes the enabled state
}
