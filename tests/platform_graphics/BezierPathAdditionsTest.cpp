/*
 * Tests the BezierPathAdditions path builders and fills. Most of them are painted through a Canvas
 * onto a transparent image with paintOn and then probed pixel by pixel with colorNear. The rest
 * are checked by reading path elements or returned numbers. The 40-pixel views are unflipped, so
 * the view's minimum y is the image's bottom row. The corner-mask cases and the bottom-only
 * rounding check depend on that. Each test builds its own image, so the tests share no state.
 */
#include "platform/graphics/BezierPathAdditions.h"
#include "platform/graphics/Canvas.h"
#include "tests/platform_graphics/PixelProbe.h"
#include "platform/graphics/Text.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace BP = BezierPathAdditions;

namespace {
const QColor kRed(255, 0, 0);
const QColor kNone(0, 0, 0, 0);

// Runs `draw` on a Canvas the size of a fresh transparent image, with antialiasing on, and returns
// the painted image.
template <typename F>
QImage paintOn(int w, int h, bool flipped, F draw) {
    QImage img = transparentImage(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Canvas c(p, QSizeF(w, h), flipped);
    draw(c);
    // The painter is ended before the image is returned, so the returned copy holds everything
    // drawn.
    p.end();
    return img;
}
}  // namespace

// Which corner each mask bit rounds: probe the very corner pixel of a 40x40 square
// (unflipped, so y 0 in view terms is the image's bottom row).
struct CornerCase {
    // One bit of the corner mask and, in image pixel terms, which corners it should leave rounded.
    int mask;
    bool topLeft, bottomLeft, topRight, bottomRight;  // rounded (corner pixel empty)
};
class CornerMaskTest : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CornerMaskTest, RoundsExactlyTheNamedCorners) {
    const CornerCase c = GetParam();
    // With radius 10 on a 40-pixel square, the very corner pixel falls outside the arc when
    // rounded. The centre (20, 20) is filled in every case.
    const QImage img = paintOn(40, 40, false, [&](Canvas& cv) { cv.fillPath(BP::roundedRect(QRectF(0, 0, 40, 40), 10, c.mask), kRed); });
    auto corner = [&](int x, int y, bool rounded) {
        return rounded ? colorNear(img, x, y, kNone) : colorNear(img, x, y, kRed);
    };
    EXPECT_TRUE(corner(0, 0, c.topLeft));
    EXPECT_TRUE(corner(0, 39, c.bottomLeft));
    EXPECT_TRUE(corner(39, 0, c.topRight));
    EXPECT_TRUE(corner(39, 39, c.bottomRight));
    EXPECT_TRUE(colorNear(img, 20, 20, kRed));
}

// Single bits 1, 2, 4 and 8 round top-left, bottom-left, top-right and bottom-right of the image.
// 0 rounds none, 15 rounds all. The named BottomLeft | BottomRight pair rounds the two bottom
// ones.
INSTANTIATE_TEST_SUITE_P(Masks, CornerMaskTest,
                         ::testing::Values(CornerCase{0, false, false, false, false}, CornerCase{1, true, false, false, false},
                                           CornerCase{2, false, true, false, false}, CornerCase{4, false, false, true, false},
                                           CornerCase{8, false, false, false, true}, CornerCase{15, true, true, true, true},
                                           CornerCase{BP::BottomLeft | BP::BottomRight, false, true, false, true}));

TEST(BezierPathAdditions, RadiusIsLimitedAndDegenerateRectsGiveNothing) {
    // A radius beyond half the side makes a pill, not a self-crossing outline.
    const QImage pill = paintOn(60, 20, false, [](Canvas& c) { c.fillPath(BP::roundedRect(QRectF(0, 0, 60, 20), 50, 15), kRed); });
    EXPECT_TRUE(colorNear(pill, 30, 10, kRed));
    EXPECT_TRUE(colorNear(pill, 1, 1, kNone));
    EXPECT_TRUE(colorNear(pill, 10, 10, kRed));
    // A zero or negative height gives an empty path rather than a degenerate outline.
    EXPECT_TRUE(BP::roundedRectBottom(QRectF(0, 0, 10, 0), 3).isEmpty());
    EXPECT_TRUE(BP::roundedRectTop(QRectF(0, 0, 10, -4), 3).isEmpty());
    // Bottom-only rounding: square top corners, round bottom ones.
    const QImage bottom = paintOn(40, 40, false, [](Canvas& c) { c.fillPath(BP::roundedRectBottom(QRectF(0, 0, 40, 40), 10), kRed); });
    // Row 0 is the view's top here, so its corner stays square; row 39 is the rounded bottom.
    EXPECT_TRUE(colorNear(bottom, 0, 0, kRed));
    EXPECT_TRUE(colorNear(bottom, 0, 39, kNone));
}

