#include "tests/views/ViewTestSupport.h"

#include "platform/graphics/Animation.h"
#include "tests/support/MovieFixtures.h"
#include "views/ZTTransitionImageView.h"
#include "tests/support/MainThreadCheck.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

namespace {

const QColor kRed(200, 0, 0), kGreen(0, 180, 0), kBlue(0, 0, 200);

// The view is 200 × 150 and so are the pictures' proportions: each picture fills the
// panel exactly, so every probe below the frame shows a picture.
constexpr int kW = 200, kH = 150;

class TransitionImageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimationClock::setCurrent(&clock);
        view.resize(kW, kH);
    }
    void TearDown() override {
        view.removeAllObjects();
        AnimationClock::setCurrent(nullptr);
    }

    QString solid(const QString& name, const QColor& c, int w = 400, int h = 300) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        const QString path = dir.filePath(name);
        img.save(path);
        return path;
    }
    QString bytes(const QString& name, const QByteArray& data) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }
    // Moves the clock and lets decoded pictures in, as the event loop would.
    void advance(qint64 ms) {
        clock.advance(ms);
        view.waitForPictures();
    }
    QImage grab() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    ManualAnimationClock clock;
    QTemporaryDir dir;
    ZTTransitionImageView view;
};

bool isNear(const QColor& a, const QColor& b, int tol = 3) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol && std::abs(a.blue() - b.blue()) <= tol;
}

}  // namespace

// What a point of the panel shows at a moment of the curl from red to blue. The
// curl rolls the page from the lower-right corner towards the upper left.
TEST_F(TransitionImageViewTest, CurlPixelsAtEachMoment) {
    enum Shows { Source, Target, ShadowedTarget, BackOfPage, Black, Frame };
    struct Case {
        double time;
        int x, y;
        Shows shows;
    };
    const Case cases[] = {
        // Flat, before the turn: the source everywhere inside the frame.
        {0.0, 10, 10, Source}, {0.0, 100, 75, Source}, {0.0, 190, 140, Source},
        // Half way: the target uncovered at the leading corner, a shadow next to the
        // roll, the roll and the laid-back page showing the source's back, the source
        // still flat in the far corner.
        {0.5, 190, 140, Target}, {0.5, 150, 100, Target}, {0.5, 99, 75, ShadowedTarget},
        {0.5, 80, 75, BackOfPage}, {0.5, 25, 75, BackOfPage}, {0.5, 12, 12, Source},
        // After the turn: the target everywhere.
        {1.0, 10, 10, Target}, {1.0, 100, 75, Target}, {1.0, 190, 140, Target},
        // The white frame is drawn over the pictures.
        {0.5, 1, 75, Frame}, {0.5, 100, 148, Frame},
    };
    const QString red = solid("a.png", kRed), blue = solid("b.png", kBlue);
    // The same curl drawn on its own, from solid pictures of another size.
    PageCurlTransition filter;
    filter.inputImage = QImage(4, 3, QImage::Format_RGB32);
    filter.inputImage.fill(kRed);
    filter.inputBacksideImage = filter.inputImage;
    filter.inputTargetImage = QImage(4, 3, QImage::Format_RGB32);
    filter.inputTargetImage.fill(kBlue);
    filter.inputAngle = float(M_PI);
    for (const Case& c : cases) {
        // A fresh start each time, then the first beat and the moment into the curl.
        view.setImageArray({red, blue});
        view.waitForPictures();
        ASSERT_TRUE(view.hasPictures());
        advance(2000);
        ASSERT_TRUE(view.isCurling());
        advance(qint64(std::lround(c.time * 1000)));
        EXPECT_NEAR(view.curlTime(), c.time, 1e-9);
        const QImage shown = grab();

        filter.inputTime = c.time;
        QImage img(kW, kH, QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            filter.draw(p, QRectF(0, 0, kW, kH), QRectF(0, 0, kW, kH));
        }

        const QColor px = shown.pixelColor(c.x, c.y);
        const QString where = QStringLiteral("t %1 at (%2, %3): %4").arg(c.time).arg(c.x).arg(c.y).arg(px.name());
        switch (c.shows) {
        case Source: EXPECT_TRUE(isNear(px, kRed)) << where.toStdString(); break;
        case Target: EXPECT_TRUE(isNear(px, kBlue)) << where.toStdString(); break;
        case ShadowedTarget:
            EXPECT_TRUE(px.red() <= 3 && px.green() <= 3 && px.blue() < kBlue.blue() - 20 && px.blue() > 40)
                << where.toStdString();
            break;
        case BackOfPage:
            // The red page seen from behind: shaded, so neither picture as it is.
            EXPECT_FALSE(isNear(px, kRed, 20)) << where.toStdString();
            EXPECT_FALSE(isNear(px, kBlue, 20)) << where.toStdString();
            EXPECT_GT(px.red(), px.blue() + 30) << where.toStdString();
            break;
        case Black: EXPECT_TRUE(isNear(px, Qt::black)) << where.toStdString(); break;
        case Frame: EXPECT_TRUE(isNear(px, Qt::white)) << where.toStdString(); break;
        }
        // The transition drawn on its own agrees with the view inside the frame.
        if (c.shows != Frame) {
            EXPECT_TRUE(isNear(img.pixelColor(c.x, c.y), px, 4)) << where.toStdString();
        }
    }
}

