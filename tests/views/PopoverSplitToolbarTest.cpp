#include "platform/graphics/Animation.h"
#include "views/ZTProSplitView.h"
#include "controls/ZTProToolTipButton.h"
#include "views/ZTProToolTipWindow.h"
#include "views/ZTProToolbar.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {
QWidget* viewOf(int w, int h) {
    auto* v = new QWidget;
    v->resize(w, h);
    return v;
}

// A pop-over on the screen (no parent window) around a view of that size.
std::unique_ptr<ZTProToolTipWindow> popover(int w, int h, const QPoint& point, int side, double distance = 0) {
    return std::unique_ptr<ZTProToolTipWindow>(ZTProToolTipWindow::create(viewOf(w, h), point, nullptr, side, distance));
}
}

TEST(ZTProToolTipWindow, DefaultBubbleBelowAPointHangsFromIt) {
    auto w = popover(100, 40, QPoint(500, 300), 1);
    ASSERT_TRUE(w);
    // 2 + 2 of margin, 16 of arrow; the top edge (the arrow's tip) at the point, centred.
    EXPECT_EQ(w->geometry(), QRect(448, 300, 104, 60));
    EXPECT_EQ(w->viewFrame(), QRectF(2, 2, 100, 40));  // bottom-up: the arrow's room is above the view
    EXPECT_EQ(w->heldView()->geometry(), QRect(2, 18, 100, 40));
}

TEST(ZTProToolTipWindow, NullViewGivesNoWindow) {
    EXPECT_EQ(ZTProToolTipWindow::create(nullptr, QPoint(1, 1)), nullptr);
}

TEST(ZTProToolTipWindow, PlacementTableAcrossSides) {
    // View 100 × 40, margin 2: W = 104, H = 44 (+16 along the arrow's axis); inset = 10 + 8.
    struct Case {
        int side;
        QRect expected;
    } cases[] = {
        {0, QRect(500 - 120, 300 - 22, 120, 44)},  // left, centred
        {2, QRect(500, 300 - 22, 120, 44)},        // right
        {3, QRect(500 - 52, 300 - 60, 104, 60)},   // above
        {4, QRect(500 - 120, 300 + 18 - 44, 120, 44)},  // left, extending upwards
        {5, QRect(500 - 120, 300 - 18, 120, 44)},       // left, extending downwards
        {11, QRect(500 - 18, 300, 104, 60)},            // below, extending rightwards
        {10, QRect(500 - 104 + 18, 300, 104, 60)},      // below, extending leftwards
        {9, QRect(500 - 18, 300 - 60, 104, 60)},        // above, extending rightwards
    };
    for (const Case& c : cases) {
        auto w = popover(100, 40, QPoint(500, 300), c.side);
        EXPECT_EQ(w->geometry(), c.expected) << "side " << c.side;
    }
    // The distance keeps the tip away from the point.
    EXPECT_EQ(popover(100, 40, QPoint(500, 300), 1, 5)->geometry().top(), 305);
}

TEST(ZTProToolTipWindow, SettersClampToTheirLimits) {
    auto w = popover(100, 40, QPoint(500, 300), 1);
    w->setBorderWidth(10);
    EXPECT_EQ(w->borderWidth(), 2.0);  // the view margin
    w->setCornerRadius(100);
    EXPECT_EQ(w->cornerRadius(), ((40 + 4) - 20) / 2.0);
    w->setCornerRadius(-3);
    EXPECT_EQ(w->cornerRadius(), 0.0);
    const QRect before = w->geometry();
    w->setHasArrow(0);
    EXPECT_EQ(w->geometry(), before);  // the room for the arrow stays
    // Without the arrow the outline is the plain rounded box.
    EXPECT_EQ(w->backgroundPath().boundingRect(), QRectF(0, 0, 104, 44));
}

TEST(ZTProToolTipWindow, SquareCornerBesideTheArrowStartsTheArrowAtTheCorner) {
    auto w = popover(100, 40, QPoint(500, 300), 11);
    w->setDrawsRoundCornerBesideArrow(0);
    const QPainterPath path = w->backgroundPath();
    ASSERT_GE(path.elementCount(), 3);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(0, 44));  // the top-left corner itself
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(w->arrowBaseWidth() / 2, 44 + 16));  // straight to the tip
}

