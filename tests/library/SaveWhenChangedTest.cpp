// Saving writes the library only when memory holds something the file does not: an
// unchanged library keeps its file as it is (bytes and modification time), and every
// kind of edit is still written.
#include "tests/library/LibraryFixture.h"

#include <QDateTime>

#include <sys/stat.h>

#include <functional>

namespace {

const QDateTime kLongAgo = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class SaveWhenChangedTest : public LibraryTest {
protected:
    // The library as read from disk, opened, with its file dated long ago so a
    // rewrite shows in the modification time as well as in the bytes.
    BrowserDataSource& openDated() {
        write(library({node("P", 0, "Films", QString(), {"M1"}), node("F", 3, "Folder"), node("L", 1, "List", "F")},
                      {movie("M1", "P")}));
        age();
        return open();
    }

    void age() {
        QFile f(plistPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(kLongAgo, QFileDevice::FileModificationTime));
    }

    QDateTime modified() const { return QFileInfo(plistPath()).fileTime(QFileDevice::FileModificationTime).toUTC(); }
    // Every save writes a new file and renames it over the old one.
    unsigned long long inode() const {
        struct stat st {};
        return ::stat(QFile::encodeName(plistPath()).constData(), &st) == 0 ? st.st_ino : 0;
    }
};

TEST_F(SaveWhenChangedTest, UnchangedLibraryKeepsItsFile) {
    BrowserDataSource& s = openDated();
    const QByteArray before = bytesOf(plistPath());
    // Panes storing the state they already stored change nothing either.
    s.hooks().saveCurrentWorkspace = [&] { s.libraryDictionary()["MasterList"]["M1"].set("Name", Value("M1")); };
    const unsigned long long file = inode();
    EXPECT_TRUE(s.saveLibrary());
    s.rebuildTree();
    EXPECT_TRUE(s.saveLibrary());
    EXPECT_EQ(bytesOf(plistPath()), before);
    EXPECT_EQ(modified(), kLongAgo);
    EXPECT_EQ(inode(), file);
    EXPECT_TRUE(alerts.empty());
}

// What is mended in memory as the library is read or shown is no change of the
// user's: the file stays as it is (a quit rewrote a library nobody had touched) until
// the user changes something, and then it is written with the mends.
TEST_F(SaveWhenChangedTest, MendsInMemoryWaitForTheUsersNextChange) {
    struct Case {
        const char* what;
        std::function<void()> damage;                  // done to the file before it is opened
        std::function<void(BrowserDataSource&)> show;  // what the user looks at
        std::function<bool(const Value& saved)> mended;
    };
    const std::vector<Case> cases = {
        {"a record key named twice",
         [this] {
             QByteArray xml = bytesOf(plistPath());
             const qsizetype at = xml.indexOf("<dict>", xml.indexOf("<key>MasterList</key>"));
             xml.insert(at + 6, "<key>M1</key><dict><key>ID</key><string>M1</string>"
                                "<key>Name</key><string>Earlier</string></dict>\n");
             QFile f(plistPath());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(xml);
         },
         [](BrowserDataSource&) {},
         [](const Value& v) { return v["MasterList"].size() == 1 && v["MasterList"]["M1"]["Name"].toString() == "M1"; }},
        {"a book naming a node and a missing record, shown",
         [this] {
             write(library({node("P", 0, "Films", QString(), {"M1"}), node("F", 3, "Folder"), node("L", 1, "List", "F"),
                            node("B", 5, "Book", QString(), {"L", "GONE", "M1"})},
                           {movie("M1", "P")}));
         },
         [](BrowserDataSource& s) { s.selectItem(s.nodeWithID("B")); },
         [](const Value& v) { return v["Library"].at(3)["KeyList"].toStringList() == QStringList{"M1"}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(library({node("P", 0, "Films", QString(), {"M1"}), node("F", 3, "Folder"), node("L", 1, "List", "F")},
                      {movie("M1", "P")}));
        c.damage();
        age();
        const QByteArray before = bytesOf(plistPath());
        const unsigned long long file = inode();
        BrowserDataSource& s = open();
        c.show(s);
        EXPECT_TRUE(s.saveLibrary());
        EXPECT_EQ(bytesOf(plistPath()), before);
        EXPECT_EQ(modified(), kLongAgo);
        EXPECT_EQ(inode(), file);
        s.outlineViewSetObjectValue("Renamed", live("P"));
        EXPECT_TRUE(s.saveLibrary());
        EXPECT_EQ(saved()["Library"].at(0)["Name"].toString(), "Renamed");
        EXPECT_TRUE(c.mended(saved()));
        EXPECT_TRUE(alerts.empty());
    }
}

// The pane's own saving may take long (a book page's thumbnail is drawn): the
// library's changes are on disk before it starts, so a kill then loses none of them,
// and what the pane stores is written after it.
TEST_F(SaveWhenChangedTest, TheLibraryIsOnDiskBeforeThePaneSaves) {
    BrowserDataSource& s = openDated();
    s.libraryDictionary()["MasterList"]["M1"].set("Name", Value("Edited"));
    QString nameOnDiskWhilePaneSaves;
    s.hooks().saveCurrentWorkspace = [&] {
        nameOnDiskWhilePaneSaves = saved()["MasterList"]["M1"]["Name"].toString();
        s.libraryDictionary()["MasterList"]["M1"].set("LastFrame", Value(42));
    };
    EXPECT_TRUE(s.saveLibrary());
    EXPECT_EQ(nameOnDiskWhilePaneSaves, "Edited");
    EXPECT_EQ(saved()["MasterList"]["M1"]["LastFrame"].toInt(), 42);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(SaveWhenChangedTest, EveryEditIsWritten) {
    struct Case {
        const char* what;
        std::function<void(BrowserDataSource&)> edit;
        std::function<bool(const Value& saved)> holds;
    };
    const std::vector<Case> cases = {
        {"rename a node", [this](BrowserDataSource& s) { s.outlineViewSetObjectValue("Renamed", live("P")); },
         [](const Value& v) { return v["Library"].at(0)["Name"].toString() == "Renamed"; }},
        {"edit a record", [](BrowserDataSource& s) { s.libraryDictionary()["MasterList"]["M1"].set("Name", Value("Edited")); },
         [](const Value& v) { return v["MasterList"]["M1"]["Name"].toString() == "Edited"; }},
        {"integer where a real was", [](BrowserDataSource& s) {
             s.libraryDictionary()["MasterList"]["M1"].set("Rate", Value(1.0));
             ASSERT_TRUE(s.saveLibrary());
             s.libraryDictionary()["MasterList"]["M1"].set("Rate", Value(1));
         },
         [](const Value& v) { return v["MasterList"]["M1"]["Rate"].isInteger(); }},
        {"add a movie", [this](BrowserDataSource& s) {
             s.libraryDictionary()["MasterList"].set("M2", movie("M2", "P"));
             live("P")["KeyList"].append(Value("M2"));
         },
         [](const Value& v) { return v["MasterList"].contains("M2") && v["Library"].at(0)["KeyList"].size() == 2; }},
        {"remove a key", [](BrowserDataSource& s) { s.libraryDictionary()["MasterList"]["M1"].remove("Keywords"); },
         [](const Value& v) { return !v["MasterList"]["M1"].contains("Keywords"); }},
        {"a pane stores its state", [](BrowserDataSource& s) {
             s.hooks().saveCurrentWorkspace = [&s] { s.libraryDictionary()["MasterList"]["M1"].set("LastFrame", Value(42)); };
         },
         [](const Value& v) { return v["MasterList"]["M1"]["LastFrame"].toInt() == 42; }},
        {"remove a node", [this](BrowserDataSource& s) {
             s.libraryDictionary()["Library"].removeValue(live("L"));
         },
         [](const Value& v) { return v["Library"].size() == 2; }},
        {"file removed by someone else", [this](BrowserDataSource&) { QFile::remove(plistPath()); },
         [](const Value& v) { return v["Library"].size() == 3; }},
        {"file replaced by someone else", [this](BrowserDataSource&) {
             ASSERT_TRUE(Plist::writeFile(plistPath(), ZTDefaultXML()));
         },
         [](const Value& v) { return v["Library"].size() == 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.clear();
        BrowserDataSource& s = openDated();
        c.edit(s);
        EXPECT_TRUE(s.saveLibrary());
        EXPECT_NE(modified(), kLongAgo);
        EXPECT_TRUE(c.holds(saved()));
        // Once written, the file holds the library: the next save leaves it as it is.
        s.hooks().saveCurrentWorkspace = nullptr;
        const QByteArray written = bytesOf(plistPath());
        const QDateTime writtenAt = modified();
        const unsigned long long file = inode();
        EXPECT_TRUE(s.saveLibrary());
        EXPECT_EQ(bytesOf(plistPath()), written);
        EXPECT_EQ(modified(), writtenAt);
        EXPECT_EQ(inode(), file);
        EXPECT_TRUE(alerts.empty());
    }
}

TEST_F(SaveWhenChangedTest, MissingOrIncompleteFileIsWritten) {
    // No file: the first contents are written at the first save.
    BrowserDataSource& s = open();
    EXPECT_TRUE(s.saveLibrary());
    EXPECT_TRUE(QFileInfo::exists(plistPath()));

    // A file without its movie list gets one.
    Value lib = ZTDefaultXML();
    lib.remove("MasterList");
    write(lib);
    age();
    open();
    EXPECT_TRUE(source->saveLibrary());
    EXPECT_TRUE(saved()["MasterList"].isDict());
    EXPECT_NE(modified(), kLongAgo);
}

TEST_F(SaveWhenChangedTest, StoreTakesStartupReadingOnlyOfTheFileAsItStands) {
    struct Case {
        const char* what;
        std::function<void()> afterReading;  // what happens between start-up's reading and the store
        bool taken;
        const char* firstNode;  // the name of the first node the store holds
    };
    const std::vector<Case> cases = {
        {"file as read", [] {}, true, "Films"},
        {"file rewritten since", [this] {
             Value lib = saved();
             lib["Library"].at(0).set("Name", Value("Renamed on disk"));
             write(lib);
         },
         false, "Renamed on disk"},
        {"file removed since", [this] { QFile::remove(plistPath()); }, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(library({node("P", 0, "Films", QString(), {"M1"}), node("L", 1, "List")}, {movie("M1", "P")}));
        Plist::ReadResult reading = Plist::readFile(plistPath(), SafeFile::kLibraryLimit);
        ASSERT_TRUE(reading.ok());
        const Value tree = reading.value;
        BrowserDataSource::keepStartupRead(plistPath(), std::move(reading));
        c.afterReading();
        BrowserDataSource& s = open();
        EXPECT_EQ(s.libraryDictionary().sameObject(tree), c.taken);
        EXPECT_EQ(s.libraryDictionary()["Library"].at(0)["Name"].toString(), QString::fromUtf8(c.firstNode));
        // The reading is used once: a second store reads the file.
        open();
        EXPECT_FALSE(source->libraryDictionary().sameObject(tree));
    }
}

TEST_F(SaveWhenChangedTest, AnsweringNodeListsChangesNothing) {
    BrowserDataSource& s = openDated();
    const unsigned long long file = inode();
    EXPECT_EQ(names(s.playlists()), QStringList{"List"});
    EXPECT_EQ(s.rootItems().size(), 2u);
    EXPECT_TRUE(s.saveLibrary());
    EXPECT_EQ(modified(), kLongAgo);
    EXPECT_EQ(inode(), file);
}
