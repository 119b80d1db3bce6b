#include "views/ZTProImageBrowserCell.h"

#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <memory>

QRectF ZTProImageBrowserCell::cocoaToView(const QRectF& cocoa, const QRect& cell)
{
    return QRectF(cell.x() + cocoa.x(), cell.y() + cell.height() - (cocoa.y() + cocoa.height()), cocoa.width(), cocoa.height());
}

QRectF ZTProImageBrowserCell::labelFrame(const QRect& cell, const QRect& imageFrame, ImageBrowserCellKind kind)
{
    if (kind == ImageBrowserCellKind::Other)
        return {};
    // The picture's frame relative to the cell, y up.
    const qreal ix = imageFrame.x() - cell.x();
    const qreal iy = (cell.y() + cell.height()) - (imageFrame.y() + imageFrame.height());
    const qreal width = imageFrame.width() + (kind == ImageBrowserCellKind::Movie ? 0.0 : 1.0);
    return cocoaToView(QRectF(ix, iy, width, 13.0), cell);
}

QLinearGradient ZTProImageBrowserCell::selectionGradient(const QRect& cell, ImageBrowserCellKind kind)
{
    const QRectF bottomEdge = cocoaToView(QRectF(0, 0, cell.width(), 0), cell);
    const QRectF topEdge = cocoaToView(QRectF(0, cell.height(), cell.width(), 0), cell);
    QLinearGradient g(QPointF(0, bottomEdge.top()), QPointF(0, topEdge.top()));
    if (kind == ImageBrowserCellKind::Movie) {
        g.setColorAt(0.0, Colors::rgb(0, 0.249, 0.611));
        g.setColorAt(1.0, Colors::rgb(0, 0.372, 0.812));
    } else {
        g.setColorAt(0.0, Colors::rgb(0.859, 0.869, 0.869));
        g.setColorAt(1.0, Colors::rgb(0.859, 0.869, 0.869));
    }
    return g;
}

namespace {
// Fonts are resolved once: matching a family by name per cell costs more than the cell.
struct CellFonts {
    int generation = 0;  // tells laid-out texts of an earlier set of fonts apart
    QFont label, title, titleSelected, subtitle;
    QFontMetrics labelMetrics, titleMetrics, titleSelectedMetrics, subtitleMetrics;
    explicit CellFonts(const QFont& base)
        : label(labelFont()), title(sized(base, 11, false)), titleSelected(sized(base, 11, true)), subtitle(sized(base, 10, false)),
          labelMetrics(label), titleMetrics(title), titleSelectedMetrics(titleSelected), subtitleMetrics(subtitle)
    {
    }
    static QFont sized(QFont f, int px, bool bold)
    {
        f.setPixelSize(px);
        f.setBold(bold);
        return f;
    }
    static QFont labelFont()
    {
        QFont f(QStringLiteral("Helvetica Neue"));
        f.setBold(true);
        f.setPixelSize(11);
        return f;
    }
};
const CellFonts& fontsFor(const QFont& base)
{
    static QFont lastBase;
    static std::unique_ptr<CellFonts> fonts;
    if (!fonts || !(base == lastBase)) {
        static int generations = 0;
        lastBase = base;
        fonts = std::make_unique<CellFonts>(base);
        fonts->generation = ++generations;
    }
    return *fonts;
}
}

// A one-pixel half-transparent line around the picture. Drawn as fills of at most 64
// lines each: the raster engine hands a fill of more lines to its thread pool, and
// waking the pool costs far more than a column of pixels (it was most of a scroll step).
void ZTProImageBrowserCell::drawPictureBorder(QPainter& p, const QRect& frame)
{
    const QColor colour = Colors::white(0.0, 0.5);
    p.fillRect(QRect(frame.x() - 1, frame.y() - 1, frame.width() + 2, 1), colour);
    p.fillRect(QRect(frame.x() - 1, frame.y() + frame.height(), frame.width() + 2, 1), colour);
    for (int top = frame.y(); top < frame.y() + frame.height(); top += 64) {
        const int h = std::min(64, frame.y() + frame.height() - top);
        p.fillRect(QRect(frame.x() - 1, top, 1, h), colour);
        p.fillRect(QRect(frame.x() + frame.width(), top, 1, h), colour);
    }
}

// Copies `image` unscaled with its top-left at `at`, in slices of a few lines: the raster
// engine spreads a taller copy over its thread pool, and for a cell's picture waking the
// pool costs more than the copy.
void ZTProImageBrowserCell::drawImageInBands(QPainter& p, const QPoint& at, const QImage& image)
{
    if (p.transform().type() > QTransform::TxTranslate || image.devicePixelRatio() != 1.0) {
        p.drawImage(at, image);
        return;
    }
    constexpr int kBand = 32;
    for (int y = 0; y < image.height(); y += kBand) {
        const int h = std::min(kBand, image.height() - y);
        p.drawImage(QPoint(at.x(), at.y() + y), image, QRect(0, y, image.width(), h));
    }
}

