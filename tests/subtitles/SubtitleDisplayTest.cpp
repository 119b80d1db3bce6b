#include "subtitles/SubtitleDisplay.h"

#include "subtitles/SubtitleAttributes.h"
#include "platform/graphics/Text.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

namespace {

Value attributes(double size, TextAlignment alignment = TextAlignment::Center,
                 std::optional<Shadow> shadow = std::nullopt, QColor color = Qt::white) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(size));
    ParagraphStyle style;
    style.alignment = alignment;
    return SubtitleAttributes::make(font, color, shadow, style);
}

double fontSizeOf(const Value& attributes) {
    return SubtitleAttributes::fontSize(*SubtitleAttributes::font(attributes));
}

// Bounds of the pixels whose alpha reaches `minAlpha`; empty when there are none.
QRect inkBounds(const QImage& image, int minAlpha = 1) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= minAlpha) r |= QRect(x, y, 1, 1);
    return r;
}

// Bounds of the opaque bright pixels: the white text itself, not its dark shadow.
QRect brightBounds(const QImage& image) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255 && qGray(image.pixel(x, y)) > 200) r |= QRect(x, y, 1, 1);
    return r;
}

// Summed alpha of the pixels that are shadow only (dark), and the count of opaque
// text pixels (bright).
struct Coverage {
    long shadowAlpha = 0;
    long textPixels = 0;
};
Coverage coverage(const QImage& image) {
    Coverage c;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qGray(p) < 64) c.shadowAlpha += qAlpha(p);
            else if (qAlpha(p) == 255 && qGray(p) > 200) ++c.textPixels;
        }
    return c;
}

SubtitleDisplay display(QSizeF size, const Value& attrs, const QString& text, float margin = 10,
                        SubtitleDisplay::Build build = SubtitleDisplay::Build::Application) {
    SubtitleDisplay d(size, build);
    d.setMargin(margin);
    d.setFontAttributes(attrs);
    d.setDisplayString(text);
    return d;
}

}  // namespace

TEST(SubtitleDisplay, FontFollowsTheDisplaySizeWithinEachPlacesBounds) {
    // The font starts at 13 points so a rescale to any listed size shows.
    struct Case {
        QSizeF size;
        double adjusted, liveResize, conversionLiveResize, unbounded;
    } cases[] = {
        {{640, 480}, 24, 24, 24, 24},
        {{1280, 960}, 48, 48, 48, 48},
        {{2560, 1920}, 70, 96, 70, 96},
        {{200, 150}, 13, 13, 13, 7.5},  // 7.5 is below the lower bound
        {{1280, 480}, 36, 36, 36, 36},  // width and height ratios are averaged
    };
    for (const Case& c : cases) {
        const QString what = QStringLiteral("%1 x %2").arg(c.size.width()).arg(c.size.height());
        EXPECT_FLOAT_EQ(SubtitleDisplay::scaledFontSize(c.size, 24), float(c.unbounded)) << what.toStdString();

        SubtitleDisplay d(c.size);
        d.setDefaultFontSize(24);
        d.setFontAttributes(attributes(13));
        d.adjustFontSize();
        EXPECT_FLOAT_EQ(fontSizeOf(d.fontAttributes()), c.adjusted) << what.toStdString();

        d.setFontAttributes(attributes(13));
        EXPECT_TRUE(d.inLiveResize());
        EXPECT_FLOAT_EQ(fontSizeOf(d.fontAttributes()), c.liveResize) << what.toStdString();

        SubtitleDisplay conversion(c.size, SubtitleDisplay::Build::Conversion);
        conversion.setDefaultFontSize(24);
        conversion.setFontAttributes(attributes(13));
        EXPECT_TRUE(conversion.inLiveResize());
        EXPECT_FLOAT_EQ(fontSizeOf(conversion.fontAttributes()), c.conversionLiveResize) << what.toStdString();

        d.setFontAttributes(attributes(13));
        d.rescaleFont(false, false);
        EXPECT_FLOAT_EQ(fontSizeOf(d.fontAttributes()), c.unbounded) << what.toStdString();
    }
}

