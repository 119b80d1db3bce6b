// The program's windows wear their own frame: reached from the main window the way a
// user reaches them, each has the title strip and its buttons, and the buttons act.
#include "app/AppWindows.h"
#include "tests/app/BrowserWindowsFixture.h"
#include "app/browsers/MediaBrowser.h"
#include "app/preferences/PreferenceController.h"
#include "views/ZTProToolbar.h"
#include "controls/ZTProWindowButton.h"
#include "controls/ZTRolloverButton.h"
#include "views/ZTWindowFrame.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

namespace {
class WindowFramesTest : public BrowserWindowsFixture {};

QAction* actionNamed(QMenu* menu, const char* key) {
    for (QAction* a : menu->actions())
        if (a->text() == ZTLocalizedString(key)) return a;
    return nullptr;
}
}  // namespace

TEST_F(WindowFramesTest, MainWindowWearsTheFrameAndItsButtonsAct) {
    start();
    auto* window = qobject_cast<QMainWindow*>(app->browser()->window());
    ASSERT_NE(window, nullptr);
    ZTWindowFrame* frame = ZTWindowFrame::of(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->style(), ZTWindowFrame::WindowStyle);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // The strip across the top, the menus and the toolbar under it.
    EXPECT_EQ(frame->titleBar()->geometry(), QRect(0, 0, window->width(), ZTWindowFrame::kTitleHeight));
    EXPECT_TRUE(frame->titleBar()->isVisible());
    const QWidget* strip = app->browser()->toolbarView();
    EXPECT_GE(strip->mapTo(window, QPoint(0, 0)).y(), ZTWindowFrame::kTitleHeight);
    if (window->menuBar()->isVisible()) EXPECT_GE(window->menuBar()->geometry().top(), ZTWindowFrame::kTitleHeight);
    for (auto b : {ZTWindowFrame::CloseButton, ZTWindowFrame::MinimizeButton, ZTWindowFrame::ZoomButton}) {
        EXPECT_TRUE(frame->button(b)->isVisible());
        EXPECT_FALSE(frame->button(b)->normalImage().isNull());
    }

    // The toolbar toggle hides the toolbar strip and brings it back.
    ASSERT_NE(frame->toolbarButton(), nullptr);
    ASSERT_TRUE(strip->isVisible());
    QTest::mouseClick(frame->toolbarButton(), Qt::LeftButton);
    EXPECT_FALSE(strip->isVisible());
    QTest::mouseClick(frame->toolbarButton(), Qt::LeftButton);
    EXPECT_TRUE(strip->isVisible());

    // Zoom and back; the close button asks for the orderly quit, and the window stays.
    QTest::mouseClick(frame->button(ZTWindowFrame::ZoomButton), Qt::LeftButton);
    EXPECT_TRUE(window->isMaximized());
    QTest::mouseClick(frame->button(ZTWindowFrame::ZoomButton), Qt::LeftButton);
    EXPECT_FALSE(window->isMaximized());
    int quits = 0;
    app->browser()->hooks().quit = [&] { ++quits; };
    QTest::mouseClick(frame->button(ZTWindowFrame::CloseButton), Qt::LeftButton);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(window->isVisible());

    // A drag on the title asks the window system to move the window.
    std::vector<QWindow*> moves;
    ZTWindowFrame::setSystemRequests({[&](QWindow* w) {
                                          moves.push_back(w);
                                          return true;
                                      },
                                      {}});
    QTest::mousePress(frame->titleBar(), Qt::LeftButton, {}, QPoint(300, 10));
    QTest::mouseMove(frame->titleBar(), QPoint(340, 12));
    QTest::mouseRelease(frame->titleBar(), Qt::LeftButton, {}, QPoint(340, 12));
    ZTWindowFrame::setSystemRequests(ZTWindowFrame::platformRequests());
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], window->windowHandle());
}

TEST_F(WindowFramesTest, SecondaryWindowsWearTheirFrames) {
    start();
    // Preferences, from the application menu.
    QAction* prefs = actionNamed(app->browser()->menuNamed(QStringLiteral("AppName")), "PreferencesMenu");
    ASSERT_NE(prefs, nullptr);
    prefs->trigger();
    PreferenceController* preferences = PreferenceController::sharedInstance();
    ASSERT_NE(preferences, nullptr);
    ZTWindowFrame* pf = ZTWindowFrame::of(preferences);
    ASSERT_NE(pf, nullptr);
    EXPECT_EQ(pf->style(), ZTWindowFrame::WindowStyle);
    EXPECT_TRUE(preferences->isVisible());

    // The media browser, from the Window menu; its close button closes it.
    QAction* media = windowMenuItem("MediaBrowser");
    ASSERT_NE(media, nullptr);
    media->trigger();
    MediaBrowser* browser = MediaBrowser::existingController();
    ASSERT_NE(browser, nullptr);
    ZTWindowFrame* mf = ZTWindowFrame::of(browser);
    ASSERT_NE(mf, nullptr);
    ASSERT_TRUE(browser->isVisible());
    QTest::mouseClick(mf->button(ZTWindowFrame::CloseButton), Qt::LeftButton);
    EXPECT_FALSE(browser->isVisible());

    // The conversion panel, from the tools menu: the panel frame, 11-point buttons.
    QAction* batch = actionNamed(app->browser()->toolsMenu(), "ShowHideBatch");
    ASSERT_NE(batch, nullptr);
    batch->trigger();
    ConversionPanel* panel = app->conversionPanel();
    ASSERT_NE(panel, nullptr);
    ZTWindowFrame* cf = ZTWindowFrame::of(panel);
    ASSERT_NE(cf, nullptr);
    EXPECT_EQ(cf->style(), ZTWindowFrame::PanelStyle);
    EXPECT_EQ(cf->button(ZTWindowFrame::CloseButton)->size(), QSize(11, 11));
    EXPECT_EQ(cf->titleBar()->width(), panel->width());
}
