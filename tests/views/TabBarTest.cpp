#include "tests/controls/Input.h"
#include "platform/graphics/Animation.h"
#include "views/SpinningIndicator.h"
#include "views/TabView.h"
#include "tests/views/ViewTestSupport.h"
#include "views/ZTProTabController.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMenu>

namespace {
// A page's content that is busy now and then.
class Job : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)
public:
    bool isProcessing() const { return m_busy; }
    void setProcessing(bool busy) {
        m_busy = busy;
        emit isProcessingChanged();
    }
signals:
    void isProcessingChanged();

private:
    bool m_busy = false;
};

// A delegate that records what it hears and may refuse selections.
struct Recorder : TabViewDelegate {
    int changes = 0, will = 0, did = 0;
    bool allow = true;
    void tabViewDidChangeNumberOfTabViewItems(TabView*) override { ++changes; }
    void tabViewWillSelectTabViewItem(TabView*, const TabViewItemPtr&) override { ++will; }
    bool tabViewShouldSelectTabViewItem(TabView*, const TabViewItemPtr&) override { return allow; }
    void tabViewDidSelectTabViewItem(TabView*, const TabViewItemPtr&) override { ++did; }
};

// A tab view with its bar, as a window would hold them.
struct Bar {
    TabView view;
    ZTProTabController bar;
    std::vector<TabViewItemPtr> items;

    explicit Bar(const QStringList& labels, int width = 600) {
        bar.resize(width, 30);
        // Shown, so resizing lays the tabs out again as it does in a window.
        bar.show();
        for (const QString& label : labels) items.push_back(std::make_shared<TabViewItem>(label));
        for (const auto& item : items) view.addTabViewItem(item);
        bar.setTabView(&view);
        bar.awakeFromNib();
    }
    ZTProTabCell* cell(int i) const { return bar.cells()[size_t(i)].get(); }
    QPointF middleOf(int i) const { return cell(i)->frame().center(); }
    int selected() const { return view.indexOfTabViewItem(view.selectedTabViewItem()); }
    // The width a tab asks for without a spinner.
    double wants(int i) const { return cell(i)->displayWidthOfString(cell(i)->stringValue()) - 16; }
};

QStringList menuTitles(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << a->text();
    return out;
}
}

TEST(TabBar, WidthsAndOverflowThreshold) {
    struct Case {
        std::vector<double> desired;
        double available;
        std::vector<double> widths;
        int visible;
    };
    const Case cases[] = {
        {{100, 100}, 300, {100, 100}, 2},            // room to spare
        {{100, 100}, 200, {100, 100}, 2},            // exactly full: all stay
        {{100, 100, 100}, 236, {100, 100, 36}, 3},   // the last keeps the smallest width allowed
        {{100, 100, 100}, 235, {100, 100, 35}, 2},   // under 36: to the menu, with all after it
        {{100, 100, 100, 80}, 150, {100, 50, 100, 80}, 2},
        {{100}, 30, {30}, 0},                        // not even the first fits
        {{100, 100}, -29, {-29, 100}, 0},            // a bar of no width
        {{}, 100, {}, 0},                            // no tabs
    };
    for (const Case& c : cases) {
        const auto got = ZTProTabController::layoutWidths(c.desired, c.available);
        EXPECT_EQ(got.widths, c.widths) << "available " << c.available;
        EXPECT_EQ(got.visible, c.visible) << "available " << c.available;
    }
}

