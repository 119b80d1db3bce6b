#include "ZTImageBrowserBackgroundLayer.h"

#include "Colors.h"
#include "NamedImage.h"

#include <QFontMetrics>
#include <QPainter>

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
    p.fillRect(QRect(QPoint(0, 0), documentRect.size()), Colors::white(0.101));
    const int tw = texture.width(), th = texture.height();
    if (tw <= 0 || th <= 0)
        return;  // no texture: the flat colour alone (no step of zero)
    // Tiles sit at multiples of the texture size in document coordinates.
    const int firstRow = (documentRect.top() >= 0 ? documentRect.top() / th : -((-documentRect.top() + th - 1) / th)) * th;
    for (int y = firstRow; y <= documentRect.bottom(); y += th)
        for (int x = 0; x <= documentRect.right(); x += tw)
            p.drawImage(QPoint(x - documentRect.left(), y - documentRect.top()), texture);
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
