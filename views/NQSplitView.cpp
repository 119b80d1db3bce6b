/*
 * Lays out child widgets in a row or a column with dividers between them, lets the user drag a
 * divider to resize or collapse its two neighbours, and stores and restores the arrangement in
 * user defaults under an autosave name. Frames live in the widgets' own geometry, and the divider
 * rectangles are derived from them afterwards. A resize runs resizeSubviewsWithOldSize, which
 * calls a delegate callback or the proportional fit (thicknesses, then
 * nqLayoutSubviewsUsingThicknesses), rebuilds the dividers, parks collapsed subviews off screen
 * and then autosaves. A press on a divider records a Drag, and each later move goes through
 * dragTo. ZTListSplitView is a stacked subclass that acts as its own delegate.
 */
#include "views/NQSplitView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/UserDefaults.h"

#include <QChildEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

namespace {
// Autosave names in use, with the split view that holds each.
std::map<QString, QPointer<NQSplitView>>& inUsePositionNames() {
    // One registry for all split views, built on first use; QPointer makes an entry read null once
    // its split view is destroyed.
    static std::map<QString, QPointer<NQSplitView>> names;
    return names;
}

// Writes "{{x, y}, {w, h}}", e.g. QRectF(0, 0, 200, 150) becomes "{{0, 0}, {200, 150}}";
// rectFromString reads it back.
QString stringFromRect(const QRectF& r) {
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(QString::number(r.x()), QString::number(r.y()), QString::number(r.width()), QString::number(r.height()));
}

std::optional<QRectF> rectFromString(const QString& s) {
    // Matches signed decimals with an optional exponent, and also nan and inf in any case, so
    // non-finite values parse and are then rejected by the isfinite checks in
    // setPositionFromPlistObject.
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?|nan|inf"),
                                           QRegularExpression::CaseInsensitiveOption);
    std::vector<double> v;
    // Braces, commas and any other text between numbers are skipped; only the first four numbers
    // count.
    for (auto it = number.globalMatch(s); it.hasNext() && v.size() < 4;) v.push_back(it.next().captured().toDouble());
    // With fewer than four numbers the caller leaves that subview's frame as it is.
    if (v.size() != 4) return std::nullopt;
    return QRectF(v[0], v[1], v[2], v[3]);
}

// Tries the named image, then the fallback name, then the system shape; an image cursor gets its
// hot spot at (8, 8).
QCursor resizeCursor(const char* name, const char* fallback, Qt::CursorShape shape) {
    Image img = NamedImage::image(QLatin1String(name));
    if (img.isNull()) img = NamedImage::image(QLatin1String(fallback));
    if (img.isNull()) return QCursor(shape == Qt::ArrowCursor ? Qt::ArrowCursor : shape);
    return QCursor(QPixmap::fromImage(img.toImage()), 8, 8);
}
}

NQSplitView::NQSplitView(QWidget* parent) : QWidget(parent) {
    // Tracking lets mouseMoveEvent run with no button held, so updateCursor can switch the cursor
    // over dividers.
    setMouseTracking(true);
}

NQSplitView::~NQSplitView() {
    // Clearing the name also drops this view's registry entry, so a later split view can claim the
    // name.
    setPositionAutosaveName(QString());
}

void NQSplitView::addSubview(QWidget* view) {
    // A null view or one already added is ignored, so each widget appears at most once.
    if (!view || std::find(m_subviews.begin(), m_subviews.end(), view) != m_subviews.end()) return;
    view->setParent(this);
    m_subviews.push_back(view);
    view->show();
    // Like any subview added, it keeps its frame until the next layout.
    nqRecalculateDividerRects();
}

// A removed child is only compared by pointer here, so the subview list and the collapsed set stop
// holding it. Children that were never added are simply not found.
void NQSplitView::childEvent(QChildEvent* event) {
    if (event->type() == QEvent::ChildRemoved) {
        QWidget* w = static_cast<QWidget*>(event->child());
        m_subviews.erase(std::remove(m_subviews.begin(), m_subviews.end(), w), m_subviews.end());
        nqCollapsedSubviews.erase(w);
    }
    QWidget::childEvent(event);
}

