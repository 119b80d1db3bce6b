// Where the subtitle editor's window appears when the user opens it from a project's
// subtitle tab: clear of the pane (the screen's top right corner) until the user moves it,
// where the user left it afterwards, and always above the main window it edits for.
#include "ProjectPaneFixture.h"

#include "MovieFixtures.h"
#include "SubtitleController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

namespace {
SubtitleController* clickSubtitleTab(ItemsDataSource* pane) {
    auto* tab = pane->openPane()->view()->findChild<QAbstractButton*>(QStringLiteral("mSubtitleTabBtn"));
    EXPECT_NE(tab, nullptr);
    if (!tab) return nullptr;
    tab->click();
    QApplication::processEvents();
    return SubtitleController::existingController();
}
}  // namespace

TEST_F(ProjectPaneTest, TheSubtitleEditorOpensInTheCornerFloatsOverTheWindowAndKeepsItsPlace) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    ASSERT_NE(openProject(QStringLiteral("M1")), nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    SubtitleController* editor = clickSubtitleTab(pane);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    // First time: the screen's top right corner, the window manager's frame (its title bar)
    // included, give or take the frame's borders.
    ASSERT_NE(editor->windowHandle(), nullptr);
    const QMargins frame = editor->windowHandle()->frameMargins();
    const QRect placed = editor->geometry();
    EXPECT_EQ(editor->frameGeometry().top(), area.top());
    EXPECT_LE(std::abs(editor->frameGeometry().right() - area.right()), frame.left() + frame.right());
    EXPECT_GE(placed.left(), area.left());
    // Kept above the main window: the window manager stacks it over its transient parent.
    EXPECT_EQ(editor->windowHandle()->transientParent(), browser->window()->windowHandle());

    // The user moves it and closes it (the tab again); it comes back where it was left.
    const QPoint chosen(area.left() + 40, area.top() + 30);
    editor->move(chosen);
    QApplication::processEvents();
    const QRect left = editor->geometry();
    ASSERT_NE(left.topLeft(), placed.topLeft());
    clickSubtitleTab(pane);
    ASSERT_TRUE(waitFor([] { return SubtitleController::existingController() == nullptr; }));
    editor = clickSubtitleTab(pane);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->geometry(), left);
    EXPECT_EQ(editor->windowHandle()->transientParent(), browser->window()->windowHandle());
    editor->close();
    QApplication::processEvents();
}
