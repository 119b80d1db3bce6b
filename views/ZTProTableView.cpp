/*
 * Draws a list as a striped table with a custom header and a thumbnail column. The header paints
 * each title over a gradient built one pixel row at a time and shows a sort arrow on the
 * highlighted column. The tree view paints each row as a thick bar behind its cells and turns a
 * few keys and right clicks into signals. The image-and-text delegate paints a cached thumbnail
 * beside a one-line title. Thumbnails the delegate lacks are collected during one full repaint and
 * handed to the cache, whose imageReady signal repaints the viewport.
 */
#include "views/ZTProTableView.h"

#include "platform/graphics/Colors.h"
#include "views/ImageBrowserView.h"
#include "platform/graphics/NamedImage.h"
#include "platform/graphics/Text.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {
// Grey level for each pixel row of a plain header section, indexed 0 to 16. Entries 0 and 16 are
// never read, because gradientLine returns translucent white for those rows before it reaches the
// table.
const int kGradient[17] = {0, 255, 235, 233, 231, 229, 226, 224, 222, 212, 212, 212, 213, 216, 218, 225, 0};
}

ZTProTableHeaderView::ZTProTableHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setFixedHeight(17);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QColor ZTProTableHeaderView::gradientLine(int k)
{
    if (k <= 0)
        return Colors::white(0.46);
    if (k >= 16)
        return Colors::white(0.6);
    if (k == 9)
        return Colors::rgb255(212, 222, 222);
    return Colors::rgb255(kGradient[k], kGradient[k], kGradient[k]);
}

// Row colours for the highlighted column. A k above 16 is clamped to 16, so row 16 comes from the
// table here, not the white edge used by gradientLine.
QColor ZTProTableHeaderView::normalHighlightLine(int k)
{
    static const int rgb[17][3] = {{0, 0, 0},       {223, 225, 225}, {207, 209, 212}, {203, 206, 209}, {200, 202, 205},
                                   {197, 199, 203}, {193, 195, 200}, {189, 192, 197}, {187, 190, 194}, {170, 174, 180},
                                   {170, 174, 180}, {170, 174, 180}, {170, 174, 180}, {170, 174, 180}, {170, 174, 180},
                                   {193, 194, 198}, {114, 118, 121}};
    if (k <= 0)
        return Colors::white(0.46);
    k = std::min(k, 16);
    return Colors::rgb255(rgb[k][0], rgb[k][1], rgb[k][2]);
}

// Row colours for the pressed section, clamped the same way as normalHighlightLine, with each
// component given as a fraction of 1.
QColor ZTProTableHeaderView::pressedHighlightLine(int k)
{
    static const double rgb[17][3] = {{0, 0, 0},          {223 / 255., 225 / 255., 225 / 255.}, {0.79, 0.80, 0.81},
                                      {0.77, 0.78, 0.80}, {0.76, 0.77, 0.78}, {0.75, 0.76, 0.77}, {0.73, 0.74, 0.76},
                                      {0.71, 0.73, 0.75}, {0.70, 0.71, 0.73}, {0.63, 0.65, 0.67}, {0.63, 0.65, 0.67},
                                      {0.63, 0.65, 0.67}, {0.63, 0.65, 0.67}, {0.63, 0.65, 0.67}, {0.63, 0.65, 0.67},
                                      {193 / 255., 194 / 255., 198 / 255.}, {114 / 255., 118 / 255., 121 / 255.}};
    if (k <= 0)
        return Colors::white(0.46);
    k = std::min(k, 16);
    return Colors::rgb(rgb[k][0], rgb[k][1], rgb[k][2]);
}

// Only stores which section shows the arrow and its direction, then repaints. It does not sort the
// model or touch QHeaderView's own sort indicator.
void ZTProTableHeaderView::setHighlightedColumn(int section, bool descending)
{
    m_highlighted = section;
    m_descending = descending;
    viewport()->update();
}

