/*
 * Tests the split view: how thicknesses are shared out in whole points, where subviews and
 * dividers land, divider drags that collapse and expand a pane with delegate notices, autosaving
 * positions to user defaults and who holds an autosave name, how malformed saved positions are
 * reconciled, a list split view that keeps its lower panes, and double clicks passed to the
 * delegate.
 */
#include "views/NQSplitView.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "tests/views/ViewTestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <cmath>
#include <limits>

namespace {
void mouse(QWidget* w, QEvent::Type type, const QPointF& p) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A split view of `n` subviews, each `each` points along the major axis.
struct Split {
    // With vertical true the subviews sit side by side, so `each` is a width. The cross size of 50
    // is only a starting value.
    Split(int n, int each, qreal d, const QSize& size, bool vertical = true) {
        view.resize(size);
        view.setDividerThickness(d);
        view.setVertical(vertical);
        for (int i = 0; i < n; ++i) {
            auto* w = new QWidget;
            w->resize(vertical ? each : 50, vertical ? 50 : each);
            view.addSubview(w);
        }
        // Shown, so a resize is delivered at once (offscreen).
        view.show();
    }
    NQSplitView view;
    QRectF frame(int i) const { return NQSplitView::frameOf(view.subviews()[size_t(i)]); }
};
}

