/*
 * Tests BrowserDataSource's library tree through the LibraryTest fixture. It covers unique and
 * untitled names, movie duration conversion, loading, rebuilding and saving the plist, creating,
 * renaming and moving nodes, typed node lists, and label notifications. Most tests write a plist
 * with node(), open it, and then inspect the live tree through live() and the file through
 * saved(). Type 1 nodes come back from playlists(), type 2 from movieTrailers() and type 5 from
 * movieBooks(); the nodes named as folders use type 3.
 */
#include "tests/library/LibraryFixture.h"

#include "platform/NotificationCenter.h"

namespace {

// Builds an array of dictionaries holding only Name, which is all the unique-name check reads.
Value named(std::initializer_list<const char*> names) {
    Value out = Value::array();
    for (const char* n : names) out.append(Value::dict({{"Name", n}}));
    return out;
}

}  // namespace

// The candidates are B, then B (1), B (2) and so on, and the first one not among the sibling names
// wins. The comparison is case-sensitive, so a lone lowercase b leaves B free.
TEST(UniqueNames, FirstFreeCandidate) {
    struct Case {
        std::initializer_list<const char*> siblings;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "B"},
        {{"B"}, "B (1)"},
        {{"B", "B (1)"}, "B (2)"},
        {{"B (1)", "Other"}, "B"},
        {{"B", "B (2)", "x"}, "B (1)"},
        {{"B", "B (1)", "B (2)"}, "B (3)"},  // every candidate below n is taken
        {{"b"}, "B"},                        // case-sensitive
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowserDataSource::generateUniqueItemInArray(named(c.siblings), QStringLiteral("B")),
                  QString::fromUtf8(c.expected))
            << named(c.siblings);
}

// Folders and smart folders get their own untitled names; the book type, an unknown type and a
// negative type all get the movie book name.
TEST(UniqueNames, UntitledNamesByType) {
    const QString book = ZTLocalizedString("UntitledMovieBook");
    EXPECT_EQ(BrowserDataSource::generateUntitledItemInArray(Value::array(), NodeType::Folder), ZTLocalizedString("UntitledFolder"));
    EXPECT_EQ(BrowserDataSource::generateUntitledItemInArray(Value::array(), NodeType::SmartFolder),
              ZTLocalizedString("UntitledSmartFolder"));
    EXPECT_EQ(BrowserDataSource::generateUntitledItemInArray(Value::array(), NodeType::Book), book);
    EXPECT_EQ(BrowserDataSource::generateUntitledItemInArray(Value::array(), NodeType(42)), book);
    EXPECT_EQ(BrowserDataSource::generateUntitledItemInArray(Value::array(), NodeType(-1)), book);
}

