/*
 * Lays out and draws the layout views. Each placeSubviews override is the SubviewArranging hook
 * that places, shows or hides subviews; the draw overrides paint each view's surface. The
 * containers give only their front-most subview their content frame. The tool strip installs an
 * event filter on its current superview, so that a resize of the superview re-arranges the strip
 * as well as its own parent changes do.
 */
#include "views/ZTLayoutViews.h"

#include "platform/graphics/BezierPathAdditions.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTImageView.h"
#include "views/ZTScaleImageView.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

using namespace Colors;

// ---- Bordered containers ------------------------------------------------------

void ZTContainerView::placeSubviews() {
    // Only the last (front-most) subview is fitted; the ones behind it keep their frames.
    // widgetRect turns the drawing-space frame into widget geometry for this view's flipping and
    // height.
    const QList<QWidget*> views = subviews();
    if (views.isEmpty()) return;
    views.last()->setGeometry(widgetRect(contentFrame(), isFlipped(), height()));
}

// Inside the bottom line and both side lines (the top is open).
QRectF ZTBorderView::contentFrame() const { return QRectF(1, 0, width() - 2, height() - 1); }
// Insets of 3 at the sides and 2 at each end: a 100 × 50 view gives (3, 2, 94, 46).
QRectF ZTContentBackground::contentFrame() const { return QRectF(3, 2, width() - 6, height() - 4); }
QRectF ZTItemContentView::contentFrame() const { return QRectF(1, 1, width() - 2, height() - 1); }
// One point in from all four sides: a 100 × 50 view gives (1, 1, 98, 48).
QRectF ZTPosterView::contentFrame() const { return QRectF(1, 1, width() - 2, height() - 2); }

// ---- Workspace ----------------------------------------------------------------

ZTWorkspaceView::ZTWorkspaceView(QWidget* parent) : ZTBackgroundView(parent, false, true) {}

void ZTWorkspaceView::addSubview(QWidget* view) { addSubviewTo(this, view); }

// subviewsOf decides what counts as a subview, so the placeholder and draw agree on when the
// workspace is empty.
bool ZTWorkspaceView::showsPlaceholder() const { return subviewsOf(this).isEmpty(); }

bool ZTWorkspaceView::event(QEvent* e) {
    // The placeholder comes and goes with the subviews.
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved) update();
    return ZTBackgroundView::event(e);
}

void ZTWorkspaceView::draw(Canvas& c, const QRectF&) {
    if (!showsPlaceholder()) return;
    // Leaves 3 points free at the right and clamps at zero, so a view 2 points wide gets an empty
    // rectangle rather than a negative width.
    const QRectF r(0, 0, std::max(0, width() - 3), height());
    BezierPathAdditions::fillRoundRectInRect(c, r, 5, white(0.1));
    drawString(c, ZTLocalizedString("NothingSelected"), r);
}

void ZTWorkspaceView::drawString(Canvas& c, const QString& text, const QRectF& r) {
    if (text.isEmpty()) return;
    TextAttributes a;
    a.font = Fonts::boldSystem(16);
    a.color = device(0.82, 0.82, 0.82);
    a.lineBreak = LineBreakMode::TruncatingTail;
    a.shadow = Shadow{black(), QSizeF(2, -2), 1.0};
    const QSizeF s = textSize(text, a);
    // Vertically centred plus one point: a 100-point rectangle and a 20-point text give y = 41.
    const qreal y = r.y() + (r.height() - s.height()) / 2 + 1;
    // Centred in the rectangle's width, measured from the view's left edge; a text
    // wider than the rectangle is cut short with an ellipsis instead of running off
    // both sides.
    if (s.width() <= r.width())
        c.drawText(text, QPointF((r.width() - s.width()) / 2, y), a);
    else
        c.drawText(text, QRectF(0, y, r.width(), s.height()), a);
}

// ---- Workspace header -----------------------------------------------------------

ZTWorkspaceHeaderView::ZTWorkspaceHeaderView(QWidget* parent)
    : SubviewArranging<ZTThreeSliceBarView>("wsp_t_left", "wsp_t_middle", "wsp_t_right", FormA, true, parent) {}

// Rounded division: width 100 with 3 columns gives edges 0, 33, 67 and 100, so the widths are 33,
// 34 and 33. The 64-bit product keeps width × i from overflowing, and a negative width is treated
// as 0, which puts every edge at 0.
QList<int> ZTWorkspaceHeaderView::columnEdges(int width, int count) {
    QList<int> edges;
    if (count <= 0) return edges;
    width = std::max(0, width);
    for (int i = 0; i <= count; ++i) edges.append(int((qint64(width) * i + count / 2) / count));
    return edges;
}

