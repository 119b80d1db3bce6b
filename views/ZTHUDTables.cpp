/*
 * Paints the HUD tables by hand. Each view fills its viewport with its own background and row or
 * selection colours before QTableView::paintEvent draws the cells, so the delegates draw only
 * text. ZTProHUDTableView merges the selected rows into runs and paints one gradient block per
 * run, then draws separator lines after the cells. It follows the pointer through trackMouse,
 * which stores the tracked row, column, index and delegate and calls mouseExited on the old
 * HoverTrackingCell before mouseEntered on the new one. ZTHUDAlterTableView hands Delete,
 * Backspace and Escape to its key handler and builds its own drag from the model's mime data and a
 * counting image.
 */
#include "views/ZTHUDTables.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/NamedImage.h"
#include "platform/graphics/Paths.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>

using namespace Colors;

namespace {
// Draws the text of a cell without the platform's selection background (the tables
// draw their own selection).
class HUDTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        // Empty text draws nothing at all, because the table has already painted the row behind
        // it.
        if (text.isEmpty()) return;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        Canvas c(*p, QSizeF(option.widget ? option.widget->size() : option.rect.size()), true);
        TextAttributes a;
        a.font = Fonts::system(11);
        a.color = selected ? whiteColor() : rgb(0.63, 0.63, 0.64);
        a.lineBreak = LineBreakMode::TruncatingTail;
        a.alignment = TextAlignment::Left;
        const qreal h = Fonts::lineHeight(a.font);
        // The text is centred on one line height and inset 4 on each side. A cell 100 wide and 20
        // high with a 14-point line gets y + 3 and width 92.
        c.drawText(text, QRectF(option.rect.x() + 4, option.rect.y() + (option.rect.height() - h) / 2,
                                option.rect.width() - 8, h), a);
        p->restore();
    }
};

QLinearGradient verticalGradient(const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// The tables paint their own selection; the platform's highlight must not show.
void clearPlatformHighlight(QAbstractItemView* v) {
    QPalette pal = v->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Alternate base is cleared too, so only the rows painted by the tables show.
        pal.setColor(group, QPalette::Highlight, Qt::transparent);
        pal.setColor(group, QPalette::AlternateBase, Qt::transparent);
    }
    v->setPalette(pal);
}

QRect rowRect(const QTableView* t, int row) {
    // The rectangle spans the viewport's full width whatever the columns are, at the row's
    // viewport position.
    return QRect(0, t->rowViewportPosition(row), t->viewport()->width(), t->rowHeight(row));
}
}

// ---- ZTProHUDTableView ----------------------------------------------------------

ZTProHUDTableView::ZTProHUDTableView(QWidget* parent) : QTableView(parent) {
    // This header gives the table its 17-point-high, hand-drawn column titles.
    setHorizontalHeader(new ZTProHUDTableHeader(this));
    setItemDelegate(new HUDTextDelegate(this));
    setShowGrid(false);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(SelectRows);
    setFocusPolicy(Qt::StrongFocus);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Without autofill, the viewport keeps the background that paintEvent draws itself.
    viewport()->setAutoFillBackground(false);
    clearPlatformHighlight(this);
}

void ZTProHUDTableView::setDarkMode(bool dark) {
    mDarkMode = dark;
    viewport()->update();
}

std::vector<std::pair<int, int>> ZTProHUDTableView::selectionRuns(std::vector<int> rows) {
    // Sorting and removing duplicates make any order give the same runs: {5,1,2,2,7,6} gives (1,2)
    // and (5,7).
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::pair<int, int>> runs;
    for (int r : rows) {
        if (!runs.empty() && runs.back().second + 1 == r) runs.back().second = r;
        else runs.emplace_back(r, r);
    }
    return runs;
}

void ZTProHUDTableView::drawBackground(QPainter& p, const QRect& clip) {
    if (mDarkMode) {
        p.fillRect(clip, white(0.04, 0.8));
        return;
    }
    const Image bg = NamedImage::image(QStringLiteral("hud_bg"));
    p.save();
    // Source composition replaces the pixels rather than blending the image over what was there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    bg.draw(p, QRectF(clip));
    p.restore();
}

