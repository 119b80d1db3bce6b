/*
 * Builds a widget that paints an Image and a title over it. The setters store a value and schedule
 * a repaint. paintEvent places the image with imageRect() and then draws the one-line title.
 * ZTImageCell is an item delegate that paints an item's decoration into a centred square.
 */
#include "views/ZTProHeaderImageView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

ZTProHeaderImageView::ZTProHeaderImageView(QWidget* parent) : QWidget(parent) {}

void ZTProHeaderImageView::setImage(const Image& image) {
    m_image = image;
    update();
}

void ZTProHeaderImageView::setHeaderTitle(const QString& title) {
    m_title = title;
    update();
}

QRectF ZTProHeaderImageView::imageRect(const QSizeF& bounds, const QSizeF& imageSize) {
    // Returns an empty rectangle when either size is empty.
    if (imageSize.isEmpty() || bounds.isEmpty()) return QRectF();
    QSizeF s = imageSize;
    // Only shrinks the image. A 200×100 image in 100×100 bounds becomes 100×50 at (0, 25); a 50×40
    // image stays 50×40 at (25, 30).
    if (s.width() > bounds.width() || s.height() > bounds.height()) s = s.scaled(bounds, Qt::KeepAspectRatio);
    return QRectF(QPointF((bounds.width() - s.width()) / 2, (bounds.height() - s.height()) / 2), s);
}

void ZTProHeaderImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull()) m_image.draw(p, imageRect(QSizeF(size()), m_image.size()));
    if (m_title.isEmpty()) return;
    Canvas canvas(p, this, false);
    TextAttributes a;
    a.font = Fonts::boldSystem(11.0);
    a.color = Qt::black;
    a.shadow = Shadow{Qt::white, QSizeF(0, -1.0), 1.0};
    a.alignment = TextAlignment::Left;
    a.lineBreak = LineBreakMode::TruncatingTail;
    // Line breaks are removed first, then the title is truncated to the view's width and drawn
    // from (0, 5) in the unflipped canvas.
    canvas.drawText(truncatedText(textForOneLine(m_title), width(), a), QPointF(0, 5), a);
}

QRectF ZTImageCell::squareRect(const QRectF& frame) {
    const qreal s = std::min(frame.width(), frame.height());
    // A frame of (10, 0, 100, 40) gives a 40-sided square at (40, 0).
    return QRectF(frame.x() + (frame.width() - s) / 2, frame.y() + (frame.height() - s) / 2, s, s);
}

void ZTImageCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant v = index.data(Qt::DecorationRole);
    QImage picture;
    // Takes the picture from an image, a pixmap, or an icon rendered at the cell's size.
    if (v.canConvert<QImage>() && v.typeId() == QMetaType::QImage)
        picture = v.value<QImage>();
    else if (v.typeId() == QMetaType::QPixmap)
        picture = v.value<QPixmap>().toImage();
    else if (v.typeId() == QMetaType::QIcon)
        picture = v.value<QIcon>().pixmap(option.rect.size()).toImage();
    if (picture.isNull()) {
        // Other decoration types, or none, fall back to the standard cell drawing.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched to the square, whatever its own proportions.
    painter->drawImage(squareRect(QRectF(option.rect)), picture);
    painter->restore();
}
