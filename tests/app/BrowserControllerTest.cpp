#include "app/BrowserController.h"
#include "app/content/ItemsDataSource.h"
#include "library/BrowserDataSource.h"
#include "platform/NotificationCenter.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "controls/ZTMButton.h"
#include "views/ZTTransparentWindow.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTNotifications.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

TEST(BrowserController, FirstShowingOfTheWindowAsksForTheCodecGuideOnce) {
    TempHome home;
    // The guide itself stays away: this test only counts the requests.
    UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
    int requests = 0;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    int token = center.addObserver(&requests, ZTNotification::ShowGuide, [&](const Notification&) { ++requests; });
    BrowserController* browser = BrowserController::defaultController();
    ASSERT_NE(browser->codecGuide(), nullptr);
    browser->showWindow();
    browser->showWindow();
    EXPECT_TRUE(browser->window()->isVisible());
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(browser->codecGuide()->isPending());
    browser->window()->hide();
    center.removeObserver(token);
    BrowserController::releaseDefaultController();
}

// The guide's window is one of the main window's, as the other dialogs: it stays with
// the main window instead of floating free, and goes with it.
TEST(BrowserController, CodecGuideWindowBelongsToTheMainWindow) {
    TempHome home;
    UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, true);
    BrowserController* browser = BrowserController::defaultController();
    ZTCodecGuide* guide = browser->codecGuide();
    ASSERT_NE(guide, nullptr);
    guide->setShowDelay(60'000);  // the modal run itself is not wanted here
    browser->showWindow();
    ASSERT_TRUE(guide->isPending());
    QWidget* window = guide->guideWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), browser->window());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowType(), Qt::Dialog);
    window->winId();
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), browser->window()->windowHandle());
    // The main window goes before the guide and takes the guide's window with it; the
    // guide going afterwards does not touch that window again.
    QPointer<QWidget> guideWindow(window);
    BrowserController::releaseDefaultController();
    EXPECT_TRUE(guideWindow.isNull());
}

// Shown, the main window has the keyboard at once, its movies (grid) holding it so Space
// and the arrows reach them; after the first-start guide has had it, it comes back.
TEST(BrowserController, TheMainWindowTakesTheKeyboardAtStartAndAfterTheGuide) {
    TempHome home;
    UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, true);
    BrowserController* browser = BrowserController::defaultController();
    ZTCodecGuide* guide = browser->codecGuide();
    ASSERT_NE(guide, nullptr);
    guide->setShowDelay(60'000);
    browser->showWindow();
    // A project from the start: an empty library gets its first project a moment after
    // the window shows, with its name open for editing, and that edit keeps the keyboard
    // whenever it comes (on a busy machine, while the guide is up).
    ASSERT_TRUE(browser->dataSource()->addRootItem(NodeType::Project).isDict());
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser->window()));
    QWidget* items = browser->itemsDataSource()->imageBrowserView();
    EXPECT_EQ(QApplication::focusWidget(), items);

    // The guide takes the keyboard while it runs; Continue gives it back.
    bool wasModal = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!guide->guideWindow()->isRunningModal()) return;
        poll.stop();
        wasModal = true;
        guide->continueButton()->click();
    });
    poll.start(5);
    QTimer::singleShot(0, guide, [guide] { guide->showGuideWindowAsModal(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guide->isPending(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == browser->window(); }, 20000));
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(QApplication::focusWidget(), items);
    BrowserController::releaseDefaultController();
}
