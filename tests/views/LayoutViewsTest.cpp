/*
 * Checks the layout views by building each one inside a shown host window, adding plain child
 * widgets and then reading back geometry, visibility or rendered pixels. Most tests call
 * QApplication::processEvents before they check anything, because several views place or hide
 * their subviews only once queued child and move events have been handled. Other checks run right
 * after a resize, addSubview or delete, with no event pump, to show that those steps place
 * subviews at once. Pixel checks go through renderOnWhite and near, with inkBox locating drawn
 * text. Table-driven cases use SCOPED_TRACE so that a failure names its row.
 */
#include "controls/Button.h"
#include "tests/views/ViewTestSupport.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTImageView.h"
#include "views/ZTLayoutViews.h"
#include "controls/ZTMButton.h"
#include "views/ZTToolViews.h"
#include "views/ZTWebView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A shown window to hold the view under test: hidden widgets put off their resize
// events until shown, and the views place their subviews on those events.
struct Host {
    // Parent of every view the test adds, so Qt deletes those views together with the Host.
    QWidget window;
    // The window is shown at once, so any view added later sits in a visible tree and gets its
    // resize events.
    Host(int w = 400, int h = 300) {
        window.resize(w, h);
        window.show();
    }
    // The view is created as a child of the window, then sized and shown. The raw pointer it
    // returns is owned by the window.
    template <class T> T* add(QSize size) {
        auto* v = new T(&window);
        v->resize(size);
        v->show();
        return v;
    }
};

// The child is created with its parent, not passed through addSubview. Any view that places it
// must therefore react to child events, which usually takes a processEvents call first.
QWidget* plainChild(QWidget* parent, QRect frame) {
    auto* w = new QWidget(parent);
    w->setGeometry(frame);
    w->show();
    return w;
}

// ---- Bordered containers ------------------------------------------------------

using MakeContainer = std::function<ZTContainerView*(Host&, QSize)>;
// Wraps the construction of each container type in the same function type, so one table can mix
// ZTBorderView, ZTContentBackground, ZTItemContentView and ZTPosterView.
template <class T> MakeContainer container() {
    return [](Host& h, QSize s) -> ZTContainerView* { return h.add<T>(s); };
}

// One row per container type and size, giving the inset frame its front-most subview must get.
struct ContainerCase {
    const char* name;
    MakeContainer make;
    QSize size;
    QRect expected;  // the front-most subview's geometry (origin top left)
};

// The expected frames are fixed insets clamped at zero size. Content background uses (3, 2, w - 6,
// h - 4), so 100x50 gives 94x46, and 4x2 gives -2 and -2, which clamp to 0x0. Border uses (1, 0, w
// - 2, h - 1). Poster sets its rect as (1, 1, w - 2, h - 2) from the bottom, which sits at y = h -
// 1 - height from the top: 50 - 1 - 48 = 1, or 0 - 1 - 0 = -1 for a zero-sized view.
TEST(LayoutViews, ContainersFitTheirFrontMostSubviewAtEverySize) {
    const std::vector<ContainerCase> cases = {
        {"border", container<ZTBorderView>(), {100, 50}, {1, 0, 98, 49}},
        {"border narrow", container<ZTBorderView>(), {7, 3}, {1, 0, 5, 2}},
        {"border zero", container<ZTBorderView>(), {0, 0}, {1, 0, 0, 0}},
        {"content", container<ZTContentBackground>(), {100, 50}, {3, 2, 94, 46}},
        {"content wide", container<ZTContentBackground>(), {640, 20}, {3, 2, 634, 16}},
        {"content too small", container<ZTContentBackground>(), {4, 2}, {3, 2, 0, 0}},
        {"item", container<ZTItemContentView>(), {100, 50}, {1, 1, 98, 49}},
        {"item narrow", container<ZTItemContentView>(), {10, 5}, {1, 1, 8, 4}},
        // Not flipped: (1, 1) from the bottom left is (1, 1) from the top left too.
        {"poster", container<ZTPosterView>(), {100, 50}, {1, 1, 98, 48}},
        {"poster tall", container<ZTPosterView>(), {30, 200}, {1, 1, 28, 198}},
        // One point up from the bottom of a view no height: one point above its top.
        {"poster zero", container<ZTPosterView>(), {0, 0}, {1, -1, 0, 0}},
    };
    for (const ContainerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each row keeps views from earlier rows out of the way.
        Host host;
        ZTContainerView* v = c.make(host, c.size);
        // The start geometry is arbitrary. As the only subview, this child is front-most and must
        // be moved onto the expected frame.
        QWidget* back = plainChild(v, {5, 5, 10, 10});
        QApplication::processEvents();
        EXPECT_EQ(back->geometry(), c.expected);
        // This child is added through addSubview and checked with no event pump, so adding places
        // it at once.
        auto* front = new QWidget;
        front->setGeometry(7, 7, 3, 3);
        v->addSubview(front);
        EXPECT_EQ(front->geometry(), c.expected);
        // Once a newer subview sits in front, the older one keeps whatever geometry it is given,
        // even after events run.
        back->setGeometry(5, 5, 10, 10);
        QApplication::processEvents();
        EXPECT_EQ(back->geometry(), QRect(5, 5, 10, 10)) << "only the front-most subview is placed";
    }
}

