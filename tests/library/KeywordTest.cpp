/*
 * Tests how the library answers the keyword, genre and studio change notifications. Each test
 * stores values under one record key, opens the library, posts a notification and reads the values
 * back from the master list. An array of two strings renames its first entry to its second, a
 * dictionary removes its keys, and any other object leaves records as they were. The
 * multi-selection refresh hook counts each post.
 */
#include "tests/library/LibraryFixture.h"

#include "platform/NotificationCenter.h"

class KeywordTest : public LibraryTest {
protected:
    // One record per stored value under `key`; answers the values after the change.
    std::vector<Value> rewrite(const char* key, std::vector<Value> stored, const char* notification,
                               const Value& change) {
        Value lib = library({});
        // Records are keyed by their index as text ("0", "1" and so on), so out[i] always matches
        // stored[i].
        for (size_t i = 0; i < stored.size(); ++i) {
            Value r = Value::dict({{"ID", QString::number(i)}});
            r.set(key, stored[i]);
            lib["MasterList"].set(QString::number(i), r);
        }
        write(lib);
        BrowserDataSource& ds = open();
        // Reset before hooking so the count covers only this post; the values are read right after
        // posting, so the change must be handled during the post itself.
        refreshed = 0;
        ds.hooks().updateMuliSeletionViewContents = [this] { ++refreshed; };
        NotificationCenter::defaultCenter().postNotification(notification, change);
        std::vector<Value> out;
        for (size_t i = 0; i < stored.size(); ++i)
            out.push_back(ds.libraryDictionary()["MasterList"][QString::number(i)][key]);
        return out;
    }
    int refreshed = 0;
};

TEST_F(KeywordTest, RenamingAKeywordRewritesAndSortsEveryRecord) {
    const std::vector<Value> out = rewrite(
        "Keywords", {"Family,Kids", "Kids,Sports,Kids", "Family, Kids", "Sports,Family", "", Value(3)},
        "ZTChangedKeywordList", Value::array({"Kids", "Children"}));
    // Rewritten records come back sorted: "Family,Kids" becomes "Children,Family".
    EXPECT_EQ(out[0], Value("Children,Family"));
    EXPECT_EQ(out[1], Value("Children,Sports"));      // Kids twice gives Children once
    EXPECT_EQ(out[2], Value("Family, Kids"));          // " Kids" is not Kids
    EXPECT_EQ(out[3], Value("Sports,Family"));         // untouched: no Kids
    EXPECT_EQ(out[4], Value(""));
    EXPECT_EQ(out[5], Value(3));
    EXPECT_EQ(refreshed, 1);
}

TEST_F(KeywordTest, RenamingToAKeywordTheRecordHasKeepsBoth) {
    const std::vector<Value> out =
        rewrite("Keywords", {"Family,Kids"}, "ZTChangedKeywordList", Value::array({"Kids", "Family"}));
    // Repeats of the old keyword collapse into one, yet the new name is not merged with a copy the
    // record already has.
    EXPECT_EQ(out[0], Value("Family,Family"));
}

TEST_F(KeywordTest, RemovingKeywordsRewritesEveryRecordSorted) {
    const std::vector<Value> out =
        rewrite("Keywords", {"Kids", "Sports,Family", "Kids,Movie 10,Movie 2", "Holiday"}, "ZTChangedKeywordList",
                Value::dict({{"Kids", "Kids"}, {"Holiday", "Holiday"}}));
    EXPECT_EQ(out[0], Value(""));
    // Removal sorts what remains even in a record that lost nothing, unlike a rename, which leaves
    // untouched records in their stored order.
    EXPECT_EQ(out[1], Value("Family,Sports"));
    EXPECT_EQ(out[2], Value("Movie 2,Movie 10"));  // Finder order
    EXPECT_EQ(out[3], Value(""));
}

TEST_F(KeywordTest, GenreAndStudioRenamesAreExact) {
    const std::vector<Value> genres = rewrite("Genre", {"Drama", "drama", Value(), "Drama "}, "ZTChangedGenre",
                                              Value::array({"Drama", "Stage"}));
    EXPECT_EQ(genres[0], Value("Stage"));
    // Matching is case-sensitive and does not trim spaces, and a missing value stays null.
    EXPECT_EQ(genres[1], Value("drama"));
    EXPECT_TRUE(genres[2].isNull());
    EXPECT_EQ(genres[3], Value("Drama "));
    const std::vector<Value> studios =
        rewrite("Studio", {"Old", "New"}, "ZTChangedStudio", Value::array({"Old", "Renamed"}));
    EXPECT_EQ(studios[0], Value("Renamed"));
    EXPECT_EQ(studios[1], Value("New"));
}

TEST_F(KeywordTest, OtherObjectsChangeNothingButStillRefresh) {
    // None of these is a two-string array or a dictionary, so no record changes, yet the refresh
    // still runs once.
    for (const Value& change : {Value("Kids"), Value::array({"Kids"}), Value::array({1, 2}), Value()}) {
        EXPECT_EQ(rewrite("Keywords", {"Kids"}, "ZTChangedKeywordList", change)[0], Value("Kids")) << change;
        EXPECT_EQ(refreshed, 1);
        EXPECT_EQ(rewrite("Studio", {"Kids"}, "ZTChangedStudio", change)[0], Value("Kids")) << change;
    }
}

TEST_F(KeywordTest, KeywordListIsTheLibrarysOwn) {
    write(library({}));
    BrowserDataSource& ds = open();
    Value words = ds.keywords();
    EXPECT_EQ(words.size(), 7u);
    // The saved file then holds "Western", so keywords() answers the library's own dictionary, not
    // a detached copy.
    words.set("Western", "Western");
    ds.setKeywords(Value());  // ignored
    ds.saveLibrary();
    EXPECT_TRUE(saved()["KeywordsList"].contains("Western"));
    ds.setKeywords(Value::dict({{"Only", "Only"}}));
    EXPECT_EQ(ds.keywords().keys(), QStringList({"Only"}));
}