void NQSplitView::setVertical(bool vertical) {
    // Vertical puts the subviews side by side (the major axis is x); otherwise they stack along y.
    // The refit reads current lengths along the new axis.
    nqIsVertical = vertical;
    adjustSubviews();
    nqRecalculateDividerRects();
    update();
}

void NQSplitView::setDividerThickness(qreal d) {
    // Negative thicknesses become 0, and a zero thickness leaves dividerAtMajorCoordinate unable
    // to hit any divider.
    m_dividerThickness = std::max<qreal>(0, d);
    adjustSubviews();
    nqRecalculateDividerRects();
}

QRectF NQSplitView::frameOf(const QWidget* v) {
    return QRectF(v->geometry());
}

void NQSplitView::setFrameOf(QWidget* v, const QRectF& f) {
    // Each component is rounded separately (10.5 becomes 11). Geometry is set only when it
    // differs, which avoids repeated repaints during a drag.
    const QRect r(int(std::lround(f.x())), int(std::lround(f.y())), int(std::lround(f.width())), int(std::lround(f.height())));
    if (v->geometry() != r) {
        v->setGeometry(r);
        v->update();
    }
}

qreal NQSplitView::majorOrigin(const QWidget* v) const {
    const QRectF f = frameOf(v);
    return nqIsVertical ? f.x() : f.y();
}

qreal NQSplitView::majorLength(const QWidget* v) const {
    const QRectF f = frameOf(v);
    return nqIsVertical ? f.width() : f.height();
}

QRectF NQSplitView::spanRect(qreal coord, qreal thickness) const {
    // A span always covers the whole minor extent and is placed along the major axis.
    return nqIsVertical ? QRectF(coord, 0, thickness, minorSize()) : QRectF(0, coord, minorSize(), thickness);
}

void NQSplitView::setSubview(QWidget* view, bool isCollapsed) {
    // This is a no-op when the state is unchanged, so signals and delegate callbacks fire only on
    // real transitions; dragTo relies on this because it calls this on every move. Frames are not
    // touched here.
    if (!view || isCollapsed == isSubviewCollapsed(view)) return;
    if (isCollapsed) {
        nqCollapsedSubviews.insert(view);
        emit didCollapseSubview(view);
        if (nqDelegate && nqDelegate->splitViewDidCollapseSubview) nqDelegate->splitViewDidCollapseSubview(this, view);
    } else {
        nqCollapsedSubviews.erase(view);
        emit didExpandSubview(view);
        if (nqDelegate && nqDelegate->splitViewDidExpandSubview) nqDelegate->splitViewDidExpandSubview(this, view);
    }
}

void NQSplitView::nqMoveCollapsedSubviewsOffScreen() {
    // Collapsed subviews keep their size but sit at kOffScreen, so they are out of sight without
    // being hidden.
    for (QWidget* v : nqCollapsedSubviews) {
        const QRectF f = frameOf(v);
        setFrameOf(v, QRectF(kOffScreen, kOffScreen, f.width(), f.height()));
    }
}

// This is a linear search over half-open spans [origin, origin + thickness). It returns -1 when no
// divider is hit.
int NQSplitView::dividerAtMajorCoordinate(qreal coord) const {
    const qreal d = dividerThickness();
    for (size_t i = 0; i < nqDividerRects.size(); ++i) {
        const qreal o = nqIsVertical ? nqDividerRects[i].x() : nqDividerRects[i].y();
        if (coord >= o && coord < o + d) return int(i);
    }
    return -1;
}

void NQSplitView::nqPutDivider(int index, qreal coord) {
    if (index < 0) return;
    // The list grows on demand so dragTo can place a divider by index. An unchanged rect causes no
    // repaint.
    if (size_t(index) >= nqDividerRects.size()) nqDividerRects.resize(size_t(index) + 1);
    const QRectF r = spanRect(coord, dividerThickness());
    if (nqDividerRects[size_t(index)] == r) return;
    nqDividerRects[size_t(index)] = r;
    update(r.toAlignedRect());
}

// Each divider sits after the preceding expanded lengths plus the preceding dividers, and
// collapsed subviews add nothing. For example, lengths 100 and 50 with thickness 1 give dividers
// at 100 and 151. The list ends with n - 1 entries.
void NQSplitView::nqRecalculateDividerRects() {
    qreal coord = 0;
    const size_t n = m_subviews.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        if (!isSubviewCollapsed(m_subviews[i])) coord += majorLength(m_subviews[i]);
        nqPutDivider(int(i), coord);
        coord += dividerThickness();
    }
    nqDividerRects.resize(n > 0 ? n - 1 : 0);
}