TEST(LayoutViews, ContainerPlacesAgainOnResizeAddRemoveAndOutsidePainting) {
    Host host;
    auto* v = host.add<ZTContentBackground>({100, 50});
    // Built the way a window builds it: the child made with its parent, placed once it is done.
    QWidget* first = plainChild(v, {0, 0, 5, 5});
    QApplication::processEvents();
    EXPECT_EQ(first->geometry(), QRect(3, 2, 94, 46));

    // Resizing a shown view places the front-most subview again before resize returns: 200x80
    // gives 194x76.
    v->resize(200, 80);
    EXPECT_EQ(first->geometry(), QRect(3, 2, 194, 76));

    // Moved by someone else: put back as soon as that is done, not at the next paint.
    first->move(40, 40);
    // An outside move is undone only once pending events are handled.
    QApplication::processEvents();
    EXPECT_EQ(first->geometry(), QRect(3, 2, 194, 76));

    auto* second = new QWidget;
    v->addSubview(second);
    EXPECT_EQ(second->geometry(), QRect(3, 2, 194, 76));
    first->setGeometry(0, 0, 10, 10);  // no longer the front-most: left alone
    QApplication::processEvents();
    EXPECT_EQ(first->geometry(), QRect(0, 0, 10, 10));

    // The front-most removed: the one behind it is placed again.
    delete second;
    EXPECT_EQ(first->geometry(), QRect(3, 2, 194, 76));

    // Painting draws only.
    first->setGeometry(0, 0, 10, 10);
    // Rendering leaves the geometry alone; the correction arrives with the next processEvents.
    renderOnWhite(*v);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 10, 10));
    QApplication::processEvents();
    EXPECT_EQ(first->geometry(), QRect(3, 2, 194, 76));
}

TEST(LayoutViews, EmptyContainerDrawsItsBorderAndPlacesNothing) {
    Host host;
    auto* v = host.add<ZTContentBackground>({20, 10});
    // With no subviews, arranging has nothing to place and must still return normally.
    v->arrangeViews();
    const QImage img = renderOnWhite(*v);
    // The fill, the left edge and the top edge are each drawn in their own grey.
    EXPECT_TRUE(near(img, 10, 5, grey(0.17)));
    EXPECT_TRUE(near(img, 0, 5, grey(0.55)));
    EXPECT_TRUE(near(img, 10, 0, grey(0.78)));
    // A null subview is ignored, so the subview list stays empty.
    v->addSubview(nullptr);
    EXPECT_TRUE(v->subviews().isEmpty());
}

// ---- Workspace ----------------------------------------------------------------