// The beat: every two seconds the next picture, with a one-second curl; three files
// go 0 → 1 → 2 → 0; until the first beat the first picture lies flat.
TEST_F(TransitionImageViewTest, SlideshowOrderAndTiming) {
    const QStringList paths = {solid("0.png", kRed), solid("1.png", kGreen), solid("2.png", kBlue)};
    struct Step {
        qint64 advanceMs;
        int index;
        bool curling;
        double curlTime;
        QColor centre;  // shown in the panel's middle
        QColor corner;  // near the lower-right corner, where the curl starts
    };
    const Step steps[] = {
        {0, 0, false, 0.0, kRed, kRed},
        {1999, 0, false, 0.0, kRed, kRed},
        {1, 1, true, 0.0, kRed, kRed},         // the beat: curl from red to green starts
        {500, 1, true, 0.5, QColor(), kGreen},  // mid-curl: the corner shows green already
        {500, 1, false, 1.0, kGreen, kGreen},   // turned
        {1000, 2, true, 0.0, kGreen, kGreen},
        {1000, 2, false, 1.0, kBlue, kBlue},
        {1000, 0, true, 0.0, kBlue, kBlue},     // wraps to the first
        {1000, 0, false, 1.0, kRed, kRed},
    };
    view.setImageArray(paths);
    view.waitForPictures();
    EXPECT_TRUE(view.isRunning());
    int n = 0;
    for (const Step& s : steps) {
        advance(s.advanceMs);
        SCOPED_TRACE(::testing::Message() << "step " << n++);
        EXPECT_EQ(view.currentIndex(), s.index);
        EXPECT_EQ(view.isCurling(), s.curling);
        EXPECT_NEAR(view.curlTime(), s.curlTime, 1e-9);
        const QImage img = grab();
        if (s.centre.isValid()) {
            EXPECT_TRUE(near(img, 100, 75, s.centre, 3));
        }
        EXPECT_TRUE(near(img, 192, 142, s.corner, 3));
    }
}

TEST_F(TransitionImageViewTest, OnePictureCurlsOntoItself) {
    view.setImageArray({solid("only.png", kGreen)});
    view.waitForPictures();
    for (int beat = 0; beat < 3; ++beat) {
        advance(2000);
        EXPECT_EQ(view.currentIndex(), 0);
        EXPECT_TRUE(view.isCurling());
        advance(500);
        EXPECT_TRUE(near(grab(), 192, 142, kGreen, 3));
        advance(500);
    }
}

