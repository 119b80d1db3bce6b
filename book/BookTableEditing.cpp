#include "book/BookTableEditing.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace BookTableEditing {

namespace {

// Row `to` (just inserted, single empty cells) takes the cell formats and column spans
// of the cells that start in row `from`.
void copyRowLook(QTextTable* table, int from, int to) {
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell source = table->cellAt(from, c);
        const QTextTableCell target = table->cellAt(to, c);
        if (source.row() != from || source.column() != c || target.row() != to || target.column() != c)
            continue;
        QTextTableCell(target).setFormat(source.format());
        const int span = source.columnSpan();
        bool free = true;  // the columns the span needs are single cells of the new row
        for (int k = 1; k < span && c + k < table->columns(); ++k) {
            const QTextTableCell next = table->cellAt(to, c + k);
            free = free && next.row() == to && next.column() == c + k && next.rowSpan() == 1;
        }
        if (span > 1 && free)
            table->mergeCells(to, c, 1, std::min(span, table->columns() - c));
    }
}

// Column `column` (just inserted) takes the look of its neighbour `neighbour` in every
// row where it got a cell of its own.
void copyColumnLook(QTextTable* table, int column, int neighbour) {
    for (int r = 0; r < table->rows(); ++r) {
        const QTextTableCell target = table->cellAt(r, column);
        const QTextTableCell source = table->cellAt(r, neighbour);
        if (target.row() != r || target.column() != column || target.columnSpan() != 1 || source.row() != r)
            continue;
        QTextTableCell(target).setFormat(source.format());
    }
}

void setColumnWidth(QTextTable* table, int column, const QTextLength& width) {
    QTextTableFormat format = table->format();
    QList<QTextLength> widths = format.columnWidthConstraints();
    while (widths.size() < table->columns())
        widths.append(QTextLength());
    widths[column] = width;
    format.setColumnWidthConstraints(widths);
    table->setFormat(format);
}

// Cells spanning only columns that are about to go are split first: removing the
// columns of a spanning cell whole is not something the table does reliably.
void splitCellsWithin(QTextTable* table, int first, int end) {
    for (int r = 0; r < table->rows(); ++r)
        for (int c = first; c < end; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() == r && cell.column() == c && cell.columnSpan() > 1 && c + cell.columnSpan() <= end)
                table->splitCell(r, c, cell.rowSpan(), 1);
        }
}

// Widths are lengths: whatever a past edit left below zero counts as no width.
void keepWidthsPositive(QTextTable* table) {
    QTextTableFormat format = table->format();
    QList<QTextLength> widths = format.columnWidthConstraints();
    bool changed = false;
    for (QTextLength& width : widths) {
        if (width.rawValue() < 0) {
            width = QTextLength(width.type(), 0);
            changed = true;
        }
    }
    if (widths.size() > table->columns()) {
        widths.resize(table->columns());
        changed = true;
    }
    if (changed) {
        format.setColumnWidthConstraints(widths);
        table->setFormat(format);
    }
}

}  // namespace

bool apply(QTextTable* table, const QTextTableCell& cell, Edit edit) {
    if (!table || !cell.isValid() || table->cellAt(cell.firstPosition()) != cell)
        return false;
    const int row = cell.row(), column = cell.column();
    const int rowSpan = cell.rowSpan(), columnSpan = cell.columnSpan();
    QTextCursor cursor(table->document());
    cursor.beginEditBlock();
    bool removedAll = false;
    switch (edit) {
    case Edit::AddRowAbove:
        table->insertRows(row, 1);
        copyRowLook(table, row + 1, row);
        break;
    case Edit::AddRowBelow:
        table->insertRows(row + rowSpan, 1);
        copyRowLook(table, row, row + rowSpan);
        break;
    case Edit::AddColumnBefore:
        table->insertColumns(column, 1);
        copyColumnLook(table, column, column + 1);
        setColumnWidth(table, column, QTextLength(QTextLength::FixedLength, kNewColumnWidth));
        break;
    case Edit::AddColumnAfter: {
        const int at = column + columnSpan;
        table->insertColumns(at, 1);
        copyColumnLook(table, at, at - 1);
        setColumnWidth(table, at, QTextLength(QTextLength::FixedLength, kNewColumnWidth));
        break;
    }
    case Edit::DeleteRow:
        removedAll = table->rows() == 1;
        table->removeRows(row, 1);
        break;
    case Edit::DeleteColumn:
        removedAll = columnSpan >= table->columns();
        if (!removedAll)
            splitCellsWithin(table, column, column + columnSpan);
        table->removeColumns(column, columnSpan);
        break;
    }
    if (!removedAll)
        keepWidthsPositive(table);
    cursor.endEditBlock();
    return true;
}

QString deleteColumnTitle(const QTextTableCell& cell) {
    return cell.columnSpan() >= 2 ? QStringLiteral("Delete Columns") : QStringLiteral("Delete Column");
}

}  // namespace BookTableEditing
