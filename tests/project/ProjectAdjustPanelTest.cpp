// The project pane's adjust panel, rating menus, overlay toggles and set poster,
// driven with a real movie view and transport controller.
#include "platform/graphics/Animation.h"
#include "controls/Button.h"
#include "tests/support/MovieFixtures.h"
#include "platform/player/MoviePlayer.h"
#include "platform/NotificationCenter.h"
#include "project/ProjectAdjustPanel.h"
#include "project/ProjectPreviewTools.h"
#include "tests/project/QueueFixture.h"
#include "controls/Slider.h"
#include "platform/UserDefaults.h"
#include "platform/WindowFrame.h"
#include "player/ZTQTMovieView.h"
#include "views/ZTToolViews.h"
#include "player/ZTTransportController.h"
#include "tests/support/MainThreadCheck.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <cmath>

namespace {

class ProjectAdjustPanelTest : public QueueFixture {
protected:
    // Runs once before any test in the suite, so every movie player created here uses the audio
    // output named "null".
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }

    // Tests move fades forward only by calling advance on this clock. SetUp installs it as the
    // current clock, and TearDown removes it before the member is destroyed.
    ManualAnimationClock clock;
    QWidget window;
    // The view is declared after window, so window exists when the view is created. Because window
    // is its Qt parent, window deletes the view.
    ZTQTMovieView* view = new ZTQTMovieView(&window);
    ZTTransportController controller{ZTTransportController::Pane::Project};
    PlaybackToolView strip;

    void SetUp() override {
        QueueFixture::SetUp();
        // The clock must be installed before any panel is built, so panel fades read the manual
        // clock.
        AnimationClock::setCurrent(&clock);
        view->resize(320, 240);
        // The controller gets its view before any test opens a movie, so controller actions reach
        // that movie.
        controller.setMovieView(view);
        window.resize(320, 240);
        window.show();
    }
    void TearDown() override {
        // Waits out pending movie work before the clock and the fixture go away. If the test
        // opened no movie, there is nothing to wait for.
        if (view->currentMovie()) waitUntil([&] { return !view->currentMovie()->isBusy(); });
        AnimationClock::setCurrent(nullptr);
        QueueFixture::TearDown();
    }
    void open() {
        MainThreadCheck::directly([&] { view->setCurrentMovie(MovieFixtures::mp4Movie()); });
        // Loading finishes asynchronously, so this waits for both the loaded flag and the frame
        // index. A failing ASSERT here returns only from open(); the calling test records the
        // failure and goes on.
        ASSERT_TRUE(waitUntil([&] { return view->isMovieLoaded() && view->hasFrameIndex(); }));
    }
    static QRect topRight(const QSize& size) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::right() is left + width - 1, so the + 1 gives the outer edge. For example, with
        // an area from x 0 and width 1440, right() is 1439, and a 300-wide panel lands at x 1140,
        // top of the area.
        return QRect(QPoint(area.right() + 1 - size.width(), area.top()), size);
    }
    // A click on a slider at a fraction of its width, as the user sets it.
    static void clickAt(Slider* slider, double fraction) {
        // Example: a slider 200 wide and 20 high clicked at 0.9 is pressed and released at (180,
        // 10).
        const QPoint at(int(std::lround(slider->width() * fraction)), slider->height() / 2);
        QTest::mousePress(slider, Qt::LeftButton, {}, at);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    }
};