// Files that give no picture are passed over; nothing of them is decoded or drawn.
TEST_F(TransitionImageViewTest, DamagedAndUnreadableFilesAreSkipped) {
    QByteArray truncatedPng;
    {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(kGreen);
        QBuffer buf(&truncatedPng);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        truncatedPng.truncate(40);
    }
    const QString red = solid("red.png", kRed), blue = solid("blue.png", kBlue);
    struct Bad {
        const char* what;
        QString path;
    };
    const Bad bad[] = {
        {"truncated PNG", bytes("cut.png", truncatedPng)},
        {"empty file", bytes("empty.jpg", QByteArray())},
        {"header asking for ten gigapixels", bytes("huge.ppm", "P6\n100000 100000\n255\n" + QByteArray(64, '\x7f'))},
        {"text", bytes("notes.txt", "not a picture\n")},
        {"garbage with an image name", bytes("noise.jpg", QByteArray(300, '\x13'))},
        {"missing file", dir.filePath("gone.png")},
        {"folder", dir.path()},
        {"empty path", QString()},
    };
    for (const Bad& b : bad)
        EXPECT_TRUE(MainThreadCheck::directly([&] { return ZTTransitionImageView::thumbnailPicture(b.path, 256); }).isNull()) << b.what;

    QStringList list{bad[0].path, red};
    for (const Bad& b : bad) list << b.path;
    list << blue << bad[2].path;
    const int blueIndex = int(list.indexOf(blue));
    view.setImageArray(list);
    view.waitForPictures();
    EXPECT_EQ(view.currentIndex(), 1);  // the first file is damaged: the slideshow opens on red
    EXPECT_TRUE(near(grab(), 100, 75, kRed, 3));
    advance(2000);
    EXPECT_EQ(view.currentIndex(), blueIndex);
    advance(1000);
    EXPECT_TRUE(near(grab(), 100, 75, kBlue, 3));
    advance(1000);
    EXPECT_EQ(view.currentIndex(), 1);  // round again past the bad ones
}

TEST_F(TransitionImageViewTest, EmptyListsSizesAndStopping) {
    // An empty list: no beat, the black panel in its white frame only.
    view.setImageArray({});
    EXPECT_FALSE(view.isRunning());
    EXPECT_FALSE(view.hasPictures());
    QImage img = grab();
    EXPECT_TRUE(near(img, 100, 75, Qt::black, 0));
    EXPECT_TRUE(near(img, 1, 75, Qt::white, 3));
    advance(5000);
    EXPECT_EQ(view.currentIndex(), 0);

    // Nothing readable at all: the beat goes on, the panel stays empty, no crash.
    view.setImageArray({bytes("x.png", "x"), bytes("y.png", "")});
    view.waitForPictures();
    EXPECT_TRUE(view.isRunning());
    advance(2000);
    advance(2000);
    EXPECT_FALSE(view.hasPictures());
    EXPECT_TRUE(near(grab(), 100, 75, Qt::black, 0));

    // A new list in the middle of a curl starts flat on its own first picture.
    const QString red = solid("r.png", kRed), blue = solid("b.png", kBlue), green = solid("g.png", kGreen);
    view.setImageArray({red, blue});
    view.waitForPictures();
    advance(2500);
    ASSERT_TRUE(view.isCurling());
    view.setImageArray({green});
    view.waitForPictures();
    EXPECT_FALSE(view.isCurling());
    EXPECT_EQ(view.curlTime(), 0.0);
    EXPECT_TRUE(near(grab(), 192, 142, kGreen, 3));

    // removeAllObjects ends it all.
    view.removeAllObjects();
    EXPECT_FALSE(view.isRunning());
    EXPECT_FALSE(view.isCurling());
    EXPECT_TRUE(view.imageArray().isEmpty());
    advance(4000);
    EXPECT_TRUE(near(grab(), 100, 75, Qt::black, 0));

    // Zero and tiny sizes draw and turn without trouble; a grown view shows its
    // pictures at the new size.
    for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(3, 200), QSize(kW, kH)}) {
        view.resize(size);
        view.setImageArray({red, blue});
        view.waitForPictures();
        advance(2000);
        advance(500);
        (void)view.grab();
        advance(500);
    }
    EXPECT_TRUE(near(grab(), 100, 75, kBlue, 3));
}

