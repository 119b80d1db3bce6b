/*
 * Tests ZTMButton's sliced drawing for each placement and look, its dimming in inactive windows,
 * title and icon centring, hover, press and click handling, and Return/Escape key equivalents.
 * TestImageSet writes nine solid PNG slices into a temporary folder and registers that folder with
 * NamedImage for the fixture's lifetime. ButtonFixture builds a white window holding one 120x25
 * button and drives it with synthetic events. render() grabs the window's pixels around the
 * button, so the white window behind the button counts as "nothing drawn".
 */
#include "controls/KeyEquivalent.h"
#include "platform/graphics/NamedImage.h"
#include "controls/ZTMButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Solid colours for every slice, so each pixel tells which slice and look drew it.
const QColor kLeft(200, 0, 0), kLeftPress(0, 200, 0), kLeftRoll(0, 0, 200);
// Middle slices, normal, pressed and roll-over.
const QColor kMiddle(200, 200, 0), kMiddlePress(0, 200, 200), kMiddleRoll(200, 0, 200);
// Right caps, normal, pressed and roll-over.
const QColor kRight(100, 0, 0), kRightPress(0, 100, 0), kRightRoll(0, 0, 100);
const QColor kWhite(255, 255, 255);
// The colour expected for the one-column separator drawn at the right edge of left-end and centre
// placements.
const QColor kSeparator(182, 182, 182);

// Blends c over under at opacity alpha, channel by channel with rounding. For example,
// kSeparator's 182 at 0.7 over dimmed kMiddle's red 217 gives 127.4 + 65.1 + 0.5 = 193.
QColor over(const QColor& c, const QColor& under, double alpha) {
    auto mix = [alpha](int v, int u) { return int(v * alpha + u * (1 - alpha) + 0.5); };
    return QColor(mix(c.red(), under.red()), mix(c.green(), under.green()), mix(c.blue(), under.blue()));
}
QColor dimmed(const QColor& c) {  // drawn at 0.7 over the white window
    return over(c, QColor(255, 255, 255), 0.7);
}

