/*
 * Checks the heads-up tables: selected rows merged into runs and drawn as blocks, the header's
 * bands of grey, the summary texts and the image cell, the alter table's key forwarding, row
 * colours and drag picture, and hover tracking limited to the parts of cells a delegate marks.
 * Each table test shows the table at 200 × 200 with 20-pixel rows and probes pixels of the
 * viewport rendered on white.
 */
#include "tests/views/ViewTestSupport.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTHUDTables.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QPainterPath>
#include <QPainter>

namespace {
// Builds n rows labelled "Row 0" onward in one column headed Name; the caller owns the returned
// model.
std::unique_ptr<QStandardItemModel> rows(int n) {
    auto m = std::make_unique<QStandardItemModel>(n, 1);
    for (int i = 0; i < n; ++i) m->setItem(i, 0, new QStandardItem(QStringLiteral("Row %1").arg(i)));
    m->setHorizontalHeaderLabels({QStringLiteral("Name")});
    return m;
}

// Fills with white first, so any part the viewport leaves unpainted reads as white.
QImage renderViewport(QAbstractItemView& view) {
    QImage img(view.viewport()->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    view.viewport()->render(&img);
    return img;
}

// The model must be set first, since the rows exist only then; with heights of 20, row r spans y =
// 20r to 20r + 19.
template <class Table> void setUp(Table& t, QStandardItemModel* m) {
    t.setModel(m);
    t.resize(200, 200);
    t.show();
    for (int i = 0; i < m->rowCount(); ++i) t.setRowHeight(i, 20);
}
}

TEST(HUDTable, SelectionRuns) {
    using Runs = std::vector<std::pair<int, int>>;
    // selectionRuns sorts, drops duplicates and joins consecutive rows: {5, 2, 3, 3} gives {2, 3}
    // and {5, 5}, and an empty input gives no runs.
    EXPECT_EQ(ZTProHUDTableView::selectionRuns({2, 3, 5}), (Runs{{2, 3}, {5, 5}}));
    EXPECT_EQ(ZTProHUDTableView::selectionRuns({5, 2, 3, 3}), (Runs{{2, 3}, {5, 5}}));
    EXPECT_EQ(ZTProHUDTableView::selectionRuns({}), Runs{});
    EXPECT_EQ(ZTProHUDTableView::selectionRuns({0, 1, 2}), (Runs{{0, 2}}));
}

TEST(HUDTable, SelectionBlocksAndDarkMode) {
    auto m = rows(7);
    ZTProHUDTableView t;
    setUp(t, m.get());
    for (int r : {2, 3, 5}) t.selectionModel()->select(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const int x = 150;  // clear of the text
    QImage img = renderViewport(t);
    auto blue = [&](int y) { return img.pixelColor(x, y); };
    // y = 50 is the middle of row 2, which must be blue with almost no red.
    EXPECT_GT(blue(2 * 20 + 10).blue(), 150);
    EXPECT_LT(blue(2 * 20 + 10).red(), 10);
    EXPECT_GT(blue(3 * 20 + 10).blue(), 150);  // one block over rows 2 and 3
    EXPECT_LT(blue(4 * 20 + 10).blue(), 120);  // row 4 not selected
    EXPECT_GT(blue(5 * 20 + 10).blue(), 150);
    // The gradient runs from the block's top to its bottom: rows 2-3 are one block.
    EXPECT_LT(blue(2 * 20 + 3).green(), blue(3 * 20 + 15).green());
    // The last 8 points show no selection.
    EXPECT_LT(img.pixelColor(t.viewport()->width() - 3, 2 * 20 + 10).blue(), 120);
    // In dark mode the same selected row turns a mid grey, with red about equal to blue.
    t.setDarkMode(true);
    img = renderViewport(t);
    const QColor dark = img.pixelColor(x, 2 * 20 + 10);
    EXPECT_NEAR(dark.red(), dark.blue(), 2);  // grey, no blue top lines
    EXPECT_GT(dark.red(), 35);
    EXPECT_LT(dark.red(), 65);
}

TEST(HUDTable, HeaderRows) {
    auto m = rows(1);
    ZTProHUDTableView t;
    setUp(t, m.get());
    QHeaderView* h = t.horizontalHeader();
    ASSERT_NE(qobject_cast<ZTProHUDTableHeader*>(h), nullptr);
    // The header is 17 rows high; at 5 pixels left of x, rows 0 and 16 are the dark edge, row 1 a
    // light line, and the rows between a dark grey.
    EXPECT_EQ(h->sizeHint().height(), 17);
    QImage img(h->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    h->render(&img);
    const int x = h->width() - 3;
    EXPECT_TRUE(near(img, x - 5, 0, grey(0.06), 1));
    EXPECT_TRUE(near(img, x - 5, 1, grey(0.5), 1));
    EXPECT_TRUE(near(img, x - 5, 10, grey(0.15), 1));
    EXPECT_TRUE(near(img, x - 5, 16, grey(0.06), 1));
}

TEST(HUDTable, SummaryTexts) {
    EXPECT_EQ(ZTProHUDImageAndTextCell::summary(0), ZTLocalizedString("ItemNone"));
    // A negative count gets the same text as zero.
    EXPECT_EQ(ZTProHUDImageAndTextCell::summary(-1), ZTLocalizedString("ItemNone"));
    EXPECT_EQ(ZTProHUDImageAndTextCell::summary(1), ZTLocalizedString("ItemOne"));
    EXPECT_EQ(ZTProHUDImageAndTextCell::summary(7), ZTLocalizedString("MoreItems").arg(7));
    EXPECT_TRUE(ZTProHUDImageAndTextCell::summary(7).contains(QLatin1String("7")));
    // The cell draws a node with and without a list.
    auto m = rows(2);
    // Row 0 gets a count of 3 under the node key-count role, so the cell draws one node with a
    // list and one without.
    m->setData(m->index(0, 0), 3, ZTNodeKeyCountRole);
    ZTProHUDTableView t;
    auto* cell = new ZTProHUDImageAndTextCell(&t);
    QImage icon(12, 12, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    cell->setImage(icon);
    t.setItemDelegate(cell);
    setUp(t, m.get());
    // Row 0 is made 32 high after setUp, so y = 16 is its middle, where the red icon is expected
    // near the left edge.
    t.setRowHeight(0, 32);
    const QImage img = renderViewport(t);
    EXPECT_TRUE(near(img, 6, 16, QColor(255, 0, 0), 2));
}

TEST(HUDTable, AlterTableKeysRowsAndDragImage) {
    auto m = rows(4);
    ZTHUDAlterTableView t;
    setUp(t, m.get());
    std::vector<int> codes;
    t.setKeyHandler([&](ZTHUDAlterTableView*, int code) { codes.push_back(code); });
    for (int key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Escape, Qt::Key_Space}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&t, &e);
    }
    // Delete and Backspace reach the handler as the same code.
    EXPECT_EQ(codes, (std::vector<int>{51, 51, 53}));  // space goes to the table itself
    t.selectRow(1);
    const QImage img = renderViewport(t);
    // Row 0 is 0.127 with its last line at y = 19 the 0.059 ground, selected row 1 is (156, 156,
    // 156), then rows 2 and 3 continue the alternation.
    EXPECT_TRUE(near(img, 150, 10, grey(0.127), 1));
    EXPECT_TRUE(near(img, 150, 19, grey(0.059), 1));  // the last line of a row is the ground
    EXPECT_TRUE(near(img, 150, 30, QColor(156, 156, 156), 1));
    EXPECT_TRUE(near(img, 150, 50, grey(0.127), 1));
    EXPECT_TRUE(near(img, 150, 70, grey(0.059), 1));
    const QImage one = ZTHUDAlterTableView::dragImage(1), two = ZTHUDAlterTableView::dragImage(2);
    // The drag picture is 70 × 22 and differs with the count it is made for.
    EXPECT_EQ(one.size(), QSize(70, 22));
    EXPECT_NE(one, two);
    EXPECT_LT(one.pixelColor(0, 21).alpha(), 20);  // rounded corner
    EXPECT_GT(one.pixelColor(35, 2).alpha(), 200);
    // Without a receiver the keys are dropped quietly.
    ZTHUDAlterTableView lone;
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // A table with no key handler must take the key without failing.
    QApplication::sendEvent(&lone, &del);
}

namespace {
// A cell that follows the pointer over the right 20 points of its frame (or the whole
// frame), and records what it is told.
class RecordingCell : public QStyledItemDelegate, public HoverTrackingCell {
public:
    explicit RecordingCell(bool wholeFrame, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_wholeFrame(wholeFrame) {}
    QRect trackingRect(const QRect& frame, const QModelIndex&) const override {
        // The right 20 pixels run from frame.right() − 19 to frame.right() inclusive.
        return m_wholeFrame ? frame : QRect(frame.right() - 19, frame.top(), 20, frame.height());
    }
    void mouseEntered(const QModelIndex& index) override {
        events << QStringLiteral("enter %1,%2").arg(index.row()).arg(index.column());
    }
    void mouseExited(const QModelIndex& index) override {
        events << QStringLiteral("exit %1,%2").arg(index.row()).arg(index.column());
    }
    QStringList events;

private:
    bool m_wholeFrame;
};

void moveTo(QAbstractItemView& view, const QPoint& pos) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), view.viewport()->mapToGlobal(QPointF(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
}
}  // namespace

TEST(HUDTable, HoverFollowsOnlyTheTrackedPartsOfCells) {
    QStandardItemModel model(3, 2);
    ZTProHUDTableView table;
    setUp(table, &model);
    table.setColumnWidth(0, 100);
    table.setColumnWidth(1, 100);
    auto* buttons = new RecordingCell(false, &table);
    table.setItemDelegateForColumn(1, buttons);
    auto* wholeRow = new RecordingCell(true, &table);
    table.setItemDelegateForRow(0, wholeRow);
    const auto cellAt = [&](int row, int col, int dx) {
        const QRect r = table.visualRect(model.index(row, col));
        // A dx of zero or more counts from the cell's left edge, a negative dx from its right
        // edge, always at the cell's vertical middle.
        return QPoint(dx >= 0 ? r.left() + dx : r.right() + dx, r.center().y());
    };
    struct Step {
        const char* what;
        QPoint at;
        int row, col;
        QStringList buttonEvents, rowEvents;
    };
    // Row 0's delegate takes precedence over column 1's, so row 0 has one cell reported as column
    // −1; events build up, and each step lists every event so far.
    const Step steps[] = {
        {"a plain cell is not tracked", cellAt(1, 0, 10), -1, -1, {}, {}},
        {"onto a button", cellAt(1, 1, -5), 1, 1, {"enter 1,1"}, {}},
        {"moving on it tells nothing new", cellAt(1, 1, -10), 1, 1, {"enter 1,1"}, {}},
        {"off the button within its cell", cellAt(1, 1, 10), -1, -1, {"enter 1,1", "exit 1,1"}, {}},
        {"straight onto another row's button", cellAt(2, 1, -3), 2, 1, {"enter 1,1", "exit 1,1", "enter 2,1"}, {}},
        {"onto a whole-row cell: column -1", cellAt(0, 0, 10), 0, -1,
         {"enter 1,1", "exit 1,1", "enter 2,1", "exit 2,1"}, {"enter 0,0"}},
        {"anywhere in that row is the same cell", cellAt(0, 1, -3), 0, -1,
         {"enter 1,1", "exit 1,1", "enter 2,1", "exit 2,1"}, {"enter 0,0"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        moveTo(table, s.at);
        EXPECT_EQ(table.mouseRow(), s.row);
        EXPECT_EQ(table.mouseColumn(), s.col);
        EXPECT_EQ(buttons->events, s.buttonEvents);
        EXPECT_EQ(wholeRow->events, s.rowEvents);
    }
    // Leaving the rows ends the hover.
    QEvent leave(QEvent::Leave);
    // Leaving the viewport sends an exit to the cell under the pointer and clears the hovered row.
    QApplication::sendEvent(table.viewport(), &leave);
    EXPECT_EQ(table.mouseRow(), -1);
    EXPECT_EQ(wholeRow->events, (QStringList{"enter 0,0", "exit 0,0"}));
    // Below the last row nothing is tracked.
    moveTo(table, QPoint(150, 190));
    EXPECT_EQ(table.mouseRow(), -1);
    EXPECT_EQ(buttons->events.size(), 4);
}
