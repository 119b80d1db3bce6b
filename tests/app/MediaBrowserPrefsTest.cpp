// The page of the media browser's search folders: each change is in the defaults file
// on disk at once; duplicates are found through links and path spellings; blank names
// are refused and an unchanged one is not an error.
#include "tests/app/BrowserWindowsFixture.h"
#include "app/browsers/MediaBrowser.h"
#include "app/preferences/MediaBrowserPrefsController.h"
#include "controls/PopUpButton.h"
#include "app/preferences/PreferenceController.h"
#include "app/preferences/PrefsTabView.h"
#include "platform/Plist.h"
#include "tests/support/GuiWatchdog.h"
#include "tests/support/SleepyMount.h"
#include "tests/support/TempHome.h"
#include "controls/TextField.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using Folder = SearchFolders::Folder;

class MediaBrowserPrefsTest : public ::testing::Test {
protected:
    TempHome home;
    QStringList alerts;
    // What the alert hook answers, so a test can decline a confirmation by setting it to false.
    bool confirm = true;
    // Returned by the panel hook as the picked folder; an empty string acts as a cancelled panel.
    QString chosen;
    // Each folder the panel was asked to start in, in call order.
    QStringList panelStarts;

    void SetUp() override {
        QDir().mkpath(home.file("Videos"));
        QDir().mkpath(home.file("Films"));
        // The seed is stored in tilde form, and folders added under home come back the same way,
        // e.g. home.file("Films") is written as "~/Films".
        SearchFolders::write({{"Movies", "~/Videos"}});
        // The hook ignores its second argument and records every message, so a test can count
        // alerts as well as read them.
        MediaBrowserPrefsController::alertHook() = [this](const QString& m, bool) {
            alerts << m;
            return confirm;
        };
        MediaBrowserPrefsController::chooseFolderHook() = [this](const QString& start) {
            panelStarts << start;
            return chosen;
        };
    }
    // The hooks capture this, so they are cleared before the fixture goes away and no later test
    // calls into a dead object.
    void TearDown() override {
        MediaBrowserPrefsController::alertHook() = nullptr;
        MediaBrowserPrefsController::chooseFolderHook() = nullptr;
    }
    // MOVIESEARCHAREA as the defaults file on disk holds it.
    QVector<Folder> onDisk() const {
        // Reads the file itself, not the in-memory defaults, so a passing check proves the change
        // was written out.
        const Value all = Plist::readFile(UserDefaults::standard().filePath()).value;
        return SearchFolders::fromValue(all[QStringLiteral("MOVIESEARCHAREA")]);
    }
    // Same "name=path" form as tableRows, so the table and the file can be compared with each
    // other and with literals.
    static QStringList names(const QVector<Folder>& list) {
        QStringList out;
        for (const Folder& f : list) out << f.name + "=" + f.path;
        return out;
    }
    static QStringList tableRows(MediaBrowserPrefsController& page) {
        QStringList out;
        QAbstractItemModel* m = page.tableView()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + "=" + m->index(r, 1).data().toString();
        return out;
    }
};

