/*
 * Checks the preferences window that the main window's menu opens. Asking again returns the same
 * window. Its tab strip holds the General, Metadata and Subtitle pages and starts on General. A
 * press on the strip marks a tab at once, a drag is held within the tabs, and the page changes
 * only on release. The window then fits the new page and keeps its top edge. The pressed tab's
 * icon is drawn darker. Closing the window posts each watched notification once, and the next
 * opening is a new window. Each test starts from a fresh default controller over the default
 * library and records the names of the watched notifications in `posted`.
 */
#include "app/BrowserController.h"
#include "app/preferences/GeneralController.h"
#include "app/preferences/MetaDataController.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "app/preferences/PreferenceController.h"
#include "app/preferences/PrefsTabView.h"
#include "app/preferences/SubtitlePrefsController.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"
#include "views/ZTWindowFrame.h"
#include "utilities/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// The main window as start-up builds it, and the preferences window opened from its menu.
class PreferencesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Releases any earlier controller, so defaultController() builds a new one over the
        // library file written next.
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        Plist::writeFile(ZTCurrentWorkingPath(), ZTDefaultXML());
        browser = BrowserController::defaultController();
        // Asks for the window, so it exists before a test looks up its menu bar.
        browser->window();
        NotificationCenter& center = NotificationCenter::defaultCenter();
        // Each watched name is appended to `posted` when it is posted. TearDown removes the
        // observers by this fixture's pointer.
        for (const char* name : {ZTNotification::UpdateKeyWindow, ZTNotification::UpdateSubtitleAttribute})
            center.addObserver(this, QString::fromLatin1(name), [this](const Notification& n) { posted << n.name; });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        BrowserController::releaseDefaultController();
    }
    // Triggers every menu-bar action named PreferencesMenu, then returns whatever window the
    // browser holds, or null if nothing opened one.
    PreferenceController* openFromMenu() {
        for (QAction* a : static_cast<QMainWindow*>(browser->window())->menuBar()->findChildren<QAction*>())
            if (a->objectName() == "PreferencesMenu") a->trigger();
        return browser->preferencesWindow();
    }
    // Sends the event synchronously at (x, 20) in the widget's coordinates. Press and release
    // carry LeftButton as the changing button, moves carry none, and `buttons` gives the buttons
    // held.
    static void mouse(QWidget* w, QEvent::Type type, double x, Qt::MouseButtons buttons) {
        const QPointF p(x, 20);
        QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    TempHome home;
    BrowserController* browser = nullptr;
    QStringList posted;
};

}  // namespace

TEST_F(PreferencesWindowTest, OneWindowWithItsTabsOpeningOnGeneral) {
    PreferenceController* prefs = openFromMenu();
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(prefs->isVisible());
    EXPECT_EQ(prefs->windowTitle(), ZTLocalizedString("Preferences"));
    EXPECT_EQ(openFromMenu(), prefs);  // asked again: the same window
    PrefsTabView* tabs = prefs->tabView();
    ASSERT_GE(tabs->tabCount(), 3);
    EXPECT_EQ(tabs->page(0), prefs->generalPage());
    EXPECT_EQ(tabs->page(1), prefs->metaDataPage());
    EXPECT_EQ(tabs->page(2), prefs->subtitlePage());
    EXPECT_EQ(tabs->selectedTab(), 0);
    EXPECT_EQ(tabs->currentPage(), prefs->generalPage());
    EXPECT_TRUE(prefs->generalPage()->isVisible());
    // The strip has a fixed height and spans the whole window.
    EXPECT_EQ(tabs->height(), PrefsTabView::kTabHeight);
    EXPECT_EQ(tabs->width(), prefs->width());
}

