/*
 * Checks the keyword window that the main window's tools menu opens over a library holding six
 * keywords and two movies. SetUp writes that library to disk before the main controller loads it,
 * triggers the menu action found by its localized title, and keeps the window's shared controller
 * for the tests. The tests cover the list's order and search, how adding, renaming and deleting
 * keywords reach the movies' keyword text, drag data, closing on Escape, checks on the stored
 * window frame, and scrolling with the dark scroller. Alerts are collected through a hook, so a
 * test can count them.
 */
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "library/DragTypes.h"
#include "library/windows/KeywordController.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "controls/SearchField.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "platform/WindowFrame.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTHUDTables.h"
#include "views/ZTScrollViews.h"
#include "utilities/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <limits>

#include <gtest/gtest.h>

namespace {

// The main window over a library with keywords, and the keyword window opened from its
// tools menu.
class KeywordWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Dropping any controller left by an earlier test makes defaultController below build a
        // fresh one that reads the library written here.
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        Value store = Value::dict();
        for (const char* k : {"Nature", "Kids", "acid", "Ab", "Movie 10", "Movie 2"}) store.set(k, Value(k));
        lib.set("KeywordsList", store);
        Value master = Value::dict();
        master.set("M1", Value::dict({{"ID", Value("M1")}, {"Keywords", Value("Kids,Nature")}}));
        master.set("M2", Value::dict({{"ID", Value("M2")}, {"Keywords", Value("Nature,acid")}}));
        lib.set("MasterList", master);
        // The file must be on disk before defaultController runs, since the controller loads the
        // library from this path.
        Plist::writeFile(ZTCurrentWorkingPath(), lib);
        browser = BrowserController::defaultController();
        // The result is dropped: the window is only asked for so that it exists before the tools
        // menu is searched.
        browser->window();
        KeywordController::alertHook() = [this](const QString& m) { alerts << m; };
        QAction* open = nullptr;
        // The last action whose text matches wins; a missing translation would leave open null and
        // stop SetUp at the assert.
        for (QAction* a : browser->toolsMenu()->actions())
            if (a->text() == ZTLocalizedString("ShowHideKeyword")) open = a;
        ASSERT_NE(open, nullptr);
        open->trigger();
        window = KeywordController::existingController();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        KeywordController::alertHook() = nullptr;
        BrowserController::releaseDefaultController();
    }
    // The data source is told to save first, so the file shows edits made in memory through the
    // window; a failed save is reported but the old file is still read.
    Value saved() {
        EXPECT_TRUE(browser->dataSource()->saveLibrary());
        return Plist::readFile(ZTCurrentWorkingPath()).value;
    }
    // The index is taken in the current, possibly filtered, keywordArray and is -1 for a name not
    // shown there.
    int row(const QString& k) const { return window->keywordArray().indexOf(k); }

    TempHome home;
    BrowserController* browser = nullptr;
    KeywordController* window = nullptr;
    QStringList alerts;
};

TEST_F(KeywordWindowTest, ListsTheStoreInFinderOrderAndSearchesTheWholeStore) {
    EXPECT_TRUE(window->isVisible());
    // Case is ignored and numbers compare by value: "Ab" comes before "acid", and "Movie 2" before
    // "Movie 10".
    EXPECT_EQ(window->keywordArray(), (QStringList{"Ab", "acid", "Kids", "Movie 2", "Movie 10", "Nature"}));
    window->searchField()->setText("ab");
    window->searchAction();
    EXPECT_EQ(window->keywordArray(), QStringList{"Ab"});
    // Each search filters the whole store again, not the previous result: "a" matches Ab, acid and
    // Nature even after "ab" had cut the list to Ab.
    window->searchField()->setText("a");  // a shorter text finds more again
    window->searchAction();
    EXPECT_EQ(window->keywordArray(), (QStringList{"Ab", "acid", "Nature"}));
    window->searchField()->clear();
    // Clearing the field brings all six back without another searchAction call.
    EXPECT_EQ(window->keywordArray().size(), 6);
}

