/*
 * Shows a model's rows as a grid of picture cells. ImageBrowserLayout holds all geometry in
 * content coordinates, which the vertical scroll bar's value shifts into the viewport; a cell
 * painter draws each cell and an optional background painter draws behind them. relayout feeds the
 * layout the cell size from the zoom, the viewport width and the row count, then sets the scroll
 * range; model changes, resizes and zoom all go through it. Mouse, keys and the rubber band write
 * the selection model and keep an anchor row for Shift ranges, and painting reads the thumbnail
 * cache, then replaces its queue.
 */
#include "views/ImageBrowserView.h"

#include "views/ZTProImageBrowserCell.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace {
constexpr int kCellPadding = 8;
}

ImageBrowserView::ImageBrowserView(QWidget* parent)
    : QAbstractItemView(parent), m_cellPainter(std::make_shared<ZTProImageBrowserCell>())
{
    // The view's own cache, parented to it; setThumbnailCache can later put another cache in its
    // place.
    m_ownCache = new ThumbnailCache(this);
    setThumbnailCache(m_ownCache);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setFocusPolicy(Qt::StrongFocus);
    setAutoScroll(false);
    setEditTriggers(NoEditTriggers);
    updateViewportFill();
    m_zoomRest.setSingleShot(true);
    m_zoomRest.setInterval(150);
    connect(&m_zoomRest, &QTimer::timeout, this, [this] {
        m_zooming = false;
        viewport()->update();
    });
    // Seeds the layout's cell size before any model is set; relayout repeats this computation
    // every time.
    m_layout.setCellSize(QSize(pictureSideForZoom(m_zoom) + 2 * kCellPadding,
                               pictureSideForZoom(m_zoom) + 2 * kCellPadding + m_cellPainter->titleAreaHeight()));
}

ImageBrowserView::~ImageBrowserView() = default;

int ImageBrowserView::pictureSideForZoom(double zoom)
{
    // Picture side in pixels from zoom 0..1: 48 at 0, 448 at 1, rounded to nearest; zoom 0.5 gives
    // 248.
    return 48 + int(std::clamp(zoom, 0.0, 1.0) * 400.0 + 0.5);
}

void ImageBrowserView::setThumbnailCache(ThumbnailCache* cache)
{
    if (m_cache)
        disconnect(m_cache, nullptr, this, nullptr);
    m_cache = cache;
    if (m_cache)
        connect(m_cache, &ThumbnailCache::imageReady, viewport(), qOverload<>(&QWidget::update));
}

void ImageBrowserView::setCellPainter(std::shared_ptr<ImageBrowserCellPainter> painter)
{
    // A null painter falls back to the default cell painter, so m_cellPainter is never null when
    // relayout asks for its title height.
    if (!painter)
        painter = std::make_shared<ZTProImageBrowserCell>();
    m_cellPainter = std::move(painter);
    // The new painter's title area may differ in height, so cells are resized.
    relayout();
}

void ImageBrowserView::setBackgroundPainter(std::shared_ptr<ImageBrowserBackgroundPainter> painter)
{
    m_background = std::move(painter);
    updateViewportFill();
    viewport()->update();
}