// The seven sliders as the panel sets them up, each one the controller's own outlet.
TEST_F(ProjectAdjustPanelTest, SlidersAreTheControllersOutlets) {
    ProjectAdjustPanel panel(&controller, &window);
    struct Case {
        Slider* slider;
        // A pointer to the controller's QPointer member lets one table check each outlet through
        // controller.*outlet.
        QPointer<Slider> ZTTransportController::*outlet;
        double min, max, initial;
        bool continuous;
        int ticks;
    };
    const Case cases[] = {
        {panel.mBrightnessSlider, &ZTTransportController::mBrightnessSlider, -1.0, 1.0, 0.0, true, 0},
        {panel.mContrastSlider, &ZTTransportController::mContrastSlider, 0.3, 4.0, 1.0, true, 0},
        {panel.mSaturationSlider, &ZTTransportController::mSaturationSlider, 0.0, 2.0, 1.0, true, 0},
        {panel.mPlaybackSlider, &ZTTransportController::mPlaybackSlider, 0.5, 2.0, 1.0, false, 0},
        {panel.mSoundBalanceSlider, &ZTTransportController::mSoundBalanceSlider, -127, 127, 0.0, false, 3},
        {panel.mSoundBassSlider, &ZTTransportController::mSoundBassSlider, -127, 127, 0.0, false, 3},
        {panel.mSoundTrebleSlider, &ZTTransportController::mSoundTrebleSlider, -127, 127, 0.0, false, 3},
    };
    for (const Case& c : cases) {
        // Failure messages then name the slider being checked.
        SCOPED_TRACE(c.slider->objectName().toStdString());
        EXPECT_EQ((controller.*c.outlet).data(), c.slider);
        EXPECT_DOUBLE_EQ(c.slider->minValue(), c.min);
        EXPECT_DOUBLE_EQ(c.slider->maxValue(), c.max);
        EXPECT_DOUBLE_EQ(c.slider->doubleValue(), c.initial);
        EXPECT_EQ(c.slider->isContinuous(), c.continuous);
        EXPECT_EQ(c.slider->numberOfTickMarks(), c.ticks);
        // Values are not snapped to tick marks, so a click can set any value between the slider's
        // limits.
        EXPECT_FALSE(c.slider->cell()->allowsTickMarkValuesOnly());
    }
    EXPECT_EQ(panel.windowTitle(), ZTLocalizedString("AVControl"));
    // The title must come through the localization table, not be the raw key.
    EXPECT_NE(panel.windowTitle(), QStringLiteral("AVControl"));
}

// Moving the sliders reaches the movie through the transport controller: picture,
// speed and sound.
TEST_F(ProjectAdjustPanelTest, SlidersReachTheMovie) {
    ProjectAdjustPanel panel(&controller, &window);
    open();
    panel.toggleAdjustPanel(true);
    // One second on the manual clock finishes the fade-in before any slider is clicked.
    clock.advance(1000);

    // On the range -1 to 1, a linear track at 0.9 gives about -1 + 0.9 * 2 = 0.8, above the 0.5
    // checked.
    clickAt(panel.mBrightnessSlider, 0.9);
    EXPECT_GT(panel.mBrightnessSlider->doubleValue(), 0.5);
    EXPECT_TRUE(view->currentMovie()->videoFilterChain().contains(QStringLiteral("brightness=")))
        << view->currentMovie()->videoFilterChain().toStdString();

    // The rate is checked while the movie plays. At 0.95 of 0.5 to 2.0, a linear track gives about
    // 1.925, above 1.5.
    controller.playAction();
    clickAt(panel.mPlaybackSlider, 0.95);
    EXPECT_NEAR(view->currentMovie()->rate(), panel.mPlaybackSlider->doubleValue(), 1e-6);
    EXPECT_GT(view->currentMovie()->rate(), 1.5);
    controller.stopAction();

    // On -127 to 127, a click at 0.05 gives about -114 and one at 0.95 about 114, past the ±90
    // checked.
    clickAt(panel.mSoundBalanceSlider, 0.05);
    EXPECT_LT(view->balance(), -90);
    clickAt(panel.mSoundBassSlider, 0.95);
    EXPECT_GT(view->bass(), 90);
    clickAt(panel.mSoundTrebleSlider, 0.5);
    // The middle click is compared with the slider's own integer value, not with 0, so pixel
    // rounding cannot fail it.
    EXPECT_EQ(view->treble(), int(panel.mSoundTrebleSlider->intValue()));
}