// A picture narrower than the panel sits at its left, centred vertically, on black.
TEST_F(TransitionImageViewTest, PicturePlacement) {
    view.setImageArray({solid("tall.png", kRed, 100, 300)});  // fitted: 50 × 150
    view.waitForPictures();
    const Probe probes[] = {{25, 75, kRed}, {45, 140, kRed}, {60, 75, Qt::black}, {150, 75, Qt::black}};
    const QImage img = grab();
    for (const Probe& p : probes) EXPECT_TRUE(near(img, p.x, p.y, p.colour, 3));
}

// The poster of a movie file is one of its frames.
TEST_F(TransitionImageViewTest, MovieGivesAFrame) {
    const QImage frame = MainThreadCheck::directly([&] { return ZTTransitionImageView::thumbnailPicture(MovieFixtures::movMovie(), 256); });
    ASSERT_FALSE(frame.isNull());
    EXPECT_LE(std::max(frame.width(), frame.height()), 256);
}

// The geometry of the roll: it starts at the leading corner and has left the page
// at the end, whatever the page's size.
TEST(PageCurlGeometry, StartsAtTheLeadingCornerAndLeavesThePage) {
    struct Case {
        QRectF extent;
        double time;
    };
    const Case cases[] = {{QRectF(0, 0, 200, 150), 0.0}, {QRectF(0, 0, 200, 150), 1.0}, {QRectF(10, 20, 50, 300), 0.0},
                          {QRectF(10, 20, 50, 300), 1.0}, {QRectF(0, 0, 1, 1), 1.0}};
    for (const Case& c : cases) {
        const auto g = PageCurlTransition::geometry(c.extent, M_PI, c.time);
        double lo = 1e18, hi = -1e18;
        for (const QPointF& p : {c.extent.topLeft(), c.extent.topRight(), c.extent.bottomLeft(), c.extent.bottomRight()}) {
            const double u = p.x() * g.d.x() + p.y() * g.d.y();
            lo = std::min(lo, u);
            hi = std::max(hi, u);
        }
        if (c.time == 0.0) {
            EXPECT_DOUBLE_EQ(g.fold, lo);
        } else {
            EXPECT_GT(g.cylinderStart, hi);  // the roll is past the far corner
            EXPECT_GE(g.backEnd, hi);        // and so is the page laid back
        }
        // The travel direction is to the left and up: the lower-right corner leads.
        EXPECT_LT(g.d.x(), 0);
        EXPECT_LT(g.d.y(), 0);
    }
    // Nonsense times are taken as the start.
    EXPECT_DOUBLE_EQ(PageCurlTransition::geometry(QRectF(0, 0, 10, 10), M_PI, std::nan("")).fold,
                     PageCurlTransition::geometry(QRectF(0, 0, 10, 10), M_PI, 0.0).fold);
}

namespace {
// A picture with detail everywhere, so a pixel sampled from another place shows.
QImage pattern(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 5 + x) & 255, ((x ^ y) * seed) & 255));
    return img;
}
}  // namespace