TEST(TabBar, TabStateBits) {
    struct Case {
        int count, selected;
        std::vector<int> states;
    };
    const Case cases[] = {
        {1, 0, {212}},  {1, -1, {208}},       {2, -1, {16, 0}},     {3, 0, {20, 4, 0}},
        {3, 1, {24, 4, 4}}, {3, 2, {16, 8, 4}}, {0, -1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZTProTabController::tabStates(c.count, c.selected), c.states) << c.count << " tabs, " << c.selected;
    Bar one({QStringLiteral("Only")});
    EXPECT_EQ(one.cell(0)->tabState(), 212);
}

TEST(TabBar, TabRectanglesAndCellGeometry) {
    Bar b({QStringLiteral("Movies"), QStringLiteral("A much longer tab label"), QStringLiteral("x")});
    EXPECT_EQ(ZTProTabController::tabBarViewHeight(), 22.0);
    EXPECT_EQ(b.bar.availableCellWidth(), 600 - 5 - 24.0);
    EXPECT_EQ(b.bar.genericCellRect(), QRectF(5, 0, 571, 22));
    double x = 5;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.cell(i)->frame(), QRectF(x, 0, b.wants(i), 22)) << i;
        EXPECT_FALSE(b.cell(i)->isInMenu());
        QRectF frame;
        EXPECT_EQ(b.bar.cellForPoint(b.middleOf(i), &frame), b.cell(i));
        EXPECT_EQ(frame, b.cell(i)->frame());
        x += b.wants(i);
    }
    // The line between two tabs belongs to the right-hand one; nothing below, left or past them.
    EXPECT_EQ(b.bar.cellForPoint(QPointF(b.cell(1)->frame().left(), 5)), b.cell(1));
    for (const QPointF& p : {QPointF(4, 5), QPointF(10, 22), QPointF(x + 1, 5), QPointF(-3, -3), QPointF(1e9, 5)})
        EXPECT_EQ(b.bar.cellForPoint(p), nullptr) << p.x() << "," << p.y();
    // The label's own measure: a 320-point cap holds the longest labels.
    Bar wide({QString(200, QLatin1Char('W'))}, 2000);
    EXPECT_EQ(wide.cell(0)->width(), 320.0);
    EXPECT_EQ(ZTProTabCell::closeBtnRectForFrame(QRectF(10, 0, 100, 22)), QRectF(18, 4, 3, 13));
    EXPECT_EQ(ZTProTabCell::indicatorRectForFrame(QRectF(10, 0, 100, 22)), QRectF(90, 2, 16, 16));
    EXPECT_NEAR(b.cell(0)->desiredCellWidth(), b.cell(0)->stringWidth() + 36, 1e-9);
    EXPECT_EQ(b.bar.representedTabViewItems(), b.items);
    EXPECT_EQ(b.bar.cellForTabViewItem(b.items[2]), b.cell(2));
    EXPECT_EQ(b.bar.cellForTabViewItem(std::make_shared<TabViewItem>(QStringLiteral("stranger"))), nullptr);
}

TEST(TabBar, OverflowMenuListsTheTabsThatDoNotFit) {
    const QStringList labels = {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Tom & Jerry"),
                                QStringLiteral("Fourth")};
    Bar b(labels, 2000);
    const double w0 = b.wants(0), w1 = b.wants(1), w2 = b.wants(2);
    ASSERT_GT(w2, 36.0);
    // Around each threshold: exactly full, the last cut to 36, cut to 35.
    const double all = w0 + w1 + w2 + b.wants(3);
    for (const double wanted : {all, all - 1, w0 + w1 + w2 + 37, w0 + w1 + w2 + 35, w0 + w1 + 37, w0 + w1 + 35, 1.0}) {
        b.bar.resize(int(wanted + 29), 30);  // width = available + both margins
        // Labels measure in fractions, the bar in whole points: the expectation comes
        // from the bar's real available width.
        const double available = b.bar.availableCellWidth();
        std::vector<double> desired = {w0, w1, w2, b.wants(3)};
        const int expected = ZTProTabController::layoutWidths(desired, available).visible;
        int shown = 0;
        for (const auto& cell : b.bar.cells()) shown += cell->isInMenu() ? 0 : 1;
        EXPECT_EQ(shown, expected) << available;
        EXPECT_EQ(b.bar.overflowPopUpButton()->isHidden(), expected == 4) << available;
        if (wanted == all) {
            EXPECT_EQ(expected, 4);
        }
        if (wanted == w0 + w1 + 35) {
            EXPECT_EQ(expected, 2);
        }
    }
    // Two tabs to the menu, the selected one among them.
    b.bar.resize(int(w0 + w1 + 35 + 29), 30);
    b.view.selectTabViewItem(b.items[3]);
    ZTProTabButton* button = b.bar.overflowPopUpButton();
    ASSERT_FALSE(button->isHidden());
    EXPECT_EQ(button->geometry(), QRect(b.bar.width() - 23, -1, 24, 32));
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(menuTitles(menu), (QStringList{QString(), QStringLiteral("Tom && Jerry"), QStringLiteral("Fourth")}));
    EXPECT_FALSE(actions[0]->isVisible());  // the pull-down's title item
    EXPECT_FALSE(actions[1]->isChecked());
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_TRUE(b.cell(2)->isInMenu());
    // A click on the bar's empty end after the shown tabs finds no hidden tab there.
    EXPECT_EQ(b.bar.cellForPoint(QPointF(b.bar.availableCellWidth(), 5)), nullptr);

    // Choosing an entry selects its page and checks it.
    actions[1]->trigger();
    EXPECT_EQ(b.selected(), 2);
    EXPECT_EQ(b.bar.action(), ZTProTabController::Action::OverflowMenu);
    EXPECT_TRUE(b.bar.overflowPopUpButton()->menu()->actions()[1]->isChecked());

    // Wide again: the button goes, every tab is back.
    b.bar.resize(2000, 30);
    EXPECT_TRUE(b.bar.overflowPopUpButton()->isHidden());
    for (const auto& cell : b.bar.cells()) EXPECT_FALSE(cell->isInMenu());
}

