// A library file that took mending or a choice to read (a list named twice, a record
// named twice, a list naming a movie that is gone, folders in a circle, text that
// cannot be kept as written) opens with the user's nodes, and before the library is
// first written over it the file as it was is kept beside it, byte for byte, under a
// visible name the user is told once. A sound file makes no copy; a second write makes
// no second copy, and an earlier copy is never written over.
#include "tests/library/LibraryFixture.h"

#include <functional>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray nodeXml(const char* id, int type, const QByteArray& name, const char* parent = nullptr,
                   QList<const char*> keys = {}) {
    QByteArray x = "<dict><key>ID</key><string>" + QByteArray(id) + "</string><key>Index</key><integer>0</integer>"
                   "<key>KeyList</key><array>";
    for (const char* k : keys) x += "<string>" + QByteArray(k) + "</string>";
    x += "</array><key>Label</key><integer>-1</integer><key>Name</key><string>" + name + "</string>";
    if (parent) x += "<key>Parent</key><string>" + QByteArray(parent) + "</string>";
    return x + "<key>Type</key><integer>" + QByteArray::number(type) + "</integer></dict>\n";
}

QByteArray recordXml(const char* id, const char* pid, const char* name) {
    return "<key>" + QByteArray(id) + "</key><dict><key>ID</key><string>" + id + "</string><key>Name</key><string>" +
           name + "</string><key>PID</key><string>" + pid + "</string><key>Type</key><integer>0</integer></dict>\n";
}

// A library file as a person would write it: the three nodes and the record of a sound
// library, with `extraNodes` after the nodes, `extraRecords` before the record, and
// `afterLists` after both lists.
QByteArray libraryXml(const QByteArray& extraNodes = {}, const QByteArray& extraRecords = {},
                      const QByteArray& afterLists = {}, const QByteArray& projectName = "Films") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>Archive Path</key><string>~/Documents/Test.mqlib/Data</string>\n"
           "<key>KeywordsList</key><dict/>\n"
           "<key>Library</key><array>\n" +
           nodeXml("P", 0, projectName, nullptr, {"M1"}) + nodeXml("F", 3, "Folder") + nodeXml("L", 1, "List", "F") +
           extraNodes + "</array>\n<key>Major Version</key><integer>1</integer>\n<key>MasterList</key><dict>\n" +
           extraRecords + recordXml("M1", "P", "Movie") + "</dict>\n<key>Minor Version</key><integer>0</integer>\n" +
           afterLists + "</dict>\n</plist>\n";
}

}  // namespace