// Replaces QHeaderView's painting entirely. Rows are filled for at most 17 pixels or the section's
// height, and the pressed look wins over the highlighted one. A one-pixel divider follows, with
// its top pixel and row 16 overwritten by edge colours.
void ZTProTableHeaderView::paintSection(QPainter* p, const QRect& f, int logicalIndex) const
{
    p->save();
    const bool pressed = logicalIndex == m_pressed;
    const bool highlighted = logicalIndex == m_highlighted;
    for (int k = 0; k < 17 && k < f.height(); ++k) {
        const QColor c = pressed ? pressedHighlightLine(k) : highlighted ? normalHighlightLine(k) : gradientLine(k);
        p->fillRect(QRect(f.x(), f.y() + k, f.width(), 1), c);
    }
    // Divider at the right edge.
    const int x = f.x() + f.width() - 1;
    p->fillRect(QRect(x, f.y(), 1, f.height()), (pressed || highlighted) ? Colors::rgb255(137, 141, 144) : Colors::white(0.73));
    p->fillRect(QRect(x, f.y(), 1, 1), Colors::white(0.46));
    p->fillRect(QRect(x, f.y() + 16, 1, 1), (pressed || highlighted) ? Colors::rgb255(114, 118, 121) : Colors::white(0.6));
    // Title, bold 9.6, black when the window is active.
    QFont font = this->font();
    font.setBold(true);
    font.setPointSizeF(9.6);
    p->setFont(font);
    p->setPen(window()->isActiveWindow() ? Qt::black : Colors::darkGray());
    // A highlighted section keeps 17 pixels at its right end for the arrow, so the elided title
    // never runs under it. For example, a 100-wide section leaves 80 pixels for text (100 - 3 -
    // 17).
    const int arrowWidth = highlighted ? 17 : 0;
    const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    const QRect textRect(f.x() + 3, f.y(), f.width() - 3 - arrowWidth, f.height());
    p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, p->fontMetrics().elidedText(title, Qt::ElideRight, textRect.width()));
    if (highlighted) {
        // Descending picks the image named sortArrowUp and ascending picks sortArrowDown. The
        // 17x17 arrow sits at the section's right edge.
        const Image arrow = NamedImage::image(m_descending ? QStringLiteral("17x17_sortArrowUp") : QStringLiteral("17x17_sortArrowDown"));
        arrow.draw(*p, QRectF(f.right() - 17, f.y(), 17, 17));
    }
    p->restore();
}

void ZTProTableHeaderView::mousePressEvent(QMouseEvent* e)
{
    // Remembers the section under the press so paintSection draws it pressed until release. A
    // press outside every section gives -1, so no section is drawn pressed.
    m_pressed = logicalIndexAt(e->position().toPoint());
    viewport()->update();
    QHeaderView::mousePressEvent(e);
}

void ZTProTableHeaderView::mouseReleaseEvent(QMouseEvent* e)
{
    m_pressed = -1;
    viewport()->update();
    QHeaderView::mouseReleaseEvent(e);
}

// With no root decoration and no expansion the tree view acts as a flat table that selects whole
// rows. Drags may leave the view, but nothing can be dropped onto it.
ZTProTableView::ZTProTableView(QWidget* parent) : QTreeView(parent), m_header(new ZTProTableHeaderView(this))
{
    setHeader(m_header);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(DragOnly);  // the list's movies may be dragged onto the source list
    setDefaultDropAction(Qt::CopyAction);
    setFrameShape(QFrame::NoFrame);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Colors::rgb255(206, 206, 206));
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::HighlightedText, Qt::black);
    // The row bar drawn in drawRow is the selection; cells draw none of their own.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Highlight, Qt::transparent);
    setPalette(pal);
}

void ZTProTableView::setThumbnailCache(ThumbnailCache* cache)
{
    if (m_cache)
        disconnect(m_cache, nullptr, this, nullptr);
    m_cache = cache;
    // While a cache is set, each imageReady repaints the whole viewport, which runs the delegate's
    // thumbnail lookups again.
    if (m_cache)
        connect(m_cache, &ThumbnailCache::imageReady, viewport(), qOverload<>(&QWidget::update));
}