TEST(TabBar, MouseSelectsClosesAndIgnoresStrayReleases) {
    Bar b({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    EXPECT_EQ(b.selected(), 0);
    EXPECT_TRUE(b.cell(0)->state());

    Input::click(&b.bar, b.middleOf(2));
    EXPECT_EQ(b.selected(), 2);
    EXPECT_EQ(b.bar.action(), ZTProTabController::Action::TabClick);
    EXPECT_TRUE(b.cell(2)->state());
    EXPECT_FALSE(b.cell(0)->state());
    EXPECT_EQ(b.cell(2)->tabState(), 4);
    EXPECT_EQ(b.cell(1)->tabState(), 8);

    // Pressed on one tab, released on another: nothing is selected.
    Input::press(&b.bar, b.middleOf(0));
    Input::release(&b.bar, b.middleOf(1));
    EXPECT_EQ(b.selected(), 2);
    EXPECT_EQ(b.bar.action(), ZTProTabController::Action::TabNothing);

    // A release with no press before it, or after a press between tabs, selects
    // nothing and only refreshes the bar.
    ZTProTabController fresh;
    fresh.resize(600, 30);
    fresh.setTabView(&b.view);
    fresh.awakeFromNib();
    fresh.cells()[0]->setTabState(99);  // stale: the refresh lays the tabs out again
    Input::release(&fresh, fresh.cells()[1]->frame().center());
    EXPECT_EQ(fresh.action(), ZTProTabController::Action::TabNothing);
    EXPECT_EQ(fresh.cells()[0]->tabState(), 16);
    EXPECT_EQ(b.selected(), 2);
    fresh.cells()[0]->setTabState(99);
    Input::press(&fresh, QPointF(2, 5));
    Input::release(&fresh, fresh.cells()[1]->frame().center());
    EXPECT_EQ(fresh.action(), ZTProTabController::Action::TabNothing);
    EXPECT_EQ(fresh.cells()[0]->tabState(), 16);
    EXPECT_EQ(b.selected(), 2);
    // Released off every tab: nothing at all.
    fresh.mouseUp(QPointF(-50, -50));
    b.view.setDelegate(&b.bar);

    // The close area selects like the rest of the tab, unless it was pressed: then the tab closes.
    const QPointF close = ZTProTabCell::closeBtnRectForFrame(b.cell(1)->frame()).center();
    Input::click(&b.bar, close);
    EXPECT_EQ(b.selected(), 1);
    EXPECT_EQ(b.view.numberOfTabViewItems(), 3);
    Input::press(&b.bar, close);
    b.cell(1)->setCloseBtnPressed(true);
    Input::release(&b.bar, close);
    EXPECT_EQ(b.bar.action(), ZTProTabController::Action::CloseTabClick);
    EXPECT_EQ(b.view.numberOfTabViewItems(), 2);
    ASSERT_EQ(b.bar.cells().size(), 2u);
    EXPECT_EQ(b.cell(1)->stringValue(), QStringLiteral("Three"));
    EXPECT_EQ(b.selected(), 1);  // the neighbour took over
    EXPECT_TRUE(b.cell(1)->state());
    EXPECT_FALSE(b.cell(1)->closeBtnPressed());
    // Other buttons do nothing.
    Input::click(&b.bar, b.middleOf(0), Qt::RightButton);
    EXPECT_EQ(b.selected(), 1);
}

TEST(TabBar, TakesOnlyTabDragsAndADropChangesNothing) {
    Bar b({QStringLiteral("One"), QStringLiteral("Two")});
    EXPECT_TRUE(b.bar.acceptDrops());
    struct Case {
        QString type;
        bool taken;
    };
    const Case cases[] = {{ZTProTabControllerPBType, true},
                          {QStringLiteral("text/uri-list"), false},
                          {QStringLiteral("text/plain"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        QMimeData data;
        data.setData(c.type, QByteArray("1"));
        const QPoint at = b.middleOf(1).toPoint();
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&b.bar, &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken);
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&b.bar, &move);
        EXPECT_EQ(move.isAccepted(), c.taken);
        if (c.taken) {
            // Only a drag the bar took can be dropped on it.
            QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&b.bar, &drop);
            EXPECT_FALSE(drop.isAccepted());
            EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);
        }
        EXPECT_EQ(b.selected(), 0);
        EXPECT_EQ(b.view.numberOfTabViewItems(), 2);
        EXPECT_FALSE(b.bar.drawForDrop());
    }
}

