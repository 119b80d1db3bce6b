/*
 * Exercises ZTQTMovieView's full-screen mode while the view sits in a window's layout beside
 * another widget. The fixture wires in an info layer, a full-screen control panel, full-screen and
 * window time-code views and sliders, and a delegate that counts toggle and volume requests. It
 * then loads an MP4 fixture and waits for both the movie and its frame index. Entering full screen
 * turns the view into its own window, hides the host window, places and shows the panel, starts
 * the mouse and prevent-sleep timers and posts ZTUpdateFullScreen with true; leaving undoes each
 * of these and posts false. Further tests cover which keys the view takes in and out of full
 * screen, hiding the panel and pointer, dragging the panel, and ZTTimeArrangeView's layout when
 * the strip is narrow.
 */
#include "platform/player/MoviePlayer.h"
#include "tests/support/MovieFixtures.h"
#include "platform/NotificationCenter.h"
#include "tests/platform_player/PlayerTestSupport.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "player/ZTInfoViewLayer.h"
#include "player/ZTProMovieSliderView.h"
#include "controls/ZTProTimeCodeView.h"
#include "player/ZTQTMovieView.h"
#include "player/ZTTimeArrangeView.h"
#include "tests/support/MainThreadCheck.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace PlayerTestSupport;

namespace {
struct Recorder : ZTQTMovieViewDelegate {
    int toggles = 0, volumeUp = 0, volumeDown = 0;
    void toggleFullScreenMode(ZTQTMovieView*) override { ++toggles; }
    void volumeUpDidUpdate(ZTQTMovieView*) override { ++volumeUp; }
    void volumeDownDidUpdate(ZTQTMovieView*) override { ++volumeDown; }
};

// A window holding the movie view in a layout, the way the panes place it.
class FullScreenTest : public ::testing::Test {
protected:
    // Every player in this suite plays to the null audio output, so no sound device is needed.
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }

    void SetUp() override {
        // A seek time of 1 makes the plain arrow keys jump by one second, one time scale's worth
        // of value.
        UserDefaults::standard().setInteger(QStringLiteral("MOVIEDEFAULTSEEKTIME"), 1);
        auto* layout = new QVBoxLayout(&window);
        // A sibling comes before the view in the layout, and leaving full screen must put the view
        // back into that layout.
        layout->addWidget(new QWidget);
        view = new ZTQTMovieView;
        layout->addWidget(view);
        info = new ZTInfoViewLayer;
        view->setInfoView(info);
        panel = new QWidget;
        // Entering full screen centres this 300 x 60 panel horizontally and puts its bottom edge
        // 200 above the screen's bottom.
        panel->resize(300, 60);
        view->setFullScreenControlView(panel);
        view->setFullScreenTimeCodeView(&fsTime);
        view->setFullScreenTotalTimeCodeView(&fsTotal);
        view->setFullScreenSliderView(&fsSlider);
        view->setTimeCodeView(&time);
        view->setScrubbingSlider(&slider);
        view->setDelegate(&delegate);
        window.resize(500, 400);
        window.show();
        MainThreadCheck::directly([&] { view->setCurrentMovie(MovieFixtures::mp4Movie()); });
        // The frame-stepping tests need both the loaded movie and its frame index.
        ASSERT_TRUE(waitUntil([&] { return view->isMovieLoaded() && view->hasFrameIndex(); }));
        observer = NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("ZTUpdateFullScreen"), [this](const Notification& n) { posted.push_back(n.object.toBool()); });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        // Waits for any pending seek to finish before the view is torn down.
        if (view->currentMovie()) waitUntil([&] { return !view->currentMovie()->isBusy(); });
    }
    bool key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent ev(QEvent::KeyPress, k, mods);
        // Starting unaccepted lets the return value show whether the view took the key.
        ev.setAccepted(false);
        QCoreApplication::sendEvent(view, &ev);
        return ev.isAccepted();
    }
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButtons buttons = Qt::LeftButton) {
        // The triggering button is none only for a move with no buttons held.
        QMouseEvent ev(type, p, view->mapToGlobal(p), type == QEvent::MouseMove && buttons == Qt::NoButton ? Qt::NoButton : Qt::LeftButton,
                       buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &ev);
    }

    TempHome home;
    QWidget window;
    ZTQTMovieView* view = nullptr;
    ZTInfoViewLayer* info = nullptr;
    QWidget* panel = nullptr;
    ZTProTimeCodeView fsTime, fsTotal, time;
    ZTProMovieSliderView fsSlider, slider;
    Recorder delegate;
    std::vector<bool> posted;
    int observer = 0;
};
}