// The viewport fills itself with its base colour before each paint unless the grid
// covers every pixel itself: with a background that does, or with a solid base colour,
// which the grid fills in short bands (a fill of the whole viewport at once goes to the
// raster engine's thread pool, and waking it costs more than the fill).
void ImageBrowserView::updateViewportFill()
{
    const QBrush& base = palette().base();
    const bool solidBase = base.style() == Qt::SolidPattern && base.isOpaque();
    // A background painter decides on its own; without one, only an opaque solid base covers the
    // viewport.
    const bool covers = m_background ? m_background->coversViewport() : solidBase;
    viewport()->setAutoFillBackground(!covers);
    // Nothing behind the viewport needs drawing first either.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void ImageBrowserView::changeEvent(QEvent* e)
{
    QAbstractItemView::changeEvent(e);
    // A palette change can turn the base from solid to patterned or translucent and back.
    if (e->type() == QEvent::PaletteChange)
        updateViewportFill();
}

void ImageBrowserView::setAllowsMultipleSelection(bool multiple)
{
    setSelectionMode(multiple ? ExtendedSelection : SingleSelection);
}

bool ImageBrowserView::allowsMultipleSelection() const
{
    return selectionMode() == ExtendedSelection || selectionMode() == MultiSelection;
}

void ImageBrowserView::setModel(QAbstractItemModel* model)
{
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
    if (model) {
        // Removals and layout changes rebuild the geometry; insertions arrive through the
        // rowsInserted override.
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { relayout(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { relayout(); });
    }
    // The anchor row belonged to the previous model.
    m_anchor = -1;
    relayout();
}

void ImageBrowserView::setGroups(const QVector<ImageBrowserGroup>& groups)
{
    m_layout.setGroups(groups);
    relayout();
}

void ImageBrowserView::setZoomValue(double zoom)
{
    zoom = std::clamp(zoom, 0.0, 1.0);
    // An unchanged zoom does no work and does not restart the rest timer.
    if (zoom == m_zoom)
        return;
    // Keep the item at the top of the view in place while the cells grow or shrink.
    const int top = m_layout.indexAt(QPoint(ImageBrowserLayout::kMargin + 1, verticalOffset() + ImageBrowserLayout::kMargin + 1));
    const QVector<QPair<int, int>> firstVisible = m_layout.rangesIn(QRect(0, verticalOffset(), viewport()->width(), 1));
    const int keep = top >= 0 ? top : (firstVisible.isEmpty() ? -1 : firstVisible.first().first);
    m_zoom = zoom;
    // While m_zooming is set, painting uses fast scaling and asks no new decodes for cells that
    // already hold an image; the 150 ms single-shot timer clears it once zoom steps stop arriving,
    // then repaints.
    m_zooming = true;
    m_zoomRest.start();
    relayout();
    if (keep >= 0)
        verticalScrollBar()->setValue(m_layout.itemRect(keep).top() - ImageBrowserLayout::kMargin);
}

void ImageBrowserView::relayout()
{
    const int side = pictureSideForZoom(m_zoom);
    // Cell = picture side plus padding on both sides, plus the painter's title area below the
    // picture.
    m_layout.setCellSize(QSize(side + 2 * kCellPadding, side + 2 * kCellPadding + m_cellPainter->titleAreaHeight()));
    m_layout.setViewportWidth(viewport()->width());
    // Only the children of the root index are counted; the layout sees a flat list.
    m_layout.setItemCount(model() ? model()->rowCount(rootIndex()) : 0);
    // The scroll range must follow the new content height.
    updateGeometries();
    viewport()->update();
}

void ImageBrowserView::relayoutSoon()
{
    relayout();
}

QRect ImageBrowserView::imageBoxForCell(const QRect& cell) const
{
    // A square of the cell's width less padding, at the cell's top; the title area lies below it.
    const int side = cell.width() - 2 * kCellPadding;
    return QRect(cell.x() + kCellPadding, cell.y() + kCellPadding, side, side);
}

QRect ImageBrowserView::aspectFitFrame(const QRect& box, const QSize& image)
{
    // An empty size (no picture held yet) uses the whole box.
    if (image.isEmpty())
        return box;
    const QSize fit = image.scaled(box.size(), Qt::KeepAspectRatio);
    // Centred in the box. Example: box 200×200, image 400×200 gives 200×100 placed 50 pixels down.
    return QRect(box.x() + (box.width() - fit.width()) / 2, box.y() + (box.height() - fit.height()) / 2,
                 fit.width(), fit.height());
}

int ImageBrowserView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void ImageBrowserView::updateGeometries()
{
    const int h = viewport()->height();
    verticalScrollBar()->setPageStep(h);
    // One arrow step scrolls a quarter of a cell's height, never less than 8 pixels.
    verticalScrollBar()->setSingleStep(std::max(8, m_layout.cellSize().height() / 4));
    // The maximum is content height minus viewport height, 0 when everything fits.
    verticalScrollBar()->setRange(0, std::max(0, m_layout.contentHeight() - h));
    QAbstractItemView::updateGeometries();
}

void ImageBrowserView::resizeEvent(QResizeEvent* e)
{
    QAbstractItemView::resizeEvent(e);
    // A width change can change the number of columns.
    relayout();
}

void ImageBrowserView::scrollContentsBy(int dx, int dy)
{
    // A background fixed to the viewport cannot move with the content, so everything repaints;
    // otherwise the pixels are scrolled and only the exposed strip repaints.
    if (m_background && m_background->anchoredToViewport())
        viewport()->update();
    else
        viewport()->scroll(dx, dy);
}

QRect ImageBrowserView::visualRect(const QModelIndex& index) const
{
    // Only rows directly under the root index are laid out.
    if (!index.isValid() || index.parent() != rootIndex())
        return {};
    return m_layout.itemRect(index.row()).translated(0, -verticalOffset());
}

void ImageBrowserView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    scrollIndexToVisible(index.row());
    // The hint is ignored; scrollIndexToVisible always scrolls the least distance.
    Q_UNUSED(hint);
}

void ImageBrowserView::scrollIndexToVisible(int row)
{
    const QRect r = m_layout.itemRect(row);
    if (r.isEmpty())
        return;
    const int top = verticalOffset(), h = viewport()->height();
    // Scrolls only as far as needed to show the cell with a margin around it: up when its top is
    // above the view, down when its bottom is below.
    if (r.top() - ImageBrowserLayout::kMargin < top)
        verticalScrollBar()->setValue(r.top() - ImageBrowserLayout::kMargin);
    else if (r.bottom() + ImageBrowserLayout::kMargin > top + h)
        verticalScrollBar()->setValue(r.bottom() + ImageBrowserLayout::kMargin - h);
}

QModelIndex ImageBrowserView::indexAt(const QPoint& point) const
{
    if (!model())
        return {};
    const int row = m_layout.indexAt(toDocument(point));
    return row < 0 ? QModelIndex() : model()->index(row, 0, rootIndex());
}

QItemSelection ImageBrowserView::selectionForRanges(const QVector<QPair<int, int>>& ranges) const
{
    QItemSelection sel;
    if (!model())
        return sel;
    // Each range covers all columns, so row queries such as isRowSelected and selectedRows see
    // whole rows.
    const int lastColumn = std::max(0, model()->columnCount(rootIndex()) - 1);
    for (const auto& r : ranges)
        sel.append(QItemSelectionRange(model()->index(r.first, 0, rootIndex()), model()->index(r.second, lastColumn, rootIndex())));
    return sel;
}

void ImageBrowserView::selectRange(int from, int to, QItemSelectionModel::SelectionFlags how)
{
    if (!selectionModel() || from < 0 || to < 0)
        return;
    // Callers may pass the two ends in either order.
    if (from > to)
        std::swap(from, to);
    selectionModel()->select(selectionForRanges({{from, to}}), how);
}

void ImageBrowserView::selectAll()
{
    // In single-selection mode select-all does nothing.
    if (!model() || !allowsMultipleSelection() || m_layout.itemCount() == 0)
        return;
    selectRange(0, m_layout.itemCount() - 1, QItemSelectionModel::ClearAndSelect);
}

void ImageBrowserView::setSelectionIndexes(const QVector<int>& rows, bool extend)
{
    if (!selectionModel())
        return;
    QVector<int> sorted = rows;
    // Sorting lets neighbours and duplicates merge: {5, 3, 4, 9, 9} gives ranges [3,5] and [9,9].
    std::sort(sorted.begin(), sorted.end());
    QVector<QPair<int, int>> ranges;
    for (int r : sorted) {
        if (r < 0 || r >= m_layout.itemCount())
            continue;  // an index out of range selects nothing
        if (!ranges.isEmpty() && ranges.last().second + 1 >= r)
            ranges.last().second = std::max(ranges.last().second, r);
        else
            ranges.push_back({r, r});
    }
    // Single selection keeps only the lowest valid row.
    if (!allowsMultipleSelection() && !ranges.isEmpty())
        ranges = {{ranges.first().first, ranges.first().first}};
    const auto how = extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    // An empty list clears the selection, unless extending, when nothing changes.
    if (ranges.isEmpty() && !extend)
        selectionModel()->clearSelection();
    else
        selectionModel()->select(selectionForRanges(ranges), how);
    if (!ranges.isEmpty()) {
        // The anchor goes to the lowest row and the current index to the highest, so a later Shift
        // move extends from the first.
        m_anchor = ranges.first().first;
        selectionModel()->setCurrentIndex(model()->index(ranges.last().second, 0, rootIndex()), QItemSelectionModel::NoUpdate);
    }
}

QVector<int> ImageBrowserView::selectionIndexes() const
{
    QVector<int> rows;
    if (!selectionModel())
        return rows;
    // Ranges under other parents are ignored, and rows shared by overlapping ranges are removed
    // after the sort.
    for (const QItemSelectionRange& r : selectionModel()->selection())
        if (r.parent() == rootIndex())
            for (int i = r.top(); i <= r.bottom(); ++i)
                rows.push_back(i);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ImageBrowserView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    // The band comes in viewport coordinates and is moved into content coordinates for the layout.
    selectionModel()->select(selectionForRanges(m_layout.rangesIn(rect.normalized().translated(0, verticalOffset()))), command);
}

QRegion ImageBrowserView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect visible(0, verticalOffset(), viewport()->width(), viewport()->height());
    for (const QItemSelectionRange& r : selection) {
        const QRect top = m_layout.itemRect(r.top()), bottom = m_layout.itemRect(r.bottom());
        if (top.isEmpty() || bottom.isEmpty())
            continue;
        // Marks full-width bands from the range's first cell to its last rather than exact cells,
        // clipped to the visible part.
        QRect band(0, top.top(), viewport()->width(), bottom.bottom() - top.top() + 1);
        band &= visible;
        if (!band.isEmpty())
            region += band.translated(0, -verticalOffset());
    }
    return region;
}

