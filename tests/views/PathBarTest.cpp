/*
 * Checks how ZTPathNavView lays out its path: layout(width, superWidth) returns items tagged by
 * kind, with rects built from the home image width, the divider widths and each name's width in
 * the 10-point system font. When the width is too small, the path collapses to an elided form. The
 * bar's generated images and its rendering at small sizes are checked too.
 */
#include "platform/graphics/Text.h"
#include "tests/views/ViewTestSupport.h"
#include "views/ZTPathNavView.h"

namespace {
using Kind = ZTPathNavView::Item::Kind;
// Keeps the items of one kind, in their original order.
std::vector<ZTPathNavView::Item> of(const std::vector<ZTPathNavView::Item>& items, Kind kind) {
    std::vector<ZTPathNavView::Item> out;
    for (const auto& i : items)
        if (i.kind == kind) out.push_back(i);
    return out;
}
}

TEST(PathBar, WidthsAndPositions) {
    ZTPathNavView bar;
    EXPECT_EQ(bar.currentStringSize(), 0.0);  // no path yet
    auto items = bar.layout(400, 400);
    EXPECT_EQ(items.size(), 2u);  // strip (no visible width) and home
    // With no path, the needed width is 0, so the strip width is 0 minus the 37-point home image.
    EXPECT_EQ(of(items, Kind::Strip)[0].rect.width(), 0 - 37.0);
    bar.setPathArray({});
    EXPECT_EQ(bar.currentStringSize(), 42.0);
    items = bar.layout(400, 400);
    EXPECT_EQ(of(items, Kind::Strip)[0].rect, QRectF(29, 0, 5, 19));
    EXPECT_TRUE(of(items, Kind::Name).empty());

    bar.setPathArray({QStringLiteral("Library"), QStringLiteral("Movies"), QStringLiteral("Alien")});
    TextAttributes a;
    a.font = Fonts::system(10);
    const double w0 = textSize("Library", a).width(), w1 = textSize("Movies", a).width(), w2 = textSize("Alien", a).width();
    // After the 42-point start, each name adds its text width, and each gap between names adds 20.
    EXPECT_NEAR(bar.currentStringSize(), 42 + w0 + 20 + w1 + 20 + w2, 0.01);
    items = bar.layout(600, 600);
    const auto names = of(items, Kind::Name);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].rect.x(), 42.0);
    EXPECT_NEAR(names[1].rect.x(), 42 + w0 + 20, 0.01);
    EXPECT_EQ(of(items, Kind::Divider).size(), 2u);
    const double x = 42 + w0 + 20 + w1 + 20;
    EXPECT_NEAR(of(items, Kind::SelectedDivider)[0].rect.x(), x - 20, 0.01);
    // The last name starts at the selected divider plus its 15-point width, less 1, plus 5.
    EXPECT_NEAR(names[2].rect.x(), x - 20 + 15 - 1 + 5, 0.01);
    EXPECT_NEAR(of(items, Kind::Cap)[0].rect.x(), x - 20 + 14 + w2 + 9, 0.01);

    // One element: no ordinary divider, the selected one right after home.
    bar.setPathArray({QStringLiteral("Library")});
    items = bar.layout(600, 600);
    EXPECT_TRUE(of(items, Kind::Divider).empty());
    EXPECT_EQ(of(items, Kind::SelectedDivider)[0].rect.x(), 22.0);

    // Not wider than needed plus home: the elided form, selected element at 72.
    bar.setPathArray({QStringLiteral("Library"), QString(40, QLatin1Char('x')), QStringLiteral("Alien")});
    const double need = bar.currentStringSize();
    // At need + 37 the bar elides, and one point more shows the full path, so eliding happens
    // while width <= need + 37.
    items = bar.layout(need + 37, 800);
    EXPECT_EQ(of(items, Kind::SelectedDivider)[0].rect.x(), 72.0);
    EXPECT_EQ(of(items, Kind::Name)[0].rect, QRectF(91, 3, w2, 12));
    EXPECT_EQ(of(items, Kind::Ellipsis)[0].text, QStringLiteral("  ......."));
    EXPECT_EQ(of(items, Kind::Strip)[0].rect.width(), 80 - 37.0);
    items = bar.layout(need + 38, 800);
    EXPECT_TRUE(of(items, Kind::Ellipsis).empty());
    // A last name wider than the superview is cut to its width less 120.
    bar.setPathArray({QStringLiteral("a"), QString(300, QLatin1Char('W'))});
    items = bar.layout(100, 200);
    // The second argument is the superview width: 200 - 120 = 80.
    EXPECT_EQ(of(items, Kind::Name)[0].rect.width(), 80.0);
    // Rendering at normal and zero size must go through without trouble.
    bar.resize(300, 19);
    (void)renderOnWhite(bar);
    bar.resize(0, 0);
    (void)renderOnWhite(bar);
}

TEST(PathBar, DrawsItsOwnImages) {
    // Every generated image is 19 points high, the bar's own height.
    EXPECT_EQ(ZTPathNavView::homeImage().size(), QSize(37, 19));
    EXPECT_EQ(ZTPathNavView::navDividerImage().size(), QSize(15, 19));
    EXPECT_EQ(ZTPathNavView::navDividerSelectedImage().size(), QSize(15, 19));
    EXPECT_EQ(ZTPathNavView::bgImage().size(), QSize(1, 19));
    EXPECT_EQ(ZTPathNavView::bgSelectedImage().size(), QSize(1, 19));
    EXPECT_EQ(ZTPathNavView::pathCapImage().size(), QSize(5, 19));
    ZTPathNavView bar;
    bar.resize(400, 19);
    bar.setPathArray({QStringLiteral("Library")});
    const QImage img = renderOnWhite(bar);
    EXPECT_TRUE(near(img, 2, 2, QColor(226, 226, 226)));  // home image
    const QImage selected = ZTPathNavView::bgSelectedImage();
    // The pixel is compared with the selected background image itself, not with a fixed colour.
    EXPECT_TRUE(near(img, 40, 9, selected.pixelColor(0, 9), 3));  // selected strip behind the name
}
