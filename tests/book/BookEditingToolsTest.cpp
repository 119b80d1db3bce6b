/*
 * Checks the BookEditingTools helpers against small in-memory Qt text documents. Each test builds
 * a QTextDocument, edits it through a QTextCursor and asserts on list, block and character
 * formats. It also checks the plain text, the undo history and the clipboard. The tests cover list
 * tags in both directions, alignment values, the trait toggles, paragraph styles and the style
 * menu's size matching, and word counting with its localized label. Nothing is shared between
 * tests: every case makes its own document.
 */
#include "book/BookEditingTools.h"

#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

namespace {

using namespace BookEditingTools;

// Returns a cursor whose anchor is at the first occurrence of from and whose position is just past
// the first occurrence of to, so a test can name a selection by its text. For example, on "a
// bitmap of an item\nsecond", select(doc, "bitmap", "sec") runs from 2 to 23, which spans two
// paragraphs.
QTextCursor select(QTextDocument& document, const QString& from, const QString& to) {
    QTextCursor cursor(&document);
    const QString text = document.toPlainText();
    cursor.setPosition(int(text.indexOf(from)));
    cursor.setPosition(int(text.indexOf(to) + to.size()), QTextCursor::KeepAnchor);
    return cursor;
}

// Applies each list tag from 1 to 12 to a one-paragraph document and expects the listed Qt style,
// number suffix and checked marker. listTag must then give the same tag back from the format and
// the checked flag. Tags 1 and 4 share ListDisc and differ only in the marker, so listTag cannot
// tell them apart without the flag.
TEST(BookEditingToolsTest, EveryListTagMakesItsMarker) {
    struct Row {
        int tag;
        QTextListFormat::Style style;
        const char* suffix;
        bool checked;
        const char* firstItem;  // the marker text Qt shows for numbered lists
    };
    const Row rows[] = {
        {1, QTextListFormat::ListDisc, "", false, ""},        {2, QTextListFormat::ListCircle, "", false, ""},
        {3, QTextListFormat::ListSquare, "", false, ""},      {4, QTextListFormat::ListDisc, "", true, ""},
        {5, QTextListFormat::ListDecimal, ".", false, "1."},  {6, QTextListFormat::ListDecimal, ")", false, "1)"},
        {7, QTextListFormat::ListUpperAlpha, ".", false, "A."}, {8, QTextListFormat::ListUpperAlpha, ")", false, "A)"},
        {9, QTextListFormat::ListLowerAlpha, ".", false, "a."}, {10, QTextListFormat::ListLowerAlpha, ")", false, "a)"},
        {11, QTextListFormat::ListUpperRoman, ".", false, "I."}, {12, QTextListFormat::ListLowerRoman, ".", false, "i."},
    };
    for (const Row& row : rows) {
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText("item");
        makeList(cursor, row.tag);
        const QTextBlock block = document.begin();
        ASSERT_TRUE(block.textList()) << row.tag;
        EXPECT_EQ(block.textList()->format().style(), row.style) << row.tag;
        EXPECT_EQ(block.textList()->format().numberSuffix(), row.suffix) << row.tag;
        EXPECT_EQ(block.blockFormat().marker() == QTextBlockFormat::MarkerType::Checked, row.checked) << row.tag;
        // Bullet rows leave firstItem empty, so only numbered styles have their marker text
        // compared.
        if (*row.firstItem)
            EXPECT_EQ(block.textList()->itemText(block), row.firstItem) << row.tag;
        EXPECT_EQ(listTag(block.textList()->format(), row.checked), row.tag);
        // The list is pure formatting: the paragraph's text must be unchanged.
        EXPECT_EQ(document.toPlainText(), "item");
    }
}

TEST(BookEditingToolsTest, ListsLeaveTheTextAndTheClipboardAlone) {
    // Puts known text on the clipboard so the end of the test can show that no list command went
    // through it.
    QGuiApplication::clipboard()->setText("the user's clipboard");
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("a bitmap of an item");
    cursor.insertBlock();
    cursor.insertText("second");
    // The trailing insertBlock leaves an empty third paragraph, which is where the End cursor
    // below lands.
    cursor.insertBlock();
    // An empty paragraph: the list starts there, no placeholder text stays behind.
    QTextCursor empty(&document);
    empty.movePosition(QTextCursor::End);
    const int at = empty.position();
    makeList(empty, 1);
    // The caret must not move, which shows that no text was inserted to start the list.
    EXPECT_EQ(empty.position(), at);
    EXPECT_TRUE(document.lastBlock().textList());
    EXPECT_EQ(document.toPlainText(), "a bitmap of an item\nsecond\n");

    // The selection starts inside the first paragraph and ends inside the second. Both paragraphs
    // must join one list, and the second item is numbered "2.".
    QTextCursor two = select(document, "bitmap", "sec");
    makeList(two, 5);
    const QTextBlock first = document.begin();
    ASSERT_TRUE(first.textList());
    EXPECT_EQ(first.textList(), first.next().textList());
    EXPECT_EQ(first.textList()->itemText(first.next()), "2.");
    // makeList with a numbered tag also sets tab stops on the paragraph, and these values and the
    // count of 13 are what the test expects.
    EXPECT_DOUBLE_EQ(first.blockFormat().tabPositions().at(0).position, 10.92);
    EXPECT_DOUBLE_EQ(first.blockFormat().tabPositions().at(1).position, 35.56);
    EXPECT_EQ(first.blockFormat().tabPositions().size(), 13);
    EXPECT_EQ(document.toPlainText(), "a bitmap of an item\nsecond\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "the user's clipboard");
    // One undo takes the whole list away again.
    document.undo();
    EXPECT_FALSE(document.begin().textList());
    EXPECT_FALSE(document.begin().next().textList());
    // Redo restores the list so the removal steps below start from a listed first paragraph.
    document.redo();

    // Removing needs a selection; then the selected paragraphs leave their lists.
    QTextCursor inside(first);
    // Tag 0 with a collapsed cursor must leave the list in place.
    makeList(inside, 0);
    EXPECT_TRUE(first.textList());
    QTextCursor both = select(document, "a bit", "second");
    makeList(both, 0);
    EXPECT_FALSE(document.begin().textList());
    EXPECT_FALSE(document.begin().next().textList());
    EXPECT_EQ(document.toPlainText(), "a bitmap of an item\nsecond\n");
    // Removing the list is also a single undo step.
    document.undo();
    EXPECT_TRUE(document.begin().textList());

    // Tags outside 0 to 12 are used with a caret at the start, and the document text must come
    // through unchanged.
    for (int bad : {-1, 13, 99}) {
        QTextCursor c(&document);
        makeList(c, bad);
    }
    EXPECT_EQ(document.toPlainText(), "a bitmap of an item\nsecond\n");
}

// Values 0 to 3 map to left, right, centre and justify. Any other value, such as 7 or -1, falls
// back to left and maps back to 0. The result is masked to its horizontal part with AlignAbsolute
// removed, so extra flags from alignmentFor do not fail the comparison.
TEST(BookEditingToolsTest, AlignmentValuesMapBothWays) {
    const struct {
        int value;
        Qt::Alignment alignment;
        int back;
    } rows[] = {{0, Qt::AlignLeft, 0}, {1, Qt::AlignRight, 1}, {2, Qt::AlignHCenter, 2}, {3, Qt::AlignJustify, 3},
                {7, Qt::AlignLeft, 0}, {-1, Qt::AlignLeft, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(alignmentFor(row.value) & ~Qt::AlignAbsolute & Qt::AlignHorizontal_Mask, row.alignment) << row.value;
        EXPECT_EQ(alignmentValue(alignmentFor(row.value)), row.back) << row.value;
        QTextDocument document;
        QTextCursor cursor(&document);
        // The newline in insertText starts a second block, so setAlignment is checked on both the
        // first and the last selected paragraph.
        cursor.insertText("one\ntwo");
        cursor.select(QTextCursor::Document);
        setAlignment(cursor, row.value);
        EXPECT_EQ(alignmentValue(document.lastBlock().blockFormat().alignment()), row.back);
        EXPECT_EQ(alignmentValue(document.begin().blockFormat().alignment()), row.back);
    }
}

// Each toggle flips a single trait: on a bold, italic and underlined format, toggledBold gives
// Normal weight. It also carries no italic property at all, so merging the result leaves the other
// traits as they were.
TEST(BookEditingToolsTest, TraitButtonsSwitchTheTraitAtTheCursor) {
    QTextCharFormat plain, boldItalic;
    boldItalic.setFontWeight(QFont::Bold);
    boldItalic.setFontItalic(true);
    boldItalic.setFontUnderline(true);
    EXPECT_EQ(toggledBold(plain).fontWeight(), QFont::Bold);
    EXPECT_EQ(toggledBold(boldItalic).fontWeight(), QFont::Normal);
    EXPECT_FALSE(toggledBold(boldItalic).hasProperty(QTextFormat::FontItalic));  // italic stays as it is
    EXPECT_TRUE(toggledItalic(plain).fontItalic());
    EXPECT_FALSE(toggledItalic(boldItalic).fontItalic());
    EXPECT_TRUE(toggledUnderline(plain).fontUnderline());
    EXPECT_FALSE(toggledUnderline(boldItalic).fontUnderline());
}

// applyParagraphStyle must refuse a caret-only cursor and any index outside the style list,
// returning false and changing nothing. With a valid index, it sets the style's size and boldness
// on every run and clears italic. The text and colours stay as they were.
TEST(BookEditingToolsTest, ParagraphStylesChangeTheSelectedRunsOnly) {
    const Value styles = ZTBookDefaultParagraphStyles();
    Value withUser = styles.deepCopy();
    // The user style is appended at index 8, which the refusal loop shows is one past the
    // defaults. Its bold font name and size 14 are what the checks below look for.
    withUser.append(Value::dict({{"Title", "Mine"}, {"fontName", "DejaVuSans-Bold"}, {"fontSize", "14"}, {"user", true}}));

    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat red;
    red.setForeground(Qt::red);
    red.setFontPointSize(9);
    cursor.insertText("small red ", red);
    QTextCharFormat big;
    big.setFontPointSize(30);
    big.setFontItalic(true);
    cursor.insertText("big italic", big);

    QTextCursor caret(&document);
    EXPECT_FALSE(applyParagraphStyle(caret, styles, 2));  // only an insertion point
    for (int bad : {-1, 8, 1000}) {
        QTextCursor all(&document);
        all.select(QTextCursor::Document);
        EXPECT_FALSE(applyParagraphStyle(all, styles, bad)) << bad;
    }
    // After the refused calls, the first run still has its original 9 pt size.
    EXPECT_EQ(document.begin().begin().fragment().charFormat().fontPointSize(), 9);

    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    ASSERT_TRUE(applyParagraphStyle(all, withUser, 8));
    // No block break was inserted, so the first block's fragments hold all the text.
    for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        EXPECT_EQ(f.fontPointSize(), 14);
        EXPECT_TRUE(isBold(f));
        EXPECT_FALSE(f.fontItalic());
    }
    // The red foreground survives, because the style changes only font traits.
    EXPECT_EQ(document.begin().begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
    EXPECT_EQ(document.toPlainText(), "small red big italic");
}

// matchingStyle gives the index of the default style whose size equals the point size at the
// cursor. It gives -1 when no style matches, as for 14, and when the style list is empty.
TEST(BookEditingToolsTest, TheStyleMenuFollowsTheSizeAtTheCursor) {
    const Value styles = ZTBookDefaultParagraphStyles();
    const struct {
        double size;
        int style;
    } rows[] = {{14, -1}, {18, 2}, {36, 0}, {12, 6}, {11, 7}, {16, 3}};
    for (const auto& row : rows) {
        QTextCharFormat format;
        format.setFontPointSize(row.size);
        EXPECT_EQ(matchingStyle(styles, format), row.style) << row.size;
    }
    EXPECT_EQ(matchingStyle(Value(), QTextCharFormat()), -1);
    EXPECT_DOUBLE_EQ(styleSize(Value::dict({{"fontSize", "14"}})), 14);
    // styleSize takes a number as it is and reads the leading number of a string: "12abc" gives 12
    // and "x" gives 0.
    EXPECT_DOUBLE_EQ(styleSize(Value::dict({{"fontSize", "12abc"}})), 12);
    EXPECT_DOUBLE_EQ(styleSize(Value::dict({{"fontSize", 18.5}})), 18.5);
    EXPECT_DOUBLE_EQ(styleSize(Value::dict({{"fontSize", "x"}})), 0);
}

// Words are counted between word boundaries. Punctuation alone counts 0, an apostrophe inside a
// word keeps it one word ("o'clock"), a hyphen splits ("a-b" gives 2), digits count as words, and
// accented letters stay inside their word.
TEST(BookEditingToolsTest, WordsAreCountedBetweenWordBoundaries) {
    const struct {
        const char* text;
        int words;
    } rows[] = {{"", 0},           {"one", 1},          {"one two", 2},       {"  -- ... ", 0},
                {"it's 3 o'clock", 3}, {"a-b", 2},     {"line\nnext\ttab", 3}, {"déjà vu", 2}};
    for (const auto& row : rows)
        EXPECT_EQ(wordCount(QString::fromUtf8(row.text)), row.words) << row.text;
    // The singular key is used only for 1; 0 and 2 both take the plural key.
    EXPECT_EQ(wordCountText(1), ZTLocalizedString("CountOfWord").arg(1));
    EXPECT_EQ(wordCountText(0), ZTLocalizedString("CountOfWords").arg(0));
    EXPECT_EQ(wordCountText(2), ZTLocalizedString("CountOfWords").arg(2));
    // The plural key must resolve to text other than the key itself, otherwise the comparisons
    // above would hold trivially.
    EXPECT_NE(ZTLocalizedString("CountOfWords"), "CountOfWords");
}

}  // namespace