// The box holding every pixel within `tolerance` of `c` inside `area`.
QRect inkBox(const QImage& img, const QColor& c, const QRect& area, int tolerance = 8) {
    // Starts as an empty QRect. Each matching pixel adds a 1x1 rect, and a union with an empty
    // rect yields the other rect. If nothing matches, the result stays empty. Both the right and
    // bottom of the area are scanned.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(img, x, y, c, tolerance)) box |= QRect(x, y, 1, 1);
    return box;
}

// While the view has no subviews it reports and draws a placeholder: a dark rounded surface with
// light, shadowed text.
TEST(LayoutViews, WorkspaceShowsThePlaceholderOnlyWhileEmpty) {
    Host host;
    auto* v = host.add<ZTWorkspaceView>({200, 60});
    ASSERT_TRUE(v->showsPlaceholder());
    QImage img = renderOnWhite(*v);
    // The dark rounded surface stops 3 points short of the right edge.
    EXPECT_TRUE(near(img, 5, 30, grey(0.1)));
    EXPECT_TRUE(near(img, 195, 5, grey(0.1)));
    EXPECT_TRUE(near(img, 198, 30, Qt::white));
    EXPECT_TRUE(near(img, 0, 0, Qt::white)) << "rounded corner";
    // The light text is centred in the surface's width and about its height.
    const QRect ink = inkBox(img, grey(0.82), QRect(0, 0, 197, 60));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), 197 / 2.0, 3);
    EXPECT_NEAR(ink.center().y(), 30, 4);
    // Its shadow falls below and to the right, in black.
    EXPECT_FALSE(inkBox(img, Qt::black, ink.translated(2, 2), 30).isEmpty());

    auto* content = new QWidget;
    content->setGeometry(0, 0, 100, 30);
    v->addSubview(content);
    EXPECT_FALSE(v->showsPlaceholder());
    // Unlike the containers, the workspace leaves its subview's frame as given.
    EXPECT_EQ(content->geometry(), QRect(0, 0, 100, 30)) << "the workspace does not place its subviews";
    img = renderOnWhite(*v);
    EXPECT_TRUE(near(img, 150, 45, Qt::white));
    EXPECT_TRUE(inkBox(img, grey(0.82), img.rect()).isEmpty());

    // Once the last subview is deleted, the placeholder shows again.
    delete content;
    EXPECT_TRUE(v->showsPlaceholder());
}

TEST(LayoutViews, WorkspacePlaceholderStaysInsideSmallSizes) {
    // Degenerate sizes must render without trouble. The text is checked only when there is room
    // beyond the 3-point margin, and only if any text is drawn at all.
    for (const QSize size : {QSize(40, 60), QSize(3, 60), QSize(0, 0), QSize(200, 4)}) {
        SCOPED_TRACE(size.width());
        Host host;
        auto* v = host.add<ZTWorkspaceView>(size);
        const QImage img = renderOnWhite(*v);
        if (size.width() > 3 && size.height() > 0) {
            const QRect ink = inkBox(img, grey(0.82), img.rect());
            if (!ink.isEmpty()) {
                EXPECT_LE(ink.right(), size.width() - 3);
            }
        }
    }
}

// ---- Header columns -------------------------------------------------------------

struct HeaderCase {
    // xs and widths are indexed by subview in creation order.
    int width, count;
    std::vector<int> xs, widths;  // per subview, first to last
};