int ImageBrowserView::pageRows() const
{
    const int rowH = m_layout.cellSize().height() + ImageBrowserLayout::kSpacing;
    // Whole rows that fit the viewport, at least 1, so paging always moves.
    return std::max(1, viewport()->height() / rowH);
}

QModelIndex ImageBrowserView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int n = m_layout.itemCount();
    if (!model() || n == 0)
        return {};
    // With no current item every move action lands on row 0.
    const int cur = currentIndex().isValid() ? currentIndex().row() : -1;
    int row = cur;
    switch (action) {
    // Left and right move in reading order, so they wrap across row ends.
    case MoveLeft: case MovePrevious: row = cur < 0 ? 0 : m_layout.step(cur, -1, 0); break;
    case MoveRight: case MoveNext: row = cur < 0 ? 0 : m_layout.step(cur, 1, 0); break;
    case MoveUp: row = cur < 0 ? 0 : m_layout.step(cur, 0, -1); break;
    case MoveDown: row = cur < 0 ? 0 : m_layout.step(cur, 0, 1); break;
    case MovePageUp: row = cur < 0 ? 0 : m_layout.step(cur, 0, -pageRows()); break;
    case MovePageDown: row = cur < 0 ? 0 : m_layout.step(cur, 0, pageRows()); break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = n - 1; break;
    }
    return model()->index(row, 0, rootIndex());
}

