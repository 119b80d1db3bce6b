/*
 * Tests ZTProMovieSliderView, a scrub bar over a time range, and the movieTimeString formatter.
 * The fixture writes single-colour knob and progress images into a temporary folder and registers
 * that folder with NamedImage, so the slider draws them. A test can then find the knob by its
 * colour in a rendered image. Mouse events go straight to the slider, and a Recorder delegate logs
 * each reported value and whether the button was held. The tests cover mapping x to a value, the
 * knob staying under the mouse while the value changes, the tool tip's time text, disabled and
 * empty-range drawing, and time-code formatting edge cases.
 */
#include "platform/graphics/NamedImage.h"
#include "player/ZTProMovieSliderView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Distinct colours let the knob and progress pixels be told apart from each other and from the
// white background.
const QColor kKnob(200, 0, 200), kProgress(0, 200, 0);

class Recorder : public ZTProMovieSliderViewDelegate {
public:
    void didChangeValue(ZTProMovieSliderView* slider) override {
        values.push_back(slider->doubleValue());
        // The pressed flag is read at the moment of the call, so it shows whether the change came
        // during a press or at release.
        pressed.push_back(slider->dontUpdateKnobPositionWhileMouseIsDown());
    }
    std::vector<double> values;
    std::vector<bool> pressed;
};

// A slider 112 x 11 (bar 106 wide), range 0..3000 in a 600 scale at 25 fps, with a
// 4 x 9 knob and a one-column progress image in their own colours.
class MovieSliderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        writeImage("scrub_knob", 4, 9, kKnob);
        writeImage("scrub_bar_progress", 1, 7, kProgress);
        NamedImage::addSearchFolder(dir.path());
        // Clearing the cache after adding the folder stops images loaded earlier under these names
        // from being reused; TearDown clears it again after removing the folder.
        NamedImage::clearCache();
        slider = std::make_unique<ZTProMovieSliderView>();
        slider->setGeometry(200, 200, 112, 11);
        slider->setMinValue(0);
        slider->setMaxValue(3000);
        slider->setFps(25);
        slider->setCurrentTimeScale(600);
        slider->setDelegate(&recorder);
    }
    void TearDown() override {
        slider.reset();
        NamedImage::removeSearchFolder(dir.path());
        NamedImage::clearCache();
    }
    void writeImage(const char* name, int w, int h, const QColor& c) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        img.save(dir.path() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    void mouse(QEvent::Type type, const QPointF& p) {
        // A move carries no triggering button but still has the left button held; a release
        // reports no buttons held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, slider->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(slider.get(), &e);
    }
    QImage render() {
        QImage img(slider->size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        slider->render(&img);
        return img;
    }
    int countColumns(const QImage& img, int row, const QColor& c) {
        int n = 0;
        // Counts the pixels in one row that equal c.
        for (int x = 0; x < img.width(); ++x) n += QColor(img.pixel(x, row)) == c;
        return n;
    }
    int knobLeft(const QImage& img) {
        for (int x = 0; x < img.width(); ++x)
            if (QColor(img.pixel(x, 5)) == kKnob) return x;
        return -1;
    }
    QTemporaryDir dir;
    Recorder recorder;
    std::unique_ptr<ZTProMovieSliderView> slider;
};
}

