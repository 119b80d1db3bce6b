#pragma once
// Editing the tables of a page from a clicked cell: rows above or below it, columns
// before or after it, deleting its row or its column(s). Each edit is one undo step
// of the document; column widths never become negative.

#include <QString>
#include <QTextTableCell>

class QTextTable;

namespace BookTableEditing {

enum class Edit { AddRowAbove, AddRowBelow, AddColumnBefore, AddColumnAfter, DeleteRow, DeleteColumn };

// The width a new column gets, in points.
constexpr double kNewColumnWidth = 75.0;

// Applies `edit` at `cell` of `table`. A new row copies the look (cell formats and
// column spans) of the clicked row, with empty cells; a new column copies the look of
// its neighbour and is kNewColumnWidth wide; cells spanning across the new column
// widen. Deleting the last row or column removes the table. False when `cell` is not
// a cell of `table`.
bool apply(QTextTable* table, const QTextTableCell& cell, Edit edit);

// "Delete Columns" for a cell spanning two or more columns, "Delete Column" otherwise.
QString deleteColumnTitle(const QTextTableCell& cell);

}  // namespace BookTableEditing
