#include "BrowserController.h"
#include "NotificationCenter.h"
#include "TempHome.h"
#include "UserDefaults.h"
#include "ZTCodecGuide.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(BrowserController, FirstShowingOfTheWindowAsksForTheCodecGuideOnce) {
    TempHome home;
    // The guide itself stays away: this test only counts the requests.
    UserDefaults::standard().setBool(QString::fromLatin1(ZTShowGuideKey), false);
    int requests = 0;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    int token = center.addObserver(&requests, QString::fromLatin1(ZTSHOWGUIDENOTIFICATION), [&](const Notification&) { ++requests; });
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
