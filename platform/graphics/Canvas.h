#pragma once
// Drawing in the coordinates of the custom-drawn views: the origin is at the bottom
// left and y grows upwards, unless the view is flipped (origin top left, y down).
// A Canvas wraps the QPainter of a paint event and converts every rectangle, point
// and path on the way in, so drawing code can use the numbers of its design as they
// stand. Images and text are placed through the converted rectangles, never through
// a mirrored painter, so they always stay upright.
#include "platform/TextStyle.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <functional>

class Image;
class QWidget;
struct TextAttributes;

// Compositing operations, numbered the way the drawing code numbers them
// (2 source-over, 5 source-atop, ...).
enum class CompositeOp {
    Clear = 0,
    Copy = 1,
    SourceOver = 2,
    SourceIn = 3,
    SourceOut = 4,
    SourceAtop = 5,
    DestinationOver = 6,
    DestinationIn = 7,
    DestinationOut = 8,
    DestinationAtop = 9,
    XOR = 10,
    PlusDarker = 11,
    Highlight = 12,
    PlusLighter = 13,
};
QPainter::CompositionMode toCompositionMode(CompositeOp op);

class Canvas {
public:
    // `size` is the view's size; the painter paints the view with its origin at the
    // top left, as QWidget::paintEvent does.
    Canvas(QPainter& painter, const QSizeF& size, bool flipped);
    Canvas(QPainter& painter, const QWidget* view, bool flipped);

    QPainter& painter() const { return m_painter; }
    QSizeF size() const { return m_size; }
    bool isFlipped() const { return m_flipped; }
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_size); }

    // From the view's coordinates to the painter's, and back (the mapping is its own
    // inverse). Rectangles keep a positive size.
    QPointF map(const QPointF& p) const;
    QRectF map(const QRectF& r) const;
    QPainterPath map(const QPainterPath& path) const;
    QTransform transform() const;

    // Fills the rectangle with the colour replacing what is there (as the platform's
    // rectangle fill does: a translucent colour leaves a translucent hole).
    void rectFill(const QRectF& r, const QColor& color, CompositeOp op = CompositeOp::Copy);
    // Fills the rectangle, blending over what is there.
    void fillRect(const QRectF& r, const QColor& color) { rectFill(r, color, CompositeOp::SourceOver); }
    // A frame of `width` drawn inside the rectangle's edges.
    void frameRect(const QRectF& r, const QColor& color, qreal width = 1.0, CompositeOp op = CompositeOp::Copy);
    void fillPath(const QPainterPath& path, const QColor& color);
    void fillPath(const QPainterPath& path, const QBrush& painterBrush);
    // Strokes centred on the path, butt caps and mitred joins.
    void strokePath(const QPainterPath& path, const QColor& color, qreal lineWidth = 1.0);

    // Images: `source` is a part of the image in its own coordinates (origin bottom
    // left); an empty source means the whole image. `fraction` is the opacity.
    void drawImage(const Image& image, const QRectF& target, const QRectF& source = QRectF(),
                   CompositeOp op = CompositeOp::SourceOver, qreal fraction = 1.0);
    // At the image's own size with its bottom-left corner at `origin` (top-left in a
    // flipped view).
    void drawImage(const Image& image, const QPointF& origin, CompositeOp op = CompositeOp::SourceOver,
                   qreal fraction = 1.0);

    // Three slices: the two caps at their own size at either end of `rect`, the
    // middle stretched along the rest at its own thickness. Horizontal: left, middle,
    // right along the rectangle's bottom edge (its top edge in a flipped view).
    // Vertical: top, middle, bottom (as seen on screen) along its left edge.
    void drawThreeSlice(const QRectF& rect, const Image& first, const Image& middle, const Image& last,
                        Qt::Orientation orientation = Qt::Horizontal, CompositeOp op = CompositeOp::SourceOver,
                        qreal fraction = 1.0);

    // One line of text whose line box starts at `point`: its bottom-left corner in an
    // unflipped view, its top-left corner in a flipped one. No width limit.
    void drawText(const QString& text, const QPointF& point, const TextAttributes& attributes);
    // Text laid out inside `rect` from its top edge, wrapped or truncated as the
    // attributes say, aligned horizontally within the rectangle.
    void drawText(const QString& text, const QRectF& rect, const TextAttributes& attributes);

    // Runs `draw` into an offscreen layer and composites its blurred, tinted
    // silhouette below it: a shadow for anything. The shadow's offset has y upwards
    // whatever the view's flipping ((0, -1) always falls below the drawing); its
    // blur radius is the distance over which it fades out. `area` (view coordinates) bounds
    // what `draw` paints; an empty area means the whole view.
    void drawWithShadow(const Shadow& shadow, const QRectF& area, const std::function<void(Canvas&)>& draw);

    void clip(const QRectF& r);
    void clip(const QPainterPath& path);

private:
    QPainter& m_painter;
    QSizeF m_size;
    bool m_flipped;
};

// Whether the view's window is the active one; inactive windows draw dimmed.
bool isInKeyWindow(const QWidget* view);
// A window with this property set true counts as the active one while it is set.
inline constexpr char kDrawsAsKeyWindowProperty[] = "drawsAsKeyWindow";