TEST_F(PreferencesWindowTest, PressDragAndReleaseOnTheStrip) {
    PreferenceController* prefs = openFromMenu();
    PrefsTabView* tabs = prefs->tabView();
    const int top = prefs->geometry().top();
    // The width of one tab, e.g. 400 * 0.25 = 100, so x = 150 lands in the middle of tab 1.
    double tw = tabs->width() * PrefsTabView::kTabFraction;
    const int last = tabs->tabCount() - 1;

    // Pressed on the metadata tab: marked at once, drawn pressed, page not yet changed.
    mouse(tabs, QEvent::MouseButtonPress, tw * 1.5, Qt::LeftButton);
    EXPECT_EQ(tabs->selectedTab(), 1);
    EXPECT_TRUE(tabs->isDragging());
    EXPECT_EQ(tabs->currentPage(), prefs->generalPage());
    // Dragged past the right edge: held on the last tab.
    mouse(tabs, QEvent::MouseMove, tabs->width() + 50.0, Qt::LeftButton);
    EXPECT_EQ(tabs->selectedTab(), last);
    mouse(tabs, QEvent::MouseMove, -30.0, Qt::LeftButton);
    EXPECT_EQ(tabs->selectedTab(), 0);
    // Here x = width - 1 lies beyond the tabs, where tabIndexAt gives -1, but during a drag it
    // still holds the last tab, so the release shows the last page.
    mouse(tabs, QEvent::MouseMove, tabs->width() - 1.0, Qt::LeftButton);
    mouse(tabs, QEvent::MouseButtonRelease, tabs->width() - 1.0, Qt::NoButton);
    EXPECT_FALSE(tabs->isDragging());
    EXPECT_EQ(tabs->currentPage(), tabs->page(last));
    EXPECT_FALSE(prefs->generalPage()->isVisible());
    // The window fits the page below the strip, its top edge where it was.
    EXPECT_EQ(prefs->height(), ZTWindowFrame::kTitleHeight + tabs->page(last)->height() + PrefsTabView::kTabHeight);
    EXPECT_EQ(tabs->geometry().top(), ZTWindowFrame::kTitleHeight);
    EXPECT_EQ(prefs->width(), tabs->page(last)->width());
    EXPECT_EQ(prefs->geometry().top(), top);

    // Left of the strip's tabs nothing is picked; right of the last tab neither.
    tw = tabs->width() * PrefsTabView::kTabFraction;
    // With tw = 100 and three tabs: -1 → -1, 0 → 0, 99.5 → 0, 100 → 1, 250 → 2, 301 → -1.
    struct Case { double x; int index; } cases[] = {
        {-1.0, -1}, {0.0, 0}, {tw - 0.5, 0}, {tw, 1}, {tw * 2.5, 2}, {tw * tabs->tabCount() + 1.0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(tabs->tabIndexAt(c.x), c.index) << c.x;
    if (tabs->tabCount() < 4) {
        // A press in the strip's free quarter changes neither the selection nor the page.
        tabs->setSelectedTab(1);
        // Shows the metadata page before the press, so the check below can tell whether the press
        // replaced it.
        tabs->updateActiveView();
        mouse(tabs, QEvent::MouseButtonPress, tabs->width() - 2.0, Qt::LeftButton);
        mouse(tabs, QEvent::MouseButtonRelease, tabs->width() - 2.0, Qt::NoButton);
        EXPECT_EQ(tabs->selectedTab(), 1);
        EXPECT_EQ(tabs->currentPage(), prefs->metaDataPage());
    }
}

TEST_F(PreferencesWindowTest, PressedTabDrawsADarkerIcon) {
    PreferenceController* prefs = openFromMenu();
    PrefsTabView* tabs = prefs->tabView();
    // Sums the grey levels of a 12 by 18 block around the first tab's centre. A smaller sum means
    // a darker icon.
    auto iconDarkness = [&] {
        const QImage shot = tabs->grab().toImage();
        const double tw = tabs->width() * PrefsTabView::kTabFraction;
        // The icon's middle, in the first tab.
        long sum = 0;
        for (int y = 10; y < 28; ++y)
            for (int x = int(tw / 2) - 6; x < int(tw / 2) + 6; ++x) sum += qGray(shot.pixel(x, y));
        return sum;
    };
    const long selected = iconDarkness();
    // The first tab is already selected, so only the pressed state differs between the two shots.
    mouse(tabs, QEvent::MouseButtonPress, 5.0, Qt::LeftButton);
    const long pressed = iconDarkness();
    mouse(tabs, QEvent::MouseButtonRelease, 5.0, Qt::NoButton);
    EXPECT_LT(pressed, selected);
    EXPECT_EQ(iconDarkness(), selected);
}

TEST_F(PreferencesWindowTest, ClosingSavesTellsOnceAndTheNextOpeningIsFresh) {
    PreferenceController* prefs = openFromMenu();
    QPointer<PreferenceController> first = prefs;
    prefs->close();
    EXPECT_EQ(browser->preferencesWindow(), nullptr);
    EXPECT_EQ(posted.count(QString::fromLatin1(ZTNotification::UpdateSubtitleAttribute)), 1);
    EXPECT_EQ(posted.count(QString::fromLatin1(ZTNotification::UpdateKeyWindow)), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    PreferenceController* again = openFromMenu();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->tabView()->selectedTab(), 0);
}