// The expected values fit column edges at width * k / count rounded to the nearest point. For 7
// wide and 4 columns the edges are 0, 2, 4, 5, 7. The columns run right to left, so subview 0 gets
// [5, 7] and subview 3 gets [0, 2]. For 100 and 3 the edges are 0, 33, 67, 100, giving widths 33,
// 34 and 33.
TEST(LayoutViews, HeaderSharesItsWidthAmongItsSubviewsLastOnTheLeft) {
    const std::vector<HeaderCase> cases = {
        {300, 3, {200, 100, 0}, {100, 100, 100}},
        {100, 3, {67, 33, 0}, {33, 34, 33}},
        {120, 1, {0}, {120}},
        {120, 2, {60, 0}, {60, 60}},
        {7, 4, {5, 4, 2, 0}, {2, 1, 2, 2}},
        {0, 2, {0, 0}, {0, 0}},
        {250, 0, {}, {}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.count << " subviews");
        Host host;
        auto* v = host.add<ZTWorkspaceHeaderView>({c.width, 30});
        std::vector<QWidget*> subs;
        // Each subview gets its own y and height, which shows that only x and width are laid out.
        for (int i = 0; i < c.count; ++i) subs.push_back(plainChild(v, {3, 4 + i, 10, 20 - i}));
        QApplication::processEvents();
        for (int i = 0; i < c.count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(subs[i]->x(), c.xs[i]);
            EXPECT_EQ(subs[i]->width(), c.widths[i]);
            EXPECT_EQ(subs[i]->y(), 4 + i) << "keeps its own y";
            EXPECT_EQ(subs[i]->height(), 20 - i) << "keeps its own height";
        }
    }
    // With no columns there are no edges. A negative width still gives count + 1 edges, all
    // clamped to 0.
    EXPECT_TRUE(ZTWorkspaceHeaderView::columnEdges(100, 0).isEmpty());
    EXPECT_EQ(ZTWorkspaceHeaderView::columnEdges(-5, 2), QList<int>({0, 0, 0}));
}

TEST(LayoutViews, HeaderFollowsItsWidthAndDrawsItsBar) {
    SolidImages images;
    images.add("wsp_t_left", 4, 6, QColor(200, 0, 0));
    images.add("wsp_t_middle", 1, 6, QColor(0, 160, 0));
    images.add("wsp_t_right", 4, 6, QColor(0, 0, 200));
    Host host;
    auto* v = host.add<ZTWorkspaceHeaderView>({90, 6});
    QWidget* a = plainChild(v, {0, 0, 5, 6});
    QWidget* b = plainChild(v, {0, 0, 5, 6});
    QApplication::processEvents();
    // A resize re-splits the columns at once: the later child b takes the left half.
    v->resize(60, 6);
    EXPECT_EQ(b->geometry(), QRect(0, 0, 30, 6));
    EXPECT_EQ(a->geometry(), QRect(30, 0, 30, 6));
    // The children are hidden so the rendered pixels show only the bar.
    a->hide();
    b->hide();
    const QImage img = renderOnWhite(*v);
    EXPECT_TRUE(near(img, 1, 3, QColor(200, 0, 0)));
    EXPECT_TRUE(near(img, 30, 3, QColor(0, 160, 0)));
    EXPECT_TRUE(near(img, 58, 3, QColor(0, 0, 200)));
    EXPECT_FALSE(v->mouseDownCanMoveWindow());
}

// ---- Strips that hide subviews ----------------------------------------------------

struct ToolCase {
    const char* name;
    int superWidth, width, count;
    bool firstShown, secondShown;
};