TEST(TabBar, HoverFollowsTabsAndCloseAreas) {
    Bar b({QStringLiteral("One"), QStringLiteral("Two")});
    Input::drag(&b.bar, b.middleOf(1), Qt::NoButton);
    EXPECT_TRUE(b.cell(1)->isHighlighted());
    EXPECT_FALSE(b.cell(1)->closeBtnOver());
    Input::drag(&b.bar, ZTProTabCell::closeBtnRectForFrame(b.cell(1)->frame()).center(), Qt::NoButton);
    EXPECT_TRUE(b.cell(1)->closeBtnOver());
    Input::drag(&b.bar, b.middleOf(0), Qt::NoButton);
    EXPECT_FALSE(b.cell(1)->isHighlighted());
    EXPECT_FALSE(b.cell(1)->closeBtnOver());
    EXPECT_TRUE(b.cell(0)->isHighlighted());
    Input::leave(&b.bar);
    EXPECT_FALSE(b.cell(0)->isHighlighted());
}

TEST(TabBar, DelegateHearsTheTabViewAndMayRefuse) {
    Bar b({QStringLiteral("One"), QStringLiteral("Two")});
    auto recorder = std::make_shared<Recorder>();
    b.bar.setDelegate(recorder);
    Input::click(&b.bar, b.middleOf(1));
    EXPECT_EQ(recorder->will, 1);
    EXPECT_EQ(recorder->did, 1);
    recorder->allow = false;
    Input::click(&b.bar, b.middleOf(0));
    EXPECT_EQ(b.selected(), 1);
    EXPECT_EQ(recorder->did, 1);
    b.view.addTabViewItem(std::make_shared<TabViewItem>(QStringLiteral("Three")));
    EXPECT_EQ(recorder->changes, 1);
    ASSERT_EQ(b.bar.cells().size(), 3u);
    EXPECT_EQ(b.cell(2)->stringValue(), QStringLiteral("Three"));
    EXPECT_GT(b.cell(2)->frame().left(), b.cell(1)->frame().left());
}

