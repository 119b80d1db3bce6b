/*
 * Covers buttons that show their own tooltip bubble window instead of the platform tooltip, along
 * with a click-and-drag image button. The helpers send synthetic mouse and enter events straight
 * to a widget with sendEvent, so the button's state can be checked on the very next line. Host
 * supplies a shown window that has been asked to become active; the bubble checks are wrapped in
 * isActiveWindow because activation may be refused. Tests that write the TURNONTOOLTIP preference
 * create a TempHome first. The placement test switches ZTProToolTipWindow's self-placement
 * override off and clears it again at the end.
 */
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "controls/ZTProButtonView.h"
#include "controls/ZTProToolTipButton.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"
#include "views/ZTProToolTipWindow.h"
#include "controls/ZTTooltipButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// A press or move reports the left button as held, while a release reports no buttons held, as
// real events do. The global position comes from the widget's own mapping.
void mouse(QWidget* w, QEvent::Type type, const QPoint& pos) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Enters at local (2, 2), which lies inside every button these tests build.
void enter(QWidget* w) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &e);
}

// A 10x10 solid image; tests read back pixel (1, 1) of the current image to tell which image a
// button is showing.
Image square(const QColor& c) {
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(c);
    return Image(img);
}

// A shown, active window holding the control.
struct Host {
    // Children built on this window become visible with it, since it is shown in the constructor.
    QWidget window;
    Host() {
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        // Both calls ask for activation, because a bubble only appears for a button in the active
        // window and some platforms ignore one of the two requests.
        QApplication::setActiveWindow(&window);
    }
};
}

// The button is 20x20 at (10, 10), so local (5, 5) is inside and (50, 50) is well outside.
TEST(ZTProButtonView, ClickSendsOnceDragOutSendsNothing) {
    Host host;
    auto* b = new ZTProButtonView(&host.window);
    b->setGeometry(10, 10, 20, 20);
    b->setImage(square(Qt::red));
    b->setAlternateImage(square(Qt::blue));
    int sent = 0;
    b->setAction([&] { ++sent; });

    mouse(b, QEvent::MouseButtonPress, {5, 5});
    // isClick already holds after the press; the action is not sent until the release.
    EXPECT_TRUE(b->isClick());
    mouse(b, QEvent::MouseButtonRelease, {5, 5});
    // A press and release both inside send the action exactly once.
    EXPECT_EQ(sent, 1);

    mouse(b, QEvent::MouseButtonPress, {5, 5});
    // While the button is pressed with the pointer inside, it shows the alternate (blue) image.
    EXPECT_EQ(b->currentImage().toImage().pixelColor(1, 1), QColor(Qt::blue));  // pressed inside
    mouse(b, QEvent::MouseMove, {50, 50});
    // A move outside the bounds marks a drag, and the release that follows sends nothing.
    EXPECT_TRUE(b->isMouseDragged());
    EXPECT_EQ(b->currentImage().toImage().pixelColor(1, 1), QColor(Qt::red));  // the normal image once outside
    mouse(b, QEvent::MouseButtonRelease, {50, 50});
    EXPECT_EQ(sent, 1);

    // A disabled button ignores the press and release entirely.
    b->setEnabled(false);
    mouse(b, QEvent::MouseButtonPress, {5, 5});
    mouse(b, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(sent, 1);
    double fraction = 0;
    // The out-parameter reports the opacity the image is drawn at; for a disabled button it is
    // 0.8.
    b->currentImage(&fraction);
    EXPECT_DOUBLE_EQ(fraction, 0.8);
}

// The bubble is governed by the TURNONTOOLTIP preference. TempHome is created before any write to
// it.
TEST(ToolTipButtons, BubbleShowsTogglesAndRespectsThePreference) {
    TempHome home;
    Host host;
    UserDefaults::standard().setBool(QStringLiteral("TURNONTOOLTIP"), true);
    auto* b = new ZTProToolTipButton(&host.window);
    b->setGeometry(10, 8, 22, 22);  // as in a toolbar strip 38 high
    b->setTitle(QStringLiteral("New Project"));
    // drawTooltipWindow builds the bubble at once, so attachedWindow can be read straight after.
    b->drawTooltipWindow();
    ASSERT_NE(b->attachedWindow(), nullptr);
    auto* label = b->attachedWindow()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("New Project"));
    // The label uses plain text, so markup in a title appears as written.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The bubble hangs under the button.
    EXPECT_GE(b->attachedWindow()->geometry().top(), host.window.mapToGlobal(QPoint(0, b->geometry().bottom() + 1)).y());
    // A second showing without leaving in between hides it.
    b->drawTooltipWindow();
    // A second call with no leave in between closes the bubble, so attachedWindow goes back to
    // null.
    EXPECT_EQ(b->attachedWindow(), nullptr);

    // With the preference off, entering shows nothing.
    UserDefaults::standard().setBool(QStringLiteral("TURNONTOOLTIP"), false);
    // With the preference off, entering the button shows nothing.
    enter(b);
    EXPECT_EQ(b->attachedWindow(), nullptr);
    UserDefaults::standard().setBool(QStringLiteral("TURNONTOOLTIP"), true);
    // Checked only if the window really became active; otherwise the enter would show no bubble
    // whatever the preference says.
    if (host.window.isActiveWindow()) {
        enter(b);
        EXPECT_NE(b->attachedWindow(), nullptr);
        mouse(b, QEvent::MouseButtonPress, {5, 5});  // any press hides it
        EXPECT_EQ(b->attachedWindow(), nullptr);
    }
}