class KeptCopyTest : public LibraryTest {
protected:
    void writeBytes(const QByteArray& bytes) {
        QFile f(plistPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Files of the library folder other than the library file itself.
    QStringList copies() const {
        QStringList out = QDir(libraryFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        out.removeAll(QStringLiteral("Marquetide.plist"));
        return out;
    }
};

// The nodes of a list named twice are the nodes the user gets, whichever of the two
// readings stands last; they are still in the file after saving, with or without a
// change, and the file as it was is kept beside it before it is first written.
TEST_F(KeptCopyTest, AListNamedTwiceKeepsTheReadingThatHoldsTheUsersData) {
    struct Case {
        const char* what;
        QByteArray file;
    };
    const QByteArray early = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "<key>Library</key><array/>\n<key>MasterList</key><dict/>\n";
    const Case cases[] = {
        {"the empty node list after the real one",
         libraryXml({}, {}, "<key>Library</key><array/>\n<key>MasterList</key><dict/>\n")},
        {"the empty node list before the real one", early + libraryXml().mid(libraryXml().indexOf("<dict>\n") + 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(plistPath());
        for (const QString& old : copies()) QFile::remove(libraryFolder() + QLatin1Char('/') + old);
        writeBytes(c.file);
        alerts.clear();
        BrowserDataSource& ds = open();
        ASSERT_TRUE(ds.isLibraryUsable());
        EXPECT_EQ(names(ds.libraryArray()), (QStringList{"Films", "Folder"}));
        EXPECT_EQ(names(live("F")["Children"]), QStringList{"List"});
        EXPECT_EQ(ds.libraryDictionary()["MasterList"]["M1"]["Name"].toString(), "Movie");
        // A save with nothing changed (the quit) leaves the file as it stands.
        ASSERT_TRUE(ds.saveLibrary());
        EXPECT_EQ(bytesOf(plistPath()), c.file);
        EXPECT_TRUE(copies().isEmpty());
        ds.outlineViewSetObjectValue("Renamed", live("P"));
        ASSERT_TRUE(ds.saveLibrary());
        const Value onDisk = saved();
        EXPECT_EQ(onDisk["Library"].size(), 3u);
        EXPECT_EQ(onDisk["MasterList"]["M1"]["PID"].toString(), "P");
        ASSERT_EQ(copies().size(), 1);
        EXPECT_EQ(bytesOf(ds.keptCopyPath()), c.file);
        EXPECT_TRUE(alerts.empty());
    }
}

// Every kind of mending or choosing the reading makes: before the first write the file
// as it was is copied beside it, byte for byte, under a visible name the user is told
// once; a second write makes no second copy. A sound file makes none and tells nothing.
TEST_F(KeptCopyTest, WhatReadingMendedIsKeptAsItWasBeforeTheFirstWrite) {
    struct Case {
        const char* what;
        QByteArray file;  // empty: a sound library
    };
    const Case cases[] = {
        {"a sound library", {}},
        {"the movie list named twice, the empty one last", libraryXml({}, {}, "<key>MasterList</key><dict/>\n")},
        {"a record key named twice", libraryXml({}, "<key>M1</key><dict><key>ID</key><string>M1</string></dict>\n")},
        {"a name named twice in a node", libraryXml("<dict><key>ID</key><string>X</string><key>Name</key><string>A</string>"
                                                    "<key>Name</key><string>B</string><key>Type</key><integer>1</integer></dict>\n")},
        {"a book listing a missing movie and a node", libraryXml(nodeXml("B", 5, "Book", nullptr, {"GONE", "L", "M1"}))},
        {"two folders inside one another", libraryXml(nodeXml("X", 3, "X", "Y") + nodeXml("Y", 3, "Y", "X"))},
        {"a folder inside itself", libraryXml(nodeXml("X", 3, "X", "X"))},
        {"a parent that is no node", libraryXml(nodeXml("X", 1, "X", "NOWHERE"))},
        {"two nodes of one ID", libraryXml(nodeXml("F", 1, "Second F"))},
        {"an entity of no known kind", libraryXml({}, {}, {}, "Tom&nbsp;Jerry")},
        {"an ampersand alone", libraryXml({}, {}, {}, "Tom & Jerry")},
        {"a reference to NUL", libraryXml({}, {}, {}, "Before&#0;After")},
        {"a reference to half a pair", libraryXml({}, {}, {}, "Half &#xD800;")},
        {"a reference beyond Unicode", libraryXml({}, {}, {}, "Far &#x110000;")},
        {"a node name in Latin-1", libraryXml({}, {}, {}, "Caf\xE9")},
        {"a movie name cut short inside a character", libraryXml({}, recordXml("M2", "P", "Movie \xE6\x98"))},
        {"a record key in Latin-1", libraryXml({}, recordXml("M\xE9", "P", "Movie"))},
        {"a character written in six bytes", libraryXml({}, {}, {}, "Odd \xFC\x84\x80\x80\x80\x80")},
        {"half a pair written as UTF-8", libraryXml({}, {}, {}, "Half \xED\xA0\x80")},
        {"a NUL in a name", libraryXml({}, {}, {}, QByteArray("Before\0After", 12))},
        {"a value of no known kind", libraryXml({}, {}, "<key>Odd</key><date>2009-13-45T00:00:00Z</date>\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(plistPath());
        for (const QString& old : copies()) QFile::remove(libraryFolder() + QLatin1Char('/') + old);
        const bool sound = c.file.isEmpty();
        const QByteArray original = sound ? libraryXml() : c.file;
        writeBytes(original);
        alerts.clear();
        BrowserDataSource& ds = open();
        ASSERT_TRUE(ds.isLibraryUsable());
        EXPECT_TRUE(live("P").isDict());
        EXPECT_TRUE(copies().isEmpty()) << "nothing is copied before a write";
        ds.tellAboutMends();
        ds.tellAboutMends();
        if (sound) {
            EXPECT_TRUE(ds.keptCopyPath().isEmpty());
            EXPECT_TRUE(alerts.empty());
        } else {
            const QFileInfo kept(ds.keptCopyPath());
            EXPECT_EQ(kept.absolutePath(), QFileInfo(libraryFolder()).absoluteFilePath());
            EXPECT_FALSE(kept.fileName().startsWith(QLatin1Char('.'))) << "the copy is in plain sight";
            ASSERT_EQ(alerts.size(), 1u) << "the user is told once";
            EXPECT_TRUE(alerts[0].message.contains(kept.fileName()));
        }

        ds.outlineViewSetObjectValue("Renamed", live("P"));
        ASSERT_TRUE(ds.saveLibrary());
        EXPECT_EQ(saved()["Library"].at(0)["Name"].toString(), "Renamed");
        if (sound) {
            EXPECT_TRUE(copies().isEmpty());
            continue;
        }
        ASSERT_EQ(copies(), QStringList{QFileInfo(ds.keptCopyPath()).fileName()});
        EXPECT_EQ(bytesOf(ds.keptCopyPath()), original);
        ds.outlineViewSetObjectValue("Renamed again", live("P"));
        ASSERT_TRUE(ds.saveLibrary());
        EXPECT_EQ(copies().size(), 1) << "a second write makes no second copy";
        EXPECT_EQ(bytesOf(ds.keptCopyPath()), original);
        EXPECT_EQ(alerts.size(), 1u);
    }
}

// A copy kept at an earlier start stays as it is: the next one takes another name.
TEST_F(KeptCopyTest, AnEarlierCopyIsNeverWrittenOver) {
    const QByteArray original = libraryXml(nodeXml("X", 3, "X", "X"));
    writeBytes(original);
    BrowserDataSource& ds = open();
    const QString chosen = ds.keptCopyPath();
    ASSERT_FALSE(chosen.isEmpty());
    {
        QFile earlier(chosen);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier copy");
    }
    ds.outlineViewSetObjectValue("Renamed", live("P"));
    ASSERT_TRUE(ds.saveLibrary());
    EXPECT_EQ(bytesOf(chosen), "an earlier copy");
    EXPECT_EQ(copies().size(), 2);
    EXPECT_NE(ds.keptCopyPath(), chosen);
    EXPECT_EQ(bytesOf(ds.keptCopyPath()), original);
}

// Text the reading keeps as written is no mend: names in any script, emoji, combining
// marks, a replacement character the user typed, a mark U+FEFF at a name's start, a
// byte-order mark before the whole file. Each reads as written, no copy is made, the
// user is told nothing, and the name is written back as it was.
TEST_F(KeptCopyTest, TextOfEveryKindReadAsWrittenNeedsNoCopy) {
    struct Case {
        const char* what;
        QByteArray name;  // as the file spells it
        QString expected;
        QByteArray before = {};  // ahead of the file's text
    };
    const Case cases[] = {
        {"a replacement character the user typed", "Lost \xEF\xBF\xBD found", QStringLiteral("Lost \uFFFD found")},
        {"Japanese", "\xE6\x98\xA0\xE7\x94\xBB", QStringLiteral("\u6620\u753B")},
        {"an emoji", "Films \xF0\x9F\x8E\xAC", QStringLiteral("Films \U0001F3AC")},
        {"a combining accent", "Cafe\xCC\x81", QStringLiteral("Cafe\u0301")},
        {"a mark at the name's start", "\xEF\xBB\xBF" "Films", QStringLiteral("\uFEFFFilms")},
        {"two marks at the name's start", "\xEF\xBB\xBF\xEF\xBB\xBF" "Films", QStringLiteral("\uFEFF\uFEFFFilms")},
        {"a noncharacter", "Odd \xEF\xBF\xBE", QStringLiteral("Odd \uFFFE")},
        {"a byte-order mark before the file", "Films", QStringLiteral("Films"), "\xEF\xBB\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(plistPath());
        for (const QString& old : copies()) QFile::remove(libraryFolder() + QLatin1Char('/') + old);
        writeBytes(c.before + libraryXml({}, {}, {}, c.name));
        alerts.clear();
        BrowserDataSource& ds = open();
        ASSERT_TRUE(ds.isLibraryUsable());
        EXPECT_EQ(live("P")["Name"].toString(), c.expected);
        EXPECT_TRUE(ds.keptCopyPath().isEmpty());
        ds.tellAboutMends();
        EXPECT_TRUE(alerts.empty());
        ds.outlineViewSetObjectValue("Renamed", live("F"));
        ASSERT_TRUE(ds.saveLibrary());
        EXPECT_TRUE(copies().isEmpty());
        EXPECT_EQ(saved()["Library"].at(0)["Name"].toString(), c.expected);
        EXPECT_EQ(saved()["Library"].at(1)["Name"].toString(), "Renamed");
        EXPECT_TRUE(alerts.empty());
    }
}
