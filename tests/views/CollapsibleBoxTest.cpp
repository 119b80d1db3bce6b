/*
 * Tests the collapsible box and the list that stacks such boxes, using a manual animation clock so
 * heights change only when the test advances time. Each box is 200 wide, with a 20-high header
 * button, which is also its collapsed height, and a label as content. The tests toggle and set
 * states, read heights mid-way and at the end, and check the list's layout, its response to hiding
 * and its collapse-all action.
 */
#include "platform/graphics/Animation.h"
#include "tests/views/ViewTestSupport.h"
#include "views/ZTCollapsibleBoxView.h"
#include "controls/ZTCollapsibleButton.h"

#include <QLabel>

namespace {
// Installs the manual clock as the current animation clock for the object's lifetime and removes
// it on destruction, so animations advance only through clock.advance.
struct Clock {
    Clock() { AnimationClock::setCurrent(&clock); }
    ~Clock() { AnimationClock::setCurrent(nullptr); }
    ManualAnimationClock clock;
};

// Returns a heap-allocated box that the caller owns; the label is parented to the box, and the
// original height is set last, after the header and content exist.
ZTCollapsibleBoxView* makeBox(int height, QLabel** content = nullptr) {
    auto* box = new ZTCollapsibleBoxView;
    box->resize(200, height);
    auto* button = new ZTCollapsibleButton;
    button->resize(200, 20);
    box->setHeaderButton(button);
    auto* label = new QLabel(QStringLiteral("content"), box);
    label->setGeometry(5, 25, 100, 20);
    if (content) *content = label;
    box->setOriginalHeight(height);
    return box;
}
}

TEST(CollapsibleBox, TogglesWithAnimation) {
    Clock c;
    QLabel* content = nullptr;
    std::unique_ptr<ZTCollapsibleBoxView> box(makeBox(100, &content));
    box->show();
    EXPECT_TRUE(box->isExpanded());
    box->toggleState();
    EXPECT_TRUE(content->isHidden());  // hidden at once when collapsing
    c.clock.advance(85);
    EXPECT_GT(box->height(), 20);
    EXPECT_LT(box->height(), 100);
    // A second toggle mid-way starts from the current height.
    const int mid = box->height();
    box->toggleState();
    // Header state 1 goes with expanding and state 0 with collapsed.
    EXPECT_EQ(box->headerButton()->state(), 1);
    c.clock.advance(1);
    EXPECT_NEAR(box->height(), mid, 2);
    c.clock.advance(200);
    EXPECT_EQ(box->height(), 100);
    EXPECT_FALSE(content->isHidden());
    box->toggleState();
    c.clock.advance(200);
    EXPECT_EQ(box->height(), 20);
    EXPECT_FALSE(box->isExpanded());
    EXPECT_EQ(box->headerButton()->state(), 0);
}

TEST(CollapsibleBox, SetExpandeStateSetsTheRequestedState) {
    Clock c;
    std::unique_ptr<ZTCollapsibleBoxView> box(makeBox(100));
    box->setExpandeState(true);  // already expanded: nothing
    c.clock.advance(200);
    EXPECT_EQ(box->height(), 100);
    box->setExpandeState(false);
    c.clock.advance(200);
    EXPECT_EQ(box->height(), 20);
    box->setExpandeState(false);  // already collapsed: stays collapsed
    c.clock.advance(200);
    EXPECT_EQ(box->height(), 20);
    box->setExpandeState(true);
    c.clock.advance(200);
    EXPECT_EQ(box->height(), 100);
}

// Boxes of 100, 60 and 40 stack to 200, top to bottom in the order added, with the top box at y
// -1. After collapse-all each box is 20 high, 60 in total, so the bottom box spans rows 39 to 58
// and its base line sits on row 58.
TEST(CollapsibleBox, ListStacksAndSizesItself) {
    Clock c;
    ZTCollapsibleListView list;
    list.resize(200, 10);
    EXPECT_EQ(list.height(), 10);
    list.rearrangeSubviews();
    EXPECT_EQ(list.height(), 0);  // empty list
    auto* a = makeBox(100);
    auto* b = makeBox(60);
    auto* d = makeBox(40);
    list.addCollapsibleView(a);
    list.addCollapsibleView(b);
    list.addCollapsibleView(d);  // most recent: index 0, at the bottom
    list.show();
    EXPECT_EQ(list.height(), 200);
    EXPECT_EQ(a->geometry(), QRect(0, -1, 200, 100));
    EXPECT_EQ(b->geometry(), QRect(0, 99, 200, 60));
    EXPECT_EQ(d->geometry(), QRect(0, 159, 200, 40));
    EXPECT_TRUE(d->drawBaseLine());
    EXPECT_FALSE(a->drawBaseLine());
    // A hidden box takes neither height nor a place in the stack.
    b->hide();
    // Without the 60-high box the list is 140 high, and the bottom box moves up to y 99.
    EXPECT_EQ(list.height(), 140);
    EXPECT_EQ(d->geometry(), QRect(0, 99, 200, 40));
    b->show();
    // Collapse all: every box collapses, none expands; the list follows the animation.
    a->setExpandeState(false);
    c.clock.advance(200);
    list.collapseAction();
    c.clock.advance(200);
    for (ZTCollapsibleBoxView* box : list.boxes()) EXPECT_FALSE(box->isExpanded());
    EXPECT_EQ(list.height(), 60);
    const QImage img = renderOnWhite(list);
    EXPECT_TRUE(near(img, 100, 58, grey(0.235), 2));  // the bottom box's base line
}
