/*
 * Drives a ZTProTableView over a 5 by 3 QStandardItemModel with real key, mouse and context-menu
 * events. It checks which keys the view passes to its pressedKey signal, how a right click changes
 * the row selection and raises rowContextMenuRequested, and what colours its bars and header lines
 * report. The Table fixture builds, shows and wires the view anew for each test. Events go through
 * QApplication::sendEvent, which delivers them synchronously, so each result can be checked right
 * after its send.
 */
#include "platform/graphics/Colors.h"
#include "views/ZTProTableView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// Fixture: keys records every code the view sends through pressedKey, in order, and menus counts
// rowContextMenuRequested signals.
struct Table {
    QStandardItemModel model{5, 3};
    ZTProTableView view;
    QList<int> keys;
    int menus = 0;
    Table()
    {
        // Each cell's text is "row,column", for example "3,1", so cells can be told apart.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("%1,%2").arg(r).arg(c)));
        view.setModel(&model);
        view.resize(400, 300);
        view.show();
        // Pending show and layout events are handled before any test asks the view for cell
        // rectangles or indexes at a point.
        QApplication::processEvents();
        // The listeners are connected after setup, so only the events a test sends are counted.
        QObject::connect(&view, &ZTProTableView::pressedKey, [this](int k) { keys << k; });
        QObject::connect(&view, &ZTProTableView::rowContextMenuRequested, [this](int, const QPoint&) { ++menus; });
    }
    void key(int k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
    // Counts only rows whose every column is selected, which is what
    // QItemSelectionModel::selectedRows reports.
    int selectedRows() const { return int(view.selectionModel()->selectedRows().size()); }
};

TEST(ZTProTableView, PlayDeleteAndEscapeKeysGoToTheListenerArrowsStay)
{
    Table t;
    // With row 1 current, a Down key should make row 2 current.
    t.view.setCurrentIndex(t.model.index(1, 0));
    for (int k : {Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Escape})
        t.key(k);
    EXPECT_EQ(t.keys, (QList<int>{Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Escape}));
    // Down is not passed to the listener: the view's own navigation handles it, moving from row 1
    // to row 2 while keys keeps its four entries.
    t.key(Qt::Key_Down);
    EXPECT_EQ(t.view.currentIndex().row(), 2);
    EXPECT_EQ(t.keys.size(), 4);
}

TEST(ZTProTableView, RightClickSelectsTheRowAndBelowTheRowsClears)
{
    Table t;
    // Row 0 starts selected, so the test shows that a right click replaces the selection rather
    // than adding to it.
    t.view.selectionModel()->select(t.model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QPoint onRow3 = t.view.visualRect(t.model.index(3, 1)).center();
    // The press comes first, as on a real right click, and the context-menu event follows at the
    // same point in viewport coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(onRow3), QPointF(t.view.viewport()->mapToGlobal(onRow3)), Qt::RightButton,
                      Qt::RightButton, {});
    QApplication::sendEvent(t.view.viewport(), &press);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onRow3, t.view.viewport()->mapToGlobal(onRow3));
    QApplication::sendEvent(t.view.viewport(), &menu);
    EXPECT_EQ(t.selectedRows(), 1);
    EXPECT_TRUE(t.view.selectionModel()->isRowSelected(3, {}));
    EXPECT_EQ(t.menus, 1);
    // A point 3 pixels above the bottom of the 300-pixel-high view, below the last of the five
    // rows; the ASSERT stops the test if a row ever reaches it.
    const QPoint below(20, t.view.viewport()->height() - 3);
    ASSERT_FALSE(t.view.indexAt(below).isValid());
    QContextMenuEvent empty(QContextMenuEvent::Mouse, below, t.view.viewport()->mapToGlobal(below));
    QApplication::sendEvent(t.view.viewport(), &empty);
    EXPECT_EQ(t.selectedRows(), 0);
    EXPECT_EQ(t.menus, 1);  // no menu
}

TEST(ZTProTableView, BarColoursAndHeaderLines)
{
    Table t;
    // Unmarked bars take their colour from the row: row 0 and row 1 get different greys.
    EXPECT_EQ(t.view.barColor(0, false), Colors::rgb255(198, 198, 198));
    EXPECT_EQ(t.view.barColor(1, false), Colors::rgb255(206, 206, 206));
    EXPECT_EQ(t.view.barColor(2, true), Colors::whiteColor());
    // Alternate selection colour changes only the selected bar, from white to the calibrated
    // grey-blue.
    t.view.setUseAlterSelectionColor(true);
    EXPECT_EQ(t.view.barColor(2, true), Colors::calibrated(0.627, 0.656, 0.683));
    // With cell-style marking a selected bar is fully transparent and row 0 takes row 1's grey.
    t.view.setCellStyleMarking(true);
    EXPECT_EQ(t.view.barColor(2, true).alpha(), 0);
    EXPECT_EQ(t.view.barColor(0, false), Colors::rgb255(206, 206, 206));  // every row the odd grey
    // The header's line colours are static lookups by line number and need no view.
    EXPECT_EQ(ZTProTableHeaderView::gradientLine(1), Colors::rgb255(255, 255, 255));
    EXPECT_EQ(ZTProTableHeaderView::gradientLine(9), Colors::rgb255(212, 222, 222));
    EXPECT_EQ(ZTProTableHeaderView::normalHighlightLine(16), Colors::rgb255(114, 118, 121));
    EXPECT_EQ(ZTProTableHeaderView::pressedHighlightLine(2), Colors::rgb(0.79, 0.80, 0.81));
    // The sorted column with its direction.
    t.view.proHeader()->setHighlightedColumn(1, true);
    EXPECT_EQ(t.view.proHeader()->highlightedColumn(), 1);
    EXPECT_TRUE(t.view.proHeader()->highlightedDescending());
    // Clearing sets the highlighted column back to -1, meaning none.
    t.view.proHeader()->clearHighlightedColumn();
    EXPECT_EQ(t.view.proHeader()->highlightedColumn(), -1);
}

}  // namespace