TEST(BezierPathAdditions, TrianglesPointAwayFromTheirEdge) {
    struct Case {
        int edge;
        QPointF apex;
    };
    const QRectF r(0, 0, 10, 20);
    // On a 10x20 rectangle, edges 0 to 3 put the apex at the right middle (10, 10), bottom middle
    // (5, 20), left middle (0, 10) and top middle (5, 0). The apex is always the third of the
    // three elements.
    for (const Case& c : {Case{0, {10, 10}}, Case{1, {5, 20}}, Case{2, {0, 10}}, Case{3, {5, 0}}}) {
        const QPainterPath p = BP::triangleInRect(r, c.edge);
        ASSERT_EQ(p.elementCount(), 3) << c.edge;
        EXPECT_EQ(QPointF(p.elementAt(2)), c.apex) << c.edge;
    }
    // Edge numbers outside 0 to 3 give an empty path.
    EXPECT_TRUE(BP::triangleInRect(r, 4).isEmpty());
    EXPECT_TRUE(BP::triangleInRect(r, -1).isEmpty());
}

TEST(BezierPathAdditions, TextInFrameFitsAndAlignsAndBlankTextGivesNothing) {
    const QFont font = Fonts::boldSystem(12);
    const QRectF frame(10, 5, 40, 20);
    for (TextAlignment a : {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right}) {
        // The half-pixel slack allows for glyph outlines that touch the frame. Left and right
        // alignment must also hug their edge to within 0.01.
        const QRectF b = BP::pathWithString(QStringLiteral("OFF"), font, a, frame).boundingRect();
        EXPECT_GE(b.left(), frame.left() - 0.5);
        EXPECT_LE(b.right(), frame.right() + 0.5);
        EXPECT_GE(b.top(), frame.top() - 0.5);
        EXPECT_LE(b.bottom(), frame.bottom() + 0.5);
        if (a == TextAlignment::Left) {
            EXPECT_NEAR(b.left(), frame.left(), 0.01);
        }
        if (a == TextAlignment::Right) {
            EXPECT_NEAR(b.right(), frame.right(), 0.01);
        }
    }
    // Empty or blank text has no width to scale by.
    EXPECT_TRUE(BP::pathWithString(QString(), font, TextAlignment::Center, frame).isEmpty());
    EXPECT_TRUE(BP::pathWithString(QStringLiteral("   "), font, TextAlignment::Center, frame).isEmpty());
    // A frame of zero width gives an empty path too, even for non-blank text.
    EXPECT_TRUE(BP::pathWithString(QStringLiteral("ON"), font, TextAlignment::Center, QRectF(0, 0, 0, 10)).isEmpty());
}

TEST(BezierPathAdditions, ShadingFunctions) {
    // The shading runs from opaque black to transparent white, with components as fractions from 0
    // to 1. Linear at 0.25 gives red 0.25 and alpha 0.75.
    const auto info = BP::shadingInfo(QColor(0, 0, 0), QColor(255, 255, 255, 0));
    EXPECT_FLOAT_EQ(BP::linearShadedColor(info, 0.25f)[0], 0.25f);
    EXPECT_FLOAT_EQ(BP::linearShadedColor(info, 0.25f)[3], 0.75f);
    // Bilinear goes there and back: the start colour at 0 and 1, the end colour at 0.5, and
    // halfway at 0.75 (green 0.5).
    for (float t : {0.0f, 1.0f}) EXPECT_FLOAT_EQ(BP::bilinearShadedColor(info, t)[0], 0.0f);
    EXPECT_FLOAT_EQ(BP::bilinearShadedColor(info, 0.5f)[0], 1.0f);
    EXPECT_FLOAT_EQ(BP::bilinearShadedColor(info, 0.75f)[1], 0.5f);
}

