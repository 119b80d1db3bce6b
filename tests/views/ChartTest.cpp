/*
 * Exercises the pie chart and bar graph views through their getters, hit tests, rendering and
 * synthetic mouse clicks. The pie tests check how values become angular segments, how rotation and
 * selection move them, how modifier clicks change the selection set, and how empty, zero and NaN
 * values are handled. The bar graph tests check the ranges and marks derived from durations, the
 * pop-over that clicks open and that misses or new data close, and that its thumbnail arrives
 * asynchronously.
 */
#include "tests/views/ViewTestSupport.h"
#include "views/ZTCharts.h"
#include "views/ZTProToolTipWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cmath>

namespace {
// Sends a press and then a release at the same point straight to the widget, the release with no
// buttons held, so the widget sees a full click without a running event loop.
void click(QWidget* w, const QPointF& p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, mods);
    QCoreApplication::sendEvent(w, &release);
}
// A point at `angle` degrees (y down) and `radius` from the pie's centre (100, 100).
QPointF at(double angle, double radius) {
    // Converts degrees to radians; because y grows downward, increasing angles turn clockwise on
    // screen.
    const double a = angle * M_PI / 180;
    return QPointF(100 + radius * std::cos(a), 100 + radius * std::sin(a));
}
}

// Values 1, 1 and 2 sum to 4, giving sweeps of 90, 90 and 180 degrees from angle 0. Index 0 covers
// 0 to 90, index 1 covers 90 to 180 and index 2 covers 180 to 360, so the probes at 45, 135 and
// 270 hit each in turn. The point (2, 2) lies about 138 from the centre, outside the pie.
TEST(PieChart, SegmentsAndHits) {
    ZTPieChartView pie;
    pie.resize(200, 200);
    pie.setSegmentValuesArray({1, 1, 2});
    pie.setSegmentNamesArray({QStringLiteral("A"), QStringLiteral("B")});
    // There is a path for every value, even though there are fewer names than values.
    ASSERT_EQ(pie.segmentPathsArray().size(), 3u);
    EXPECT_EQ(pie.objectIndexForPoint(at(45, 40)), 0);
    EXPECT_EQ(pie.objectIndexForPoint(at(135, 40)), 1);
    EXPECT_EQ(pie.objectIndexForPoint(at(270, 40)), 2);
    EXPECT_EQ(pie.objectIndexForPoint(QPointF(2, 2)), -1);
    // More values than names: an empty label.
    EXPECT_EQ(pie.segmentTextsArray()[2].text, QString());
    // Rotation moves the first segment's start.
    pie.setRotationAmount(90);
    // A rotation of 90 degrees moves index 0 to span 90 to 180.
    EXPECT_EQ(pie.objectIndexForPoint(at(135, 40)), 0);
    pie.setRotationAmount(0);
    // A selected segment moves out along its middle angle by (5/sweep + 5/r).
    const QRectF before = pie.segmentPathsArray()[0].boundingRect();
    pie.setSelectionIndexes({0});
    const QRectF after = pie.segmentPathsArray()[0].boundingRect();
    // For segment 0 the sweep is 90 and the radius 80, so f = 0.0556 + 0.0625 = 0.118. The shift
    // along the 45-degree middle is about 56.6 times 0.118, roughly 6.7 points in both x and y.
    const double f = 5.0 / 90 + 5.0 / 80, shift = 80 * std::cos(M_PI / 4) * f;
    EXPECT_NEAR(after.x() - before.x(), shift, 0.5);
    EXPECT_NEAR(after.y() - before.y(), shift, 0.5);
    // Drawn blue when selected.
    const QImage img = renderOnWhite(pie);
    // The probe point follows the segment outward by the same shift.
    const QPointF inside = at(45, 40) + QPointF(shift, shift);
    EXPECT_TRUE(near(img, int(inside.x()), int(inside.y()), QColor(0, 0, 255), 3));
}

