#pragma once
// The formatting rules of the page editor, apart from any widget: lists, alignment,
// bold/italic/underline, paragraph styles and the word count. Each edit works on a
// text cursor and is one undo step of the document.

#include "platform/Value.h"

#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QTextListFormat>

class QTextCursor;

namespace BookEditingTools {

// ---- lists: tag 0 removes lists, tags 1 to 12 pick a marker (disc, circle, square,
// check, "1.", "1)", "A.", "A)", "a.", "a)", "I.", "i.")
constexpr int kListTagCount = 13;
// The list format of a marker tag 1-12.
QTextListFormat listFormat(int tag);
// The paragraphs of the cursor's selection (or the cursor's paragraph) become one
// new list with the marker of `tag`; tag 0 takes the selected paragraphs out of their
// lists (nothing without a selection). Nothing for any other tag. Nothing goes through
// the clipboard and no text is inserted or removed.
void makeList(QTextCursor& cursor, int tag);
// The tag whose marker the list format shows, or 0.
int listTag(const QTextListFormat& format, bool checked);

// ---- alignment: 0 left, 1 right, 2 centre, 3 justified (anything else is left)
Qt::Alignment alignmentFor(int value);
int alignmentValue(Qt::Alignment alignment);
void setAlignment(QTextCursor& cursor, int value);

// ---- bold, italic, underline: the format to merge into the selection (or the typing
// format) to switch the trait at the cursor off when it is on, on otherwise.
QTextCharFormat toggledBold(const QTextCharFormat& current);
QTextCharFormat toggledItalic(const QTextCharFormat& current);
QTextCharFormat toggledUnderline(const QTextCharFormat& current);
bool isBold(const QTextCharFormat& format);
bool isItalic(const QTextCharFormat& format);

// ---- paragraph styles: {"Title", "fontName", "fontSize" (number or digits)}
double styleSize(const Value& style);
QFont styleFont(const Value& style);
// Gives every run of the selection the font of style `index` of `styles`. Nothing for
// an empty selection or an index outside the list.
bool applyParagraphStyle(QTextCursor& cursor, const Value& styles, int index);
// The first style whose size is the point size of `format`'s font, or -1.
int matchingStyle(const Value& styles, const QTextCharFormat& format);

// ---- word count: pieces between word boundaries that hold a letter or a digit.
int wordCount(const QString& text);
// "CountOfWord" for one word, "CountOfWords" otherwise, filled with the number.
QString wordCountText(int count);

// The typing format of an empty page: Helvetica 12.
QTextCharFormat defaultCharFormat();

}  // namespace BookEditingTools
