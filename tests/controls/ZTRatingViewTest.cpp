/*
 * Checks ZTRatingView's drawing, mouse handling, clamping and change signal. Star and dot images
 * are solid colours, so sampling x = i * 21 + 8 in strip i shows whether position i draws a star,
 * a dot or nothing. Strip 0 is left empty, so positions 1 to 5 cover x 21 to 125 of the 130-wide
 * view. Input sends mouse clicks and drags, and a counter on ratingChanged shows which changes are
 * announced.
 */
#include "tests/controls/ControlImages.h"
#include "tests/controls/Input.h"
#include "controls/ZTRatingView.h"


#include <gtest/gtest.h>

namespace {
const QColor kStar(200, 0, 0), kDot(0, 0, 200), kWhite(255, 255, 255);

// 16-point stars (pitch 21) and dots, each a solid colour; the view is 130 x 16.
class RatingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        images.add(QStringLiteral("rating_star"), 16, 16, kStar);
        images.add(QStringLiteral("rating_dot"), 16, 16, kDot);
        view = std::make_unique<ZTRatingView>();
        view->resize(130, 16);
    }
    // What position i (1-based) shows: star, dot or nothing.
    QColor at(const QImage& img, int i) { return img.pixelColor(i * 21 + 8, 8); }
    SolidImages images;
    std::unique_ptr<ZTRatingView> view;
};
}  // namespace

// A new view rates 1 out of 5, so it shows one star followed by four dots.
TEST_F(RatingFixture, NewViewShowsOneStarAndFourDotsFromOnePitchIn) {
    EXPECT_EQ(view->rating(), 1);
    EXPECT_EQ(view->maximumRating(), 5);
    const QImage img = renderOnWhite(*view);
    EXPECT_TRUE(near(img, 8, 8, kWhite));  // the first strip stays empty
    EXPECT_TRUE(near(img, 21 + 8, 8, kStar));
    for (int i = 2; i <= 5; ++i) EXPECT_TRUE(near(img, i * 21 + 8, 8, kDot)) << i;
    // x 128 lies past the fifth strip, which ends at 125, so nothing is drawn there.
    EXPECT_TRUE(near(img, 6 * 21 + 2, 8, kWhite));
}

TEST_F(RatingFixture, ClicksAndDragsSetTheStarUnderThePointer) {
    struct Case {
        int x, rating;
    };
    // The expected ratings equal x divided by the 21-point pitch, rounded down and capped at 5: x
    // 40 gives 1, x 84 gives 4, x 0 and x 10 fall in the empty strip and give 0, and x 129 gives
    // 6, capped to 5.
    for (const Case& c : {Case{40, 1}, Case{84, 4}, Case{0, 0}, Case{10, 0}, Case{105, 5}, Case{129, 5}}) {
        Input::click(view.get(), QPoint(c.x, 8));
        EXPECT_EQ(view->rating(), c.rating) << c.x;
    }
    // Drag from the fourth star to the left edge: no stars, dots only.
    Input::press(view.get(), QPoint(84, 8));
    Input::drag(view.get(), QPoint(0, 8));
    EXPECT_EQ(view->rating(), 0);
    const QImage img = renderOnWhite(*view);
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(near(img, i * 21 + 8, 8, kDot)) << i;
}

// Ratings are kept within 0 to the maximum, and lowering the maximum pulls the current rating down
// to it.
TEST_F(RatingFixture, ValuesOutOfRangeAreKeptInside) {
    view->setRating(9);
    EXPECT_EQ(view->rating(), 5);
    view->setRating(-3);
    EXPECT_EQ(view->rating(), 0);
    view->setRating(4);
    view->setMaximumRating(2);
    EXPECT_EQ(view->rating(), 2);
    view->setMaximumRating(-1);
    EXPECT_EQ(view->rating(), 0);
    const QImage img = renderOnWhite(*view);
    // With the maximum at 0, position 1 shows neither a star nor a dot.
    EXPECT_TRUE(near(img, 21 + 8, 8, kWhite));
    view->setMaximumRating(5);
    view->setRating(3);
    // Without dots, positions above the rating are left blank instead of dotted.
    view->setDrawDots(false);
    const QImage noDots = renderOnWhite(*view);
    EXPECT_TRUE(near(noDots, 3 * 21 + 8, 8, kStar));
    EXPECT_TRUE(near(noDots, 4 * 21 + 8, 8, kWhite));
}

// Clicks at x 70 and 72 both fall in strip 3, so only the first is a change; the right-button
// click at 110 would mean 5, yet the counts show it changes nothing.
TEST_F(RatingFixture, UserChangesAreAnnouncedOnce) {
    int changes = 0, last = -1;
    QObject::connect(view.get(), &ZTRatingView::ratingChanged, [&](int r) { ++changes, last = r; });
    Input::click(view.get(), QPoint(70, 8));
    Input::click(view.get(), QPoint(72, 8));
    Input::click(view.get(), QPoint(110, 8), Qt::RightButton);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(last, 3);
    view->setRating(5);  // the owner's own change is not announced back to it
    EXPECT_EQ(changes, 1);
}