TEST(SubtitleDisplay, RescaleWritesIntoTheOwnersDictionary) {
    SubtitleDisplay d(QSizeF(1280, 960));
    d.setDefaultFontSize(24);
    Value owned = attributes(24);
    d.setFontAttributes(owned);
    d.adjustFontSize();
    EXPECT_FLOAT_EQ(fontSizeOf(owned), 48);
    // Without a font there is nothing to rescale.
    Value noFont = Value::dict();
    d.setFontAttributes(noFont);
    d.adjustFontSize();
    EXPECT_TRUE(noFont.isEmpty());
}

TEST(SubtitleDisplay, LineCountAndTextRectangle) {
    struct Case {
        double textWidth, width;
        int lines;
    } cases[] = {
        {960, 600, 2}, {1000, 600, 2}, {1200, 600, 2}, {1176, 600, 3},
        {600, 600, 1}, {300, 600, 1}, {1800, 600, 3}, {1801, 600, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubtitleDisplay::lineCount(c.textWidth, c.width), c.lines) << c.textWidth << " in " << c.width;

    // Margin 10, one line 30 high, a view 400 high: the text runs from 360 to 400.
    EXPECT_EQ(SubtitleDisplay::textRect(QRectF(5, 77, 300, 400), 30, 1, 10), QRectF(5, 360, 300, 40));
    EXPECT_EQ(SubtitleDisplay::textRect(QRectF(0, 0, 300, 400), 30, 2, 10), QRectF(0, 330, 300, 70));
}

TEST(SubtitleDisplay, NothingShowsWithoutStringWhenHiddenOrWithoutRoom) {
    const Value attrs = attributes(20);
    SubtitleDisplay shown = display({320, 240}, attrs, QStringLiteral("Hello"));
    ASSERT_FALSE(inkBounds(shown.renderedImage()).isEmpty());

    SubtitleDisplay none = display({320, 240}, attrs, QString());
    EXPECT_TRUE(inkBounds(none.renderedImage()).isEmpty());

    SubtitleDisplay hidden = display({320, 240}, attrs, QStringLiteral("Hello"));
    hidden.setShowSubtitle(false);
    EXPECT_TRUE(inkBounds(hidden.renderedImage()).isEmpty());

    // Less than a point wide: no line count can be made, nothing is drawn.
    QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        shown.drawStringInRect(p, QRectF(0, 0, 0.5, 240));
    }
    EXPECT_TRUE(inkBounds(image).isEmpty());
    EXPECT_TRUE(SubtitleDisplay(QSizeF()).renderedImage().isNull());
}

TEST(SubtitleDisplay, TextSitsTheMarginAboveTheBottomAlignedAsTheStyleSays) {
    struct Case {
        TextAlignment alignment;
        double expectedCentre;  // of the ink, horizontally; < 0: check the edge instead
    } cases[] = {{TextAlignment::Center, 160}, {TextAlignment::Left, -1}, {TextAlignment::Right, -2}};
    for (const Case& c : cases) {
        const QRect ink = inkBounds(display({320, 240}, attributes(20, c.alignment), QStringLiteral("Hello"), 30)
                                        .renderedImage());
        ASSERT_FALSE(ink.isEmpty());
        // One line of text, its line box ending 30 above the bottom.
        EXPECT_LE(ink.bottom(), 240 - 30);
        EXPECT_GE(ink.top(), 240 - 30 - 25);
        if (c.expectedCentre >= 0) {
            EXPECT_NEAR(ink.center().x(), c.expectedCentre, 3);
        } else if (c.expectedCentre == -1) {
            EXPECT_LE(ink.left(), 3);
        } else {
            EXPECT_GE(ink.right(), 316);
        }
    }
}