// ZTTooltipButton keeps its text in toolTipString rather than in the QWidget tooltip, so the
// platform tooltip never appears next to the bubble.
TEST(ToolTipButtons, EmptyTextShowsNoBubbleAndPlatformTipIsNeverSet) {
    Host host;
    auto* b = new ZTTooltipButton(&host.window);
    b->setToolTip(QString());
    // Empty text opens no bubble.
    b->showTooltipWindow();
    EXPECT_EQ(b->attachedWindow(), nullptr);
    b->setToolTip(QStringLiteral("Play"));
    EXPECT_EQ(b->toolTipString(), QStringLiteral("Play"));
    EXPECT_TRUE(b->QWidget::toolTip().isEmpty());
    b->showTooltipWindow();
    EXPECT_NE(b->attachedWindow(), nullptr);
    // hideTooltipWindow closes the bubble and clears attachedWindow.
    b->hideTooltipWindow();
    EXPECT_EQ(b->attachedWindow(), nullptr);
}

// Each case gives the bounds, the image size and the expected title and image rects for a line
// height of 16. Tall button (60x40, image 18x18): 40 - 18 = 22 rows are free, which is at least
// one line, so the title takes 0,0,60,22 and the image sits at the bottom, centred at x = (60 -
// 18) / 2 = 21, y = 22. Toolbar (22x22): only 4 rows are free, fewer than 16, so there is no title
// and the image sits at (2, 4).
TEST(ToolTipButtons, TitleTakesTheRoomAboveTheImage) {
    struct Case {
        const char* what;
        QSizeF bounds, image;
        QRectF title, imageRect;
    };
    const qreal line = 16;
    // An image larger than the bounds is scaled to fit while keeping its ratio: 44x30 into 22x22
    // gives 22x15, placed at y = 22 - 15 = 7. With no image, the title gets the whole bounds and
    // the empty image sits at the bottom centre, (20, 30).
    const Case cases[] = {
        {"toolbar icon: no room for a line", {22, 22}, {18, 18}, QRectF(), {2, 4, 18, 18}},
        {"tall button", {60, 40}, {18, 18}, {0, 0, 60, 22}, {21, 22, 18, 18}},
        {"exactly one line", {30, 34}, {18, 18}, {0, 0, 30, 16}, {6, 16, 18, 18}},
        {"image larger than the button", {22, 22}, {44, 30}, QRectF(), {0, 7, 22, 15}},
        {"no image", {40, 30}, {0, 0}, {0, 0, 40, 30}, {20, 30, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto l = ZTProToolTipButton::layout(c.bounds, c.image, line);
        EXPECT_EQ(l.title, c.title);
        EXPECT_EQ(l.image, c.imageRect);
    }
}

TEST(ToolTipButtons, DrawsItsTitleAboveItsImage) {
    Host host;
    // The property makes the button draw as if its window were active, whatever the real
    // activation does.
    host.window.setProperty(kDrawsAsKeyWindowProperty, true);  // drawn as in the active window
    auto* b = new ZTProToolTipButton(&host.window);
    b->setGeometry(0, 0, 90, 50);
    b->setImage(square(Qt::red));
    // Renders the button alone onto white at its own size, so pixel coordinates are button-local.
    auto render = [&] {
        QImage img(b->size(), QImage::Format_ARGB32);
        img.fill(Qt::white);
        b->render(&img);
        return img;
    };
    // Returns the first and last rows in [top, bottom) that hold any pixel with qGray below 100,
    // or -1 when there is none. Pure red has qGray 87, so the image counts as dark ink too.
    auto darkRows = [](const QImage& img, int top, int bottom) {
        int first = -1, last = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 100) {
                    if (first < 0) first = y;
                    last = y;
                }
        return std::make_pair(first, last);
    };
    // Without a title only the image shows, at the bottom centre.
    QImage plain = render();
    // Without a title, the 10x10 image in a 90x50 button lies at x 40..49, y 40..49, so rows 0..39
    // have no dark pixels.
    EXPECT_EQ(darkRows(plain, 0, 40).first, -1);
    EXPECT_EQ(plain.pixelColor(45, 45), QColor(Qt::red));

    b->setTitle(QStringLiteral("<b>Tools</b>"));
    // The layout is computed with the same line height as the button's title font, so the test
    // knows the title rect the drawing should stay inside.
    const auto l = ZTProToolTipButton::layout(QSizeF(b->size()), QSizeF(10, 10), Fonts::lineHeight(b->titleFont()));
    ASSERT_FALSE(l.title.isEmpty());
    const QImage titled = render();
    const auto [first, last] = darkRows(titled, 0, 40);
    ASSERT_GE(first, 0) << "the title is drawn";
    // All title ink must end at or above the bottom of the title rect.
    EXPECT_LE(last, int(l.title.bottom()));
    EXPECT_EQ(titled.pixelColor(45, 45), QColor(Qt::red));
    // Plain text: the markup shows as written, so the ink is wider than "Tools" alone.
    QFontMetrics fm(b->titleFont());
    int left = titled.width(), right = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < titled.width(); ++x)
            if (qGray(titled.pixel(x, y)) < 100) left = std::min(left, x), right = std::max(right, x);
    // left and right bound the dark ink in the top 40 rows. A width greater than the advance of
    // "Tools" shows that the tags were drawn as text.
    EXPECT_GT(right - left, fm.horizontalAdvance(QStringLiteral("Tools")));
}

