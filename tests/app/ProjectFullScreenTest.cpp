// Full screen from the project pane, as the user reaches it (Control ▸ Enter Full
// Screen): the floating panel shows where the movie stands (the current and remaining
// times around a position slider that follows it) on a dark plate that reads over any
// picture, and the volume sliders show their track, not a lone knob.
#include "tests/app/ProjectPaneFixture.h"

#include "tests/support/MovieFixtures.h"
#include "project/MovieProjectViewController.h"
#include "controls/Slider.h"
#include "player/ZTProMovieSliderView.h"
#include "controls/ZTProTimeCodeView.h"
#include "player/ZTQTMovieView.h"
#include "player/ZTTransportButton.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace {
// Pixels of a widget's own drawing that stand out from the ground behind it, in a band
// across its middle that leaves the knob out.
int trackInk(QWidget* slider) {
    const QImage img = slider->grab().toImage();
    const int y = img.height() / 2;
    const QRgb ground = slider->parentWidget()->grab().toImage().pixel(slider->geometry().left() + 1, slider->geometry().top() + 1);
    int ink = 0;
    for (int x = 0; x < img.width() / 2; ++x)
        for (int dy = -2; dy <= 2; ++dy)
            ink += std::abs(qGray(img.pixel(x, y + dy)) - qGray(ground)) > 30;
    return ink;
}
}  // namespace

TEST_F(ProjectPaneTest, FullScreenShowsTheTimesAndPositionOnADarkPanel) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    ZTQTMovieView* view = c->movieView();
    if (view->isPlaying()) controlItem("PlayAndPauseWithShortCut")->trigger();
    ASSERT_TRUE(waitFor([view] { return !view->isPlaying(); }));
    // The window's volume slider: its knob near the right end, the track shows left of it.
    c->mMovieVolumeSlider->setDoubleValue(0.9);
    EXPECT_GT(trackInk(c->mMovieVolumeSlider), 10) << "the window's volume slider draws its track";
    // The volume picture beside it stands out from the dark strip.
    auto* volumePicture = c->playControlView()->findChild<QLabel*>(QStringLiteral("mVolumeImageView"));
    ASSERT_NE(volumePicture, nullptr);
    {
        const QImage strip = c->playControlView()->grab().toImage();
        const QRect r = volumePicture->geometry();
        const int ground = qGray(strip.pixel(r.left() - 2, r.center().y()));
        int strongest = 0;
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y) strongest = std::max(strongest, std::abs(qGray(strip.pixel(x, y)) - ground));
        EXPECT_GT(strongest, 100) << "the volume picture against a ground of grey " << ground;
    }
    ASSERT_TRUE(waitMove(view, [&] { view->moveToPlayedFrame(view->currentQTTime().scale); }));  // one second in

    QWidget* window = view->window();
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    const QRect before(view->mapTo(window, QPoint(0, 0)), view->size());
    controlItem("EnterFullScreen")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(view->isInFullScreenMode());
    QWidget* panel = view->fullScreenControlView();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isHidden());
    auto* time = panel->findChild<ZTProTimeCodeView*>(QStringLiteral("mFullScreenTimeCodeView"));
    auto* total = panel->findChild<ZTProTimeCodeView*>(QStringLiteral("mFullScreenTotalTimeCodeView"));
    auto* slider = panel->findChild<ZTProMovieSliderView*>(QStringLiteral("mFullScreenSliderView"));
    ASSERT_TRUE(time && total && slider);
    EXPECT_EQ(time->currentTimeString(), QStringLiteral("00:00:01"));
    EXPECT_TRUE(total->currentTimeString().startsWith(QLatin1Char('-'))) << total->currentTimeString().toStdString();
    EXPECT_EQ(slider->doubleValue(), double(view->currentQTTime().scale));
    EXPECT_EQ(slider->delegate(), view);
    // Each display shows whole, inside the panel, and the slider lies between the two times.
    for (ZTProTimeCodeView* t : {time, total}) {
        EXPECT_TRUE(t->isVisible());
        EXPECT_GE(t->width(), t->minimumSizeHint().width()) << t->objectName().toStdString();
        const QRect inPanel(t->mapTo(panel, QPoint(0, 0)), t->size());
        EXPECT_TRUE(panel->rect().contains(inPanel)) << t->objectName().toStdString();
    }
    const QRect s(slider->mapTo(panel, QPoint(0, 0)), slider->size());
    EXPECT_GE(s.left(), time->mapTo(panel, QPoint(time->width(), 0)).x());
    EXPECT_LE(s.right(), total->mapTo(panel, QPoint(0, 0)).x());
    // The clock moves the panel's displays.
    ASSERT_TRUE(waitMove(view, [&] { view->moveToPlayedFrame(2 * view->currentQTTime().scale); }));
    QApplication::processEvents();
    EXPECT_EQ(time->currentTimeString(), QStringLiteral("00:00:02"));
    EXPECT_EQ(slider->doubleValue(), double(2 * view->currentQTTime().scale));
    // A dark plate behind the panel's controls, dark even over a light picture (the
    // grab puts it on a light ground).
    const QImage plate = panel->grab().toImage();
    EXPECT_LT(qGray(plate.pixel(plate.width() / 2, plate.height() - 3)), 80);
    EXPECT_GT(trackInk(c->mFullScreenVolumeSlider), 10) << "the panel's volume slider draws its track";

    controlItem("EnterFullScreen")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(view->isInFullScreenMode());
    // Back in the window the movie takes its place in the pane again and follows the
    // window's size, above the strip; the window is the active one again.
    QApplication::processEvents();
    EXPECT_TRUE(window->isActiveWindow());
    EXPECT_EQ(QRect(view->mapTo(window, QPoint(0, 0)), view->size()), before);
    window->resize(window->width() + 100, window->height() + 40);
    QApplication::processEvents();
    EXPECT_EQ(view->width(), before.width() + 100);
    EXPECT_EQ(view->height(), before.height() + 40);
    EXPECT_LE(view->mapTo(window, QPoint(0, view->height())).y(), c->playControlView()->mapTo(window, QPoint(0, 0)).y());
    // Its strip shows all its controls again.
    for (QWidget* w : std::initializer_list<QWidget*>{c->mPlayButton.data(), c->mGotoBeginBtn.data(),
                                                       c->mMovieVolumeSlider.data(), c->mFullScreenBtn.data()})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_TRUE(c->playControlView()->isVisible());
}