// The curl is drawn in bands of a few rows (the raster engine would otherwise wake its
// threads dozens of times a frame): banded, every moment of it is the same picture,
// pixel for pixel, as the curl drawn all at once, also at a fractional place, in other
// directions and on a high-density device.
TEST(PageCurlBands, BandedDrawingIsTheWholeDrawing) {
    struct Case {
        QRectF extent;
        double angle;
        qreal ratio;
    };
    const Case cases[] = {{QRectF(0, 0, 200, 150), M_PI, 1.0},
                          {QRectF(3.5, 7.25, 180, 131.5), M_PI, 1.0},
                          {QRectF(0, 10, 210, 170), M_PI / 3.0, 1.0},
                          {QRectF(0.5, 4.75, 200, 150), 0.0, 2.0}};
    PageCurlTransition filter;
    filter.inputImage = filter.inputBacksideImage = pattern(160, 120, 3);
    filter.inputTargetImage = pattern(150, 120, 11);
    for (const Case& c : cases) {
        filter.inputAngle = c.angle;
        for (double time : {0.0, 0.03, 0.3, 0.5, 0.77, 0.98, 1.0}) {
            filter.inputTime = time;
            auto render = [&](int rows) {
                QImage img(qRound(230 * c.ratio), qRound(200 * c.ratio), QImage::Format_RGB32);
                img.setDevicePixelRatio(c.ratio);
                img.fill(Qt::black);
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing);
                filter.drawInBands(p, c.extent, c.extent.adjusted(0, 10, -20, 0), rows);
                return img;
            };
            const QImage banded = render(PageCurlTransition::kBandRows), whole = render(0);
            int differing = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x) differing += banded.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(differing, 0) << "time " << time << ", angle " << c.angle << ", ratio " << c.ratio;
        }
    }
}

// The flat parts of the page (the picture before and after a turn, the target, the part
// of the source still lying flat) are copied from the pictures scaled once into device
// pixels: pixel for pixel what scaling them in every frame gives, at whole and
// fractional places, for every moment of the curl. A painter moved by half a pixel
// cannot use the copies and scales the pictures itself: the reference.
TEST(PageCurlBands, FlatPartsCopiedFromScaledPicturesAreTheScaledPictures) {
    PageCurlTransition filter;
    filter.inputImage = filter.inputBacksideImage = pattern(160, 120, 3);
    filter.inputTargetImage = pattern(150, 120, 11);
    filter.inputAngle = M_PI;
    for (const QRectF extent : {QRectF(3.5, 7.25, 180, 131.5), QRectF(0, 4.5, 200, 150), QRectF(10, 10, 160, 120)}) {
        for (double time : {0.0, 0.3, 0.77, 1.0}) {
            filter.inputTime = time;
            auto render = [&](double shift) {
                QImage img(230, 200, QImage::Format_RGB32);
                img.fill(Qt::black);
                QPainter p(&img);
                p.translate(shift, 0);
                filter.draw(p, extent.translated(-shift, 0), extent.translated(-shift, 0).adjusted(0, 10, -20, 0));
                return img;
            };
            const QImage copied = render(0.0), scaled = render(0.5);
            int differing = 0;
            for (int y = 0; y < scaled.height(); ++y)
                for (int x = 0; x < scaled.width(); ++x) differing += copied.pixel(x, y) != scaled.pixel(x, y);
            EXPECT_EQ(differing, 0) << "time " << time << ", extent " << extent.x() << "," << extent.y();
        }
    }
}

namespace {
// Counts the paints of one widget and the timer events of the whole program.
class WakeCounter : public QObject {
public:
    explicit WakeCounter(QWidget* watched) : m_watched(watched) { QCoreApplication::instance()->installEventFilter(this); }
    ~WakeCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int paints = 0, timerEvents = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o == m_watched) ++paints;
        if (e->type() == QEvent::Timer) ++timerEvents;
        return false;
    }

private:
    QWidget* m_watched;
};
}  // namespace