// Scales the sizes to integers summing to `target`. Collapsed or non-finite sizes count as 0, and
// the others are floored and clamped to 0..1e9. If all are zero, the whole target goes to the
// first expanded entry. Otherwise each non-zero size is scaled and floored, with a minimum of 1.
// For example, sizes 100 and 200 with target 301 give 100 and 200, and the leftover 1 goes to the
// first, giving 101 and 200.
std::vector<int> NQSplitView::thicknesses(const std::vector<qreal>& sizes, const std::vector<bool>& collapsed, int target) {
    const size_t n = sizes.size();
    std::vector<int> t(n, 0);
    if (n == 0) return t;
    long long sum = 0;
    int firstExpanded = -1;
    for (size_t i = 0; i < n; ++i) {
        const bool isCollapsed = i < collapsed.size() && collapsed[i];
        const qreal s = std::isfinite(sizes[i]) ? sizes[i] : 0.0;
        t[i] = isCollapsed ? 0 : int(std::clamp(std::floor(s), 0.0, 1e9));
        sum += t[i];
        if (!isCollapsed && firstExpanded < 0) firstExpanded = int(i);
    }
    target = std::max(0, target);
    if (sum == 0) {
        std::fill(t.begin(), t.end(), 0);
        t[size_t(firstExpanded >= 0 ? firstExpanded : 0)] = target;
        return t;
    }
    const double ratio = double(target) / double(sum);
    long long newSum = 0;
    // Zero entries stay zero, so an expanded subview of length 0 keeps no share.
    for (int& v : t)
        if (v != 0) {
            v = std::max(1, int(std::floor(v * ratio)));
            newSum += v;
        }
    // The leftover points go, one each, to the first non-zero subviews in order (the
    // same walk every time, so a layout never jitters between runs).
    long long left = target - newSum;
    const int step = left > 0 ? 1 : -1;
    for (size_t i = 0; i < n && left != 0; ++i) {
        if (t[i] == 0) continue;
        // When taking points back, entries already at 1 are skipped so none reaches 0.
        if (step < 0 && t[i] <= 1) continue;
        t[i] += step;
        left -= step;
    }
    return t;
}

void NQSplitView::adjustSubviews() {
    const size_t n = m_subviews.size();
    if (n == 0) return;
    std::vector<qreal> sizes;
    std::vector<bool> collapsed;
    for (QWidget* v : m_subviews) {
        sizes.push_back(majorLength(v));
        collapsed.push_back(isSubviewCollapsed(v));
    }
    // The room left after the dividers, floored and never below 0. For example, a width of 301
    // with three subviews and thickness 1 gives 299.
    const double target = std::floor(majorSize() - dividerThickness() * double(n - 1));
    nqLayoutSubviewsUsingThicknesses(thicknesses(sizes, collapsed, target > 0 ? int(target) : 0));
}

// Lays the subviews out in order along the major axis. The last non-zero entry absorbs any
// rounding by taking everything up to the dividers that follow it. A non-zero entry expands a
// collapsed subview. A zero entry gives an expanded subview a zero-thickness frame and leaves a
// collapsed one's frame untouched. In both zero cases the coordinate still advances past its
// divider. A size list of the wrong length does nothing.
void NQSplitView::nqLayoutSubviewsUsingThicknesses(const std::vector<int>& t) {
    const size_t n = m_subviews.size();
    if (n == 0 || t.size() != n) return;
    const qreal d = dividerThickness();
    int lastExpanded = -1;
    for (size_t i = 0; i < n; ++i)
        if (t[i] != 0) lastExpanded = int(i);
    const qreal trailing = lastExpanded >= 0 ? d * qreal(n - 1 - size_t(lastExpanded)) : 0;
    qreal coord = 0;
    for (size_t i = 0; i < n; ++i) {
        QWidget* v = m_subviews[i];
        qreal thickness = -1;
        if (t[i] != 0) {
            if (isSubviewCollapsed(v)) setSubview(v, false);
            thickness = int(i) == lastExpanded ? std::max<qreal>(0, majorSize() - coord - trailing) : t[i];
        } else if (!isSubviewCollapsed(v)) {
            thickness = 0;
        }
        if (thickness >= 0) {
            setFrameOf(v, spanRect(coord, thickness));
            coord += thickness;
        }
        if (i + 1 < n) coord += d;
    }
}

