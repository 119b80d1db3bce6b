/*
 * Builds and paints the shapes the drawing code needs: rounded rectangles with chosen corners,
 * pills, triangles, text outlines fitted to a frame, colour ramps, gradient fills, inner shadows,
 * blurs and stamp-edged outlines. Path builders return QPainterPath values in the view's
 * coordinates, where y counts upwards. Painting functions take a Canvas, map the path to painter
 * coordinates and draw through its painter. Stamp edges sample one corner curve, place teeth along
 * it by arc length, mirror it to all four corners, and join the corners with toothed straight
 * sides whose tooth counts come from cubicBezierPathGapAdjustment.
 */
#include "platform/graphics/BezierPathAdditions.h"

#include "platform/graphics/Blur.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Paths.h"

#include <QFontMetricsF>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace BezierPathAdditions {

QPainterPath roundRectInRect(const QRectF& rect, qreal radius) {
    return roundedRect(rect, radius, AllCorners);
}

void fillRoundRectInRect(Canvas& canvas, const QRectF& rect, qreal radius, const QColor& color) {
    canvas.fillPath(roundRectInRect(rect, radius), color);
}

void strokeRoundRectInRect(Canvas& canvas, const QRectF& rect, qreal radius, const QColor& color, qreal lineWidth) {
    canvas.strokePath(roundRectInRect(rect, radius), color, lineWidth);
}

// With y counting upwards the top of a rectangle is its maximum y, so TopLeft becomes MinXMaxY and
// BottomRight becomes MaxXMinY.
QPainterPath roundedRect(const QRectF& rect, qreal radius, int corners) {
    // The drawing code counts corners as they look in an unflipped view; Paths counts
    // them by coordinates. This is the one place the two meet.
    int byCoordinates = 0;
    if (corners & TopLeft) byCoordinates |= Paths::MinXMaxY;
    if (corners & BottomLeft) byCoordinates |= Paths::MinXMinY;
    if (corners & TopRight) byCoordinates |= Paths::MaxXMaxY;
    if (corners & BottomRight) byCoordinates |= Paths::MaxXMinY;
    return Paths::roundedRect(rect, radius, byCoordinates);
}

QPainterPath roundedRectBottom(const QRectF& rect, qreal radius) {
    // A rectangle of no height, or a negative height, gives an empty path; width is not checked
    // here.
    if (rect.height() <= 0) return {};
    return roundedRect(rect, radius, BottomLeft | BottomRight);
}

QPainterPath roundedRectTop(const QRectF& rect, qreal radius) {
    if (rect.height() <= 0) return {};
    return roundedRect(rect, radius, TopLeft | TopRight);
}

// A pill whose end radius is half the height. Each half circle is two cubics whose handles are
// 0.55 of the radius long, close to the usual quarter-circle fit. The path ends with a line back
// to its start point rather than closeSubpath.
QPainterPath roundedRectangleInRect(const QRectF& rect) {
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const qreal r = h / 2, k = 0.55 * r;
    QPainterPath p;
    p.moveTo(x + r, y + h);
    p.cubicTo(x + r - k, y + h, x, y + r + k, x, y + r);
    p.cubicTo(x, y + r - k, x + r - k, y, x + r, y);
    p.lineTo(x + w - r, y);
    p.cubicTo(x + w - r + k, y, x + w, y + r - k, x + w, y + r);
    p.cubicTo(x + w, y + r + k, x + w - r + k, y + h, x + w - r, y + h);
    p.lineTo(x + r, y + h);
    return p;
}

// `edge` is the side the triangle's base lies along; the apex sits at the middle of the opposite
// side. For MinYEdge in a 10×10 rect at the origin, the corners are (0,0), (10,0) and (5,10). Any
// other value gives an empty path, and the outline is left open for a fill to close.
QPainterPath triangleInRect(const QRectF& rect, int edge) {
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    QPointF a, b, c;
    switch (edge) {
    case MinXEdge: a = {x, y}, b = {x, y + h}, c = {x + w, y + h / 2}; break;
    case MinYEdge: a = {x, y}, b = {x + w, y}, c = {x + w / 2, y + h}; break;
    case MaxXEdge: a = {x + w, y}, b = {x + w, y + h}, c = {x, y + h / 2}; break;
    case MaxYEdge: a = {x, y + h}, b = {x + w, y + h}, c = {x + w / 2, y}; break;
    default: return {};
    }
    QPainterPath p;
    p.moveTo(a);
    p.lineTo(b);
    p.lineTo(c);
    return p;
}

