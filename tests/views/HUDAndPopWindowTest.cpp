// The heads-up panel, the springy pop-up window and the full-screen window.
#include "platform/graphics/Animation.h"
#include "controls/Button.h"
#include "platform/graphics/Canvas.h"
#include "tests/views/ViewTestSupport.h"
#include "views/ZTFullScreenWindow.h"
#include "views/ZTProHUDWindow.h"
#include "views/ZTProPopWindow.h"
#include "views/ZTTransparentWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Installs a manual animation clock for the life of the object.
class ManualClock {
public:
    // Installs the manual clock on construction and clears it again on destruction, so within a
    // test animations move only when clock.advance is called.
    ManualClock() { AnimationClock::setCurrent(&clock); }
    ~ManualClock() { AnimationClock::setCurrent(nullptr); }
    // Declared before the windows in each test, so C++ destroys it after the windows that animate
    // on it.
    ManualAnimationClock clock;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Counts only from installation on, so paints that happened earlier are not counted.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        // Returning false lets the widget still receive and handle the paint.
        return false;
    }
};

// The changing button is always Left, and the held buttons default to Left; releases pass NoButton
// as the buttons still held afterwards.
void sendMouse(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons = Qt::LeftButton) {
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The bounding box of the near-white pixels of an image in the rows [top, bottom).
QRect whiteInk(const QImage& img, int top, int bottom) {
    // Starts as a null rect; |= with a null rect yields the other rect, so the box grows from the
    // first white pixel found and stays empty if no pixel's grey exceeds 200.
    QRect box;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) > 200) box |= QRect(x, y, 1, 1);
    return box;
}

// A content view that notes whether it drew in the active look.
class LookRecorder : public QWidget {
public:
    bool drewActive = false;

protected:
    void paintEvent(QPaintEvent*) override {
        // Reads the key state at paint time, so it reflects the look at the moment the window
        // takes its picture.
        drewActive = isInKeyWindow(this);
        QPainter(this).fillRect(rect(), QColor(255, 0, 0));
    }
};
}

// ---- Heads-up panel ------------------------------------------------------------------

TEST(ZTProHUDWindow, SurfaceIsADarkBodyUnderALighterRoundedTitleBar) {
    SolidImages images;
    // A solid 13 × 13 red image under the close button's name, so the probes can find the close
    // widget by colour.
    images.add(QStringLiteral("hud_titlebar-close"), 13, 13, QColor(255, 0, 0));
    ZTProHUDWindow w;
    w.resize(200, 100);
    const QImage img = renderOnWhite(w);
    // Three quarters of white 0.1 (body) and 0.25 (bar) over white.
    const QColor body = grey(0.325), bar = grey(0.4375), ground(255, 255, 255), red(255, 0, 0);
    // Body: 0.75 × 0.1 + 0.25 × 1 = 0.325; bar: 0.75 × 0.25 + 0.25 = 0.4375; the bar covers rows 0
    // to 18 and the body starts at row 19.
    const Probe probes[] = {
        {100, 60, body},  {100, 19, body},   {1, 50, body},    {0, 19, body},     // the body's top corners are square
        {100, 5, bar},    {100, 18, bar},    {0, 18, bar},     {199, 18, bar},    // so are the bar's bottom ones
        {0, 0, ground},   {199, 0, ground},  {0, 99, ground},  {199, 99, ground}, // the outer corners are round
        {3, 3, red},      {15, 15, red},     {2, 9, bar},      {16, 9, bar},      // the close widget at (3, 3), 13 × 13
    };
    for (const Probe& p : probes) EXPECT_TRUE(near(img, p.x, p.y, p.colour));
}

