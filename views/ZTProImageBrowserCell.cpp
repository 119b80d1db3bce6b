#include "ZTProImageBrowserCell.h"

#include "Colors.h"
#include "Text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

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
        lastBase = base;
        fonts = std::make_unique<CellFonts>(base);
    }
    return *fonts;
}
}

void ZTProImageBrowserCell::paint(QPainter& p, const ImageBrowserCell& cell, const ImageBrowserView& view) const
{
    const CellFonts& fonts = fontsFor(view.font());
    const auto kind = static_cast<ImageBrowserCellKind>(cell.index.data(ImageBrowserRole::Kind).toInt());
    p.save();
    if (cell.selected) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(selectionGradient(cell.cellRect, kind));
        p.drawRoundedRect(QRectF(cell.cellRect), 5, 5);
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    if (!cell.image.isNull()) {
        p.drawImage(QRectF(cell.imageFrame), cell.image);
        p.setPen(Colors::white(0.0, 0.5));
        p.drawRect(QRectF(cell.imageFrame).adjusted(-0.5, -0.5, 0.5, 0.5));
    } else {
        // Still loading: a quiet placeholder of the picture's square.
        p.fillRect(cell.imageBox.adjusted(4, 4, -4, -4), Colors::white(0.25, 0.6));
    }
    if (cell.dropTarget) {
        p.setPen(QPen(QColor(90, 150, 230), 3));
        p.drawRect(selectionFrame(cell.imageFrame));
    }
    // The label only once the picture is there: it sits on the picture.
    const QString label = cell.index.data(ImageBrowserRole::LabelText).toString();
    if (cell.ready && !cell.image.isNull() && !label.isEmpty() && kind != ImageBrowserCellKind::Other) {
        const QRectF bar = labelFrame(cell.cellRect, cell.imageFrame, kind);
        p.fillRect(bar, Colors::rgb(0.01, 0.01, 0.01, kind == ImageBrowserCellKind::Movie ? 0.6 : 0.65));
        p.setFont(fonts.label);
        p.setPen(kind == ImageBrowserCellKind::Movie ? Qt::white : Colors::white(0.9));
        const QRectF textRect = bar.adjusted(3, 0, -3, 0);
        const QString shown = fonts.labelMetrics.elidedText(textForOneLine(label), Qt::ElideRight, int(textRect.width()));
        p.drawText(textRect, (kind == ImageBrowserCellKind::Movie ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter, shown);
    }
    // Title and subtitle, plain text.
    const int textTop = cell.imageBox.bottom() + 4;
    const QRect titleRect(cell.cellRect.x() + 4, textTop, cell.cellRect.width() - 8, 15);
    p.setFont(cell.selected ? fonts.titleSelected : fonts.title);
    const QFontMetrics& tm = cell.selected ? fonts.titleSelectedMetrics : fonts.titleMetrics;
    p.setPen(cell.selected ? Qt::white : Colors::white(0.85));
    const QString title = cell.index.data(ImageBrowserRole::Title).toString();
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter, tm.elidedText(textForOneLine(title), Qt::ElideRight, titleRect.width()));
    const QString subtitle = cell.index.data(ImageBrowserRole::Subtitle).toString();
    if (!subtitle.isEmpty()) {
        p.setFont(fonts.subtitle);
        p.setPen(Colors::white(0.6));
        const QRect subRect = titleRect.translated(0, 15);
        p.drawText(subRect, Qt::AlignHCenter | Qt::AlignVCenter, fonts.subtitleMetrics.elidedText(textForOneLine(subtitle), Qt::ElideRight, subRect.width()));
    }
    p.restore();
}