QPainterPath pathWithString(const QString& text, const QFont& font) {
    if (text.isEmpty()) return {};
    QPainterPath glyphs;
    glyphs.addText(QPointF(0, 0), font, text);
    // Glyphs come with y growing downwards; views count y upwards from the baseline.
    return QTransform(1, 0, 0, -1, 0, 0.5).map(glyphs);
}

// The path is measured before scaling; `bounds` and the font's line height set one uniform scale
// that fits both in the frame. With a 100×20 frame, text 50 wide and a line height of 10, s =
// min(2, 2) = 2.
QPainterPath pathWithString(const QString& text, const QFont& font, TextAlignment alignment, const QRectF& frame) {
    QPainterPath p = pathWithString(text, font);
    const QFontMetricsF metrics(font);
    const qreal lineHeight = metrics.ascent() + metrics.descent();
    const QRectF bounds = p.boundingRect();
    const qreal width = bounds.width();
    // Blank text has no outline to scale: nothing to draw.
    if (p.isEmpty() || width <= 0 || lineHeight <= 0 || frame.width() <= 0 || frame.height() <= 0) return {};
    const qreal s = std::min(frame.width() / width, frame.height() / lineHeight);
    p = QTransform::fromScale(s, s).map(p);
    // The scaled text's left edge and its lowest point, the descent below the baseline, are placed
    // on the minimum corner of `target`, the scaled line box centred in the frame. Centre
    // alignment keeps that position; Left and Right then slide the outline flush with the frame's
    // edge.
    const QPointF scaledPoint(bounds.x() * s, -metrics.descent() * s);
    const QRectF target = frame.adjusted((frame.width() - width * s) / 2, (frame.height() - lineHeight * s) / 2,
                                         -(frame.width() - width * s) / 2, -(frame.height() - lineHeight * s) / 2);
    p.translate(target.topLeft() - scaledPoint);
    if (alignment == TextAlignment::Left) p.translate(frame.x() - p.boundingRect().x(), 0);
    else if (alignment == TextAlignment::Right) p.translate(frame.right() - p.boundingRect().right(), 0);
    return p;
}

// Twelve floats: the first colour's RGBA at 0 to 3, the second's at 4 to 7, and the differences
// second minus first at 8 to 11. Red going from 1 to 0 stores -1 at index 8.
ShadingInfo shadingInfo(const QColor& first, const QColor& second) {
    const QColor a = first.toRgb(), b = second.toRgb();
    ShadingInfo info{float(a.redF()), float(a.greenF()), float(a.blueF()), float(a.alphaF()),
                     float(b.redF()), float(b.greenF()), float(b.blueF()), float(b.alphaF())};
    for (int i = 0; i < 4; ++i) info[8 + i] = info[4 + i] - info[i];
    return info;
}

// Plain interpolation first + t·(second − first), with t not clamped. For red going from 1 to 0 at
// t = 0.25, red comes out as 0.75.
std::array<float, 4> linearShadedColor(const ShadingInfo& info, float t) {
    std::array<float, 4> out{};
    for (int i = 0; i < 4; ++i) out[i] = info[i] + t * info[8 + i];
    return out;
}

std::array<float, 4> bilinearShadedColor(const ShadingInfo& info, float t) {
    const float s = t <= 0.5f ? 2 * t : 2 - 2 * t;
    return linearShadedColor(info, s);
}

void linearGradientFill(Canvas& canvas, const QPainterPath& path, const QColor& start, const QColor& end) {
    // Angle 90 runs from minimum y to maximum y in the view's own coordinates.
    Gradient(start, end).drawInPath(canvas, path, 90);
}

void bilinearGradientFill(Canvas& canvas, const QPainterPath& path, const QColor& outer, const QColor& inner) {
    // `inner` is at both ends and `outer` at the middle.
    Gradient({inner, outer, inner}, {0.0, 0.5, 1.0}).drawInPath(canvas, path, 90);
}

void strokeInside(Canvas& canvas, const QPainterPath& path, const QColor& color, qreal lineWidth, const QRectF& within) {
    QPainter& p = canvas.painter();
    p.save();
    canvas.clip(path);
    if (within.width() > 0 && within.height() > 0) canvas.clip(within);
    // Twice the width because only the half of the stroke inside the clipped path shows. That
    // leaves lineWidth inside the edge.
    canvas.strokePath(path, color, 2 * lineWidth);
    p.restore();
}