TEST(ZTProHUDWindow, IsABorderlessPanelThatNeverTakesTheKeyboard) {
    // Made as a titled window would be, it is still frameless and draws its own bar.
    ZTProHUDWindow w;
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(w.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(w.canBecomeKeyWindow());
    ASSERT_TRUE(w.closeWidget());
    // The close widget sits at (3, 3) with a size of 13 × 13, matching the red probes in the
    // surface test.
    EXPECT_EQ(w.closeWidget()->geometry(), QRect(3, 3, 13, 13));
}

TEST(ZTProHUDWindow, TitleIsCentredOnTheBarAndCutShortWhenTooLong) {
    ZTProHUDWindow w;
    w.resize(300, 80);
    // With no title, the bar has no near-white pixels at all.
    EXPECT_TRUE(whiteInk(w.background(), 0, 19).isEmpty());
    w.setWindowTitle(QStringLiteral("Inspector"));
    const QRect ink = whiteInk(w.background(), 0, 19);
    ASSERT_FALSE(ink.isEmpty());
    // Centred at x = 150 of 300 within 3 pixels, and kept inside rows 1 to 18 of the bar.
    EXPECT_NEAR(ink.center().x(), 150, 3);
    EXPECT_GE(ink.top(), 1);
    EXPECT_LE(ink.bottom(), 18);
    EXPECT_TRUE(whiteInk(w.background(), 19, 80).isEmpty()) << "nothing of the title below the bar";

    w.setWindowTitle(QString(200, QLatin1Char('W')));
    const QRect longInk = whiteInk(w.background(), 0, 19);
    // A title far too wide is cut so its ink stays at least 19 pixels from each edge, clear of the
    // close widget that ends at x = 15.
    EXPECT_GE(longInk.left(), 19);
    EXPECT_LE(longInk.right(), 300 - 19);
}

TEST(ZTProHUDWindow, RedrawsAtOnceOnlyWhileItsFrameIsBeingChanged) {
    ManualClock clock;
    ZTProHUDWindow w;
    w.setGeometry(100, 100, 200, 100);
    w.show();
    QApplication::processEvents();
    // Installed after the first show's events are processed, so the first paint is not counted.
    PaintCounter paints(&w);

    // Outside a frame change: the surface is redrawn, the window shows it later.
    w.setWindowTitle(QStringLiteral("Levels"));
    EXPECT_FALSE(whiteInk(w.background(), 0, 19).isEmpty());
    // The title change redraws the background image at once, but no paint reaches the window until
    // events are processed.
    EXPECT_EQ(paints.count, 0);
    QApplication::processEvents();
    EXPECT_GE(paints.count, 1);

    // An animated frame change shows every step at once.
    w.setFrame(QRect(100, 100, 300, 200), true);
    // forceDisplay reports true while an animated frame change is running.
    EXPECT_TRUE(w.forceDisplay());
    paints.count = 0;
    // After 100 ms the size is halfway from 200 × 100 to 300 × 200; that step is painted at once
    // and the background follows the new size.
    clock.clock.advance(100);
    EXPECT_EQ(w.size(), QSize(250, 150));
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(w.background().size(), QSize(250, 150));
    w.setWindowTitle(QStringLiteral("Levels and curves"));
    // A title change during the animation is also painted at once.
    EXPECT_EQ(paints.count, 2);
    clock.clock.advance(200);
    EXPECT_EQ(w.geometry(), QRect(100, 100, 300, 200));
    // Once the target frame is reached, forceDisplay is off again.
    EXPECT_FALSE(w.forceDisplay());

    // A frame set without animation is there at once.
    w.setFrame(QRect(50, 60, 120, 40), false);
    // Without animation the geometry and the background both change at once, and forceDisplay
    // stays off.
    EXPECT_EQ(w.geometry(), QRect(50, 60, 120, 40));
    EXPECT_EQ(w.background().size(), QSize(120, 40));
    EXPECT_FALSE(w.forceDisplay());
}

TEST(ZTProHUDWindow, CloseWidgetHidesAndTheBackgroundDrags) {
    ZTProHUDWindow w;
    w.setGeometry(100, 100, 200, 100);
    w.show();
    // Dragging the background moves the window by as much as the pointer.
    sendMouse(&w, QEvent::MouseButtonPress, {60, 50});
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 50), QPointF(w.mapToGlobal(QPoint(60, 50)) + QPoint(30, 20)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    sendMouse(&w, QEvent::MouseButtonRelease, {90, 70}, Qt::NoButton);
    // Worked: the start (100, 100) plus the pointer's (30, 20) gives (130, 120); the release
    // position does not change the result.
    EXPECT_EQ(w.pos(), QPoint(130, 120));

    Button* close = w.closeWidget();
    // A press and a release inside the close widget hide the whole window.
    sendMouse(close, QEvent::MouseButtonPress, {6, 6});
    sendMouse(close, QEvent::MouseButtonRelease, {6, 6}, Qt::NoButton);
    EXPECT_FALSE(w.isVisible());
}

TEST(ZTProHUDWindow, SizesWithNoRoomDrawNothingOrOnlyTheBar) {
    // A zero width or height gives a null image, whatever the title.
    EXPECT_TRUE(ZTProHUDWindow::sizedHUDBackground(QSize(0, 0), QStringLiteral("x")).isNull());
    EXPECT_TRUE(ZTProHUDWindow::sizedHUDBackground(QSize(100, 0), QString()).isNull());
    // Lower than the bar: only the bar, whatever the title.
    const QImage low = ZTProHUDWindow::sizedHUDBackground(QSize(80, 10), QStringLiteral("Title"));
    ASSERT_EQ(low.size(), QSize(80, 10));
    // Alpha 191 is 0.75 × 255, the bar's three-quarter opacity, so a 10-pixel height is filled
    // with bar only.
    EXPECT_NEAR(qAlpha(low.pixel(40, 5)), 191, 1);
    ZTProHUDWindow w;
    // A 1 × 1 window with a title must render without failing; the image is not checked.
    w.resize(1, 1);
    w.setWindowTitle(QStringLiteral("Tiny"));
    (void)renderOnWhite(w);
}

// ---- Pop-up window -------------------------------------------------------------------

TEST(ZTProPopWindow, ScaledPictureKeepsItsTopEdgeAndCentre) {
    const QRectF layer(100, 60, 200, 120);
    struct Case {
        double scale;
        QRectF expected;
    } cases[] = {
        {1.0, layer},
        {0.5, {150, 60, 100, 60}},
        {1.25, {75, 60, 250, 150}},
        {0.8, {120, 60, 160, 96}},
        {0.01, {199, 60, 2, 1.2}},
    };
    // Worked: at scale 0.5 the size is 100 × 60 and x = 100 + (200 − 100) / 2 = 150 while y stays
    // 60; at 0.01 the size is 2 × 1.2 and x = 199.
    for (const Case& c : cases) {
        const QRectF r = ZTProPopWindow::scaledLayerRect(layer, c.scale);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-9) << c.scale;
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-9) << c.scale;
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-9) << c.scale;
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-9) << c.scale;
    }
}

