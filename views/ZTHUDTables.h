#pragma once
// The dark (HUD) tables of the keyword and playlist panels:
//  - ZTProHUDTableView: hover-tracked cells, selection drawn as gradient blocks over
//    runs of consecutive rows, and an optional darker mode;
//  - ZTProHUDTableHeader: its dark column header (17 drawn rows, bold white title);
//  - ZTProHUDImageAndTextCell: a two-line cell with a node's name and how many movies
//    it holds;
//  - ZTHUDAlterTableView: the keyword list with alternating dark rows, Delete and
//    Escape handed to its owner, and a drag image that counts the dragged keywords.
// Every table draws in its own paint pass; nothing changes state while painting.
#include <QHeaderView>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTableView>

#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class Canvas;

// Roles the HUD cells read besides the display text.
enum ZTHUDRoles {
    // Number of movies of the node (an int), or an invalid value when it has no list.
    ZTNodeKeyCountRole = Qt::UserRole + 41,
};

// Key codes handed to a table's owner.
enum ZTTableKeyCode { ZTKeySpace = 49, ZTKeyDelete = 51, ZTKeyEscape = 53 };

// The cell side of hover tracking: a delegate that also derives from this is told
// when the pointer enters and leaves the part of a cell it tracks (a button in the
// row, or the whole cell). The table asks for that part whenever the pointer moves;
// a delegate set for a whole row (setItemDelegateForRow) tracks the row as one cell.
class HoverTrackingCell {
public:
    virtual ~HoverTrackingCell() = default;
    // The part of the cell at `frame` that follows the pointer; empty for none.
    virtual QRect trackingRect(const QRect& frame, const QModelIndex& index) const = 0;
    virtual void mouseEntered(const QModelIndex& index) = 0;
    virtual void mouseExited(const QModelIndex& index) = 0;
};

class ZTProHUDTableView : public QTableView {
    Q_OBJECT
public:
    explicit ZTProHUDTableView(QWidget* parent = nullptr);

    void setDarkMode(bool dark);
    bool isDarkMode() const { return mDarkMode; }
    // The tracked cell under the pointer: its row, and its column (-1 for a whole-row
    // cell); both -1 when the pointer is over no tracked part of a cell.
    int mouseRow() const { return mMouseRow; }
    int mouseColumn() const { return mMouseCol; }

    // Runs of consecutive selected rows, as (first, last) pairs in order.
    static std::vector<std::pair<int, int>> selectionRuns(std::vector<int> rows);

    // The menu shown for a click on a row; none when empty.
    void setMenuProvider(std::function<QMenu*(int row)> provider) { m_menuProvider = std::move(provider); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void drawBackground(QPainter& p, const QRect& clip);
    void highlightSelection(QPainter& p);
    // Follows the pointer at `pos` (viewport coordinates; none when empty).
    void trackMouse(std::optional<QPoint> pos);
    int mMouseRow = -1, mMouseCol = -1;
    QPersistentModelIndex mMouseIndex;
    QPointer<QAbstractItemDelegate> mMouseCell;
    bool mDarkMode = false;
    std::function<QMenu*(int)> m_menuProvider;
};

class ZTProHUDTableHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ZTProHUDTableHeader(QWidget* parent = nullptr);
    void setDrawDivider(bool draw) {
        drawDivider = draw;
        viewport()->update();
    }
    static QColor rowColor(int k);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    bool drawDivider = true;
};

class ZTProHUDImageAndTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ZTProHUDImageAndTextCell(QObject* parent = nullptr);
    void setImage(const QImage& image) { mImage = image; }
    QImage image() const { return mImage; }
    // The summary line: "ItemNone" (no list or empty), "ItemOne", or "MoreItems" with n.
    static QString summary(int count);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QImage mImage;
};

class ZTHUDAlterTableView : public QTableView {
    Q_OBJECT
public:
    explicit ZTHUDAlterTableView(QWidget* parent = nullptr);

    // Delete and Escape go here; without a receiver they are dropped.
    void setKeyHandler(std::function<void(ZTHUDAlterTableView*, int keyCode)> handler) {
        m_keyHandler = std::move(handler);
    }
    // The 70 x 22 image shown while `count` keywords are dragged.
    static QImage dragImage(int count);
    static QColor rowColor(int row, bool selected);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    std::function<void(ZTHUDAlterTableView*, int)> m_keyHandler;
};