// Self-placement of top-level windows is forced off so the bubble goes where the button asks.
// Passing std::nullopt at the end clears the override for later tests.
TEST(ToolTipButtons, ToolbarBubbleHangsAtTheWindowsFixedHeight) {
    ZTProToolTipWindow::setTopLevelsCanPlaceThemselves(false);
    TempHome home;
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"));
    auto* central = new QWidget;
    window.setCentralWidget(central);
    auto* strip = new QWidget(central);
    strip->setGeometry(40, 0, 300, 38);
    window.resize(400, 300);
    window.show();
    // The central widget's top in window coordinates lies below the menu bar, so contentTop
    // includes the menu bar's height.
    const int contentTop = central->mapTo(&window, QPoint(0, 0)).y();
    // Wherever the button sits in its strip, the arrow points 30 under the content's
    // top; across, 6 right of the button's centre in its parent.
    for (const QRect& g : {QRect(10, 8, 22, 22), QRect(100, 2, 30, 22), QRect(0, 16, 22, 22)}) {
        auto* b = new ZTProToolTipButton(strip);
        b->setGeometry(g);
        b->setTitle(QStringLiteral("New Folder"));
        // For (10, 8, 22, 22), the point is x = 10 + 11 + 6 = 27 and y = contentTop + 30. The y
        // does not depend on where the button sits vertically in the strip.
        EXPECT_EQ(b->tooltipPoint(), QPoint(g.x() + g.width() / 2 + 6, contentTop + 30));
        b->drawTooltipWindow();
        ZTProToolTipWindow* bubble = b->attachedWindow();
        ASSERT_NE(bubble, nullptr);
        const QRect bg = bubble->geometry();
        // The bubble's top may sit up to 2 pixels below the point, and its horizontal span must
        // contain the point's x.
        EXPECT_GE(bg.top(), contentTop + 30);
        EXPECT_LE(bg.top(), contentTop + 32);
        EXPECT_LE(bg.left(), b->tooltipPoint().x());
        EXPECT_GE(bg.right(), b->tooltipPoint().x());
        b->hideTooltipWindow();
        // Each button is closed and deleted before the next is built, so no bubble or button
        // carries over into the next round.
        delete b;
    }
    ZTProToolTipWindow::setTopLevelsCanPlaceThemselves(std::nullopt);
}

// A window flagged WindowDoesNotAcceptFocus cannot become key, and showing it disables any
// ZTTooltipButton inside. A button its owner has already disabled stays disabled.
TEST(ToolTipButtons, TooltipButtonDisablesItselfInWindowsThatCannotBecomeActive) {
    struct Case {
        const char* what;
        Qt::WindowFlags flags;
        bool enabledBefore;
        bool enabledAfter;
    };
    const Case cases[] = {
        {"ordinary window", Qt::Window, true, true},
        {"window that takes no focus", Qt::Tool | Qt::WindowDoesNotAcceptFocus, true, false},
        {"disabled by its owner stays disabled", Qt::Window, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window(nullptr, c.flags);
        window.resize(100, 60);
        auto* b = new ZTTooltipButton(&window);
        b->setEnabled(c.enabledBefore);
        // canBecomeKey is checked before the show, from the window flags alone.
        EXPECT_EQ(ZTTooltipButton::canBecomeKey(&window), !(c.flags & Qt::WindowDoesNotAcceptFocus));
        window.show();
        EXPECT_EQ(b->isEnabled(), c.enabledAfter);
    }
    // A heads-up panel is such a window.
    QWidget hud(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    hud.resize(200, 100);
    auto* b = new ZTTooltipButton(&hud);
    hud.show();
    EXPECT_FALSE(b->isEnabled());
    // Moved into a window that can be active, it is not enabled again by itself
    // (its owner decides), but one enabled there stays enabled.
    QWidget normal;
    // After the move the button is enabled only because setEnabled(true) is called; showing the
    // new window leaves it enabled.
    b->setParent(&normal);
    b->setEnabled(true);
    normal.show();
    b->show();
    EXPECT_TRUE(b->isEnabled());
}
