/*
 * Checks the table edits of BookTableEditing on small Qt text tables, written and compared in a
 * compact text notation. makeTable builds a table with fixed 50-wide columns, optional merges, one
 * letter per cell and a background that encodes each cell's row and column. describe turns a table
 * back into the notation, and tableOf finds the table again after an edit may have replaced or
 * removed it. The parameterised cases apply one edit at a clicked cell and check the result, that
 * no width is negative, and that a single undo and redo move between the two states. Separate
 * tests check new widths and looks, clamping of negative widths, the delete title, and refusal of
 * foreign or null cells.
 */
#include "book/BookTableEditing.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <functional>

#include <gtest/gtest.h>

namespace {

using BookTableEditing::Edit;

// A table as text: rows split by ";", cells by ",", each cell its text plus
// "<c" / "^r" for a column / row span above 1 (empty cells show as "_").
std::string describe(QTextTable* table) {
    // A table that an edit removed is described as "(no table)", so the cases that delete the last
    // row or column compare against that text.
    if (!table)
        return "(no table)";
    std::string out;
    for (int r = 0; r < table->rows(); ++r) {
        if (r)
            out += ";";
        bool first = true;
        // cellAt returns the spanning cell for every grid position it covers, so only the position
        // at its top-left prints it. For example, in a 2 x 3 table with cells (0,0) and (0,1)
        // merged, row 0 gives "a<2,b".
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            if (!first)
                out += ",";
            first = false;
            QTextCursor text = cell.firstCursorPosition();
            // Selecting from the cell's first to its last cursor position takes all of the cell's
            // text.
            text.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            const QString t = text.selectedText();
            out += t.isEmpty() ? "_" : t.toStdString();
            if (cell.columnSpan() > 1)
                out += "<" + std::to_string(cell.columnSpan());
            if (cell.rowSpan() > 1)
                out += "^" + std::to_string(cell.rowSpan());
        }
    }
    return out;
}

QTextTable* tableOf(QTextDocument& document) {
    // Only the root frame's direct children are searched, which is enough for the single table
    // makeTable inserts at the top level.
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    return nullptr;
}

// Builds a table from the same notation (without spans, which are merged afterwards).
QTextTable* makeTable(QTextDocument& document, int rows, int columns, const QList<QList<int>>& merges = {}) {
    QTextCursor cursor(&document);
    // The text goes into the block before the table.
    cursor.insertText("before");
    QTextTableFormat format;
    // Every column starts as a fixed 50, so the width tests can tell an untouched column from a
    // new or changed one.
    format.setColumnWidthConstraints(QList<QTextLength>(columns, QTextLength(QTextLength::FixedLength, 50)));
    QTextTable* table = cursor.insertTable(rows, columns, format);
    // Each merge is {row, column, rows, columns} as mergeCells takes them. The merges come before
    // the naming loop, so covered positions get no letter and the letters stay row-major over the
    // visible cells.
    for (const QList<int>& m : merges)
        table->mergeCells(m[0], m[1], m[2], m[3]);
    char name = 'a';
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() == r && cell.column() == c) {
                QTextTableCellFormat look;
                // The background encodes the cell's position. For example, cell (1,0) gets (10, 0,
                // 200). This lets a test see which cell a new cell copied its look from.
                look.setBackground(QColor(10 * r, 10 * c, 200));
                cell.setFormat(look);
                cell.firstCursorPosition().insertText(QString(QChar(name++)));
            }
        }
    return table;
}

// One parameterised case: the table to build, the clicked cell, the edit, and the table expected
// before and after, in describe's notation.
struct EditCase {
    const char* name;
    int rows, columns;
    QList<QList<int>> merges;
    int clickRow, clickColumn;
    Edit edit;
    const char* before;
    const char* after;
};

class TableEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(TableEdits, ChangeTheTableAndUndoInOneStep) {
    const EditCase& c = GetParam();
    QTextDocument document;
    QTextTable* table = makeTable(document, c.rows, c.columns, c.merges);
    ASSERT_EQ(describe(table), c.before);
    // The table is found again through tableOf afterwards, because an edit may remove it and leave
    // this pointer dangling.
    ASSERT_TRUE(BookTableEditing::apply(table, table->cellAt(c.clickRow, c.clickColumn), c.edit));
    EXPECT_EQ(describe(tableOf(document)), c.after);
    // No width constraint may be negative after any edit.
    if (QTextTable* now = tableOf(document))
        for (const QTextLength& width : now->format().columnWidthConstraints())
            EXPECT_GE(width.rawValue(), 0);
    // One undo step takes the whole edit back.
    document.undo();
    EXPECT_EQ(describe(tableOf(document)), c.before);
    document.redo();
    EXPECT_EQ(describe(tableOf(document)), c.after);
}

