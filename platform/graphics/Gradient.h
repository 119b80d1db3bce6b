#pragma once
// Colour gradients with the angle rule of the designs: 0 runs left to right, 90 from
// the bottom up, 270 (or -90) from the top down, measured in the view's coordinates
// (so in a flipped view 90 runs downwards). The gradient line passes through the
// centre of the filled area and is just long enough for the far corners to get the
// first and last colours. Colours before the first and after the last location
// extend to the edges.
#include "platform/graphics/Canvas.h"

#include <QColor>
#include <QGradientStops>
#include <QLinearGradient>

#include <vector>

class Gradient {
public:
    Gradient(const QColor& start, const QColor& end);
    // Locations (0 to 1) in the order of the colours; spread evenly when empty.
    Gradient(const std::vector<QColor>& colors, const std::vector<qreal>& locations = {});

    void drawInRect(Canvas& canvas, const QRectF& rect, qreal angle) const;
    void drawInPath(Canvas& canvas, const QPainterPath& path, qreal angle) const;
    // The brush for `rect` at `angle`, in the painter's coordinates.
    QLinearGradient brush(const Canvas& canvas, const QRectF& rect, qreal angle) const;
    QColor colorAt(qreal location) const;
    const QGradientStops& stops() const { return m_stops; }

private:
    QGradientStops m_stops;
};
