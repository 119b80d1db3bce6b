/*
 * Exercises the scroller classes and scroll views: part rectangles and drawing of the arrowless
 * scroller, mouse hits on parts, the HUD scroller's arrow layouts and pressed look, the adv
 * scroller's knob images, the adv scroll view's surface, the adv HUD knob inset under each stored
 * scroll-bar variant, and which scroller each view installs. The mouse helpers send events
 * straight to the widget. Images registered under the names the scrollers draw are flat colours,
 * so single-pixel probes can tell knob, slot and background apart.
 */
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "tests/views/ViewTestSupport.h"
#include "views/ZTScrollViews.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTableView>

namespace {
// The three helpers mimic a real click sequence: a press reports the left button and holds it, a
// move reports no button with left still held, and a release reports left with nothing held.
void press(QWidget* w, const QPointF& p) {
    QMouseEvent e(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
void move(QWidget* w, const QPointF& p) {
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
void release(QWidget* w, const QPointF& p) {
    QMouseEvent e(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Knob images 4 + 1 + 4 high (minimum knob 19), slot 9 wide (scroller 11 wide).
class NoArrowFixture : public ::testing::Test {
protected:
    // The horizontal images are the vertical ones turned on their side, except the knob middle,
    // which is 2 wide rather than 1; the test below expects minKnobWidth 20 against minKnobHeight
    // 19.
    void SetUp() override {
        images.add("VScroller-Knob-Start", 9, 4, QColor(200, 0, 0));
        images.add("VScroller-Knob-Middle", 9, 1, QColor(200, 0, 0));
        images.add("VScroller-Knob-End", 9, 4, QColor(200, 0, 0));
        images.add("VScroller-Slot-Middle", 9, 1, QColor(0, 150, 0));
        images.add("HScroller-Knob-Start", 4, 9, QColor(200, 0, 0));
        images.add("HScroller-Knob-Middle", 2, 9, QColor(200, 0, 0));
        images.add("HScroller-Knob-End", 4, 9, QColor(200, 0, 0));
        images.add("HScroller_bg", 1, 9, QColor(0, 150, 0));
    }
    SolidImages images;
};
}

TEST_F(NoArrowFixture, PartRectangles) {
    EXPECT_EQ(ZTNoArrowScroller::minKnobHeight(), 19.0);
    EXPECT_EQ(ZTNoArrowScroller::minKnobWidth(), 20.0);
    EXPECT_EQ(ZTNoArrowScroller::scrollerWidth(), 11.0);
    ZTNoArrowScroller v(Qt::Vertical);
    v.resize(11, 200);
    v.setRange(0, 900);
    v.setPageStep(100);
    using P = ZTScroller::Part;
    struct Row {
        int value;
        P part;
        QRectF want;
    };
    // The knob rows fit a slot 198 high from y 1 and a knob of about 198 × 100 / (900 + 100) =
    // 19.8, drawn 20 high. At value 450 its top is 1 + (198 − 20) × 450 / 900 = 90, leaving page
    // areas 89 high above (1 to 90) and below (110 to 199). At 900 its top is 179. Without arrows
    // the line parts are empty, and NoPart is the whole widget.
    const Row rows[] = {
        {0, P::KnobSlot, {1, 1, 9, 198}},       {0, P::Knob, {1, 1, 9, 20}},
        {450, P::Knob, {1, 90, 9, 20}},         {450, P::DecrementPage, {1, 1, 9, 89}},
        {450, P::IncrementPage, {1, 110, 9, 89}}, {900, P::Knob, {1, 179, 9, 20}},
        {450, P::DecrementLine, {}},            {450, P::IncrementLine, {}},
        {450, P::NoPart, {0, 0, 11, 200}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.part));
        v.setValue(r.value);
        EXPECT_EQ(v.rectForPart(r.part), r.want);
    }
    // A long document: the knob keeps its minimum.
    v.setRange(0, 1000000);
    v.setPageStep(1);
    // Proportionally the knob would be a tiny fraction of a point; the clamp makes it exactly
    // minKnobHeight.
    EXPECT_EQ(v.rectForPart(P::Knob).height(), 19.0);

    ZTNoArrowScroller h(Qt::Horizontal);
    h.resize(200, 11);
    h.setRange(0, 100);
    h.setPageStep(100);
    h.setValue(0);
    // The horizontal slot is inset 2 at each end and is 10 high from y 0, unlike the vertical one.
    // With page equal to range the knob is 196 × 100 / 200 = 98 wide, so the increment page starts
    // at 2 + 98 = 100.
    EXPECT_EQ(h.rectForPart(P::KnobSlot), QRectF(2, 0, 196, 10));
    EXPECT_EQ(h.rectForPart(P::Knob), QRectF(2, 0, 98, 10));
    EXPECT_EQ(h.rectForPart(P::IncrementPage), QRectF(100, 0, 98, 10));
}

TEST_F(NoArrowFixture, DrawingAndTooShort) {
    ZTNoArrowScroller v(Qt::Vertical);
    v.resize(11, 100);
    v.setRange(0, 100);
    v.setPageStep(100);
    QImage img = renderOnWhite(v);
    EXPECT_TRUE(near(img, 5, 5, QColor(200, 0, 0)));   // knob at the top
    EXPECT_TRUE(near(img, 5, 90, QColor(0, 150, 0)));  // slot below it
    // x 0 lies left of the slot, which starts at x 1, so the white ground shows through.
    EXPECT_TRUE(near(img, 0, 50, QColor(255, 255, 255)));
    v.setPageStep(0);  // no knob proportion: the slot alone
    img = renderOnWhite(v);
    EXPECT_TRUE(near(img, 5, 5, QColor(0, 150, 0)));
    v.resize(11, 20);  // height - 1 not above the minimum knob: white only
    img = renderOnWhite(v);
    EXPECT_TRUE(near(img, 5, 10, QColor(255, 255, 255)));
}

// Uses whatever images are registered by default. A page click moves by pageStep (0 to 100), and
// once the button is released hitPart is back to NoPart.
TEST(Scroller, MouseOnParts) {
    ZTNoArrowScroller v(Qt::Vertical);
    v.resize(15, 300);
    v.setRange(0, 1000);
    v.setPageStep(100);
    v.setSingleStep(10);
    v.setValue(0);
    const QRectF knob = v.rectForPart(ZTScroller::Knob);
    // Page below the knob.
    press(&v, QPointF(7, 280));
    EXPECT_EQ(v.hitPart(), ZTScroller::IncrementPage);
    release(&v, QPointF(7, 280));
    EXPECT_EQ(v.value(), 100);
    EXPECT_EQ(v.hitPart(), ZTScroller::NoPart);
    // Drag the knob to the end.
    v.setValue(0);
    press(&v, knob.center());
    EXPECT_EQ(v.hitPart(), ZTScroller::Knob);
    // The pointer goes far past the 300-high widget, and the value is clamped to the maximum 1000.
    move(&v, QPointF(7, 1000));
    release(&v, QPointF(7, 1000));
    EXPECT_EQ(v.value(), 1000);
    // Nothing to scroll: no parts.
    v.setRange(0, 0);
    press(&v, QPointF(7, 150));
    EXPECT_EQ(v.hitPart(), ZTScroller::NoPart);
    release(&v, QPointF(7, 150));
}

TEST(Scroller, PlatformLayoutOfArrows) {
    ZTProHUDScroller s;
    s.resize(15, 200);
    s.setRange(0, 100);
    s.setPageStep(50);
    using P = ZTScroller::Part;
    // By default both arrows sit together at the bottom: 200 − 2 × 15 leaves a 170-high slot, with
    // the arrows at y 170 and 185.
    EXPECT_EQ(s.rectForPart(P::DecrementLine), QRectF(0, 170, 15, 15));
    EXPECT_EQ(s.rectForPart(P::IncrementLine), QRectF(0, 185, 15, 15));
    EXPECT_EQ(s.rectForPart(P::KnobSlot), QRectF(0, 0, 15, 170));
    s.setArrowsPosition(ZTScroller::ArrowsApart);
    EXPECT_EQ(s.rectForPart(P::DecrementLine), QRectF(0, 0, 15, 15));
    EXPECT_EQ(s.rectForPart(P::KnobSlot), QRectF(0, 15, 15, 170));
    // Click on the lower arrow steps one line.
    s.setSingleStep(7);
    s.setValue(0);
    // With the arrows apart the lower arrow still spans 185 to 200, so a click at y 190 steps the
    // value once, by singleStep 7.
    press(&s, QPointF(7, 190));
    release(&s, QPointF(7, 190));
    EXPECT_EQ(s.value(), 7);
}

TEST(Scroller, HUDScrollerPressedArrowTurnsWhite) {
    ZTProHUDScroller s;
    s.resize(15, 200);
    s.setRange(0, 100);
    s.setPageStep(50);
    const QRectF d = s.rectForPart(ZTScroller::DecrementLine), i = s.rectForPart(ZTScroller::IncrementLine);
    // The probes sit one pixel below the upper arrow's centre and one above the lower arrow's
    // centre. Only the pressed arrow's probe changes colour.
    const QPoint dTip(7, int(d.center().y() + 1)), iTip(7, int(i.center().y() - 1));
    QImage img = renderOnWhite(s);
    EXPECT_TRUE(near(img, dTip.x(), dTip.y(), grey(0.48), 12));
    EXPECT_TRUE(near(img, iTip.x(), iTip.y(), grey(0.48), 12));
    press(&s, d.center());
    img = renderOnWhite(s);
    EXPECT_TRUE(s.isTogether());
    EXPECT_TRUE(near(img, dTip.x(), dTip.y(), QColor(255, 255, 255), 12));
    EXPECT_TRUE(near(img, iTip.x(), iTip.y(), grey(0.48), 12));
    release(&s, d.center());
}

TEST(Scroller, AdvScrollerActiveAndInactiveKnobImages) {
    SolidImages images;
    images.add("scroll_vt_bg", 15, 1, QColor(0, 150, 0));
    images.add("scroll_vt_top", 15, 5, QColor(200, 0, 0));
    images.add("scroll_vt_middle", 15, 1, QColor(200, 0, 0));
    images.add("scroll_vt_bottom_n", 15, 5, QColor(200, 0, 0));
    images.add("scroll_vt_top_inactive", 15, 5, QColor(0, 0, 200));
    images.add("scroll_vt_middle_inactive", 15, 1, QColor(0, 0, 200));
    images.add("scroll_vt_bottom_inactive", 15, 5, QColor(0, 0, 200));
    ZTProAdvScroller s(Qt::Vertical);
    s.resize(15, 300);
    s.setRange(0, 100);
    s.setPageStep(100);
    const QRectF k = s.rectForPart(ZTScroller::Knob);
    ASSERT_FALSE(k.isEmpty());
    s.setForcedActive(true);
    QImage img = renderOnWhite(s);
    // Range 100 with page 100 gives a knob that fills only part of the slot, so the knob centre
    // shows the knob image and a probe just above the slot's bottom shows the slot background.
    EXPECT_TRUE(near(img, 7, int(k.center().y()), QColor(200, 0, 0)));
    s.setForcedActive(false);
    img = renderOnWhite(s);
    EXPECT_TRUE(near(img, 7, int(k.center().y()), QColor(0, 0, 200)));
    EXPECT_TRUE(near(img, 7, int(s.rectForPart(ZTScroller::KnobSlot).bottom()) - 1, QColor(0, 150, 0)));
    // Together, the upper arrow is longer: the layout tests can tell the two layouts apart.
    EXPECT_NE(s.rectForPart(ZTScroller::DecrementLine).height(), s.rectForPart(ZTScroller::IncrementLine).height());
}

TEST(Scroller, AdvScrollViewSurface) {
    QImage img(100, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        ZTProAdvScrollView::drawSurface(p, img.size(), QColor(134, 134, 134), true, false);
    }
    EXPECT_TRUE(near(img, 50, 40, QColor(134, 134, 134), 0));
    EXPECT_TRUE(near(img, 90, 70, grey(0.783), 1));  // corner square
    EXPECT_TRUE(near(img, 90, 1, QColor(255, 255, 255), 0));
    EXPECT_TRUE(near(img, 90, 9, QColor(212, 222, 222), 0));
    EXPECT_TRUE(near(img, 90, 16, QColor(153, 153, 153), 0));
    // A table's square sits one point further right and down; without two scrollers none.
    img.fill(Qt::white);
    {
        QPainter p(&img);
        ZTProAdvScrollView::drawSurface(p, img.size(), QColor(134, 134, 134), true, true);
    }
    EXPECT_TRUE(near(img, 99, 79, grey(0.783), 1));
    img.fill(Qt::white);
    {
        QPainter p(&img);
        ZTProAdvScrollView::drawSurface(p, img.size(), QColor(134, 134, 134), false, false);
    }
    EXPECT_TRUE(near(img, 90, 70, QColor(134, 134, 134), 0));
}

TEST(Scroller, AdvHUDKnobInsetFollowsTheArrowPreference) {
    TempHome home;
    struct Row {
        const char* variant;
        qreal shorterV, shorterH;
    };
    for (const Row& r : {Row{"Single", 7.0, 7.0}, Row{"DoubleMax", 4.0, 4.5}}) {
        SCOPED_TRACE(r.variant);
        UserDefaults::standard().setString(QStringLiteral("AppleScrollBarVariant"), QLatin1String(r.variant));
        ZTProAdvHUDScroller v(Qt::Vertical), h(Qt::Horizontal);
        v.resize(15, 300);
        h.resize(300, 15);
        for (ZTProAdvHUDScroller* s : {&v, &h}) {
            s->setRange(0, 100);
            s->setPageStep(50);
        }
        const QRectF pv = v.platformRectForPart(ZTScroller::Knob), kv = v.rectForPart(ZTScroller::Knob);
        // Single leaves the knob 7 shorter than the platform rectangle in both axes, and DoubleMax
        // 4 shorter vertically and 4.5 horizontally. In both cases its top is 3.5 lower.
        EXPECT_EQ(pv.height() - kv.height(), r.shorterV);
        EXPECT_EQ(kv.y(), pv.y() + 3.5);
        const QRectF ph = h.platformRectForPart(ZTScroller::Knob), kh = h.rectForPart(ZTScroller::Knob);
        EXPECT_EQ(ph.width() - kh.width(), r.shorterH);
        EXPECT_EQ(v.arrowsSetting(), QLatin1String(r.variant) == QLatin1String("Single") ? 1u : 0u);
        (void)renderOnWhite(v);
        (void)renderOnWhite(h);
    }
    UserDefaults::standard().removeObjectForKey(QStringLiteral("AppleScrollBarVariant"));
    ZTProAdvHUDScroller computed(Qt::Vertical);
    computed.resize(15, 300);
    EXPECT_EQ(computed.arrowsSetting(), 0u);  // the platform puts both arrows together
    // Inactive: the button gradients stay the same objects; lines turn black.
    EXPECT_EQ(computed.inactiveButtonGradient, computed.activeButtonGradient);
    EXPECT_EQ(computed.inactiveLineColor, QColor(Qt::black));
}

TEST(Scroller, ScrollViewsInstallTheirScrollers) {
    TempHome home;
    ZTProHUDScrollView hud;
    EXPECT_NE(qobject_cast<ZTProHUDScroller*>(hud.verticalScrollBar()), nullptr);
    ZTProAdvScrollView adv;
    EXPECT_NE(qobject_cast<ZTProAdvScroller*>(adv.verticalScrollBar()), nullptr);
    EXPECT_NE(qobject_cast<ZTProAdvScroller*>(adv.horizontalScrollBar()), nullptr);
    EXPECT_EQ(adv.backgroundColor(), QColor(134, 134, 134));
    ZTNoArrowScrollView none;
    EXPECT_NE(qobject_cast<ZTNoArrowScroller*>(none.verticalScrollBar()), nullptr);
    ZTProAdvHUDScrollView advHud;
    EXPECT_NE(qobject_cast<ZTProAdvHUDScroller*>(advHud.verticalScrollBar()), nullptr);
    UserDefaults::standard().setString(QStringLiteral("AppleScrollBarVariant"), QStringLiteral("DoubleBoth"));
    ZTProAdvHUDScrollView platform;
    // With DoubleBoth stored, the adv HUD view keeps a scroll bar that is not its own scroller.
    EXPECT_EQ(qobject_cast<ZTProAdvHUDScroller*>(platform.verticalScrollBar()), nullptr);
    UserDefaults::standard().removeObjectForKey(QStringLiteral("AppleScrollBarVariant"));
    QTableView table;
    // install puts the HUD scroller onto an existing QTableView, not only onto the library's own
    // scroll views.
    ZTProHUDScrollView::install(&table);
    EXPECT_NE(qobject_cast<ZTProHUDScroller*>(table.verticalScrollBar()), nullptr);
    table.resize(200, 100);
    (void)renderOnWhite(table);
    // Each view is painted at a normal size and at zero size. Only the absence of failures is
    // checked.
    for (QWidget* w : std::initializer_list<QWidget*>{&hud, &adv, &none, &advHud}) {
        w->resize(120, 90);
        (void)renderOnWhite(*w);
        w->resize(0, 0);
        (void)renderOnWhite(*w);
    }
}
