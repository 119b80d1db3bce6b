/*
 * Extends the text editor with table handling. A right-click on a table cell adds row and column
 * items to the standard menu, Tab and Backtab move between cells, and tableEdit applies a
 * BookTableEditing edit to a cell. The point of the last context menu is kept in m_lastMenuPoint.
 * clickedIndex, clickedCell and tableEdit all read it, so the menu actions act on the cell that
 * was right-clicked, not on the caret's cell.
 */
#include "book/ZTExtendedTextView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextCursor>
#include <QTextTable>

ZTExtendedTextView::ZTExtendedTextView(QWidget* parent) : QTextEdit(parent) {}

int ZTExtendedTextView::clickedIndex() const {
    // A point with a negative x means no menu point is known.
    if (m_lastMenuPoint.x() < 0)
        return -1;
    return cursorForPosition(m_lastMenuPoint).position();
}

QTextTableCell ZTExtendedTextView::tableCellAtIndex(int position) const {
    // Positions outside the document, including -1 from clickedIndex, give an invalid cell.
    if (position < 0 || position >= document()->characterCount())
        return QTextTableCell();
    QTextCursor cursor(document());
    cursor.setPosition(position);
    QTextTable* table = cursor.currentTable();
    return table ? table->cellAt(cursor) : QTextTableCell();
}

QTextTableCell ZTExtendedTextView::clickedCell() const { return tableCellAtIndex(clickedIndex()); }

QMenu* ZTExtendedTextView::menuForEvent(const QPoint& point) {
    m_lastMenuPoint = point;
    QMenu* menu = createStandardContextMenu(point);
    const QTextTableCell cell = clickedCell();
    if (!cell.isValid())
        return menu;
    const QList<QAction*> standard = menu->actions();
    // The table items go before the third standard item; with two items or fewer, before is null
    // and insertAction appends them.
    QAction* before = standard.size() > 2 ? standard.at(2) : nullptr;
    // These titles are the text system's own, in English, as on every system.
    const auto add = [&](const QString& title, void (ZTExtendedTextView::*slot)()) {
        QAction* action = new QAction(title, menu);
        // Each action belongs to the menu and is destroyed with it.
        connect(action, &QAction::triggered, this, slot);
        menu->insertAction(before, action);
    };
    const auto separator = [&] { menu->insertSeparator(before); };
    add(QStringLiteral("Add Row Above"), &ZTExtendedTextView::addRowAbove);
    add(QStringLiteral("Add Row Below"), &ZTExtendedTextView::addRowBelow);
    separator();
    add(QStringLiteral("Add Column Before"), &ZTExtendedTextView::addColumnBefore);
    add(QStringLiteral("Add Column After"), &ZTExtendedTextView::addColumnAfter);
    separator();
    add(QStringLiteral("Delete Row"), &ZTExtendedTextView::deleteRow);
    add(BookTableEditing::deleteColumnTitle(cell), &ZTExtendedTextView::deleteColumn);
    separator();
    return menu;
}

void ZTExtendedTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = menuForEvent(event->pos());
    // popup returns at once, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ZTExtendedTextView::keyPressEvent(QKeyEvent* event) {
    // Tab with Ctrl or Alt goes to the default handling; Shift+Tab arrives as Backtab.
    const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool backward = event->key() == Qt::Key_Backtab;
    QTextCursor cursor = textCursor();
    QTextTable* table = cursor.currentTable();
    if (!table || !(forward || backward)) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    const QTextTableCell cell = table->cellAt(cursor);
    // Cells in reading order; a spanning cell counts once.
    int row = cell.row(), column = cell.column();
    for (;;) {
        // Forward steps past the whole span of the current cell. Backward steps one column and
        // lets the origin check below skip covered places. In a 2×3 table, Tab at (0,2) reaches
        // column 3, which wraps to (1,0).
        column += forward ? table->cellAt(row, column).columnSpan() : -1;
        if (column >= table->columns()) {
            column = 0;
            ++row;
        } else if (column < 0) {
            column = table->columns() - 1;
            --row;
        }
        if (row < 0 || row >= table->rows())
            return;  // no cell beyond the first or the last
        const QTextTableCell next = table->cellAt(row, column);
        if (next.row() == row && next.column() == column && next != cell) {
            setTextCursor(next.firstCursorPosition());
            return;
        }
    }
}

void ZTExtendedTextView::tableEdit(BookTableEditing::Edit edit) {
    const QTextTableCell cell = clickedCell();
    if (!cell.isValid())
        return;
    // A cursor at the cell's first position finds the table that holds the cell.
    QTextCursor cursor(document());
    cursor.setPosition(cell.firstPosition());
    BookTableEditing::apply(cursor.currentTable(), cell, edit);
}
