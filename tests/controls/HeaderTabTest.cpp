/*
 * Checks ZTProHeaderTabButton's drawing by giving each slice image its own colour and probing row
 * 20 of a 100×25 render, so each probe shows which slice the placement, selection and divider
 * flags put there. A second test covers the HUD image set, the dimmed look while pressed, the
 * title's ink and the clicked signal. A third checks that an unselected title contrasts with both
 * a dark and a light parent ground.
 */
#include "tests/controls/ControlImages.h"
#include "tests/controls/Input.h"
#include "controls/ZTProHeaderTabButton.h"

#include <gtest/gtest.h>

namespace {
const QColor kWhite(255, 255, 255);
// One slice image: its name, width in pixels and fill colour. Every slice is added 25 pixels high,
// the tab's height.
struct Named {
    const char* name;
    int w;
    QColor color;
};
// The caps and BR are 6 wide, IL 90, M 1 and div 2. No two colours are alike, so a matching pixel
// names its slice.
const Named kSet[] = {{"h_t_L", 6, QColor(200, 0, 0)},   {"h_t_IL", 90, QColor(0, 200, 0)}, {"h_t_M", 1, QColor(0, 0, 200)},
                      {"h_t_FL", 6, QColor(200, 200, 0)}, {"h_t_R", 6, QColor(0, 200, 200)}, {"h_t_BR", 6, QColor(200, 0, 200)},
                      {"h_t_div", 2, QColor(100, 0, 0)}};
// Linear lookup by name. An unknown name yields an invalid QColor, which no near check would
// accept.
QColor colorOf(const char* n) {
    for (const Named& x : kSet)
        if (QLatin1String(x.name) == QLatin1String(n)) return x.color;
    return {};
}
// Blends c over white at opacity a and rounds each channel. For example, 150 at 0.85 gives
// int(127.5 + 38.25 + 0.5) = 166.
QColor over(const QColor& c, double a) {
    auto mix = [a](int v) { return int(v * a + 255 * (1 - a) + 0.5); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}
}  // namespace

TEST(ZTProHeaderTabButton, SlicesByPlacementAndSelection) {
    SolidImages images;
    for (const Named& n : kSet) images.add(QLatin1String(n.name), n.w, 25, n.color);
    struct Probe {
        int x;
        const char* image;  // nullptr: nothing drawn there
    };
    struct Case {
        int placement;
        bool selected, divider;
        std::vector<Probe> probes;
    };
    // From these probes: placement 0 selected draws the left cap, fill and right cap and leaves x
    // 99 white. Placement 2 selected ends with the BR slice. Unselected tabs show IL or nothing,
    // with the divider at the far right, except placement 2, which shows no divider. Placement 5
    // draws nothing at the probed points.
    const std::vector<Case> cases = {
        {0, true, false, {{2, "h_t_L"}, {50, "h_t_M"}, {96, "h_t_R"}, {99, nullptr}}},
        {0, false, true, {{2, "h_t_IL"}, {95, nullptr}, {99, "h_t_div"}}},
        {1, true, false, {{2, "h_t_FL"}, {50, "h_t_M"}, {95, "h_t_R"}, {99, nullptr}}},
        {1, false, true, {{2, nullptr}, {50, nullptr}, {99, "h_t_div"}}},
        {1, false, false, {{99, nullptr}}},
        {2, true, false, {{2, "h_t_FL"}, {50, "h_t_M"}, {97, "h_t_BR"}}},
        {2, false, true, {{2, nullptr}, {50, nullptr}, {99, nullptr}}},
        {5, true, false, {{2, nullptr}, {50, nullptr}}},
    };
    for (const Case& c : cases) {
        ZTProHeaderTabButton b;
        b.resize(100, 25);
        b.setButtonMode(c.placement, c.selected, c.divider);
        const QImage img = renderOnWhite(b);
        // A null image in the probe means the pixel must stay white.
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(img, p.x, 20, p.image ? colorOf(p.image) : kWhite)) << c.placement << c.selected << " x " << p.x;
    }
    // A new tab draws as the selected first tab.
    ZTProHeaderTabButton fresh;
    EXPECT_EQ(fresh.buttonMode(), 0);
    EXPECT_TRUE(fresh.buttonStatus());
}