// With exactly two subviews, the strip compares its superview's width with its own. If at least 10
// points are spare, it shows the first subview and hides the second; otherwise it does the reverse
// (209 - 200 = 9 chooses the second). In the wide form the hidden second subview is given the
// strip's full bounds. With any other count, nothing is hidden or moved.
TEST(LayoutViews, TwoFormStripPicksItsFormByTheRoomInItsSuperview) {
    const std::vector<ToolCase> cases = {
        {"room to spare", 300, 200, 2, true, false},
        {"exactly 10 spare", 210, 200, 2, true, false},
        {"9 spare", 209, 200, 2, false, true},
        {"as wide", 200, 200, 2, false, true},
        {"zero wide", 1, 0, 2, false, true},
        {"one subview", 100, 200, 1, true, true},
        {"three subviews", 100, 200, 3, true, true},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(c.superWidth, 40);
        auto* v = host.add<ZTWSToolView>({c.width, 30});
        // Built all at once, as a window's contents are.
        std::vector<QWidget*> subs;
        // All children are created first and placed afterwards, so the strip must decide after
        // events run, not when each child arrives.
        for (int i = 0; i < c.count; ++i) subs.push_back(new QWidget(v));
        for (int i = 0; i < c.count; ++i) {
            subs[i]->setGeometry(i * 5, 2, 20, 10);
            subs[i]->show();
        }
        QApplication::processEvents();
        EXPECT_EQ(subs[0]->isVisible(), c.firstShown);
        // 1 % count is 0 when there is a single subview, which keeps the index in range.
        EXPECT_EQ(subs[1 % c.count]->isVisible(), c.count == 1 ? c.firstShown : c.secondShown);
        if (c.count == 2 && c.firstShown) {
            EXPECT_EQ(subs[1]->geometry(), QRect(0, 0, c.width, 30));
        }
        if (c.count != 2) {
            for (int i = 0; i < c.count; ++i) EXPECT_EQ(subs[i]->geometry(), QRect(i * 5, 2, 20, 10));
        }
    }
}

TEST(LayoutViews, TwoFormStripFollowsItsSuperviewsWidth) {
    Host host(300, 40);
    auto* v = host.add<ZTWSToolView>({200, 30});
    QWidget* full = plainChild(v, {0, 0, 200, 30});
    QWidget* compact = plainChild(v, {0, 0, 50, 30});
    QApplication::processEvents();
    EXPECT_TRUE(full->isVisible());
    EXPECT_FALSE(compact->isVisible());
    // The strip follows its superview's resizes with no event pump: 205 - 200 = 5 is less than 10,
    // so the compact form shows.
    host.window.resize(205, 40);
    EXPECT_FALSE(full->isVisible());
    EXPECT_TRUE(compact->isVisible());
    host.window.resize(400, 40);
    EXPECT_TRUE(full->isVisible());

    // Moved into a narrower superview: watches that one instead.
    QWidget other(&host.window);
    other.setGeometry(0, 0, 150, 40);
    other.show();
    // A reparented widget is hidden by Qt, so it is shown again. The strip now measures the
    // 150-wide parent, and the old parent's resizes no longer count.
    v->setParent(&other);
    v->show();
    EXPECT_FALSE(full->isVisible());
    host.window.resize(500, 40);
    EXPECT_FALSE(full->isVisible());
    other.resize(400, 40);
    EXPECT_TRUE(full->isVisible());
    v->setParent(nullptr);
    delete v;
}

struct AutoHideCase {
    int width;
    bool shown;
};

TEST(LayoutViews, AutoHideStripShowsSubviewsOnlyWhenWiderThan180) {
    // The strip shows its subviews only above 180 points wide; exactly 180 hides them.
    const std::vector<AutoHideCase> cases = {{180, false}, {181, true}, {0, false}, {400, true}, {179, false}};
    for (const AutoHideCase& c : cases) {
        SCOPED_TRACE(c.width);
        Host host;
        auto* v = host.add<ZTAutoHideView>({c.width, 20});
        QWidget* a = plainChild(v, {0, 0, 10, 10});
        QWidget* b = plainChild(v, {20, 0, 10, 10});
        QApplication::processEvents();
        EXPECT_EQ(a->isVisible(), c.shown);
        EXPECT_EQ(b->isVisible(), c.shown);
    }
    Host host;
    auto* v = host.add<ZTAutoHideView>({300, 20});
    QWidget* a = plainChild(v, {0, 0, 10, 10});
    QApplication::processEvents();
    // Resizes apply the rule before returning.
    v->resize(180, 20);
    EXPECT_FALSE(a->isVisible());
    v->resize(181, 20);
    EXPECT_TRUE(a->isVisible());
    // Painting neither shows nor hides.
    v->resize(100, 20);
    a->show();
    const QImage img = renderOnWhite(*v);
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(near(img, 50, 10, QColor(255, 255, 0)));
    EXPECT_TRUE(near(img, 50, 0, QColor(255, 0, 0)));
    EXPECT_TRUE(near(img, 99, 10, QColor(255, 0, 0)));
    // Shown by someone else while too narrow: hidden again once that is done.
    QApplication::processEvents();
    EXPECT_FALSE(a->isVisible());
}