TEST(TabBar, SpinnerFollowsTheProcessingState) {
    ManualAnimationClock clock;
    AnimationClock::setCurrent(&clock);
    {
        Job job;
        TabView view;
        ZTProTabController bar;
        bar.resize(600, 30);
        auto busy = std::make_shared<TabViewItem>(QStringLiteral("Encoding"), &job);
        auto plain = std::make_shared<TabViewItem>(QStringLiteral("Plain"), &view);  // no such property
        view.addTabViewItem(busy);
        view.addTabViewItem(plain);
        bar.setTabView(&view);
        bar.awakeFromNib();
        bar.show();
        ZTProTabCell* cell = bar.cellForTabViewItem(busy);
        const double idle = cell->width();
        EXPECT_TRUE(cell->isIndicatorHidden());
        EXPECT_FALSE(cell->indicator()->isVisible());

        job.setProcessing(true);
        EXPECT_FALSE(cell->isIndicatorHidden());
        EXPECT_TRUE(cell->indicator()->isVisible());
        EXPECT_TRUE(cell->indicator()->isAnimating());
        EXPECT_EQ(cell->width(), idle + 16);  // room for the spinner
        EXPECT_EQ(cell->indicator()->geometry(), ZTProTabCell::indicatorRectForFrame(cell->frame()).toRect());
        const int before = cell->indicator()->phase();
        clock.advance(250);
        EXPECT_EQ(cell->indicator()->phase(), (before + 3) % SpinningIndicator::kSpokes);
        clock.advance(1000);  // round again, still turning
        EXPECT_TRUE(cell->indicator()->isAnimating());
        EXPECT_TRUE(bar.cellForTabViewItem(plain)->isIndicatorHidden());

        // Squeezed into the menu, the spinner leaves the bar with its tab.
        bar.resize(40, 30);
        EXPECT_TRUE(cell->isInMenu());
        EXPECT_FALSE(cell->indicator()->isVisible());
        bar.resize(600, 30);
        EXPECT_TRUE(cell->indicator()->isVisible());

        job.setProcessing(false);
        EXPECT_FALSE(cell->indicator()->isVisible());
        EXPECT_FALSE(cell->indicator()->isAnimating());
        EXPECT_EQ(cell->width(), idle);

        // Closing a busy tab takes its spinner away; later changes reach nothing.
        job.setProcessing(true);
        QPointer<SpinningIndicator> spinner = cell->indicator();
        view.removeTabViewItem(busy);
        EXPECT_TRUE(spinner.isNull());
        job.setProcessing(false);
        EXPECT_EQ(bar.cells().size(), 1u);
    }
    AnimationClock::setCurrent(nullptr);
}

TEST(TabBar, BadInputIsHarmless) {
    // No tabs at all.
    Bar none({});
    EXPECT_TRUE(none.bar.cells().empty());
    EXPECT_EQ(none.bar.cellForPoint(QPointF(10, 5)), nullptr);
    none.bar.mouseUp(QPointF(10, 5));
    (void)renderOnWhite(none.bar);
    EXPECT_TRUE(none.bar.overflowPopUpButton()->isHidden());

    // No width: every tab in the menu, nothing drawn out of place.
    Bar zero({QStringLiteral("One"), QStringLiteral("Two")}, 0);
    for (const auto& cell : zero.bar.cells()) EXPECT_TRUE(cell->isInMenu());
    EXPECT_EQ(zero.bar.overflowPopUpButton()->menu()->actions().size(), 3);
    (void)renderOnWhite(zero.bar);
    zero.bar.resize(0, 0);
    (void)renderOnWhite(zero.bar);

    // Indexes and objects that are not there.
    Bar b({QStringLiteral("One"), QStringLiteral("Two")});
    b.view.selectTabViewItemAtIndex(7);
    b.view.selectTabViewItemAtIndex(-1);
    b.view.selectTabViewItem(nullptr);
    b.view.selectTabViewItem(std::make_shared<TabViewItem>(QStringLiteral("stranger")));
    EXPECT_EQ(b.selected(), 0);
    EXPECT_EQ(b.view.tabViewItemAtIndex(2), nullptr);
    b.view.removeTabViewItem(nullptr);
    b.view.addTabViewItem(nullptr);
    b.view.addTabViewItem(b.items[0]);  // already there
    EXPECT_EQ(b.view.numberOfTabViewItems(), 2);
    b.bar.removeTabForCell(nullptr);
    b.bar.addTabViewItem(nullptr);
    b.bar.tabClick(nullptr);
    b.bar.closeTabClick(nullptr);
    b.bar.overflowMenuAction(nullptr);
    EXPECT_EQ(b.bar.cells().size(), 2u);
    // Every page closed: the bar empties.
    b.view.removeTabViewItem(b.items[0]);
    b.view.removeTabViewItem(b.items[1]);
    EXPECT_TRUE(b.bar.cells().empty());
    EXPECT_EQ(b.view.selectedTabViewItem(), nullptr);
    (void)renderOnWhite(b.bar);
    // A bar that follows no tab view.
    ZTProTabController lone;
    lone.awakeFromNib();
    lone.update();
    lone.mouseDown(QPointF(10, 5));
    lone.mouseUp(QPointF(10, 5));
    (void)renderOnWhite(lone);
}

