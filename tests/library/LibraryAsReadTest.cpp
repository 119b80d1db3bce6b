#include "tests/library/LibraryFixture.h"

// Opening and saving a library drops nothing from a node's list: a book listing a
// trailer node's ID and an ID without a record keeps both until it is shown. Shown,
// a node cleans its list of IDs that name no movie record; the file gets the clean
// list with the user's next change.
TEST_F(LibraryTest, NodeListsStayAsReadUntilTheNodeIsShown) {
    write(library({node("P", 0, "Project", QString(), {"M1"}), node("T", 2, "Trailer", QString(), {"M1"}),
                   node("B", 5, "Book", QString(), {"T", "GONE", "M1"})},
                  {movie("M1", "P")}));
    BrowserDataSource& ds = open();
    ASSERT_TRUE(ds.saveLibrary());
    auto savedList = [this](const QString& id) {
        const Value lib = saved()["Library"];
        for (size_t i = 0; i < lib.size(); ++i)
            if (lib.at(i)["ID"].toString() == id) return lib.at(i)["KeyList"].toStringList();
        return QStringList();
    };
    EXPECT_EQ(savedList("B"), (QStringList{"T", "GONE", "M1"}));

    ds.selectItem(ds.nodeWithID("P"));
    ASSERT_TRUE(ds.saveLibrary());
    EXPECT_EQ(savedList("B"), (QStringList{"T", "GONE", "M1"}));

    ds.selectItem(ds.nodeWithID("B"));
    EXPECT_EQ(ds.nodeWithID("B")["KeyList"].toStringList(), QStringList{"M1"});
    ASSERT_TRUE(ds.saveLibrary());
    EXPECT_EQ(savedList("B"), (QStringList{"T", "GONE", "M1"}));
    ds.outlineViewSetObjectValue("Renamed", ds.nodeWithID("P"));
    ASSERT_TRUE(ds.saveLibrary());
    EXPECT_EQ(savedList("B"), QStringList{"M1"});
    EXPECT_EQ(savedList("T"), QStringList{"M1"});
}

// A library is one dictionary of records by ID: a file naming one ID twice, a stub
// before the full record, opens with the full (later) record, and that is what it is
// saved with.
TEST_F(LibraryTest, RecordKeyNamedTwiceKeepsTheLaterRecord) {
    write(library({node("P", 0, "Project", QString(), {"M1"})}, {movie("M1", "P")}));
    QFile f(plistPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    f.close();
    const qsizetype master = xml.indexOf("<key>MasterList</key>");
    ASSERT_GE(master, 0);
    const qsizetype at = xml.indexOf("<dict>", master);
    ASSERT_GE(at, 0);
    // An earlier record under the same ID, before the real one.
    xml.insert(at + 6, "<key>M1</key><dict><key>ID</key><string>M1</string>"
                                   "<key>Name</key><string>Earlier</string></dict>\n");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml);
    f.close();

    BrowserDataSource& ds = open();
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(ds.libraryDictionary()["MasterList"]["M1"]["Name"].toString(), "M1");
    ASSERT_TRUE(ds.saveLibrary());
    EXPECT_EQ(saved()["MasterList"]["M1"]["Name"].toString(), "M1");
}