TEST_F(MediaBrowserPrefsTest, AddingAFolderWritesItAndStartsEditingItsName) {
    MediaBrowserPrefsController page;
    page.resize(420, 300);
    page.show();
    EXPECT_EQ(page.titleField()->text(), ZTLocalizedString("ScanDir"));
    EXPECT_EQ(page.tableView()->model()->headerData(1, Qt::Horizontal).toString(), ZTLocalizedString("Location"));
    EXPECT_EQ(tableRows(page), QStringList{"Movies=~/Videos"});
    EXPECT_FALSE(page.removeButton()->isEnabled());
    // Only the name column is editable; the location changes only through the panel.
    EXPECT_FALSE(page.tableView()->model()->index(0, 1).flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(page.tableView()->model()->index(0, 0).flags() & Qt::ItemIsEditable);

    chosen = home.file("Films");
    page.addButton()->click();
    // The seeded "~/Videos" is expanded to the absolute folder before it is given to the panel.
    EXPECT_EQ(panelStarts, QStringList{home.file("Videos")});  // the last entry's folder
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(names(onDisk()), (QStringList{"Movies=~/Videos", "Films=~/Films"}));
    // Adding leaves an inline TextField open in the table's viewport for the new row's name.
    TextField* editor = page.tableView()->viewport()->findChild<TextField*>();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(page.tableView()->currentIndex(), page.tableView()->model()->index(1, 0));
    // The new row is current but not selected.
    EXPECT_FALSE(page.tableView()->selectionModel()->hasSelection());
}

// The same folder however it is spelled is refused, and nothing is written.
TEST_F(MediaBrowserPrefsTest, TheSameFolderUnderAnotherSpellingIsRefused) {
    ASSERT_TRUE(QFile::link(home.file("Videos"), home.file("Linked")));
    // Five spellings of one folder: plain, trailing slash, a dot step, a detour through the
    // sibling Films, and the symlink.
    const QStringList spellings{home.file("Videos"), home.file("Videos/"), home.file("./Videos"),
                                home.file("Films/../Videos"), home.file("Linked")};
    MediaBrowserPrefsController page;
    for (const QString& spelling : spellings) {
        SCOPED_TRACE(spelling.toStdString());
        alerts.clear();
        chosen = spelling;
        page.addItemAction();
        // ASSERT rather than EXPECT so alerts[0] below is never read from an empty list.
        ASSERT_EQ(alerts.size(), 1);
        // Only the message text before the %1 placeholder is compared, since what fills the
        // placeholder is not fixed here.
        EXPECT_TRUE(alerts[0].startsWith(ZTLocalizedString("DirDupErr").section(QStringLiteral("%1"), 0, 0)));
        EXPECT_EQ(names(onDisk()), QStringList{"Movies=~/Videos"});
        EXPECT_EQ(tableRows(page), QStringList{"Movies=~/Videos"});
    }
    // Cancelling the panel changes nothing either.
    alerts.clear();
    chosen.clear();
    page.addItemAction();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(page.mediaArray().size(), 1);
}

// A search folder on a share that fell asleep (a NAS): adding another folder compares it
// with the listed ones without waiting for the share, so the window answers; the share's
// own folder under another spelling is still refused.
TEST_F(MediaBrowserPrefsTest, AddingAFolderBesideOneOnASleepingShareLeavesTheWindowAnswering) {
    // The share's mount point sits beside the temporary home, not inside it, so its folder stays
    // an absolute path in the list.
    const QString disk = home.file("NAS-disk"), share = home.path() + "-NAS";
    ASSERT_TRUE(QDir().mkpath(disk + "/Films"));
    ASSERT_TRUE(QDir().mkpath(share));
    auto drive = std::make_unique<SleepyMount>(disk, share);
    // Where nothing can be mounted the test is skipped rather than failed.
    if (!drive->mounted()) GTEST_SKIP() << "no file system can be mounted here: " << drive->error();
    SearchFolders::write({{"Movies", "~/Videos"}, {"Shared", share + "/Films"}});
    {
        MediaBrowserPrefsController page;
        page.show();
        GuiWatchdog dog("AddingAFolderBesideOneOnASleepingShare");
        // If the GUI thread is held for 4000 ms the drive is woken, so a stalled add ends the wait
        // instead of hanging the run.
        dog.onHeld(std::chrono::milliseconds(4000), [&] { drive->wake(); });
        drive->sleep();
        const struct {
            QString chosen;
            bool refused;
        } cases[] = {{home.file("Films"), false}, {share + "/Films/", true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.chosen.toStdString());
            alerts.clear();
            chosen = c.chosen;
            // Pauses are measured afresh for each case so each add is timed on its own.
            dog.resetPauses();
            page.addItemAction();
            EXPECT_LT(dog.longestPause().count(), 1000) << "the window waited for the share";
            EXPECT_EQ(alerts.size(), c.refused ? 1 : 0);
        }
        // The accepted folder is appended after the existing entries, the refused one leaves no
        // trace.
        EXPECT_EQ(names(onDisk()), (QStringList{"Movies=~/Videos", "Shared=" + share + "/Films", "Films=~/Films"}));
        drive->wake();
    }
    // The drive is unmounted before its mount point directory is removed.
    drive.reset();
    QDir().rmdir(share);
}

TEST_F(MediaBrowserPrefsTest, RenamingKeepsBlankNamesOutAndTakesUnchangedOnesQuietly) {
    struct Case {
        QString typed;
        bool refused;
        QString nameAfter;
    };
    // The repeated name must pass without an alert; blank and whitespace-only names are refused
    // and the previous name stays; markup is kept as literal text.
    const QVector<Case> cases{
        {"Home movies", false, "Home movies"},
        {"Home movies", false, "Home movies"},  // unchanged: no alert
        {"", true, "Home movies"},
        {" ", true, "Home movies"},
        {"  \t", true, "Home movies"},
        {"<b>Bold</b>", false, "<b>Bold</b>"},
    };
    MediaBrowserPrefsController page;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        alerts.clear();
        // Typed into the table as a user does; the commit follows once the edit ends.
        page.tableView()->model()->setData(page.tableView()->model()->index(0, 0), c.typed);
        QCoreApplication::processEvents();
        // A refusal gives exactly one MessageEmptyErr alert.
        EXPECT_EQ(alerts, c.refused ? QStringList{ZTLocalizedString("MessageEmptyErr")} : QStringList{});
        EXPECT_EQ(page.tableView()->model()->index(0, 0).data().toString(), c.nameAfter);
        // The file matches the table after each case, including refused ones.
        EXPECT_EQ(names(onDisk()), QStringList{c.nameAfter + "=~/Videos"});
    }
}

