#pragma once
// The look of a cell of the movie, shot and scene grids: a rounded gradient selection
// over the whole cell, the picture fitted into its square, a label bar along the
// picture's bottom edge once the picture is loaded, title and subtitle below.
//
// The label and gradient geometry is described the way the drawing was designed, with
// y growing upwards from the cell's bottom; cocoaToView() is the one place that turns
// such a rectangle into the view's y-down coordinates.
#include "ImageBrowserView.h"

#include <QLinearGradient>

class ZTProImageBrowserCell : public ImageBrowserCellPainter {
public:
    void paint(QPainter& p, const ImageBrowserCell& cell, const ImageBrowserView& view) const override;

    // A rectangle given with y up from the bottom of `cell`, in the view's coordinates.
    static QRectF cocoaToView(const QRectF& cocoa, const QRect& cell);
    // The selection frame: the picture frame grown by 5 on every side.
    static QRect selectionFrame(const QRect& imageFrame) { return imageFrame.adjusted(-5, -5, 5, 5); }
    // The label bar on the picture (13 high, along its bottom edge); empty for kinds without a label.
    static QRectF labelFrame(const QRect& cell, const QRect& imageFrame, ImageBrowserCellKind kind);
    // The selection gradient over the cell: its first colour lies at the bottom edge, so
    // a selected movie is lighter at the top.
    static QLinearGradient selectionGradient(const QRect& cell, ImageBrowserCellKind kind);
};
