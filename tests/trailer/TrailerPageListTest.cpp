// The rules of the trailer page's element list: new elements above the footer, the
// header and footer never removed, dragged or passed, drops moving the selected rows
// in their order, a theme reaching every element; and the default page of a movie.
#include "tests/trailer/TrailerFixtures.h"
#include "trailer/TrailerFolder.h"
#include "trailer/TrailerPageList.h"

#include "platform/Plist.h"
#include "utilities/ZTWebElements.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A page from a list of kinds: "h" header, "f" footer, anything else a custom element
// whose html names it, so the order can be read back.
Value page(const QStringList& names) {
    // Every element here is built with theme 0, so a test that checks a theme sees only what
    // applyTheme or the folder set.
    Value list = Value::array();
    for (const QString& n : names) {
        if (n == "h") list.append(ZTHeaderElement(0));
        else if (n == "f") list.append(ZTFooterElement(0));
        else {
            Value e = ZTCustomElement(0);
            // The html field carries the row's letter, and names() reads it back to show the
            // order; the header and footer are told apart by their kind.
            e.set("html", n);
            list.append(e);
        }
    }
    return list;
}

// Reverses page(): page({"h", "a", "f"}) reads back as "h a f", taking the letter from kind for
// the ends and from html for the rest.
QString names(const Value& list) {
    QStringList out;
    for (size_t i = 0; i < list.size(); ++i) {
        const QString kind = list.at(i)["kind"].toString();
        out << (kind == "header" ? "h" : kind == "footer" ? "f" : list.at(i)["html"].toString());
    }
    return out.join(' ');
}

TEST(TrailerPageListTest, DropsMoveTheSelectedRowsBetweenHeaderAndFooter) {
    struct Case {
        const char* why;
        QVector<int> selection;
        int index;
        const char* after;
        QVector<int> placed;
    };
    // The index counts places in the list before the move. For example, {1, 4} with index 3 lifts
    // a and d and sets them just above c, giving "h b a d c f" with a and d at rows 2 and 3.
    const Case cases[] = {
        {"last two middle rows to index 1 keep their order", {3, 4}, 1, "h c d a b f", {1, 2}},
        {"one row down past two others", {1}, 4, "h b c a d f", {3}},
        {"just above the footer", {2}, 5, "h a c d b f", {4}},
        {"rows apart close up at the drop", {1, 4}, 3, "h b a d c f", {2, 3}},
        {"selection order does not matter", {4, 1}, 3, "h b a d c f", {2, 3}},
        {"header and footer in the selection stay at the ends", {0, 2, 5}, 4, "h a c b d f", {3}},
        {"before the header is refused", {2}, 0, "h a b c d f", {}},
        {"after the footer is refused", {2}, 6, "h a b c d f", {}},
        {"only the ends selected moves nothing", {0, 5}, 2, "h a b c d f", {}},
        {"nothing selected moves nothing", {}, 2, "h a b c d f", {}},
    };
    for (const Case& c : cases) {
        Value list = page({"h", "a", "b", "c", "d", "f"});
        // The list is changed in place. The answer is the rows the moved elements now hold, and it
        // is empty when the list is left as it was.
        const QVector<int> placed = TrailerPageList::moveElements(list, c.selection, c.index);
        EXPECT_EQ(names(list), c.after) << c.why;
        EXPECT_EQ(placed, c.placed) << c.why;
    }
}

TEST(TrailerPageListTest, DragCarriesTheSelectedMiddleRowsAsAPropertyList) {
    const Value list = page({"h", "a", "b", "c", "f"});
    // With only the header and footer selected there is nothing to carry, so the data is empty.
    EXPECT_TRUE(TrailerPageList::dragData(list, {0, 4}).isEmpty());
    // The selection {3, 0, 1, 4} loses its ends and keeps rows 1 and 3 (a and c) in list order,
    // not selection order.
    const Plist::ReadResult r = Plist::parse(TrailerPageList::dragData(list, {3, 0, 1, 4}));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(names(r.value), "a c");
}

TEST(TrailerPageListTest, RemovingNeverTakesTheHeaderOrFooterAndAddingGoesAboveTheFooter) {
    Value list = page({"h", "a", "b", "f"});
    // The answer is the count removed, and the header and footer at 0 and 3 count for nothing.
    EXPECT_EQ(TrailerPageList::removeElements(list, {0, 3}), 0);
    EXPECT_EQ(names(list), "h a b f");
    // Duplicates, the ends and the out-of-range 9 and -1 are passed over, so only rows 1 and 2 go.
    EXPECT_EQ(TrailerPageList::removeElements(list, {0, 2, 1, 2, 3, 9, -1}), 2);
    EXPECT_EQ(names(list), "h f");
    Value e = ZTCustomElement(0);
    e.set("html", "x");
    // The answer is the new element's row: just above the footer, which is 1 here.
    EXPECT_EQ(TrailerPageList::insertElement(list, e), 1);
    EXPECT_EQ(names(list), "h x f");
    Value empty = Value::array();
    // A list with no footer takes the element at row 0.
    EXPECT_EQ(TrailerPageList::insertElement(empty, e), 0);
}

