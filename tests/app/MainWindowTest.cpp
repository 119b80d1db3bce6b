/*
 * Drives the real main window that BrowserController builds over a fresh temporary home: its
 * parts, view swapping, create buttons and menu, menu enabling, import, restoring window state,
 * clamping saved widths, the collapsed items pane and the key window. Each test gets a fixture
 * that releases any earlier controller, turns the codec guide setting off, writes a library with
 * one project to the working path and only then asks for the default controller, so the window
 * opens on that file. TearDown releases the controller again. Tests that check persistence read
 * the library file back through libraryOnDisk rather than the in-memory dictionary.
 */
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "library/windows/ImportManager.h"
#include "tests/support/MovieFixtures.h"
#include "platform/Plist.h"
#include "library/SourceListInterface.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTProSplitView.h"
#include "controls/ZTProToolTipButton.h"
#include "views/ZTProToolbar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include "platform/NotificationCenter.h"
#include "utilities/SettingsKeys.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
// A fresh home with the library's first files, and the main window built on it the
// way start-up builds it; the window goes with the fixture.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Released first so that defaultController below builds its window over this test's home
        // and library, as the restart test does by releasing and asking again.
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        // One project: an empty library would get its first project from the source list
        // a moment after the window opens, which would race with these tests.
        Value lib = ZTDefaultXML();
        // Type 0 is a project; with this node, four creations in
        // CreateButtonsAndMenuMakeNodesOfTheirTypes give five nodes.
        lib.value(QStringLiteral("Library"))
            .append(Value::dict({{"ID", "FIRST-PROJECT"}, {"Type", 0}, {"Name", "First"}, {"KeyList", Value::array()}}));
        // Written before defaultController is called, since the controller opens on what the
        // working path holds at that moment.
        Plist::writeFile(ZTCurrentWorkingPath(), lib);
        browser = BrowserController::defaultController();
    }
    void TearDown() override { BrowserController::releaseDefaultController(); }

    // Reads the file itself, so a check passes only if the program has already written the change
    // to disk.
    Value libraryOnDisk() const { return Plist::readFile(ZTCurrentWorkingPath()).value; }

    TempHome home;
    BrowserController* browser = nullptr;
};

QAbstractButton* toolbarButton(BrowserController* b, const char* title) {
    // Finds the toolbar button whose object name equals the given title among the toolbar view's
    // children.
    return b->toolbarView()->findChild<QAbstractButton*>(QString::fromLatin1(title));
}
}