// The seconds are timeValue over timeScale, truncated: 5400/600 gives 9, 599/600 gives 0, and a
// scale of 0 counts as 60, so 120 gives 2. A false or missing has-duration flag, a non-dictionary,
// and INT64_MIN over -1 all give 0.
TEST(MovieDuration, WholeSeconds) {
    struct Case {
        Value attributes;
        float seconds;
    };
    auto attrs = [](long long value, long long scale) {
        return Value::dict({{"QTMovieHasDurationAttribute", true},
                            {"QTMovieDurationAttribute", Value::dict({{"timeValue", value}, {"timeScale", scale}})}});
    };
    const Case cases[] = {
        {attrs(5400, 600), 9.0f},
        {attrs(599, 600), 0.0f},
        {attrs(120, 0), 2.0f},  // a scale of 0 counts as 60
        {attrs(INT64_MIN, -1), 0.0f},
        {Value::dict({{"QTMovieHasDurationAttribute", false}}), 0.0f},
        {Value::dict({{"QTMovieDurationAttribute", Value::dict({{"timeValue", 600}, {"timeScale", 600}})}}), 0.0f},
        {Value("not a dictionary"), 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(BrowserDataSource::convertTimeValueToFloat(c.attributes), c.seconds);
}

// A default library is read and written back with the same contents and raises no alerts.
TEST_F(LibraryTest, FreshLibraryIsWrittenAgainUnchanged) {
    const Value first = ZTDefaultXML();
    write(first);
    BrowserDataSource& ds = open();
    EXPECT_TRUE(ds.isLibraryUsable());
    EXPECT_TRUE(ds.libraryArray().isEmpty());
    EXPECT_EQ(saved(), first);
    EXPECT_TRUE(alerts.empty());
}

// With no plist present, loading creates one from the first contents, whose keyword list holds
// seven entries.
TEST_F(LibraryTest, MissingFileStartsFromFirstContents) {
    BrowserDataSource& ds = open();
    EXPECT_TRUE(ds.isLibraryUsable());
    EXPECT_TRUE(QFileInfo::exists(plistPath()));
    EXPECT_EQ(saved()["KeywordsList"].size(), 7u);
}

// Children are sorted ignoring case and with numbers compared by value, giving Movie 1, movie 2,
// Movie 10. libraryArray sorts the top level the same way, while rootItems keeps the file's order.
// A leaf still gets an empty Children array, and parentForItem returns the very object of its
// parent.
TEST_F(LibraryTest, TreeIsRebuiltInFinderOrder) {
    write(library({node("F", 3, "Folder"), node("A", 1, "Movie 10", "F"), node("B", 1, "movie 2", "F"),
                   node("C", 1, "Movie 1", "F"), node("D", 0, "Zulu"), node("E", 0, "alpha"),
                   node("G", 3, "Inner", "F"), node("H", 5, "Deep", "G")}));
    BrowserDataSource& ds = open();
    EXPECT_EQ(names(ds.libraryArray()), QStringList({"alpha", "Folder", "Zulu"}));
    const Value folder = live("F");
    EXPECT_EQ(names(folder["Children"]), QStringList({"Inner", "Movie 1", "movie 2", "Movie 10"}));
    EXPECT_EQ(names(live("G")["Children"]), QStringList({"Deep"}));
    EXPECT_TRUE(live("H")["Children"].isArray());
    EXPECT_TRUE(live("H")["Children"].isEmpty());
    EXPECT_TRUE(ds.parentForItem(live("H")).sameObject(live("G")));
    EXPECT_EQ(names(ds.rootItems()), QStringList({"Folder", "Zulu", "alpha"}));  // library order
}

// Children exists only in memory: the saved text has no Children key while the live nodes still
// list theirs.
TEST_F(LibraryTest, SavedFileHasNoChildrenAndTheLiveTreeKeepsThem) {
    write(library({node("F", 3, "Folder"), node("A", 1, "List", "F"), node("G", 3, "Sub", "F"),
                   node("H", 2, "Trailer", "G")}));
    BrowserDataSource& ds = open();
    ASSERT_TRUE(ds.saveLibrary());
    const QByteArray text = [&] {
        QFile f(plistPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_FALSE(text.contains("<key>Children</key>"));
    // Saving does not strip the tree the source list is showing.
    EXPECT_EQ(names(live("F")["Children"]), QStringList({"List", "Sub"}));
    EXPECT_EQ(names(live("G")["Children"]), QStringList({"Trailer"}));
}

// A record holding a number, a UTC date and a nested document survives a load and save unchanged.
// A second load and save reproduces the first saved file, and the added smart folder sorts after
// List under its untitled name.
TEST_F(LibraryTest, RoundTripThroughSaveAndLoad) {
    Value lib = library({node("P", 0, "Project", QString(), {"M1"}), node("F", 3, "Folder"),
                         node("L", 1, "List", "F", {"M1"})},
                        {movie("M1", "P")});
    lib["MasterList"]["M1"].set("Duration", 12.5);
    lib["MasterList"]["M1"].set("DateCreated", QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    lib["MasterList"]["M1"].set("Document", Value::dict({{"x", Value::array({1, "two"})}}));
    write(lib);
    {
        BrowserDataSource& ds = open();
        ds.addChildItem(NodeType::SmartFolder, live("F"));
        ds.saveLibrary();
    }
    const Value first = saved();
    BrowserDataSource& again = open();
    again.saveLibrary();
    EXPECT_EQ(saved(), first);
    EXPECT_EQ(first["MasterList"], lib["MasterList"]);
    EXPECT_EQ(names(live("F")["Children"]), QStringList({"List", ZTLocalizedString("UntitledSmartFolder")}));
}

// deselectAllItem before each creation puts every folder at the top level, and the names count up
// from the untitled name.
TEST_F(LibraryTest, CreatingThreeFoldersAndRenamingTheSecond) {
    BrowserDataSource& ds = open();
    const QString t = ZTLocalizedString("UntitledFolder");
    std::vector<Value> made;
    for (int i = 0; i < 3; ++i) {
        ds.deselectAllItem();
        made.push_back(ds.createDocument(NodeType::Folder));
    }
    EXPECT_EQ(made[0]["Name"].toString(), t);
    EXPECT_EQ(made[1]["Name"].toString(), t + " (1)");
    EXPECT_EQ(made[2]["Name"].toString(), t + " (2)");
    for (const Value& n : made) EXPECT_TRUE(QFileInfo(nodeFolder(n)).isDir());
    EXPECT_EQ(saved()["Library"].size(), 3u);  // each creation is written at once

    // The node's own current name still counts as taken, so the bare untitled name, (1) and (2)
    // are all in use and the rename yields (3). The saved file keeps the creation order.
    ds.outlineViewSetObjectValue(t, made[1]);
    EXPECT_EQ(made[1]["Name"].toString(), t + " (3)");
    EXPECT_EQ(names(saved()["Library"]), QStringList({t, t + " (3)", t + " (2)"}));
}

// A selected trailer inside a folder sends the new playlist into that folder, the folder itself
// sends it inside, and a top-level playlist keeps it at the top level. The new node becomes
// selected, with a 36-character ID, label -1 and an empty KeyList. Only the smart folder gets a
// Filters dictionary.
TEST_F(LibraryTest, NewNodeGoesWhereTheSelectionSays) {
    write(library({node("F", 3, "Folder"), node("T", 2, "Trailer", "F"), node("L", 1, "List")}));
    BrowserDataSource& ds = open();
    const QString untitled = ZTLocalizedString("UntitledPlayList");

    ds.selectItem(live("T"));  // a trailer inside a folder: into that folder
    Value a = ds.createDocument(NodeType::Playlist);
    EXPECT_EQ(a["Parent"].toString(), "F");
    EXPECT_TRUE(ds.selectedItem().sameObject(a));

    ds.selectItem(live("F"));  // the folder itself
    Value b = ds.createDocument(NodeType::Playlist);
    EXPECT_EQ(b["Parent"].toString(), "F");
    // This is the second untitled playlist in F, so it gets (1).
    EXPECT_EQ(b["Name"].toString(), untitled + " (1)");

    ds.selectItem(live("L"));  // a top-level playlist: top level
    Value c = ds.createDocument(NodeType::Playlist);
    EXPECT_FALSE(c.contains("Parent"));
    EXPECT_EQ(c["Name"].toString(), untitled);
    EXPECT_EQ(c["Type"].toInt(), 1);
    EXPECT_EQ(c["Label"].toInt(), -1);
    EXPECT_TRUE(c["KeyList"].isArray());
    EXPECT_EQ(c["ID"].toString().size(), 36);
    EXPECT_FALSE(c.contains("Filters"));
    EXPECT_TRUE(ds.createDocument(NodeType::SmartFolder)["Filters"].isDict());
}

// An empty name, a blank name and the unchanged name all leave the node as it was but reselect it.
// A name with a line break and a slash is stored as typed.
TEST_F(LibraryTest, RenameToBlankKeepsTheName) {
    write(library({node("A", 1, "Keep")}));
    BrowserDataSource& ds = open();
    for (const QString& text : {QString(), QStringLiteral(" "), QStringLiteral("Keep")}) {
        ds.deselectAllItem();
        ds.outlineViewSetObjectValue(text, live("A"));
        EXPECT_EQ(live("A")["Name"].toString(), "Keep");
        EXPECT_TRUE(ds.selectedItem().sameObject(live("A")));  // reselected in every case
    }
    ds.outlineViewSetObjectValue("Line\nwith / slash", live("A"));
    EXPECT_EQ(saved()["Library"].at(0)["Name"].toString(), "Line\nwith / slash");
}

// Moving to the top level drops Parent and renames only on a clash with top-level names: A becomes
// N (1) beside X, then B becomes N (2). Y moves into F and back out keeping Other. The four moves
// post four split-view updates in all.
TEST_F(LibraryTest, MovingToTheTopLevelKeepsOrNumbersTheName) {
    write(library({node("F", 3, "Folder"), node("A", 1, "N", "F"), node("B", 1, "N", "F"), node("X", 1, "N"),
                   node("Y", 1, "Other")}));
    BrowserDataSource& ds = open();
    int posted = 0;
    NotificationCenter::defaultCenter().addObserver(this, "ZTUpdateSubViewInSplitView",
                                                    [&](const Notification&) { ++posted; });
    ds.arrangeItemAtIndex(live("A"));
    EXPECT_EQ(live("A")["Name"].toString(), "N (1)");
    EXPECT_FALSE(live("A").contains("Parent"));
    ds.arrangeItemAtIndex(live("B"));
    EXPECT_EQ(live("B")["Name"].toString(), "N (2)");
    ds.arrangeItemAtIndex(live("Y"), live("F"));
    EXPECT_EQ(live("Y")["Parent"].toString(), "F");
    ds.arrangeItemAtIndex(live("Y"));
    EXPECT_EQ(live("Y")["Name"].toString(), "Other");
    EXPECT_TRUE(ds.selectedItem().sameObject(live("Y")));
    EXPECT_EQ(posted, 4);
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Moving a folder into its own subfolder or into itself, or a folder into a playlist, is ignored.
// Moving the list into G works and is saved at once, at the list's file position 2.
TEST_F(LibraryTest, MovingIntoAFolderRefusesCycles) {
    write(library({node("F", 3, "Outer"), node("G", 3, "Inner", "F"), node("L", 1, "List")}));
    BrowserDataSource& ds = open();
    ds.arrangeItemAtIndex(live("F"), live("G"));  // into its own subfolder
    ds.arrangeItemAtIndex(live("F"), live("F"));  // into itself
    ds.arrangeItemAtIndex(live("G"), live("L"));  // into a playlist
    EXPECT_FALSE(live("F").contains("Parent"));
    EXPECT_EQ(live("G")["Parent"].toString(), "F");
    ds.arrangeItemAtIndex(live("L"), live("G"));
    EXPECT_EQ(saved()["Library"].at(2)["Parent"].toString(), "G");
    EXPECT_EQ(names(live("G")["Children"]), QStringList({"List"}));
}

// The typed lists collect nodes across levels and sort them ignoring case. With nothing selected
// the type is empty and the path null; selecting the book gives its Data folder path and its name.
TEST_F(LibraryTest, NodeListsByTypeAreSortedByName) {
    write(library({node("F", 3, "Folder"), node("B", 1, "b list", "F"), node("A", 1, "A list"),
                   node("T", 2, "Trailer"), node("K", 5, "Book")}));
    BrowserDataSource& ds = open();
    EXPECT_EQ(names(ds.playlists()), QStringList({"A list", "b list"}));
    EXPECT_EQ(names(ds.movieTrailers()), QStringList({"Trailer"}));
    EXPECT_EQ(names(ds.movieBooks()), QStringList({"Book"}));
    EXPECT_TRUE(ds.checkExistItem(live("B")));
    EXPECT_FALSE(ds.checkExistItem(node("Z", 1, "nope")));
    EXPECT_EQ(ds.currentSelectedType(), std::nullopt);
    EXPECT_TRUE(ds.currentSelectedItemPath().isNull());
    ds.selectItem(live("K"));
    EXPECT_EQ(ds.currentSelectedType(), NodeType::Book);
    EXPECT_EQ(ds.currentSelectedItemPath(), nodeFolder(live("K")));
    EXPECT_EQ(ds.currentSelectedItemTitle(), "Book");
}

// A ZTLabelUpdate sent while nothing is selected changes no node; once A is selected, the posted
// value becomes its Label.
TEST_F(LibraryTest, LabelReportsReachTheSelectedNode) {
    write(library({node("A", 1, "List")}));
    BrowserDataSource& ds = open();
    NotificationCenter::defaultCenter().postNotification("ZTLabelUpdate", Value(3));  // nothing selected
    EXPECT_EQ(live("A")["Label"].toInt(), -1);
    ds.selectItem(live("A"));
    NotificationCenter::defaultCenter().postNotification("ZTLabelUpdate", Value(3));
    EXPECT_EQ(live("A")["Label"].toInt(), 3);
}
