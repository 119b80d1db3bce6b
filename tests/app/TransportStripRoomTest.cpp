// In the main window at its first-start size, the player's transport strip shows both of
// its times whole in a project's pane, while the source list keeps its narrowest width
// and the items pane's count stays readable.
#include "tests/app/ProjectPaneFixture.h"

#include "tests/support/MovieFixtures.h"
#include "tests/app/TransportStripInk.h"

#include <QLabel>

TEST_F(ProjectPaneTest, TheTransportTimesShowWholeAtTheFirstStartSize) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    // The size a first start gives the window.
    browser->window()->resize(1100, 720);
    ASSERT_NE(openProject(QStringLiteral("M1")), nullptr);
    TransportStripInk::expectTimesDrawnWhole(pane->openPane()->view());
    // The room did not come from the source list or the count under the grid.
    auto* sourceHeader = browser->window()->findChild<QWidget*>(QStringLiteral("headerView"));
    ASSERT_NE(sourceHeader, nullptr);
    EXPECT_GE(sourceHeader->width(), int(BrowserController::kLibraryMinWidth));
    auto* count = browser->itemsViewPlaceholder()->findChild<QLabel*>(QStringLiteral("countField"));
    ASSERT_NE(count, nullptr);
    EXPECT_GE(count->width(), count->sizeHint().width()) << count->text().toStdString();
}