void ImageBrowserView::moveCurrentTo(int row, Qt::KeyboardModifiers mods)
{
    if (row < 0 || !selectionModel())
        return;
    const QModelIndex idx = model()->index(row, 0, rootIndex());
    // Shift extends from the anchor; when none exists, it is taken from the current item or else
    // the target row.
    if ((mods & Qt::ShiftModifier) && allowsMultipleSelection()) {
        if (m_anchor < 0)
            m_anchor = currentIndex().isValid() ? currentIndex().row() : row;
        selectRange(m_anchor, row, QItemSelectionModel::ClearAndSelect);
    } else if ((mods & Qt::ControlModifier) && allowsMultipleSelection()) {
        // Moves the focus only; Ctrl+Space would toggle.
    } else {
        selectRange(row, row, QItemSelectionModel::ClearAndSelect);
        m_anchor = row;
    }
    // NoUpdate moves the focus without touching the selection just set.
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    scrollIndexToVisible(row);
}

void ImageBrowserView::keyPressEvent(QKeyEvent* e)
{
    // The platform's select-all shortcut, whatever keys it is bound to.
    if (e == QKeySequence::SelectAll) {
        selectAll();
        e->accept();
        return;
    }
    CursorAction action;
    switch (e->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Both delete keys belong to the delegate, and only with a selection; they are
        // never passed on.
        if (selectionModel() && selectionModel()->hasSelection())
            emit deleteKeyPressed();
        e->accept();
        return;
    case Qt::Key_Space:
        // Only an unmodified Space; with modifiers it reaches the base class as usual.
        if (m_spaceDoubleClick && e->modifiers() == Qt::NoModifier) {
            emit cellDoubleClicked(0);
            e->accept();
            return;
        }
        QAbstractItemView::keyPressEvent(e);
        return;
    case Qt::Key_Left: action = MoveLeft; break;
    case Qt::Key_Right: action = MoveRight; break;
    case Qt::Key_Up: action = MoveUp; break;
    case Qt::Key_Down: action = MoveDown; break;
    case Qt::Key_Home: action = MoveHome; break;
    case Qt::Key_End: action = MoveEnd; break;
    case Qt::Key_PageUp: action = MovePageUp; break;
    case Qt::Key_PageDown: action = MovePageDown; break;
    default:
        QAbstractItemView::keyPressEvent(e);
        return;
    }
    // moveCursor picks the target row; moveCurrentTo applies the selection the modifiers ask for.
    const QModelIndex next = moveCursor(action, e->modifiers());
    if (next.isValid())
        moveCurrentTo(next.row(), e->modifiers());
    // Accepted even when nothing moved, so navigation keys don't reach the parent.
    e->accept();
}