// An empty list and all-zero values both give no segments; a click selects nothing and the centre
// stays white.
TEST(PieChart, EmptyZeroAndPartialSums) {
    ZTPieChartView pie;
    pie.resize(200, 200);
    for (const std::vector<double>& values : {std::vector<double>{}, std::vector<double>{0, 0}}) {
        pie.setSegmentValuesArray(values);
        EXPECT_TRUE(pie.segmentPathsArray().empty());
        click(&pie, QPointF(100, 100));
        EXPECT_TRUE(pie.selectionIndexes().empty());
        EXPECT_TRUE(near(renderOnWhite(pie), 100, 100, QColor(255, 255, 255)));
    }
    // A sum below 1: a unit spans 360 degrees; half the circle stays empty.
    pie.setSegmentValuesArray({0.25, 0.25});
    // Values of 0.25 and 0.25 sum to 0.5, so they span 0 to 90 and 90 to 180, and 270 degrees
    // falls in the empty half.
    EXPECT_EQ(pie.objectIndexForPoint(at(45, 40)), 0);
    EXPECT_EQ(pie.objectIndexForPoint(at(270, 40)), -1);
    // A selected segment without sweep: no division by zero.
    pie.setSegmentValuesArray({0, 1, std::nan("")});
    pie.setSelectionIndexes({0, 2});
    for (const QPainterPath& p : pie.segmentPathsArray()) {
        EXPECT_TRUE(std::isfinite(p.boundingRect().x()));
        EXPECT_TRUE(std::isfinite(p.boundingRect().width()));
    }
    (void)renderOnWhite(pie);
    // At 10 by 10 the view is too small for a pie, and rendering with a selection must still
    // complete.
    pie.resize(10, 10);  // no room for a pie
    pie.setSelectionIndexes({1});
    (void)renderOnWhite(pie);
}

// Four equal values give quarter segments, with a probe in the middle of each. A plain click
// replaces the selection, Control toggles one index, and Shift extends from the selected index to
// the clicked one, here 1 to 3.
TEST(PieChart, ClicksWithModifiers) {
    ZTPieChartView pie;
    pie.resize(200, 200);
    pie.setSegmentValuesArray({1, 1, 1, 1});
    const QPointF seg[] = {at(45, 40), at(135, 40), at(225, 40), at(315, 40)};
    int notified = 0;
    QObject::connect(&pie, &ZTPieChartView::selectionIndexesChanged, [&] { ++notified; });
    click(&pie, seg[1]);
    EXPECT_EQ(pie.selectionIndexes(), (std::set<int>{1}));
    click(&pie, seg[0], Qt::ControlModifier);
    EXPECT_EQ(pie.selectionIndexes(), (std::set<int>{0, 1}));
    click(&pie, seg[0], Qt::ControlModifier);
    EXPECT_EQ(pie.selectionIndexes(), (std::set<int>{1}));
    click(&pie, seg[3], Qt::ShiftModifier);
    EXPECT_EQ(pie.selectionIndexes(), (std::set<int>{1, 2, 3}));
    click(&pie, QPointF(2, 2), Qt::ShiftModifier);  // a miss with a modifier keeps the selection
    click(&pie, QPointF(2, 2), Qt::ControlModifier);
    EXPECT_EQ(pie.selectionIndexes(), (std::set<int>{1, 2, 3}));
    click(&pie, QPointF(2, 2));
    EXPECT_TRUE(pie.selectionIndexes().empty());
    // Five notifications: one for each of the four hits and one for the final clearing; the two
    // misses with modifiers add none.
    EXPECT_EQ(notified, 5);
}

// colorForIndex is static and returns the same colour for the same index; each of the first 20
// colours is translucent and has red below full.
TEST(PieChart, ColoursAreSharedAndStable) {
    const QColor c3 = ZTPieChartView::colorForIndex(3);
    EXPECT_EQ(ZTPieChartView::colorForIndex(3), c3);
    EXPECT_EQ(ZTPieChartView::colorForIndex(0), ZTPieChartView::colorForIndex(0));
    for (unsigned i = 0; i < 20; ++i) {
        const QColor c = ZTPieChartView::colorForIndex(i);
        EXPECT_LT(c.redF(), 1.0);
        EXPECT_LT(c.alphaF(), 1.0);
    }
}

