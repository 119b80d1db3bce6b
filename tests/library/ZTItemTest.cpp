/*
 * Tests ZTItem as a view over one library record dictionary. Accessors read typed keys and give
 * null, zero, empty or invalid results when a key is missing or of another type. Setters write
 * into the very dictionary the item was built on, so changes show up in the caller's record and in
 * the library. Paths stored with "~" expand against the test home. Subtitle files are found beside
 * the movie, and subtitle stores inside the project folder. The fixture tests check that removing
 * a trailer deletes only inside the library, and that an item keeps referring to the library's
 * record across edits and saves.
 */
#include "tests/library/LibraryFixture.h"

#include "platform/NotificationCenter.h"
#include "platform/StandardPaths.h"
#include "library/ZTItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// An empty dictionary: strings are null, dates invalid, numbers zero and flags false. The derived
// texts fall back to "0 x 0", the localized not-assigned and not-found texts, an empty image
// subtitle and image version 1.
TEST(ZTItemRecord, AccessorsOverARecordWithMissingKeys) {
    ZTItem item(Value::dict());
    EXPECT_TRUE(item.imdbID().isNull());
    EXPECT_TRUE(item.genre().isNull());
    EXPECT_TRUE(item.studio().isNull());
    EXPECT_TRUE(item.keywords().isNull());
    EXPECT_TRUE(item.itemName().isNull());
    EXPECT_TRUE(item.itemID().isNull());
    EXPECT_TRUE(item.thumbPath().isNull());
    EXPECT_TRUE(item.projectPath().isNull());
    EXPECT_TRUE(item.trailerPath().isNull());
    EXPECT_TRUE(item.trailerPosterPath().isNull());
    EXPECT_TRUE(item.chapterPath().isNull());
    EXPECT_TRUE(item.moviePath().isNull());
    EXPECT_TRUE(item.name().isNull());
    EXPECT_TRUE(item.movieURL().isEmpty());
    EXPECT_FALSE(item.dateModified().isValid());
    EXPECT_FALSE(item.releasedDate().isValid());
    EXPECT_TRUE(item.movieLabel().isNull());
    EXPECT_TRUE(item.size().isNull());
    EXPECT_TRUE(item.document().isNull());
    EXPECT_FALSE(item.hasSubtitle());
    EXPECT_FALSE(item.isHD());
    EXPECT_FALSE(item.isMovieTrailer());
    EXPECT_FALSE(item.hasArtCover());
    EXPECT_EQ(item.width(), 0);
    EXPECT_EQ(item.height(), 0);
    EXPECT_EQ(item.type(), 0);
    EXPECT_EQ(item.rating(), 0);
    EXPECT_EQ(item.duration(), 0.0f);
    EXPECT_EQ(item.movieSizeAsString(), "0 x 0");
    EXPECT_EQ(item.currentLanguage(), ZTLocalizedString("NotAssigned"));
    EXPECT_TRUE(item.availableMarquetideSubtitles().isEmpty());
    EXPECT_EQ(item.availableSubtitleFiles(), ZTLocalizedString("SubtitleNotFound"));
    EXPECT_EQ(item.imageSubtitle(), "");
    EXPECT_EQ(item.imageVersion(), 1u);
}

// Every key holds a type its accessor does not accept (a number for Name, an array for
// ProjectPath, strings for Width, Rating, MovieLabel, DateModified and isHD, a dictionary for
// Size), and each reads as if it were missing.
TEST(ZTItemRecord, WronglyTypedKeysReadAsNothing) {
    ZTItem item(Value::dict({{"Name", 42}, {"ProjectPath", Value::array()}, {"Width", "wide"},
                             {"Rating", "five"}, {"MovieLabel", "red"}, {"Size", Value::dict()},
                             {"DateModified", "yesterday"}, {"isHD", "yes"}}));
    EXPECT_TRUE(item.itemName().isNull());
    EXPECT_TRUE(item.projectPath().isNull());
    EXPECT_TRUE(item.trailerPath().isNull());
    EXPECT_EQ(item.width(), 0);
    EXPECT_EQ(item.rating(), 0);
    EXPECT_TRUE(item.movieLabel().isNull());
    EXPECT_TRUE(item.size().isNull());
    EXPECT_FALSE(item.dateModified().isValid());
    EXPECT_FALSE(item.isHD());
    // A non-dictionary record is refused rather than silently dropping every edit.
    ZTItem other(Value("not a record"));
    other.setGenre("Drama");
    EXPECT_EQ(other.genre(), "Drama");
}