TEST_F(KeywordWindowTest, AddRenameDeleteReachTheMovies) {
    // With a filter that matches nothing, the new keywords still appear in keywordArray.
    window->searchField()->setText("zzz");
    window->searchAction();
    // A second add finds "Untitled" taken and numbers the next one "Untitled (1)".
    window->addKeywordAction();
    window->addKeywordAction();
    const QString untitled = ZTLocalizedString("Untitled");
    EXPECT_TRUE(window->keywordArray().contains(untitled));
    EXPECT_TRUE(window->keywordArray().contains(untitled + " (1)"));

    // Renamed onto an existing name: the store and the movies carry the same name.
    ASSERT_TRUE(window->renameKeyword(row("Kids"), "Nature"));
    Value lib = saved();
    EXPECT_TRUE(lib["KeywordsList"].contains("Nature (1)"));
    EXPECT_FALSE(lib["KeywordsList"].contains("Kids"));
    EXPECT_EQ(lib["MasterList"]["M1"]["Keywords"].toString(), "Nature,Nature (1)");

    // A comma, a newline, a run of dashes and the Unicode line separator U+2028 are each refused
    // with exactly one alert, and the rename returns false.
    for (const QString& bad : {QString("A,B"), QString("two\nlines"), QString("-------"), QStringLiteral("two\u2028lines")}) {
        alerts.clear();
        EXPECT_FALSE(window->renameKeyword(row("acid"), bad));
        EXPECT_EQ(alerts.size(), 1);
    }
    EXPECT_FALSE(window->renameKeyword(row("acid"), "  "));  // ignored without a word
    EXPECT_TRUE(window->keywordArray().contains("acid"));

    QStringList removedSeen;
    // The observer keeps the keys of the notification's object, taken here to be the deleted
    // keywords, so the count can be checked after the Delete key.
    NotificationCenter::defaultCenter().addObserver(this, "ZTChangedKeywordList", [&](const Notification& n) {
        removedSeen = n.object.keys();
    });
    window->tableView()->clearSelection();
    for (const char* k : {"acid", "Nature", "Movie 2"})
        window->tableView()->selectionModel()->select(window->tableView()->model()->index(row(k), 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(window->deleteButton()->isEnabled());
    // Deleting acid and Nature empties M2, whose text held only "Nature,acid"; the delete button
    // turns off once the deleted rows leave the selection.
    QTest::keyClick(window->tableView(), Qt::Key_Delete);
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(removedSeen.size(), 3);
    lib = saved();
    EXPECT_EQ(lib["MasterList"]["M2"]["Keywords"].toString(), "");
    EXPECT_FALSE(window->deleteButton()->isEnabled());
}

TEST_F(KeywordWindowTest, DragCarriesTheKeywordsAndEscapeClosesAndKeepsTheFrame) {
    bool started = false;
    NotificationCenter::defaultCenter().addObserver(this, "ZTStartedKeywordDragged", [&](const Notification&) { started = true; });
    auto* model = window->tableView()->model();
    // Indexes are passed as Nature then Ab, but the drag data lists them as "Ab", "Nature", in the
    // list's order; building the data also posts the drag-started notification.
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(row("Nature"), 0), model->index(row("Ab"), 0)}));
    NotificationCenter::defaultCenter().removeObserver(this);
    ASSERT_TRUE(data);
    EXPECT_EQ(DragTypes::value(data.get(), DragTypes::ZTDragAndDropKeyword).toStringList(), (QStringList{"Ab", "Nature"}));
    EXPECT_TRUE(started);

    window->move(100, 120);
    // Escape closes the window and releases its controller, and the frame is stored in the 16-byte
    // form that the stored-frame test treats as the only sound size.
    QTest::keyClick(window->tableView(), Qt::Key_Escape);
    EXPECT_EQ(KeywordController::existingController(), nullptr);
    EXPECT_EQ(UserDefaults::standard().objectForKey("ZTKEYWORDFRAME").toData().size(), 16);
}

}  // namespace