TEST(SplitView, Thicknesses) {
    struct Row {
        std::vector<qreal> sizes;
        std::vector<bool> collapsed;
        int target;
        std::vector<int> want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 311 spread over three gives 103 each with 2 left over, so 104, 104, 103. 200 gives 67, 67,
    // 66. When every pane is collapsed, the first takes everything. Negative and NaN sizes count
    // as nothing, so the only valid pane takes all 40. A negative target still yields 1 per pane.
    const Row rows[] = {
        {{100, 100, 100}, {false, false, false}, 300, {100, 100, 100}},
        // 311 points: 103 each and the two leftover points to the first two.
        {{100, 100, 100}, {false, false, false}, 311, {104, 104, 103}},
        {{100, 100, 100}, {false, false, false}, 200, {67, 67, 66}},
        {{100, 100, 100}, {true, true, true}, 300, {300, 0, 0}},
        {{0, 0, 50}, {true, false, false}, 90, {0, 0, 90}},
        {{0, 0, 0}, {true, false, false}, 90, {0, 90, 0}},
        {{100, 100}, {false, true}, 150, {150, 0}},
        {{-20, nan, 10}, {false, false, false}, 40, {0, 0, 40}},
        {{}, {}, 100, {}},
        {{100, 100}, {false, false}, -5, {1, 1}},
    };
    for (const Row& r : rows) EXPECT_EQ(NQSplitView::thicknesses(r.sizes, r.collapsed, r.target), r.want);
}

TEST(SplitView, LayoutWithWholePoints) {
    Split s(3, 100, 5, QSize(310, 50));
    EXPECT_EQ(s.frame(0), QRectF(0, 0, 100, 50));
    // 3 × 100 plus two 5-point dividers is exactly 310. After resizing to 321, the 311 points for
    // panes split 104, 104, 103, as in the thickness rows.
    EXPECT_EQ(s.frame(1), QRectF(105, 0, 100, 50));
    EXPECT_EQ(s.frame(2), QRectF(210, 0, 100, 50));
    ASSERT_EQ(s.view.dividerRects().size(), 2u);
    EXPECT_EQ(s.view.dividerRects()[0], QRectF(100, 0, 5, 50));
    s.view.resize(321, 50);
    EXPECT_EQ(s.frame(0).width(), 104);
    EXPECT_EQ(s.frame(1), QRectF(109, 0, 104, 50));
    EXPECT_EQ(s.frame(2), QRectF(218, 0, 103, 50));
    // Divider 0 now spans 104 to 109, so 106 hits it, while 50 lies inside the first pane.
    EXPECT_EQ(s.view.dividerAtMajorCoordinate(106), 0);
    EXPECT_EQ(s.view.dividerAtMajorCoordinate(50), -1);
}

TEST(SplitView, DraggingCollapsesAndExpands) {
    Split s(2, 100, 5, QSize(205, 40));
    NQSplitViewDelegate delegate;
    delegate.canCollapseSubview = [](NQSplitView*, QWidget*) { return true; };
    // The drag further down never leaves the first pane narrower than 50 unless it collapses, so
    // 50 is its minimum here.
    delegate.constrainMinCoordinate = [](NQSplitView*, qreal proposed, int) { return proposed + 50; };
    int finished = -1, collapsedNotes = 0, expandedNotes = 0;
    delegate.didFinishDragInDivider = [&](NQSplitView*, int divider) { finished = divider; };
    delegate.splitViewDidCollapseSubview = [&](NQSplitView*, QWidget*) { ++collapsedNotes; };
    delegate.splitViewDidExpandSubview = [&](NQSplitView*, QWidget*) { ++expandedNotes; };
    s.view.setDelegate(&delegate);
    QWidget* a = s.view.subviews()[0];
    // The press lands 2 points into divider 0 (100 to 105), and the drag keeps that offset, so the
    // pointer at 60 leaves the first pane 58 wide.
    mouse(&s.view, QEvent::MouseButtonPress, QPointF(102, 20));
    mouse(&s.view, QEvent::MouseMove, QPointF(60, 20));
    EXPECT_FALSE(s.view.isSubviewCollapsed(a));
    EXPECT_EQ(s.frame(0).width(), 58);  // grabbed 2 points into the divider
    mouse(&s.view, QEvent::MouseMove, QPointF(20, 20));  // past half way to the minimum: collapses
    EXPECT_TRUE(s.view.isSubviewCollapsed(a));
    EXPECT_EQ(s.frame(0).x(), NQSplitView::kOffScreen);
    EXPECT_EQ(s.frame(1), QRectF(5, 0, 200, 40));
    mouse(&s.view, QEvent::MouseMove, QPointF(40, 20));  // back past the threshold: at the minimum
    EXPECT_FALSE(s.view.isSubviewCollapsed(a));
    EXPECT_EQ(s.frame(0).width(), 50);
    mouse(&s.view, QEvent::MouseButtonRelease, QPointF(40, 20));
    // One drag reports its divider once on release, and counts one collapse and one expansion,
    // even though the pane crossed the threshold twice.
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(collapsedNotes, 1);
    EXPECT_EQ(expandedNotes, 1);
    // A click away from the dividers does nothing.
    mouse(&s.view, QEvent::MouseButtonPress, QPointF(150, 20));
    mouse(&s.view, QEvent::MouseButtonRelease, QPointF(150, 20));
    EXPECT_EQ(s.frame(0).width(), 50);
}

TEST(SplitView, AutosaveNames) {
    TempHome home;
    EXPECT_EQ(NQSplitView::nqDefaultsKeyForName(QStringLiteral("Main")), QStringLiteral("NQSplitView Position Main"));
    auto first = std::make_unique<Split>(2, 100, 5, QSize(205, 40));
    first->view.show();
    EXPECT_TRUE(first->view.setPositionAutosaveName(QStringLiteral("Main")));
    first->view.resize(305, 40);  // every resize is saved
    const Value saved = UserDefaults::standard().objectForKey(QStringLiteral("NQSplitView Position Main"));
    ASSERT_TRUE(saved.isDict());
    EXPECT_EQ(saved.value(QStringLiteral("version")).toInt(), 2);
    EXPECT_EQ(saved.value(QStringLiteral("subviews")).count(), 2u);

    Split second(2, 100, 5, QSize(205, 40));
    // A name stays with its first holder while that view is shown. Hiding the holder lets another
    // view take the name and clears it from the holder, so destroying the first view later leaves
    // the second view's name alone.
    EXPECT_FALSE(second.view.setPositionAutosaveName(QStringLiteral("Main")));  // still in use
    EXPECT_TRUE(second.view.positionAutosaveName().isEmpty());
    // The first window closes (but lives on): a reopened one takes the name over.
    first->view.hide();
    EXPECT_TRUE(second.view.setPositionAutosaveName(QStringLiteral("Main")));
    EXPECT_TRUE(first->view.positionAutosaveName().isEmpty());
    first.reset();
    EXPECT_EQ(second.view.positionAutosaveName(), QStringLiteral("Main"));
    second.view.setPositionAutosaveName(QString());
    NQSplitView::removePositionUsingName(QStringLiteral("Main"));
    EXPECT_TRUE(UserDefaults::standard().objectForKey(QStringLiteral("NQSplitView Position Main")).isNull());
}

TEST(SplitView, SavedPositionsAreNotTrusted) {
    TempHome home;
    const char* frames[] = {"{{0, 0}, {-500, 40}}", "{{0, 0}, {nan, 40}}", "{{0, 0}, {1e30, 40}}", "rubbish", ""};
    // Each bad frame is paired with a good second entry. Whatever is read, the frames come out
    // non-negative, inside the view, and with the divider they add up to exactly 205.
    for (const char* f : frames) {
        SCOPED_TRACE(f);
        Split s(2, 100, 5, QSize(205, 40));
        Value entry = Value::dict({{"frame", Value(f)}, {"collapsed", Value(false)}});
        Value good = Value::dict({{"frame", Value("{{105, 0}, {100, 40}}")}, {"collapsed", Value(false)}});
        s.view.setPositionFromPlistObject(
            Value::dict({{"version", Value(2)}, {"subviews", Value::array({entry, good})}, {"isVertical", Value(true)}}));
        for (int i = 0; i < 2; ++i) {
            const QRectF r = s.frame(i);
            EXPECT_GE(r.width(), 0);
            EXPECT_LE(r.right(), 205);
        }
        EXPECT_EQ(s.frame(0).width() + s.frame(1).width() + 5, 205);
    }
    Split s(2, 100, 5, QSize(205, 40));
    // A value that is not a dictionary, and a version-1 dictionary, both leave the default layout
    // untouched.
    s.view.setPositionFromPlistObject(Value(QStringLiteral("not a dictionary")));
    s.view.setPositionFromPlistObject(Value::dict({{"version", Value(1)}}));
    EXPECT_EQ(s.frame(1), QRectF(105, 0, 100, 40));
}

TEST(SplitView, ListSplitViewKeepsLowerPanes) {
    ZTListSplitView list;
    list.resize(80, 420);
    list.show();
    for (int h : {100, 150, 150}) {
        auto* w = new QWidget;
        w->resize(80, h);
        list.addSubview(w);
    }
    // Lay the lower panes out at 150 first, then shrink to 400: room 294 < 300.
    for (size_t i = 1; i < 3; ++i) NQSplitView::setFrameOf(list.subviews()[i], QRectF(0, 0, 80, 150));
    list.resize(80, 400);
    // 90 + 8 + 147 + 8 + 147 = 400: the top pane ends at 90, and the two lower panes share the
    // remaining 294 equally.
    EXPECT_EQ(NQSplitView::frameOf(list.subviews()[2]), QRectF(0, 253, 80, 147));
    EXPECT_EQ(NQSplitView::frameOf(list.subviews()[1]), QRectF(0, 98, 80, 147));
    EXPECT_EQ(NQSplitView::frameOf(list.subviews()[0]), QRectF(0, 0, 80, 90));
    EXPECT_EQ(list.dividerThickness(), 8.0);
    // The divider cannot come nearer than 60 points to the pane above it.
    list.resize(80, 700);
    EXPECT_EQ(NQSplitView::frameOf(list.subviews()[0]).height(), 700 - 2 * (147 + 8));  // lower panes keep 147
    // At height 700 the top pane is 390 high, so divider 0 spans 390 to 398, and y 393 grabs it.
    mouse(&list, QEvent::MouseButtonPress, QPointF(40, 393));
    mouse(&list, QEvent::MouseMove, QPointF(40, 10));
    mouse(&list, QEvent::MouseButtonRelease, QPointF(40, 10));
    EXPECT_EQ(NQSplitView::frameOf(list.subviews()[0]).height(), 60);
    (void)renderOnWhite(list);
    list.resize(80, 20);  // less room than the fixed distances: nothing negative
    for (QWidget* v : list.subviews()) EXPECT_GE(v->height(), 0);
}

TEST(SplitView, DoubleClickGoesToTheDelegate) {
    Split s(2, 100, 5, QSize(40, 205), false);
    NQSplitViewDelegate delegate;
    int clicked = -1;
    delegate.didDoubleClickInDivider = [&](NQSplitView*, int d) { clicked = d; };
    s.view.setDelegate(&delegate);
    // In this horizontal split the panes are stacked, so divider 0 spans y 100 to 105 and the
    // double click at 102 reports divider 0.
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(20, 102), s.view.mapToGlobal(QPointF(20, 102)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&s.view, &e);
    EXPECT_EQ(clicked, 0);
}