TEST_F(MovieSliderFixture, ClickedPositionFollowsTheBar) {
    // The bar runs from x 3 to x 109.
    struct Case {
        double x, value;
    };
    // Points left of the bar give 0 and points right of it give 3000; in between, value = 3000 *
    // (x - 3) / 106, so x 56 gives 3000 * 53 / 106 = 1500. The 108.9 case is written as a float
    // because the slider reports in single precision.
    const Case cases[] = {{0, 0}, {2.9, 0}, {3, 0}, {56, 1500}, {108.9, float(3000.0 * 105.9 / 106)}, {109, 3000},
                          {150, 3000}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(slider->computeClickedPosition(QPointF(c.x, 5)), c.value) << c.x;
    // Single precision, as the slider reports it.
    slider->setMaxValue(1e9 + 1);
    const double v = slider->computeClickedPosition(QPointF(40, 5));
    // With a range beyond the integers that a float holds exactly, the result must still be a
    // value that a float represents exactly.
    EXPECT_EQ(v, double(float(v)));
    EXPECT_EQ(slider->barFrame(), QRectF(3, 1, 106, 9));
}

TEST_F(MovieSliderFixture, PressDragAndReleaseTellTheDelegateAndHoldTheKnob) {
    mouse(QEvent::MouseButtonPress, QPointF(56, 5));
    ASSERT_EQ(recorder.values.size(), 1u);
    // A press reports its value at once.
    EXPECT_DOUBLE_EQ(recorder.values[0], 1500);
    EXPECT_TRUE(recorder.pressed[0]);
    EXPECT_TRUE(slider->toolTipWindow()->isVisible());
    EXPECT_EQ(slider->toolTipText(), QStringLiteral("00:00:02:12"));  // 1500/600 s = 2.5 s at 25 fps

    // The clock keeps setting values; the knob stays where the mouse put it.
    const int knobBefore = knobLeft(render());
    slider->setDoubleValue(2900);
    // While the button is down, the knob is drawn at the pressed fraction 1500 / 3000 = 0.5, not
    // at 2900.
    EXPECT_DOUBLE_EQ(slider->percentAtWitchToRenderKnob(), 0.5);
    EXPECT_EQ(knobLeft(render()), knobBefore);

    // Above or below the bar but within its span, the tool tip still shows; beside it, not.
    mouse(QEvent::MouseMove, QPointF(30, -40));
    EXPECT_TRUE(slider->toolTipWindow()->isVisible());
    // x 111 lies past the bar's end, so this move reports 3000 and hides the tool tip.
    mouse(QEvent::MouseMove, QPointF(111, 5));
    EXPECT_FALSE(slider->toolTipWindow()->isVisible());
    // Every move while pressed reports a value: the press and two moves make three.
    EXPECT_EQ(recorder.values.size(), 3u);
    EXPECT_DOUBLE_EQ(recorder.values[2], 3000);

    // The time window goes when the program leaves the front.
    mouse(QEvent::MouseMove, QPointF(30, 5));
    EXPECT_TRUE(slider->toolTipWindow()->isVisible());
    // Emitting the signal directly stands for the application becoming inactive.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(slider->toolTipWindow()->isVisible());
    mouse(QEvent::MouseMove, QPointF(111, 5));

    mouse(QEvent::MouseButtonRelease, QPointF(111, 5));
    // Values 4 and 5 come from the two later moves, and value 6 from the release, which reports
    // with the button no longer held.
    ASSERT_EQ(recorder.values.size(), 6u);
    EXPECT_FALSE(recorder.pressed[5]);
    EXPECT_FALSE(slider->toolTipWindow()->isVisible());
    // Released, the knob follows the value again.
    slider->setDoubleValue(0);
    // Released, a value of 0 puts the knob's left edge at x 0, and 3000 puts it flush with the
    // view's right edge at 112 - 4 = 108, beyond the bar's own span.
    EXPECT_EQ(knobLeft(render()), 0);
    slider->setDoubleValue(3000);
    EXPECT_EQ(knobLeft(render()), 112 - 4);
}

TEST_F(MovieSliderFixture, DisabledSliderDrawsProgressAndIgnoresTheMouse) {
    slider->setEnableMode(false);
    slider->setDoubleValue(1500);
    const QImage img = render();
    // At half the range, 52 columns of the row show the progress colour.
    EXPECT_EQ(countColumns(img, 5, kProgress), 52);
    EXPECT_EQ(knobLeft(img), -1);
    // Past the end the fill stops inside the bar.
    slider->setDoubleValue(9000);
    // At 9000, three times the maximum, the fill stops at 104 columns, inside the 106-wide bar.
    EXPECT_EQ(countColumns(render(), 5, kProgress), 104);

    mouse(QEvent::MouseButtonPress, QPointF(56, 5));
    mouse(QEvent::MouseButtonRelease, QPointF(56, 5));
    // A disabled slider neither reports values nor shows its tool tip.
    EXPECT_TRUE(recorder.values.empty());
    EXPECT_FALSE(slider->toolTipWindow()->isVisible());
}

TEST_F(MovieSliderFixture, EmptyRangeDrawsTheKnobAtTheStart) {
    slider->setMaxValue(0);
    slider->setDoubleValue(0);
    // A range of 0..0 must give 0 percent rather than divide by zero.
    EXPECT_FLOAT_EQ(slider->percentDone(), 0.0f);
    EXPECT_EQ(knobLeft(render()), 0);
}

TEST(MovieTimeString, FormatsHoursMinutesSecondsAndFrames) {
    struct Case {
        MediaTime time;
        double fps;
        bool frames;
        const char* text;
    };
    // The frame field is the fraction of a second times fps, truncated: 300/600 s at 25 fps is
    // 12.5, giving 12, and 2997/30000 s at 29.97 fps is about 2.99, giving 2. Hours do not wrap at
    // 24, so 90000 s reads 25:00:00.
    const Case cases[] = {
        {{54000, 600}, 25, true, "00:01:30:00"},
        {{54300, 600}, 25, true, "00:01:30:12"},
        {{54300, 600}, 25, false, "00:01:30"},
        {{54300, 600}, 0, true, "00:01:30:00"},            // no frame rate yet
        {{2997, 30000}, 29.97, true, "00:00:00:02"},
        {{900, 0}, 25, true, "00:00:00:00"},               // no scale: no division by zero
        {{-600, 600}, 25, true, "00:00:00:00"},
        {{int64_t(90000) * 600, 600}, 25, false, "25:00:00"},  // a day and more stays whole
    };
    for (const Case& c : cases) EXPECT_EQ(movieTimeString(c.time, c.fps, c.frames), QString::fromUtf8(c.text)) << c.text;

    ZTProMovieSliderView slider;
    slider.setFps(25);
    // stringFromQTTime uses the slider's fps, and display-time-only mode drops the frame field.
    EXPECT_EQ(slider.stringFromQTTime({54300, 600}), QStringLiteral("00:01:30:12"));
    slider.setDisplayTimeOnlyMode(true);
    EXPECT_EQ(slider.stringFromQTTime({54300, 600}), QStringLiteral("00:01:30"));
    // With no value set, the tool tip shows zero time.
    EXPECT_EQ(slider.toolTipText(), QStringLiteral("00:00:00:00"));
}
