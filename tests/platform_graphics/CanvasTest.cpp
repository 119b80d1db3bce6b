/*
 * Tests Canvas, Gradient, Paths, Fonts and the text helpers by painting onto transparent images
 * and reading pixels back. A Canvas has its origin at the bottom left unless it is flipped. The
 * tests pin down which behaviour stays the same in both kinds of view, such as upright images and
 * text, shadows falling down and vertical slices ordered top first. They also pin down which
 * behaviour follows the view, such as fills, gradient angles and MinY corners. The paint helper
 * gives each check its own image, and solid builds plain images for slicing and compositing.
 */
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/NamedImage.h"
#include "platform/graphics/Paths.h"
#include "tests/platform_graphics/PixelProbe.h"
#include "platform/graphics/Text.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kNone(0, 0, 0, 0);

// Paints on a fresh transparent image through a canvas of the image's size.
template <typename F>
QImage paint(int w, int h, bool flipped, F draw) {
    // Unlike the path tests' helper, this one sets no antialiasing hint, and many checks here
    // expect exact colours with tolerance 0.
    QImage img = transparentImage(w, h);
    QPainter p(&img);
    Canvas c(p, QSizeF(w, h), flipped);
    draw(c);
    p.end();
    return img;
}

// A plain image of one colour, for slice and compositing checks.
Image solid(int w, int h, const QColor& color) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return Image(img);
}

// Rows of ink (non-transparent pixels) between the given columns.
std::pair<int, int> inkRows(const QImage& img) {
    // Returns the first and last image rows holding any pixel with alpha above zero, over the
    // whole width. A blank image gives {-1, -1}.
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).alpha() > 0) {
                if (top < 0) top = y;
                bottom = y;
            }
    return {top, bottom};
}
}

TEST(Canvas, MapsViewCoordinatesWithOriginAtBottomLeftUnlessFlipped) {
    QImage img = transparentImage(100, 60);
    QPainter p(&img);
    Canvas up(p, QSizeF(100, 60), false);
    Canvas down(p, QSizeF(100, 60), true);
    // Unflipped, y maps to height − y − h: 60 − 5 − 10 = 45.
    EXPECT_EQ(up.map(QRectF(10, 5, 20, 10)), QRectF(10, 45, 20, 10));
    EXPECT_EQ(down.map(QRectF(10, 5, 20, 10)), QRectF(10, 5, 20, 10));
    // A point at y 0 maps to the bottom edge, y 60.
    EXPECT_EQ(up.map(QPointF(3, 0)), QPointF(3, 60));
    // The mapping is its own inverse.
    EXPECT_EQ(up.map(up.map(QRectF(1, 2, 3, 4))), QRectF(1, 2, 3, 4));
    p.end();

    // A fill along y 0..10 lands on the bottom rows unless the view is flipped.
    for (bool flipped : {false, true}) {
        // View rows 0 to 10 are image rows 50 to 59 unflipped, so the probe uses 55 there and 5
        // when flipped.
        const QImage out = paint(100, 60, flipped, [](Canvas& c) { c.rectFill(QRectF(0, 0, 100, 10), kRed); });
        EXPECT_TRUE(colorNear(out, 50, flipped ? 5 : 55, kRed, 0)) << "flipped " << flipped;
        EXPECT_TRUE(colorNear(out, 50, flipped ? 55 : 5, kNone, 0)) << "flipped " << flipped;
    }
}

TEST(Canvas, ImagesStayUprightAndSourcePartsCountFromTheBottom) {
    // Top half red, bottom half blue.
    QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(kBlue);
    // The temporary painter ends at the end of the statement, before the picture is wrapped in an
    // Image.
    QPainter(&picture).fillRect(0, 0, 10, 5, kRed);
    const Image image(picture);
    for (bool flipped : {false, true}) {
        const QImage out = paint(20, 20, flipped, [&](Canvas& c) { c.drawImage(image, QRectF(0, 0, 20, 20)); });
        EXPECT_TRUE(colorNear(out, 10, 3, kRed)) << "flipped " << flipped;
        EXPECT_TRUE(colorNear(out, 10, 16, kBlue)) << "flipped " << flipped;
    }
    // The source rectangle (0, 0, 10, 5) is the image's bottom half.
    const QImage part = paint(10, 10, false, [&](Canvas& c) { c.drawImage(image, QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 5)); });
    EXPECT_TRUE(colorNear(part, 5, 2, kBlue));
    EXPECT_TRUE(colorNear(part, 5, 8, kBlue));
}