TEST(TabBar, DrawsEachTabLookFromItsSlices) {
    SolidImages images;
    const QColor nl(200, 0, 0), nm(0, 200, 0), nr(0, 0, 200), ul(200, 200, 0), ufl(0, 200, 200), um(200, 0, 200),
        ur(100, 50, 0), ulr(0, 100, 50), ground(60, 60, 60);
    images.add("6x27_N_L", 6, 27, nl);
    images.add("6x27_N_M", 6, 27, nm);
    images.add("6x27_N_R", 6, 27, nr);
    images.add("6x27_U_L", 6, 27, ul);
    images.add("6x27_U_FL", 6, 27, ufl);
    images.add("1x27_U_M", 1, 27, um);
    images.add("6x27_U_R", 6, 27, ur);
    images.add("6x27_U_LR", 6, 27, ulr);
    images.add("1x27_T_background", 1, 27, ground);
    // Empty labels keep the middles free of ink.
    Bar b({QString(), QString(), QString(), QString()}, 400);
    b.view.selectTabViewItem(b.items[1]);
    const QImage img = renderOnWhite(b.bar);
    struct Look {
        const char* name;
        int tab;
        int y;  // the selected tab starts at the top, the others 3 lower
        QColor left, middle, right;
    };
    const Look looks[] = {
        {"unselected first", 0, 5, ufl, um, ur},
        {"selected", 1, 1, nl, nm, nr},
        {"unselected middle", 2, 5, ul, um, ur},
        {"unselected last", 3, 5, ul, um, ulr},
    };
    for (const Look& l : looks) {
        const QRectF f = b.cell(l.tab)->frame();
        const int x = int(f.left()), w = int(f.width());
        EXPECT_TRUE(near(img, x + 2, l.y, l.left)) << l.name;
        EXPECT_TRUE(near(img, x + w / 2, l.y, l.middle)) << l.name;
        EXPECT_TRUE(near(img, x + w - 3, l.y, l.right)) << l.name;
        EXPECT_TRUE(near(img, x + w / 2, 28, l.tab == 1 ? ground : l.middle)) << l.name;
    }
    // The selected tab stands 3 higher than the others; above them is the window's ground.
    EXPECT_TRUE(near(img, int(b.cell(2)->frame().center().x()), 1, Qt::white));
    // The bar's ground runs from x 1 and y 3 to the end.
    EXPECT_TRUE(near(img, 390, 10, ground));
    EXPECT_TRUE(near(img, 390, 1, Qt::white));
    EXPECT_TRUE(near(img, 0, 10, Qt::white));
}

TEST(TabBar, DrawsLabelsAndTheOverflowButton) {
    SolidImages images;
    const QColor normal(0, 150, 0), pressed(150, 0, 0);
    images.add("overflowImage", 10, 8, normal);
    images.add("overflowImagePressed", 10, 8, pressed);
    Bar b({QStringLiteral("Label"), QStringLiteral("Hidden")}, 100);
    ZTProTabButton* button = b.bar.overflowPopUpButton();
    ASSERT_FALSE(button->isHidden());
    // Centred, 2 above the middle: the image spans x 7..17 and y 10..18 of the 24 x 32 button.
    struct Probe {
        int x, y;
        bool inside;
    };
    const Probe probes[] = {{12, 14, true}, {8, 11, true}, {16, 17, true}, {12, 19, false}, {12, 9, false}, {5, 14, false}};
    QImage img = renderOnWhite(*button);
    for (const Probe& p : probes) EXPECT_TRUE(near(img, p.x, p.y, p.inside ? normal : Qt::white)) << p.x << "," << p.y;
    button->mouseDown();
    EXPECT_TRUE(button->isDown());
    img = renderOnWhite(*button);
    EXPECT_TRUE(near(img, 12, 14, pressed));
    button->menu()->hide();
    EXPECT_FALSE(button->isDown());
    img = renderOnWhite(*button);
    EXPECT_TRUE(near(img, 12, 14, normal));

    // The label: dark ink inside its rectangle, from 11 points into the tab.
    b.bar.resize(400, 30);
    const QImage bar = renderOnWhite(b.bar);
    const QRectF f = b.cell(0)->frame();
    QRect ink;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = int(f.left()); x < int(f.right()); ++x)
            if (qGray(bar.pixel(x, y)) < 60) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), int(f.left()) + 11);
    EXPECT_LE(ink.right(), int(f.left() + 12 + f.width() - 16));
    EXPECT_GE(ink.top(), 8);
    EXPECT_LE(ink.bottom(), 25);
}