// The lambda names each instance after its case, so a failure reports "RowAbove" and not an index.
INSTANTIATE_TEST_SUITE_P(
    Tables, TableEdits,
    ::testing::Values(
        EditCase{"RowAbove", 2, 2, {}, 1, 0, Edit::AddRowAbove, "a,b;c,d", "a,b;_,_;c,d"},
        EditCase{"RowBelow", 2, 2, {}, 0, 1, Edit::AddRowBelow, "a,b;c,d", "a,b;_,_;c,d"},
        EditCase{"RowBelowLast", 2, 2, {}, 1, 1, Edit::AddRowBelow, "a,b;c,d", "a,b;c,d;_,_"},
        EditCase{"RowBelowCopiesColumnSpans", 2, 3, {{0, 0, 1, 2}}, 0, 0, Edit::AddRowBelow, "a<2,b;c,d,e",
                 "a<2,b;_<2,_;c,d,e"},
        EditCase{"RowBelowSpanningCell", 2, 2, {{0, 0, 2, 1}}, 0, 0, Edit::AddRowBelow, "a^2,b;c",
                 "a^2,b;c;_,_"},
        EditCase{"ColumnAfter", 2, 2, {}, 0, 0, Edit::AddColumnAfter, "a,b;c,d", "a,_,b;c,_,d"},
        EditCase{"ColumnBefore", 2, 2, {}, 1, 0, Edit::AddColumnBefore, "a,b;c,d", "_,a,b;_,c,d"},
        EditCase{"ColumnBeforeWidensSpanningCell", 2, 2, {{0, 0, 1, 2}}, 1, 1, Edit::AddColumnBefore, "a<2;b,c",
                 "a<3;b,_,c"},
        EditCase{"DeleteRow", 3, 2, {}, 1, 1, Edit::DeleteRow, "a,b;c,d;e,f", "a,b;e,f"},
        EditCase{"DeleteOnlyRowRemovesTable", 1, 2, {}, 0, 0, Edit::DeleteRow, "a,b", "(no table)"},
        EditCase{"DeleteColumn", 2, 3, {}, 0, 1, Edit::DeleteColumn, "a,b,c;d,e,f", "a,c;d,f"},
        EditCase{"DeleteSpannedColumns", 2, 3, {{0, 0, 1, 2}}, 0, 0, Edit::DeleteColumn, "a<2,b;c,d,e", "b;e"},
        EditCase{"DeleteColumnNarrowsSpan", 2, 3, {{0, 0, 1, 2}}, 1, 1, Edit::DeleteColumn, "a<2,b;c,d,e",
                 "a,b;c,e"},
        EditCase{"DeleteEveryColumnRemovesTable", 2, 2, {{0, 0, 1, 2}}, 0, 0, Edit::DeleteColumn, "a<2;b,c",
                 "(no table)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BookTableEditingTest, NewColumnIs75WideAndNewRowCopiesTheClickedRowsLook) {
    QTextDocument document;
    QTextTable* table = makeTable(document, 2, 2);
    // Adding a column after column 0 inserts it at index 1. Its width must be kNewColumnWidth,
    // while both old columns keep their 50.
    ASSERT_TRUE(BookTableEditing::apply(table, table->cellAt(0, 0), Edit::AddColumnAfter));
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    EXPECT_EQ(widths[1], QTextLength(QTextLength::FixedLength, BookTableEditing::kNewColumnWidth));
    EXPECT_EQ(widths[0], QTextLength(QTextLength::FixedLength, 50));
    EXPECT_EQ(widths[2], QTextLength(QTextLength::FixedLength, 50));
    // The new cells look like their left neighbours.
    EXPECT_EQ(table->cellAt(1, 1).format().background().color(), QColor(10, 0, 200));

    // After the column insert, d sits at (1, 2). Adding a row above it puts the new row at index
    // 1, and its cell in column 2 must copy d's original look (10, 10, 200).
    ASSERT_TRUE(BookTableEditing::apply(table, table->cellAt(1, 2), Edit::AddRowAbove));
    EXPECT_EQ(table->cellAt(1, 2).format().background().color(), QColor(10, 10, 200));  // d's look
    EXPECT_EQ(describe(table), "a,_,b;_,_,_;c,_,d");
}

TEST(BookTableEditingTest, WidthsNeverStayNegative) {
    QTextDocument document;
    // The first row has a spanning cell over columns 0 and 1, and row 1 has separate cells there.
    // A width of -40 is then forced onto column 0.
    QTextTable* table = makeTable(document, 2, 3, {{0, 0, 1, 2}});
    QTextTableFormat format = table->format();
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, -40), QTextLength(QTextLength::FixedLength, 30),
                                      QTextLength(QTextLength::FixedLength, 20)});
    table->setFormat(format);
    // Clicking (1,1), the unspanned e, deletes only column 1 (width 30). Column 0's -40 must come
    // out clamped to 0, and column 2 keeps 20.
    ASSERT_TRUE(BookTableEditing::apply(table, table->cellAt(1, 1), Edit::DeleteColumn));
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_EQ(widths[0], QTextLength(QTextLength::FixedLength, 0));
    EXPECT_EQ(widths[1], QTextLength(QTextLength::FixedLength, 20));
}

TEST(BookTableEditingTest, DeleteColumnTitleFollowsTheClickedSpan) {
    QTextDocument document;
    QTextTable* table = makeTable(document, 2, 3, {{0, 0, 1, 2}});
    // The title is plural when the clicked cell spans two columns, because deleting its column
    // removes both.
    EXPECT_EQ(BookTableEditing::deleteColumnTitle(table->cellAt(0, 0)), "Delete Columns");
    EXPECT_EQ(BookTableEditing::deleteColumnTitle(table->cellAt(1, 0)), "Delete Column");
    // A cell of another table is refused.
    QTextDocument other;
    QTextTable* foreign = makeTable(other, 1, 1);
    // A cell from another table and a default-constructed cell are both refused with false.
    EXPECT_FALSE(BookTableEditing::apply(table, foreign->cellAt(0, 0), Edit::DeleteRow));
    EXPECT_FALSE(BookTableEditing::apply(table, QTextTableCell(), Edit::DeleteRow));
}

}  // namespace
