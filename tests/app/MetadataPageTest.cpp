/*
 * Drives the metadata preferences page the way a user reaches it. SetUp writes a library file with
 * three movies, builds the default browser, opens preferences through the menu action and selects
 * the metadata tab. Each test edits one list through the page, then checks the page's rows, the
 * metadata file and, after saveLibrary, the movie records in the library file. Alerts are never
 * shown: the hook collects them and replies with `answer`, so a test can refuse a confirmation.
 */
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "app/preferences/MetaDataController.h"
#include "library/MetadataLists.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include <QFile>
#include "app/preferences/PreferenceController.h"
#include "app/preferences/PrefsTabView.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "utilities/SettingsKeys.h"

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using List = MetadataLists::List;

// The main window as start-up builds it, over a library with three movies, and the
// preferences window opened from its menu.
class MetadataPageTest : public ::testing::Test {
protected:
    // The shared controller and lists are dropped first, so state from a previous test cannot
    // reach the library built below.
    void SetUp() override {
        BrowserController::releaseDefaultController();
        MetadataLists::resetShared();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        Value master = Value::dict();
        // M1 holds the first default studio exactly and M2 the same name upper-cased, so a rename
        // can be seen reaching only the exact match; M3 holds the first default genre for the
        // removal test.
        master.set("M1", Value::dict({{"ID", Value("M1")}, {"Name", Value("One")}, {"Studio", Value(ZTDefaultStudioList().first())}}));
        master.set("M2", Value::dict({{"ID", Value("M2")}, {"Name", Value("Two")}, {"Studio", Value(ZTDefaultStudioList().first().toUpper())}}));
        master.set("M3", Value::dict({{"ID", Value("M3")}, {"Name", Value("Three")}, {"Genre", Value(ZTDefaultGenreList().first())}}));
        lib.set("MasterList", master);
        Plist::writeFile(ZTCurrentWorkingPath(), lib);
        browser = BrowserController::defaultController();
        browser->window();
        // Every alert message is recorded instead of shown, and the returned bool is taken as the
        // user's reply: true unless a test sets `answer` to false.
        MetaDataController::alertHook() = [this](const QString& message, bool) {
            alerts << message;
            return answer;
        };
        QAction* prefs = nullptr;
        for (QAction* a : static_cast<QMainWindow*>(browser->window())->menuBar()->findChildren<QAction*>())
            if (a->objectName() == "PreferencesMenu") prefs = a;
        ASSERT_NE(prefs, nullptr);
        prefs->trigger();
        ASSERT_NE(browser->preferencesWindow(), nullptr);
        // The user picks the metadata tab.
        PrefsTabView* tabs = browser->preferencesWindow()->tabView();
        // Index 1 is the metadata tab, as the assertion against metaDataPage below confirms.
        tabs->setSelectedTab(1);
        tabs->updateActiveView();
        page = browser->preferencesWindow()->metaDataPage();
        ASSERT_EQ(tabs->currentPage(), page);
    }
    void TearDown() override {
        MetaDataController::alertHook() = nullptr;
        BrowserController::releaseDefaultController();
        MetadataLists::resetShared();
    }
    // Reads the property list straight from disk, so a test sees only what was actually written.
    Value onDisk(const QString& path) const { return Plist::readFile(path).value; }

    TempHome home;
    BrowserController* browser = nullptr;
    MetaDataController* page = nullptr;
    QStringList alerts;
    bool answer = true;
};

TEST_F(MetadataPageTest, RenameCarriesToExactlyMatchingRecordsAndTheFile) {
    const QString old = ZTDefaultStudioList().first();
    EXPECT_EQ(page->rows(List::Studio), ZTDefaultStudioList());
    page->setObjectValue(List::Studio, 0, "Renamed Studio");
    EXPECT_TRUE(alerts.isEmpty());
    // The rename reaches the metadata file at once, without a save, and leaves the other lists
    // such as videoKind as they were.
    EXPECT_EQ(onDisk(ZTCurrentMetadataPath()).value("studio").toStringList().first(), "Renamed Studio");
    EXPECT_EQ(onDisk(ZTCurrentMetadataPath()).value("videoKind").toStringList(), ZTDefaultVideoKindList());
    ASSERT_TRUE(browser->dataSource()->saveLibrary());
    const Value master = onDisk(ZTCurrentWorkingPath()).value("MasterList");
    EXPECT_EQ(master.value("M1").value("Studio").toString(), "Renamed Studio");
    EXPECT_EQ(master.value("M2").value("Studio").toString(), old.toUpper());  // another case keeps its name
}