TEST(Canvas, TextLineBoxStartsAtThePointAndGlyphsStayUpright) {
    TextAttributes a;
    a.font = Fonts::boldSystem(40);
    const qreal lineHeight = Fonts::lineHeight(a.font);
    for (bool flipped : {false, true}) {
        const QImage out = paint(120, 100, flipped, [&](Canvas& c) { c.drawText(QStringLiteral("T"), QPointF(10, 5), a); });
        const auto [top, bottom] = inkRows(out);
        ASSERT_GE(top, 0);
        // Unflipped: the line box's bottom is 5 above the view's bottom edge;
        // flipped: its top is 5 below the view's top edge.
        const qreal boxTop = flipped ? 5 : 100 - 5 - lineHeight;
        EXPECT_GE(top, boxTop - 1) << "flipped " << flipped;
        EXPECT_LE(bottom, boxTop + lineHeight + 1) << "flipped " << flipped;
        // A "T" has its bar at the top: the top ink row is wider than the bottom one.
        auto rowWidth = [&](int y) {
            int n = 0;
            for (int x = 0; x < out.width(); ++x) n += out.pixelColor(x, y).alpha() > 128;
            return n;
        };
        // Rows top + 1 and bottom − 1 skip the partly covered edge rows. Needing more than twice
        // the width tells the bar from the stem.
        EXPECT_GT(rowWidth(top + 1), rowWidth(bottom - 1) * 2) << "flipped " << flipped;
    }
}

TEST(Canvas, TextInRectangleIsTruncatedAndClipped) {
    TextAttributes a;
    a.font = Fonts::system(12);
    a.lineBreak = LineBreakMode::TruncatingTail;
    const QString longText = QStringLiteral("A rather long title that does not fit in the field");
    // Fitted to 80 pixels, the title ends in the ellipsis character U+2026 and measures no wider
    // than 80. Text that fits is returned unchanged.
    const QString shown = truncatedText(longText, 80, a);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << qPrintable(shown);
    EXPECT_LE(textSize(shown, a).width(), 80);
    EXPECT_EQ(truncatedText(QStringLiteral("Short"), 80, a), QStringLiteral("Short"));

    // In a 40-high view, the rectangle's y 10 maps to 40 − 10 − 20 = 10, so the ink must stay
    // within columns 10 to 89 and rows 10 to 29.
    const QImage out = paint(200, 40, false, [&](Canvas& c) { c.drawText(longText, QRectF(10, 10, 80, 20), a); });
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixelColor(x, y).alpha() > 0) {
                ASSERT_GE(x, 10);
                ASSERT_LT(x, 90);
                ASSERT_GE(y, 10);
                ASSERT_LT(y, 30);
            }
    // Wrapped text grows downwards.
    a.lineBreak = LineBreakMode::WordWrapping;
    // With word wrapping, the same text needs more than two lines in 80 pixels.
    EXPECT_GT(textHeight(longText, 80, a), Fonts::lineHeight(a.font) * 2);
}

TEST(Gradient, AngleRuleInUnflippedAndFlippedViews) {
    struct Case {
        qreal angle;
        bool flipped;
        QPoint redAt, blueAt;  // painter pixels near the first and last colours
    };
    // Angle 0 runs red to blue left to right. Unflipped, 90 puts red at the bottom and 270 (like
    // −90) puts it at the top. A flipped view swaps those two, and 45 runs from bottom left to top
    // right.
    const Case cases[] = {
        {0, false, {1, 50}, {98, 50}},    {180, false, {98, 50}, {1, 50}},  {90, false, {50, 98}, {50, 1}},
        {270, false, {50, 1}, {50, 98}},  {-90, false, {50, 1}, {50, 98}},  {90, true, {50, 1}, {50, 98}},
        {270, true, {50, 98}, {50, 1}},   {45, false, {1, 98}, {98, 1}},
    };
    const Gradient g(kRed, kBlue);
    for (const Case& k : cases) {
        const QImage out = paint(100, 100, k.flipped, [&](Canvas& c) { g.drawInRect(c, QRectF(0, 0, 100, 100), k.angle); });
        EXPECT_TRUE(colorNear(out, k.redAt.x(), k.redAt.y(), kRed, 12)) << "angle " << k.angle << " flipped " << k.flipped;
        EXPECT_TRUE(colorNear(out, k.blueAt.x(), k.blueAt.y(), kBlue, 12)) << "angle " << k.angle << " flipped " << k.flipped;
        // The centre is the halfway colour (128, 0, 127) whatever the angle.
        EXPECT_TRUE(colorNear(out, 50, 50, QColor(128, 0, 127), 6)) << "angle " << k.angle;
    }
}

