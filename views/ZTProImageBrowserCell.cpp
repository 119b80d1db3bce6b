#include "ZTProImageBrowserCell.h"

#include "Colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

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

void ZTProImageBrowserCell::paint(QPainter& p, const ImageBrowserCell& cell, const ImageBrowserView& view) const
{
    const auto kind = static_cast<ImageBrowserCellKind>(cell.index.data(ImageBrowserRole::Kind).toInt());
    p.save();
    if (cell.selected) {
        QPainterPath path;
        path.addRoundedRect(QRectF(cell.cellRect), 5, 5);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillPath(path, selectionGradient(cell.cellRect, kind));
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
        QFont f(QStringLiteral("Helvetica Neue"));
        f.setBold(true);
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(kind == ImageBrowserCellKind::Movie ? Qt::white : Colors::white(0.9));
        const QRectF textRect = bar.adjusted(3, 0, -3, 0);
        const QString shown = QFontMetrics(f).elidedText(label, Qt::ElideRight, int(textRect.width()));
        p.drawText(textRect, (kind == ImageBrowserCellKind::Movie ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter, shown);
    }
    // Title and subtitle, plain text.
    const int textTop = cell.imageBox.bottom() + 4;
    const QRect titleRect(cell.cellRect.x() + 4, textTop, cell.cellRect.width() - 8, 15);
    QFont tf = view.font();
    tf.setPixelSize(11);
    tf.setBold(cell.selected);
    p.setFont(tf);
    p.setPen(cell.selected ? Qt::white : Colors::white(0.85));
    const QString title = cell.index.data(ImageBrowserRole::Title).toString();
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter, QFontMetrics(tf).elidedText(title, Qt::ElideRight, titleRect.width()));
    const QString subtitle = cell.index.data(ImageBrowserRole::Subtitle).toString();
    if (!subtitle.isEmpty()) {
        QFont sf = view.font();
        sf.setPixelSize(10);
        p.setFont(sf);
        p.setPen(Colors::white(0.6));
        const QRect subRect = titleRect.translated(0, 15);
        p.drawText(subRect, Qt::AlignHCenter | Qt::AlignVCenter, QFontMetrics(sf).elidedText(subtitle, Qt::ElideRight, subRect.width()));
    }
    p.restore();
}