::testing::AssertionResult near(const QImage& img, int x, int y, const QColor& want, int tolerance = 3) {
    // Passes when each of red, green and blue is within tolerance. A failure names the pixel and
    // both colours, so a wrong slice is easy to spot.
    const QColor c = img.pixelColor(x, y);
    if (std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
        std::abs(c.blue() - want.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << qPrintable(c.name()) << ", expected "
                                         << qPrintable(want.name());
}

// Writes nine 25-high slices: caps 12 wide and middles 1 wide, each in normal, press and rollover
// forms.
class TestImageSet {
public:
    TestImageSet() {
        write("12x25_btn_left", 12, kLeft);
        write("12x25_btn_left_press", 12, kLeftPress);
        write("12x25_btn_left_rollover", 12, kLeftRoll);
        write("1x25_btn_middle", 1, kMiddle);
        write("1x25_btn_middle_press", 1, kMiddlePress);
        write("1x25_btn_middle_rollover", 1, kMiddleRoll);
        write("12x25_btn_right", 12, kRight);
        write("12x25_btn_right_press", 12, kRightPress);
        write("12x25_btn_right_rollover", 12, kRightRoll);
        // The folder is registered only after all nine files are written.
        NamedImage::addSearchFolder(m_dir.path());
    }
    // The folder is unregistered in the destructor body, which runs before m_dir is destroyed and
    // deletes the files.
    ~TestImageSet() { NamedImage::removeSearchFolder(m_dir.path()); }

private:
    void write(const char* name, int w, const QColor& c) {
        QImage img(w, 25, QImage::Format_RGB32);
        img.fill(c);
        img.save(m_dir.path() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    QTemporaryDir m_dir;
};

// A white window holding one button of 120 x 25. The window is placed away from the
// pointer's resting place, so no real hover reaches the button.
class ButtonFixture : public ::testing::Test {
protected:
    static constexpr int W = 120;
    // The button's top-left in window coordinates; render() starts its grab there.
    static constexpr int X = 20, Y = 8;
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setGeometry(300, 300, 160, 40);
        QPalette pal;
        pal.setColor(QPalette::Window, kWhite);
        window->setPalette(pal);
        // With an automatic fill, every pixel the button leaves unpainted reads as kWhite.
        window->setAutoFillBackground(true);
        button = new ZTMButton(QRect(X, Y, W, 25), window.get());
        window->show();
        // The window must be active, because an inactive window dims the slices and would change
        // every expected colour.
        activate(window.get());
    }
    static void activate(QWidget* w) {
        w->activateWindow();
        QApplication::processEvents();
        // Being a fatal assertion in a helper, a failure here returns only from activate; the
        // calling test carries on.
        ASSERT_TRUE(w->isActiveWindow());
    }
    // The button's own pixels (with the window behind it).
    QImage render() { return window->grab(QRect(X, Y, W + 10, 30)).toImage(); }
    void hover() {
        // A synthetic enter at (5, 5); it puts the button into its roll-over look unless that look
        // is turned off.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
    }
    void mouse(QEvent::Type type) {
        // A press reports the left button as held, while a release reports none, both at local
        // (20, 12).
        QMouseEvent e(type, QPointF(20, 12), QPointF(20, 12), QPointF(20, 12), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }

    TestImageSet images;
    std::unique_ptr<QWidget> window;
    ZTMButton* button = nullptr;
};
}

TEST_F(ButtonFixture, SlicesPerPlacementAndLook) {
    struct Case {
        const char* what;
        int position;
        bool highlighted, enabled, down, hovered, rollOverOff;
        // Expected colours at the left cap, the middle and the right cap, and at the
        // last column (the separator or the empty column).
        QColor left, middle, right, lastColumn;
    };
    // Placement 3 is the stand-alone button, 0 the left end, 1 the centre, 2 the right end; 7
    // draws nothing at all. A highlighted (default) stand-alone button uses the roll-over slices
    // at rest. Pressed takes precedence over highlighted. Turning roll-over off hides hover but
    // not the default highlight. Disabled draws everything at 0.7 over white.
    const QColor none = kWhite;
    const Case cases[] = {
        {"stand-alone", 3, false, true, false, false, false, kLeft, kMiddle, kRight, kRight},
        {"default button", 3, true, true, false, false, false, kLeftRoll, kMiddleRoll, kRightRoll, kRightRoll},
        {"pressed", 3, false, true, true, false, false, kLeftPress, kMiddlePress, kRightPress, kRightPress},
        {"default pressed", 3, true, true, true, false, false, kLeftPress, kMiddlePress, kRightPress, kRightPress},
        {"hovered", 3, false, true, false, true, false, kLeftRoll, kMiddleRoll, kRightRoll, kRightRoll},
        {"hover turned off", 3, false, true, false, true, true, kLeft, kMiddle, kRight, kRight},
        {"default, hover off", 3, true, true, false, true, true, kLeftRoll, kMiddleRoll, kRightRoll, kRightRoll},
        {"disabled", 3, true, false, false, false, false, dimmed(kLeft), dimmed(kMiddle), dimmed(kRight), dimmed(kRight)},
        {"left end", 0, false, true, false, false, false, kLeft, kMiddle, kMiddle, kSeparator},
        {"left end pressed", 0, false, true, true, false, false, kLeftPress, kMiddlePress, kMiddlePress, kSeparator},
        {"centre", 1, true, true, false, false, false, kMiddle, kMiddle, kMiddle, kSeparator},
        {"centre hovered", 1, false, true, false, true, false, kMiddleRoll, kMiddleRoll, kMiddleRoll, kSeparator},
        {"centre disabled", 1, false, false, false, false, false, dimmed(kMiddle), dimmed(kMiddle), dimmed(kMiddle),
         over(kSeparator, dimmed(kMiddle), 0.7)},
        {"right end", 2, true, true, false, false, false, kMiddle, kMiddle, kRight, none},
        {"no placement", 7, false, true, false, false, false, none, none, none, none},
    };
    // Every round sets placement, roll-over, enabled and down afresh, and ends with setDown(false)
    // and a Leave. This stops hover or press state leaking into the next case.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        button->setPosition(k.position, k.highlighted);
        button->setTurnOffRollOver(k.rollOverOff);
        button->setEnabled(k.enabled);
        if (k.hovered) hover();
        button->setDown(k.down);
        const QImage img = render();
        // With 12-pixel caps, x 6 is in the left cap (0..11), W / 2 = 60 in the middle, and W - 6
        // = 114 in the right cap (108..119). For placement 2 the cap spans 107..118, so 113 is
        // sampled instead.
        EXPECT_TRUE(near(img, 6, 12, k.left));
        EXPECT_TRUE(near(img, W / 2, 12, k.middle));
        // The right cap of placement 2 ends one column early.
        EXPECT_TRUE(near(img, k.position == 2 ? W - 7 : W - 6, 12, k.right));
        // Column 119 holds the separator for placements 0 and 1, the right cap for a stand-alone
        // button, and white for placement 2.
        EXPECT_TRUE(near(img, W - 1, 12, k.lastColumn));
        // The separator spans y 3 to 21 from the bottom: rows 3 to 21 from the top.
        if (k.lastColumn == kSeparator) {
            EXPECT_TRUE(near(img, W - 1, 4, kSeparator));
            // Row 1 lies above the separator: it shows the middle colour for a centre button and
            // white for a left end.
            EXPECT_TRUE(near(img, W - 1, 1, k.position == 1 ? k.middle : kWhite));
        }
        // Nothing below the slices.
        EXPECT_TRUE(near(img, W / 2, 28, kWhite));
        button->setDown(false);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
    }
}

TEST_F(ButtonFixture, InactiveWindowDimsSlicesAndGreysTheTitle) {
    button->setPosition(3, false);
    button->setButtonTitle(QStringLiteral("OK"), true);
    // Darkest pixel of the title area, and whether a pixel of the wanted colour exists.
    auto titleHas = [&](const QImage& img, const QColor& want) {
        for (int y = 0; y < 25; ++y)
            for (int x = 40; x < 80; ++x)
                if (near(img, x, y, want, 12)) return true;
        return false;
    };
    QImage active = render();
    EXPECT_TRUE(near(active, 6, 12, kLeft));
    EXPECT_TRUE(titleHas(active, QColor(0, 0, 0)));

    QWidget other;
    other.resize(50, 50);
    other.show();
    // Activating another window makes the button's window inactive.
    activate(&other);
    ASSERT_FALSE(window->isActiveWindow());
    const QImage inactive = render();
    // Once inactive, the slices are dimmed to 0.7 and the title turns from black to mid grey
    // (128).
    EXPECT_TRUE(near(inactive, 6, 12, dimmed(kLeft)));
    EXPECT_TRUE(near(inactive, 20, 12, dimmed(kMiddle)));
    EXPECT_TRUE(titleHas(inactive, QColor(128, 128, 128)));
    EXPECT_FALSE(titleHas(inactive, QColor(0, 0, 0)));

    // Disabled: dark grey title in any window.
    button->setEnabled(false);
    EXPECT_TRUE(titleHas(render(), QColor(85, 85, 85)));
    // Reactivating the window does not restore full colours while the button is disabled.
    activate(window.get());
    const QImage disabledActive = render();
    EXPECT_TRUE(titleHas(disabledActive, QColor(85, 85, 85)));
    EXPECT_TRUE(near(disabledActive, 6, 12, dimmed(kLeft)));
}

TEST_F(ButtonFixture, TitleIsCentredOnItsLineAboveTheBottomEdge) {
    button->setPosition(3, false);
    // No title has been set yet, so buttonTitle() is null.
    EXPECT_TRUE(button->buttonTitle().isNull());
    button->setTitle(QStringLiteral("Cancel"));
    // setTitle makes the title bold.
    EXPECT_TRUE(button->isBold());
    const QImage img = render();
    // Scans between the caps (x 12..107) for pixels with HSV value below 100. kMiddle's value is
    // 200, so only the dark title ink counts.
    int minX = W, maxX = -1, maxY = -1;
    for (int y = 0; y < 25; ++y)
        for (int x = 12; x < W - 12; ++x)
            if (img.pixelColor(x, y).value() < 100) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "no title drawn";
    // The centre of the ink must be within 2 pixels of the button's centre, 60.
    EXPECT_NEAR((minX + maxX) / 2.0, W / 2.0, 2.0);
    // The line box sits 5 points above the bottom, so no ink reaches the last rows.
    EXPECT_LE(maxY, 20);
    // With an icon, the icon is drawn centred too (over the slices).
    NamedImage::registerRecipe(QStringLiteral("test_button_icon"), QSizeF(6, 6),
                               [](QPainter& p, const QRectF& r) { p.fillRect(r, QColor(0, 0, 0)); });
    // The title is cleared so that only the icon can put dark pixels near the centre.
    button->setButtonTitle(QString(), true);
    button->setButtonImage(NamedImage::image(QStringLiteral("test_button_icon")));
    const QImage icon = render();
    // The icon covers x 60, while x 55 still shows the middle slice, so the icon is narrow and
    // centred.
    EXPECT_TRUE(near(icon, W / 2, 12, QColor(0, 0, 0)));
    EXPECT_TRUE(near(icon, W / 2 - 5, 12, kMiddle));
}

TEST_F(ButtonFixture, HoverPressAndClick) {
    button->setPosition(3, false);
    int clicks = 0;
    QObject::connect(button, &ZTMButton::clicked, [&] { ++clicks; });
    hover();
    // Hover turns roll-over on; a press then turns it off and sets the button down.
    EXPECT_TRUE(button->isRollOver());
    mouse(QEvent::MouseButtonPress);
    EXPECT_FALSE(button->isRollOver());
    EXPECT_TRUE(button->isDown());
    EXPECT_TRUE(near(render(), 6, 12, kLeftPress));
    // The release inside emits clicked once and lifts the button.
    mouse(QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isDown());
    // The roll-over look comes back only with the next entry.
    EXPECT_FALSE(button->isRollOver());
    EXPECT_TRUE(near(render(), 6, 12, kLeft));

    button->setTurnOffRollOver(true);
    // With roll-over turned off, even a fresh entry does not set it.
    hover();
    EXPECT_FALSE(button->isRollOver());
}

// The window has two visible buttons: this one answers "\r" and cancel answers "\033".
TEST_F(ButtonFixture, KeyEquivalentsClickTheMatchingVisibleButton) {
    auto* cancel = new ZTMButton(QRect(0, 0, 80, 25), window.get());
    cancel->show();
    button->setKeyEquivalent(QStringLiteral("\r"));
    cancel->setKeyEquivalent(QStringLiteral("\033"));
    EXPECT_EQ(button->keyEquivalent(), QStringLiteral("\r"));
    int ok = 0, cancelled = 0;
    QObject::connect(button, &ZTMButton::clicked, [&] { ++ok; });
    QObject::connect(cancel, &ZTMButton::clicked, [&] { ++cancelled; });

    // Keypad Enter and Return both carry "\r", so both click the first button, which gives ok ==
    // 2.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(KeyEquivalent::perform(window.get(), &ret));
    EXPECT_TRUE(KeyEquivalent::perform(window.get(), &enter));
    EXPECT_TRUE(KeyEquivalent::perform(window.get(), &esc));
    // A key no button answers makes perform return false.
    EXPECT_FALSE(KeyEquivalent::perform(window.get(), &other));
    EXPECT_EQ(ok, 2);
    EXPECT_EQ(cancelled, 1);

    // Hidden or disabled buttons do not answer.
    cancel->hide();
    // Once cancel is hidden, Escape finds no button; once this button is disabled, Return finds
    // none either. Neither count changes.
    EXPECT_FALSE(KeyEquivalent::perform(window.get(), &esc));
    button->setEnabled(false);
    EXPECT_FALSE(KeyEquivalent::perform(window.get(), &ret));
    EXPECT_EQ(ok, 2);
    EXPECT_EQ(cancelled, 1);
}