TEST(ZTProPopWindow, GrowsOvershootsShrinksAndSettlesThenRestoresItsContent) {
    ManualClock clock;
    ZTProPopWindow w;
    w.setGeometry(100, 100, 200, 120);
    auto* edit = new QLineEdit(w.contentView());
    auto* other = new QLineEdit(w.contentView());
    other->move(0, 40);
    w.show();
    edit->setFocus();
    w.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(w.focusWidget(), edit);

    w.popup();
    EXPECT_EQ(w.phase(), ZTProPopWindow::Phase::Growing);
    EXPECT_TRUE(w.isVisible());
    // The centre (200, 160) is kept while the size doubles to 400 × 240, so the top-left is (200 −
    // 200, 160 − 120) = (0, 40).
    EXPECT_EQ(w.geometry(), QRect(0, 40, 400, 240)) << "twice the size around the same centre";
    EXPECT_FALSE(w.contentView()->isVisible());
    // The picture starts at scale 0.01, not at zero.
    EXPECT_DOUBLE_EQ(w.currentScale(), 0.01);
    struct Step {
        qint64 ms;
        ZTProPopWindow::Phase phase;
        double scale;
    } steps[] = {
        {100, ZTProPopWindow::Phase::Growing, 0.01 + 1.24 / 2},
        {100, ZTProPopWindow::Phase::Shrinking, 1.25},
        {50, ZTProPopWindow::Phase::Shrinking, (1.25 + 0.8) / 2},
        {50, ZTProPopWindow::Phase::Settling, 0.8},
        {50, ZTProPopWindow::Phase::Settling, 0.9},
    };
    // Advances add up: 0.01 to 1.25 by 200 ms, down to 0.8 by 300 ms, then settling toward 1.0, at
    // 0.9 by 350 ms; the enlarged frame is kept on every step.
    for (const Step& s : steps) {
        clock.clock.advance(s.ms);
        EXPECT_EQ(w.phase(), s.phase);
        EXPECT_NEAR(w.currentScale(), s.scale, 1e-9);
        EXPECT_EQ(w.geometry(), QRect(0, 40, 400, 240));
    }
    // At 400 ms the run is over: the frame, the shown content and the keyboard focus are all back
    // as before the popup.
    clock.clock.advance(50);
    EXPECT_EQ(w.phase(), ZTProPopWindow::Phase::Idle);
    EXPECT_FALSE(w.isAnimating());
    EXPECT_EQ(w.geometry(), QRect(100, 100, 200, 120));
    EXPECT_TRUE(w.contentView()->isVisible());
    // The content fills the restored frame.
    EXPECT_EQ(w.contentView()->geometry(), QRect(0, 0, 200, 120));
    EXPECT_EQ(w.focusWidget(), edit);
}