void NQSplitView::postWillResize() {
    // The signal goes out first and then the delegate callback; postDidResize keeps the same
    // order.
    emit willResizeSubviews();
    if (nqDelegate && nqDelegate->splitViewWillResizeSubviews) nqDelegate->splitViewWillResizeSubviews(this);
}

void NQSplitView::postDidResize() {
    emit didResizeSubviews();
    if (nqDelegate && nqDelegate->splitViewDidResizeSubviews) nqDelegate->splitViewDidResizeSubviews(this);
    // Every layout and every drag step writes the position to defaults when a name is set.
    if (!nqPositionAutosaveName.isEmpty()) savePositionUsingName(nqPositionAutosaveName);
}

void NQSplitView::resizeSubviewsWithOldSize(const QSizeF& oldSize) {
    // A nested call during a layout, for example from a delegate that resizes the view, returns at
    // once.
    if (m_layingOut) return;
    m_layingOut = true;
    postWillResize();
    if (nqDelegate && nqDelegate->resizeSubviewsWithOldSize) nqDelegate->resizeSubviewsWithOldSize(this, oldSize);
    else adjustSubviews();
    // Dividers are rebuilt from the new frames, and collapsed subviews are parked afterwards so
    // that any frame a delegate gave them does not leave them on screen.
    nqRecalculateDividerRects();
    nqMoveCollapsedSubviewsOffScreen();
    postDidResize();
    m_layingOut = false;
}

void NQSplitView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    resizeSubviewsWithOldSize(QSizeF(event->oldSize()));
}

void NQSplitView::drawDividerInRect(Canvas& c, const QRectF& r) {
    // A plain bar with a small dimple in its middle.
    c.rectFill(r, Colors::white(0.85));
    const QPointF m = r.center();
    // paintEvent saves and restores the painter around each divider, so this hint and brush do not
    // carry over to the next one.
    c.painter().setRenderHint(QPainter::Antialiasing);
    c.painter().setBrush(Colors::white(0.55));
    c.painter().setPen(Qt::NoPen);
    c.painter().drawEllipse(c.map(m), 2.0, 2.0);
}

void NQSplitView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas c(p, this, true);
    for (const QRectF& r : nqDividerRects) {
        p.save();
        drawDividerInRect(c, r);
        p.restore();
    }
}

void NQSplitView::updateCursor(const QPointF& p) {
    if (dividerAtMajorCoordinate(major(p)) < 0) {
        unsetCursor();
        return;
    }
    // Built once, at the first hover over a divider; vertical splits use the side-to-side cursor.
    static const QCursor vertical =
        resizeCursor("NSTruthHorizontalResizeCursor", "NSTruthHResizeCursor", Qt::SplitHCursor);
    static const QCursor horizontal = resizeCursor("NSTruthVerticalResizeCursor", "NSTruthVResizeCursor", Qt::SplitVCursor);
    setCursor(nqIsVertical ? vertical : horizontal);
}

void NQSplitView::mouseDoubleClickEvent(QMouseEvent* event) {
    const int divider = dividerAtMajorCoordinate(major(event->position()));
    // A divider double-click goes to the delegate only if it handles it. Otherwise the event is
    // treated as a press, so a double-click can still start a drag.
    if (divider >= 0 && nqDelegate && nqDelegate->didDoubleClickInDivider) {
        nqDelegate->didDoubleClickInDivider(this, divider);
        return;
    }
    mousePressEvent(event);
}

