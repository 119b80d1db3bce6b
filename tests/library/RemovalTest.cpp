/*
 * Checks how the browser data source removes nodes and movies and adds movies to lists by
 * position. The fixture writes one library of eight nodes and three movie records and makes a
 * folder for each node. Each test opens a source, selects a node and calls removeDocument,
 * deleteItemsInSelectedItem or an add method. It then checks the live tree (live), the in-memory
 * master list (record), the saved file (saved), the folders on disk and the alerts. As
 * CancelChangesNothing shows, a source opened with false leaves everything in place when asked to
 * remove.
 */
#include "tests/library/LibraryFixture.h"

#include "library/ZTItem.h"

namespace {
// QFileInfo::isDir is false for a path that no longer exists, so EXPECT_FALSE on it checks that a
// removal deleted the folder.
bool isDir(const QString& p) { return QFileInfo(p).isDir(); }
}

class RemovalTest : public LibraryTest {
protected:
    // Project P owns M1 (with a trailer page) and M2; playlist L, trailer T, smart
    // folder S and book B list M1; folder F holds project Q (owning M3) and playlist R.
    void SetUp() override {
        LibraryTest::SetUp();
        // The true given to movie for M1 sets its MovieTrailer flag, which only removing the
        // trailer node T or taking M1 out of T clears.
        write(library({node("P", 0, "Project", QString(), {"M1", "M2"}), node("L", 1, "List", QString(), {"M1"}),
                       node("T", 2, "Trailer", QString(), {"M1"}), node("S", 4, "Smart", QString(), {"M1"}),
                       node("B", 5, "Book", QString(), {"M1"}), node("F", 3, "Folder"),
                       node("Q", 0, "Inner project", "F", {"M3"}), node("R", 1, "Inner list", "F", {"M1", "M3"})},
                      {movie("M1", "P", true), movie("M2", "P"), movie("M3", "Q")}));
        // Every node gets its own folder under dataPath(), so a test can check which folders a
        // removal deletes and which it leaves.
        for (const char* id : {"P", "L", "T", "S", "B", "F", "Q", "R"}) QDir().mkpath(dataPath() + "/" + id);
    }

    // For example, project("M1", "P") gives dataPath()/P/M1.mqprj, and trailer() adds /Trailer
    // under that.
    QString project(const char* movieID, const char* pid) const {
        return dataPath() + "/" + pid + "/" + movieID + ".mqprj";
    }
    QString trailer() const { return project("M1", "P") + "/Trailer"; }
    // Reads the open source's in-memory master list, where a removed movie reads as a null Value.
    Value record(const char* id) const { return source->libraryDictionary()["MasterList"][id]; }
};

TEST_F(RemovalTest, RemovingAProjectDeletesItsFoldersAndRecords) {
    BrowserDataSource& ds = open();
    ds.selectItem(live("P"));
    ds.removeDocument();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].showCancel);
    EXPECT_TRUE(alerts[0].title.contains("Project"));
    EXPECT_FALSE(isDir(dataPath() + "/P"));
    EXPECT_TRUE(record("M1").isNull());
    EXPECT_TRUE(record("M2").isNull());
    EXPECT_FALSE(saved()["MasterList"].contains("M1"));
    EXPECT_TRUE(live("P").isNull());
    // Removing the top-level node P moves the selection to whatever node is now row 0.
    EXPECT_TRUE(ds.selectedItem().sameObject(ds.libraryArray().at(0)));  // row 0 after a top-level node
    // L still lists the removed M1 in memory right after the removal.
    EXPECT_EQ(live("L")["KeyList"].toStringList(), QStringList({"M1"}));  // cleaned when next shown
}

TEST_F(RemovalTest, CancelChangesNothing) {
    BrowserDataSource& ds = open(false);
    ds.selectItem(live("P"));
    ds.removeDocument();
    EXPECT_FALSE(live("P").isNull());
    EXPECT_TRUE(isDir(project("M2", "P")));
    ds.selectItem(live("L"));
    ds.deleteItemsInSelectedItem({"M1"});
    EXPECT_EQ(live("L")["KeyList"].toStringList(), QStringList({"M1"}));
}

TEST_F(RemovalTest, RemovingAFolderRemovesEverythingInIt) {
    BrowserDataSource& ds = open();
    ds.selectItem(live("Q"));
    ds.selectItem(live("F"));
    ds.removeDocument();
    for (const char* id : {"F", "Q", "R"}) {
        EXPECT_TRUE(live(id).isNull()) << id;
        EXPECT_FALSE(isDir(dataPath() + "/" + id)) << id;
    }
    EXPECT_TRUE(record("M3").isNull());
    // M1 is owned by P and only listed by R, so it survives R's removal, while M3 goes with its
    // owner Q.
    EXPECT_FALSE(record("M1").isNull());  // only listed by the inner playlist
    EXPECT_TRUE(isDir(trailer()));
    // Library is a flat array of all eight nodes, nested ones included, so removing F, Q and R
    // leaves 5.
    EXPECT_EQ(saved()["Library"].size(), 5u);
}

TEST_F(RemovalTest, RemovingANestedNodeSelectsItsParent) {
    BrowserDataSource& ds = open();
    ds.selectItem(live("R"));
    ds.removeDocument();
    // R sits in F, so the selection moves up to F, whose children then hold only Q.
    EXPECT_TRUE(ds.selectedItem().sameObject(live("F")));
    EXPECT_EQ(names(live("F")["Children"]), QStringList({"Inner project"}));
}