TEST(Gradient, MultiStopLocationsAndFillingAPathOnly) {
    // Stops at 0, 0.25 and 1: 0.625 is halfway from 0.25 to 1, so green and blue are both near
    // 0.5.
    const Gradient g({kRed, kGreen, kBlue}, {0.0, 0.25, 1.0});
    EXPECT_EQ(g.colorAt(0.25), kGreen);
    const QColor mid = g.colorAt(0.625);
    EXPECT_NEAR(mid.greenF(), 0.5, 0.01);
    EXPECT_NEAR(mid.blueF(), 0.5, 0.01);

    // A 101-pixel width puts pixel x at fraction x/100, so column 25 is the green stop.
    const QImage out = paint(101, 10, false, [&](Canvas& c) { g.drawInRect(c, QRectF(0, 0, 101, 10), 0); });
    EXPECT_TRUE(colorNear(out, 25, 5, kGreen, 8));
    EXPECT_TRUE(colorNear(out, 0, 5, kRed, 8));
    EXPECT_TRUE(colorNear(out, 100, 5, kBlue, 8));

    // Unevenly given colours without locations are spread evenly.
    const Gradient even({kRed, kGreen, kBlue});
    // Three colours without locations get stops 0, 0.5 and 1.
    EXPECT_EQ(even.colorAt(0.5), kGreen);

    // Only the path is filled; the gradient spans the path's bounds.
    const QImage disc = paint(40, 40, false, [&](Canvas& c) {
        // A radius of 20 on a 40 square makes a disc, so the corner (1, 1) stays empty. At 270 red
        // is at the top, here image row 1 in the middle column.
        g.drawInPath(c, Paths::roundedRect(QRectF(0, 0, 40, 40), 20, 20), 270);
    });
    EXPECT_TRUE(colorNear(disc, 1, 1, kNone, 0));
    EXPECT_TRUE(colorNear(disc, 20, 1, kRed, 40));
}

TEST(Canvas, ThreeSliceKeepsCapsAtTheirSize) {
    const Image left = solid(10, 20, kRed), middle = solid(1, 20, kGreen), right = solid(6, 20, kBlue);
    const QImage h = paint(100, 30, false, [&](Canvas& c) { c.drawThreeSlice(QRectF(0, 0, 100, 20), left, middle, right); });
    // The 20-high slices sit at view y 0 to 20 in a 30-high unflipped view, which is image rows 10
    // to 29.
    const int row = 20;  // the slices sit on the bottom edge (rows 10..29)
    EXPECT_TRUE(colorNear(h, 0, row, kRed, 0));
    // The 10-wide left cap covers columns 0 to 9 and the 6-wide right cap 94 to 99. The 1-wide
    // middle stretches over 10 to 93.
    EXPECT_TRUE(colorNear(h, 9, row, kRed, 0));
    EXPECT_TRUE(colorNear(h, 10, row, kGreen, 0));
    EXPECT_TRUE(colorNear(h, 93, row, kGreen, 0));
    EXPECT_TRUE(colorNear(h, 94, row, kBlue, 0));
    EXPECT_TRUE(colorNear(h, 99, row, kBlue, 0));
    EXPECT_TRUE(colorNear(h, 50, 5, kNone, 0));

    // Vertical: first is the top one on screen, in both kinds of view.
    const Image top = solid(20, 4, kRed), column = solid(20, 1, kGreen), bottom = solid(20, 6, kBlue);
    for (bool flipped : {false, true}) {
        const QImage v = paint(30, 50, flipped, [&](Canvas& c) {
            // Vertically, the 4-high top slice takes rows 0 to 3 and the 6-high bottom slice 44 to
            // 49. The middle fills 4 to 43 in both kinds of view.
            c.drawThreeSlice(QRectF(0, 0, 20, 50), top, column, bottom, Qt::Vertical);
        });
        EXPECT_TRUE(colorNear(v, 10, 0, kRed, 0)) << flipped;
        EXPECT_TRUE(colorNear(v, 10, 3, kRed, 0)) << flipped;
        EXPECT_TRUE(colorNear(v, 10, 4, kGreen, 0)) << flipped;
        EXPECT_TRUE(colorNear(v, 10, 43, kGreen, 0)) << flipped;
        EXPECT_TRUE(colorNear(v, 10, 44, kBlue, 0)) << flipped;
        EXPECT_TRUE(colorNear(v, 25, 20, kNone, 0)) << flipped;
    }
}

