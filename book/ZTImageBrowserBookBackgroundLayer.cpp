/*
 * Fills the browser's ground near-black and covers it with rows of a paper tile fixed to the
 * document's top. The tile is loaded once, and an empty tile leaves only the fill. Rows are
 * computed upwards from the bottom, then drawn y-down.
 */
#include "book/ZTImageBrowserBookBackgroundLayer.h"

#include "platform/graphics/Colors.h"
#include "platform/graphics/NamedImage.h"

#include <QPainter>

#include <cmath>

namespace {
// Loaded once and kept for the life of the program.
const QImage& bookTile() {
    static const QImage tile = [] {
        const Image img = NamedImage::image(QStringLiteral("book_bg.tiff"));
        return img.isNull() ? QImage() : img.toImage();
    }();
    return tile;
}
}  // namespace

ZTImageBrowserBookBackgroundLayer::ZTImageBrowserBookBackgroundLayer() : m_tile(bookTile()) {}

QVector<double> ZTImageBrowserBookBackgroundLayer::rowOrigins(double tileHeight, double boundsHeight, double visibleY,
                                                             double visibleHeight) {
    QVector<double> rows;
    if (!(tileHeight > 0))
        return rows;
    // boundsHeight - (visibleHeight + visibleY) is the visible top's distance from the document
    // top, so r is that offset within one tile: a top of 250 and a tile of 100 give r 50 and a
    // first row at -50.
    const double r = std::fmod(boundsHeight - (visibleHeight + visibleY), tileHeight);
    for (double y = visibleHeight - (tileHeight - r); y > -tileHeight; y -= tileHeight)
        rows << y;
    return rows;
}

void ZTImageBrowserBookBackgroundLayer::paint(QPainter& p, const QRect& documentRect, const ImageBrowserView& view) const {
    p.fillRect(QRect(QPoint(0, 0), documentRect.size()), Colors::white(0.101));
    const int tw = m_tile.width(), th = m_tile.height();
    if (tw <= 0 || th <= 0)
        return;
    // The document is at least as high as the viewport.
    const int boundsHeight = std::max(view.viewport()->height(), view.layout().contentHeight());
    const int visibleHeight = documentRect.height();
    // Flips the visible part's bottom into a y-up distance: bounds 1000, top 200 and height 300
    // give 500.
    const double visibleY = boundsHeight - (documentRect.top() + visibleHeight);
    for (double y : rowOrigins(th, boundsHeight, visibleY, visibleHeight)) {
        const int top = int(std::lround(visibleHeight - (y + th)));  // y down inside the viewport
        for (int x = 0; x < documentRect.width() + documentRect.left(); x += tw)
            p.drawImage(QPoint(x, top), m_tile);
    }
}