TEST(SubtitleDisplay, LongTextWrapsWithinTheWidthAndGrowsUpwards) {
    const Value attrs = attributes(20);
    const QString longText = QStringLiteral("A subtitle far too long for one line of this small picture");
    TextAttributes measure;
    measure.font = Fonts::sized(*SubtitleAttributes::font(attrs), 20);
    ASSERT_GT(textSize(longText, measure).width(), 320);
    const qreal lineHeight = Fonts::lineHeight(measure.font);

    const QRect one = inkBounds(display({320, 240}, attrs, QStringLiteral("A subtitle")).renderedImage());
    const QRect wrapped = inkBounds(display({320, 240}, attrs, longText).renderedImage());
    ASSERT_FALSE(wrapped.isEmpty());
    EXPECT_GE(wrapped.left(), 0);
    EXPECT_LE(wrapped.right(), 319);
    EXPECT_LE(wrapped.bottom(), 230);
    EXPECT_GT(wrapped.height(), one.height() + lineHeight * 0.8);
    // Lines of a text with its own line breaks stack the same way.
    const QRect twoLines = inkBounds(display({320, 240}, attrs, QStringLiteral("One\nTwo")).renderedImage());
    EXPECT_GT(twoLines.height(), one.height() + lineHeight * 0.8);
    EXPECT_LE(twoLines.bottom(), 230);
}

// A cue of a megabyte (a damaged or made-up subtitle file) shows the lines of its
// beginning that fit, as a cue cut far shorter does: what lies beyond the display's
// room is neither drawn nor laid out on every paint.
TEST(SubtitleDisplay, ACueLongerThanTheDisplayShowsTheLinesOfItsBeginningThatFit) {
    const Value attrs = attributes(20);
    QString huge;
    for (int n = 1; huge.size() < 1000000; ++n) huge += QString::number(n) + (n % 97 ? QStringLiteral(" ") : QStringLiteral("\n"));
    const QImage all = display({320, 240}, attrs, huge).renderedImage();
    const QImage beginning = display({320, 240}, attrs, huge.left(20000)).renderedImage();
    EXPECT_TRUE(all == beginning);
    const QRect ink = inkBounds(all);
    // The display is filled from its top (less than a line is left) down to the margin.
    EXPECT_LE(ink.top(), 30);
    EXPECT_GE(ink.bottom(), 200);
    EXPECT_LE(ink.bottom(), 235);
    // A cue that fits is drawn whole, as before.
    const QRect few = inkBounds(display({320, 240}, attrs, huge.left(30)).renderedImage());
    EXPECT_GT(few.top(), 150);
}

TEST(SubtitleDisplay, HeavyShadowBelowRightExceptWhileResizing) {
    Shadow shadow;
    shadow.color = Qt::black;
    shadow.offset = QSizeF(3, -3);
    shadow.blurRadius = 2;
    const Value attrs = attributes(24, TextAlignment::Center, shadow);

    SubtitleDisplay d = display({320, 240}, attrs, QStringLiteral("Shadow"));
    const QImage full = d.renderedImage();
    d.setResizing(true);
    const QImage cheap = d.renderedImage();

    const QRect text = brightBounds(full);
    const QRect withShadow = inkBounds(full);
    // The shadow falls below and to the right of the glyphs (y runs down here).
    EXPECT_GE(withShadow.bottom(), text.bottom() + 3);
    EXPECT_GE(withShadow.right(), text.right() + 3);

    // Seven passes lay the shadow down much darker than the single pass of a resize.
    const Coverage heavy = coverage(full), light = coverage(cheap);
    EXPECT_GT(light.shadowAlpha, 0);
    EXPECT_GT(heavy.shadowAlpha, light.shadowAlpha * 3 / 2);
}

TEST(SubtitleDisplay, ConversionBuildDrawsAFilledOutline) {
    const Value attrs = attributes(40);
    const Coverage app = coverage(display({640, 480}, attrs, QStringLiteral("Outline")).renderedImage());
    const Coverage conversion = coverage(display({640, 480}, attrs, QStringLiteral("Outline"), 10,
                                                 SubtitleDisplay::Build::Conversion)
                                             .renderedImage());
    EXPECT_GT(app.textPixels, 0);
    EXPECT_GT(conversion.textPixels, app.textPixels);
}