TEST_F(FullScreenTest, EnteringAndLeavingMoveTheViewAndItsControls) {
    // A value equal to the time scale is one second into the movie.
    view->moveToPlayedFrame(view->currentQTTime().scale);  // one second in
    view->enterFullScreenAction();
    ASSERT_TRUE(view->isInFullScreenMode());
    EXPECT_TRUE(view->isWindow());
    EXPECT_TRUE(window.isHidden());
    const QSize screen = view->screen()->geometry().size();
    EXPECT_FALSE(panel->isHidden());
    // screen.width / 2 - 150 centres the 300-wide panel, and screen.height - 200 - 60 puts its
    // 60-high bottom edge 200 above the screen's edge.
    EXPECT_EQ(panel->pos(), QPoint(screen.width() / 2 - 150, screen.height() - 200 - 60));
    EXPECT_EQ(fsTime.currentTimeString(), QStringLiteral("00:00:01"));
    // The total view shows the time left as a negative value, 2 s here.
    EXPECT_EQ(fsTotal.currentTimeString(), QStringLiteral("-00:00:02"));
    EXPECT_EQ(fsSlider.doubleValue(), double(view->currentQTTime().scale));
    EXPECT_TRUE(view->isMouseTimerActive());
    EXPECT_TRUE(view->isPreventSleepTimerActive());
    EXPECT_EQ(info->fontSize(), 24.0);
    EXPECT_EQ(posted, std::vector<bool>{true});

    // The clock now drives the full-screen displays only.
    view->jumpToNextFrameAction();
    EXPECT_EQ(fsTime.currentTimeString(), QStringLiteral("00:00:02"));
    // While in full screen, the window's time view keeps its last value.
    EXPECT_EQ(time.currentTimeString(), QStringLiteral("00:00:01:00"));  // as it was before

    view->exitFullScreenAction();
    EXPECT_FALSE(view->isInFullScreenMode());
    EXPECT_EQ(view->parentWidget(), &window);
    EXPECT_GE(window.layout()->indexOf(view), 0);
    EXPECT_FALSE(window.isHidden());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(view->isMouseTimerActive());
    EXPECT_FALSE(view->isPreventSleepTimerActive());
    EXPECT_EQ(info->fontSize(), 13.0);
    // On exit, the window's time view catches up to the current position.
    EXPECT_EQ(time.currentTimeString(), QStringLiteral("00:00:02:00"));
    EXPECT_EQ(posted, (std::vector<bool>{true, false}));
    // Leaving again does nothing.
    view->exitFullScreenAction();
    // A second exit posts nothing more.
    EXPECT_EQ(posted.size(), 2u);
}

TEST_F(FullScreenTest, KeysActInFullScreenOnly) {
    // Outside full screen only F is taken; the arrows and Escape go on to the window.
    EXPECT_FALSE(key(Qt::Key_Escape));
    EXPECT_FALSE(key(Qt::Key_Right));
    EXPECT_FALSE(key(Qt::Key_Up, Qt::ControlModifier));
    // The refused arrow key did not move the movie.
    EXPECT_EQ(view->currentTime().value, 0);
    // F with Shift and Control held is taken and enters full screen.
    EXPECT_TRUE(key(Qt::Key_F, Qt::ShiftModifier | Qt::ControlModifier));
    ASSERT_TRUE(view->isInFullScreenMode());

    const int32_t scale = view->currentQTTime().scale;
    // The time value of one frame at the movie's scale, the size of a Control-arrow step.
    const int64_t frame = view->timeWithFrame(1);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int64_t time;  // expected afterwards
        int up, down;
    };
    // The rows run in order on one movie, so each expected time builds on the row before: 1 s, 2
    // s, back to 1 s, one frame past 1 s, then 1 s again. Control-Up and Control-Down leave the
    // time alone, and their volume counts add up across rows.
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, scale, 0, 0},                       // jump forward by the seek time
        {Qt::Key_Right, Qt::ShiftModifier, 2 * int64_t(scale), 0, 0},       // Shift is not looked at
        {Qt::Key_Left, Qt::NoModifier, scale, 0, 0},                        // jump back
        {Qt::Key_Right, Qt::ControlModifier, scale + frame, 0, 0},          // step forward
        {Qt::Key_Left, Qt::ControlModifier, scale, 0, 0},                   // step back
        {Qt::Key_Up, Qt::ControlModifier, scale, 1, 0},
        {Qt::Key_Down, Qt::ControlModifier, scale, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(key(c.key, c.mods)) << c.key;
        EXPECT_EQ(view->currentTime().value, c.time) << c.key;
        EXPECT_EQ(delegate.volumeUp, c.up);
        EXPECT_EQ(delegate.volumeDown, c.down);
        // Each seek is allowed to finish before the next key, so the next row starts from a
        // settled position.
        waitUntil([&] { return !view->currentMovie()->isBusy(); });
    }
    // Other modifier mixes are not the view's.
    EXPECT_FALSE(key(Qt::Key_Right, Qt::AltModifier));
    EXPECT_FALSE(key(Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier));
    // Without a delegate Command-Up is still taken.
    view->setDelegate(nullptr);
    EXPECT_TRUE(key(Qt::Key_Up, Qt::ControlModifier));
    view->setDelegate(&delegate);

    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(view->isInFullScreenMode());
    // Plain F toggles full screen on, and again off.
    EXPECT_TRUE(key(Qt::Key_F));
    EXPECT_TRUE(view->isInFullScreenMode());
    EXPECT_TRUE(key(Qt::Key_F));
    EXPECT_FALSE(view->isInFullScreenMode());
}

