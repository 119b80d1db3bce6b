/*
 * Implements the page editor's formatting rules as free functions over Qt's text classes: list
 * markers, alignment codes, bold, italic and underline toggles, paragraph styles taken from a
 * styles array, and word counting. A list tag indexes the kMarkers table, so listFormat and
 * listTag convert between tags and QTextListFormat, and makeList applies a tag through the cursor
 * inside one edit block. alignmentFor and alignmentValue map alignment values to Qt flags and
 * back. Paragraph styles are Value dictionaries whose fontSize may be a number or a string;
 * styleSize reads it for both applyParagraphStyle and matchingStyle.
 */
#include "book/BookEditingTools.h"

#include "utilities/ZTFunctions.h"
#include "utilities/ZTStringExtension.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace BookEditingTools {

namespace {

// One row of the tag table: the Qt list style and the text drawn after the number, left empty for
// bullets.
struct Marker {
    QTextListFormat::Style style;
    const char* suffix;
};

// Tags 1 to 12. Qt has no check-mark bullet: the check list is a disc list whose items
// carry the checked marker.
const Marker kMarkers[] = {
    {QTextListFormat::ListDisc, ""},        {QTextListFormat::ListCircle, ""},
    {QTextListFormat::ListSquare, ""},      {QTextListFormat::ListDisc, ""},
    {QTextListFormat::ListDecimal, "."},    {QTextListFormat::ListDecimal, ")"},
    {QTextListFormat::ListUpperAlpha, "."}, {QTextListFormat::ListUpperAlpha, ")"},
    {QTextListFormat::ListLowerAlpha, "."}, {QTextListFormat::ListLowerAlpha, ")"},
    {QTextListFormat::ListUpperRoman, "."}, {QTextListFormat::ListLowerRoman, "."},
};
// Tag 4 shares ListDisc with tag 1, so only the Checked block marker tells them apart; listTag
// tests for it first and its loop skips it.
constexpr int kCheckTag = 4;

// Bullets show no number, so their prefix and suffix say nothing.
bool isBullet(QTextListFormat::Style style) {
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

// Tab stops of list paragraphs: one unit is 28 points; the marker sits between the
// first two stops, the text starts at the second.
QList<QTextOption::Tab> listTabs() {
    // The first two stops fall at 0.39 × 28 = 10.92 and 1.27 × 28 = 35.56 points, and stops at 2
    // to 12 units (56 to 336 points) follow them.
    constexpr double unit = 28.0;
    QList<QTextOption::Tab> tabs{QTextOption::Tab(0.39 * unit, QTextOption::LeftTab),
                                 QTextOption::Tab(1.27 * unit, QTextOption::LeftTab)};
    for (int i = 2; i <= 12; ++i)
        tabs << QTextOption::Tab(i * unit, QTextOption::LeftTab);
    return tabs;
}

// The blocks the cursor's selection touches (the cursor's block without a selection).
QList<QTextBlock> selectedBlocks(const QTextCursor& cursor) {
    QTextDocument* document = cursor.document();
    // Without a selection, selectionStart and selectionEnd find the same block, so the list then
    // holds only the cursor's block.
    QTextBlock block = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    QList<QTextBlock> blocks;
    for (; block.isValid(); block = block.next()) {
        blocks << block;
        if (block == last)
            break;
    }
    return blocks;
}

// A number the way the styles file's readers take it: the leading digits (with a
// decimal point) of a string, 0 when there are none.
double leadingNumber(const QString& text) {
    // For example " 14.5pt" gives 14.5 and "pt14" gives 0; the match includes any leading spaces,
    // hence trimmed().
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

}  // namespace

// Tags outside 1 to 12 give a default-constructed format. The prefix is always cleared, so a
// numbered marker reads "1." or "1)" with nothing in front.
QTextListFormat listFormat(int tag) {
    QTextListFormat format;
    if (tag < 1 || tag > 12)
        return format;
    const Marker& marker = kMarkers[tag - 1];
    format.setStyle(marker.style);
    format.setNumberPrefix(QString());
    format.setNumberSuffix(QString::fromLatin1(marker.suffix));
    format.setIndent(1);
    return format;
}

// Returns the first tag whose style matches and, for numbered styles, whose suffix matches too;
// ListDecimal with ")" gives 6, and an unchecked disc list gives 1. A style missing from the table
// gives 0.
int listTag(const QTextListFormat& format, bool checked) {
    if (checked && format.style() == QTextListFormat::ListDisc)
        return kCheckTag;
    for (int tag = 1; tag <= 12; ++tag) {
        if (tag == kCheckTag)
            continue;
        const Marker& marker = kMarkers[tag - 1];
        if (marker.style == format.style() &&
            (isBullet(marker.style) || format.numberSuffix() == QLatin1String(marker.suffix)))
            return tag;
    }
    return 0;
}

void makeList(QTextCursor& cursor, int tag) {
    if (tag < 0 || tag > 12)
        return;
    if (tag == 0) {
        // Removing lists needs a selection; a bare cursor leaves the document untouched.
        if (!cursor.hasSelection())
            return;
        cursor.beginEditBlock();
        for (const QTextBlock& block : selectedBlocks(cursor)) {
            // After the block leaves its list, its format also loses the list's object index and
            // the check marker, so the paragraph keeps neither.
            if (QTextList* list = block.textList())
                list->remove(block);
            QTextCursor at(block);
            QTextBlockFormat format = block.blockFormat();
            format.clearProperty(QTextFormat::ObjectIndex);
            format.setMarker(QTextBlockFormat::MarkerType::NoMarker);
            at.setBlockFormat(format);
        }
        cursor.endEditBlock();
        return;
    }
    cursor.beginEditBlock();
    QTextBlockFormat paragraph;
    paragraph.setTextIndent(0);
    paragraph.setTabPositions(listTabs());
    // Every tag other than the check tag sets NoMarker, which also clears the checkboxes when a
    // check list becomes another kind of list.
    paragraph.setMarker(tag == kCheckTag ? QTextBlockFormat::MarkerType::Checked
                                         : QTextBlockFormat::MarkerType::NoMarker);
    cursor.mergeBlockFormat(paragraph);
    // createList takes every paragraph of the selection into the one new list.
    cursor.createList(listFormat(tag));
    cursor.endEditBlock();
}

// AlignAbsolute keeps left and right from flipping in right-to-left text; any value other than 1
// to 3, such as -1 or 4, gives left.
Qt::Alignment alignmentFor(int value) {
    switch (value) {
    case 1: return Qt::AlignRight | Qt::AlignAbsolute;
    case 2: return Qt::AlignHCenter;
    case 3: return Qt::AlignJustify;
    default: return Qt::AlignLeft | Qt::AlignAbsolute;
    }
}

// Only the horizontal bits count, tested as right, then centre, then justify; AlignLeft or no
// horizontal flag gives 0.
int alignmentValue(Qt::Alignment alignment) {
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        return 1;
    if (horizontal & Qt::AlignHCenter)
        return 2;
    if (horizontal & Qt::AlignJustify)
        return 3;
    return 0;
}

void setAlignment(QTextCursor& cursor, int value) {
    QTextBlockFormat format;
    format.setAlignment(alignmentFor(value));
    cursor.mergeBlockFormat(format);
}

// Any weight from DemiBold up counts as bold, so toggling turns a Medium run Bold and a DemiBold
// run Normal.
bool isBold(const QTextCharFormat& format) { return format.fontWeight() >= QFont::DemiBold; }
bool isItalic(const QTextCharFormat& format) { return format.fontItalic(); }

// The returned format holds only the weight, so merging it leaves every other character property
// of the selection as it was.
QTextCharFormat toggledBold(const QTextCharFormat& current) {
    QTextCharFormat change;
    change.setFontWeight(isBold(current) ? QFont::Normal : QFont::Bold);
    return change;
}

QTextCharFormat toggledItalic(const QTextCharFormat& current) {
    QTextCharFormat change;
    change.setFontItalic(!isItalic(current));
    return change;
}

QTextCharFormat toggledUnderline(const QTextCharFormat& current) {
    QTextCharFormat change;
    change.setFontUnderline(!current.fontUnderline());
    return change;
}

double styleSize(const Value& style) {
    const Value size = style["fontSize"];
    return size.isString() ? leadingNumber(size.toString()) : size.toDouble();
}

QFont styleFont(const Value& style) { return ZTFontWithName(style["fontName"].toString(), styleSize(style)); }

// Returns false without editing for a non-array styles value, an out-of-range index, an empty
// selection, or a style with no font name or a size of zero or less.
bool applyParagraphStyle(QTextCursor& cursor, const Value& styles, int index) {
    if (!styles.isArray() || index < 0 || size_t(index) >= styles.size() || !cursor.hasSelection())
        return false;
    const Value style = styles.at(size_t(index));
    if (style["fontName"].toString().isEmpty() || styleSize(style) <= 0)
        return false;
    // The family, size, weight and italic come from the font ZTFontWithName resolves, not straight
    // from the style's fields.
    const QFont font = styleFont(style);
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    format.setFontPointSize(font.pointSizeF());
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
    // Every run keeps its colour, underline and the rest; only the font changes.
    cursor.mergeCharFormat(format);
    return true;
}

// The size comes from the format's own property when it is set, otherwise from its resolved font.
// Sizes must be exactly equal, so 12 matches "12" but not 12.5, and the first of several equal
// sizes wins.
int matchingStyle(const Value& styles, const QTextCharFormat& format) {
    if (!styles.isArray())
        return -1;
    const double size = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                        : format.font().pointSizeF();
    for (size_t i = 0; i < styles.size(); ++i)
        if (styleSize(styles.at(i)) == size)
            return int(i);
    return -1;
}

// Each piece between consecutive word boundaries counts once if any of its characters is a letter
// or digit. For "Hi, there!" the pieces "Hi", ",", " ", "there" and "!" give 2.
int wordCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int count = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype next = finder.toNextBoundary();
        // A negative result means no boundary is left, so the rest of the text becomes the last
        // piece, which also ends the loop.
        if (next < 0)
            next = text.size();
        for (qsizetype i = start; i < next; ++i) {
            if (text.at(i).isLetterOrNumber()) {
                ++count;
                break;
            }
        }
        start = next;
    }
    return count;
}

QString wordCountText(int count) {
    return ZTLocalizedString(count == 1 ? "CountOfWord" : "CountOfWords").arg(count);
}

QTextCharFormat defaultCharFormat() {
    const QFont font = ZTFontWithName(QStringLiteral("Helvetica"), 12);
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    // The size is set to 12 directly instead of being copied from the font, so the format carries
    // 12 points whatever size the looked-up font reports.
    format.setFontPointSize(12);
    return format;
}

}  // namespace BookEditingTools