namespace {
// Paints the blurred `shape` (painter coordinates) tinted in `color`, moved by
// `offset` (painter coordinates), onto the painter.
void paintBlurred(QPainter& painter, const QPainterPath& shape, const QRectF& area, const QColor& color, qreal radius,
                  const QPointF& offset) {
    // toAlignedRect rounds outward to whole pixels, so the layer covers the whole area. An area
    // under a pixel has nothing to draw.
    const QRect r = area.toAlignedRect();
    if (r.isEmpty()) return;
    QImage layer(r.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.translate(-r.topLeft());
        // The shape is filled opaque and the colour's alpha is applied once, as painter opacity,
        // after the blur. Blurring a translucent fill would thin it a second time.
        lp.fillPath(shape, QColor(color.red(), color.green(), color.blue()));
    }
    if (radius > 0) Blur::gaussian(layer, radius);
    painter.save();
    painter.setOpacity(painter.opacity() * color.alphaF());
    painter.drawImage(QPointF(r.topLeft()) + offset, layer);
    painter.restore();
}
}  // namespace

void fillWithInnerShadow(Canvas& canvas, const QPainterPath& path, const Shadow& shadow) {
    if (path.isEmpty()) return;
    const QPainterPath mapped = canvas.map(path);
    // The frame is grown by the offset, the blur and 2 pixels, so the frame's outer edge stays far
    // enough from the path that its blur never shows inside the clip.
    const qreal growX = std::abs(shadow.offset.width()) + shadow.blurRadius + 2;
    const qreal growY = std::abs(shadow.offset.height()) + shadow.blurRadius + 2;
    const QRectF frame = mapped.boundingRect().adjusted(-growX, -growY, growX, growY);
    // A frame with the path cut out: its shadow falls inside the path's edge.
    QPainterPath holed;
    holed.addRect(frame);
    holed = holed.subtracted(mapped);
    QPainter& p = canvas.painter();
    p.save();
    p.setClipPath(mapped, Qt::IntersectClip);
    // Only the blurred inner rim of the hole survives the clip to the path. The offset's height is
    // negated because the view counts y upwards and the painter downwards.
    paintBlurred(p, holed, frame, shadow.color, shadow.blurRadius, QPointF(shadow.offset.width(), -shadow.offset.height()));
    p.restore();
}

void drawBlurWithColor(Canvas& canvas, const QPainterPath& path, const QColor& color, qreal radius) {
    if (path.isEmpty()) return;
    const QPainterPath mapped = canvas.map(path);
    // A negative radius counts as 0. The 2 extra pixels keep the antialiased edge inside the
    // layer.
    const qreal grow = std::max<qreal>(radius, 0) + 2;
    const QRectF area = mapped.boundingRect().adjusted(-grow, -grow, grow, grow);
    QPainter& p = canvas.painter();
    p.save();
    p.setClipRect(area, Qt::IntersectClip);
    paintBlurred(p, mapped, area, color, radius, QPointF());
    p.restore();
}

QPainterPath pathWithStrokeWidth(const QPainterPath& path, qreal width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    // Flat caps and mitred joins keep the outline to the stroke's exact ends and corners.
    // simplified() merges overlapping pieces into one fill.
    return stroker.createStroke(path).simplified();
}

// Elements with too few points, and Other, are skipped without breaking the path.
QPainterPath pathWithElements(const std::vector<PathElement>& elements) {
    QPainterPath p;
    for (const PathElement& e : elements) {
        const auto& pt = e.points;
        switch (e.type) {
        case PathElement::MoveTo:
            if (!pt.empty()) p.moveTo(pt[0]);
            break;
        case PathElement::LineTo:
            if (!pt.empty()) p.lineTo(pt[0]);
            break;
        case PathElement::QuadCurveTo:
            if (pt.size() >= 2) {
                const QPointF cur = p.currentPosition();
                // A quadratic with control point q from the current point c becomes a cubic with
                // handles (c + 2q)/3 and (end + 2q)/3, the exact degree raise.
                p.cubicTo((cur + 2 * pt[0]) / 3, (pt[1] + 2 * pt[0]) / 3, pt[1]);
            }
            break;
        case PathElement::CurveTo:
            if (pt.size() >= 3) p.cubicTo(pt[0], pt[1], pt[2]);
            break;
        case PathElement::Close: p.closeSubpath(); break;
        case PathElement::Other: break;
        }
    }
    return p;
}