TEST_F(MainWindowTest, WindowHasItsPartsAndPlaceholders) {
    QWidget* w = browser->window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), ZTLocalizedString("AppName"));
    ASSERT_NE(browser->dataSource(), nullptr);
    EXPECT_TRUE(browser->dataSource()->isLibraryUsable());
    for (QWidget* p : {browser->sourceViewPlaceholder(), browser->contentViewPlaceholder(), browser->itemsViewPlaceholder(),
                       browser->workspacePlaceholder(), browser->toolControlView()})
        ASSERT_NE(p, nullptr);
    // The source list sits in the source-list placeholder.
    ASSERT_NE(browser->sourceList(), nullptr);
    EXPECT_EQ(browser->sourceList()->view()->parentWidget(), browser->sourceViewPlaceholder());
    // Six create buttons, at the strip's places, with their tool-tip titles.
    const QList<QWidget*> buttons = browser->toolbarView()->views();
    // The toolbar view lists its create buttons in strip order, so index 0 is the project button
    // and index 5 the folder button.
    ASSERT_EQ(buttons.size(), 6);
    EXPECT_EQ(qobject_cast<ZTProToolTipButton*>(buttons[0])->title(), ZTLocalizedString("NewProject"));
    EXPECT_EQ(qobject_cast<ZTProToolTipButton*>(buttons[5])->title(), ZTLocalizedString("NewFolder"));
    for (const char* name : {"AppName", "Library", "View", "Control", "Window", "Help"})
        EXPECT_NE(browser->menuNamed(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(MainWindowTest, ChangeViewPutsAndReplacesTheViewInAPlaceholder) {
    browser->window();
    auto* first = new QWidget;
    BrowserController::changeView(browser->workspacePlaceholder(), first);
    EXPECT_EQ(first->parentWidget(), browser->workspacePlaceholder());
    QPointer<QWidget> old(first);
    auto* second = new QWidget;
    BrowserController::changeView(browser->workspacePlaceholder(), second);
    EXPECT_EQ(second->parentWidget(), browser->workspacePlaceholder());
    // The replaced view goes by deferred deletion, so the posted DeferredDelete events must be
    // flushed before the QPointer can be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST_F(MainWindowTest, CreateButtonsAndMenuMakeNodesOfTheirTypes) {
    browser->window();
    toolbarButton(browser, "NewProject")->click();
    toolbarButton(browser, "NewPlaylist")->click();
    browser->libraryMenuItem(2)->trigger();  // a movie trailer
    toolbarButton(browser, "NewMovieBook")->click();
    const Value nodes = browser->dataSource()->libraryDictionary().value(QStringLiteral("Library"));
    // The first project plus four new nodes, with types 0 (first), 0 (project), 1 (playlist), 2
    // (trailer) and 5 (movie book), which gives the sorted {0, 0, 1, 2, 5} below.
    ASSERT_EQ(nodes.size(), 5u);
    QList<int> types;
    for (size_t i = 0; i < nodes.size(); ++i) types << nodes.at(i).value(QStringLiteral("Type")).toInt();
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (QList<int>{0, 0, 1, 2, 5}));
    // The new nodes are in the library file at once.
    EXPECT_EQ(libraryOnDisk().value(QStringLiteral("Library")).size(), 5u);
    EXPECT_EQ(qobject_cast<QAbstractItemView*>(browser->sourceList()->view())->model()->rowCount(), 5);
}

TEST_F(MainWindowTest, NodeCommandsFollowTheSelection) {
    browser->window();
    browser->dataSource()->deselectAllItem();
    browser->validateMenuItems();
    // With nothing selected, each of these tagged commands must be off; every create action that
    // follows leaves its new node selected, and the checks after it depend on that.
    for (int tag : {10, 12, 13, 14}) EXPECT_FALSE(browser->libraryMenuItem(tag)->isEnabled()) << tag;
    browser->createPlaylistAction();
    browser->validateMenuItems();
    // Tag 10 is import, tag 14 is enabled only once a smart folder is selected.
    EXPECT_FALSE(browser->libraryMenuItem(10)->isEnabled());  // no import into a playlist from the menu
    EXPECT_TRUE(browser->libraryMenuItem(12)->isEnabled());
    EXPECT_FALSE(browser->libraryMenuItem(14)->isEnabled());
    browser->createProjectAction();
    browser->validateMenuItems();
    EXPECT_TRUE(browser->libraryMenuItem(10)->isEnabled());
    browser->createSmartFolderAction();
    browser->validateMenuItems();
    EXPECT_TRUE(browser->libraryMenuItem(14)->isEnabled());
}

TEST_F(MainWindowTest, ImportFromTheMenuFillsTheLibrary) {
    browser->window();
    browser->createProjectAction();
    const QString movie = MovieFixtures::mp4Movie();
    // Both hooks stand in for the file chooser and the result dialog, so no modal window blocks
    // the run; the chooser always answers with the fixture movie.
    browser->importManager()->hooks().choosePaths = [&](bool, const QStringList&, const QString&) { return QStringList{movie}; };
    browser->importManager()->hooks().showImportResult = [](const Value&, const QString&) {};
    browser->libraryMenuItem(10)->trigger();
    QElapsedTimer clock;
    clock.start();
    // Polls for up to a minute, running events so the import's main-thread steps can go on, and
    // sleeping briefly between rounds.
    while (browser->isImporting() && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    ASSERT_FALSE(browser->isImporting());
    // One more round delivers anything the import posted as it finished, before the save.
    QCoreApplication::processEvents();
    ASSERT_TRUE(browser->saveLibraryAction());
    const Value master = libraryOnDisk().value(QStringLiteral("MasterList"));
    ASSERT_EQ(master.size(), 1u);
}

namespace {
// Lets the window system and the layouts catch up (slower on a loaded machine).
void settle() {
    // Runs events for 150 ms in all, each round waiting at most 10 ms.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
}

TEST_F(MainWindowTest, WindowStateComesBackExactlyAfterARestart) {
    QMainWindow* w = browser->mainWindow();
    browser->createProjectAction();  // a library with a node: nothing is made at the next start
    w->show();
    QTest::qWaitForWindowExposed(w);
    w->setGeometry(QRect(60, 50, 1000, 700));
    settle();
    browser->mainSplitView()->setSplitPosition(240);
    browser->contentSplitView()->setSplitPosition(300);
    settle();
    // Collapsing just before the save checks that the width kept for the items pane is the one
    // before the collapse, 300, and not the collapsed 0.
    browser->toggleContentSplitViewAction();  // collapsed at quit
    ASSERT_TRUE(browser->isItemsPaneCollapsed());
    browser->saveWindowFrameInformation();
    const QRect saved = w->geometry();
    EXPECT_EQ(UserDefaults::standard().floatForKey(QStringLiteral("LASTSAVEDMIBWIDTH")), 300.0f);  // never the collapsed 0

    // Releasing and asking again builds a new window, which must take geometry, split positions
    // and the collapsed state from the saved defaults.
    BrowserController::releaseDefaultController();
    browser = BrowserController::defaultController();
    QMainWindow* again = browser->mainWindow();
    again->show();
    QTest::qWaitForWindowExposed(again);
    settle();
    EXPECT_EQ(again->geometry(), saved);
    EXPECT_EQ(browser->mainSplitView()->splitPosition(), 240);
    EXPECT_TRUE(browser->isItemsPaneCollapsed());
    // The view-mode button expands the pane back to the saved 300.
    browser->viewModeBtn()->click();  // back to the width it had before collapsing
    EXPECT_EQ(browser->contentSplitView()->splitPosition(), 300);
}

TEST_F(MainWindowTest, SavedWidthsOutsideTheLimitsAreClamped) {
    // 5000 lies above the main divider's limit and comes back clamped to 300, the same bound
    // constrainedPosition(900) gives below.
    UserDefaults::standard().setFloat(QStringLiteral("LASTSAVEDLIBWIDTH"), 5000.0f);
    // A value that is not a number gives the content divider 225.
    UserDefaults::standard().setString(QStringLiteral("LASTSAVEDMIBWIDTH"), QStringLiteral("wide"));
    UserDefaults::standard().setBool(QStringLiteral("TURNONSPLITVIEWMODE"), true);
    browser->mainWindow()->show();
    settle();
    EXPECT_EQ(browser->mainSplitView()->splitPosition(), 300);
    EXPECT_EQ(browser->contentSplitView()->splitPosition(), 225);
}

TEST_F(MainWindowTest, CollapsedItemsPaneKeepsTheWidthToReturnTo) {
    browser->mainWindow()->show();
    settle();
    browser->contentSplitView()->setSplitPosition(280);
    browser->toggleContentSplitViewAction();
    // Window resizes while collapsed record nothing.
    browser->mainWindow()->resize(1200, 760);
    settle();
    browser->mainWindow()->resize(1000, 700);
    settle();
    EXPECT_EQ(browser->lastSplitViewSubViewLeftWidth(), 280.0);
    // Selecting a node asks the items pane back.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ZTFORCEEXPANDSPLITVIEW"));
    EXPECT_FALSE(browser->isItemsPaneCollapsed());
    EXPECT_EQ(browser->contentSplitView()->splitPosition(), 280);
    // The content divider collapses on a double-click; the main one never does.
    EXPECT_TRUE(browser->contentSplitView()->shouldCollapseOnDoubleClick());
    EXPECT_FALSE(browser->mainSplitView()->shouldCollapseOnDoubleClick());
    // The main divider is held between 185 and 300; on the content divider a position of 20 snaps
    // to 0, the collapsed pane.
    EXPECT_EQ(browser->mainSplitView()->constrainedPosition(10), 185);
    EXPECT_EQ(browser->mainSplitView()->constrainedPosition(900), 300);
    EXPECT_EQ(browser->contentSplitView()->constrainedPosition(20), 0);
    // The items pane widens with the window, as far as the workspace keeps its own 320;
    // on the narrowest window it stops at 320.
    const int widest = browser->contentSplitView()->constrainedPosition(2000);
    EXPECT_GT(widest, 320);
    // The widest items pane leaves the workspace exactly 320 after the divider: on a content split
    // of width W, widest is W minus kDividerThickness minus 320.
    EXPECT_EQ(browser->contentSplitView()->width() - widest - ZTProSplitView::kDividerThickness, 320);
    browser->contentSplitView()->setSplitPosition(widest);
    settle();
    EXPECT_EQ(browser->contentSplitView()->splitPosition(), widest);
    // At the window's minimum size, the widest position the content divider allows is 320.
    browser->mainWindow()->resize(browser->mainWindow()->minimumSize());
    settle();
    EXPECT_EQ(browser->contentSplitView()->constrainedPosition(2000), 320);
}

TEST_F(MainWindowTest, UpdateKeyWindowBringsTheMainWindowBack) {
    QMainWindow* w = browser->mainWindow();
    w->show();
    QWidget other;
    other.show();
    other.activateWindow();
    // Set explicitly because activateWindow alone may not change the active window under the
    // offscreen platform; the notification must then take activation back to the main window.
    QApplication::setActiveWindow(&other);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ZTUpdateKeyWindow"));
    settle();
    EXPECT_EQ(QApplication::activeWindow(), w);
}
