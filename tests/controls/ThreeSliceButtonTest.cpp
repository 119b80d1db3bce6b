/*
 * Checks that each three-slice button family draws the right left, middle and right images for its
 * state, and at the right opacity over white. Each test registers solid-colour images under the
 * slice names, sizes and renders a button, then samples one pixel per slice. Because every slice
 * and look has its own colour, a sampled pixel shows both which image was drawn and how strongly
 * it was blended.
 */
#include "tests/controls/ControlImages.h"
#include "controls/ThreeSliceButtons.h"

#include <gtest/gtest.h>

namespace {
// Gives the colour c would have when drawn at opacity a over white: each channel is v*a +
// 255*(1-a), rounded. For example, red 200 at 0.5 gives 100 + 127.5 + 0.5 = 228, and a zero
// channel at 0.5 gives 128.
QColor over(const QColor& c, double a) {
    auto mix = [a](int v) { return int(v * a + 255 * (1 - a) + 0.5); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}
// The normal set (kL, kM, kR) and the pressed set (kLP, kMP, kRP) are six distinct colours, so a
// wrong slice or look shows up as a wrong colour.
const QColor kL(200, 0, 0), kM(0, 200, 0), kR(0, 0, 200), kLP(100, 0, 0), kMP(0, 100, 0), kRP(0, 0, 100);

// The names come in the order left, middle, right, then the pressed left, middle and right. The
// test i % 3 == 1 picks the two middles (indexes 1 and 4), which are 1 pixel wide; the caps get
// width cap, and all six get height h.
void addSet(SolidImages& images, const char* const names[6], int cap, int h) {
    const QColor colors[6] = {kL, kM, kR, kLP, kMP, kRP};
    for (int i = 0; i < 6; ++i) images.add(QLatin1String(names[i]), i % 3 == 1 ? 1 : cap, h, colors[i]);
}
}  // namespace

TEST(ThreeSliceButtons, SetsAndOpacityByState) {
    SolidImages images;
    const char* const hud[6] = {"3_21_hud_left", "1_21_hud_middle", "3_21_hud_right", "3-21_hud_left_p", "1-21_hud_middle_p", "3-21_hud_right_p"};
    const char* const gr[6] = {"gr_small_left", "gr_small_center", "gr_small_right", "gr_small_left_p", "gr_small_center_p", "gr_small_right_p"};
    const char* const nav[6] = {"nav_btn_l_n", "nav_btn_c_n", "nav_btn_r_n", "nav_btn_l_p", "nav_btn_c_p", "nav_btn_r_p"};
    addSet(images, hud, 3, 21);
    addSet(images, gr, 3, 21);
    addSet(images, nav, 6, 21);
    struct Case {
        const char* name;
        std::function<ThreeSliceButton*()> make;
        bool enabled, pressed;
        QColor left, middle, right;
        double fraction;
    };
    // fraction is the opacity expected over white. The dark family swaps the sets, so it shows the
    // pressed colours at rest and the normal ones when down. A disabled hud button shows the
    // normal set at 0.5 even while down. A disabled navigation button stays at full opacity.
    const std::vector<Case> cases = {
        {"hud", [] { return new ZTProHudButton; }, true, false, kL, kM, kR, 1.0},
        {"hud pressed", [] { return new ZTProHudButton; }, true, true, kLP, kMP, kRP, 1.0},
        {"hud disabled pressed", [] { return new ZTProHudButton; }, false, true, kL, kM, kR, 0.5},
        {"dark", [] { return new ZTProHudDarkButton; }, true, false, kLP, kMP, kRP, 1.0},
        {"dark pressed", [] { return new ZTProHudDarkButton; }, true, true, kL, kM, kR, 1.0},
        {"gr inactive window", [] { return new ZTProGRSmallButton; }, true, false, kL, kM, kR, 0.7},
        {"gr disabled", [] { return new ZTProGRSmallButton; }, false, false, kL, kM, kR, 0.5},
        {"navigation pressed", [] { return new ZTNavigiationButton; }, true, true, kLP, kMP, kRP, 1.0},
        {"navigation disabled", [] { return new ZTNavigiationButton; }, false, false, kL, kM, kR, 1.0},
    };
    for (const Case& c : cases) {
        // The button has no parent, so the unique_ptr owns it and deletes it at the end of each
        // round.
        std::unique_ptr<ThreeSliceButton> b(c.make());
        // At 80 wide, x = 1 falls in the left cap, x = 40 in the middle, and x = 78 in the right
        // cap for both cap widths (3 gives 77..79, 6 gives 74..79).
        b->resize(80, 21);
        b->setEnabled(c.enabled);
        b->setDown(c.pressed);
        const QImage img = renderOnWhite(*b);
        EXPECT_TRUE(near(img, 1, 10, over(c.left, c.fraction))) << c.name;
        EXPECT_TRUE(near(img, 40, 1, over(c.middle, c.fraction))) << c.name;
        EXPECT_TRUE(near(img, 78, 10, over(c.right, c.fraction))) << c.name;
    }
}

TEST(ThreeSliceButtons, BlueButtonGeometryAndTitles) {
    SolidImages images;
    images.add(QStringLiteral("14x24_left"), 14, 24, kL);
    images.add(QStringLiteral("1x24_middle"), 1, 24, kM);
    images.add(QStringLiteral("14x24_right"), 14, 24, kR);
    ZTProBlueButton b;
    b.resize(100, 24);
    QImage img = renderOnWhite(b);
    // At width 100 with 14-pixel caps, the left cap covers 0..13, the middle 14..85 and the right
    // cap 86..99. Sampling 13/14 and 85/86 pins both joins exactly.
    EXPECT_TRUE(near(img, 13, 2, kL));
    EXPECT_TRUE(near(img, 14, 2, kM));
    EXPECT_TRUE(near(img, 85, 2, kM));
    EXPECT_TRUE(near(img, 86, 2, kR));
    b.setDown(true);
    // When down, the blue button draws the same middle slice at 0.8 over white, not a separate
    // pressed image.
    EXPECT_TRUE(near(renderOnWhite(b), 50, 2, over(kM, 0.8)));
    b.setDown(false);
    b.setText(QStringLiteral("Publish"));
    img = renderOnWhite(b);
    // kM has red 0, so the green middle never passes the red > 230 test. Only light title ink
    // between x 20 and 79 adds to the count.
    int white = 0;
    for (int x = 20; x < 80; ++x)
        for (int y = 0; y < 24; ++y) white += img.pixelColor(x, y).red() > 230 && img.pixelColor(x, y).green() > 230;
    EXPECT_GT(white, 10);
    // Narrower than its caps: no middle, no crash.
    b.resize(10, 24);
    (void)renderOnWhite(b);
    // A navigation button with no title set must still render without trouble.
    ZTNavigiationButton untitled;
    untitled.resize(60, 21);
    (void)renderOnWhite(untitled);
}