std::vector<PathElement> elementsOfPath(const QPainterPath& path) {
    std::vector<PathElement> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) out.push_back({PathElement::MoveTo, {QPointF(e)}});
        else if (e.isLineTo()) out.push_back({PathElement::LineTo, {QPointF(e)}});
        else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            out.push_back({PathElement::CurveTo, {QPointF(e), QPointF(path.elementAt(i + 1)), QPointF(path.elementAt(i + 2))}});
            i += 2;
        }
    }
    return out;
}

GapAdjustment cubicBezierPathGapAdjustment(float length, float spacing) {
    GapAdjustment a;
    // Gap and teeth keep their defaults here; only the result is set.
    if (length <= 0 || spacing <= 0) {
        a.result = length / 2;
        return a;
    }
    // The gap grows the length to the next whole multiple of spacing, or by a full spacing when it
    // already is one. For length 10 and spacing 3: gap 2, total 12, 4 teeth, result 6. For length
    // 9: gap 3, total 12, 4 teeth.
    a.gap = spacing - std::fmod(length, spacing);
    const float total = length + a.gap;
    const int n = int(total / spacing);
    a.teeth = n + ((total - float(n) * spacing > spacing * 0.5f) ? 1 : 0);
    a.result = total / 2;
    return a;
}

void jaggedLineToPoint(QPainterPath& path, const QPointF& to, unsigned teeth, qreal width) {
    // A path with no current point has nowhere to start from, so nothing is added.
    if (path.elementCount() == 0) return;
    QPointF p = path.currentPosition();
    const QPointF d = to - p;
    const qreal len = std::hypot(d.x(), d.y());
    // A segment of no length has no direction to raise teeth from.
    if (teeth == 0 || len <= 0) {
        path.lineTo(to);
        return;
    }
    // Each tooth climbs to the midpoint of its stretch raised by `tip` and drops back to the
    // stretch's end. From (0,0) to (10,0) with 2 teeth of width 1, the points are (2.5,1), (5,0),
    // (7.5,1) and (10,0).
    const QPointF step = d / qreal(teeth), half = step / 2;
    const QPointF tip(d.y() / len * width, d.x() / len * width);
    for (unsigned i = 0; i < teeth; ++i) {
        path.lineTo(p + half + tip);
        p += step;
        path.lineTo(p);
    }
}