void ZTProHUDTableView::highlightSelection(QPainter& p) {
    if (!selectionModel()) return;
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
    for (const auto& [first, last] : selectionRuns(rows)) {
        // One rectangle spans from the first row's top to the last row's bottom.
        QRectF u = QRectF(rowRect(this, first)).united(QRectF(rowRect(this, last)));
        if (!mDarkMode) {
            // In light mode the second fill starts one pixel lower, leaving a one-pixel top line
            // in the first colour.
            p.fillRect(u, rgb(0, 0.42, 0.68));
            p.fillRect(QRectF(u.x(), u.y() + 1, u.width(), u.height() - 1), rgb(0, 0.21, 0.63));
        }
        // The gradient stops one pixel short, so the block's bottom pixel keeps what was under it.
        u.setHeight(u.height() - 1);
        const QColor top = mDarkMode ? white(0.24) : rgb(0, 0.21, 0.63);
        const QColor bottom = mDarkMode ? white(0.16) : rgb(0, 0.5, 0.7);
        p.fillRect(u, verticalGradient(u, top, bottom));
    }
}

void ZTProHUDTableView::paintEvent(QPaintEvent* event) {
    {
        QPainter p(viewport());
        drawBackground(p, event->rect());
        highlightSelection(p);
    }
    // The cells are drawn over the background and the selection blocks.
    QTableView::paintEvent(event);
    QPainter p(viewport());
    if (model()) {
        for (int row = 0; row < model()->rowCount(rootIndex()); ++row) {
            const QRect r = rowRect(this, row);
            // Rows outside the update rectangle are skipped.
            if (r.bottom() < event->rect().top() || r.top() > event->rect().bottom()) continue;
            // Each row gets a bottom line inset one pixel at each side, and every row but the
            // first also gets a top highlight line.
            p.fillRect(QRect(r.x() + 1, r.y() + r.height() - 1, r.width() - 2, 1), mDarkMode ? black() : white(0.06));
            if (row >= 1) p.fillRect(QRect(r.x(), r.y(), r.width(), 1), mDarkMode ? white(0.07) : white(0.21));
        }
    }
    // No row or line shows under the last 8 points.
    const QRect strip = QRect(viewport()->width() - 8, 0, 8, viewport()->height()).intersected(event->rect());
    // The strip is painted after the rows, so lines and selection never reach the last 8 points.
    // Light mode redraws the image there and dark mode the translucent fill.
    if (!strip.isEmpty() && !mDarkMode) drawBackground(p, strip);
    else if (!strip.isEmpty()) p.fillRect(strip, white(0.04, 0.8));
}

void ZTProHUDTableView::trackMouse(std::optional<QPoint> pos) {
    int row = -1, col = -1;
    QModelIndex index;
    QAbstractItemDelegate* delegate = nullptr;
    QRect frame;
    if (pos && model()) {
        row = rowAt(pos->y());
        if (row >= 0) {
            // A delegate of the whole row is one full-width cell; otherwise each
            // column's cell is asked.
            if (auto* d = itemDelegateForRow(row); d && dynamic_cast<HoverTrackingCell*>(d)) {
                col = -1;
                index = model()->index(row, 0, rootIndex());
                delegate = d;
                frame = rowRect(this, row);
            } else {
                col = columnAt(pos->x());
                index = col >= 0 ? model()->index(row, col, rootIndex()) : QModelIndex();
                delegate = index.isValid() ? itemDelegateForIndex(index) : nullptr;
                frame = visualRect(index);
            }
        }
        auto* cell = dynamic_cast<HoverTrackingCell*>(delegate);
        // Any miss, including an empty tracking rect, resets everything to "no tracked cell".
        if (!cell || !index.isValid() || !cell->trackingRect(frame, index).contains(*pos)) {
            row = col = -1;
            index = QModelIndex();
            delegate = nullptr;
        }
    }
    // If nothing changed, there are no callbacks and no repaint, so moving within one tracked part
    // is silent.
    if (row == mMouseRow && col == mMouseCol && delegate == mMouseCell.data()) return;
    // The old cell hears mouseExited only while its delegate still exists and its persistent index
    // is still valid.
    if (auto* old = dynamic_cast<HoverTrackingCell*>(mMouseCell.data()); old && mMouseIndex.isValid())
        old->mouseExited(mMouseIndex);
    mMouseRow = row;
    mMouseCol = col;
    mMouseIndex = index;
    mMouseCell = delegate;
    if (auto* cell = dynamic_cast<HoverTrackingCell*>(delegate)) cell->mouseEntered(index);
    // The repaint lets cells draw their hover state.
    viewport()->update();
}

void ZTProHUDTableView::mouseMoveEvent(QMouseEvent* event) {
    trackMouse(event->position().toPoint());
    QTableView::mouseMoveEvent(event);
}

void ZTProHUDTableView::leaveEvent(QEvent* event) {
    trackMouse(std::nullopt);
    QTableView::leaveEvent(event);
}