void ImageBrowserView::mousePressEvent(QMouseEvent* e)
{
    // Focus first, so the keyboard follows any click, even on empty space.
    setFocus(Qt::MouseFocusReason);
    if (!model() || !selectionModel())
        return;
    const QPoint doc = toDocument(e->position().toPoint());
    const int idx = m_layout.indexAt(doc);
    // The selection state before this press decides whether the change waits for the release.
    const bool selected = idx >= 0 && selectionModel()->isRowSelected(idx, rootIndex());
    m_pressDoc = doc;
    m_pressIndex = idx;
    m_pressedOnSelected = false;
    const auto mods = e->modifiers();
    if (e->button() == Qt::RightButton) {
        // A right click on an unselected item selects it alone; on a selected one the selection
        // stays for the context menu.
        if (idx >= 0 && !selected) {
            selectRange(idx, idx, QItemSelectionModel::ClearAndSelect);
            m_anchor = idx;
            selectionModel()->setCurrentIndex(model()->index(idx, 0, rootIndex()), QItemSelectionModel::NoUpdate);
        }
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    if (idx >= 0) {
        const bool multi = allowsMultipleSelection();
        if (multi && (mods & Qt::ControlModifier)) {
            selectRange(idx, idx, QItemSelectionModel::Toggle);
            m_anchor = idx;
        } else if (multi && (mods & Qt::ShiftModifier)) {
            if (m_anchor < 0)
                m_anchor = currentIndex().isValid() ? currentIndex().row() : idx;
            selectRange(m_anchor, idx, QItemSelectionModel::ClearAndSelect);
        } else if (selected) {
            // The release narrows the selection to this item unless a drag starts first.
            m_pressedOnSelected = true;  // a drag takes the whole selection; a click selects it alone
        } else {
            selectRange(idx, idx, QItemSelectionModel::ClearAndSelect);
            m_anchor = idx;
        }
        selectionModel()->setCurrentIndex(model()->index(idx, 0, rootIndex()), QItemSelectionModel::NoUpdate);
        return;
    }
    // Empty space: a rubber band, adding to the selection with Ctrl.
    const bool extend = (mods & (Qt::ControlModifier | Qt::ShiftModifier)) && allowsMultipleSelection();
    // The band's base selection: each move re-selects base plus band, so cells the band leaves
    // again are deselected.
    m_bandBase = extend ? selectionModel()->selection() : QItemSelection();
    if (!extend)
        selectionModel()->clearSelection();
    // In single selection the click only clears; no band is drawn.
    m_rubberBand = allowsMultipleSelection();
    m_bandEnd = doc;
}

void ImageBrowserView::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton) || !selectionModel())
        return;
    const QPoint doc = toDocument(e->position().toPoint());
    if (m_rubberBand) {
        // Both the old and new rectangles are repainted, so the previous outline disappears.
        const QRect old = QRect(m_pressDoc, m_bandEnd).normalized();
        m_bandEnd = doc;
        const QRect band = QRect(m_pressDoc, m_bandEnd).normalized();
        QItemSelection sel = m_bandBase;
        sel.merge(selectionForRanges(m_layout.rangesIn(band)), QItemSelectionModel::Select);
        selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
        viewport()->update((old | band).adjusted(-2, -2, 2, 2).translated(0, -verticalOffset()));
        // Scroll along when the band leaves the view.
        const int y = e->position().toPoint().y();
        // Scrolls by as far as the pointer is past the top or bottom edge.
        if (y < 0)
            verticalScrollBar()->setValue(verticalOffset() + y);
        else if (y > viewport()->height())
            verticalScrollBar()->setValue(verticalOffset() + y - viewport()->height());
        return;
    }
    // A drag starts only from a press on an item, after the platform's drag distance; clearing
    // m_pressIndex lets one press start at most one drag, and the release no longer narrows the
    // selection.
    if (m_pressIndex >= 0 && dragEnabled() &&
        (doc - m_pressDoc).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressedOnSelected = false;
        const int pressed = m_pressIndex;
        m_pressIndex = -1;
        // An item just toggled off with Ctrl starts no drag.
        if (selectionModel()->isRowSelected(pressed, rootIndex()))
            startDrag(model()->supportedDragActions());
    }
}