// Sets the drag range. `start` is the leading subview's origin, or the divider's origin if that
// subview is collapsed. `end` is the trailing subview's far edge. `limit` is the furthest origin
// the divider can take. Delegate bounds are clamped into [start, limit], and they reset if they
// cross. For example, start 0, limit 400, min 100 and max 300 give collapse thresholds 50 and 350.
void NQSplitView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const qreal click = major(event->position());
    const int divider = dividerAtMajorCoordinate(click);
    if (divider < 0 || size_t(divider) + 1 >= m_subviews.size()) return;
    const qreal d = dividerThickness();
    const qreal dividerOrigin = nqIsVertical ? nqDividerRects[size_t(divider)].x() : nqDividerRects[size_t(divider)].y();
    Drag g;
    g.divider = divider;
    g.a = m_subviews[size_t(divider)];
    g.b = m_subviews[size_t(divider) + 1];
    g.start = isSubviewCollapsed(g.a) ? dividerOrigin : majorOrigin(g.a);
    g.end = isSubviewCollapsed(g.b) ? dividerOrigin + d : majorOrigin(g.b) + majorLength(g.b);
    g.limit = g.end - d;
    g.min = g.start;
    g.max = g.limit;
    if (nqDelegate && nqDelegate->constrainMinCoordinate) g.min = nqDelegate->constrainMinCoordinate(this, g.start, divider);
    if (nqDelegate && nqDelegate->constrainMaxCoordinate) g.max = nqDelegate->constrainMaxCoordinate(this, g.limit, divider);
    g.min = std::max(g.start, g.min);
    g.max = std::min(g.limit, g.max);
    if (g.max < g.min) {
        g.min = g.start;
        g.max = g.limit;
    }
    if (nqDelegate && nqDelegate->canCollapseSubview) {
        g.aCanCollapse = nqDelegate->canCollapseSubview(this, g.a);
        g.bCanCollapse = nqDelegate->canCollapseSubview(this, g.b);
    }
    g.aThreshold = g.start + (g.min - g.start) / 2;
    g.bThreshold = g.limit - (g.limit - g.max) / 2;
    // The offset between the click and the divider's origin keeps the divider from jumping to the
    // pointer.
    g.grab = dividerOrigin - click;
    m_drag = g;
    // Applying the drag at once makes the press itself obey the bounds and collapse rules.
    dragTo(click);
}

void NQSplitView::mouseMoveEvent(QMouseEvent* event) {
    // With no drag in progress, moves only update the cursor.
    if (!m_drag) return updateCursor(event->position());
    dragTo(major(event->position()));
}

void NQSplitView::mouseReleaseEvent(QMouseEvent*) {
    if (!m_drag) return;
    const int divider = m_drag->divider;
    // The drag is cleared before the callback, so the delegate sees no drag in progress.
    m_drag.reset();
    if (nqDelegate && nqDelegate->didFinishDragInDivider) nqDelegate->didFinishDragInDivider(this, divider);
}

void NQSplitView::dragTo(qreal coord) {
    Drag& g = *m_drag;
    qreal position = coord + g.grab;
    // The delegate's proposal is applied first; the bounds and collapse rules below still override
    // it.
    if (nqDelegate && nqDelegate->constrainSplitPosition)
        position = nqDelegate->constrainSplitPosition(this, position, g.divider);
    // With no room between the two subviews, each collapses if it may and otherwise expands.
    if (g.start == g.limit) {
        setSubview(g.a, g.aCanCollapse);
        setSubview(g.b, g.bCanCollapse);
        position = g.start;
    } else if (g.aCanCollapse && position < g.aThreshold) {
        // Expanding b before collapsing a sets the order in which the two signals are sent.
        setSubview(g.b, false);
        setSubview(g.a, true);
        position = g.start;
    } else if (position < g.min) {
        setSubview(g.a, false);
        setSubview(g.b, false);
        position = g.min;
    } else if (position >= g.max) {
        if (g.bCanCollapse && position >= g.bThreshold) {
            setSubview(g.a, false);
            setSubview(g.b, true);
            position = g.limit;
        } else {
            setSubview(g.a, false);
            setSubview(g.b, false);
            position = g.max;
        }
    } else {
        setSubview(g.a, false);
        setSubview(g.b, false);
    }
    // A step to the same position sends no resize notifications and does not save.
    if (position == g.last) return;
    postWillResize();
    nqPutDivider(g.divider, position);
    const qreal d = dividerThickness();
    auto place = [&](QWidget* v, qreal from, qreal to) {
        if (isSubviewCollapsed(v)) {
            const QRectF f = frameOf(v);
            setFrameOf(v, QRectF(kOffScreen, kOffScreen, f.width(), f.height()));
        } else {
            setFrameOf(v, spanRect(from, std::max<qreal>(0, to - from)));
        }
    };
    // Only the two neighbours of the divider change; every other subview keeps its frame.
    place(g.a, g.start, position);
    place(g.b, position + d, g.end);
    postDidResize();
    g.last = position;
}

