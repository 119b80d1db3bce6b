#include "BrowserController.h"
#include "BrowserDataSource.h"
#include "ImportManager.h"
#include "MovieFixtures.h"
#include "Plist.h"
#include "TempHome.h"
#include "UserDefaults.h"
#include "ZTCodecGuide.h"
#include "ZTFunctions.h"
#include "ZTProSplitView.h"
#include "ZTProToolTipButton.h"
#include "ZTProToolbar.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
// A fresh home with the library's first files, and the main window built on it the
// way start-up builds it; the window goes with the fixture.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(QString::fromLatin1(ZTShowGuideKey), false);
        QDir().mkpath(ZTArchiveDataPath());
        Plist::writeFile(ZTCurrentWorkingPath(), ZTDefaultXML());
        browser = BrowserController::defaultController();
    }
    void TearDown() override { BrowserController::releaseDefaultController(); }

    Value libraryOnDisk() const { return Plist::readFile(ZTCurrentWorkingPath()).value; }

    TempHome home;
    BrowserController* browser = nullptr;
};

QAbstractButton* toolbarButton(BrowserController* b, const char* title) {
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
    // The stand-in list sits in the source-list placeholder until the source list comes.
    EXPECT_EQ(browser->standInSourceList()->parentWidget(), browser->sourceViewPlaceholder());
    // Six create buttons, at the strip's places, with their tool-tip titles.
    const QList<QWidget*> buttons = browser->toolbarView()->views();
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
    ASSERT_EQ(nodes.size(), 4u);
    QList<int> types;
    for (size_t i = 0; i < nodes.size(); ++i) types << nodes.at(i).value(QStringLiteral("Type")).toInt();
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (QList<int>{0, 1, 2, 5}));
    // The new nodes are in the library file at once.
    EXPECT_EQ(libraryOnDisk().value(QStringLiteral("Library")).size(), 4u);
    EXPECT_EQ(browser->standInSourceList()->count(), 4);
}

TEST_F(MainWindowTest, NodeCommandsFollowTheSelection) {
    browser->window();
    browser->dataSource()->deselectAllItem();
    browser->validateMenuItems();
    for (int tag : {10, 12, 13, 14}) EXPECT_FALSE(browser->libraryMenuItem(tag)->isEnabled()) << tag;
    browser->createPlaylistAction();
    browser->validateMenuItems();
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
    browser->importManager()->hooks().choosePaths = [&](bool, const QStringList&, const QString&) { return QStringList{movie}; };
    browser->importManager()->hooks().showImportResult = [](const Value&, const QString&) {};
    browser->libraryMenuItem(10)->trigger();
    QElapsedTimer clock;
    clock.start();
    while (browser->isImporting() && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    ASSERT_FALSE(browser->isImporting());
    QCoreApplication::processEvents();
    ASSERT_TRUE(browser->saveLibraryAction());
    const Value master = libraryOnDisk().value(QStringLiteral("MasterList"));
    ASSERT_EQ(master.size(), 1u);
}
