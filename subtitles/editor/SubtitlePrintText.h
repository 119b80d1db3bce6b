#pragma once
// What the printed subtitle list says, apart from its window: the text of the entries
// (optionally under an upper-cased summary head and with time codes), its word count,
// the indent level's rule, and the pages: our own paginator prints the text with the
// movie title as a header and the page number as a footer.
#include "platform/Value.h"

#include <QFont>
#include <QString>

#include <cstdint>

class QPagedPaintDevice;
class QPrinter;

namespace SubtitlePrintText {

struct Options {
    bool summary = true;
    bool time = true;
    int indent = 1;
    QString title;
    QString language;
    double fps = 0.0;
    int32_t timeScale = 0;
};

// Every line end (CR LF, LF CR or CR alone) becomes one LF.
QString normalizedContent(const QString& content);
// The entries (each "content", "startTimeValue", "endTimeValue", "isUse") ready for
// the list: copies, every one ticked, its text normalised. The editor's own entries
// are never touched.
Value preparedEntries(const Value& entries);
// The text to print: for every ticked entry its time codes (when asked) and its
// lines, each after the indent, then a blank line; the summary head in front.
QString buildText(const Value& entries, const Options& options);
// Words as a word-boundary analysis finds them (letters or numbers between breaks).
int wordCount(const QString& text);
// "1,234": thousands grouped with ",".
QString groupedNumber(qint64 n);
// The indent field's text kept valid as it is typed: digits only, 1 to 5.
QString validIndentText(const QString& typed);
// The indent level one step up or down, within 1 to 5.
int steppedIndent(int level, bool up);

// Prints `text` in `font` on the printer's pages, with `title` at the top of each
// page and the page number at the bottom. Answers the number of pages.
int print(QPrinter& printer, const QString& text, const QFont& font, const QString& title);

}  // namespace SubtitlePrintText
