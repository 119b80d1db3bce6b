/*
 * The fixture writes three-piece bezel images for the hud-popup and tools-popup prefixes in
 * normal, pressed and disabled looks, plus two-state gr_popup pieces. Tests then probe a 100-wide
 * render at x 3, 50 and 95 to see which look each style and state draws. Other tests cover item
 * lists with a duplicate title, tags, index shifts after insert and remove, and choosing an item
 * from the menu opened by a click.
 */
#include "tests/controls/ControlImages.h"
#include "tests/controls/Input.h"
#include "controls/PopUpButton.h"

#include <gtest/gtest.h>

namespace {
const QColor kWhite(255, 255, 255);
// Blends c over white at opacity a and rounds. At 0.7, 200 becomes int(140 + 76.5 + 0.5) = 217.
QColor over(const QColor& c, double a) {
    auto mix = [a](int v) { return int(v * a + 255 * (1 - a) + 0.5); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}
// Each piece of each look its own colour: left 8, fill 1, right 18 wide, 20 high.
QColor pieceColor(int piece, int look) {
    // For example, the fill piece in the pressed look is (110, 80, 140).
    return QColor(40 + piece * 70, 30 + look * 50, 200 - piece * 40 - look * 20);
}
const char* const kLooks[] = {"N", "P", "D"};
const char* const kPieces[] = {"Left", "Fill", "Right"};

class PopUpFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Names are prefix, piece and look joined as in hud-popupFill-P. Both prefixes get the
        // same colours, so the probes tell looks apart but not the two styles.
        for (const char* prefix : {"hud-popup", "tools-popup"})
            for (int look = 0; look < 3; ++look)
                for (int piece = 0; piece < 3; ++piece)
                    images.add(QStringLiteral("%1%2-%3").arg(QLatin1String(prefix), QLatin1String(kPieces[piece]),
                                                              QLatin1String(kLooks[look])),
                               piece == 0 ? 8 : piece == 1 ? 1 : 18, 20, pieceColor(piece, look));
        // gr_popup pieces: the n state is (90, 90, 90), the p state (30, 30, 30), and the centre
        // is 1 wide.
        for (const char* n : {"left", "center", "right"})
            for (const char* s : {"n", "p"})
                images.add(QStringLiteral("gr_popup_%1_%2").arg(QLatin1String(n), QLatin1String(s)), QLatin1String(n) == QLatin1String("center") ? 1 : 10, 20,
                           QLatin1String(s) == QLatin1String("n") ? QColor(90, 90, 90) : QColor(30, 30, 30));
    }
    SolidImages images;
};
}  // namespace

TEST_F(PopUpFixture, BezelPiecesByStyleAndState) {
    struct Case {
        bool hud, enabled, pressed;
        int look;
        double fraction;
    };
    // Disabled tools style expects the D look at 0.7, but disabled HUD style expects the N look at
    // 0.7. The pressed cases open the menu, which needs an item to open.
    for (const Case& c : {Case{false, true, false, 0, 1.0}, Case{false, true, true, 1, 1.0}, Case{false, false, false, 2, 0.7},
                          Case{true, true, false, 0, 1.0}, Case{true, true, true, 1, 1.0}, Case{true, false, false, 0, 0.7}}) {
        ZTProPopUpButton b;
        b.resize(100, 20);
        b.setUseHUDStyle(c.hud);
        b.setEnabled(c.enabled);
        if (c.pressed) {
            b.addItemWithTitle(QStringLiteral("x"));
            b.openMenu();
        }
        const QImage img = renderOnWhite(b);
        EXPECT_TRUE(near(img, 3, 2, over(pieceColor(0, c.look), c.fraction))) << c.hud << c.look;
        EXPECT_TRUE(near(img, 50, 2, over(pieceColor(1, c.look), c.fraction))) << c.hud << c.look;
        EXPECT_TRUE(near(img, 95, 2, over(pieceColor(2, c.look), c.fraction))) << c.hud << c.look;
        // Hides the menu so each case starts closed. After that, isHighlighted must be false in
        // every case.
        if (b.menu()->isVisible()) b.menu()->hide();
        EXPECT_FALSE(b.isHighlighted());
    }
    // Narrower than the two end pieces: no fill piece between them.
    ZTProPopUpButton narrow;
    // At width 20 the left piece covers x 0 to 7 and the 18-wide right piece starts at x 2. So x 1
    // still shows the left piece and x 10 the right.
    narrow.resize(20, 20);
    const QImage img = renderOnWhite(narrow);
    EXPECT_TRUE(near(img, 1, 2, pieceColor(0, 0)));  // the right piece, drawn last, covers the rest
    EXPECT_TRUE(near(img, 10, 2, pieceColor(2, 0)));
    ZTGRPopupButton gr;
    gr.resize(60, 20);
    const QImage grImg = renderOnWhite(gr);
    // At rest the gr button uses its n pieces.
    EXPECT_TRUE(near(grImg, 30, 2, QColor(90, 90, 90)));
}

