// Where the subtitle editor's window appears when the user opens it from a project's
// subtitle tab: beside the main window, clear of the pane, until the user moves it; where
// the user left it afterwards; and always above the main window it edits for.
#include "tests/app/ProjectPaneFixture.h"

#include "tests/support/MovieFixtures.h"
#include "subtitles/editor/SubtitleController.h"
#include "subtitles/editor/SubtitlePrintController.h"
#include "app/WindowsOnScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

TEST_F(ProjectPaneTest, TheSubtitleEditorOpensBesideTheWindowClearOfThePaneFloatsOverItAndKeepsItsPlace) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A narrow main window with room beside it on the screen.
    browser->window()->setGeometry(area.right() - 760, area.top() + 30, 746, 520);
    ASSERT_NE(openProject(QStringLiteral("M1")), nullptr);
    QWidget* projectPane = pane->openPane()->view();
    const QRect paneArea(projectPane->mapToGlobal(QPoint(0, 0)), projectPane->size());

    SubtitleController* editor = clickSubtitleTab();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    // First time: on the screen, its title bar included, and clear of the pane's tabs,
    // buttons and picture.
    ASSERT_NE(editor->windowHandle(), nullptr);
    const QRect placed = editor->geometry();
    EXPECT_TRUE(area.contains(editor->frameGeometry())) << editor->frameGeometry().x() << "," << editor->frameGeometry().y();
    EXPECT_FALSE(editor->frameGeometry().intersects(paneArea));
    // Kept above the main window: the window manager stacks it over its transient parent.
    EXPECT_EQ(editor->windowHandle()->transientParent(), browser->window()->windowHandle());

    // The user moves it and closes it (the tab again); it comes back where it was left.
    const QPoint chosen(area.left() + 40, area.top() + 30);
    editor->move(chosen);
    QApplication::processEvents();
    const QRect left = editor->geometry();
    ASSERT_NE(left.topLeft(), placed.topLeft());
    clickSubtitleTab();
    ASSERT_TRUE(waitFor([] { return SubtitleController::existingController() == nullptr; }));
    editor = clickSubtitleTab();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->geometry(), left);
    EXPECT_EQ(editor->windowHandle()->transientParent(), browser->window()->windowHandle());
    editor->close();
    QApplication::processEvents();
}

// The Print Subtitles window centres itself over the Subtitles window; with that window
// at the left edge of the screen, the centred place lies partly off it, and the window
// opens moved wholly onto the screen instead.
TEST_F(ProjectPaneTest, ThePrintWindowOpensWhollyOnTheScreen) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    ASSERT_NE(openProject(QStringLiteral("M1")), nullptr);
    SubtitleController* editor = clickSubtitleTab();
    ASSERT_NE(editor, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    editor->move(area.left(), area.top() + 30);
    QApplication::setActiveWindow(editor);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), editor);

    SubtitlePrintController* print = SubtitlePrintController::sharedController();
    ASSERT_LT(editor->frameGeometry().center().x() - print->width() / 2, area.left()) << "the centred place is off the screen";
    print->showWindow();
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(print->frameGeometry())) << print->frameGeometry().x() << "," << print->frameGeometry().y();
    print->close();
    editor->close();
    QApplication::processEvents();
}

TEST(WindowsOnScreen, AWindowIsMovedWhollyOntoItsScreenAndNeverResized) {
    const QRect area(0, 30, 1440, 870);
    const struct {
        QRect frame, placed;
    } cases[] = {
        {{100, 100, 620, 480}, {100, 100, 620, 480}},    // inside: stays
        {{-131, 200, 620, 480}, {0, 200, 620, 480}},     // off the left edge
        {{1000, 700, 620, 480}, {820, 420, 620, 480}},   // off the right and bottom edges
        {{300, 0, 400, 300}, {300, 30, 400, 300}},       // above the free area (a top panel)
        {{60, 50, 2000, 700}, {60, 50, 2000, 700}},      // wider than the screen, its start on it: stays
        {{-300, 50, 2000, 700}, {0, 50, 2000, 700}},     // wider, its start off the screen
    };
    for (const auto& c : cases) EXPECT_EQ(WindowsOnScreen::movedInside(c.frame, area), c.placed) << c.frame.x() << "," << c.frame.y();
}