TEST_F(MetadataPageTest, RefusedNamesKeepTheEntry) {
    const QStringList before = page->rows(List::Genre);
    // Blank text, spaces and dashes are all refused as empty. A name matching another row in any
    // case, or the row's own name in another case, is refused as a duplicate.
    struct Case { QString text; const char* key; } cases[] = {
        {"", "MessageEmptyErr"},
        {" ", "MessageEmptyErr"},
        {"-------", "MessageEmptyErr"},
        {"A,B", "MessageCommaErr"},
        {before.at(1).toLower(), "MessageDupErr"},
        {before.at(0).toUpper(), "MessageDupErr"},  // only the case of the row itself
    };
    for (const auto& c : cases) {
        alerts.clear();
        page->setObjectValue(List::Genre, 0, c.text);
        ASSERT_EQ(alerts.size(), 1) << c.text.toStdString();
        // Only the message's text before its %1 placeholder is compared, so the check holds
        // whatever is filled in.
        EXPECT_TRUE(alerts.first().startsWith(ZTLocalizedString(c.key).section("%1", 0, 0))) << c.text.toStdString();
        EXPECT_EQ(page->rows(List::Genre), before);
    }
    alerts.clear();
    page->setObjectValue(List::Genre, 0, before.at(0));  // unchanged: answered like an empty name, no change
    EXPECT_EQ(alerts, QStringList{ZTLocalizedString("MessageEmptyErr")});
    EXPECT_EQ(page->rows(List::Genre), before);
}

TEST_F(MetadataPageTest, AddGivesUniqueUntitledAndRemoveAsksFirst) {
    page->addItemAction(List::Genre);
    // Index of the row just appended: if the list held five genres before the add, row is 5.
    const int row = page->rows(List::Genre).size() - 1;
    EXPECT_EQ(page->rows(List::Genre).at(row), ZTLocalizedString("Untitled"));
    // Unlike an unchanged name in the refusal test, confirming the offered Untitled raises no
    // alert.
    page->setObjectValue(List::Genre, row, ZTLocalizedString("Untitled"));  // accepted as offered
    EXPECT_TRUE(alerts.isEmpty());
    page->addItemAction(List::Genre);
    // Untitled is now taken, so the next new row gets the suffix (1).
    EXPECT_EQ(page->rows(List::Genre).last(), ZTLocalizedString("Untitled") + " (1)");
    page->setObjectValue(List::Genre, row + 1, "Western");
    EXPECT_EQ(onDisk(ZTCurrentMetadataPath()).value("genre").toStringList().mid(row), (QStringList{ZTLocalizedString("Untitled"), "Western"}));

    QTableView* table = page->tableView(List::Genre);
    table->selectRow(0);
    EXPECT_TRUE(page->removeButton(List::Genre)->isEnabled());
    answer = false;
    int updates = 0;
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ZTUpdateMetadata"), [&updates](const Notification&) { ++updates; });
    // The file is deleted so that finding it again below proves the refused removal still rewrote
    // it.
    QFile::remove(ZTCurrentMetadataPath());
    page->removeItemAction(List::Genre);
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(page->rows(List::Genre).size(), row + 2);
    // Refused, yet the lists are written as they stand and the menus told.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(onDisk(ZTCurrentMetadataPath()).value("genre").toStringList(), page->rows(List::Genre));
    answer = true;
    const QString first = page->rows(List::Genre).first();
    page->removeItemAction(List::Genre);
    EXPECT_FALSE(page->rows(List::Genre).contains(first));
    EXPECT_FALSE(onDisk(ZTCurrentMetadataPath()).value("genre").toStringList().contains(first));
    ASSERT_TRUE(browser->dataSource()->saveLibrary());
    // Removing a genre from the list leaves movie records alone: M3 still carries the removed name
    // once the library is saved.
    EXPECT_EQ(onDisk(ZTCurrentWorkingPath()).value("MasterList").value("M3").value("Genre").toString(), first);
}

}  // namespace