// Without a stored frame the panel opens at the main screen's top right; it fades in
// and out, keeps its place in WINDOWAVHUDFRAME when closed by its close box, and opens
// there again. A damaged or unreachable stored frame is not used.
TEST_F(ProjectAdjustPanelTest, FrameIsStoredCheckedAndOnScreen) {
    UserDefaults& defaults = UserDefaults::standard();
    Button adjust;
    // As a switch button it keeps state 1 or 0, which the close box must reset.
    adjust.setSwitchButton(true);
    {
        ProjectAdjustPanel panel(&controller, &window);
        panel.setAdjustButton(&adjust);
        // With no stored frame, the panel starts at the primary screen's top right.
        EXPECT_EQ(panel.geometry(), topRight(panel.size()));
        adjust.setState(1);
        panel.toggleAdjustPanel(true);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(adjust.image().name(), QStringLiteral("30-25_adjust_p"));
        // Opacity starts near 0 and reaches 1.0 only after the clock passes the fade.
        EXPECT_LT(panel.windowOpacity(), 0.01);
        clock.advance(1000);
        EXPECT_DOUBLE_EQ(panel.windowOpacity(), 1.0);

        // Moving the panel 200 left and 100 down gives a frame that differs from the default, so
        // storing it can be observed.
        const QRect moved(panel.geometry().translated(-200, 100));
        panel.setGeometry(moved);
        panel.closeWidget()->click();
        EXPECT_EQ(adjust.state(), 0);
        EXPECT_EQ(adjust.image().name(), QStringLiteral("30-25_adjust"));
        clock.advance(1000);
        EXPECT_FALSE(panel.isVisible());
        const QByteArray stored = defaults.dataForKey("WINDOWAVHUDFRAME");
        // The stored frame must be exactly 16 bytes; the damaged cases below use 8 and 17.
        ASSERT_EQ(stored.size(), 16);
        EXPECT_EQ(stored, WindowFrame::frameData(moved));
    }
    {
        ProjectAdjustPanel panel(&controller, &window);
        const QByteArray stored = defaults.dataForKey("WINDOWAVHUDFRAME");
        // A new panel takes the stored frame as its geometry.
        EXPECT_EQ(WindowFrame::frameData(panel.geometry()), stored);
        // A tab change orders it out without storing anything.
        panel.toggleAdjustPanel(true);
        clock.advance(1000);
        panel.move(panel.pos() + QPoint(-10, 10));
        // Unlike the close box, hiding this way leaves the stored frame untouched, even though the
        // panel was moved.
        panel.hideAdjustWindow();
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(defaults.dataForKey("WINDOWAVHUDFRAME"), stored);
    }
    const float nan = std::nanf("");
    // Each of these must fall back to the top right: 8 bytes, a NaN x, an origin far off any
    // screen, a 20 by 20 frame, and 17 bytes.
    const QByteArray damaged[] = {QByteArray("12345678"), WindowFrame::encode(nan, 0, 260, 200),
                                  WindowFrame::encode(90000, 90000, 260, 200), WindowFrame::encode(10, 10, 20, 20),
                                  QByteArray(17, 'x')};
    for (const QByteArray& data : damaged) {
        defaults.setData("WINDOWAVHUDFRAME", data);
        ProjectAdjustPanel panel(&controller, &window);
        // The hex dump tells which damaged case failed.
        EXPECT_EQ(panel.geometry(), topRight(panel.size())) << data.toHex().toStdString();
    }
}

// After a subtitle import the volume sliders show the movie's volume, not 1.0.
TEST_F(ProjectAdjustPanelTest, VolumeSlidersKeepTheMoviesVolume) {
    Slider volume, fullScreenVolume;
    controller.mMovieVolumeSlider = &volume;
    controller.mFullScreenVolumeSlider = &fullScreenVolume;
    controller.setupVolumeSliders();
    volume.setDoubleValue(0.35);
    // Applies 0.35 through the controller. The next two lines then put both sliders back to 1.0,
    // as the test's own comment says a subtitle import leaves them.
    controller.changeVolumeAction(&volume);
    volume.setDoubleValue(1.0);
    fullScreenVolume.setDoubleValue(1.0);
    // Reads the controller's volume back into both sliders, so each shows 0.35 again.
    ProjectAdjustPanel::restoreVolumeSliders(controller);
    EXPECT_NEAR(volume.doubleValue(), 0.35, 1e-6);
    EXPECT_NEAR(fullScreenVolume.doubleValue(), 0.35, 1e-6);
}

