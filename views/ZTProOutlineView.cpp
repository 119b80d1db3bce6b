/*
 * A tree view for the source list. Each row is drawn as a full-width bar: white when selected,
 * otherwise alternating greys, with a separator line below it. Inside the bar the
 * ZTProImageAndLabelCell delegate paints the row. The view tracks the hover and press of the
 * delegate's arrow button itself and emits buttonClicked only for a click that starts and ends in
 * the same button. Drags carry the model's mime data under a picture of the first dragged row. The
 * validateDrop and acceptDrop callbacks decide each drop, and the view draws its own drop
 * indicator over the finished paint.
 */
#include "views/ZTProOutlineView.h"

#include "platform/graphics/NamedImage.h"
#include "views/ZTProImageAndLabelCell.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {

// The cell is asked for rows of kRowHeight + kRowSpacing = 20; bars, drop marks and the drag image
// use the 18, and the separator is drawn at offset 18.
constexpr int kRowHeight = 18;
constexpr int kRowSpacing = 2;  // between two rows' bars: the separator line sits here

QColor grey(int v) { return QColor(v, v, v); }

// Counts the visible rows above `index` by walking indexAbove to the top, one step per row above.
// The third visible row gives 2, and an invalid index gives -1. This number picks the alternating
// bar colour and fills m_mouseRow.
int visualRow(const QTreeView* view, const QModelIndex& index) {
    if (!index.isValid()) return -1;
    int row = 0;
    for (QModelIndex up = view->indexAbove(index); up.isValid(); up = view->indexAbove(up)) ++row;
    return row;
}

}  // namespace

// ---------------------------------------------------------------------------------

ZTProCornerView::ZTProCornerView(QWidget* parent) : QWidget(parent) { setFixedHeight(17); }

// Paints a header-like band over the 17 pixels above the scroll bar. A dark line goes at e-17,
// then 16 one-pixel lines from e-16 down to e-1. k=16 takes band[0]=255 at the top line, and k=1
// takes band[15]=153 at the bottom. The last column is left unpainted.
void ZTProCornerView::paintEvent(QPaintEvent*) {
    static const int band[16] = {255, 235, 233, 231, 229, 226, 224, 222, 212, 212, 212, 213, 216, 218, 225, 153};
    QPainter p(this);
    const QRect r = rect();
    const int e = r.bottom() + 1;
    p.fillRect(QRect(r.x(), e - 17, r.width(), 1), QColor::fromRgbF(0.46, 0.46, 0.46));
    for (int k = 16; k >= 1; --k) {
        const int v = band[16 - k];
        // The eighth line is the one warm-tinted line of the band.
        const QColor c = k == 8 ? QColor(212, 222, 222) : grey(v);
        p.fillRect(QRect(r.x(), e - k, r.width() - 1, 1), c);
    }
}

// ---------------------------------------------------------------------------------

ZTProOutlineView::ZTProOutlineView(QWidget* parent)
    : QTreeView(parent), m_cell(new ZTProImageAndLabelCell(ZTProImageAndLabelCell::Kind::LabelWithButton, this)) {
    // Every row is 20 tall, while drawRow hands the delegate only the upper 18 of it.
    m_cell->setRowHeight(kRowHeight + kRowSpacing);
    setItemDelegate(m_cell);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A rename starts from the platform edit key or from a click on a row that is already
    // selected.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setMouseTracking(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);  // drawn here
    setDragDropMode(QAbstractItemView::DragDrop);
    setIndentation(14);
    setAnimated(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, grey(206));
    pal.setColor(QPalette::Window, grey(206));
    // A transparent highlight keeps the style from painting its own selection over the white bar
    // that drawRow paints.
    pal.setColor(QPalette::Highlight, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(pal);
    viewport()->setAutoFillBackground(true);
    // The corner band sits above the vertical scroll bar, level with the top of the list.
    addScrollBarWidget(new ZTProCornerView, Qt::AlignTop);
    header()->setStretchLastSection(true);
}

ZTProOutlineView::~ZTProOutlineView() {
    // An open rename must not commit into a half-destroyed view when its editor goes.
    m_cell->setViewGoing();
    // The delegate's signals to this view, such as commitData and closeEditor, are cut so that
    // none of them reaches a view that is being torn down.
    disconnect(m_cell, nullptr, this, nullptr);
}

// The bar spans the viewport's full width, not just the row's rect. The pen is r.height()-1 = 19
// wide and centred at y+10, and its square caps add 9.5 beyond the ends at x+8 and width-8. So the
// bar covers the whole width. The 0.74 separator line at y+18 is drawn after the bar and lies over
// it.
void ZTProOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect r(0, option.rect.y(), viewport()->width(), option.rect.height());
    const int row = visualRow(this, index);
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    // A row being renamed keeps its grey bar, so the editor does not stand on white.
    const bool edited = state() == QAbstractItemView::EditingState && currentIndex() == index;
    // Even visual rows get 198 and odd rows 206; a selected row gets white.
    const QColor bar = selected && !edited ? grey(255) : (row % 2 ? grey(206) : grey(198));
    painter->save();
    // A thick line with square caps: the bar runs the row's whole width.
    QPen pen(bar, r.height() - 1);
    pen.setCapStyle(Qt::SquareCap);
    painter->setPen(pen);
    const qreal mid = r.y() + r.height() / 2.0;
    painter->drawLine(QPointF(r.x() + 8, mid), QPointF(r.x() + r.width() - 8, mid));
    painter->fillRect(QRect(r.x(), r.y() + kRowHeight, r.width(), 1), QColor::fromRgbF(0.74, 0.74, 0.74));
    painter->restore();
    QStyleOptionViewItem opt = option;
    if (selected) opt.state |= QStyle::State_Selected;
    // The delegate lays out within the 18-pixel bar, not the 2 pixels of spacing below it.
    opt.rect.setHeight(kRowHeight);
    QTreeView::drawRow(painter, opt, index);
}