namespace {

// The stored frame is used only when it is sound: exactly 16 bytes of finite values, a
// usable size, on a screen that is there; anything else places the window at the top
// right corner of the screen, as with no stored frame.
TEST_F(KeywordWindowTest, StoredFrameIsCheckedBeforeUse) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect avail = screen->availableGeometry();
    // The frame lies 40 and 30 pixels inside the available area's top-left, so it is on a screen
    // and has a usable size.
    const QRect good(avail.left() + 40, avail.top() + 30, 250, 300);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        QByteArray data;
        bool restored;
    };
    const Case cases[] = {
        {"sound frame", WindowFrame::frameData(good), true},
        {"15 bytes", WindowFrame::frameData(good).left(15), false},
        {"17 bytes", WindowFrame::frameData(good) + '\0', false},
        {"not a number", WindowFrame::encode(nan, 10, 250, 300), false},
        {"no size", WindowFrame::encode(10, 10, 0, 0), false},
        {"off every screen", WindowFrame::encode(float(avail.right() + 5000), 10, 250, 300), false},
    };
    for (const Case& c : cases) {
        // Releasing first makes sharedController build a new window that reads the stored frame
        // again for each case.
        KeywordController::releaseSharedController();
        UserDefaults::standard().setData("ZTKEYWORDFRAME", c.data);
        KeywordController* w = KeywordController::sharedController(browser->dataSource());
        if (c.restored) {
            EXPECT_EQ(w->geometry(), good) << c.what;
        } else {
            // The fallback is checked only by its right and top edges matching the available area,
            // not by its size.
            EXPECT_EQ(w->geometry().right(), avail.right()) << c.what;
            EXPECT_EQ(w->geometry().top(), avail.top()) << c.what;
        }
    }
    // Closed and opened again: where the user left it.
    KeywordController* w = KeywordController::sharedController(browser->dataSource());
    const QRect moved(avail.left() + 60, avail.top() + 50, 260, 320);
    w->setGeometry(moved);
    // After closing, the next sharedController call must come up where the window was left.
    w->performClose();
    EXPECT_EQ(KeywordController::sharedController(browser->dataSource())->geometry(), moved);
    KeywordController::releaseSharedController();
}

}  // namespace

namespace {
// A click on one of the dark scroller's parts, as the user gives it.
void clickScrollerPart(ZTScroller* scroller, ZTScroller::Part part) {
    // The point is the centre of the part's rectangle, converted to integer pixels, so press and
    // release land inside that part.
    const QPoint at = scroller->rectForPart(part).center().toPoint();
    QTest::mousePress(scroller, Qt::LeftButton, {}, at);
    QTest::mouseRelease(scroller, Qt::LeftButton, {}, at);
}
}  // namespace

TEST_F(KeywordWindowTest, DarkTableScrollsWithTheDarkScroller) {
    auto* scroller = qobject_cast<ZTProHUDScroller*>(window->tableView()->verticalScrollBar());
    ASSERT_NE(scroller, nullptr);
    // Short enough that the keywords do not all fit.
    window->resize(window->width(), window->minimumSizeHint().height());
    window->tableView()->setFixedHeight(60);
    // Pending layout and resize events run here, otherwise maximum and visibility would still show
    // the old size.
    QApplication::processEvents();
    ASSERT_GT(scroller->maximum(), 0);
    EXPECT_TRUE(scroller->isVisible());
    const int firstRow = window->tableView()->rowAt(0);
    // One line down must both move the value and change the first visible row; one line back up
    // returns to the top.
    clickScrollerPart(scroller, ZTScroller::IncrementLine);
    EXPECT_GT(scroller->value(), 0);
    EXPECT_GT(window->tableView()->rowAt(0), firstRow);
    clickScrollerPart(scroller, ZTScroller::DecrementLine);
    EXPECT_EQ(scroller->value(), 0);
}
