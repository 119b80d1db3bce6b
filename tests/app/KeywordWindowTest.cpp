#include "BrowserController.h"
#include "BrowserDataSource.h"
#include "DragTypes.h"
#include "KeywordController.h"
#include "NotificationCenter.h"
#include "Plist.h"
#include "SearchField.h"
#include "TempHome.h"
#include "UserDefaults.h"
#include "ZTCodecGuide.h"
#include "ZTFunctions.h"
#include "ZTHUDTables.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The main window over a library with keywords, and the keyword window opened from its
// tools menu.
class KeywordWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(QString::fromLatin1(ZTShowGuideKey), false);
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        Value store = Value::dict();
        for (const char* k : {"Nature", "Kids", "acid", "Ab", "Movie 10", "Movie 2"}) store.set(k, Value(k));
        lib.set("KeywordsList", store);
        Value master = Value::dict();
        master.set("M1", Value::dict({{"ID", Value("M1")}, {"Keywords", Value("Kids,Nature")}}));
        master.set("M2", Value::dict({{"ID", Value("M2")}, {"Keywords", Value("Nature,acid")}}));
        lib.set("MasterList", master);
        Plist::writeFile(ZTCurrentWorkingPath(), lib);
        browser = BrowserController::defaultController();
        browser->window();
        KeywordController::alertHook() = [this](const QString& m) { alerts << m; };
        QAction* open = nullptr;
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
    Value saved() {
        EXPECT_TRUE(browser->dataSource()->saveLibrary());
        return Plist::readFile(ZTCurrentWorkingPath()).value;
    }
    int row(const QString& k) const { return window->keywordArray().indexOf(k); }

    TempHome home;
    BrowserController* browser = nullptr;
    KeywordController* window = nullptr;
    QStringList alerts;
};

TEST_F(KeywordWindowTest, ListsTheStoreInFinderOrderAndSearchesTheWholeStore) {
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->keywordArray(), (QStringList{"Ab", "acid", "Kids", "Movie 2", "Movie 10", "Nature"}));
    window->searchField()->setText("ab");
    window->searchAction();
    EXPECT_EQ(window->keywordArray(), QStringList{"Ab"});
    window->searchField()->setText("a");  // a shorter text finds more again
    window->searchAction();
    EXPECT_EQ(window->keywordArray(), (QStringList{"Ab", "acid", "Nature"}));
    window->searchField()->clear();
    EXPECT_EQ(window->keywordArray().size(), 6);
}

TEST_F(KeywordWindowTest, AddRenameDeleteReachTheMovies) {
    window->searchField()->setText("zzz");
    window->searchAction();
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

    for (const QString& bad : {QString("A,B"), QString("two\nlines")}) {
        alerts.clear();
        EXPECT_FALSE(window->renameKeyword(row("acid"), bad));
        EXPECT_EQ(alerts.size(), 1);
    }
    EXPECT_FALSE(window->renameKeyword(row("acid"), "  "));  // ignored without a word
    EXPECT_TRUE(window->keywordArray().contains("acid"));

    QStringList removedSeen;
    NotificationCenter::defaultCenter().addObserver(this, "ZTChangedKeywordList", [&](const Notification& n) {
        removedSeen = n.object.keys();
    });
    window->tableView()->clearSelection();
    for (const char* k : {"acid", "Nature", "Movie 2"})
        window->tableView()->selectionModel()->select(window->tableView()->model()->index(row(k), 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(window->deleteButton()->isEnabled());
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
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(row("Nature"), 0), model->index(row("Ab"), 0)}));
    NotificationCenter::defaultCenter().removeObserver(this);
    ASSERT_TRUE(data);
    EXPECT_EQ(DragTypes::value(data.get(), DragTypes::ZTDragAndDropKeyword).toStringList(), (QStringList{"Ab", "Nature"}));
    EXPECT_TRUE(started);

    window->move(100, 120);
    QTest::keyClick(window->tableView(), Qt::Key_Escape);
    EXPECT_EQ(KeywordController::existingController(), nullptr);
    EXPECT_EQ(UserDefaults::standard().objectForKey("ZTKEYWORDFRAME").toData().size(), 16);
}

}  // namespace
