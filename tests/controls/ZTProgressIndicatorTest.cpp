/*
 * Checks ZTProgressIndicator's label text, fill painting and disabled look, and
 * ZTProTimeCodeView's time string, by rendering each widget onto white and sampling pixels. The
 * progress fixture registers a solid-colour image for each cap, the fill and the background, then
 * makes a 100 x 16 bar with range 0 to 100. Because each image has its own colour, a sampled pixel
 * tells which image covers that spot. hasDarkInk stands in for label text: any pixel darker than
 * grey 60 counts as ink.
 */
#include "tests/controls/ControlImages.h"
#include "controls/ZTProgressIndicator.h"
#include "controls/ZTProTimeCodeView.h"

#include <QWidget>

namespace {
// Four distinct colours, so a near() match names the image drawn at that point; not all are light,
// since qGray of kRight is 200*5/32 = 31.
const QColor kLeft(200, 0, 0), kRight(0, 0, 200), kFill(0, 160, 0), kBack(230, 230, 0);

// SetUp runs before each test, so every test starts from a fresh bar at range 0 to 100; caps are 6
// wide and fill and back 1 wide, all as tall as the bar.
class ProgressFixture : public ::testing::Test {
protected:
    void SetUp() override {
        images.add("progress_left", 6, 16, kLeft);
        images.add("progress_right", 6, 16, kRight);
        images.add("progress_fill", 1, 16, kFill);
        images.add("progress_back", 1, 16, kBack);
        bar = std::make_unique<ZTProgressIndicator>();
        bar->resize(100, 16);
        bar->setMinValue(0);
        bar->setMaxValue(100);
    }
    SolidImages images;
    std::unique_ptr<ZTProgressIndicator> bar;
};

// Scans every row of columns x0 up to but not including x1, and returns at the first pixel whose
// qGray is under 60, so it reports presence, not amount.
bool hasDarkInk(const QImage& img, int x0, int x1) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (qGray(img.pixel(x, y)) < 60) return true;
    return false;
}
}

TEST_F(ProgressFixture, LabelGivesPercentageAndItemCount) {
    struct Case {
        double value;
        int index, total;
        const char* label;
    };
    // Percentages round to the nearest whole number (42.4 to 42, 99.6 to 100), and "(i of n)"
    // appears only when the total is non-zero, so the last case shows just 0%.
    const Case cases[] = {
        {42.4, 0, 0, "42%"}, {42.4, 3, 7, "42% (3 of 7)"}, {99.6, 1, 1, "100% (1 of 1)"}, {0.0, 5, 0, "0%"},
    };
    for (const Case& c : cases) {
        bar->setDoubleValue(c.value);
        bar->setCurrentIndex(c.index);
        bar->setTotalCount(c.total);
        EXPECT_EQ(bar->labelText(), QString::fromUtf8(c.label)) << c.value << " " << c.index << "/" << c.total;
    }
    // The index of 5 is still stored even though a total of 0 keeps it out of the label.
    EXPECT_EQ(bar->currentIndex(), 5);
    EXPECT_EQ(bar->totalCount(), 0);
}

TEST_F(ProgressFixture, FillRunsFromTheLeftUpToTheValue) {
    // Bar between the caps: x 4 to 96; x 10 and x 85 stay clear of the centred label.
    struct Case {
        double value;
        QColor at10, at85;
    };
    // At 50 the fill ends near the bar's middle, so x 10 is filled while x 85 still shows the back
    // image; 250 lies past the maximum and fills like 100.
    const Case cases[] = {{0.0, kBack, kBack}, {50.0, kFill, kBack}, {100.0, kFill, kFill}, {250.0, kFill, kFill}};
    for (const Case& c : cases) {
        bar->setDoubleValue(c.value);
        const QImage img = renderOnWhite(*bar);
        EXPECT_TRUE(near(img, 10, 3, c.at10)) << c.value;
        EXPECT_TRUE(near(img, 85, 3, c.at85)) << c.value;
        // The caps are sampled on every pass, so no value may cover them with fill or back.
        EXPECT_TRUE(near(img, 2, 8, kLeft));
        EXPECT_TRUE(near(img, 97, 8, kRight));
    }
    // A value past the maximum must not paint over the right cap's neighbourhood.
    bar->setDoubleValue(250.0);
    EXPECT_TRUE(near(renderOnWhite(*bar), 97, 8, kRight));
}

TEST_F(ProgressFixture, DisabledBarIsHalfOpaqueAndUnlabelled) {
    bar->setDoubleValue(50.0);
    const QImage enabled = renderOnWhite(*bar);
    // Ink is looked for only in x 30 to 69, clear of the right cap whose blue is itself darker
    // than grey 60.
    EXPECT_TRUE(hasDarkInk(enabled, 30, 70));
    bar->setEnable(false);
    const QImage disabled = renderOnWhite(*bar);
    // Blends halfway with white, the colour a half-opaque image gives over the white render: kFill
    // (0,160,0) becomes (127,207,127).
    auto half = [](const QColor& c) {
        return QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
    };
    // A tolerance of 6 leaves room for rounding in the blend.
    EXPECT_TRUE(near(disabled, 10, 3, half(kFill), 6));
    EXPECT_TRUE(near(disabled, 85, 3, half(kBack), 6));
    EXPECT_TRUE(near(disabled, 2, 8, half(kLeft), 6));
    // Checks the whole width, caps included: the half-blended right cap (127,127,227) has grey
    // 142, so any dark pixel could only come from a label.
    EXPECT_FALSE(hasDarkInk(disabled, 0, 100));
}

TEST(ZTProTimeCodeView, DrawsItsStringCentredAndNothingWhenEmpty) {
    ZTProTimeCodeView view;
    // A new view starts with an all-zero time code rather than an empty string.
    EXPECT_EQ(view.currentTimeString(), QStringLiteral("00:00:00:00"));
    view.resize(120, 20);
    view.setTimeString(QStringLiteral("01:02:03:04"));
    EXPECT_EQ(view.currentTimeString(), QStringLiteral("01:02:03:04"));
    const QImage img = renderOnWhite(view);
    // Bounding box of every pixel darker than grey 200, starting from an empty box so right stays
    // -1 if nothing is drawn.
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 200) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "nothing drawn";
    // Centred means the blank margin left of the ink and the one right of it differ by at most 3
    // pixels.
    EXPECT_LE(std::abs(left - (img.width() - 1 - right)), 3);
    // Grey 0.45, not black.
    int darkest = 255;
    for (int x = left; x <= right; ++x)
        for (int y = top; y <= bottom; ++y) darkest = std::min(darkest, qGray(img.pixel(x, y)));
    // 0.45 of 255 is about 115; the tolerance of 25 allows for anti-aliased glyph edges.
    EXPECT_NEAR(darkest, 115, 25);
    // Vertically about the middle, a little above rather than below.
    EXPECT_LE((top + bottom) / 2.0, img.height() / 2.0 + 1.0);

    // An empty string must draw nothing at all: every pixel stays pure white, and ASSERT stops at
    // the first one that isn't.
    view.setTimeString(QString());
    const QImage empty = renderOnWhite(view);
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x) ASSERT_EQ(empty.pixel(x, y), qRgb(255, 255, 255));
}