void ZTWorkspaceHeaderView::placeSubviews() {
    const QList<QWidget*> views = subviews();
    // There is one more edge than there are subviews; with no subviews the list is empty and the
    // loop below never runs.
    const QList<int> edges = columnEdges(width(), int(views.size()));
    // From the front-most subview to the back-most, left to right.
    for (int i = 0; i < views.size(); ++i) {
        QWidget* v = views[views.size() - 1 - i];
        // Only x and width change; y and height stay as each subview has them.
        v->setGeometry(edges[i], v->y(), edges[i + 1] - edges[i], v->height());
    }
}

// ---- Two-form tool strip --------------------------------------------------------

ZTWSToolView::ZTWSToolView(QWidget* parent) : SubviewArranging<QWidget>(parent) { watchSuperview(); }

void ZTWSToolView::watchSuperview() {
    // Returns early when the superview has not changed, so the filter is never installed twice on
    // one widget.
    if (m_watchedSuperview == parentWidget()) return;
    // The filter moves from the old superview to the new one, so only the current superview's
    // resizes reach eventFilter.
    if (m_watchedSuperview) m_watchedSuperview->removeEventFilter(this);
    m_watchedSuperview = parentWidget();
    if (m_watchedSuperview) m_watchedSuperview->installEventFilter(this);
}

bool ZTWSToolView::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange) {
        watchSuperview();
        // A new superview means new room, so the choice of form is made again at once.
        arrangeViews();
    }
    return SubviewArranging<QWidget>::event(e);
}

bool ZTWSToolView::eventFilter(QObject* watched, QEvent* e) {
    // The event is passed on, not consumed, so the superview still handles its own resize.
    if (watched == m_watchedSuperview && e->type() == QEvent::Resize) arrangeViews();
    return SubviewArranging<QWidget>::eventFilter(watched, e);
}

void ZTWSToolView::placeSubviews() {
    const QList<QWidget*> views = subviews();
    if (views.size() != 2) return;
    QWidget* full = views[0];
    QWidget* compact = views[1];
    // A strip without a superview has nowhere to be wide in.
    const int room = parentWidget() ? parentWidget()->width() : 0;
    // A superview of 300: a strip 295 wide gives 305 > 300 and shows the compact form; a strip 290
    // wide gives exactly 300 and shows the full form. Without a superview the room is 0, so the
    // compact form always shows.
    if (width() + 10 > room) {
        full->hide();
        compact->show();
    } else {
        full->show();
        // The hidden compact form is sized to the whole strip; the full form is never moved.
        compact->setGeometry(rect());
        compact->hide();
    }
}

// ---- Auto-hiding strip ----------------------------------------------------------

ZTAutoHideView::ZTAutoHideView(QWidget* parent) : SubviewArranging<QWidget>(parent) {}

void ZTAutoHideView::placeSubviews() {
    // Strictly wider: at exactly 180 the subviews are hidden.
    const bool show = width() > 180;
    for (QWidget* v : subviews()) v->setVisible(show);
}

void ZTAutoHideView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    Canvas c(p, this, true);
    const QRectF dirty = event->rect();
    // Only the dirty rectangle is filled and framed.
    c.rectFill(dirty, rgb(1, 1, 0));
    c.frameRect(dirty, rgb(1, 0, 0));
}

// ---- Image bar hiding what reaches its end --------------------------------------

ZTPxBgView::ZTPxBgView(QWidget* parent)
    : SubviewArranging<ZTBackgroundView>(parent, false, true), mBgImage(NamedImage::image(QStringLiteral("gr_px_37"))) {}

void ZTPxBgView::draw(Canvas& c, const QRectF&) {
    if (mBgImage.isNull()) return;
    // The image is stretched to the full width at its own height, starting at y 0.
    c.drawImage(mBgImage, QRectF(0, 0, width(), mBgImage.size().height()));
}

void ZTPxBgView::placeSubviews() {
    // Judged from each subview's current frame, which is left unchanged. In a bar 200 wide, a
    // subview at x 150 that is 50 wide ends at 200, which is not < 200, so it is hidden.
    for (QWidget* v : subviews()) v->setVisible(v->x() + v->width() < width());
}

// ---- Image board ------------------------------------------------------------------

ZTImagePXBoardView::ZTImagePXBoardView(QWidget* parent) : SubviewArranging<ZTBackgroundView>(parent) {}

QRectF ZTImagePXBoardView::boardFrame() const {
    const QList<QWidget*> views = subviews();
    if (views.isEmpty()) return {};
    QWidget* first = views.first();
    if (!qobject_cast<ZTImageView*>(first) && !qobject_cast<ZTScaleImageView*>(first) &&
        !qobject_cast<ZTNoBorderImageView*>(first))
        return {};
    const qreal W = width(), H = height();
    // Starts half the leftover width in and keeps the board's full width and height: a board 400
    // wide around a subview 300 wide gives x 50 and width 400.
    return QRectF((W - first->width()) / 2, 0, W, H);
}

void ZTImagePXBoardView::draw(Canvas& c, const QRectF&) {
    const QRectF frame = boardFrame();
    // No frame when there are no subviews, or when the first one is not one of the three image
    // view classes.
    if (!frame.isEmpty()) c.frameRect(frame, black());
}