struct PxCase {
    const char* name;
    int x, width;
    bool shown;
};

// A subview is hidden when its right end x + width reaches the bar's width. 79 + 20 = 99 keeps it
// shown, while 80 + 20 = 100 hides it. A zero-width subview at x = 100 is hidden, but one at x =
// 50 is not.
TEST(LayoutViews, ImageBarHidesSubviewsThatReachItsRightEdge) {
    SolidImages images;
    images.add("gr_px_37", 2, 4, QColor(0, 120, 200));
    const std::vector<PxCase> cases = {
        {"well inside", 10, 20, true},
        {"one short", 79, 20, true},
        {"touching", 80, 20, false},
        {"beyond", 95, 20, false},
        {"zero wide at the edge", 100, 0, false},
        {"zero wide inside", 50, 0, true},
    };
    Host host;
    auto* v = host.add<ZTPxBgView>({100, 10});
    std::vector<QWidget*> subs;
    for (const PxCase& c : cases) subs.push_back(plainChild(v, {c.x, 0, c.width, 5}));
    QApplication::processEvents();
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(subs[i]->isVisible(), cases[i].shown) << cases[i].name;

    // A subview moved to the edge is hidden; the bar widened shows it again.
    subs[0]->move(85, 0);
    QApplication::processEvents();
    EXPECT_FALSE(subs[0]->isVisible());
    v->resize(200, 10);
    EXPECT_TRUE(subs[0]->isVisible());
    EXPECT_TRUE(subs[3]->isVisible());

    // Once the subviews are deleted, only the bar image is left to render.
    for (QWidget* s : subs) delete s;
    v->resize(100, 10);
    // The image stretched along the bottom at its own height; nothing above it.
    const QImage img = renderOnWhite(*v);
    EXPECT_TRUE(near(img, 1, 8, QColor(0, 120, 200)));
    EXPECT_TRUE(near(img, 98, 7, QColor(0, 120, 200)));
    EXPECT_TRUE(near(img, 50, 4, Qt::white));
}

// A frame exists only when the first subview is a ZTImageView. The expected frames fit x = (board
// width - image width) / 2 with the board's full width: (100 - 40) / 2 = 30, and after the resize
// (100 - 80) / 2 = 10.
TEST(LayoutViews, ImageBoardFramesOnlyAroundAnImageView) {
    Host host;
    auto* v = host.add<ZTImagePXBoardView>({100, 40});
    EXPECT_TRUE(v->boardFrame().isEmpty());
    EXPECT_TRUE(near(renderOnWhite(*v), 0, 0, Qt::white));

    auto* other = new QWidget;
    v->addSubview(other);
    EXPECT_TRUE(v->boardFrame().isEmpty()) << "the first subview is no image view";
    delete other;

    auto* image = new ZTImageView;
    image->setGeometry(30, 0, 40, 40);
    v->addSubview(image);
    // The image is hidden so the render shows only the black frame lines.
    image->hide();
    EXPECT_EQ(v->boardFrame(), QRectF(30, 0, 100, 40));
    QImage img = renderOnWhite(*v);
    EXPECT_TRUE(near(img, 30, 20, Qt::black));
    EXPECT_TRUE(near(img, 29, 20, Qt::white));
    EXPECT_TRUE(near(img, 60, 0, Qt::black));
    EXPECT_TRUE(near(img, 60, 39, Qt::black));
    EXPECT_TRUE(near(img, 99, 20, Qt::white)) << "the frame is as wide as the board, so its right side is off the view";

    image->resize(80, 40);
    QApplication::processEvents();
    EXPECT_EQ(v->boardFrame(), QRectF(10, 0, 100, 40));
}

