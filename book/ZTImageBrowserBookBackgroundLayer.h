#pragma once
// The page browser's ground: the paper tile "book_bg.tiff" repeated over the visible
// part, anchored to the top of the document so it moves with the pages when they
// scroll, over a near-black colour.
#include "views/ImageBrowserView.h"

#include <QImage>
#include <QVector>

class ZTImageBrowserBookBackgroundLayer : public ImageBrowserBackgroundPainter {
public:
    ZTImageBrowserBookBackgroundLayer();
    explicit ZTImageBrowserBookBackgroundLayer(const QImage& tile) : m_tile(tile) {}

    void paint(QPainter& p, const QRect& documentRect, const ImageBrowserView& view) const override;

    // The rows of tiles for a visible rectangle, measured as the drawing was designed:
    // y upwards from the bottom of the visible part, whose own y is measured upwards
    // from the bottom of a document `boundsHeight` high. Each value is a row's bottom
    // edge; rows go down from the first until they leave the visible part.
    static QVector<double> rowOrigins(double tileHeight, double boundsHeight, double visibleY, double visibleHeight);

private:
    QImage m_tile;
};