TEST(TabBar, ItsImagesResolveAtTheirSizes) {
    NamedImage::clearCache();
    struct Case {
        const char* name;
        QSizeF size;
    };
    const Case cases[] = {{"6x27_N_L", {6, 27}},  {"6x27_N_M", {6, 27}},  {"6x27_N_R", {6, 27}},
                          {"6x27_U_L", {6, 27}},  {"6x27_U_FL", {6, 27}}, {"1x27_U_M", {1, 27}},
                          {"6x27_U_R", {6, 27}},  {"6x27_U_LR", {6, 27}}, {"1x27_T_background", {1, 27}}};
    for (const Case& c : cases) EXPECT_EQ(NamedImage::image(QString::fromLatin1(c.name)).size(), c.size) << c.name;
    // The overflow images are small marks centred on the button, not bar slices.
    for (const char* name : {"overflowImage", "overflowImagePressed"}) {
        const QSizeF size = NamedImage::image(QString::fromLatin1(name)).size();
        EXPECT_TRUE(size.width() > 4 && size.width() < 24 && size.height() > 4 && size.height() < 24) << name;
    }
    // A press on the button opens its menu; closing the menu lets the button up.
    Bar b({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}, 60);
    ZTProTabButton* button = b.bar.overflowPopUpButton();
    Input::press(button, QPointF(12, 14));
    EXPECT_TRUE(button->isDown());
    EXPECT_TRUE(button->menu()->isVisible());
    button->menu()->close();
    EXPECT_FALSE(button->isDown());
}

TEST(TabBar, SpinnerDrawsItsSpokes) {
    ManualAnimationClock clock;
    AnimationClock::setCurrent(&clock);
    {
        SpinningIndicator spinner;
        spinner.resize(16, 16);
        const QImage rest = renderOnWhite(spinner);
        spinner.startAnimation();
        const QImage turning = renderOnWhite(spinner);
        // At twelve o'clock the darkest spoke while turning; all spokes alike at rest.
        EXPECT_LT(qGray(turning.pixel(8, 2)), qGray(rest.pixel(8, 2)));
        EXPECT_LT(qGray(rest.pixel(8, 2)), 255);
        EXPECT_EQ(qGray(rest.pixel(8, 8)), 255);  // the hub stays empty
        clock.advance(500);
        EXPECT_EQ(spinner.phase(), 6);
        const QImage half = renderOnWhite(spinner);
        EXPECT_LT(qGray(half.pixel(8, 13)), qGray(half.pixel(8, 2)));  // now at six o'clock
        spinner.stopAnimation();
        EXPECT_FALSE(spinner.isAnimating());
    }
    AnimationClock::setCurrent(nullptr);
}

#include "TabBarTest.moc"

// A spinner out of sight (its tab's window minimised, its page left) does not turn;
// shown again it goes on from where it stood, a spoke at a time.
TEST(TabBar, SpinnerRestsWhileHidden) {
    ManualAnimationClock clock;
    AnimationClock::setCurrent(&clock);
    {
        SpinningIndicator spinner;
        spinner.resize(16, 16);
        spinner.show();
        spinner.startAnimation();
        int moves = 0, last = spinner.phase();
        for (int ms = 0; ms < 1000; ++ms) {
            clock.advance(1);
            moves += spinner.phase() != last;
            last = spinner.phase();
        }
        EXPECT_EQ(moves, SpinningIndicator::kSpokes);
        clock.advance(250);
        const int before = spinner.phase();
        spinner.hide();
        clock.advance(500);
        EXPECT_EQ(spinner.phase(), before);
        EXPECT_TRUE(spinner.isAnimating());
        spinner.show();
        clock.advance(250);
        EXPECT_EQ(spinner.phase(), 3);
        spinner.stopAnimation();
    }
    AnimationClock::setCurrent(nullptr);
}
