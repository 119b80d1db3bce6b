#pragma once
// The shapes and effects the custom-drawn controls and views paint with: rounded
// rectangles with chosen corners, triangles, text outlines fitted into a frame,
// vertical two-colour fills, strokes kept inside a path, inner shadows, blurred
// silhouettes and stamp-edge ("jagged") outlines. Paths are in view coordinates
// (origin bottom left unless the view is flipped); hand them to a Canvas.
#include "platform/graphics/Canvas.h"
#include "platform/TextStyle.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <array>
#include <vector>

namespace BezierPathAdditions {

// Corner mask of roundedRect(rect, radius, corners), as the drawing code adds it up.
// (Paths::roundedRect names corners by coordinates; this numbering is translated to
// it in one place, roundedRect below.)
enum CornerMask { TopLeft = 1, BottomLeft = 2, TopRight = 4, BottomRight = 8, AllCorners = 15 };
// The rectangle edge a triangle stands on.
enum Edge { MinXEdge = 0, MinYEdge = 1, MaxXEdge = 2, MaxYEdge = 3 };

// All four corners rounded by `radius` (limited to half the shorter side).
QPainterPath roundRectInRect(const QRectF& rect, qreal radius);
void fillRoundRectInRect(Canvas& canvas, const QRectF& rect, qreal radius, const QColor& color);
void strokeRoundRectInRect(Canvas& canvas, const QRectF& rect, qreal radius, const QColor& color, qreal lineWidth = 1.0);

// Only the corners in `corners` (CornerMask values added together) are rounded; the
// radius is limited to half the shorter side. Mask 0 gives a plain rectangle.
QPainterPath roundedRect(const QRectF& rect, qreal radius, int corners = AllCorners);
// Only the two bottom (top) corners rounded; empty when the height is not above 0.
QPainterPath roundedRectBottom(const QRectF& rect, qreal radius);
QPainterPath roundedRectTop(const QRectF& rect, qreal radius);
// A pill of radius h/2 made of cubic curves with handles 0.55 r long, left open.
QPainterPath roundedRectangleInRect(const QRectF& rect);

// The two ends of `edge` and the middle of the opposite edge, joined by lines (left
// open). An edge outside 0 to 3 gives an empty path.
QPainterPath triangleInRect(const QRectF& rect, int edge);

// Glyph outlines of one line of text, the baseline at y 0.5 (unflipped: glyphs
// point up). Empty for empty text.
QPainterPath pathWithString(const QString& text, const QFont& font);
// The outline scaled to fit `frame` and placed in it by `alignment`. Empty (nothing to
// scale) when the text has no width, as an empty or all-blank text has.
QPainterPath pathWithString(const QString& text, const QFont& font, TextAlignment alignment, const QRectF& frame);

// The two plain colour functions behind the vertical fills: `info` holds the first
// colour's r, g, b, a, the second's, then the differences second - first.
using ShadingInfo = std::array<float, 12>;
ShadingInfo shadingInfo(const QColor& first, const QColor& second);
std::array<float, 4> linearShadedColor(const ShadingInfo& info, float t);
// The first colour at 0 and 1, the second at 0.5.
std::array<float, 4> bilinearShadedColor(const ShadingInfo& info, float t);

// The start colour at the bottom of the path's bounds (minimum y), the end colour at
// the top (so at the top in a flipped view is the start colour).
void linearGradientFill(Canvas& canvas, const QPainterPath& path, const QColor& start, const QColor& end);
// The inner colour at the bottom and the top, the outer at mid-height.
void bilinearGradientFill(Canvas& canvas, const QPainterPath& path, const QColor& outer, const QColor& inner);

// Strokes only the inner half of a line of twice `lineWidth`, so the visible stroke has
// the width and lies inside the path; clipped also to `within` when it is not empty.
void strokeInside(Canvas& canvas, const QPainterPath& path, const QColor& color, qreal lineWidth = 1.0,
                  const QRectF& within = QRectF());
// The shadow cast inside the path by its own edge; the path itself is not filled.
void fillWithInnerShadow(Canvas& canvas, const QPainterPath& path, const Shadow& shadow);
// Only the blurred silhouette of the path, in `color`.
void drawBlurWithColor(Canvas& canvas, const QPainterPath& path, const QColor& color, qreal radius);
// The outline of the path stroked at `width`, as a path of its own.
QPainterPath pathWithStrokeWidth(const QPainterPath& path, qreal width);

// Paths handed over element by element (the form other drawing interfaces give);
// a quadratic segment becomes the equivalent cubic.
struct PathElement {
    enum Type { MoveTo, LineTo, QuadCurveTo, CurveTo, Close, Other } type = MoveTo;
    std::vector<QPointF> points;
};
QPainterPath pathWithElements(const std::vector<PathElement>& elements);
std::vector<PathElement> elementsOfPath(const QPainterPath& path);

// Stamp-edge outlines (no window draws them; kept for the shapes that may).
struct GapAdjustment {
    float gap = 0;
    int teeth = 0;     // added to the caller's count
    float result = 0;  // half the adjusted length
};
GapAdjustment cubicBezierPathGapAdjustment(float length, float spacing);
// Appends `teeth` teeth of `width` from the path's last point to `to`. Nothing for an
// empty path, no teeth or a zero-length segment (a straight line is drawn then).
void jaggedLineToPoint(QPainterPath& path, const QPointF& to, unsigned teeth, qreal width);
QPainterPath jaggedOvalInRect(const QRectF& rect, qreal spacing);
QPainterPath jaggedPillInRect(const QRectF& rect, qreal spacing);

}  // namespace BezierPathAdditions