TEST(ZTItemRecord, AddKeyword) {
    struct Case {
        Value stored;  // null: no Keywords key
        const char* keyword;
        Value expected;
    };
    const Case cases[] = {
        {Value(), "Kids", Value()},
        {Value(""), "Kids", Value("Kids")},
        {Value("Family"), "Family", Value("Family")},
        {Value("Family,Kids"), "Sports", Value("Family,Kids,Sports")},
        {Value("Family"), "", Value("Family")},
        {Value(",Family"), "Kids", Value(",FamilyKids")},  // a leading comma means the first part is empty
        {Value(7), "Kids", Value(7)},
    };
    for (const Case& c : cases) {
        Value record = Value::dict();
        record.set("Keywords", c.stored);
        // The temporary item edits record itself, so the result is read from record afterwards. A
        // missing key stays missing, an empty string becomes the keyword, and a keyword already
        // present is not added again. A new keyword follows a comma, an empty keyword changes
        // nothing, and a non-string value is left as it is.
        ZTItem(record).addKeyword(QString::fromUtf8(c.keyword));
        EXPECT_EQ(record["Keywords"], c.expected) << c.stored << " + " << c.keyword;
    }
}

TEST(ZTItemRecord, RatingIsRoundedHalfUp) {
    // Halves round up (2.5 gives 3, 3.5 gives 4) and 2.4999 gives 2. A missing rating gives 0, and
    // so does 1e300, which is far outside int range.
    const std::pair<Value, int> cases[] = {{Value(2.5), 3}, {Value(2.4999), 2}, {Value(3.5), 4}, {Value(4), 4},
                                           {Value(), 0},    {Value(1e300), 0}};
    for (const auto& [stored, expected] : cases) {
        Value record = Value::dict();
        record.set("Rating", stored);
        EXPECT_EQ(ZTItem(record).rating(), expected) << stored;
    }
    ZTItem item;
    item.setRating(5);
    // setRating stores an integer, and the image subtitle is the generated rating text for that
    // value.
    EXPECT_TRUE(item.itemDict()["Rating"].isInteger());
    EXPECT_EQ(item.imageSubtitle(), ZTGenerateRating(5));
}

// A fresh item already has a Description key that reads as an empty string. Null strings passed to
// the description, year and name setters leave the earlier values.
TEST(ZTItemRecord, DescriptionAndKindBSetters) {
    ZTItem item;
    EXPECT_EQ(item.description(), "");
    EXPECT_TRUE(item.itemDict().contains("Description"));
    item.setDescription("Short");
    item.setDescription(QString());
    EXPECT_EQ(item.description(), "Short");
    item.setYear("1999");
    item.setYear(QString());
    item.setItemName("Title");
    item.setItemName(QString());
    EXPECT_EQ(item.year(), "1999");
    EXPECT_EQ(item.itemName(), "Title");
    item.setCast("A, B");
    item.setShowTitle("Show");
    // setCast writes the Artist key and setShowTitle writes the Show key.
    EXPECT_EQ(item.itemDict()["Artist"].toString(), "A, B");
    EXPECT_EQ(item.itemDict()["Show"].toString(), "Show");
}

TEST(ZTItemRecord, PathsOfTheMovieFile) {
    TempHome home;
    ZTItem item(Value::dict({{"MoviePath", "~/Videos/The.Big.Movie.mov"}, {"ProjectPath", "~/p.mqprj"},
                             {"ThumbPath", "~/p.mqprj/t.jpg"}}));
    // Only the last extension is dropped: "The.Big.Movie.mov" gives "The.Big.Movie", keeping the
    // inner dots.
    EXPECT_EQ(item.name(), "The.Big.Movie");
    EXPECT_EQ(item.movieFileName(), "The.Big.Movie.mov");
    EXPECT_EQ(item.movieDirectory(), home.file("Videos"));
    EXPECT_EQ(item.moviePath(), home.file("Videos/The.Big.Movie.mov"));
    EXPECT_EQ(item.movieURL().toLocalFile(), item.moviePath());
    EXPECT_EQ(item.imageUID(), home.file("p.mqprj/t.jpg"));
    EXPECT_EQ(item.imageRepresentation(), item.imageUID());
    // Trailer shots and chapters are folders under the expanded project path.
    EXPECT_EQ(item.trailerShotPath(), home.file("p.mqprj/Trailer/Shots"));
    EXPECT_EQ(item.chapterPath(), home.file("p.mqprj/Chapters"));
    item.setThumbPath(home.file("elsewhere/x.jpg"));
    // A path inside the home is stored back in "~" form.
    EXPECT_EQ(item.itemDict()["ThumbPath"].toString(), "~/elsewhere/x.jpg");
}

TEST(ZTItemRecord, SubtitleFilesBesideTheMovieAndOwnStores) {
    TempHome home;
    const QString dir = home.file("Videos");
    for (const char* f : {"a.b.mov", "a.b.srt", "a.b.SRT", "a.b.smi.txt", "other.smi", "a.b.ass"}) {
        QFile file(dir + "/" + f);
        file.open(QIODevice::WriteOnly);
    }
    ZTItem item(Value::dict({{"MoviePath", "~/Videos/a.b.mov"}, {"ProjectPath", "~/Project.mqprj"}}));
    // Only "a.b.srt" and "a.b.SRT" count: the same base name as the movie with a subtitle
    // extension, and the two cases are listed as distinct entries. "a.b.smi.txt", "other.smi" and
    // "a.b.ass" are not listed, and the extensions are joined with ", ".
    const QStringList found = item.availableSubtitleFiles().split(", ");
    EXPECT_EQ(found.size(), 2);
    EXPECT_TRUE(found.contains("srt"));
    EXPECT_TRUE(found.contains("SRT"));

    QDir().mkpath(home.file("Project.mqprj"));
    for (const char* f : {"English.mqsubtitle", "Français.mqsubtitle", "notes.txt"}) {
        QFile file(home.file("Project.mqprj/") + QString::fromUtf8(f));
        file.open(QIODevice::WriteOnly);
    }
    // Each .mqsubtitle file in the project folder gives its name without the extension, non-ASCII
    // names included; notes.txt is ignored. The list is sorted here because its own order is
    // checked in a later test.
    QStringList stores = item.availableMarquetideSubtitles();
    stores.sort();
    EXPECT_EQ(stores, QStringList({"English", "Français"}));
}