TEST(ZTProHeaderTabButton, HUDLookDimsWhilePressedAndTitlesDraw) {
    SolidImages images;
    // Builds all eighteen names from 42x25_HUD_, a placement letter, a slice letter and an
    // optional S. Centre slices are 1 wide and the others 10. Unselected images are blue and
    // selected ones red.
    for (const char* p : {"L", "C", "R"})
        for (const char* s : {"L", "C", "R"})
            for (const char* sel : {"", "S"})
                images.add(QStringLiteral("42x25_HUD_%1%2%3").arg(QLatin1String(p), QLatin1String(s), QLatin1String(sel)),
                           QLatin1String(s) == QLatin1String("C") ? 1 : 10, 25, QLatin1String(sel).isEmpty() ? QColor(0, 0, 150) : QColor(150, 0, 0));
    ZTProHeaderTabButton b;
    b.resize(100, 25);
    b.setHUDMode(true);
    b.setButtonMode(1, false, true);
    EXPECT_TRUE(near(renderOnWhite(b), 50, 20, QColor(0, 0, 150)));
    b.setButtonMode(1, true, true);
    EXPECT_TRUE(near(renderOnWhite(b), 95, 20, QColor(150, 0, 0)));
    b.setDown(true);
    // While down, the selected red is expected as if drawn at 85% over white, so the check is for
    // over((150, 0, 0), 0.85) = (166, 38, 38).
    EXPECT_TRUE(near(renderOnWhite(b), 50, 20, over(QColor(150, 0, 0), 0.85)));
    b.setDown(false);
    // The title: some ink in the middle of the tab, none at the ends.
    ZTProHeaderTabButton t;
    t.resize(100, 25);
    t.setButtonMode(7, false, false);
    t.setText(QStringLiteral("Chapters"));
    const QImage img = renderOnWhite(t);
    int ink = 0;
    // Counts every non-white pixel of the 100×25 render. More than 20 must be ink, while column 1
    // must stay white from top to bottom.
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 25; ++y) ink += img.pixelColor(x, y) != kWhite;
    EXPECT_GT(ink, 20);
    for (int y = 0; y < 25; ++y) EXPECT_EQ(img.pixelColor(1, y), kWhite);
    int clicks = 0;
    QObject::connect(&t, &QAbstractButton::clicked, [&] { ++clicks; });
    // click sends a press and a release at the same point, and that must emit clicked exactly
    // once.
    Input::click(&t, QPointF(50, 12));
    EXPECT_EQ(clicks, 1);
}

// An unselected tab's title sits straight on its strip's ground: it must stand out from a
// dark pane as well as from a light one.
TEST(ZTProHeaderTabButton, UnselectedTitleStandsOutFromItsGround) {
    struct Case {
        QColor ground;
        // Whether the title is expected to be lighter than the ground rather than darker.
        bool expectLightInk;
    };
    for (const Case& c : {Case{QColor(0x26, 0x26, 0x26), true}, Case{QColor(0xe8, 0xe8, 0xe8), false}}) {
        QWidget strip;
        QPalette pal = strip.palette();
        pal.setColor(QPalette::Window, c.ground);
        strip.setPalette(pal);
        // Auto-fill makes the strip paint its Window colour, so grab captures the child tab drawn
        // over that ground.
        strip.setAutoFillBackground(true);
        strip.resize(100, 25);
        auto* tab = new ZTProHeaderTabButton(&strip);
        tab->resize(100, 25);
        tab->setButtonMode(1, false, false);
        tab->setText(QStringLiteral("Publish"));
        const QImage img = strip.grab().toImage();
        int contrasting = 0;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y) {
                const int g = qGray(img.pixel(x, y));
                // Dark ground 0x26 has gray 38, so only pixels lighter than 170 count there. On
                // ground 0xe8 only pixels darker than 90 count. More than 20 must pass.
                contrasting += c.expectLightInk ? g > 170 : g < 90;
            }
        EXPECT_GT(contrasting, 20) << c.ground.name().toStdString();
    }
}