TEST(Canvas, ShadowFallsBelowTheDrawingWhateverTheFlipping) {
    const QColor shadow(0, 0, 0);
    for (bool flipped : {false, true}) {
        // A 20x20 square at the view's centre, shadow offset 6 right and 6 down.
        const QImage sharp = paint(60, 60, flipped, [&](Canvas& c) {
            // The offset (6, −6) moves the shadow 6 right and 6 down on the image in both views.
            // With blur 0, the square's image pixels 20 to 39 cast a shadow on 26 to 45, so (43,
            // 43) is pure shadow.
            c.drawWithShadow(Shadow{shadow, QSizeF(6, -6), 0}, QRectF(20, 20, 20, 20),
                             [](Canvas& l) { l.rectFill(QRectF(20, 20, 20, 20), kRed); });
        });
        EXPECT_TRUE(colorNear(sharp, 30, 30, kRed, 0)) << flipped;
        EXPECT_TRUE(colorNear(sharp, 43, 43, shadow, 0)) << flipped;  // below right of the square
        EXPECT_TRUE(colorNear(sharp, 17, 17, kNone, 0)) << flipped;   // nothing above left
    }
    // A blurred shadow fades out: partial alpha beyond the offset edge.
    const QImage soft = paint(60, 60, false, [&](Canvas& c) {
        c.drawWithShadow(Shadow{shadow, QSizeF(0, 0), 6}, QRectF(20, 20, 20, 20),
                         [](Canvas& l) { l.rectFill(QRectF(20, 20, 20, 20), kRed); });
    });
    // With blur 6 and no offset, x 41 is just past the square's last column 39 and x 46 is further
    // out, so alpha must fall from one to the other.
    const int alphaNear = soft.pixelColor(41, 30).alpha();
    const int alphaFar = soft.pixelColor(46, 30).alpha();
    EXPECT_GT(alphaNear, alphaFar);
    EXPECT_GT(alphaNear, 20);
    EXPECT_LT(alphaNear, 255);
    EXPECT_TRUE(colorNear(soft, 30, 30, kRed, 0));

    // Text with a shadow attribute draws both.
    TextAttributes a;
    a.font = Fonts::boldSystem(30);
    a.color = kRed;
    a.shadow = Shadow{kBlue, QSizeF(0, -4), 0};
    const QImage text = paint(60, 60, false, [&](Canvas& c) { c.drawText(QStringLiteral("I"), QPointF(10, 10), a); });
    bool red = false, blue = false;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const QColor px = text.pixelColor(x, y);
            // Looks for at least one fully opaque pixel that is clearly red (the glyph) and one
            // that is clearly blue (its shadow, 4 down).
            red = red || (px.alpha() == 255 && px.red() > 240 && px.blue() < 15);
            blue = blue || (px.alpha() == 255 && px.blue() > 240 && px.red() < 15);
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
}

TEST(Paths, RoundedAndPartlyRoundedRectangles) {
    // Only the MinY corners rounded: in an unflipped view those are the bottom ones.
    const QImage out = paint(40, 40, false, [](Canvas& c) {
        // The MinY corners of an unflipped view are image row 39, so only the bottom corners are
        // empty.
        c.fillPath(Paths::roundedRect(QRectF(0, 0, 40, 40), 10, Paths::MinXMinY | Paths::MaxXMinY), kRed);
    });
    EXPECT_TRUE(colorNear(out, 0, 39, kNone, 0));
    EXPECT_TRUE(colorNear(out, 39, 39, kNone, 0));
    EXPECT_TRUE(colorNear(out, 0, 0, kRed, 0));
    EXPECT_TRUE(colorNear(out, 39, 0, kRed, 0));
    EXPECT_TRUE(colorNear(out, 20, 39, kRed, 0));

    // A 30 radius on a 20-high rectangle is held to 10. The corners are empty, the top middle is
    // filled, and the left end at row 10 is filled within a wide tolerance.
    const QImage all = paint(40, 20, false, [](Canvas& c) { c.fillPath(Paths::roundedRect(QRectF(0, 0, 40, 20), 30, 30), kRed); });
    // The radius is held to half the height: a capsule, still filled in the middle.
    EXPECT_TRUE(colorNear(all, 0, 0, kNone, 0));
    EXPECT_TRUE(colorNear(all, 20, 0, kRed, 0));
    EXPECT_TRUE(colorNear(all, 1, 10, kRed, 60));

    // The half-pixel inset centres the one-pixel line on columns and rows 0 and 19, leaving the
    // inside empty.
    const QImage stroked = paint(20, 20, false, [](Canvas& c) { c.strokePath(Paths::rect(QRectF(0.5, 0.5, 19, 19)), kBlue); });
    EXPECT_TRUE(colorNear(stroked, 0, 10, kBlue, 0));
    EXPECT_TRUE(colorNear(stroked, 10, 10, kNone, 0));
}