// The rating menus: stars from five to one and "Unrated"; the record's rating,
// rounded, is marked in both menus while one is open and cleared when it closes; a
// choice is stored and announced.
TEST_F(ProjectAdjustPanelTest, RatingMenusMarkStoreAndAnnounce) {
    // The providers capture record by reference, so later set calls and reassignment are seen by
    // the tools.
    Value record = Value::dict({{"Rating", 2.5}});
    ProjectPreviewTools tools({[&] { return record; }, [&] { return view; }});
    tools.setupButtons(&strip);
    QMenu* more = tools.ratingMenu();
    // Two menus exist: the strip's, which is at the front, and the one ratingMenu returns.
    ASSERT_EQ(tools.ratingMenus().size(), 2u);
    QMenu* stripMenu = tools.ratingMenus().front();
    const QString star = ZTLocalizedString("StarMark");
    const QList<QAction*> items = more->actions();
    ASSERT_EQ(items.size(), 6);
    for (int i = 0; i < 6; ++i) {
        // Item data runs 5, 4, 3, 2, 1, 0. The last item, with data 0, is "Unrated" rather than
        // stars.
        EXPECT_EQ(items[i]->data().toInt(), 5 - i);
        EXPECT_EQ(items[i]->text(), i < 5 ? star.repeated(5 - i) : ZTLocalizedString("Unrated"));
        EXPECT_TRUE(items[i]->shortcut().isEmpty());
    }
    struct Case {
        Value rating;
        int marked;
    };
    // Each rating maps to the item marked: 2.5 marks 3, 4.4 marks 4, integer 5 marks 5, 0.2 marks
    // the 0 item ("Unrated"), and a missing rating also marks 0.
    const Case cases[] = {{2.5, 3}, {4.4, 4}, {Value::integer(5), 5}, {0.2, 0}, {Value(), 0}};
    for (const Case& c : cases) {
        record.set("Rating", c.rating);
        // Emitting the signal stands in for the user opening the menu, so both menus are marked
        // without any popup.
        emit more->aboutToShow();
        // Both menus are marked, whichever opened.
        for (QMenu* menu : {more, stripMenu})
            for (QAction* item : menu->actions()) EXPECT_EQ(item->isChecked(), item->data().toInt() == c.marked);
        emit more->aboutToHide();
        for (QMenu* menu : {more, stripMenu})
            for (QAction* item : menu->actions()) EXPECT_FALSE(item->isChecked());
    }

    std::vector<Value> posted;
    // The observer collects each announced object while triggering. It is removed afterwards, so
    // no later notification reaches the lambda's captured references.
    NotificationCenter::defaultCenter().addObserver(this, "ZTUpdateRating",
                                                    [&](const Notification& n) { posted.push_back(n.object); });
    items[5]->trigger();  // "Unrated"
    items[1]->trigger();  // four stars
    NotificationCenter::defaultCenter().removeObserver(this);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].toInt(), 0);
    EXPECT_EQ(posted[1].toInt(), 4);
    // The chosen rating is stored as an integer, not as the double that the cases above used.
    EXPECT_TRUE(record.value("Rating").isInteger());
    EXPECT_EQ(record.value("Rating").toInt(), 4);
}

// The overlay toggles change their buttons' pictures and the movie view; a transport
// action turns the information off; set poster writes the current picture.
TEST_F(ProjectAdjustPanelTest, TogglesAndPoster) {
    const QString poster = home.file("Holiday.mqprj/Holiday.jpg");
    QDir().mkpath(home.file("Holiday.mqprj"));
    // ThumbPath uses the tilde form of the same file that poster names under the test home.
    Value record = Value::dict({{"ThumbPath", "~/Holiday.mqprj/Holiday.jpg"}});
    Button fullScreenSubtitle;
    ProjectPreviewTools tools({[&] { return record; }, [&] { return view; }});
    // Passing the full-screen button makes its picture follow each subtitle toggle too.
    tools.setupButtons(&strip, &fullScreenSubtitle);
    open();

    strip.showSubtitleButton()->click();
    EXPECT_EQ(strip.showSubtitleButton()->image().name(), QStringLiteral("30-25_subtitle_p"));
    EXPECT_EQ(fullScreenSubtitle.image().name(), QStringLiteral("blk_remote_subtitle_p"));
    // A second click toggles back, restoring both plain pictures.
    strip.showSubtitleButton()->click();
    EXPECT_EQ(strip.showSubtitleButton()->image().name(), QStringLiteral("30-25_subtitle"));
    EXPECT_EQ(fullScreenSubtitle.image().name(), QStringLiteral("blk_remote_subtitle"));

    strip.showInfoButton()->click();
    EXPECT_EQ(strip.showInfoButton()->state(), 1);
    EXPECT_EQ(strip.showInfoButton()->image().name(), QStringLiteral("30-25_info_p"));
    // The same call a transport action uses, which clears both the button's state and its picture.
    tools.turnOffInfoButton();
    EXPECT_EQ(strip.showInfoButton()->state(), 0);
    EXPECT_EQ(strip.showInfoButton()->image().name(), QStringLiteral("30-25_info"));

    int posters = 0;
    NotificationCenter::defaultCenter().addObserver(this, "ZTUpdatePosterImage", [&](const Notification&) { ++posters; });
    strip.posterButton()->click();
    // The picture is decoded off the GUI thread; the poster is announced once written.
    EXPECT_TRUE(waitUntil([&] { return posters > 0; }));
    // Waiting for the grab to end keeps picture work from outliving the test.
    EXPECT_TRUE(waitUntil([&] { return !view->isGrabbingPicture(); }));
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(posters, 1);
    QImageReader reader(poster);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    // The poster keeps the view's 320 by 240 size.
    EXPECT_EQ(reader.size(), QSize(320, 240));
    // Without a record nothing is written.
    record = Value();
    // With the record replaced by an empty value, the action returns false and writes nothing.
    EXPECT_FALSE(tools.makeSnapshotAction());
}

}  // namespace