// The cell draws a row's colour label partly left of its own frame (a selected row's
// pill sits before the icon, in the indentation), where the view's own repaint of a
// changed item does not reach: a changed row is repainted whole.
void ZTProOutlineView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    // Rows can only be walked as siblings within one parent; any other range gets only the base
    // class's update.
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent() != bottomRight.parent()) return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QRect r = visualRect(topLeft.sibling(row, topLeft.column()));
        // Each changed row is repainted across the whole viewport width, so the label drawn left
        // of the item is refreshed too.
        if (r.isValid()) viewport()->update(QRect(0, r.y(), viewport()->width(), r.height()));
    }
}

// Only items with children get an arrow, drawn from the named images at most 12×12. It is centred
// in the last indentation step left of `rect`'s right edge and vertically in the 18-pixel bar.
// With an indentation of 14 and a 12-wide arrow, x is right - 13.
void ZTProOutlineView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    if (!model() || !model()->hasChildren(index)) return;
    const Image arrow = NamedImage::image(isExpanded(index) ? QStringLiteral("arrow_opened") : QStringLiteral("arrow_closed"));
    if (arrow.isNull()) return;
    const QSizeF s = arrow.size().boundedTo(QSizeF(12, 12));
    const QRectF target(rect.right() - indentation() + (indentation() - s.width()) / 2.0,
                        rect.y() + (kRowHeight - s.height()) / 2.0, s.width(), s.height());
    arrow.draw(*painter, target);
}

void ZTProOutlineView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    // The indicator is painted over the finished rows, and only while a drag has a spot.
    if (m_dropSpot == DropSpot::None) return;
    QPainter painter(viewport());
    paintDropIndicator(painter);
}

// Three marks are drawn. OnViewport frames the visible area. OnItem tints and frames the row's
// bar, from y+2 and 14 high. Above and Below draw a small circle at the row's indented x, with a
// line from it to the right edge.
void ZTProOutlineView::paintDropIndicator(QPainter& painter) const {
    painter.save();
    if (m_dropSpot == DropSpot::OnViewport) {
        // The visible part of the list, wherever it is scrolled to.
        const QRect r = viewport()->rect().adjusted(0, 2, -1, -3);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    } else if (m_dropSpot == DropSpot::OnItem && m_dropIndex.isValid()) {
        const QRect v = visualRect(m_dropIndex);
        const QRect r(0, v.y() + 2, viewport()->width() - 1, kRowHeight - 4);
        QColor tint(186, 206, 239);
        tint.setAlphaF(0.45);
        painter.fillRect(r, tint);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(r);
    } else if ((m_dropSpot == DropSpot::Above || m_dropSpot == DropSpot::Below) && m_dropIndex.isValid()) {
        const QRect v = visualRect(m_dropIndex);
        // Above puts the line at v.y()-0.5, and Below at v.y()+18.5, just under the bar. For a row
        // at 40 that gives 39.5 or 58.5.
        const qreal y = (m_dropSpot == DropSpot::Above ? v.y() : v.y() + kRowHeight + 1) - 2.5 + 2;
        const qreal x = v.x();
        QPainterPath path;
        path.addEllipse(QRectF(x + 2, y - 3, 6, 6));
        path.moveTo(x + 8, y);
        path.lineTo(viewport()->width(), y);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, Qt::white);
        painter.setPen(QPen(Qt::darkGray, 2));
        painter.drawPath(path);
    }
    painter.restore();
}