// With a total of 100 and a selection of 50, the items of 20 and 30 map to the given pixel ranges,
// and three marks are placed across the 600-wide view, with labels and a total text.
TEST(BarGraph, RangesMarksAndZeroDurations) {
    ZTBarGraphView bar;
    bar.resize(600, 40);
    bar.setDuration(100, 50, {{20, "one"}, {30, "two"}});
    using Ranges = std::vector<std::pair<int, int>>;
    EXPECT_EQ(bar.rangeArray(), (Ranges{{6, 117}, {124, 176}}));
    EXPECT_EQ(bar.markPositions(), (std::vector<double>{151, 303, 456}));
    EXPECT_FALSE(bar.markTexts().at(0).isEmpty());
    EXPECT_FALSE(bar.totalTimeText().isEmpty());
    QImage img = renderOnWhite(bar);
    EXPECT_GT(qGray(img.pixel(60, 15)), 80);  // the bar (inactive window: the grey-blue look)
    EXPECT_LT(qGray(img.pixel(450, 15)), 40);  // the empty track beyond it
    // A narrow view shows no mark labels.
    bar.resize(290, 40);
    // At width 290 every mark label is empty.
    for (const QString& t : bar.markTexts()) EXPECT_TRUE(t.isEmpty());
    // No total, or items without duration: no bar, no ranges, and no division by zero.
    for (const auto& [total, selected] : {std::pair{0.0, 0.0}, std::pair{100.0, 0.0}, std::pair{0.0, 50.0}}) {
        bar.resize(600, 40);
        bar.setDuration(total, selected, {{20, "one"}, {0, "two"}});
        EXPECT_TRUE(bar.rangeArray().empty());
        img = renderOnWhite(bar);
        EXPECT_LT(qGray(img.pixel(60, 15)), 40);
        click(&bar, QPointF(60, 15));
        EXPECT_EQ(bar.selectionIndex(), -1);
    }
    bar.resize(0, 0);
    (void)renderOnWhite(bar);
}

// The bar sits inside a shown window so the pop-over can open from it. A click on an item selects
// it and opens the pop-over, and a click on another item moves the selection. A click at x 2, left
// of where the first range starts at 6 in the test above, clears both.
TEST(BarGraph, ClickOpensThePopoverFromTheEvent) {
    QWidget window;
    window.resize(700, 200);
    auto* bar = new ZTBarGraphView(&window);
    bar->setGeometry(20, 50, 600, 40);
    window.show();
    bar->setDuration(100, 50, {{20, "one", "0:20", "1 MB, 640x480"}, {30, "two"}});
    click(bar, QPointF(50, 15));
    EXPECT_EQ(bar->selectionIndex(), 0);
    ASSERT_NE(bar->tooltipWindow(), nullptr);
    // Painting opens nothing new.
    ZTProToolTipWindow* open = bar->tooltipWindow();
    (void)renderOnWhite(*bar);
    // Rendering keeps the same pop-over rather than replacing or closing it.
    EXPECT_EQ(bar->tooltipWindow(), open);
    click(bar, QPointF(200, 15));
    EXPECT_EQ(bar->selectionIndex(), 1);
    EXPECT_NE(bar->tooltipWindow(), nullptr);
    // Outside every item: closed and cleared.
    click(bar, QPointF(2, 15));
    EXPECT_EQ(bar->selectionIndex(), -1);
    EXPECT_EQ(bar->tooltipWindow(), nullptr);
    // New data closes an open pop-over.
    click(bar, QPointF(50, 15));
    ASSERT_NE(bar->tooltipWindow(), nullptr);
    bar->setDuration(100, 50, {{50, "only"}});
    // setDuration drops the selection and closes the pop-over.
    EXPECT_EQ(bar->tooltipWindow(), nullptr);
    EXPECT_EQ(bar->selectionIndex(), -1);
}

// The pop-over's thumbnail is read off the main thread (its file may lie on a drive that
// stopped answering) and shown when it arrives.
TEST(BarGraph, ThePopoversThumbnailIsReadOffTheMainThread) {
    QTemporaryDir dir;
    const QString thumb = dir.filePath(QStringLiteral("thumb.png"));
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(thumb));
    QWidget window;
    window.resize(700, 200);
    auto* bar = new ZTBarGraphView(&window);
    bar->setGeometry(20, 50, 600, 40);
    window.show();
    // The fifth field names the thumbnail file saved above.
    bar->setDuration(100, 50, {{20, "one", "0:20", "1 MB, 120x60", thumb}});
    click(bar, QPointF(50, 15));
    ASSERT_NE(bar->tooltipWindow(), nullptr);
    auto shown = [&] {
        for (const QLabel* label : bar->tooltipWindow()->findChildren<QLabel*>())
            if (!label->pixmap().isNull()) return label->pixmap().size();
        return QSize();
    };
    // Waits up to 20 seconds, processing events in slices of up to 20 ms, until some label in the
    // pop-over holds a pixmap.
    const QDeadlineTimer deadline(20000);
    while (!shown().isValid() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The 120x60 picture is shown at 90x45, scaled by 0.75 with its aspect kept.
    EXPECT_EQ(shown(), QSize(90, 45));
}