TEST_F(RemovalTest, OnlyATrailerNodeTakesTheTrailerFolder) {
    BrowserDataSource& ds = open();
    for (const char* id : {"L", "S", "B"}) {
        ds.selectItem(live(id));
        ds.removeDocument();
        // Removing a list, smart folder or book that lists M1 leaves both the trailer folder and
        // the MovieTrailer flag.
        EXPECT_TRUE(isDir(trailer())) << id;
        EXPECT_TRUE(record("M1")["MovieTrailer"].toBool()) << id;
    }
    ds.selectItem(live("T"));
    ds.removeDocument();
    // Only removing T deletes P/M1.mqprj/Trailer, and the project folder stays.
    EXPECT_FALSE(isDir(trailer()));
    EXPECT_TRUE(isDir(project("M1", "P")));
    EXPECT_FALSE(record("M1")["MovieTrailer"].toBool());
    EXPECT_FALSE(saved()["MasterList"]["M1"]["MovieTrailer"].toBool());
}

TEST_F(RemovalTest, RemovingMoviesFromListsKeepsTrailersUnlessItIsATrailer) {
    BrowserDataSource& ds = open();
    for (const char* id : {"L", "S", "B"}) {
        ds.selectItem(live(id));
        // An ID the list does not hold, such as "unknown", is skipped.
        ds.deleteItemsInSelectedItem({"M1", "unknown"});
        EXPECT_TRUE(live(id)["KeyList"].isEmpty()) << id;
        EXPECT_TRUE(isDir(trailer())) << id;
        EXPECT_FALSE(record("M1").isNull());
    }
    ds.selectItem(live("T"));
    ds.deleteItemsInSelectedItem({"M1"});
    EXPECT_FALSE(isDir(trailer()));
    EXPECT_FALSE(record("M1")["MovieTrailer"].toBool());
    // Taking M1 out of T deletes its trailer folder and clears the flag, and T stays selected.
    EXPECT_TRUE(ds.selectedItem().sameObject(live("T")));
}

TEST_F(RemovalTest, RemovingMoviesFromAProjectIsSavedAtOnce) {
    BrowserDataSource& ds = open();
    ds.selectItem(live("P"));
    // Removing from a project deletes the movie's folder and writes the file at once. The saved
    // Library[0], which is P, then lists only M1.
    ds.deleteItemsInSelectedItem({"M2", "nothing"});
    EXPECT_FALSE(isDir(project("M2", "P")));
    EXPECT_TRUE(isDir(project("M1", "P")));
    const Value file = saved();
    EXPECT_FALSE(file["MasterList"].contains("M2"));
    EXPECT_EQ(file["Library"].at(0)["KeyList"].toStringList(), QStringList({"M1"}));
}

TEST_F(RemovalTest, RemovingMoviesDoesNothingInAFolderOrWithoutMovies) {
    BrowserDataSource& ds = open();
    ds.selectItem(live("F"));
    ds.deleteItemsInSelectedItem({"M3"});
    ds.selectItem(live("P"));
    // A folder has no movies of its own, and an empty ID list has nothing to remove, so neither
    // raises an alert or changes anything.
    ds.deleteItemsInSelectedItem({});
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(record("M3").isNull());
}

TEST_F(RemovalTest, AddingMoviesByPositionInNameOrder) {
    BrowserDataSource& ds = open();
    // Playlists in name order: "Inner list", "List".
    ds.addPlaylistItem({"M2", "M1", "M2"}, 1);
    // Position 1 is L. M1 is already there and the second M2 repeats the first, so L gains M2
    // once.
    EXPECT_EQ(live("L")["KeyList"].toStringList(), QStringList({"M1", "M2"}));
    ds.addPlaylistItem({"M2"}, 0);
    // Position 0 is R, which gets M2 appended after M1 and M3.
    EXPECT_EQ(live("R")["KeyList"].toStringList(), QStringList({"M1", "M3", "M2"}));
    // Positions 7 and -1 lie outside the two playlists, and no result of them is checked.
    ds.addPlaylistItem({"M2"}, 7);
    ds.addPlaylistItem({"M2"}, -1);
    // T is the only trailer node, so it is position 0.
    ds.addMovieTrailerItem({"M2"}, 0);
    EXPECT_EQ(live("T")["KeyList"].toStringList(), QStringList({"M1", "M2"}));
    EXPECT_TRUE(record("M2")["MovieTrailer"].toBool());  // the menu registers like a drop
    ds.addMovieBookItem({"M3"}, 0);
    EXPECT_EQ(live("B")["KeyList"].toStringList(), QStringList({"M1", "M3"}));
}

TEST_F(RemovalTest, MovieIDsLeaveEveryNodeOfTheGivenID) {
    BrowserDataSource& ds = open();
    // The first argument is a node ID, so only R loses M1, while L, which lists the same movie,
    // keeps it.
    ds.deleteItemInLibrary("R", "M1");
    EXPECT_EQ(live("R")["KeyList"].toStringList(), QStringList({"M3"}));
    EXPECT_EQ(live("L")["KeyList"].toStringList(), QStringList({"M1"}));
}