TEST_F(LibraryTest, MovieTrailerNoRemovesOnlyTheLibrarysTrailerFolder) {
    Value inside = movie("M1", "P", true);
    ZTItem item(inside);
    // Turning the trailer flag on leaves the library's trailer folder in place under the project;
    // turning it off deletes that folder, keeps the project folder, and clears MovieTrailer in the
    // shared record.
    item.setMovieTrailer(true);
    EXPECT_TRUE(QFileInfo(item.trailerPath()).isDir());  // YES touches no file
    item.setMovieTrailer(false);
    EXPECT_FALSE(QFileInfo::exists(item.trailerPath()));
    EXPECT_TRUE(QFileInfo(item.projectPath()).isDir());
    EXPECT_FALSE(inside["MovieTrailer"].toBool());

    // A record whose project path lies outside the library never deletes anything.
    QDir().mkpath(home.file("Trailer/keep"));
    // A project path of the home itself is outside the library, so the home's Trailer folder is
    // kept.
    ZTItem stray(Value::dict({{"ProjectPath", "~"}, {"MovieTrailer", true}}));
    stray.setMovieTrailer(false);
    EXPECT_TRUE(QFileInfo(home.file("Trailer/keep")).isDir());
    // This path resolves to the library folder itself, and the Trailer folder there must survive
    // too.
    ZTItem dotted(Value::dict({{"ProjectPath", "~/Documents/Test.mqlib/Data/.."}}));
    QDir().mkpath(libraryFolder() + "/Trailer");
    dotted.setMovieTrailer(false);
    EXPECT_TRUE(QFileInfo(libraryFolder() + "/Trailer").isDir());
}

TEST_F(LibraryTest, ItemHandlesStayValidWhileTheLibraryIsEdited) {
    write(library({node("P", 0, "Project", QString(), {"M1"})}, {movie("M1", "P")}));
    BrowserDataSource& ds = open();
    // The item wraps the library's own record for M1, not a copy of it.
    ZTItem item(ds.libraryDictionary()["MasterList"]["M1"]);

    ds.createDocument(NodeType::Playlist);
    ds.createDocument(NodeType::Folder);
    ds.saveLibrary();
    NotificationCenter::defaultCenter().postNotification("ZTChangedGenre", Value::array({"Drama", "Comedy"}));
    ds.arrangeItemAtIndex(live("P"), ds.libraryArray().at(0)["Type"].toInt() == 3 ? ds.libraryArray().at(0)
                                                                                  : ds.libraryArray().at(1));
    item.setGenre("Western");
    item.addKeyword("Kids");
    // After new nodes, a save, a genre-change notice and a rearrangement, the item must still
    // refer to the same dictionary object, so its edits reach the next save.
    EXPECT_TRUE(item.itemDict().sameObject(ds.libraryDictionary()["MasterList"]["M1"]));
    ds.saveLibrary();
    EXPECT_EQ(saved()["MasterList"]["M1"]["Genre"].toString(), "Western");
    EXPECT_EQ(saved()["MasterList"]["M1"]["Keywords"].toString(), "Kids");
}

// With both M.SRT and M.smi beside a movie the list follows the supported order, so
// the encoding check and playback both take the .smi.
TEST(ZTItemRecord, SubtitleFilesInTheSupportedOrderAndStoresInFinderOrder) {
    QTemporaryDir dir;
    for (const char* name : {"M.SRT", "M.smi", "M.mov", "Other.srt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkpath("M.mqprj");
    for (const char* name : {"Language 10.mqsubtitle", "Language 9.mqsubtitle", "English.mqsubtitle"}) {
        QFile f(dir.filePath(QStringLiteral("M.mqprj/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ZTItem item(Value::dict({{"MoviePath", dir.filePath("M.mov")}, {"ProjectPath", dir.filePath("M.mqprj")}}));
    // Among the files beside the movie, the .smi comes before the .SRT, and Other.srt is left out
    // because its base name differs.
    EXPECT_EQ(item.availableSubtitleFiles(), "smi, SRT");
    // Stores are ordered with numbers compared by value, so "Language 9" comes before "Language
    // 10", and English comes first.
    EXPECT_EQ(item.availableMarquetideSubtitles(), QStringList({"English", "Language 9", "Language 10"}));
}
