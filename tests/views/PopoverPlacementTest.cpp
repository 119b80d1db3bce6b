// The pop-over as a top-level window and, where top-level windows cannot place
// themselves, as a child widget of its parent window: the same side, drawing and
// place, kept inside the parent.
#include "platform/graphics/Animation.h"
#include "tests/views/ViewTestSupport.h"
#include "views/ZTProToolTipWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Sets how pop-overs are made for the life of the object.
class PlacementMode {
public:
    explicit PlacementMode(bool asChild) { ZTProToolTipWindow::setTopLevelsCanPlaceThemselves(!asChild); }
    ~PlacementMode() { ZTProToolTipWindow::setTopLevelsCanPlaceThemselves(std::nullopt); }
};

QWidget* viewOf(int w, int h) {
    auto* v = new QWidget;
    v->resize(w, h);
    return v;
}

// A parent window covering the screen's work area, shown.
std::unique_ptr<QWidget> screenWideParent() {
    auto parent = std::make_unique<QWidget>();
    parent->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    parent->show();
    return parent;
}

const char* modeName(bool asChild) { return asChild ? "child widget" : "top-level window"; }
}

TEST(PopoverPlacement, WaylandMakesChildWidgetsOtherPlatformsWindows) {
    // The offscreen platform places its windows.
    EXPECT_TRUE(ZTProToolTipWindow::topLevelsCanPlaceThemselves());
    QWidget parent;
    parent.resize(400, 300);
    for (const bool asChild : {false, true}) {
        SCOPED_TRACE(modeName(asChild));
        PlacementMode mode(asChild);
        std::unique_ptr<ZTProToolTipWindow> pop(ZTProToolTipWindow::create(viewOf(100, 40), {200, 100}, &parent, 1));
        ASSERT_TRUE(pop);
        EXPECT_EQ(pop->isChildOfParentWindow(), asChild);
        EXPECT_EQ(pop->isWindow(), !asChild);
        EXPECT_EQ(pop->parentWidget(), &parent);
        // Without a parent window there is nothing to be a child of: a window either way.
        std::unique_ptr<ZTProToolTipWindow> alone(ZTProToolTipWindow::create(viewOf(100, 40), {200, 100}));
        EXPECT_FALSE(alone->isChildOfParentWindow());
        EXPECT_TRUE(alone->isWindow());
    }
}

TEST(PopoverPlacement, SideAndPlaceAtEachEdgeOfTheScreenInBothModes) {
    // View 100 × 40 with the default look: W 104, H 44, arrow 16, inset 10 + 8.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int W = area.width(), H = area.height();
    struct Case {
        const char* where;
        QPoint point;   // in the parent window, which covers the work area
        int side;
        QRect placed;   // where the rules put it, in the parent's coordinates
        QRect inside;   // a child widget's place, kept inside the parent
    } cases[] = {
        {"middle", {W / 2, H / 2}, 1, {W / 2 - 52, H / 2, 104, 60}, {W / 2 - 52, H / 2, 104, 60}},
        {"top edge", {W / 2, 10}, 1, {W / 2 - 52, 10, 104, 60}, {W / 2 - 52, 10, 104, 60}},
        {"bottom edge", {W / 2, H - 10}, 6, {W / 2, H - 36, 120, 44}, {W / 2, H - 44, 120, 44}},
        {"left edge", {10, H / 2}, 11, {-8, H / 2, 104, 60}, {0, H / 2, 104, 60}},
        {"right edge", {W - 10, H / 2}, 10, {W - 96, H / 2, 104, 60}, {W - 104, H / 2, 104, 60}},
        {"bottom right corner", {W - 10, H - 10}, 4, {W - 130, H - 36, 120, 44}, {W - 130, H - 44, 120, 44}},
        {"bottom left corner", {10, H - 10}, 6, {10, H - 36, 120, 44}, {10, H - 44, 120, 44}},
        {"top left corner", {10, 10}, 11, {-8, 10, 104, 60}, {0, 10, 104, 60}},
    };
    for (const bool asChild : {false, true}) {
        PlacementMode mode(asChild);
        auto parent = screenWideParent();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(modeName(asChild)) + ", " + c.where);
            std::unique_ptr<ZTProToolTipWindow> pop(
                ZTProToolTipWindow::create(viewOf(100, 40), c.point, parent.get(), 12));
            ASSERT_TRUE(pop);
            EXPECT_EQ(pop->side(), c.side);
            if (asChild) {
                EXPECT_EQ(pop->geometry(), c.inside);
                EXPECT_TRUE(QRect(QPoint(0, 0), parent->size()).contains(pop->geometry()));
            } else {
                EXPECT_EQ(pop->geometry(), c.placed.translated(parent->mapToGlobal(QPoint(0, 0))));
            }
        }
    }
}

TEST(PopoverPlacement, ChildWidgetIsPlacedInTheParentsCoordinates) {
    // A parent window away from the screen's corner: the child's place does not
    // depend on where the parent window is.
    PlacementMode mode(true);
    QWidget parent;
    parent.setGeometry(150, 120, 500, 400);
    parent.show();
    struct Case {
        int side;
        QPoint point;
        QRect expected;
    } cases[] = {
        {1, {250, 100}, {198, 100, 104, 60}},   // below, centred
        {3, {250, 100}, {198, 40, 104, 60}},    // above
        {0, {250, 100}, {130, 78, 120, 44}},    // left
        {2, {250, 100}, {250, 78, 120, 44}},    // right
        {2, {480, 100}, {380, 78, 120, 44}},    // pushed back from the right edge
        {3, {250, 20}, {198, 0, 104, 60}},      // pushed down from the top edge
        {1, {250, 390}, {198, 340, 104, 60}},   // pushed up from the bottom edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        std::unique_ptr<ZTProToolTipWindow> pop(ZTProToolTipWindow::create(viewOf(100, 40), c.point, &parent, c.side));
        EXPECT_EQ(pop->geometry(), c.expected);
        // The held view keeps its place in the bubble.
        EXPECT_EQ(pop->heldView()->size(), QSize(100, 40));
    }
}