void ImageBrowserView::mouseReleaseEvent(QMouseEvent* e)
{
    // A click on a selected item without a drag selects that item alone.
    if (m_pressedOnSelected && m_pressIndex >= 0 && e->button() == Qt::LeftButton) {
        selectRange(m_pressIndex, m_pressIndex, QItemSelectionModel::ClearAndSelect);
        m_anchor = m_pressIndex;
    }
    m_pressedOnSelected = false;
    m_pressIndex = -1;
    if (m_rubberBand) {
        m_rubberBand = false;
        m_bandBase = QItemSelection();
        viewport()->update();
    }
}

void ImageBrowserView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int idx = m_layout.indexAt(toDocument(e->position().toPoint()));
    if (idx >= 0)
        emit cellDoubleClicked(idx);
}

void ImageBrowserView::contextMenuEvent(QContextMenuEvent* e)
{
    int idx = -1;
    // A menu opened from the keyboard uses the current item instead of the pointer.
    if (e->reason() == QContextMenuEvent::Mouse)
        idx = m_layout.indexAt(toDocument(e->pos()));
    else if (currentIndex().isValid())
        idx = currentIndex().row();
    if (idx < 0) {
        e->accept();  // no menu over empty space
        return;
    }
    // A menu over a selected item keeps the whole selection.
    if (!selectionModel()->isRowSelected(idx, rootIndex())) {
        selectRange(idx, idx, QItemSelectionModel::ClearAndSelect);
        m_anchor = idx;
    }
    emit cellContextMenuRequested(idx, e->globalPos());
    e->accept();
}

