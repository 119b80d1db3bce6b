#include "platform/graphics/Canvas.h"

#include "platform/graphics/Blur.h"
#include "platform/graphics/NamedImage.h"

#include <QImage>
#include <QPaintDevice>
#include <QPointer>
#include <QApplication>
#include <QWidget>

#include <cmath>

QPainter::CompositionMode toCompositionMode(CompositeOp op) {
    switch (op) {
    case CompositeOp::Clear: return QPainter::CompositionMode_Clear;
    case CompositeOp::Copy: return QPainter::CompositionMode_Source;
    case CompositeOp::SourceOver: return QPainter::CompositionMode_SourceOver;
    case CompositeOp::SourceIn: return QPainter::CompositionMode_SourceIn;
    case CompositeOp::SourceOut: return QPainter::CompositionMode_SourceOut;
    case CompositeOp::SourceAtop: return QPainter::CompositionMode_SourceAtop;
    case CompositeOp::DestinationOver: return QPainter::CompositionMode_DestinationOver;
    case CompositeOp::DestinationIn: return QPainter::CompositionMode_DestinationIn;
    case CompositeOp::DestinationOut: return QPainter::CompositionMode_DestinationOut;
    case CompositeOp::DestinationAtop: return QPainter::CompositionMode_DestinationAtop;
    case CompositeOp::XOR: return QPainter::CompositionMode_Xor;
    // Qt has no "plus darker" (D + S - 1); darken is the nearest of its modes.
    case CompositeOp::PlusDarker: return QPainter::CompositionMode_Darken;
    // Highlight has long been drawn as plain source-over.
    case CompositeOp::Highlight: return QPainter::CompositionMode_SourceOver;
    case CompositeOp::PlusLighter: return QPainter::CompositionMode_Plus;
    }
    return QPainter::CompositionMode_SourceOver;
}

Canvas::Canvas(QPainter& painter, const QSizeF& size, bool flipped) : m_painter(painter), m_size(size), m_flipped(flipped) {
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
}

Canvas::Canvas(QPainter& painter, const QWidget* view, bool flipped) : Canvas(painter, QSizeF(view->size()), flipped) {}

QPointF Canvas::map(const QPointF& p) const {
    return m_flipped ? p : QPointF(p.x(), m_size.height() - p.y());
}

QRectF Canvas::map(const QRectF& r) const {
    const QRectF n = r.normalized();
    if (m_flipped) return n;
    return QRectF(n.x(), m_size.height() - n.y() - n.height(), n.width(), n.height());
}

QTransform Canvas::transform() const {
    return m_flipped ? QTransform() : QTransform(1, 0, 0, -1, 0, m_size.height());
}

QPainterPath Canvas::map(const QPainterPath& path) const {
    return m_flipped ? path : transform().map(path);
}

void Canvas::rectFill(const QRectF& r, const QColor& color, CompositeOp op) {
    m_painter.save();
    m_painter.setCompositionMode(toCompositionMode(op));
    m_painter.fillRect(map(r), color);
    m_painter.restore();
}

void Canvas::frameRect(const QRectF& r, const QColor& color, qreal width, CompositeOp op) {
    const QRectF n = r.normalized();
    const qreal w = std::min(width, std::min(n.width(), n.height()) / 2);
    rectFill(QRectF(n.x(), n.y(), n.width(), w), color, op);
    rectFill(QRectF(n.x(), n.bottom() - w, n.width(), w), color, op);
    rectFill(QRectF(n.x(), n.y() + w, w, n.height() - 2 * w), color, op);
    rectFill(QRectF(n.right() - w, n.y() + w, w, n.height() - 2 * w), color, op);
}

void Canvas::fillPath(const QPainterPath& path, const QColor& color) {
    m_painter.fillPath(map(path), color);
}

void Canvas::fillPath(const QPainterPath& path, const QBrush& painterBrush) {
    m_painter.fillPath(map(path), painterBrush);
}