// The selection is the same for every cell of a size: drawn once, then copied. Drawing
// the gradient-filled shape per cell made the painter spread each fill over its threads.
const QImage& ZTProImageBrowserCell::selectionBackground(const QSize& size, ImageBrowserCellKind kind, qreal ratio) const
{
    const bool movie = kind == ImageBrowserCellKind::Movie;
    if (m_selection.isNull() || m_selectionSize != size || m_selectionMovie != movie || m_selection.devicePixelRatio() != ratio) {
        m_selection = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_selection.setDevicePixelRatio(ratio);
        m_selection.fill(Qt::transparent);
        QPainter sp(&m_selection);
        sp.setRenderHint(QPainter::Antialiasing, true);
        sp.setPen(Qt::NoPen);
        const QRect cell(QPoint(0, 0), size);
        sp.setBrush(selectionGradient(cell, kind));
        sp.drawRoundedRect(QRectF(cell), 5, 5);
        m_selectionSize = size;
        m_selectionMovie = movie;
    }
    return m_selection;
}

namespace {
enum TextFont { LabelFont, TitleFont, TitleSelectedFont, SubtitleFont };
}

const ZTProImageBrowserCell::LaidOut& ZTProImageBrowserCell::laidOut(const QString& text, int width, int font, const QFont& f,
                                                  const QFontMetrics& fm) const
{
    TextKey key{text, width, font};
    auto it = m_texts.constFind(key);
    if (it != m_texts.constEnd())
        return *it;
    if (m_texts.size() >= 4096)  // a bound for very long scrolls through large libraries
        m_texts.clear();
    const QString shown = fm.elidedText(textForOneLine(text), Qt::ElideRight, width);
    for (QChar c : shown)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return *m_texts.insert(std::move(key), LaidOut{{}, {}, shown});
    QStaticText st(shown);
    st.setTextFormat(Qt::PlainText);
    st.prepare(QTransform(), f);
    const QFontMetricsF metrics(f);
    return *m_texts.insert(std::move(key), LaidOut{std::move(st), QSizeF(metrics.horizontalAdvance(shown), metrics.ascent() + metrics.descent()), {}});
}

// Draws one line where QPainter::drawText(rect, align | Qt::AlignVCenter, elided) would.
void ZTProImageBrowserCell::drawLine(QPainter& p, const QRectF& rect, Qt::Alignment align, const QString& text, int font,
                                     const QFont& f, const QFontMetrics& fm) const
{
    const LaidOut& line = laidOut(text, int(rect.width()), font, f, fm);
    if (!line.breaking.isEmpty()) {
        p.drawText(rect, align | Qt::AlignVCenter, line.breaking);
        return;
    }
    const QSizeF size = line.size;
    const qreal x = align & Qt::AlignRight ? rect.width() - size.width() : (rect.width() - size.width()) / 2;
    const qreal y = (rect.height() - size.height()) / 2;
    const bool overflows = size.width() > rect.width() || size.height() > rect.height();
    if (overflows) {
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
    }
    p.drawStaticText(QPointF(rect.x() + x, rect.y() + y), line.text);
    if (overflows)
        p.restore();
}

void ZTProImageBrowserCell::drawLabel(QPainter& p, const QRect& cellRect, const QRect& imageFrame, ImageBrowserCellKind kind,
                                      const QString& label) const
{
    const CellFonts& fonts = *static_cast<const CellFonts*>(m_textsFonts);
    const QRectF bar = labelFrame(cellRect, imageFrame, kind);
    p.fillRect(bar, Colors::rgb(0.01, 0.01, 0.01, kind == ImageBrowserCellKind::Movie ? 0.6 : 0.65));
    p.setFont(fonts.label);
    p.setPen(kind == ImageBrowserCellKind::Movie ? Qt::white : Colors::white(0.9));
    drawLine(p, bar.adjusted(3, 0, -3, 0), kind == ImageBrowserCellKind::Movie ? Qt::AlignRight : Qt::AlignHCenter, label,
             LabelFont, fonts.label, fonts.labelMetrics);
}