TEST(ZTProPopWindow, PictureIsDrawnAtItsScaleInTheEnlargedWindow) {
    ManualClock clock;
    ZTProPopWindow w;
    w.setGeometry(100, 100, 200, 120);
    QPalette pal = w.contentView()->palette();
    pal.setColor(QPalette::Window, QColor(255, 0, 0));
    w.contentView()->setPalette(pal);
    w.popup();
    // The picture's full-size place is (100, 60, 200, 120) in the 400 × 240 window.
    const QColor red(255, 0, 0), ground(255, 255, 255);
    struct Case {
        qint64 advance;
        double scale;
        Probe probes[4];
    } cases[] = {
        {200, 1.25, {{200, 100, red}, {90, 100, red}, {200, 190, red}, {200, 54, ground}}},
        {100, 0.8, {{200, 100, red}, {90, 100, ground}, {200, 190, ground}, {200, 54, ground}}},
    };
    // At 1.25 the picture is 250 × 150 at (75, 60), covering (90, 100) and (200, 190); at 0.8 it
    // is 160 × 96 at (120, 60), missing both points; row 54 lies above the top edge in both cases.
    for (const Case& c : cases) {
        clock.clock.advance(c.advance);
        ASSERT_NEAR(w.currentScale(), c.scale, 1e-9);
        const QImage img = renderOnWhite(w);
        for (const Probe& p : c.probes) EXPECT_TRUE(near(img, p.x, p.y, p.colour)) << "scale " << c.scale;
    }
}

TEST(ZTProPopWindow, InterruptedAnimationRestoresFrameContentAndFocus) {
    enum class Cut { Hide, PopupAgain, NewContent };
    for (const Cut cut : {Cut::Hide, Cut::PopupAgain, Cut::NewContent}) {
        SCOPED_TRACE(int(cut));
        ManualClock clock;
        ZTProPopWindow w;
        w.setGeometry(100, 100, 200, 120);
        auto* edit = new QLineEdit(w.contentView());
        w.show();
        edit->setFocus();
        w.popup();
        // 250 ms is between the 200 ms peak and the 300 ms low point, so the window is still
        // shrinking.
        clock.clock.advance(250);  // part way through shrinking
        ASSERT_EQ(w.phase(), ZTProPopWindow::Phase::Shrinking);
        switch (cut) {
        case Cut::Hide:
            // Hiding stops the animation at once and restores the frame, the content and the
            // focus.
            w.hide();
            EXPECT_EQ(w.phase(), ZTProPopWindow::Phase::Idle);
            EXPECT_EQ(w.geometry(), QRect(100, 100, 200, 120));
            EXPECT_TRUE(w.contentView()->isVisibleTo(&w));
            EXPECT_EQ(w.focusWidget(), edit);
            break;
        case Cut::PopupAgain:
            // Starts over from the window's own frame, not the enlarged one.
            w.popup();
            EXPECT_EQ(w.phase(), ZTProPopWindow::Phase::Growing);
            EXPECT_EQ(w.geometry(), QRect(0, 40, 400, 240));
            // 3000 ms in all, far beyond the 400 ms a run takes.
            clock.clock.advance(1000);
            clock.clock.advance(1000);
            clock.clock.advance(1000);
            EXPECT_EQ(w.geometry(), QRect(100, 100, 200, 120));
            EXPECT_EQ(w.focusWidget(), edit);
            break;
        case Cut::NewContent: {
            auto* replacement = new QWidget;
            // A new content view set during the run stops it and is fitted to the restored frame.
            w.setContentView(replacement);
            EXPECT_EQ(w.phase(), ZTProPopWindow::Phase::Idle);
            EXPECT_EQ(w.geometry(), QRect(100, 100, 200, 120));
            EXPECT_EQ(w.contentView(), replacement);
            EXPECT_EQ(replacement->geometry(), QRect(0, 0, 200, 120));
            break;
        }
        }
        // Each kind of interruption leaves the scale back at 1.0.
        EXPECT_DOUBLE_EQ(w.currentScale(), 1.0);
    }
}