TEST(TrailerPageListTest, ThemeReachesEveryElementIncludingTheEnds) {
    Value list = page({"h", "a", "f"});
    TrailerPageList::applyTheme(list, 5);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list.at(i)["type"].toInt(), 5) << i;
    // A theme past the last one reads as 7 on the elements, as themeIndex does in the folder test.
    TrailerPageList::applyTheme(list, 42);
    EXPECT_EQ(list.at(0)["type"].toInt(), 7);
}

class TrailerPageFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        item = TrailerFixtures::trailerItem(dir.path(), dir.path() + "/movie.mov");
        item.itemDict().set("Name", "Night & Day");
        item.itemDict().set("Rated", "PG-13");
        item.itemDict().set("Copyright", "(c) Studio");
        // Only the year is checked in the release text, not its format.
        item.itemDict().set("ReleasedDate", Value(QDateTime(QDate(2001, 5, 4), QTime(12, 0))));
        folder = TrailerFolder(item);
        // An anamorphic source: the page takes the exporter's rounding, not a truncation.
        folder.setMovieFacts(600, 25.0, QSizeF(853.33, 480.0));
    }
    QTemporaryDir dir;
    ZTItem item;
    TrailerFolder folder;
};

TEST_F(TrailerPageFolderTest, DefaultPageCarriesTheMovieFacts) {
    // This empty poster_template.png is on disk, but the default page still names poster.png in
    // the trailer folder.
    QFile template_(item.trailerPath() + "/poster_template.png");
    ASSERT_TRUE(template_.open(QIODevice::WriteOnly));
    template_.close();
    const Value p = folder.defaultPage();
    ASSERT_EQ(p.size(), 6u);
    const Value title = p.at(1);
    EXPECT_EQ(title["title"].toString(), item.itemName());
    EXPECT_TRUE(title["showRated"].toBool());
    EXPECT_EQ(title["rated"].toString(), "PG-13");
    EXPECT_EQ(title["copyright"].toString(), "(c) Studio");
    EXPECT_TRUE(title["release"].toString().contains("2001")) << title["release"].toString().toStdString();
    EXPECT_EQ(p.at(2)["posterpath"].toString(), item.trailerPath() + "/poster.png");
    // A width of 853.33 gives 853 on the movie element, while the height stays 480.
    EXPECT_EQ(p.at(3)["width"].toInt(), 853);
    EXPECT_EQ(p.at(3)["height"].toInt(), 480);
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p.at(i)["type"].toInt(), 0);
}

TEST_F(TrailerPageFolderTest, AddedElementsTakeTheThemeAndWhatTheFolderKnows) {
    folder.load();
    ASSERT_TRUE(folder.setThemeIndex(3));
    struct Case {
        int tag;
        const char* kind;
    };
    for (const Case c : {Case{0, "title"}, Case{1, "poster"}, Case{2, "movie"}, Case{3, "storyboard"}, Case{4, "custom"}}) {
        // Tags 0 to 4 give the kinds in this order, and tag 5 gives a null value.
        const Value e = TrailerPageList::newElement(c.tag, folder);
        EXPECT_EQ(e["kind"].toString(), c.kind);
        EXPECT_EQ(e["type"].toInt(), 3) << c.kind;
    }
    EXPECT_TRUE(TrailerPageList::newElement(5, folder).isNull());
    EXPECT_EQ(TrailerPageList::newElement(0, folder)["rated"].toString(), "PG-13");
    EXPECT_EQ(TrailerPageList::newElement(2, folder)["width"].toInt(), 853);
    // The poster path only once the trailer has a poster.
    EXPECT_EQ(TrailerPageList::newElement(1, folder)["posterpath"].toString(), "");
    // An empty poster.png is enough for newElement to fill in the poster path.
    QFile poster(item.trailerPath() + "/poster.png");
    ASSERT_TRUE(poster.open(QIODevice::WriteOnly));
    poster.close();
    EXPECT_EQ(TrailerPageList::newElement(1, folder)["posterpath"].toString(), poster.fileName());
}

TEST_F(TrailerPageFolderTest, ListAndThemeAreWrittenAtOnceAndReadBack) {
    folder.load();
    Value list = folder.elements();
    TrailerPageList::insertElement(list, TrailerPageList::newElement(4, folder));
    ASSERT_TRUE(folder.setElements(list));
    ASSERT_TRUE(folder.setThemeIndex(6));
    // A second folder on the same item reads what the first wrote. setElements and setThemeIndex
    // write at once, with no separate save.
    TrailerFolder again(item);
    again.load();
    EXPECT_EQ(again.themeIndex(), 6);
    // The 6 default elements plus the custom one make 7. The custom element sits at row 5, above
    // the footer at 6.
    ASSERT_EQ(again.elements().size(), 7u);
    EXPECT_EQ(again.elements().at(5)["kind"].toString(), "custom");
}

TEST_F(TrailerPageFolderTest, PageWriteFailureIsReported) {
    folder.load();
    // The page folder's place is taken by a file: nothing can be written there.
    ASSERT_TRUE(QDir(item.trailerWebPath()).removeRecursively());
    // load made the Web folder. With a file in its place, the next write cannot create it.
    QFile blocker(item.trailerWebPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(folder.setThemeIndex(2, &error));
    EXPECT_FALSE(error.isEmpty());
    // The new theme is kept in memory even though writing it failed.
    EXPECT_EQ(folder.themeIndex(), 2);
}

}  // namespace