// ---- Autosave -------------------------------------------------------------------

QString NQSplitView::nqDefaultsKeyForName(const QString& name) {
    // Defaults keys are this prefix followed by the name.
    return QStringLiteral("NQSplitView Position ") + name;
}

// Returns false only when another split view holds the name and its window is visible. An empty
// name is treated as null and only releases the current name. Setting the same name again returns
// true without reloading. A holder whose window is hidden loses the name, and its registry entry
// is overwritten below.
bool NQSplitView::setPositionAutosaveName(const QString& rawName) {
    const QString name = rawName.isEmpty() ? QString() : rawName;
    auto& names = inUsePositionNames();
    if (name == nqPositionAutosaveName && !name.isNull()) return true;
    if (!name.isNull()) {
        auto it = names.find(name);
        if (it != names.end() && it->second && it->second != this) {
            NQSplitView* holder = it->second;
            // A split view whose window was closed gives its name up to the new one.
            const bool holderLive = holder->window() && holder->window()->isVisible();
            if (holderLive) return false;
            holder->nqPositionAutosaveName.clear();
        }
    }
    if (!nqPositionAutosaveName.isNull()) {
        auto it = names.find(nqPositionAutosaveName);
        // The old entry is removed only if it points to this view, so a name already taken over by
        // another view stays with it.
        if (it != names.end() && it->second == this) names.erase(it);
    }
    nqPositionAutosaveName = name;
    if (name.isNull()) return true;
    // The name is already set, so the relayout that follows writes the loaded position straight
    // back to defaults.
    setPositionUsingName(name);
    names[name] = this;
    return true;
}

Value NQSplitView::plistObjectWithSavedPosition() const {
    // Stores version 2, each subview's frame string and collapsed flag in subview order, and the
    // orientation.
    Value dict = Value::dict();
    dict.set(QStringLiteral("version"), Value(2));
    Value list = Value::array();
    for (QWidget* v : m_subviews) {
        Value entry = Value::dict();
        entry.set(QStringLiteral("frame"), Value(stringFromRect(frameOf(v))));
        entry.set(QStringLiteral("collapsed"), Value(isSubviewCollapsed(v)));
        list.append(entry);
    }
    dict.set(QStringLiteral("subviews"), list);
    dict.set(QStringLiteral("isVertical"), Value(nqIsVertical));
    return dict;
}

void NQSplitView::setPositionFromPlistObject(const Value& object) {
    // Entries are matched to subviews by position, and extra entries on either side are ignored.
    if (object.isDict() && object.value(QStringLiteral("version")).toInt() == 2) {
        const Value list = object.value(QStringLiteral("subviews"));
        const size_t count = list.isArray() ? std::min(size_t(list.count()), m_subviews.size()) : 0;
        // Stored values come from a file: a frame that is not finite or not within
        // reason is not trusted; sizes are kept to the split view's own extent.
        const qreal bound = std::max<qreal>(std::max(width(), height()), 1.0) * 4 + 100000;
        for (size_t i = 0; i < count; ++i) {
            const Value entry = list.at(i);
            if (!entry.isDict()) continue;
            const auto r = rectFromString(entry.value(QStringLiteral("frame")).toString());
            QWidget* v = m_subviews[i];
            if (r && std::isfinite(r->x()) && std::isfinite(r->y()) && std::isfinite(r->width()) &&
                std::isfinite(r->height())) {
                const QRectF clamped(std::clamp(r->x(), -bound, bound), std::clamp(r->y(), -bound, bound),
                                     std::clamp(r->width(), 0.0, majorSize() > 0 ? std::max(majorSize(), minorSize()) : bound),
                                     std::clamp(r->height(), 0.0, majorSize() > 0 ? std::max(majorSize(), minorSize()) : bound));
                setFrameOf(v, clamped);
            }
            // The collapsed flag is applied even when the frame was rejected.
            setSubview(v, entry.value(QStringLiteral("collapsed")).toBool());
        }
        const Value vertical = object.value(QStringLiteral("isVertical"));
        if (vertical.isBool()) nqIsVertical = vertical.toBool();
    }
    // Runs even for an unrecognised object, so the stored frames are refit to the current size.
    resizeSubviewsWithOldSize(QSizeF(size()));
}