TEST(LayoutViews, NoneOfTheStripsMovesTheWindowAndOnlyTheContainersAreFlipped) {
    EXPECT_FALSE(ZTWorkspaceView().mouseDownCanMoveWindow());
    EXPECT_FALSE(ZTWorkspaceView().isFlipped());
    EXPECT_FALSE(ZTWorkspaceHeaderView().mouseDownCanMoveWindow());
    EXPECT_FALSE(ZTWorkspaceHeaderView().isFlipped());
    EXPECT_FALSE(ZTWSToolView().mouseDownCanMoveWindow());
    EXPECT_FALSE(ZTPxBgView().mouseDownCanMoveWindow());
    EXPECT_FALSE(ZTPxBgView().isFlipped());
    EXPECT_FALSE(ZTPosterView().isFlipped());
    EXPECT_TRUE(ZTItemContentView().isFlipped());
}

// ---- Tool strips ----------------------------------------------------------------

struct StripButtonCase {
    // outlet is the expected objectName; toolTipKey is looked up with ZTLocalizedString.
    const char* name;
    std::function<Button*()> button;
    const char* outlet;
    const char* toolTipKey;
    bool toggles, repeats;
};

TEST(LayoutViews, ToolStripsGiveTheirButtonsToolTipsAndFirstStates) {
    PlaybackToolView playback;
    SubtitleToolView subtitle;
    ChapterToolView chapter;
    const std::vector<StripButtonCase> cases = {
        {"info", [&] { return playback.showInfoButton(); }, "mShowInfoBtn", "ToggleMovieInfo", true, false},
        {"subtitle", [&] { return playback.showSubtitleButton(); }, "mShowSubtitleBtn", "ToggleSubtitle", true, false},
        {"adjust", [&] { return playback.adjustButton(); }, "mAdjustBtn", "ToggleVideoAdjust", true, false},
        {"rating", [&] { return playback.ratingButton(); }, "mRatingBtn", "Rating", false, false},
        {"poster", [&] { return playback.posterButton(); }, "mMakePosterBtn", "SetPoster", false, false},
        {"add", [&] { return subtitle.addButton(); }, "mAddItemBtn", "AddSubtitle", false, false},
        {"prev", [&] { return subtitle.prevButton(); }, "mPrevBtn", "StepForwardMsg", false, true},
        {"next", [&] { return subtitle.nextButton(); }, "mNextBtn", "StepBackwardMsg", false, true},
        {"settings", [&] { return subtitle.toggleSubtitleButton(); }, "mToggleSublistBtn", "ShowSubtitleSettings",
         false, false},
        {"add chapter", [&] { return chapter.addChapterButton(); }, "mAddChapterBtn", "AddChapter", false, false},
        {"gear", [&] { return chapter.chapterGearButton(); }, "mChapterGearBtn", "PerformAction", false, false},
    };
    for (const StripButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        Button* b = c.button();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), QLatin1String(c.outlet));
        EXPECT_EQ(b->toolTip(), ZTLocalizedString(c.toolTipKey));
        EXPECT_EQ(b->isCheckable(), c.toggles);
        // Every button starts in state 0, whether or not it is checkable.
        EXPECT_EQ(b->state(), 0);
        EXPECT_EQ(b->autoRepeat(), c.repeats);
    }

    // A toggle turned on by the pane is turned off again by the set-up.
    playback.showInfoButton()->setState(1);
    playback.setupUIComponents();
    EXPECT_EQ(playback.showInfoButton()->state(), 0);

    // Until a pane places them, the buttons stand side by side.
    EXPECT_LT(playback.showInfoButton()->geometry().right(), playback.showSubtitleButton()->x());

    ExportToolView exportStrip;
    ZTMButton* e = exportStrip.exportBtn();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->position(), 3);
    EXPECT_FALSE(e->isHighlighted());
    EXPECT_EQ(e->buttonTitle(), ZTLocalizedString("ExportMsg"));
    EXPECT_TRUE(e->isBold());
    EXPECT_GT(e->width(), 0);
}