void ImageBrowserView::startDrag(Qt::DropActions supported)
{
    if (!model() || !selectionModel())
        return;
    // selectedRows(0) lists only rows with every column selected, which selectionForRanges
    // ensures.
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return;
    QModelIndexList sorted = rows;
    // Sorted so the mime data lists items in row order rather than in the order they were
    // selected.
    std::sort(sorted.begin(), sorted.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QMimeData* data = model()->mimeData(sorted);
    if (!data)
        return;  // the model refuses to give these items away
    QDrag* drag = new QDrag(this);
    drag->setMimeData(data);
    const QModelIndex first = sorted.first();
    if (m_cache) {
        // The drag image comes only from what the cache already holds at side 64; without one, the
        // drag has no pixmap set.
        const QImage img = m_cache->image(first.data(ImageBrowserRole::ImageUID).toString(),
                                          first.data(ImageBrowserRole::ImageVersion).toUInt(), 64).image;
        if (!img.isNull())
            drag->setPixmap(QPixmap::fromImage(img.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    if (m_reorder)
        supported |= Qt::MoveAction;
    // Copy is always offered and is the default action.
    drag->exec(supported | Qt::CopyAction, Qt::CopyAction);
}

bool ImageBrowserView::dragComesFromHere(const QDropEvent* e) const
{
    return e->source() == this;
}

void ImageBrowserView::updateDrop(QDropEvent* e)
{
    const QPoint doc = toDocument(e->position().toPoint());
    m_dropPoint = doc;
    const bool fromHere = dragComesFromHere(e);
    // Own drags only reorder; foreign drags go to the delegate; anything else is refused.
    if (fromHere && m_reorder) {
        // Reordering always drops between items, never on one.
        m_dropLocation = m_layout.dropLocationAt(doc, false);
        m_dropActive = true;
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else if (m_dropDelegate && !fromHere) {
        m_dropLocation = m_layout.dropLocationAt(doc, m_dropOnItems);
        const Qt::DropAction action = m_dropDelegate->validateDrop(this, e->mimeData(), m_dropLocation);
        // The delegate's IgnoreAction means the drop is refused at this point.
        m_dropActive = action != Qt::IgnoreAction;
        if (m_dropActive) {
            e->setDropAction(action);
            e->accept();
        } else {
            e->ignore();
        }
    } else {
        m_dropActive = false;
        e->ignore();
    }
    // Repaints for the item highlight or the insertion bar.
    viewport()->update();
}

void ImageBrowserView::dragEnterEvent(QDragEnterEvent* e)
{
    // The delegate hears of a foreign drag once on entry, before the first validateDrop.
    if (m_dropDelegate && !dragComesFromHere(e))
        m_dropDelegate->dragEntered(this, e->mimeData());
    updateDrop(e);
    // A refused enter would end the drag's visit; keep listening so moving onto an
    // item that takes the drop still works.
    if (!e->isAccepted() && (m_dropDelegate || m_reorder))
        e->acceptProposedAction(), e->setDropAction(Qt::IgnoreAction);
}

void ImageBrowserView::dragMoveEvent(QDragMoveEvent* e)
{
    updateDrop(e);
}

void ImageBrowserView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropActive = false;
    viewport()->update();
}

void ImageBrowserView::dropEvent(QDropEvent* e)
{
    // Recomputes the location at the drop point, then clears the indicator before acting on it.
    updateDrop(e);
    const bool active = m_dropActive;
    m_dropActive = false;
    viewport()->update();
    if (!active) {
        e->ignore();
        return;
    }
    if (dragComesFromHere(e) && m_reorder) {
        // The whole selection moves, with the target index given in row numbers from before the
        // move.
        const QVector<int> rows = selectionIndexes();
        e->setDropAction(Qt::MoveAction);
        e->accept();
        if (!rows.isEmpty())
            emit moveItemsRequested(rows, m_dropLocation.index);
        return;
    }
    if (m_dropDelegate && m_dropDelegate->acceptDrop(this, e->mimeData(), m_dropLocation))
        e->accept();
    else
        e->ignore();
}

void ImageBrowserView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // Insertions are not connected in setModel, so this override rebuilds the layout for them.
    relayout();
}

void ImageBrowserView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // Removed rows at or before the anchor would shift or delete it, so it is forgotten rather
    // than adjusted.
    if (m_anchor >= start)
        m_anchor = -1;
}

void ImageBrowserView::dataChanged(const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles)
{
    QAbstractItemView::dataChanged(tl, br, roles);
    // The whole viewport repaints, not just the changed cells.
    viewport()->update();
}

void ImageBrowserView::reset()
{
    QAbstractItemView::reset();
    m_anchor = -1;
    // Reset can change the row count, so the layout is rebuilt.
    relayout();
}

void ImageBrowserView::reloadData()
{
    // Repaints only; row count and geometry are not recomputed.
    viewport()->update();
}

void ImageBrowserView::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    const int off = verticalOffset();
    const QRect visibleDoc(0, off, viewport()->width(), viewport()->height());
    // The dirty area in content coordinates, used to pick bands and cells.
    const QRect dirtyDoc = e->rect().translated(0, off);
    if (m_background) {
        m_background->paint(p, visibleDoc, *this);
    } else if (!viewport()->autoFillBackground() && palette().base().style() == Qt::SolidPattern && palette().base().isOpaque()) {
        const QColor base = palette().base().color();
        const QRect dirty = e->rect();
        // Example: a dirty area 300 pixels high is filled in bands of 64, 64, 64, 64 and 44.
        for (int top = dirty.top(); top <= dirty.bottom(); top += 64)
            p.fillRect(QRect(dirty.left(), top, dirty.width(), std::min(64, dirty.bottom() + 1 - top)), base);
    } else {
        // Over the viewport's own fill, as ever (a translucent or patterned base).
        p.fillRect(e->rect(), palette().base());
    }

    // Group bands.
    const auto& segs = m_layout.segments();
    // Starts at the segment holding the dirty top, or the first one, and stops after the dirty
    // bottom.
    for (int si = std::max(0, m_layout.segmentAtY(dirtyDoc.top())); si < segs.size(); ++si) {
        if (segs[si].top > dirtyDoc.bottom())
            break;
        if (segs[si].group < 0)
            continue;
        const QRect band = m_layout.segmentRect(si).translated(0, -off);
        QPainterPath path;
        path.addRoundedRect(band, 8, 8);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillPath(path, QColor::fromRgbF(0.22f, 0.22f, 0.22f, 0.85f));
        p.setPen(QColor::fromRgbF(0.4f, 0.4f, 0.4f));
        p.drawPath(path);
        p.setRenderHint(QPainter::Antialiasing, false);
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(Qt::white);
        // value() gives a default group with an empty title for an index out of range.
        const QString title = m_layout.groups().value(segs[si].group).title;
        p.drawText(band.adjusted(12, 3, -12, 0).topLeft() + QPoint(0, 14), title);
    }

    // Cells: only those meeting the dirty rectangle.
    const int side = pictureSideForZoom(m_zoom);
    // Fast pixmap scaling while the zoom is moving, smooth once it rests.
    p.setRenderHint(QPainter::SmoothPixmapTransform, !m_zooming);
    const bool dropOn = m_dropActive && m_dropLocation.onItem;
    // What each painted cell asked of the model and the cache, so the decodes still
    // wanted (below) need not ask again; rows ascending.
    struct Asked {
        int row;
        QString path;
        unsigned version;
        bool wanted;
    };
    std::vector<Asked> asked;
    // Only the rows meeting the dirty rectangle are painted.
    for (const auto& r : m_layout.rangesIn(dirtyDoc)) {
        for (int i = r.first; i <= r.second; ++i) {
            const QModelIndex idx = model()->index(i, 0, rootIndex());
            ImageBrowserCell cell;
            cell.index = idx;
            cell.cellRect = m_layout.itemRect(i).translated(0, -off);
            cell.imageBox = imageBoxForCell(cell.cellRect);
            cell.selected = selectionModel() && selectionModel()->isSelected(idx);
            cell.dropTarget = dropOn && m_dropLocation.index == i;
            const QString path = idx.data(ImageBrowserRole::ImageUID).toString();
            ThumbnailCache::Lookup look;
            if (!path.isEmpty() && m_cache) {
                const unsigned version = idx.data(ImageBrowserRole::ImageVersion).toUInt();
                look = m_cache->image(path, version, side);
                // A cell wants a decode when the cache holds nothing of this exact size, except
                // while zooming over an image of another size. Rows are pushed in ascending order,
                // which the lower_bound below needs.
                asked.push_back({i, path, version, !look.exact && !(m_zooming && !look.image.isNull())});
            }
            // No path or a failed read shows the fallback, marked ready so the painter treats it
            // as final.
            if (path.isEmpty() || look.failed) {
                cell.fallback = true;
                cell.ready = true;
                cell.image = m_fallback;
            } else {
                cell.image = look.image;
                // Not ready while the cache holds nothing for this cell yet.
                cell.ready = !look.image.isNull();
            }
            cell.imageFrame = aspectFitFrame(cell.imageBox, cell.image.size());
            m_cellPainter->paint(p, cell, *this);
        }
    }
    // What the whole visible part still needs, visible cells in reading order; this
    // replaces the cache's queue, so cells scrolled away are not decoded any more.
    if (m_cache) {
        QVector<ThumbnailCache::Request> wanted;
        // The visible area can be larger than the dirty one; rows already looked up reuse their
        // result, the others ask the cache without painting.
        for (const auto& r : m_layout.rangesIn(visibleDoc)) {
            for (int i = r.first; i <= r.second; ++i) {
                const auto known = std::lower_bound(asked.begin(), asked.end(), i, [](const Asked& a, int row) { return a.row < row; });
                if (known != asked.end() && known->row == i) {
                    if (known->wanted)
                        wanted.push_back({known->path, known->version, side});
                    continue;
                }
                const QModelIndex idx = model()->index(i, 0, rootIndex());
                const QString path = idx.data(ImageBrowserRole::ImageUID).toString();
                if (path.isEmpty())
                    continue;
                const unsigned version = idx.data(ImageBrowserRole::ImageVersion).toUInt();
                const ThumbnailCache::Lookup look = m_cache->image(path, version, side);
                if (!look.exact && !(m_zooming && !look.image.isNull()))
                    wanted.push_back({path, version, side});
            }
        }
        m_cache->setWanted(wanted);
    }

    // Insertion bar of a drop between items: left of the item the drop goes before, or
    // right of the last item of the row the pointer is in.
    if (m_dropActive && !m_dropLocation.onItem && m_layout.itemCount() > 0) {
        const int k = m_dropLocation.index, n = m_layout.itemCount();
        // The bar goes after the previous item when the index is past the end, or when it starts a
        // new row and the pointer is in the previous row. Example: 4 columns, index 4, pointer
        // beside row 0: bar right of item 3.
        const bool afterPrevious = k >= n || (k > 0 && m_layout.itemRect(k).top() != m_layout.itemRect(k - 1).top() &&
                                              m_dropPoint.y() <= m_layout.itemRect(k - 1).bottom() + ImageBrowserLayout::kSpacing);
        const QRect cellRect = m_layout.itemRect(afterPrevious ? k - 1 : k);
        // Centred in the spacing gap beside the chosen cell.
        const int x = afterPrevious ? cellRect.right() + ImageBrowserLayout::kSpacing / 2 + 1
                                    : cellRect.left() - ImageBrowserLayout::kSpacing / 2;
        p.fillRect(QRect(x - 1, cellRect.top() - off, 3, cellRect.height()), QColor(90, 150, 230));
    }
    // Rubber band.
    if (m_rubberBand) {
        // The band is kept in content coordinates and drawn in viewport ones.
        const QRect band = QRect(m_pressDoc, m_bandEnd).normalized().translated(0, -off);
        p.setPen(QColor(255, 255, 255, 200));
        p.setBrush(QColor(180, 200, 230, 60));
        p.drawRect(band);
    }
}
