/*
 * Paints one thumbnail cell of the page browser and sets up the browser. A cell gets a rounded
 * selection behind it, its picture with a white outline or a grey placeholder, and a blue frame
 * while it is a drop target. Below come one elided line each for the title and the subtitle.
 */
#include "book/ZTPageBrowserView.h"

#include "book/ZTImageBrowserBookBackgroundLayer.h"

#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"

#include <QFontMetrics>
#include <QPainter>

QColor ZTPageBrowserCell::selectionColor(ImageBrowserCellKind kind) {
    return kind == ImageBrowserCellKind::Page ? Colors::rgb(0.97, 0.798, 0.234) : Colors::rgb(0.859, 0.869, 0.869);
}

void ZTPageBrowserCell::paint(QPainter& p, const ImageBrowserCell& cell, const ImageBrowserView& view) const {
    const auto kind = static_cast<ImageBrowserCellKind>(cell.index.data(ImageBrowserRole::Kind).toInt());
    // State is saved and restored so pens, fonts and antialiasing do not carry into the next cell.
    p.save();
    if (cell.selected) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(selectionColor(kind));
        // Corner radius 5 over the whole cell, drawn before the picture so it sits behind it.
        p.drawRoundedRect(QRectF(cell.cellRect), 5, 5);
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    if (!cell.image.isNull()) {
        p.drawImage(QRectF(cell.imageFrame), cell.image);
        p.setPen(Qt::white);
        // Grown by half a pixel so the outline runs just outside the picture instead of over its
        // edge pixels.
        p.drawRect(QRectF(cell.imageFrame).adjusted(-0.5, -0.5, 0.5, 0.5));
    } else {
        p.fillRect(cell.imageBox.adjusted(4, 4, -4, -4), Colors::white(0.25, 0.6));
    }
    if (cell.dropTarget) {
        p.setPen(QPen(QColor(90, 150, 230), 3));
        p.drawRect(selectionFrame(cell.imageFrame));
    }
    // Page number (bold) and chapter title below the picture, plain text, dark on the
    // light paper ground and on the amber selection alike.
    QFont title = view.font();
    title.setPixelSize(cell.selected ? 11 : 10);
    title.setBold(true);
    QFont subtitle = view.font();
    subtitle.setPixelSize(10);
    // Text band: 4 below the image box, then a title 15 high, a 1 gap and a subtitle 14 high, 34
    // in all within the 36 of titleAreaHeight.
    const int top = cell.imageBox.bottom() + 4;
    const QRect titleRect(cell.cellRect.x() + 4, top, cell.cellRect.width() - 8, 15);
    const QRect subtitleRect(titleRect.x(), titleRect.bottom() + 1, titleRect.width(), 14);
    p.setFont(title);
    p.setPen(Colors::white(0.1));
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter,
               QFontMetrics(title).elidedText(textForOneLine(cell.index.data(ImageBrowserRole::Title).toString()),
                                              Qt::ElideRight, titleRect.width()));
    p.setFont(subtitle);
    p.setPen(Colors::white(0.3));
    p.drawText(subtitleRect, Qt::AlignHCenter | Qt::AlignVCenter,
               QFontMetrics(subtitle).elidedText(textForOneLine(cell.index.data(ImageBrowserRole::Subtitle).toString()),
                                                 Qt::ElideRight, subtitleRect.width()));
    p.restore();
}

ZTPageBrowserView::ZTPageBrowserView(QWidget* parent) : ImageBrowserView(parent) {
    setObjectName(QStringLiteral("pageBrowserView"));
    setCellPainter(std::make_shared<ZTPageBrowserCell>());
    setBackgroundPainter(std::make_shared<ZTImageBrowserBookBackgroundLayer>());
    setAllowsMultipleSelection(true);
    setAllowsReordering(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    // Thumbnails start at half zoom.
    setZoomValue(0.5);
}