TEST_F(PopUpFixture, ItemsTitlesTagsAndSelection) {
    ZTProPopUpButton b;
    b.addItemsWithTitles({QStringLiteral("Drama"), QStringLiteral("R&B"), QStringLiteral("Drama"), QStringLiteral("Jazz")});
    // The repeated "Drama" is dropped, leaving three items, and the first one is selected.
    EXPECT_EQ(b.numberOfItems(), 3);
    EXPECT_EQ(b.titleOfSelectedItem(), QStringLiteral("Drama"));
    EXPECT_EQ(b.itemAtIndex(1)->text(), QStringLiteral("R&&B"));  // shown as "R&B", not as a mnemonic
    b.selectItemWithTitle(QStringLiteral("R&B"));
    EXPECT_EQ(b.indexOfSelectedItem(), 1);
    // The tag is set through a static on PopUpButton that takes the item itself.
    PopUpButton::setTagOfItem(b.itemAtIndex(2), 7);
    EXPECT_TRUE(b.selectItemWithTag(7));
    EXPECT_EQ(b.titleOfSelectedItem(), QStringLiteral("Jazz"));
    EXPECT_EQ(b.selectedTag(), 7);
    // A tag no item has returns false and leaves the selection as it was.
    EXPECT_FALSE(b.selectItemWithTag(99));
    EXPECT_EQ(b.selectedTag(), 7);
    b.insertItemWithTitle(QStringLiteral("Action"), 0);
    EXPECT_EQ(PopUpButton::titleOfItem(b.itemAtIndex(0)), QStringLiteral("Action"));
    // Inserting at 0 moves Jazz from index 2 to 3, and the selection moves with it.
    EXPECT_EQ(b.indexOfSelectedItem(), 3);
    b.removeItemAtIndex(3);
    // Index 3 removes Jazz. Index 42 is out of range and changes nothing, so three items remain.
    b.removeItemAtIndex(42);
    EXPECT_EQ(b.numberOfItems(), 3);
    // Index -1 clears the selection, giving an empty title and tag -1.
    b.selectItemAtIndex(-1);
    EXPECT_TRUE(b.titleOfSelectedItem().isEmpty());
    EXPECT_EQ(b.selectedTag(), -1);
    b.removeAllItems();
    EXPECT_EQ(b.numberOfItems(), 0);
    b.openMenu();  // nothing to choose: no menu
    EXPECT_FALSE(b.menu()->isVisible());
}

TEST_F(PopUpFixture, ChoosingAnItemSelectsItAndSendsTheAction) {
    QWidget window;
    window.setGeometry(300, 300, 200, 60);
    auto* b = new ZTProPopUpButton(&window);
    b->setGeometry(10, 10, 120, 20);
    b->addItemsWithTitles({QStringLiteral("One"), QStringLiteral("Two")});
    window.show();
    int actions = 0;
    // The action signal carries the button that sent it.
    QObject::connect(b, &PopUpButton::action, [&](PopUpButton*) { ++actions; });
    Input::click(b, QPointF(20, 10));
    ASSERT_TRUE(b->menu()->isVisible());
    EXPECT_TRUE(b->isHighlighted());
    // Triggering the second item's action stands in for choosing it in the open menu. It must send
    // the action once and select "Two".
    b->itemAtIndex(1)->trigger();
    b->menu()->hide();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(b->titleOfSelectedItem(), QStringLiteral("Two"));
    b->setEnabled(false);
    // A disabled button ignores the click, and its menu stays hidden.
    Input::click(b, QPointF(20, 10));
    EXPECT_FALSE(b->menu()->isVisible());
}
