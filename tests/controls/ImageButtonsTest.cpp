/*
 * Tests image buttons using 10×10 single-colour images. ZTRolloverButton swaps to its rollover
 * image on enter and back on leave, lends its message to a parent view's tooltip, and keeps the
 * normal look when disabled. ZTMenuButton opens its menu only on a left click and sends no clicked
 * signal. ZTProWindowButton lights all hovered buttons of one window together, and only that
 * window's.
 */
#include "tests/controls/ControlImages.h"
#include "tests/controls/Input.h"
#include "controls/ZTProWindowButton.h"
#include "controls/ZTRolloverButton.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {
// Distinct colours, so the centre pixel alone tells which image is showing.
const QColor kNormal(200, 0, 0), kRoll(0, 200, 0), kAlt(0, 0, 200), kWhite(255, 255, 255);

// Wraps a filled 10×10 ARGB QImage in the project's Image type.
Image solid(const QColor& c) {
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(c);
    return Image(img);
}

// Samples the pixel at the widget's centre in a white-backed render.
QColor centre(QWidget& w) {
    return renderOnWhite(w).pixelColor(w.width() / 2, w.height() / 2);
}
}  // namespace

TEST(ZTRolloverButton, HoverSwapsImagesAndLendsTheMessage) {
    QWidget parent;
    struct Case {
        bool enabled, withParent;
        QColor hovered, rest;
        QString tip;
    };
    // The disabled case expects the same colour hovered and at rest. At half strength over white,
    // 200 becomes 227.5 and rounds to 228, and 0 becomes 127.5 and rounds to 128.
    for (const Case& c : {Case{true, true, kRoll, kNormal, QStringLiteral("Red")}, Case{true, false, kRoll, kNormal, QString()},
                          // disabled: the normal image at half strength over white
                          Case{false, true, QColor(228, 128, 128), QColor(228, 128, 128), QString()}}) {
        ZTRolloverButton b(&parent);
        b.resize(10, 10);
        b.setNormalImage(solid(kNormal));
        b.setRolloverImage(solid(kRoll));
        b.setMessage(QStringLiteral("Red"));
        // Without setParentView the message reaches no tooltip, so the second case expects an
        // empty one on hover.
        if (c.withParent) b.setParentView(&parent);
        // Clears whatever the previous case left, so each case starts with an empty tooltip.
        parent.setToolTip(QString());
        b.setEnabled(c.enabled);
        Input::enter(&b);
        EXPECT_EQ(centre(b), c.hovered);
        EXPECT_EQ(parent.toolTip(), c.tip);
        Input::leave(&b);
        EXPECT_EQ(centre(b), c.rest);
        // Leaving must empty the tooltip again in every case.
        EXPECT_TRUE(parent.toolTip().isEmpty());
    }
}

TEST(ZTRolloverButton, DisablingKeepsTheNormalImageEverywhere) {
    ZTRolloverButton b;
    b.resize(10, 10);
    b.setNormalImage(solid(kNormal));
    b.setRolloverImage(solid(kRoll));
    b.setAlternateImage(solid(kAlt));
    b.setEnabled(false);
    // After a disable and re-enable, hover and press are both expected to show kNormal, so neither
    // the rollover nor the alternate image appears.
    b.setEnabled(true);
    Input::enter(&b);
    EXPECT_EQ(centre(b), kNormal);
    Input::press(&b, QPointF(5, 5));
    EXPECT_EQ(centre(b), kNormal);
    Input::release(&b, QPointF(5, 5));
}

TEST(ZTMenuButton, LeftClickOpensTheMenuBelowAndSendsNoAction) {
    QWidget window;
    window.setGeometry(100, 100, 100, 60);
    ZTMenuButton b(&window);
    b.setGeometry(10, 10, 20, 20);
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    b.setMenu(&menu);
    window.show();
    int clicks = 0;
    QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks; });
    // A right click must not open the menu.
    Input::click(&b, QPointF(5, 5), Qt::RightButton);
    EXPECT_FALSE(menu.isVisible());
    Input::click(&b, QPointF(5, 5));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(b.isDown());
    // The menu's place is the button's point (-1, 21) in global coordinates: one pixel left of the
    // button and one below its 20-pixel height.
    EXPECT_EQ(b.menuLocation(), b.mapToGlobal(QPoint(-1, 21)));
    menu.hide();
    // Hiding the menu must release the down state. The whole sequence emits no clicked signal.
    EXPECT_FALSE(b.isDown());
    EXPECT_EQ(clicks, 0);
}

TEST(ZTProWindowButton, GroupHoverIsPerWindowEvenWithTheSameTitle) {
    QWidget w1, w2;
    w1.setWindowTitle(QStringLiteral("Same"));
    w2.setWindowTitle(QStringLiteral("Same"));
    std::vector<ZTProWindowButton*> first, second;
    for (int i = 0; i < 3; ++i) {
        // Each window gets three buttons, 12 pixels apart, owned by that window. Both windows
        // share a title, so grouping cannot rest on the title.
        for (auto [w, list] : {std::pair{&w1, &first}, std::pair{&w2, &second}}) {
            auto* b = new ZTProWindowButton(w);
            b->setGeometry(i * 12, 0, 10, 10);
            b->setNormalImage(solid(kNormal));
            b->setRolloverImage(solid(kRoll));
            list->push_back(b);
        }
    }
    Input::enter(first[0]);
    for (auto* b : first) EXPECT_EQ(centre(*b), kRoll);
    for (auto* b : second) EXPECT_EQ(centre(*b), kNormal);
    // A new normal image while hovered shows at once.
    first[1]->setNormalImage(solid(kAlt));
    EXPECT_EQ(centre(*first[1]), kAlt);
    // Leaving any member, here the last, must drop the rollover look from all of the first
    // window's buttons.
    Input::leave(first[2]);
    for (auto* b : first) EXPECT_NE(centre(*b), kRoll);
    delete first[0];  // a closed button leaves the group cleanly
    Input::enter(first[1]);
    // Entering first[1] after first[0] was deleted still lights first[2], so the group keeps
    // working with its remaining members.
    EXPECT_EQ(centre(*first[2]), kRoll);
}