bool ZTProOutlineView::buttonHit(const QModelIndex& index, const QPoint& pos) const {
    // The frame given to the hit test is the row's visual rect, the same frame the view's cell
    // geometry uses.
    return index.isValid() && m_cell->hitTest(pos, visualRect(index), index) == ZTProImageAndLabelCell::HitButton;
}

// Repaints only when the hovered button changes, covering the old row and the new one. m_mouseRow
// and m_mouseCol follow it, or become -1 when nothing is hovered.
void ZTProOutlineView::setMouseCell(const QModelIndex& index) {
    const QModelIndex old = m_cell->hoveredButton();
    if (old == index) return;
    m_cell->setHoveredButton(index);
    m_mouseRow = index.isValid() ? visualRow(this, index) : -1;
    m_mouseCol = index.isValid() ? index.column() : -1;
    if (old.isValid()) viewport()->update(visualRect(old));
    if (index.isValid()) viewport()->update(visualRect(index));
}

void ZTProOutlineView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // The base press never runs for a button press, so neither the selection nor a drag starts
    // from it.
    if (event->button() == Qt::LeftButton && buttonHit(index, event->position().toPoint())) {
        // The press belongs to the button; the row is selected when the click ends.
        m_cell->setPressedButton(index);
        viewport()->update(visualRect(index));
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The context menu follows; its row becomes the selection first.
        if (index.isValid() && !selectionModel()->isSelected(index)) setCurrentIndex(index);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void ZTProOutlineView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex pressed = m_cell->pressedButton();
    if (pressed.isValid()) {
        // Tracking a press in the button: it shows pressed only while the mouse is inside.
        const bool inside = buttonHit(pressed, pos) && indexAt(pos) == pressed;
        setMouseCell(inside ? pressed : QModelIndex());
        viewport()->update(visualRect(pressed));
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(pos);
    // Hover only counts over a button; anywhere else it is cleared. The base class still sees
    // every move without a press in a button.
    setMouseCell(buttonHit(index, pos) ? index : QModelIndex());
    QTreeView::mouseMoveEvent(event);
}

// A release that ends a button press is consumed even outside the button, so the base class never
// gets a release without its press.
void ZTProOutlineView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex pressed = m_cell->pressedButton();
    if (pressed.isValid() && event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        const bool inside = indexAt(pos) == pressed && buttonHit(pressed, pos);
        m_cell->setPressedButton(QModelIndex());
        viewport()->update(visualRect(pressed));
        event->accept();
        if (inside) emit buttonClicked(pressed);
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void ZTProOutlineView::leaveEvent(QEvent* event) {
    // Leaving the view clears the hover, so no button stays lit.
    setMouseCell(QModelIndex());
    QTreeView::leaveEvent(event);
}

void ZTProOutlineView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    // Focus moves to the list even when no menu follows.
    setFocus();
    // Outside every row there is no menu, and the selection stays as it is.
    if (!index.isValid() || !m_menu) return;
    if (!selectionModel()->isSelected(index)) setCurrentIndex(index);
    m_menu->popup(event->globalPos());
}

// ---------------------------------------------------------------------------------
// Dragging

QPixmap ZTProOutlineView::dragImageForRows(const QModelIndexList& indexes) const {
    // Only the first dragged row is pictured, on a dark rounded strip 20 high and at least 40
    // wide.
    if (indexes.isEmpty()) return QPixmap();
    const QModelIndex index = indexes.first();
    const int width = std::max(40, columnWidth(0));
    const int height = kRowHeight + 2;
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels, so the picture is sharp at the screen's ratio.
    QPixmap pixmap(QSize(width, height) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath strip;
    strip.addRoundedRect(QRectF(0, 0, width, height), 5, 5);
    p.fillPath(strip, QColor::fromRgbF(0, 0, 0, 0.65));
    // The optional dragImageName callback picks the icon; without it, the icon comes from the
    // row's ImageNameRole value.
    const QString imageName = dragImageName ? dragImageName(index) : index.data(Qt::UserRole + 101).toString();
    const Image icon = NamedImage::image(imageName);
    if (!icon.isNull()) icon.draw(p, QRectF(QPointF(4, 1), icon.size()));
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    p.setFont(font);
    p.setPen(Qt::white);
    const QRectF textRect(26, 0, width - 28, height);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               ZTProImageAndLabelCell::truncateString(index.data(Qt::DisplayRole).toString(), textRect.width(),
                                                      QFontMetricsF(font)));
    return pixmap;
}

void ZTProOutlineView::startDrag(Qt::DropActions supportedActions) {
    const QModelIndexList indexes = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (indexes.isEmpty() || !model()) return;
    QMimeData* data = model()->mimeData(indexes);
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap pixmap = dragImageForRows(indexes);
    drag->setPixmap(pixmap);
    // The hot spot is computed in logical pixels: the strip's horizontal centre, and the middle of
    // the bar. A 200-wide strip at ratio 2 has a pixmap 400 wide, which gives x 100.
    drag->setHotSpot(QPoint(pixmap.width() / 2 / std::max<qreal>(1, pixmap.devicePixelRatio()), kRowHeight / 2));
    // Move is the default action when the user presses no modifier.
    drag->exec(supportedActions, Qt::MoveAction);
}

// Points within 4 pixels of a row's top or bottom edge count as between rows. For a row spanning
// 40..59, y 42 is Above, y 56 is Below and y 50 is OnItem. A point outside every row is
// OnViewport.
ZTProOutlineView::DropSpot ZTProOutlineView::dropSpotAt(const QPoint& pos, QModelIndex* index) const {
    const QModelIndex at = indexAt(pos);
    if (index) *index = at;
    if (!at.isValid()) return DropSpot::OnViewport;
    const QRect r = visualRect(at);
    const int margin = 4;
    if (pos.y() - r.top() < margin) return DropSpot::Above;
    if (r.bottom() - pos.y() < margin) return DropSpot::Below;
    return DropSpot::OnItem;
}

// OnItem drops into the item with childIndex -1. Above inserts at the item's row, and Below
// inserts one after it. OnViewport and None give the root with -1.
void ZTProOutlineView::proposedTarget(DropSpot spot, const QModelIndex& index, QModelIndex* parent, int* childIndex) const {
    *parent = QModelIndex();
    *childIndex = -1;
    switch (spot) {
    case DropSpot::OnItem: *parent = index; break;
    case DropSpot::Above: *parent = index.parent(); *childIndex = index.row(); break;
    case DropSpot::Below: *parent = index.parent(); *childIndex = index.row() + 1; break;
    default: break;
    }
}

void ZTProOutlineView::dragEnterEvent(QDragEnterEvent* event) {
    // Every drag may come over the list; whether it may land is decided per spot.
    event->acceptProposedAction();
}

void ZTProOutlineView::dragMoveEvent(QDragMoveEvent* event) {
    QModelIndex index;
    DropSpot spot = dropSpotAt(event->position().toPoint(), &index);
    QModelIndex parent;
    int child = -1;
    proposedTarget(spot, index, &parent, &child);
    // Without a validateDrop callback every spot is refused.
    const bool ok = validateDrop && validateDrop(event, parent, child);
    // A refused spot shows nothing; a drop between rows of a nested level counts for
    // its parent, which is shown framed.
    const DropSpot shown = !ok ? DropSpot::None : spot;
    // The viewport is repainted only when the spot or its row changes.
    if (shown != m_dropSpot || m_dropIndex != index) {
        m_dropSpot = shown;
        m_dropIndex = index;
        viewport()->update();
    }
    if (ok) {
        // A drag that proposes no action is offered as a copy.
        event->setDropAction(event->proposedAction() == Qt::IgnoreAction ? Qt::CopyAction : event->proposedAction());
        event->accept();
    } else {
        event->ignore();
    }
    // Keep the list scrolling when the drag nears an edge.
    const int edge = 12;
    const int y = event->position().toPoint().y();
    // The list moves one scroll step per move event within 12 pixels of an edge, so scrolling goes
    // on only while the drag keeps moving.
    if (y < edge) verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    else if (y > viewport()->height() - edge) verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
}

void ZTProOutlineView::dragLeaveEvent(QDragLeaveEvent* event) {
    m_dropSpot = DropSpot::None;
    m_dropIndex = QModelIndex();
    viewport()->update();
    event->accept();
}

void ZTProOutlineView::dropEvent(QDropEvent* event) {
    QModelIndex index;
    const DropSpot spot = dropSpotAt(event->position().toPoint(), &index);
    QModelIndex parent;
    int child = -1;
    proposedTarget(spot, index, &parent, &child);
    // The indicator is cleared before the callbacks run, whatever they decide.
    m_dropSpot = DropSpot::None;
    m_dropIndex = QModelIndex();
    viewport()->update();
    // Both callbacks must exist and agree; acceptDrop runs only after validateDrop has passed.
    const bool ok = validateDrop && validateDrop(event, parent, child) && acceptDrop && acceptDrop(event, parent, child);
    if (ok) {
        event->setDropAction(Qt::CopyAction);  // the owner has done the move: the source deletes nothing
        event->accept();
    } else {
        event->ignore();
    }
}

void ZTProOutlineView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Ending a rename never opens the next row for editing, and the list keeps the keys.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTreeView::closeEditor(editor, hint);
    // Focus returns to the list once the editor is gone, so the keys go back to the rows.
    setFocus();
}