void Canvas::strokePath(const QPainterPath& path, const QColor& color, qreal lineWidth) {
    m_painter.strokePath(map(path), QPen(color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

void Canvas::drawImage(const Image& image, const QRectF& target, const QRectF& source, CompositeOp op, qreal fraction) {
    if (image.isNull() || target.isEmpty()) return;
    QRectF from;
    if (!source.isEmpty()) {
        // Image coordinates, like view coordinates, start at the bottom left.
        const QRectF s = source.normalized();
        from = QRectF(s.x(), image.size().height() - s.y() - s.height(), s.width(), s.height());
    }
    m_painter.save();
    m_painter.setOpacity(m_painter.opacity() * fraction);
    m_painter.setCompositionMode(toCompositionMode(op));
    image.draw(m_painter, map(target), from);
    m_painter.restore();
}

void Canvas::drawImage(const Image& image, const QPointF& origin, CompositeOp op, qreal fraction) {
    drawImage(image, QRectF(origin, image.size()), QRectF(), op, fraction);
}

void Canvas::drawThreeSlice(const QRectF& rect, const Image& first, const Image& middle, const Image& last,
                            Qt::Orientation orientation, CompositeOp op, qreal fraction) {
    const QRectF r = rect.normalized();
    if (orientation == Qt::Horizontal) {
        const qreal lw = first.size().width(), rw = last.size().width();
        drawImage(first, QRectF(r.x(), r.y(), lw, first.size().height()), QRectF(), op, fraction);
        drawImage(middle, QRectF(r.x() + lw, r.y(), r.width() - lw - rw, middle.size().height()), QRectF(), op, fraction);
        drawImage(last, QRectF(r.right() - rw, r.y(), rw, last.size().height()), QRectF(), op, fraction);
        return;
    }
    // Vertically the first image is the top one as seen on screen, which is the
    // largest y unless the view is flipped.
    const qreal th = first.size().height(), bh = last.size().height();
    const qreal mh = r.height() - th - bh;
    const qreal topY = m_flipped ? r.y() : r.bottom() - th;
    const qreal middleY = m_flipped ? r.y() + th : r.y() + bh;
    const qreal bottomY = m_flipped ? r.bottom() - bh : r.y();
    drawImage(first, QRectF(r.x(), topY, first.size().width(), th), QRectF(), op, fraction);
    drawImage(middle, QRectF(r.x(), middleY, middle.size().width(), mh), QRectF(), op, fraction);
    drawImage(last, QRectF(r.x(), bottomY, last.size().width(), bh), QRectF(), op, fraction);
}

void Canvas::drawWithShadow(const Shadow& shadow, const QRectF& area, const std::function<void(Canvas&)>& draw) {
    const QRectF drawn = area.isEmpty() ? QRectF(QPointF(0, 0), m_size) : map(area);
    // Room for antialiased edges and for the blur to fade out on every side.
    const int margin = int(std::ceil(shadow.blurRadius * 1.5)) + 2;
    const QRect layerRect = drawn.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    if (layerRect.isEmpty()) return;
    const qreal dpr = m_painter.device() ? m_painter.device()->devicePixelRatioF() : 1.0;

    QImage layer(layerRect.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.translate(-layerRect.topLeft());
        Canvas layerCanvas(lp, m_size, m_flipped);
        layerCanvas.painter().setFont(m_painter.font());
        draw(layerCanvas);
    }

    QImage silhouette = layer;
    {
        QPainter sp(&silhouette);
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.fillRect(QRectF(0, 0, layerRect.width(), layerRect.height()), shadow.color);
    }
    Blur::gaussian(silhouette, shadow.blurRadius * dpr);

    // Shadow offsets point up for positive y whatever the view's flipping.
    const QPointF offset(shadow.offset.width(), -shadow.offset.height());
    m_painter.drawImage(QPointF(layerRect.topLeft()) + offset, silhouette);
    m_painter.drawImage(QPointF(layerRect.topLeft()), layer);
}

void Canvas::clip(const QRectF& r) {
    m_painter.setClipRect(map(r), Qt::IntersectClip);
}

void Canvas::clip(const QPainterPath& path) {
    m_painter.setClipPath(map(path), Qt::IntersectClip);
}

namespace {
// Qt tells a window, not its children, that it became active or inactive, and repaints a
// child only when its palette differs between the two states. What draws by the key state
// would keep its old look (an enabled button drawn as in a background window): everything
// in the window is redrawn on each change instead.
class KeyStateRedraw : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* event) override {
        if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) &&
            object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (widget->isWindow()) {
                widget->update();
                // Each one: a part of the window with a native window of its own is not
                // repainted by the window's update.
                for (QWidget* child : widget->findChildren<QWidget*>())
                    if (child->isVisible() && !child->isWindow()) child->update();
            }
        }
        return false;
    }
};

// Installed by the first drawing that asks for the key state.
void redrawOnKeyStateChanges() {
    static QPointer<KeyStateRedraw> filter;
    if (filter || !qApp) return;
    filter = new KeyStateRedraw(qApp);
    qApp->installEventFilter(filter);
}
}  // namespace

bool isInKeyWindow(const QWidget* view) {
    redrawOnKeyStateChanges();
    if (!view || !view->window()) return false;
    const QWidget* window = view->window();
    // A window taking a picture of its content for an animation asks for the active look.
    if (window->isActiveWindow() || window->property(kDrawsAsKeyWindowProperty).toBool()) return true;
    // A borderless modal panel or a pop-over that the window manager did not activate is
    // still where the user works: the modal window itself, or a window over the active one.
    if (window == QApplication::activeModalWidget()) return true;
    const QWidget* active = QApplication::activeWindow();
    if (!active) return false;
    for (const QWidget* w = window->parentWidget(); w; w = w->parentWidget())
        if (w->window() == active) return true;
    return false;
}
