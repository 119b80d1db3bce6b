#pragma once
// Backgrounds of the image browser: the dark metal texture of the library grid, tiled
// and fixed to the document so it scrolls with the cells, and a background with one
// line of text centred in the visible part (an empty scene or trailer list).
#include "views/ImageBrowserView.h"

#include <QImage>

class ZTImageBrowserBackgroundLayer : public ImageBrowserBackgroundPainter {
public:
    ZTImageBrowserBackgroundLayer();
    // Another texture (tests); a null or empty one paints the flat colour only.
    explicit ZTImageBrowserBackgroundLayer(const QImage& texture) : m_texture(texture) {}
    void paint(QPainter& p, const QRect& documentRect, const ImageBrowserView& view) const override;
    bool coversViewport() const override { return true; }  // opaque tiles or the flat colour
    static void paintTiles(QPainter& p, const QRect& documentRect, const QImage& texture);

private:
    QImage m_texture;
};

class ZTImageBrowserTextBackgroundLayer : public ImageBrowserBackgroundPainter {
public:
    void setText(const QString& text) { m_text = text; }
    QString text() const { return m_text; }
    void paint(QPainter& p, const QRect& documentRect, const ImageBrowserView& view) const override;
    bool anchoredToViewport() const override { return true; }
    // Where the text goes in a visible area of that size (10 px margins when too wide).
    static QRect textFrame(const QSize& visible, const QSize& text);

private:
    QString m_text = QStringLiteral(" ");
};
