#pragma once
// Outlines in view coordinates (hand them to a Canvas, which converts them).
#include <QPainterPath>
#include <QRectF>

namespace Paths {
// Corners named by their coordinates; in an unflipped view MinY is the bottom edge.
enum Corner { MinXMinY = 1, MaxXMinY = 2, MinXMaxY = 4, MaxXMaxY = 8, AllCorners = 15 };

QPainterPath rect(const QRectF& r);
// Radii larger than half the side are reduced to half of it.
QPainterPath roundedRect(const QRectF& r, qreal xRadius, qreal yRadius);
// Only the named corners are rounded; the others stay square.
QPainterPath roundedRect(const QRectF& r, qreal radius, int corners);
}
