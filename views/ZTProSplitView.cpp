/*
 * Two-pane splitter whose divider is a custom handle drawn with an image. A drag on the handle
 * becomes a position along the split axis and goes to dragDividerTo, which applies the owner's
 * limits (or collapse) through constrainedPosition and then calls setSplitPosition.
 * setSplitPosition and resizeEvent both share the room through paneSizes, so the second pane takes
 * every change of size. m_pending holds a position asked for before the splitter had a size, until
 * resizeEvent can apply it. willResizeSubviews and didResizeSubviews bracket each of these
 * changes.
 */
#include "views/ZTProSplitView.h"

#include "platform/graphics/NamedImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSplitterHandle>

#include <algorithm>
#include <cmath>

class ZTProSplitViewHandle : public QSplitterHandle {
public:
    ZTProSplitViewHandle(Qt::Orientation o, ZTProSplitView* parent) : QSplitterHandle(o, parent), m_view(parent) {
        setCursor(o == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF r = rect();
        // A first pane of size 0 shows the "show" grip instead of the usual divider image.
        if (m_view->isFirstPaneCollapsed()) {
            // The "show" grip tells the user a pane is folded away here.
            const Image img = NamedImage::image(QStringLiteral("split_div_show"));
            if (!img.isNull()) {
                const QSizeF s = img.size();
                img.draw(p, QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()));
            }
            return;
        }
        const Image img = NamedImage::image(QStringLiteral("splitview_div"));
        if (img.isNull()) return;
        QSizeF s = img.size();
        if (orientation() == Qt::Horizontal) {
            // Side by side, the image is narrowed to the handle's width; stacked, it is drawn at
            // its own size.
            s = QSizeF(std::min(s.width(), r.width()), s.height());
            img.draw(p, QRectF(r.x() + (r.width() - s.width()) / 2, r.center().y() - s.height() / 2, s.width(), s.height()));
        } else {
            img.draw(p, QRectF(r.center().x() - s.width() / 2, r.y() + (r.height() - s.height()) / 2, s.width(), s.height()));
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        // The offset of the press inside the handle is subtracted on each move, so the divider
        // does not jump to the pointer. A press at 3 with the pointer at 203 in the splitter gives
        // a position of 200.
        m_pressOffset = pick(e->position().toPoint());
        m_dragging = true;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!m_dragging) return;
        // Handle coordinates are mapped into the splitter so the position is measured from the
        // splitter's start.
        const QPoint inSplitter = mapTo(m_view, e->position().toPoint());
        m_view->dragDividerTo(pickIn(inSplitter) - m_pressOffset);
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_dragging = false; }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) m_view->dividerDoubleClicked();
    }

private:
    int pick(const QPoint& p) const { return orientation() == Qt::Horizontal ? p.x() : p.y(); }
    int pickIn(const QPoint& p) const { return pick(p); }
    ZTProSplitView* m_view;
    int m_pressOffset = 0;
    bool m_dragging = false;
};

ZTProSplitView::ZTProSplitView(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
    setHandleWidth(kDividerThickness);
    setChildrenCollapsible(true);
    setOpaqueResize(true);
}

QSplitterHandle* ZTProSplitView::createHandle() {
    return new ZTProSplitViewHandle(orientation(), this);
}

void ZTProSplitView::setMinCoordinateLimit(double limit) {
    m_min = limit;
}

void ZTProSplitView::setMaxCoordinateLimit(double limit) {
    m_max = limit;
}

int ZTProSplitView::extent() const {
    return orientation() == Qt::Horizontal ? width() : height();
}

std::pair<int, int> ZTProSplitView::paneSizes(int extent, int first, int divider) {
    // The divider's thickness is taken from the room and never goes below 0. With an extent of 500
    // and first at 600, room is 492 and the sizes are (492, 0); first at -5 gives (0, 492).
    const int room = std::max(0, extent - divider);
    const int a = std::clamp(first, 0, room);
    return {a, room - a};
}

int ZTProSplitView::splitPosition() const {
    const QList<int> s = sizes();
    return s.isEmpty() ? 0 : s.first();
}

bool ZTProSplitView::isFirstPaneCollapsed() const {
    // With fewer than two panes, nothing counts as collapsed.
    return count() >= 2 && splitPosition() == 0;
}

void ZTProSplitView::setSplitPosition(double position) {
    if (count() < 2) return;
    // A NaN or infinite position falls back to the minimum limit.
    if (!std::isfinite(position)) position = m_min;
    emit willResizeSubviews();
    const auto [a, b] = paneSizes(extent(), int(std::lround(position)));
    setSizes({a, b});
    // Before the first layout the split view has no size yet: keep the wish, which
    // resizeEvent() applies once the size is known.
    m_pending = extent() <= 0 ? int(std::lround(position)) : -1;
    emit didResizeSubviews();
}

int ZTProSplitView::constrainedPosition(int proposed) const {
    const bool mayCollapse = canCollapseFirstPane && canCollapseFirstPane();
    // With a minimum of 200, a drag to 99 collapses to 0, while 100 is raised to 200. A maximum of
    // 0 means no maximum.
    if (mayCollapse && proposed < m_min / 2) return 0;
    int p = proposed;
    if (m_max > 0) p = std::min(p, int(m_max));
    // The minimum is applied after the maximum, so if the two conflict the minimum wins.
    p = std::max(p, int(m_min));
    return p;
}

void ZTProSplitView::dragDividerTo(int proposed) {
    const int p = constrainedPosition(proposed);
    // An unchanged position emits nothing.
    if (p == splitPosition()) return;
    setSplitPosition(p);
    emit splitterMoved(p, 1);
}

void ZTProSplitView::collapseFirstPane() {
    setSplitPosition(0);
}

void ZTProSplitView::dividerDoubleClicked() {
    // Both of the owner's callbacks must exist and answer true.
    if (!shouldCollapseOnDoubleClick || !shouldCollapseOnDoubleClick()) return;
    if (!canCollapseFirstPane || !canCollapseFirstPane()) return;
    if (!isFirstPaneCollapsed()) collapseFirstPane();
    else setSplitPosition(m_min);
}

void ZTProSplitView::resizeEvent(QResizeEvent* event) {
    if (count() < 2) {
        QSplitter::resizeEvent(event);
        return;
    }
    emit willResizeSubviews();
    // The first pane keeps its size; the second takes every change, down to 0, and
    // only then does the first give way.
    const int wanted = m_pending >= 0 ? m_pending : splitPosition();
    QSplitter::resizeEvent(event);
    const auto [a, b] = paneSizes(extent(), wanted);
    setSizes({a, b});
    // The pending position survives until a real size has been seen.
    if (extent() > 0) m_pending = -1;
    emit didResizeSubviews();
}
