#include "views/ZTImageBrowserBackgroundLayer.h"

#include "platform/graphics/Colors.h"
#include "platform/graphics/NamedImage.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {
// The texture is one per process, made on first use.
const QImage& metalTexture()
{
    static const QImage texture = [] {
        const Image img = NamedImage::image(QStringLiteral("blk_metal_background"));
        return img.isNull() ? QImage() : img.toImage();
    }();
    return texture;
}
}

ZTImageBrowserBackgroundLayer::ZTImageBrowserBackgroundLayer() : m_texture(metalTexture()) {}

void ZTImageBrowserBackgroundLayer::paintTiles(QPainter& p, const QRect& documentRect, const QImage& texture)
{
    const int tw = texture.width(), th = texture.height();
    if (tw <= 0 || th <= 0) {
        // No texture: the flat colour alone (no step of zero).
        p.fillRect(QRect(QPoint(0, 0), documentRect.size()), Colors::white(0.101));
        return;
    }
    // Tiles sit at multiples of the texture size in document coordinates: the tiling
    // starts at the document's offset inside the first tile.
    static QImage lastTexture;
    static QImage tile;
    if (tile.isNull() || lastTexture.cacheKey() != texture.cacheKey()) {
        // Composed once over the background colour and repeated to a larger opaque
        // tile, so a paint copies a few opaque blocks instead of blending many small ones.
        lastTexture = texture;
        const int nx = std::max(1, 512 / tw), ny = std::max(1, 512 / th);
        QImage big(tw * nx, th * ny, QImage::Format_RGB32);
        big.fill(Colors::white(0.101));
        QPainter bp(&big);
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                bp.drawImage(QPoint(x * tw, y * th), texture);
        bp.end();
        tile = big;
    }
    const int phaseY = ((documentRect.top() % tile.height()) + tile.height()) % tile.height();
    const int phaseX = ((documentRect.left() % tile.width()) + tile.width()) % tile.width();
    const QRect target(QPoint(0, 0), documentRect.size());
    if (p.transform().type() > QTransform::TxTranslate || p.device()->devicePixelRatioF() != 1.0) {
        p.drawTiledPixmap(target, QPixmap::fromImage(tile), QPoint(phaseX, phaseY));
        return;
    }
    // Copied in slices of a few dozen lines: the raster engine hands a taller copy to its
    // thread pool, and waking it costs more than copying a viewport's worth of lines.
    constexpr int kBand = 32;
    for (int y = 0, ty = phaseY; y < target.height();) {
        const int h = std::min({kBand, tile.height() - ty, target.height() - y});
        for (int x = 0, tx = phaseX; x < target.width();) {
            const int w = std::min(tile.width() - tx, target.width() - x);
            p.drawImage(QPoint(x, y), tile, QRect(tx, ty, w, h));
            x += w;
            tx = 0;
        }
        y += h;
        ty = (ty + h) % tile.height();
    }
}

void ZTImageBrowserBackgroundLayer::paint(QPainter& p, const QRect& documentRect, const ImageBrowserView&) const
{
    paintTiles(p, documentRect, m_texture);
}

QRect ZTImageBrowserTextBackgroundLayer::textFrame(const QSize& visible, const QSize& text)
{
    int width = text.width() + 20, x = (visible.width() - text.width()) / 2;
    if (text.width() + 20 >= visible.width()) {
        width = visible.width() - 20;
        x = 10;
    }
    return QRect(x, (visible.height() - text.height()) / 2, width, text.height() + 5);
}

void ZTImageBrowserTextBackgroundLayer::paint(QPainter& p, const QRect& documentRect, const ImageBrowserView& view) const
{
    p.fillRect(QRect(QPoint(0, 0), documentRect.size()), view.palette().base());
    QFont f = view.font();
    f.setPixelSize(13);
    const QFontMetrics fm(f);
    const QRect frame = textFrame(documentRect.size(), QSize(fm.horizontalAdvance(m_text), fm.height()));
    p.setFont(f);
    p.setPen(Colors::white(0.16));
    p.drawText(frame, Qt::AlignHCenter | Qt::AlignTop, fm.elidedText(m_text, Qt::ElideRight, frame.width()));
}