TEST(PopoverPlacement, ChildWidgetDrawsTheSameBubbleWithItsArrowOnTheSameSide) {
    // An opaque red bubble with a white border over a green parent; probes in the
    // bubble's own coordinates, taken from the top-level window's picture and from
    // the parent's picture where the child sits.
    const QColor red(255, 0, 0), green(0, 160, 0), white(255, 255, 255);
    struct Case {
        int side;
        Probe probes[4];
    } cases[] = {
        // Below the point (arrow on the top edge): the arrow's inside just under its tip,
        // the room beside the arrow is the ground, the body and the border.
        {1, {{52, 8, red}, {10, 5, green}, {52, 40, red}, {52, 59, white}}},
        // Above (arrow on the bottom edge).
        {3, {{52, 52, red}, {10, 55, green}, {52, 20, red}, {52, 0, white}}},
        // Left of the point (arrow on the right edge).
        {0, {{112, 22, red}, {115, 5, green}, {50, 22, red}, {0, 22, white}}},
        // Right of the point (arrow on the left edge).
        {2, {{8, 22, red}, {5, 5, green}, {70, 22, red}, {119, 22, white}}},
    };
    for (const bool asChild : {false, true}) {
        PlacementMode mode(asChild);
        QWidget parent;
        parent.setGeometry(100, 100, 500, 400);
        parent.setAutoFillBackground(true);
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, green);
        parent.setPalette(pal);
        parent.show();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(modeName(asChild)) + ", side " + std::to_string(c.side));
            std::unique_ptr<ZTProToolTipWindow> pop(
                ZTProToolTipWindow::create(viewOf(100, 40), {250, 200}, &parent, c.side));
            pop->setBackgroundColor(red);
            pop->show();
            QImage img;
            QPoint origin;
            if (asChild) {
                img = renderOnWhite(parent);
                origin = pop->pos();
            } else {
                img = QImage(pop->size(), QImage::Format_RGB32);
                img.fill(green);
                pop->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
            }
            EXPECT_EQ(pop->side(), c.side);
            for (const Probe& p : c.probes) EXPECT_TRUE(near(img, origin.x() + p.x, origin.y() + p.y, p.colour));
        }
    }
}

TEST(PopoverPlacement, ChildWidgetFadesThroughAnEffect) {
    ManualAnimationClock clock;
    AnimationClock::setCurrent(&clock);
    {
        PlacementMode mode(true);
        QWidget parent;
        parent.resize(400, 300);
        parent.show();
        QPointer<ZTProToolTipWindow> pop(ZTProToolTipWindow::create(viewOf(100, 40), {200, 100}, &parent, 1));
        pop->fadeIn();
        EXPECT_TRUE(pop->isVisible());
        EXPECT_DOUBLE_EQ(pop->fadeOpacity(), 0.0);
        clock.advance(1000);
        EXPECT_DOUBLE_EQ(pop->fadeOpacity(), 1.0);
        EXPECT_DOUBLE_EQ(parent.windowOpacity(), 1.0);  // the parent window is left alone
        pop->fadeOut();
        clock.advance(100);
        ASSERT_TRUE(pop);
        EXPECT_GT(pop->fadeOpacity(), 0.0);
        EXPECT_LT(pop->fadeOpacity(), 1.0);
        clock.advance(1000);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(pop) << "closed and deleted at the end of the fade";
    }
    AnimationClock::setCurrent(nullptr);
}

TEST(PopoverPlacement, BadInputInBothModes) {
    for (const bool asChild : {false, true}) {
        SCOPED_TRACE(modeName(asChild));
        PlacementMode mode(asChild);
        // A view of no size: the bubble is margins and the arrow's room.
        {
            QWidget parent;
            parent.resize(400, 300);
            std::unique_ptr<ZTProToolTipWindow> pop(ZTProToolTipWindow::create(viewOf(0, 0), {200, 100}, &parent, 12));
            ASSERT_TRUE(pop);
            EXPECT_EQ(pop->size(), QSize(4, 20));
            pop->setCornerRadius(8);
            EXPECT_EQ(pop->cornerRadius(), 0.0);
            (void)renderOnWhite(*pop);
        }
        // A parent smaller than the bubble: a child widget starts at its top left corner.
        {
            QWidget parent;
            parent.resize(50, 30);
            std::unique_ptr<ZTProToolTipWindow> pop(ZTProToolTipWindow::create(viewOf(100, 40), {25, 15}, &parent, 1));
            if (asChild) EXPECT_EQ(pop->pos(), QPoint(0, 0));
            EXPECT_EQ(pop->size(), QSize(104, 60));
        }
        // A closed parent: nothing shows inside it, and the pop-over goes with it.
        {
            auto parent = std::make_unique<QWidget>();
            parent->resize(400, 300);
            parent->show();
            parent->close();
            QPointer<ZTProToolTipWindow> pop(ZTProToolTipWindow::create(viewOf(100, 40), {200, 100}, parent.get(), 2));
            ASSERT_TRUE(pop);
            pop->fadeIn();
            if (asChild) EXPECT_FALSE(pop->isVisible());
            parent.reset();
            EXPECT_FALSE(pop);
        }
    }
}
