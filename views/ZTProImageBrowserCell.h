#pragma once
// The look of a cell of the movie, shot and scene grids: a rounded gradient selection
// over the whole cell, the picture fitted into its square, a label bar along the
// picture's bottom edge once the picture is loaded, title and subtitle below.
//
// The label and gradient geometry is described the way the drawing was designed, with
// y growing upwards from the cell's bottom; cocoaToView() is the one place that turns
// such a rectangle into the view's y-down coordinates.
#include "views/ImageBrowserView.h"

#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QStaticText>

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
    // The thin line around a picture of `frame`, just outside it.
    static void drawPictureBorder(QPainter& p, const QRect& frame);
    static void drawImageInBands(QPainter& p, const QPoint& at, const QImage& image);

private:
    // A line of cell text as drawn: made one line, elided to the width, laid out once.
    // Scrolling and selecting draw the same few titles again and again; shaping and
    // eliding them is most of a cell's cost.
    struct TextKey {
        QString text;
        int width;
        int font;
        bool operator==(const TextKey& o) const { return width == o.width && font == o.font && text == o.text; }
        friend size_t qHash(const TextKey& k, size_t seed = 0) { return qHashMulti(seed, k.text, k.width, k.font); }
    };
    struct LaidOut {
        QStaticText text;
        QSizeF size;  // the box QPainter::drawText aligns: natural width, one line's height
        QString breaking;  // a text with line breaks, left to QPainter::drawText as ever
    };
    const LaidOut& laidOut(const QString& text, int width, int font, const QFont& f, const QFontMetrics& fm) const;
    void drawLine(QPainter& p, const QRectF& rect, Qt::Alignment align, const QString& text, int font, const QFont& f,
                  const QFontMetrics& fm) const;
    mutable QHash<TextKey, LaidOut> m_texts;
    // A movie's picture with its line around it and its label, composed once and then
    // copied whole: the label sits on the opaque picture, so the copy is what drawing
    // it in place gives. Null where the cell cannot be drawn that way.
    struct TileKey {
        qint64 picture;
        QString label;
        bool operator==(const TileKey& o) const { return picture == o.picture && label == o.label; }
        friend size_t qHash(const TileKey& k, size_t seed = 0) { return qHashMulti(seed, k.picture, k.label); }
    };
    const QImage* pictureTile(const QPainter& p, const ImageBrowserCell& cell, ImageBrowserCellKind kind, const QString& label) const;
    void drawLabel(QPainter& p, const QRect& cellRect, const QRect& imageFrame, ImageBrowserCellKind kind, const QString& label) const;
    mutable QHash<TileKey, QImage> m_tiles;
    mutable qint64 m_tileBytes = 0;
    const QImage& selectionBackground(const QSize& size, ImageBrowserCellKind kind, qreal ratio) const;
    mutable QImage m_selection;
    mutable QSize m_selectionSize;
    mutable bool m_selectionMovie = false;
    mutable const void* m_textsFonts = nullptr;
    mutable int m_textsGeneration = 0;
};