TEST(BezierPathAdditions, LinearFillHasTheStartColourAtMinimumY) {
    const QRectF r(0, 0, 20, 40);
    for (bool flipped : {false, true}) {
        const QImage img = paintOn(20, 40, flipped, [&](Canvas& c) { BP::linearGradientFill(c, BP::roundedRect(r, 0, 0), kRed, QColor(0, 0, 255)); });
        // Minimum y is the bottom row unflipped, the top row flipped.
        const int startRow = flipped ? 1 : 38, endRow = flipped ? 38 : 1;
        EXPECT_GT(img.pixelColor(10, startRow).red(), 230) << flipped;
        EXPECT_GT(img.pixelColor(10, endRow).blue(), 230) << flipped;
    }
    // The bilinear fill is blue at both end rows and red in the middle row 20.
    const QImage bi = paintOn(20, 40, false, [&](Canvas& c) { BP::bilinearGradientFill(c, BP::roundedRect(r, 0, 0), kRed, QColor(0, 0, 255)); });
    EXPECT_GT(bi.pixelColor(10, 1).blue(), 220);
    EXPECT_GT(bi.pixelColor(10, 20).red(), 220);
    EXPECT_GT(bi.pixelColor(10, 38).blue(), 220);
}

TEST(BezierPathAdditions, StrokeInsideStaysInsideAndInnerShadowDarkensOnlyTheEdge) {
    const QRectF r(5, 5, 30, 30);
    const QImage stroked = paintOn(40, 40, false, [&](Canvas& c) { BP::strokeInside(c, BP::roundedRect(r, 0, 0), kRed, 2); });
    // A width-2 stroke kept inside the square starting at x 5 covers columns 5 and 6 only. Column
    // 4 is outside the path and column 8 is past the stroke.
    EXPECT_TRUE(colorNear(stroked, 4, 20, kNone));   // outside the path
    EXPECT_TRUE(colorNear(stroked, 5, 20, kRed));    // inner half
    EXPECT_TRUE(colorNear(stroked, 6, 20, kRed));
    EXPECT_TRUE(colorNear(stroked, 8, 20, kNone));

    const QImage shadowed = paintOn(40, 40, false, [&](Canvas& c) {
        c.fillRect(QRectF(0, 0, 40, 40), Qt::white);
        // The view offset (0, -2) moves the shadow down on the image, so the darkening shows just
        // under the top edge, at row 6.
        BP::fillWithInnerShadow(c, BP::roundedRect(r, 0, 0), Shadow{Qt::black, QSizeF(0, -2), 3});
    });
    EXPECT_EQ(shadowed.pixelColor(2, 20), QColor(Qt::white));  // nothing outside
    EXPECT_LT(shadowed.pixelColor(20, 6).red(), 200);           // under the top edge (shadow falls down)
    EXPECT_EQ(shadowed.pixelColor(20, 20), QColor(Qt::white));  // the middle stays
}

TEST(BezierPathAdditions, BlurPaintsOnlyNearThePath) {
    // With a blur radius of 4 around the 20-pixel square, column 18, two pixels outside the edge,
    // gets some alpha, while the far corner (2, 2) gets none.
    const QImage img = paintOn(60, 60, false, [](Canvas& c) { BP::drawBlurWithColor(c, BP::roundedRect(QRectF(20, 20, 20, 20), 0, 0), kRed, 4); });
    EXPECT_GT(img.pixelColor(30, 30).alpha(), 200);
    EXPECT_EQ(img.pixelColor(2, 2).alpha(), 0);
    EXPECT_GT(img.pixelColor(18, 30).alpha(), 0);
}