TEST(ZTProPopWindow, PictureIsTakenInTheActiveLook) {
    ManualClock clock;
    ZTProPopWindow w;
    w.resize(120, 80);
    auto* recorder = new LookRecorder;
    w.setContentView(recorder);
    w.popup();
    // The content was painted in the key-window look while the popup took its picture.
    EXPECT_TRUE(recorder->drewActive);
    // The property is set only while the picture is taken and is cleared once popup returns.
    EXPECT_FALSE(w.property(kDrawsAsKeyWindowProperty).toBool()) << "only while the picture is taken";
    EXPECT_TRUE(w.canBecomeKeyWindow());
}

TEST(ZTProPopWindow, EmptyWindowAndNoContentDoNoHarm) {
    ManualClock clock;
    QPointer<ZTProPopWindow> w(new ZTProPopWindow);
    w->setGeometry(10, 10, 0, 0);
    QWidget* content = w->contentView();
    // A null content view is ignored and the old one is kept.
    w->setContentView(nullptr);
    EXPECT_EQ(w->contentView(), content);
    // A zero-size window must still pop up, render and finish without failing.
    w->popup();
    (void)renderOnWhite(*w);
    clock.clock.advance(1000);
    // Destroyed in the middle of its animation.
    w->popup();
    clock.clock.advance(50);
    delete w;
    clock.clock.advance(1000);
    EXPECT_FALSE(w);
}

// ---- Full-screen window --------------------------------------------------------------

TEST(ZTFullScreenWindow, FramelessWindowBecomesTheActiveWindow) {
    ZTFullScreenWindow w(nullptr, Qt::FramelessWindowHint);
    EXPECT_TRUE(w.isWindow());
    EXPECT_TRUE(w.canBecomeKeyWindow());
    // Even though it is frameless, the window can become key and takes keyboard focus on both
    // click and tab.
    EXPECT_EQ(w.focusPolicy(), Qt::StrongFocus);
    w.resize(300, 200);
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &w);
}

// ---- Transparent window --------------------------------------------------------------

TEST(ZTTransparentWindow, ComesUpCentredOnTheScreensWorkArea) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // An ordinary size, the smallest, and one wider than the work area, which must still centre.
    for (const QSize size : {QSize(300, 200), QSize(1, 1), QSize(area.width() + 100, 50)}) {
        ZTTransparentWindow w;
        w.resize(size);
        w.show();
        // Within the half pixel an odd difference in size leaves.
        const QPointF off = QRectF(w.geometry()).center() - QRectF(area).center();
        EXPECT_LE(std::abs(off.x()), 0.5) << size.width() << " x " << size.height();
        EXPECT_LE(std::abs(off.y()), 0.5) << size.width() << " x " << size.height();
        // Only the first showing centres it: a window the user moved stays there.
        w.hide();
        w.move(area.topLeft() + QPoint(7, 9));
        w.show();
        // The second showing keeps the position the window was moved to.
        EXPECT_EQ(w.pos(), area.topLeft() + QPoint(7, 9));
    }
}