// With cell style marking, a selected row draws no bar and every unselected row uses the base grey
// 206. Without it, even rows use 198 to make stripes, and the selection is white, or a calibrated
// grey when m_alterSelection is set.
QColor ZTProTableView::barColor(int row, bool selected) const
{
    if (selected) {
        if (m_cellStyleMarking)
            return Colors::clear();
        return m_alterSelection ? Colors::calibrated(0.627, 0.656, 0.683) : Colors::whiteColor();
    }
    return (!m_cellStyleMarking && row % 2 == 0) ? Colors::rgb255(198, 198, 198) : Colors::rgb255(206, 206, 206);
}

void ZTProTableView::drawRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    p->save();
    // The bar is one line whose pen is a pixel thinner than the row. For example, a 48-high row
    // gets a 47-wide pen centred at r.y() + 24.
    QPen pen(barColor(index.row(), selected), std::max(1, r.height() - 1));
    pen.setCapStyle(Qt::SquareCap);
    p->setPen(pen);
    const int y = r.y() + r.height() / 2;
    // For a 48-high row, half is 23, so the line's ends sit 31 pixels in from each side. The
    // square caps then reach back to about 8 pixels from the row edges.
    const int half = (r.height() - 1) / 2;
    // A stroked bar with square caps reaches half its width beyond both ends.
    p->drawLine(QPoint(r.x() + 8 + half, y), QPoint(r.x() + r.width() - 8 - half, y));
    // A one-pixel separator on the row's bottom line is drawn only without cell style marking.
    if (!m_cellStyleMarking)
        p->fillRect(QRect(r.x(), r.bottom(), r.width(), 1), Colors::device(0.74, 0.74, 0.74));
    p->restore();
    // The base class draws the cells over the bar with selection and focus cleared, so the style
    // adds no highlight or focus frame of its own.
    QStyleOptionViewItem opt = option;
    opt.state &= ~QStyle::State_Selected;  // the bar is the selection
    opt.state &= ~QStyle::State_HasFocus;
    QTreeView::drawRow(p, opt, index);
}

void ZTProTableView::paintEvent(QPaintEvent* e)
{
    // Thumbnail requests are collected anew on each paint. The delegate appends to m_wanted
    // through wantThumbnail as it draws rows.
    m_wanted.clear();
    QTreeView::paintEvent(e);
    // Vertical grid lines after each column except the hidden divider.
    QPainter p(viewport());
    p.setPen(Colors::rgb255(137, 141, 144));
    const int bottom = viewport()->height();
    for (int i = 0; i < header()->count(); ++i) {
        const int logical = header()->logicalIndex(i);
        // Lines are skipped for the column named by m_hiddenDivider and for hidden columns. The
        // loop walks sections in visual order.
        if (logical == m_hiddenDivider || header()->isSectionHidden(logical))
            continue;
        const int x = header()->sectionViewportPosition(logical) + header()->sectionSize(logical) - 1;
        p.drawLine(x, 0, x, bottom);
    }
    // Only a repaint of the whole viewport passes the list to the cache. A partial repaint visits
    // only some rows and would leave out thumbnails that are still on screen.
    if (m_cache && e->rect() == viewport()->rect())
        m_cache->setWanted(m_wanted);
}

void ZTProTableView::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
        // Any modifier other than the keypad flag sends the key on to QTreeView. A plain Space,
        // Backspace, Delete or Escape is consumed and only emitted as pressedKey.
        if (e->modifiers() & ~(Qt::KeypadModifier))
            break;
        emit pressedKey(e->key());
        e->accept();
        return;
    default:
        break;
    }
    QTreeView::keyPressEvent(e);
}