// Shown, the slideshow draws only when its picture changes: a few steps of the curl
// after each beat, nothing between the end of a curl and the next beat. Hidden (the
// pane left, the window minimised) its beat stops, and shown again it goes on.
TEST_F(TransitionImageViewTest, PaintsOnlyAtTheCurlsStepsAndRestsWhileHidden) {
    view.setImageArray({solid("0.png", kRed), solid("1.png", kGreen), solid("2.png", kBlue)});
    view.waitForPictures();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();
    // The clock moved in small steps, as a busy event loop would move it. Each new
    // moment of the curl is one redraw asked for (the platform may merge the paints).
    int moments = 0;
    auto run = [&](qint64 ms) {
        for (qint64 t = 0; t < ms; t += 5) {
            const double before = view.curlTime();
            clock.advance(5);
            view.waitForPictures();
            QApplication::processEvents();
            moments += view.curlTime() != before;
        }
    };
    // From the first beat on: each beat's two seconds hold its curl and the rest after it.
    for (int waited = 0; waited < 2000 && view.currentIndex() == 0; waited += 5) run(5);
    ASSERT_EQ(view.currentIndex(), 1);
    for (int beat = 0; beat < 3; ++beat) {
        SCOPED_TRACE(beat);
        moments = 0;
        const int index = view.currentIndex();
        run(2000);
        EXPECT_NE(view.currentIndex(), index);
        const int steps = int(ZTTransitionImageView::kCurlDuration * ZTTransitionImageView::kCurlStepsPerSecond);
        EXPECT_LE(moments, steps + 2);
        EXPECT_GE(moments, steps / 2) << "the curl is drawn";
    }
    // Between the end of a curl and the next beat: nothing drawn.
    {
        WakeCounter counter(&view);
        run(1000);  // the curl of the last beat
        const int afterCurl = counter.paints;
        run(990);
        EXPECT_EQ(counter.paints, afterCurl);
    }
    // Hidden in the middle of a curl: no beat, no curl, no picture change.
    run(320);
    ASSERT_TRUE(view.isCurling());
    view.hide();
    EXPECT_FALSE(view.isTicking());
    EXPECT_FALSE(view.isCurling());
    EXPECT_EQ(view.curlTime(), 1.0);
    const int index = view.currentIndex();
    {
        WakeCounter counter(&view);
        run(6000);
        EXPECT_EQ(view.currentIndex(), index);
        EXPECT_EQ(counter.paints, 0);
    }
    // Shown again, the next turn comes a whole beat later.
    view.show();
    EXPECT_TRUE(view.isTicking());
    WakeCounter counter(&view);
    run(1990);
    EXPECT_EQ(view.currentIndex(), index);
    run(20);
    EXPECT_NE(view.currentIndex(), index);
}

// On the real clock the program wakes only for the slideshow's steps: over two beats
// (counted by the picture changes, not by time) the timer events are about the curls'
// steps, not sixty a second.
TEST(TransitionImageViewClock, TheRealClockWakesOnlyForTheSteps) {
    QTemporaryDir dir;
    QStringList paths;
    for (const QColor& c : {kRed, kGreen}) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(c);
        paths << dir.filePath(c.name().mid(1) + QStringLiteral(".png"));
        img.save(paths.back());
    }
    ZTTransitionImageView view;
    view.resize(kW, kH);
    view.setImageArray(paths);
    view.waitForPictures();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // From the first picture change on, two more.
    int changes = 0, last = view.currentIndex();
    auto waitChange = [&] {
        return QTest::qWaitFor([&] {
            view.waitForPictures();
            if (view.currentIndex() == last) return false;
            last = view.currentIndex();
            ++changes;
            return true;
        }, 30000);
    };
    ASSERT_TRUE(waitChange());
    WakeCounter counter(&view);
    ASSERT_TRUE(waitChange());
    ASSERT_TRUE(waitChange());
    const int steps = int(ZTTransitionImageView::kCurlDuration * ZTTransitionImageView::kCurlStepsPerSecond);
    // Two curls of `steps` steps, the beats, and slack for the test's own waiting.
    EXPECT_LE(counter.paints, 2 * (steps + 2));
    EXPECT_LE(counter.timerEvents, 2 * (steps + 2) + 40) << counter.paints << " paints";
    view.removeAllObjects();
}