TEST_F(FullScreenTest, MouseShowsHidesAndDragsThePanel) {
    // In the window a double click asks the delegate to toggle full screen.
    mouse(QEvent::MouseButtonDblClick, QPointF(50, 50));
    mouse(QEvent::MouseButtonRelease, QPointF(50, 50), Qt::NoButton);
    // The Recorder only counts the request, so the view stays in its window.
    EXPECT_EQ(delegate.toggles, 1);

    view->enterFullScreenAction();
    ASSERT_TRUE(view->isInFullScreenMode());
    // The timer hides the panel and the pointer, unless the button is down.
    mouse(QEvent::MouseButtonPress, QPointF(10, 10));
    // checkMouseTimer runs one tick of the hide timer by hand.
    view->checkMouseTimer();
    EXPECT_FALSE(panel->isHidden());
    mouse(QEvent::MouseButtonRelease, QPointF(10, 10), Qt::NoButton);
    view->checkMouseTimer();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(view->cursor().shape(), Qt::BlankCursor);
    // Moving the mouse brings both back.
    mouse(QEvent::MouseMove, QPointF(20, 20), Qt::NoButton);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);

    // A press on the panel drags it along.
    const QPoint start = panel->pos();
    mouse(QEvent::MouseButtonPress, QPointF(start + QPoint(10, 10)));
    mouse(QEvent::MouseMove, QPointF(start + QPoint(40, -20)));
    mouse(QEvent::MouseButtonRelease, QPointF(start + QPoint(40, -20)), Qt::NoButton);
    // The panel moves by the pointer's travel since the press: (40, -20) - (10, 10) = (30, -30).
    EXPECT_EQ(panel->pos(), start + QPoint(30, -30));
    // A drag that began off the panel leaves it alone.
    mouse(QEvent::MouseButtonPress, QPointF(5, 5));
    mouse(QEvent::MouseMove, QPointF(100, 100));
    mouse(QEvent::MouseButtonRelease, QPointF(100, 100), Qt::NoButton);
    EXPECT_EQ(panel->pos(), start + QPoint(30, -30));

    // A double click in full screen shows a hidden panel and asks to toggle.
    view->checkMouseTimer();
    ASSERT_TRUE(panel->isHidden());
    mouse(QEvent::MouseButtonDblClick, QPointF(50, 50));
    mouse(QEvent::MouseButtonRelease, QPointF(50, 50), Qt::NoButton);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(delegate.toggles, 2);
    view->exitFullScreenAction();
    // Entering again places the panel afresh.
    view->enterFullScreenAction();
    // Entering again puts the panel back at its computed place, dropping the earlier drag.
    EXPECT_EQ(panel->pos(), start);
    view->exitFullScreenAction();
}

TEST_F(FullScreenTest, PlayRestartsTheHideTimerAndMessagesDisappear) {
    view->enterFullScreenAction();
    view->playAction();
    EXPECT_TRUE(view->isMouseTimerActive());
    EXPECT_EQ(info->string(), QStringLiteral("Play"));
    // Within 3000 ms the "Play" message must give way to a single space.
    ASSERT_TRUE(waitUntil([&] { return info->string() == QStringLiteral(" "); }, 3000));
    view->stopAction();
    view->exitFullScreenAction();
}

// At 181 wide, the time widget sits 5 from the strip's right and bottom edges and the slider
// starts at x 80; at 180 both are hidden, and widening the strip shows them again.
TEST(TimeArrangeView, HidesItsTimeAndSliderWhenTooNarrow) {
    ZTTimeArrangeView strip;
    auto* time = new QWidget(&strip);
    time->resize(70, 16);
    auto* slider = new QWidget(&strip);
    slider->resize(10, 12);
    strip.show();
    strip.resize(181, 30);
    EXPECT_FALSE(time->isHidden());
    EXPECT_EQ(time->geometry(), QRect(181 - 75, 30 - 5 - 16, 70, 16));
    // The slider is the strip's width less 80 on each side: 181 - 160 = 21 here and 400 - 160 =
    // 240 below, with its bottom 5 above the strip's, at y 30 - 5 - 12 = 13.
    EXPECT_EQ(slider->geometry(), QRect(80, 30 - 5 - 12, 21, 12));
    strip.resize(180, 30);
    EXPECT_TRUE(time->isHidden());
    EXPECT_TRUE(slider->isHidden());
    strip.resize(400, 30);
    EXPECT_FALSE(time->isHidden());
    EXPECT_FALSE(slider->isHidden());
    EXPECT_EQ(slider->geometry(), QRect(80, 13, 240, 12));
}