TEST(Canvas, CompositingOperationsAndOpacity) {
    const QColor white(255, 255, 255);
    // Fraction 0.5 over white.
    const QImage half = paint(10, 10, false, [&](Canvas& c) {
        c.rectFill(QRectF(0, 0, 10, 10), white);
        // Red at opacity 0.5 over white keeps red at 255 and halves green and blue to about 128.
        c.drawImage(solid(10, 10, kRed), QRectF(0, 0, 10, 10), QRectF(), CompositeOp::SourceOver, 0.5);
    });
    EXPECT_TRUE(colorNear(half, 5, 5, QColor(255, 128, 128), 2));

    // The rectangle fill replaces (a translucent colour leaves a translucent hole);
    // fillRect blends.
    const QColor glass(0, 0, 255, 128);
    const QImage copy = paint(10, 10, false, [&](Canvas& c) {
        c.rectFill(QRectF(0, 0, 10, 10), kRed);
        // rectFill replaces the pixels, so the result is the translucent blue itself with no red
        // left.
        c.rectFill(QRectF(0, 0, 10, 10), glass);
    });
    EXPECT_TRUE(colorNear(copy, 5, 5, glass, 2));
    const QImage over = paint(10, 10, false, [&](Canvas& c) {
        c.rectFill(QRectF(0, 0, 10, 10), kRed);
        // fillRect blends: blue at alpha 128 over red gives about 255 · (1 − 128/255) = 127 red
        // and 128 blue.
        c.fillRect(QRectF(0, 0, 10, 10), glass);
    });
    EXPECT_TRUE(colorNear(over, 5, 5, QColor(127, 0, 128), 2));

    // Source-atop paints only where something is already drawn.
    const QImage atop = paint(10, 10, false, [&](Canvas& c) {
        c.rectFill(QRectF(0, 0, 5, 10), kRed);
        // Source-atop turns the red left half blue and leaves the empty right half empty.
        c.drawImage(solid(10, 10, kBlue), QRectF(0, 0, 10, 10), QRectF(), CompositeOp::SourceAtop);
    });
    EXPECT_TRUE(colorNear(atop, 2, 5, kBlue, 0));
    EXPECT_TRUE(colorNear(atop, 7, 5, kNone, 0));
    // Destination-over slips underneath.
    const QImage under = paint(10, 10, false, [&](Canvas& c) {
        c.rectFill(QRectF(0, 0, 5, 10), kRed);
        // Destination-over keeps the existing red and puts blue only where nothing was drawn.
        c.drawImage(solid(10, 10, kBlue), QRectF(0, 0, 10, 10), QRectF(), CompositeOp::DestinationOver);
    });
    EXPECT_TRUE(colorNear(under, 2, 5, kRed, 0));
    EXPECT_TRUE(colorNear(under, 7, 5, kBlue, 0));
    EXPECT_EQ(toCompositionMode(CompositeOp::Copy), QPainter::CompositionMode_Source);
    EXPECT_EQ(toCompositionMode(CompositeOp::PlusLighter), QPainter::CompositionMode_Plus);

    // A frame stays inside the rectangle.
    const QImage framed = paint(10, 10, false, [&](Canvas& c) { c.frameRect(QRectF(0, 0, 10, 10), kRed); });
    EXPECT_TRUE(colorNear(framed, 0, 5, kRed, 0));
    EXPECT_TRUE(colorNear(framed, 9, 5, kRed, 0));
    EXPECT_TRUE(colorNear(framed, 5, 0, kRed, 0));
    EXPECT_TRUE(colorNear(framed, 5, 5, kNone, 0));
}

TEST(Fonts, SizesArePixelsOfTheDesign) {
    EXPECT_TRUE(Fonts::boldSystem(11).bold());
    EXPECT_EQ(Fonts::system(11).pixelSize(), 11);
    EXPECT_FALSE(Fonts::system(11).bold());
    // A size of 24.4 gives pixel size 24, and the family passed in is kept.
    const QFont serif = Fonts::sized(QFont(QStringLiteral("DejaVu Serif")), 24.4);
    EXPECT_EQ(serif.pixelSize(), 24);
    EXPECT_EQ(serif.family(), QStringLiteral("DejaVu Serif"));
}