TEST(BezierPathAdditions, QuadraticSegmentsBecomeCubics) {
    using E = BP::PathElement;
    // The quadratic from (0, 0) through (3, 3) to (6, 0) becomes a cubic with controls two thirds
    // of the way toward (3, 3): (0, 0) + 2/3·(3, 3) = (2, 2) and (6, 0) + 2/3·(-3, 3) = (4, 2).
    const QPainterPath p = BP::pathWithElements({{E::MoveTo, {{0, 0}}}, {E::QuadCurveTo, {{3, 3}, {6, 0}}}, {E::Other, {}}, {E::Close, {}}});
    // Only the first four elements are checked, so the test does not depend on what the Other and
    // Close entries add.
    ASSERT_GE(p.elementCount(), 4);
    EXPECT_EQ(QPointF(p.elementAt(1)), QPointF(2, 2));
    EXPECT_EQ(QPointF(p.elementAt(2)), QPointF(4, 2));
    EXPECT_EQ(QPointF(p.elementAt(3)), QPointF(6, 0));
    const auto back = BP::elementsOfPath(p);
    ASSERT_GE(back.size(), 2u);
    // Read back, the converted segment is a CurveTo, not a QuadCurveTo.
    EXPECT_EQ(back[1].type, E::CurveTo);
    EXPECT_FALSE(BP::pathWithStrokeWidth(BP::roundedRect(QRectF(0, 0, 10, 10), 0, 0), 2).isEmpty());
}

TEST(BezierPathAdditions, GapAdjustmentTable) {
    struct Case {
        float length, spacing, gap;
        int teeth;
        float result;
    };
    // Length 10 with spacing 4 gives gap 2, 3 teeth and result 6; length 8 gives gap 4 and the
    // same 3 and 6. Zero length gives all zeros. In the last two rows, negative length and zero
    // spacing, the result is half the length.
    for (const Case& c : {Case{10, 4, 2, 3, 6}, Case{8, 4, 4, 3, 6}, Case{0, 4, 0, 0, 0}, Case{-3, 4, 0, 0, -1.5f}, Case{5, 0, 0, 0, 2.5f}}) {
        const auto a = BP::cubicBezierPathGapAdjustment(c.length, c.spacing);
        EXPECT_FLOAT_EQ(a.gap, c.gap) << c.length;
        EXPECT_EQ(a.teeth, c.teeth) << c.length;
        EXPECT_FLOAT_EQ(a.result, c.result) << c.length;
    }
}

TEST(BezierPathAdditions, JaggedShapes) {
    // Too narrow or too fine: the plain oval.
    QPainterPath oval;
    oval.addEllipse(QRectF(0, 0, 3, 20));
    // A rectangle only 3 wide gets the plain ellipse, equal element for element.
    EXPECT_EQ(BP::jaggedOvalInRect(QRectF(0, 0, 3, 20), 4), oval);
    const QPainterPath jag = BP::jaggedOvalInRect(QRectF(0, 0, 80, 60), 4);
    EXPECT_GT(jag.elementCount(), 40);
    EXPECT_TRUE(jag.contains(QPointF(40, 30)));
    EXPECT_GT(BP::jaggedPillInRect(QRectF(0, 0, 100, 30), 3).elementCount(), 20);

    // A tooth run of no length is a plain line, not a division by zero.
    QPainterPath p;
    p.moveTo(5, 5);
    // A run from (5, 5) to the same point adds at most one element and leaves the current position
    // where it was.
    BP::jaggedLineToPoint(p, QPointF(5, 5), 4, 2);
    EXPECT_LE(p.elementCount(), 2);
    EXPECT_EQ(p.currentPosition(), QPointF(5, 5));
    QPainterPath q;
    q.moveTo(0, 0);
    // Eight long with tooth 2 and height 1 makes five elements. The points alternate between
    // height 1 and the line, as (2, 1) and then (4, 0) show.
    BP::jaggedLineToPoint(q, QPointF(8, 0), 2, 1);
    ASSERT_EQ(q.elementCount(), 5);
    EXPECT_EQ(QPointF(q.elementAt(1)), QPointF(2, 1));
    EXPECT_EQ(QPointF(q.elementAt(2)), QPointF(4, 0));
    QPainterPath empty;
    // A path with no current point gets nothing added.
    BP::jaggedLineToPoint(empty, QPointF(3, 3), 2, 1);
    EXPECT_TRUE(empty.isEmpty());
}