TEST(ZTProToolTipWindow, AutomaticSideNearTheScreensBottom) {
    const QRectF screen(0, 0, 1000, 800);
    const QSizeF view(100, 40);
    // Room below: below.
    EXPECT_EQ(ZTProToolTipWindow::bestSideForAutomaticPosition(view, 2, 16, 0, 18, {500, 300}, screen, {0, 0, 1000, 2000}), 1);
    // No room below but to the right: right; a centred window reaching below the
    // parent window's bottom takes the upward variant.
    EXPECT_EQ(ZTProToolTipWindow::bestSideForAutomaticPosition(view, 2, 16, 0, 18, {100, 790}, screen, {0, 0, 1000, 2000}), 2);
    EXPECT_EQ(ZTProToolTipWindow::bestSideForAutomaticPosition(view, 2, 16, 0, 18, {100, 790}, screen, {0, 500, 600, 295}), 6);
    // A point left of the parent window's left edge less half the width: extending rightwards.
    EXPECT_EQ(ZTProToolTipWindow::bestSideForAutomaticPosition(view, 2, 16, 0, 18, {40, 300}, screen, {20, 0, 900, 2000}), 11);
}

TEST(ZTProSplitView, SecondPaneTakesEveryChangeAndNeverGoesNegative) {
    EXPECT_EQ(ZTProSplitView::paneSizes(800, 200), std::make_pair(200, 592));
    EXPECT_EQ(ZTProSplitView::paneSizes(250, 245), std::make_pair(242, 0));  // the first gives way, B is 0
    EXPECT_EQ(ZTProSplitView::paneSizes(5, 100), std::make_pair(0, 0));

    ZTProSplitView split(Qt::Horizontal);
    split.addWidget(new QWidget);
    split.addWidget(new QWidget);
    split.resize(800, 400);
    split.show();
    split.setSplitPosition(200);
    EXPECT_EQ(split.sizes(), (QList<int>{200, 592}));
    split.resize(1000, 400);
    EXPECT_EQ(split.sizes(), (QList<int>{200, 792}));  // the window's growth goes to B only
    split.resize(700, 400);
    EXPECT_EQ(split.sizes(), (QList<int>{200, 492}));
}

TEST(ZTProSplitView, DividerDragsStopAtTheLimitsAndCollapseOnlyWhenAllowed) {
    ZTProSplitView split(Qt::Horizontal);
    split.setMinCoordinateLimit(185);
    split.setMaxCoordinateLimit(300);
    EXPECT_EQ(split.constrainedPosition(400), 300);
    EXPECT_EQ(split.constrainedPosition(100), 185);
    EXPECT_EQ(split.constrainedPosition(20), 185);  // no collapsing without the owner's consent
    split.canCollapseFirstPane = [] { return true; };
    EXPECT_EQ(split.constrainedPosition(20), 0);
    EXPECT_EQ(split.constrainedPosition(100), 185);
}

TEST(ZTProToolbar, ButtonsSitTenApartEightAboveTheBottom) {
    ManualAnimationClock clock;
    AnimationClock::setCurrent(&clock);
    {
        ZTProToolbar bar;
        bar.resize(400, 38);
        QList<ZTProToolTipButton*> buttons;
        for (const char* t : {"A", "B", "C"}) {
            auto* b = new ZTProToolTipButton;
            b->setFixedSize(22, 22);
            b->setTitle(QString::fromLatin1(t));
            buttons << b;
            bar.addToolbar(b);
        }
        clock.advance(1000);
        EXPECT_EQ(buttons[0]->pos(), QPoint(10, 8));
        EXPECT_EQ(buttons[1]->pos(), QPoint(42, 8));
        EXPECT_EQ(buttons[2]->pos(), QPoint(74, 8));

        bar.disableButton(QStringLiteral("B"));
        EXPECT_TRUE(buttons[0]->isEnabled());
        EXPECT_FALSE(buttons[1]->isEnabled());
        bar.disableButton(QString());  // changes nothing
        EXPECT_FALSE(buttons[1]->isEnabled());
        bar.disableButton(QStringLiteral("nobody"));  // enables every button
        for (auto* b : buttons) EXPECT_TRUE(b->isEnabled());
    }
    AnimationClock::setCurrent(nullptr);
}

TEST(ZTProToolbar, ButtonsSlideToTheirPlaces) {
    ManualAnimationClock clock;
    AnimationClock::setCurrent(&clock);
    {
        ZTProToolbar bar;
        bar.resize(400, 38);
        auto* b = new ZTProToolTipButton;
        b->setFixedSize(22, 22);
        b->move(0, 0);
        bar.addToolbar(b);
        clock.advance(100);
        EXPECT_NE(b->pos(), QPoint(10, 8));  // still on its way
        clock.advance(1000);
        EXPECT_EQ(b->pos(), QPoint(10, 8));
    }
    AnimationClock::setCurrent(nullptr);
}
