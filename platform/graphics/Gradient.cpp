/*
 * Builds Qt linear gradients from a sorted list of colour stops. It fills rectangles or paths with
 * them, or samples a colour at a location. The constructors fix the stops once. brush() turns an
 * angle and a view rectangle into end points in painter coordinates through the Canvas, and both
 * draw methods go through it, doing nothing when there are no stops. colorAt mixes the two
 * neighbouring stops linearly in RGBA.
 */
#include "platform/graphics/Gradient.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Gradient::Gradient(const QColor& start, const QColor& end) : m_stops{{0.0, start}, {1.0, end}} {}

Gradient::Gradient(const std::vector<QColor>& colors, const std::vector<qreal>& locations) {
    const size_t n = colors.size();
    // Any mismatch in counts, not only an empty list, spreads the colours evenly: three colours
    // get 0, 0.5 and 1.
    const bool even = locations.size() != n;
    for (size_t i = 0; i < n; ++i) {
        const qreal at = even ? (n > 1 ? qreal(i) / qreal(n - 1) : 0.0) : std::clamp(locations[i], 0.0, 1.0);
        m_stops.append({at, colors[i]});
    }
    // Stable, so stops at one location keep their given order and make a hard edge there.
    std::stable_sort(m_stops.begin(), m_stops.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
}

QLinearGradient Gradient::brush(const Canvas& canvas, const QRectF& rect, qreal angle) const {
    const QRectF r = rect.normalized();
    const qreal radians = angle * std::numbers::pi / 180.0;
    const QPointF direction(std::cos(radians), std::sin(radians));
    // Half the length of the rectangle projected on the gradient line: the corners
    // farthest back and forward get exactly the first and last colours.
    const qreal half = (std::abs(r.width() * direction.x()) + std::abs(r.height() * direction.y())) / 2.0;
    const QPointF start = r.center() - direction * half;
    const QPointF end = r.center() + direction * half;
    QLinearGradient g(canvas.map(start), canvas.map(end));
    g.setStops(m_stops);
    // Pad spread keeps the end colours beyond the end points.
    g.setSpread(QGradient::PadSpread);
    return g;
}

void Gradient::drawInRect(Canvas& canvas, const QRectF& rect, qreal angle) const {
    if (m_stops.isEmpty()) return;
    canvas.painter().fillRect(canvas.map(rect), brush(canvas, rect, angle));
}

void Gradient::drawInPath(Canvas& canvas, const QPainterPath& path, qreal angle) const {
    if (m_stops.isEmpty()) return;
    canvas.fillPath(path, QBrush(brush(canvas, path.boundingRect(), angle)));
}

QColor Gradient::colorAt(qreal location) const {
    if (m_stops.isEmpty()) return QColor();
    if (location <= m_stops.first().first) return m_stops.first().second;
    if (location >= m_stops.last().first) return m_stops.last().second;
    for (int i = 1; i < m_stops.size(); ++i) {
        const QGradientStop& a = m_stops[i - 1];
        const QGradientStop& b = m_stops[i];
        if (location > b.first) continue;
        const qreal span = b.first - a.first;
        // A zero span (two stops at one location) takes the later colour.
        const qreal t = span > 0 ? (location - a.first) / span : 1.0;
        auto mix = [t](float x, float y) { return float(x + (y - x) * t); };
        return QColor::fromRgbF(mix(a.second.redF(), b.second.redF()), mix(a.second.greenF(), b.second.greenF()),
                                mix(a.second.blueF(), b.second.blueF()), mix(a.second.alphaF(), b.second.alphaF()));
    }
    return m_stops.last().second;
}