bool ZTProHUDTableView::viewportEvent(QEvent* event) {
    // The pointer may leave the rows for the header without leaving the table.
    if (event->type() == QEvent::Leave) trackMouse(std::nullopt);
    return QTableView::viewportEvent(event);
}

void ZTProHUDTableView::contextMenuEvent(QContextMenuEvent* event) {
    // The event's position is in table coordinates and is mapped into the viewport before finding
    // the row.
    const int row = rowAt(viewport()->mapFrom(this, event->pos()).y());
    if (row < 0) {
        // A right-click below the rows clears the selection and shows no menu.
        clearSelection();
        return;
    }
    // A row already in the selection keeps the multi-row selection; any other row becomes the only
    // selected row.
    if (!selectionModel()->isRowSelected(row, rootIndex())) selectRow(row);
    if (!m_menuProvider) return;
    if (QMenu* menu = m_menuProvider(row)) menu->popup(event->globalPos());
}

// ---- ZTProHUDTableHeader ----------------------------------------------------------

ZTProHUDTableHeader::ZTProHUDTableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
}

QColor ZTProHUDTableHeader::rowColor(int k) {
    static const double kGreys[] = {0.06, 0.5, 0.35, 0.33, 0.31, 0.29, 0.27, 0.25, 0.24,
                                    0.15, 0.15, 0.15, 0.15, 0.17, 0.18, 0.24, 0.06};
    // Indexes outside 0–16 give an invalid QColor.
    return k >= 0 && k < 17 ? white(kGreys[k]) : QColor();
}

QSize ZTProHUDTableHeader::sizeHint() const {
    // The height is fixed at 17, one point for each drawn row.
    return QSize(QHeaderView::sizeHint().width(), 17);
}

void ZTProHUDTableHeader::paintSection(QPainter* p, const QRect& f, int logicalIndex) const {
    p->save();
    // Each k paints a one-pixel row from top to bottom in the grey given by rowColor.
    for (int k = 0; k < 17; ++k) p->fillRect(QRect(f.x(), f.y() + k, f.width(), 1), rowColor(k));
    // The divider is one pixel at the section's right edge, inset one pixel at top and bottom.
    if (drawDivider) p->fillRect(QRect(f.x() + f.width() - 1, f.y() + 1, 1, f.height() - 2), white(0.12));
    QString title = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    if (title.isEmpty()) title = QStringLiteral("Title");
    Canvas c(*p, QSizeF(viewport()->size()), true);
    TextAttributes a;
    a.font = Fonts::boldSystem(9.6);
    // The title is white while the header's window is the key window and dark grey otherwise.
    a.color = isInKeyWindow(this) ? whiteColor() : darkGray();
    a.lineBreak = LineBreakMode::TruncatingTail;
    a.alignment = TextAlignment::Left;
    c.drawText(title, QRectF(f.x() + 7, f.y() + 3, f.width() - 20, f.height()), a);
    p->restore();
}

// ---- ZTProHUDImageAndTextCell -----------------------------------------------------

ZTProHUDImageAndTextCell::ZTProHUDImageAndTextCell(QObject* parent) : QStyledItemDelegate(parent) {}

QString ZTProHUDImageAndTextCell::summary(int count) {
    // A count above one fills the MoreItems string's argument with the count; zero or a negative
    // count gives ItemNone.
    if (count > 1) return ZTLocalizedString("MoreItems").arg(count);
    if (count == 1) return ZTLocalizedString("ItemOne");
    return ZTLocalizedString("ItemNone");
}

QSize ZTProHUDImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The width grows by the image's width plus 3, or by 3 alone when there is no image.
    s.rwidth() += mImage.isNull() ? 3 : mImage.width() + 3;
    return s;
}

