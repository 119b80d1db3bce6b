#pragma once
// A rich-text view whose context menu edits the table under the pointer: rows above
// or below the clicked cell, columns before or after it, deleting its row or its
// column(s). Every edit is one undo step.

#include "book/BookTableEditing.h"

#include <QPoint>
#include <QTextEdit>
#include <QTextTableCell>

class QMenu;

class ZTExtendedTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit ZTExtendedTextView(QWidget* parent = nullptr);

    // The context menu for a click at `point` (viewport coordinates): the standard
    // menu, with the table items after its first two when the point is in a table
    // cell. The caller owns the menu.
    QMenu* menuForEvent(const QPoint& point);
    // The table cell at the last context-menu point; invalid outside tables.
    QTextTableCell clickedCell() const;
    // The cell at a character position, invalid outside tables.
    QTextTableCell tableCellAtIndex(int position) const;

    void addRowAbove() { tableEdit(BookTableEditing::Edit::AddRowAbove); }
    void addRowBelow() { tableEdit(BookTableEditing::Edit::AddRowBelow); }
    void addColumnBefore() { tableEdit(BookTableEditing::Edit::AddColumnBefore); }
    void addColumnAfter() { tableEdit(BookTableEditing::Edit::AddColumnAfter); }
    void deleteRow() { tableEdit(BookTableEditing::Edit::DeleteRow); }
    void deleteColumn() { tableEdit(BookTableEditing::Edit::DeleteColumn); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Tab and Shift-Tab in a table move to the next and the previous cell.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int clickedIndex() const;
    void tableEdit(BookTableEditing::Edit edit);

    QPoint m_lastMenuPoint{-1, -1};
};
