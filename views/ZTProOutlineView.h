#pragma once
// The source list's outline view: painted row bars (white for the selected row, two
// greys by row parity) on a grey ground instead of the platform's highlight, a right
// click that selects its row before the menu opens, hover and press tracking of the
// cell's arrow button, its own drag image (type icon and name on a dark rounded
// strip) and its own drop indicators (a tinted, framed row; a circle and line
// between rows; a frame around the visible list).
//
// Drops are decided by the owner: `validateDrop` and `acceptDrop` receive the event,
// the proposed parent (invalid: the top level) and the child index (-1: onto the
// parent itself), as an outline's data source does.
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QTreeView>

#include <functional>

class QMenu;
class QDropEvent;
class ZTProImageAndLabelCell;

// The gradient band in the corner above the vertical scroll bar.
class ZTProCornerView : public QWidget {
    Q_OBJECT
public:
    explicit ZTProCornerView(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(15, 17); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ZTProOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit ZTProOutlineView(QWidget* parent = nullptr);
    ~ZTProOutlineView() override;

    ZTProImageAndLabelCell* cell() const { return m_cell; }

    // The menu a right click on a row opens (not owned).
    void setContextMenu(QMenu* menu) { m_menu = menu; }
    QMenu* contextMenu() const { return m_menu; }

    // The image of a node type that drags show; the name comes from the display text.
    std::function<QString(const QModelIndex& index)> dragImageName;
    // Answers whether a drop of the event's data on (parent, childIndex) is accepted.
    std::function<bool(QDropEvent* event, const QModelIndex& parent, int childIndex)> validateDrop;
    std::function<bool(QDropEvent* event, const QModelIndex& parent, int childIndex)> acceptDrop;

    // The row and column of the cell whose button is under the mouse; -1 when none.
    int mouseRow() const { return m_mouseRow; }
    int mouseCol() const { return m_mouseCol; }

    // The drag image of the first of `indexes`.
    QPixmap dragImageForRows(const QModelIndexList& indexes) const;

    // Where a drop at `pos` goes, as the view would indicate it.
    enum class DropSpot { None, OnItem, Above, Below, OnViewport };
    DropSpot dropSpotAt(const QPoint& pos, QModelIndex* index) const;
    // The proposed (parent, childIndex) for a spot.
    void proposedTarget(DropSpot spot, const QModelIndex& index, QModelIndex* parent, int* childIndex) const;
    // The spot being indicated while a drag is over the view.
    DropSpot indicatedSpot() const { return m_dropSpot; }

signals:
    // A click (press and release inside) in the arrow button of a row.
    void buttonClicked(const QModelIndex& index);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    void setMouseCell(const QModelIndex& index);
    void paintDropIndicator(QPainter& painter) const;
    bool buttonHit(const QModelIndex& index, const QPoint& pos) const;

    ZTProImageAndLabelCell* m_cell;
    QMenu* m_menu = nullptr;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    DropSpot m_dropSpot = DropSpot::None;
    QPersistentModelIndex m_dropIndex;
};