void ZTProTableView::mousePressEvent(QMouseEvent* e)
{
    // A right press never reaches QTreeView, so it starts no drag and no rubber-band selection.
    // Pressing inside the selection keeps a multi-row selection for the menu. An unselected row
    // becomes the only selection, and empty space below the rows clears the selection.
    if (e->button() == Qt::RightButton) {
        const QModelIndex idx = indexAt(e->position().toPoint());
        setFocus(Qt::MouseFocusReason);
        if (!idx.isValid()) {
            clearSelection();
        } else if (!selectionModel()->isSelected(idx)) {
            selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
        }
        return;
    }
    QTreeView::mousePressEvent(e);
}

void ZTProTableView::contextMenuEvent(QContextMenuEvent* e)
{
    // A menu opened by the mouse uses the row under the pointer, and one opened from the keyboard
    // uses the current row.
    const QModelIndex idx = e->reason() == QContextMenuEvent::Mouse ? indexAt(e->pos()) : currentIndex();
    e->accept();
    if (!idx.isValid()) {
        clearSelection();  // below the rows: nothing selected, no menu
        return;
    }
    if (!selectionModel()->isSelected(idx))
        selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The view shows no menu itself; the receiver builds one from the row and the global position.
    emit rowContextMenuRequested(idx.row(), e->globalPos());
}

void ZTProImageAndTextCell::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The row's size is measured from this text.
    option->text = textForOneLine(option->text);
}

QSize ZTProImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The width grows by 56 for the thumbnail column (4 margin, 44 box, 8 gap). The height is
    // fixed at 48, the 44-pixel box plus 2 above and below, whatever the text asks for.
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    return QSize(s.width() + 56, 48);
}

void ZTProImageAndTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QRect r = option.rect;
    const int left = r.x() + 4 + 44 + 6;  // right of the thumbnail box painted below
    // The editor keeps its preferred height, capped at the row's, and is centred vertically. Its
    // width runs to just short of the row's right edge but never drops below 20.
    const int height = std::min(r.height(), editor->sizeHint().height());
    editor->setGeometry(left, r.y() + (r.height() - height) / 2, std::max(20, r.right() - left - 2), height);
}

void ZTProImageAndTextCell::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const QRect box(r.x() + 4, r.y() + 2, 44, 44);
    const QModelIndex first = index.siblingAtColumn(0);
    // The thumbnail's identity is read from column 0, whichever column is being painted.
    const QString path = first.data(ImageBrowserRole::ImageUID).toString();
    const unsigned version = first.data(ImageBrowserRole::ImageVersion).toUInt();
    QImage img;
    // Without a cache, or with an empty path, the fallback image is drawn. A failed lookup also
    // draws the fallback. A result that is not exact is still drawn and also queues a size-48
    // request in this paint's wanted list.
    if (ThumbnailCache* cache = m_table->thumbnailCache(); cache && !path.isEmpty()) {
        const ThumbnailCache::Lookup look = cache->image(path, version, 48);
        img = look.failed ? m_fallback : look.image;
        if (!look.exact)
            m_table->wantThumbnail({path, version, 48});
    } else {
        img = m_fallback;
    }
    p->save();
    if (!img.isNull()) {
        // The image is fitted into the 44x44 box keeping its aspect ratio, then outlined in white
        // along the inside of the fitted frame.
        const QRect frame = ImageBrowserView::aspectFitFrame(box, img.size());
        p->setRenderHint(QPainter::SmoothPixmapTransform, true);
        p->drawImage(frame, img);
        p->setPen(Qt::white);
        p->drawRect(frame.adjusted(0, 0, -1, -1));
    }
    // The title begins 8 pixels past the box's last column and ends a few pixels short of the
    // row's right edge. It is drawn on one line and elided to fit.
    const QRect textRect(box.right() + 8, r.y(), r.right() - box.right() - 10, r.height());
    p->setPen(option.palette.color(QPalette::Text));
    p->setFont(option.font);
    const QString title = index.data(Qt::DisplayRole).toString();
    p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, option.fontMetrics.elidedText(textForOneLine(title), Qt::ElideRight, textRect.width()));
    p->restore();
}
