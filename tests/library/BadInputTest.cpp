/*
 * Tests how BrowserDataSource, opened through the LibraryTest fixture, deals with library files
 * that are damaged, odd or crafted. A file that cannot be read raises one alert naming it, leaves
 * the library unusable, refuses edits and stays byte for byte as it was. Broken or duplicate nodes
 * stay in the file while the shown tree remains a proper tree, and node IDs or project paths
 * cannot point a deletion outside the library folder. A sparse file opens and gains only the keys
 * an edit needs.
 */
#include "tests/library/LibraryFixture.h"

#include "platform/StandardPaths.h"
#include "library/ZTItem.h"

namespace {
// Gives back empty bytes if the file cannot be opened, because readAll on an unopened file returns
// nothing.
QByteArray contents(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
}  // namespace

TEST_F(LibraryTest, UnreadableLibraryIsReportedAndNeverWrittenOver) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Truncated XML, an empty file, a non-dictionary root, a string where the node list belongs,
    // and an array where the movie list belongs.
    const Case cases[] = {
        {"truncated", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Library</key><arr")},
        {"empty", QByteArray()},
        {"not a dictionary", Plist::toXml(Value::array({1, 2}))},
        {"node list of the wrong type", Plist::toXml(Value::dict({{"Library", "nodes"}}))},
        {"movie list of the wrong type", Plist::toXml(Value::dict({{"MasterList", Value::array()}}))},
    };
    for (const Case& c : cases) {
        QFile f(plistPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        alerts.clear();
        BrowserDataSource& ds = open();
        ASSERT_EQ(alerts.size(), 1u) << c.what;  // reading, not the start-up rebuild
        EXPECT_TRUE(alerts[0].message.contains(plistPath())) << c.what;
        EXPECT_FALSE(ds.isLibraryUsable());
        EXPECT_TRUE(ds.libraryDictionary().isNull());

        // Edits are refused with a word, never made and then lost.
        EXPECT_TRUE(ds.createDocument(NodeType::Playlist).isNull());
        EXPECT_TRUE(ds.addRootItem(NodeType::Playlist).isNull());
        EXPECT_FALSE(ds.saveLibrary());
        // After the three refused edits there are three alerts in all, and the newest one names
        // the library file.
        EXPECT_EQ(alerts.size(), 3u);
        EXPECT_TRUE(alerts[2].message.contains(plistPath()));
        // The damaged bytes must still be there exactly, so no refusal wrote anything.
        EXPECT_EQ(contents(plistPath()), c.bytes) << c.what;
    }
}

TEST_F(LibraryTest, FailedWriteIsReported) {
    write(library({}));
    BrowserDataSource& ds = open();
    // A file where the library folder was: no user, not even root, can write there.
    QDir(libraryFolder()).removeRecursively();
    // An empty file takes the folder's place, so the save cannot create its file inside it.
    QFile(libraryFolder()).open(QIODevice::WriteOnly);
    EXPECT_FALSE(ds.saveLibrary());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts.back().message.contains(plistPath()));
}

TEST_F(LibraryTest, BrokenNodesStayInTheFileAndDoNotBreakTheTree) {
    // Eleven entries: A and B name each other as parent, C is under A, O's parent does not exist,
    // and S is its own parent. There are two nodes with ID D plus a child K under D, a type-99
    // node, a bare string, and a dictionary with wrongly typed fields. Ten of these are shown.
    Value lib = library({node("A", 3, "Cycle A", "B"), node("B", 3, "Cycle B", "A"), node("C", 1, "Under A", "A"),
                         node("O", 1, "Orphan", "nowhere"), node("S", 1, "Self", "S"),
                         node("D", 3, "Dup one"), node("D", 3, "Dup two"), node("K", 1, "Kid of D", "D"),
                         node("U", 99, "Unknown type"), Value("not a node"),
                         Value::dict({{"Name", 5}, {"Type", "3"}, {"Parent", Value::array()}, {"KeyList", "x"}})});
    write(lib);
    BrowserDataSource& ds = open();
    EXPECT_TRUE(alerts.empty());
    // Every node is in view exactly once: a Parent that names nothing, or a cycle of
    // Parents, leaves the node at the top level.
    QStringList shown;
    ds.generateRecursiveData(ds.libraryArray());
    shown = names(ds.actionArray());
    EXPECT_EQ(shown.size(), 10);
    EXPECT_EQ(shown.removeDuplicates(), 0);
    EXPECT_TRUE(ds.parentForItem(live("O")).isNull());
    EXPECT_TRUE(ds.parentForItem(live("S")).isNull());
    EXPECT_TRUE(ds.parentForItem(live("A")).isNull());
    // The cycle is broken with A left at the top level and B placed under A.
    EXPECT_TRUE(ds.parentForItem(live("B")).sameObject(live("A")));
    EXPECT_EQ(names(live("A")["Children"]), QStringList({"Cycle B", "Under A"}));
    EXPECT_TRUE(live("B")["Children"].isEmpty());
    EXPECT_EQ(names(live("D")["Children"]), QStringList({"Kid of D"}));  // the first of the duplicates

    // The file keeps every record as it was (less the in-memory Children).
    ds.saveLibrary();
    EXPECT_EQ(saved()["Library"], lib["Library"]);

    // Removing one of two nodes sharing an ID keeps the folder the other still uses.
    QDir().mkpath(dataPath() + "/D");
    // Index 6 is the second D, "Dup two", so the remaining D is "Dup one".
    Value second = ds.libraryDictionary()["Library"].at(6);
    ds.selectItem(second);
    ds.deleteItemAction(1);
    EXPECT_TRUE(QFileInfo(dataPath() + "/D").isDir());
    EXPECT_EQ(live("D")["Name"].toString(), "Dup one");
    EXPECT_EQ(saved()["Library"].size(), 10u);

    // Unknown and missing types are listing nodes: removing them deletes no record.
    ds.selectItem(live("U"));
    ds.deleteItemAction(1);
    EXPECT_TRUE(live("U").isNull());
}

TEST_F(LibraryTest, IdentifiersAndPathsCannotReachOutsideTheLibrary) {
    QDir().mkpath(home.file("precious"));
    QDir().mkpath(libraryFolder() + "/keep");
    // The movie record's ProjectPath points at ~/precious, outside the library.
    Value evil = Value::dict({{"ID", "M"}, {"PID", "P"}, {"ProjectPath", "~/precious"}, {"MovieTrailer", true}});
    write(library({node("P", 0, "Project", QString(), {"M"}), node("..", 1, "Dots", QString(), {"M"}),
                   node("../../../precious", 2, "Slashes", QString(), {"M"}), node("", 1, "Empty")},
                  {evil}));
    BrowserDataSource& ds = open();
    for (const char* id : {"..", "../../../precious", ""}) {
        ds.selectItem(live(id));
        // The IDs "..", a path that climbs out, and an empty ID all give no selected-item path, so
        // deleting them has nothing to remove.
        EXPECT_TRUE(ds.currentSelectedItemPath().isNull()) << id;
        ds.deleteItemAction(1);
    }
    ds.selectItem(live("P"));
    // Removing M from P must not follow the record's outside project path.
    ds.deleteItemsInSelectedItem({"M"});
    EXPECT_TRUE(QFileInfo(home.file("precious")).isDir());
    EXPECT_TRUE(QFileInfo(libraryFolder() + "/keep").isDir());
    EXPECT_TRUE(QFileInfo(dataPath()).isDir());
}

TEST_F(LibraryTest, MissingKeysAreFilledOnlyWhereTheLibraryNeedsThem) {
    // A file holding only a version number still opens as usable.
    write(Value::dict({{"Major Version", 1}}));
    BrowserDataSource& ds = open();
    EXPECT_TRUE(ds.isLibraryUsable());
    Value made = ds.createDocument(NodeType::Project);
    EXPECT_FALSE(made.isNull());
    const Value file = saved();
    // Creating a project adds exactly one node, creates MasterList as a dictionary and keeps the
    // version as it was.
    EXPECT_EQ(file["Library"].size(), 1u);
    EXPECT_TRUE(file["MasterList"].isDict());
    EXPECT_EQ(file["Major Version"].toInt(), 1);
}
