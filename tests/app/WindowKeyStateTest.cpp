// The main window's own controls take the background look when another window becomes
// the active one, and the active look back when the main window does: they are redrawn
// each time, not left as they were last painted.
#include "tests/app/ProjectPaneFixture.h"

#include "tests/support/KeyStateSwitch.h"
#include "tests/support/MovieFixtures.h"

using KeyStateSwitch::activate;
using KeyStateSwitch::PaintCounter;

TEST_F(ProjectPaneTest, MainWindowControlsRedrawWhenAnotherWindowTakesTheKeyStateAndGivesItBack) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    QWidget* main = browser->window();
    activate(main);
    ASSERT_TRUE(main->isActiveWindow());
    QAbstractButton* itemsPaneButton = browser->viewModeBtn();
    ASSERT_TRUE(itemsPaneButton && itemsPaneButton->isVisible());

    QWidget other;
    other.setGeometry(20, 20, 80, 60);
    other.show();
    PaintCounter counter;
    itemsPaneButton->installEventFilter(&counter);
    activate(&other);
    ASSERT_FALSE(main->isActiveWindow());
    EXPECT_GE(counter.paints, 1);
    counter.paints = 0;
    activate(main);
    ASSERT_TRUE(main->isActiveWindow());
    EXPECT_GE(counter.paints, 1);
    itemsPaneButton->removeEventFilter(&counter);
}