const QImage* ZTProImageBrowserCell::pictureTile(const QPainter& p, const ImageBrowserCell& cell, ImageBrowserCellKind kind,
                                                 const QString& label) const
{
    // Only where the copy is exact: an unscaled opaque picture drawn without transform,
    // opacity or a mode of its own, and a label bar inside the picture (movies).
    const QImage& picture = cell.image;
    if (kind != ImageBrowserCellKind::Movie || cell.dropTarget || picture.hasAlphaChannel() ||
        picture.size() != cell.imageFrame.size() || picture.devicePixelRatio() != 1.0 || p.device()->devicePixelRatioF() != 1.0 ||
        p.transform().type() > QTransform::TxTranslate || p.opacity() != 1.0 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    const TileKey key{picture.cacheKey(), label};
    auto it = m_tiles.constFind(key);
    if (it != m_tiles.constEnd())
        return &*it;
    // A bound of a few screens of cells; a scroll through a large library starts again.
    constexpr qint64 kTileBudget = 8ll * 1024 * 1024;
    const QSize size = picture.size() + QSize(2, 2);
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    if (m_tileBytes + bytes > kTileBudget) {
        m_tiles.clear();
        m_tileBytes = 0;
    }
    QImage tile(size, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    {
        QPainter tp(&tile);
        const QRect frame(QPoint(1, 1), picture.size());
        drawImageInBands(tp, frame.topLeft(), picture);
        drawPictureBorder(tp, frame);
        if (!label.isEmpty()) {
            // The cell moved so that its picture lands on the tile's frame.
            const QRect cellRect = cell.cellRect.translated(frame.topLeft() - cell.imageFrame.topLeft());
            drawLabel(tp, cellRect, frame, kind, label);
        }
    }
    m_tileBytes += bytes;
    return &*m_tiles.insert(key, std::move(tile));
}

void ZTProImageBrowserCell::paint(QPainter& p, const ImageBrowserCell& cell, const ImageBrowserView& view) const
{
    const CellFonts& fonts = fontsFor(view.font());
    if (m_textsFonts != static_cast<const void*>(&fonts) || m_textsGeneration != fonts.generation) {
        m_texts.clear();
        m_tiles.clear();
        m_tileBytes = 0;
        m_textsFonts = &fonts;
        m_textsGeneration = fonts.generation;
    }
    const auto kind = static_cast<ImageBrowserCellKind>(cell.index.data(ImageBrowserRole::Kind).toInt());
    p.save();
    if (cell.selected) {
        drawImageInBands(p, cell.cellRect.topLeft(), selectionBackground(cell.cellRect.size(), kind, p.device()->devicePixelRatioF()));
    }
    // The label only once the picture is there: it sits on the picture.
    const QString label = cell.index.data(ImageBrowserRole::LabelText).toString();
    const bool labelled = cell.ready && !cell.image.isNull() && !label.isEmpty() && kind != ImageBrowserCellKind::Other;
    const QImage* tile = cell.image.isNull() ? nullptr : pictureTile(p, cell, kind, labelled ? label : QString());
    if (tile) {
        drawImageInBands(p, cell.imageFrame.topLeft() - QPoint(1, 1), *tile);
    } else if (!cell.image.isNull()) {
        if (cell.image.size() == cell.imageFrame.size() && cell.image.devicePixelRatio() == 1.0)
            drawImageInBands(p, cell.imageFrame.topLeft(), cell.image);
        else
            p.drawImage(QRectF(cell.imageFrame), cell.image);
        drawPictureBorder(p, cell.imageFrame);
    } else {
        // Still loading: a quiet placeholder of the picture's square.
        p.fillRect(cell.imageBox.adjusted(4, 4, -4, -4), Colors::white(0.25, 0.6));
    }
    if (cell.dropTarget) {
        p.setPen(QPen(QColor(90, 150, 230), 3));
        p.drawRect(selectionFrame(cell.imageFrame));
    }
    if (labelled && !tile)
        drawLabel(p, cell.cellRect, cell.imageFrame, kind, label);
    // Title and subtitle, plain text.
    const int textTop = cell.imageBox.bottom() + 4;
    const QRect titleRect(cell.cellRect.x() + 4, textTop, cell.cellRect.width() - 8, 15);
    const QFont& tf = cell.selected ? fonts.titleSelected : fonts.title;
    p.setFont(tf);
    p.setPen(cell.selected ? Qt::white : Colors::white(0.85));
    drawLine(p, titleRect, Qt::AlignHCenter, cell.index.data(ImageBrowserRole::Title).toString(),
             cell.selected ? TitleSelectedFont : TitleFont, tf, cell.selected ? fonts.titleSelectedMetrics : fonts.titleMetrics);
    const QString subtitle = cell.index.data(ImageBrowserRole::Subtitle).toString();
    if (!subtitle.isEmpty()) {
        p.setFont(fonts.subtitle);
        p.setPen(Colors::white(0.6));
        drawLine(p, titleRect.translated(0, 15), Qt::AlignHCenter, subtitle, SubtitleFont, fonts.subtitle, fonts.subtitleMetrics);
    }
    p.restore();
}