void NQSplitView::savePositionUsingName(const QString& name) {
    // An empty name writes nothing.
    if (name.isEmpty()) return;
    UserDefaults::standard().setObject(nqDefaultsKeyForName(name), plistObjectWithSavedPosition());
}

bool NQSplitView::setPositionUsingName(const QString& name) {
    const Value saved = UserDefaults::standard().objectForKey(nqDefaultsKeyForName(name));
    // Returns false when nothing is stored; true means the stored object was applied.
    if (saved.isNull()) return false;
    setPositionFromPlistObject(saved);
    return true;
}

void NQSplitView::removePositionUsingName(const QString& name) {
    // Only the stored entry is removed; the in-use registry is unchanged.
    UserDefaults::standard().removeObjectForKey(nqDefaultsKeyForName(name));
}

// ---- ZTListSplitView ------------------------------------------------------------

ZTListSplitView::ZTListSplitView(QWidget* parent)
    : NQSplitView(parent), grip(NamedImage::image(QStringLiteral("splitview_vert_div"))) {
    // The view is its own delegate: layout goes to resizeListSubviews and no subview can collapse.
    m_self.resizeSubviewsWithOldSize = [this](NQSplitView*, const QSizeF& old) { resizeListSubviews(old); };
    m_self.canCollapseSubview = [](NQSplitView*, QWidget*) { return false; };
    // Keeps the divider at least 60 points past the upper pane's start.
    m_self.constrainMinCoordinate = [](NQSplitView*, qreal proposed, int) { return proposed + 60; };
    // Keeps the lower pane at least 210 points tall, because it runs from the divider's far side
    // to `end`.
    m_self.constrainMaxCoordinate = [](NQSplitView*, qreal proposed, int) { return proposed - 210; };
    setDelegate(&m_self);
    setVertical(false);
}

// Keeps the heights of the lower panes, scaling them down when they do not fit above a 90-point
// reserve; the top pane takes whatever remains. For example, with H 600, thickness 1 and lower
// panes of 300 and 250: room is 508 and the scale is about 0.9236. The panes become 230 (370..600)
// and 277 (92..369), and the top pane gets 91.
void ZTListSplitView::resizeListSubviews(const QSizeF&) {
    const auto& views = subviews();
    const size_t n = views.size();
    if (n == 0) return;
    const qreal W = width(), H = height(), d = dividerThickness();
    qreal used = 0;
    for (size_t i = 1; i < n; ++i)
        if (!isSubviewCollapsed(views[i])) used += frameOf(views[i]).height();
    const qreal room = H - 90 - qreal(n - 1) * d;
    // If room is negative the scale is 0, and the lower panes shrink to zero height.
    const qreal scale = used <= room ? 1.0 : room >= 0 ? room / used : 0.0;
    qreal y = H;
    // Walks upward from the bottom; with a single subview the loop does not run.
    for (size_t i = n - 1; i >= 1; --i) {
        QWidget* v = views[i];
        if (!isSubviewCollapsed(v)) {
            const qreal h = std::floor(frameOf(v).height() * scale);
            setFrameOf(v, QRectF(0, y - h, W, h));
            y -= h;
        }
        y -= d;
    }
    setFrameOf(views[0], QRectF(0, 0, W, std::max<qreal>(0, y)));
}

void ZTListSplitView::drawDividerInRect(Canvas& c, const QRectF& r) {
    const QSizeF g = grip.size();
    const QPointF at = isVertical() ? QPointF(r.x(), r.y() + r.height() / 2 - g.height() / 2 - 2.5)
                                    : QPointF(r.x() + r.width() / 2 - g.width() / 2, r.y() + 8 - 2.5);
    // Only the grip is drawn, with no bar fill. It is centred across the divider and uses
    // source-atop compositing, so it shows only over pixels that are already painted.
    c.drawImage(grip, QRectF(at, g), QRectF(), CompositeOp::SourceAtop);
}
