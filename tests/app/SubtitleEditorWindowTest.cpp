// Where the subtitle editor's window appears when the user opens it from a project's
// subtitle tab: beside the main window, clear of the pane, until the user moves it; where
// the user left it afterwards; and always above the main window it edits for.
#include "ProjectPaneFixture.h"

#include "MovieFixtures.h"
#include "SubtitleController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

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

TEST_F(ProjectPaneTest, TheSubtitleEditorOpensBesideTheWindowClearOfThePaneFloatsOverItAndKeepsItsPlace) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A narrow main window with room beside it on the screen.
    browser->window()->setGeometry(area.right() - 760, area.top() + 30, 746, 520);
    ASSERT_NE(openProject(QStringLiteral("M1")), nullptr);
    QWidget* projectPane = pane->openPane()->view();
    const QRect paneArea(projectPane->mapToGlobal(QPoint(0, 0)), projectPane->size());

    SubtitleController* editor = clickSubtitleTab(pane);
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
    clickSubtitleTab(pane);
    ASSERT_TRUE(waitFor([] { return SubtitleController::existingController() == nullptr; }));
    editor = clickSubtitleTab(pane);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->geometry(), left);
    EXPECT_EQ(editor->windowHandle()->transientParent(), browser->window()->windowHandle());
    editor->close();
    QApplication::processEvents();
}