TEST_F(MediaBrowserPrefsTest, RemovingAsksOnceAndRemovesEverySelectedRow) {
    SearchFolders::write({{"A", "~/A"}, {"B", "~/B"}, {"C", "~/C"}, {"D", "~/D"}});
    MediaBrowserPrefsController page;
    QTableView* table = page.tableView();
    // Rows 0 and 2 are selected, so the removal must handle rows that are not next to each other.
    table->selectionModel()->select(table->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(page.removeButton()->isEnabled());

    // Declining the one confirmation keeps all four entries in the file.
    confirm = false;
    page.removeButton()->click();
    EXPECT_EQ(alerts, QStringList{ZTLocalizedString("RemoveItemMsg")});
    EXPECT_EQ(names(onDisk()).size(), 4);

    confirm = true;
    alerts.clear();
    page.removeButton()->click();
    // Two selected rows still give a single confirmation.
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(names(onDisk()), (QStringList{"B=~/B", "D=~/D"}));
    EXPECT_EQ(tableRows(page), (QStringList{"B=~/B", "D=~/D"}));
    // The selection is gone after removal, which disables the button.
    EXPECT_FALSE(page.removeButton()->isEnabled());

    // An empty list starts the panel at home.
    table->selectAll();
    page.removeItemAction();
    EXPECT_TRUE(onDisk().isEmpty());
    page.addItemAction();
    // With no entry left to take a folder from, the panel falls back to QDir::homePath().
    EXPECT_EQ(panelStarts.last(), QDir::homePath());
}

// The page as a user reaches it: Marquetide ▸ Preferences, its last tab; a folder
// added there is in the file at once and in the media browser's pop-up next time.
class MediaBrowserPrefsRoad : public BrowserWindowsFixture {
protected:
    // Any media browser the test opened is deleted before the base fixture tears the windows down.
    void TearDown() override {
        MediaBrowserPrefsController::chooseFolderHook() = nullptr;
        if (MediaBrowser* b = MediaBrowser::existingController()) delete b;
        BrowserWindowsFixture::TearDown();
    }
};

TEST_F(MediaBrowserPrefsRoad, TheLastPreferencesTabKeepsTheMediaBrowserFolders) {
    start();
    QDir().mkpath(home.file("Films"));
    // The menu entry is found by objectName across every menu of the main window's bar.
    for (QAction* a : app->browser()->mainWindow()->menuBar()->findChildren<QAction*>())
        if (a->objectName() == "PreferencesMenu") a->trigger();
    PreferenceController* prefs = app->browser()->preferencesWindow();
    ASSERT_TRUE(prefs);
    PrefsTabView* tabs = prefs->tabView();
    ASSERT_EQ(tabs->tabCount(), 4);
    // Counting the width in slots of kTabFraction, 3.5 slots is the middle of the fourth slot,
    // e.g. width 600 and fraction 0.25 give x = 525; y = 20 stays within the tab row.
    const QPointF onLastTab(tabs->width() * PrefsTabView::kTabFraction * 3.5, 20);
    // A full click: the press holds LeftButton, the release reports no buttons still held.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, onLastTab, tabs->mapToGlobal(onLastTab), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tabs, &e);
    }
    auto* page = qobject_cast<MediaBrowserPrefsController*>(tabs->currentPage());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->mediaArray().size(), 1);  // the seeded Movies folder

    // The panel's start folder is ignored; the hook always answers Films.
    MediaBrowserPrefsController::chooseFolderHook() = [this](const QString&) { return home.file("Films"); };
    page->addButton()->click();
    // In the file while the window is still open: a quit now loses nothing.
    const Value onDisk = Plist::readFile(UserDefaults::standard().filePath()).value;
    EXPECT_EQ(SearchFolders::fromValue(onDisk[QStringLiteral("MOVIESEARCHAREA")]).size(), 2);

    // The media browser opened afterwards shows the new folder as its second pop-up item, after
    // the seeded Movies.
    windowMenuItem("MediaBrowser")->trigger();
    MediaBrowser* browser = MediaBrowser::existingController();
    ASSERT_TRUE(browser);
    ASSERT_EQ(browser->sourcePopupButton()->numberOfItems(), 2);
    EXPECT_EQ(PopUpButton::titleOfItem(browser->sourcePopupButton()->itemAtIndex(1)), "Films");
}

}  // namespace