void ZTProHUDImageAndTextCell::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    p->save();
    QRectF frame = option.rect;
    if (!mImage.isNull()) {
        const qreal iw = mImage.width(), ih = mImage.height();
        // The image's lower-left corner sits at the point in the flipped cell.
        const qreal bottom = frame.y() - 1 + std::ceil((frame.height() + ih) / 2);
        p->drawImage(QPointF(frame.x() + 3, bottom - ih), mImage);
        // The text starts 5 points past the image's width.
        frame.setLeft(frame.left() + iw + 5);
    }
    const bool highlighted = option.state & QStyle::State_Selected;
    const QRectF d(frame.x() + 2, frame.y() + 5, frame.width() - 2, frame.height() - 5);
    Canvas c(*p, QSizeF(option.widget ? option.widget->size() : option.rect.size()), true);
    TextAttributes name;
    name.font = highlighted ? Fonts::boldSystem(10) : Fonts::system(10);
    name.color = highlighted ? whiteColor() : rgb(0.63, 0.63, 0.64);
    name.lineBreak = LineBreakMode::TruncatingTail;
    name.alignment = TextAlignment::Left;
    c.drawText(index.data(Qt::DisplayRole).toString(), d, name);
    TextAttributes sub = name;
    sub.font = Fonts::system(9);
    sub.color = highlighted ? whiteColor() : rgb(0.39, 0.38, 0.38);
    const QVariant count = index.data(ZTNodeKeyCountRole);
    // The second line sits 12 points below the name. A missing count role is read as 0, which
    // gives ItemNone.
    c.drawText(summary(count.isValid() ? count.toInt() : 0), QRectF(d.x(), d.y() + 12, d.width(), d.height()), sub);
    p->restore();
}

// ---- ZTHUDAlterTableView ------------------------------------------------------------

ZTHUDAlterTableView::ZTHUDAlterTableView(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new HUDTextDelegate(this));
    setShowGrid(false);
    setSelectionBehavior(SelectRows);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setDragEnabled(true);
    setDragDropMode(DragOnly);
    viewport()->setAutoFillBackground(false);
    clearPlatformHighlight(this);
}

QColor ZTHUDAlterTableView::rowColor(int row, bool selected) {
    // Colours alternate by row parity, and selected rows are much lighter.
    if (selected) return row % 2 == 0 ? white(0.651) : rgb(0.611, 0.612, 0.611);
    return row % 2 == 0 ? white(0.127) : white(0.059);
}

void ZTHUDAlterTableView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace || key == Qt::Key_Escape) {
        // Escape is passed as ZTKeyEscape and Delete or Backspace as ZTKeyDelete. These keys are
        // accepted even with no handler.
        if (m_keyHandler) m_keyHandler(this, key == Qt::Key_Escape ? ZTKeyEscape : ZTKeyDelete);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ZTHUDAlterTableView::paintEvent(QPaintEvent* event) {
    {
        QPainter p(viewport());
        // The update rectangle is filled with the odd-row colour first, so space below the last
        // row shows that colour.
        p.fillRect(event->rect(), white(0.059));
        if (model()) {
            const bool editing = state() == EditingState;
            for (int row = 0; row < model()->rowCount(rootIndex()); ++row) {
                const QRect r = rowRect(this, row);
                if (r.bottom() < event->rect().top() || r.top() > event->rect().bottom()) continue;
                // The row being edited is drawn unselected, so its editor sits on the plain row
                // colour.
                const bool selected = selectionModel() && selectionModel()->isRowSelected(row, rootIndex()) &&
                                      !(editing && currentIndex().row() == row);
                // Stopping one pixel short leaves a line of the base fill between rows.
                p.fillRect(QRect(r.x(), r.y(), r.width(), r.height() - 1), rowColor(row, selected));
            }
        }
    }
    QTableView::paintEvent(event);
}

QImage ZTHUDAlterTableView::dragImage(int count) {
    QImage img(70, 22, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    Canvas c(p, QSizeF(70, 22), false);
    p.setRenderHint(QPainter::Antialiasing);
    c.fillPath(Paths::roundedRect(QRectF(0, 0, 70, 22), 3, 3), white(0.687, 0.9));
    TextAttributes a;
    a.font = Fonts::boldSystem(10);
    a.color = white(0.2);
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingTail;
    a.shadow = ::Shadow{whiteColor(), QSizeF(0, -1), 1.0};
    // The singular string is used when fewer than two rows are dragged.
    const QString text = ZTLocalizedString(count < 2 ? "DragKeyword" : "DragKeywords").arg(count);
    c.drawText(text, QRectF(5, 4.5, 60, 13), a);
    return img;
}

void ZTHUDAlterTableView::startDrag(Qt::DropActions) {
    const QModelIndexList indexes = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // With nothing selected or no model there is no drag.
    if (indexes.isEmpty() || !model()) return;
    QMimeData* data = model()->mimeData(indexes);
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The image counts every selected row.
    drag->setPixmap(QPixmap::fromImage(dragImage(int(indexes.size()))));
    // The image hangs below and to the right of the pointer, as it always has.
    drag->setHotSpot(QPoint(4, 4));
    // Only a copy is offered; exec runs the drag until it is dropped or cancelled.
    drag->exec(Qt::CopyAction);
}
