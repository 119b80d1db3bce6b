#include "platform/graphics/Paths.h"

#include <algorithm>

QPainterPath Paths::rect(const QRectF& r) {
    QPainterPath p;
    p.addRect(r.normalized());
    return p;
}

QPainterPath Paths::roundedRect(const QRectF& r, qreal xRadius, qreal yRadius) {
    const QRectF n = r.normalized();
    QPainterPath p;
    p.addRoundedRect(n, std::clamp(xRadius, 0.0, n.width() / 2), std::clamp(yRadius, 0.0, n.height() / 2));
    return p;
}

QPainterPath Paths::roundedRect(const QRectF& r, qreal radius, int corners) {
    const QRectF n = r.normalized();
    const qreal rad = std::clamp(radius, 0.0, std::min(n.width(), n.height()) / 2);
    if (rad <= 0 || (corners & AllCorners) == 0) return rect(n);
    const qreal d = 2 * rad;
    const qreal x0 = n.left(), x1 = n.right(), y0 = n.top(), y1 = n.bottom();
    // Walk the outline from the middle of the MinY edge through MaxX, MaxY and MinX.
    // QPainterPath measures arc angles with y pointing down: 90 is the MinY side.
    QPainterPath p;
    p.moveTo((x0 + x1) / 2, y0);
    if (corners & MaxXMinY) p.arcTo(QRectF(x1 - d, y0, d, d), 90, -90);
    else p.lineTo(x1, y0);
    if (corners & MaxXMaxY) p.arcTo(QRectF(x1 - d, y1 - d, d, d), 0, -90);
    else p.lineTo(x1, y1);
    if (corners & MinXMaxY) p.arcTo(QRectF(x0, y1 - d, d, d), 270, -90);
    else p.lineTo(x0, y1);
    if (corners & MinXMinY) p.arcTo(QRectF(x0, y0, d, d), 180, -90);
    else p.lineTo(x0, y0);
    p.closeSubpath();
    return p;
}