namespace {
// The cubic Bézier in Bernstein form at parameter t.
QPointF cubicAt(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, qreal t) {
    const qreal u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// The stamp-edge outline of a rectangle whose corners are quarter ellipses of radii
// a and b, teeth `spacing` apart.
QPainterPath jaggedRoundedRect(const QRectF& rect, qreal a, qreal b, qreal spacing) {
    // One corner (the top-right one, centred on its ellipse's centre) as a cubic.
    const QPointF c0(a, 0), c1(a, 0.554 * b), c2(0.554 * a, b), c3(0, b);
    std::array<QPointF, 11> samples;
    std::array<qreal, 11> cumulative{};
    // Eleven samples at t = 0, 0.1, …, 1. Their running chord lengths stand in for arc length, so
    // teeth can be placed at equal distances along the curve rather than at equal t.
    for (int i = 0; i <= 10; ++i) {
        samples[i] = cubicAt(c0, c1, c2, c3, i * 0.1);
        if (i > 0) {
            const QPointF d = samples[i] - samples[i - 1];
            cumulative[i] = cumulative[i - 1] + std::hypot(d.x(), d.y());
        }
    }
    const qreal cornerLength = cumulative[10];
    const int cornerTeeth = int(cornerLength / spacing);
    // Tooth points of the corner from (a, 0) to (0, b): tip and base, alternately.
    std::vector<QPointF> corner;
    QPointF prev = c0;
    for (int k = 1; k <= cornerTeeth; ++k) {
        const qreal dist = k * spacing;
        int chord = 1;
        while (chord < 10 && cumulative[chord] < dist) ++chord;
        const qreal chordLength = cumulative[chord] - cumulative[chord - 1];
        // t is interpolated linearly inside the chord that contains the distance. A zero-length
        // chord takes its end.
        const qreal t = chordLength > 0 ? ((chord - 1) + (dist - cumulative[chord - 1]) / chordLength) * 0.1 : chord * 0.1;
        const QPointF base = cubicAt(c0, c1, c2, c3, std::min<qreal>(t, 1.0));
        const QPointF d = base - prev;
        // Rotating the base-to-base step a quarter turn points outward from the ellipse's centre.
        // At the first tooth the step is about (0, spacing), so the tip is pushed out along +x by
        // about one spacing.
        corner.push_back((prev + base) / 2 + QPointF(d.y(), -d.x()));
        corner.push_back(base);
        prev = base;
    }
    const QPointF centre = rect.center();
    // hx and hy are half the straight parts of the sides. Corners are placed at ±hx, ±hy from the
    // centre.
    const qreal hx = rect.width() / 2 - a, hy = rect.height() / 2 - b;
    // The four corners anticlockwise from the right edge, each run mirrored from the first.
    auto run = [&](int sx, int sy, bool reverse) {
        std::vector<QPointF> pts;
        for (const QPointF& q : corner) pts.push_back(centre + QPointF(sx * (hx + q.x()), sy * (hy + q.y())));
        if (reverse) std::reverse(pts.begin(), pts.end());
        return pts;
    };
    const std::array<std::vector<QPointF>, 4> runs = {run(1, 1, false), run(-1, 1, true), run(-1, -1, false),
                                                      run(1, -1, true)};
    const std::array<QPointF, 4> starts = {centre + QPointF(hx + a, hy), centre + QPointF(-hx, hy + b),
                                           centre + QPointF(-hx - a, -hy), centre + QPointF(hx, -hy - b)};
    const std::array<QPointF, 4> ends = {centre + QPointF(hx, hy + b), centre + QPointF(-hx - a, hy),
                                         centre + QPointF(-hx, -hy - b), centre + QPointF(hx + a, -hy)};
    // The tooth counts come from the gap adjustment, but jaggedLineToPoint divides the real side
    // length by them. A 20-long side with spacing 3 gets 7 teeth about 2.86 apart.
    const GapAdjustment horizontal = cubicBezierPathGapAdjustment(float(2 * hx), float(spacing));
    const GapAdjustment vertical = cubicBezierPathGapAdjustment(float(2 * hy), float(spacing));
    const std::array<int, 4> sideTeeth = {horizontal.teeth, vertical.teeth, horizontal.teeth, vertical.teeth};
    QPainterPath p;
    p.moveTo(starts[0]);
    for (int i = 0; i < 4; ++i) {
        for (const QPointF& q : runs[i]) p.lineTo(q);
        // The corner's last base can fall short of the corner's end. This line covers the
        // remainder.
        p.lineTo(ends[i]);
        const QPointF next = starts[(i + 1) % 4];
        jaggedLineToPoint(p, next, unsigned(std::max(0, sideTeeth[i])), spacing);
    }
    p.closeSubpath();
    return p;
}

// Limits the spacing to a quarter of the smaller radius, grows the rectangle by it and
// scales the radii with the rectangle.
QRectF validRect(const QRectF& rect, qreal& a, qreal& b, qreal& spacing) {
    // For a 40×20 rect with radii 20 and 10 and spacing 4: spacing becomes 2.5, the rect grows to
    // 45×25, and the radii become 22.5 and 12.5.
    spacing = std::min(spacing, std::min(a, b) * 0.25);
    const QRectF grown = rect.adjusted(-spacing, -spacing, spacing, spacing);
    if (rect.width() != 0) a *= grown.width() / rect.width();
    if (rect.height() != 0) b *= grown.height() / rect.height();
    return grown;
}
}  // namespace

QPainterPath jaggedOvalInRect(const QRectF& rect, qreal spacing) {
    // For an ellipse the radii are half the sides, so the straight parts have no length and the
    // outline is all corner teeth. A spacing that ends under 2 after capping draws a plain
    // ellipse.
    if (std::abs(rect.width()) >= 4 && std::abs(rect.height()) >= 4 && spacing >= 3) {
        qreal a = rect.width() / 2, b = rect.height() / 2, s = spacing;
        const QRectF r = validRect(rect, a, b, s);
        if (s >= 2) return jaggedRoundedRect(r, a, b, s);
    }
    QPainterPath oval;
    oval.addEllipse(rect);
    return oval;
}

QPainterPath jaggedPillInRect(const QRectF& rect, qreal spacing) {
    // For a 100×20 rect with spacing 3: radii 10, spacing 2.5, grown rect 105×25, a = 10.5 and b =
    // 12.5, so the ends are slightly elliptical.
    qreal a = std::min(rect.width(), rect.height()) / 2, b = a, s = spacing;
    const QRectF r = validRect(rect, a, b, s);
    if (s < 1 || a <= 0 || b <= 0) return roundRectInRect(rect, std::min(rect.width(), rect.height()) / 2);
    return jaggedRoundedRect(r, a, b, s);
}

}  // namespace BezierPathAdditions