// ---- Web view ---------------------------------------------------------------------

void writeFile(const QString& path, const QByteArray& bytes) {
    // An ASSERT failure returns only from this helper, so the calling test goes on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A new view loads its start page by itself. It does not open links externally, so it handles
// anchor clicks on its own.
TEST(LayoutViews, WebViewShowsItsBundledStartPage) {
    ZTWebView view;
    EXPECT_EQ(view.currentPage(), ZTWebView::startPageUrl());
    EXPECT_TRUE(view.toPlainText().contains(QLatin1String("Welcome to Marquetide")));
    EXPECT_FALSE(view.openExternalLinks());
    view.resize(300, 200);
    const QImage img = renderOnWhite(view);
    // Any fairly dark pixel (lightness below 100) on the white background shows that the page text
    // was drawn.
    bool ink = false;
    for (int y = 0; y < img.height() && !ink; ++y)
        for (int x = 0; x < img.width() && !ink; ++x) ink = img.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(ink) << "the page is drawn";
}

TEST(LayoutViews, WebViewFollowsLocalLinksOnly) {
    QTemporaryDir dir;
    writeFile(dir.filePath("one.html"),
              "<html><body><p>First page</p><a href=\"two.html\">next</a> <a href=\"http://example.com/\">away</a>"
              "<p id=\"end\">end</p></body></html>");
    writeFile(dir.filePath("two.html"), "<html><body><p>Second page</p></body></html>");
    ZTWebView view;
    const QUrl one = QUrl::fromLocalFile(dir.filePath("one.html"));
    ASSERT_TRUE(view.loadPage(one));
    EXPECT_TRUE(view.toPlainText().contains(QLatin1String("First page")));

    // Non-local schemes are ignored and an in-page fragment keeps the current page. A relative
    // link resolves against the current file's folder.
    emit view.anchorClicked(QUrl(QStringLiteral("http://example.com/")));
    EXPECT_EQ(view.currentPage(), one) << "no network: a link off the computer does nothing";
    emit view.anchorClicked(QUrl(QStringLiteral("#end")));
    EXPECT_EQ(view.currentPage(), one);
    emit view.anchorClicked(QUrl(QStringLiteral("two.html")));
    EXPECT_EQ(view.currentPage(), QUrl::fromLocalFile(dir.filePath("two.html")));
    EXPECT_TRUE(view.toPlainText().contains(QLatin1String("Second page")));
}

struct BadPageCase {
    const char* name;
    QUrl url;
};

// Each failing load returns false, clears currentPage and shows an error text in place of the
// start page. For local files, that text names the path with native separators.
TEST(LayoutViews, WebViewTellsWhichPageCouldNotBeOpened) {
    QTemporaryDir dir;
    const std::vector<BadPageCase> cases = {
        {"missing file", QUrl::fromLocalFile(dir.filePath("<b>gone</b>.html"))},
        {"a folder", QUrl::fromLocalFile(dir.path())},
        {"missing bundled page", QUrl(QStringLiteral("qrc:/templates/none.html"))},
        {"the network", QUrl(QStringLiteral("https://example.com/index.html"))},
        {"empty", QUrl()},
    };
    for (const BadPageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZTWebView view;
        EXPECT_FALSE(view.loadPage(c.url));
        EXPECT_TRUE(view.currentPage().isEmpty());
        const QString text = view.toPlainText();
        EXPECT_FALSE(text.isEmpty());
        if (c.url.isLocalFile()) {
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(c.url.toLocalFile())));
        }
        EXPECT_FALSE(text.contains(QLatin1String("Welcome")));
    }
    ZTWebView view;
    // The file name contains markup, and it must appear as literal text, not be read as HTML.
    view.loadPage(QUrl::fromLocalFile(dir.filePath("<b>gone</b>.html")));
    EXPECT_TRUE(view.toPlainText().contains(QLatin1String("<b>gone</b>"))) << "the name is shown as it stands";
}

}  // namespace
