/*
 * Tests the saved window frame: four floats in a bottom-up coordinate system, converted to and
 * from Qt's top-down rectangles and checked before use, so that only data of the right size on a
 * screen that is present places the window. The last test covers where a panel goes beside its
 * host window.
 */
#include "platform/WindowFrame.h"

#include <QByteArray>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
QByteArray raw(std::initializer_list<float> v) {
    QByteArray b;
    // Copies each float's bytes in the machine's own order, four bytes per value, as the stored
    // data holds them.
    for (float f : v) b.append(reinterpret_cast<const char*>(&f), sizeof f);
    return b;
}
}

TEST(WindowFrame, EncodeDecodeRoundTripAndTheStoredConvention) {
    const QByteArray d = WindowFrame::encode(100, 200, 800, 600);
    // Four floats of four bytes make 16 bytes; the 12- and 20-byte data below is refused.
    ASSERT_EQ(d.size(), 16);
    EXPECT_EQ(WindowFrame::decode(d), QRectF(100, 200, 800, 600));
    // Bottom-up on a 1080-high primary screen: a window 600 high whose bottom is 200 up
    // has its top 280 down.
    EXPECT_EQ(WindowFrame::fromStored(QRectF(100, 200, 800, 600), 1080), QRect(100, 280, 800, 600));
    EXPECT_EQ(WindowFrame::toStored(QRect(100, 280, 800, 600), 1080), QRectF(100, 200, 800, 600));
}

TEST(WindowFrame, OnlyGoodDataPlacesTheWindow) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const QList<QRect> screens{QRect(0, 0, 1920, 1080)};
    // Frames smaller than this, like 400 by 300, are refused rather than enlarged.
    const QSize minimum(746, 480);
    struct Case {
        const char* what;
        QByteArray data;
        bool placed;
    } cases[] = {
        {"good frame", raw({100, 200, 800, 600}), true},
        {"empty", QByteArray(), false},
        {"short (12 bytes)", raw({100, 200, 800}), false},
        {"long (20 bytes)", raw({100, 200, 800, 600, 1}), false},
        {"NaN", raw({nan, 200, 800, 600}), false},
        {"infinite", raw({100, 200, inf, 600}), false},
        {"huge", raw({1e9f, 200, 800, 600}), false},
        {"negative size", raw({100, 200, -800, 600}), false},
        {"below the minimum size", raw({100, 200, 400, 300}), false},
        {"on a monitor that is gone", raw({3000, 200, 800, 600}), false},
        {"far below the screen", raw({100, -2000, 800, 600}), false},
        {"title bar above the screen", raw({100, 1000, 800, 600}), false},
        {"partly off the right edge, still reachable", raw({1500, 200, 800, 600}), true},
    };
    // With a 1080 height the top is 1080 - y - height: y -2000 puts it at 2480, below the screen,
    // and y 1000 puts it at -520, the title bar above it; x 3000 lies past the only screen's 1920
    // width, while x 1500 still overlaps it.
    for (const Case& c : cases) {
        const auto frame = WindowFrame::validFrame(c.data, minimum, screens, 1080);
        EXPECT_EQ(frame.has_value(), c.placed) << c.what;
    }
    // A second monitor to the right keeps a window placed there.
    EXPECT_TRUE(WindowFrame::validFrame(raw({2100, 200, 800, 600}), minimum, {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}, 1080));
}

TEST(WindowFrame, RestoredGeometryFallsBackToTheCentre) {
    bool restored = true;
    // Two bytes cannot be a frame, so the default size is used and restored is set false.
    const QRect g = WindowFrame::restoredGeometry(QByteArray("xx"), QSize(800, 600), QSize(746, 480), &restored);
    EXPECT_FALSE(restored);
    EXPECT_EQ(g.size(), QSize(800, 600));
    // A frame saved and read back lands exactly where it was: no drift from run to run.
    const QRect where(120, 90, 900, 640);
    // frameData and restoredGeometry undo each other exactly, so a window saved at these
    // coordinates reopens at the same rectangle.
    const QRect back = WindowFrame::restoredGeometry(WindowFrame::frameData(where), QSize(800, 600), QSize(746, 480), &restored);
    EXPECT_TRUE(restored);
    EXPECT_EQ(back, where);
}

TEST(WindowFrame, PanelsGoBesideTheirWindowClearOfWhatMustStayInSight) {
    const QRect area(0, 0, 1600, 1000);
    const QSize panel(480, 400);
    struct Case {
        const char* what;
        QRect host;
        QList<QRect> keepClear;
        QRect want;
    } cases[] = {
        {"room on the right", QRect(100, 100, 800, 600), {QRect(300, 150, 600, 550)}, QRect(900, 100, 480, 400)},
        {"room on the left only", QRect(700, 200, 850, 600), {QRect(900, 250, 650, 550)}, QRect(220, 200, 480, 400)},
        {"beside it but pushed back on screen", QRect(0, 800, 1000, 150), {QRect(0, 800, 1000, 150)},
         QRect(1000, 600, 480, 400)},
        {"no room beside: clear of the pane, hiding least of the window", QRect(100, 50, 1400, 900),
         {QRect(600, 100, 900, 800)}, QRect(0, 600, 480, 400)},
        {"no room beside: a corner off the window", QRect(100, 50, 1400, 500), {QRect(600, 50, 900, 500)},
         QRect(1120, 600, 480, 400)},
        {"no room beside nor level: a free corner", QRect(100, 50, 1400, 900), {QRect(0, 0, 1600, 500), QRect(600, 500, 1000, 500)},
         QRect(0, 600, 480, 400)},
        {"the whole screen: the corner covering least", QRect(0, 0, 1600, 1000), {QRect(300, 0, 1300, 1000)},
         QRect(0, 0, 480, 400)},
        {"nothing to keep clear", QRect(0, 0, 1600, 1000), {}, QRect(1120, 0, 480, 400)},
    };
    // Tracing the first cases: the first panel starts at the host's right edge, 900, level with
    // its top, 100; the second host ends at 1550, leaving no room on the right, so the panel goes
    // left at 700 - 480 = 220; the third host's top 800 plus 400 passes the bottom, so the panel
    // moves up to 1000 - 400 = 600.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect got = WindowFrame::besideWindow(panel, c.host, area, c.keepClear);
        EXPECT_EQ(got, c.want);
        // In each case the panel lies wholly inside the area.
        EXPECT_TRUE(area.contains(got));
    }
    // A panel larger than the screen is cut to it.
    EXPECT_EQ(WindowFrame::besideWindow(QSize(2000, 1200), QRect(0, 0, 100, 100), area, {}), area);
    // Screens need not start at the origin.
    const QRect second(1600, -200, 1280, 1024);
    // This screen begins at x 1600 and y -200; the panel sits right of the host at 1700 + 500 =
    // 2200, level with its top at -100.
    EXPECT_EQ(WindowFrame::besideWindow(panel, QRect(1700, -100, 500, 500), second, {QRect(1700, -100, 500, 500)}),
              QRect(2200, -100, 480, 400));
}
