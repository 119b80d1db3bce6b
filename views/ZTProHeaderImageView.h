#pragma once
// A picture with an engraved title over it: the image scaled down to fit (never up),
// centred, then the title in bold black 11-point text with a white shadow one point
// below, 5 points up from the bottom edge, cut off with an ellipsis where it is too
// long. Plain text.
//
// ZTImageCell: an item view cell that shows its item's picture (Qt::DecorationRole)
// stretched into the largest square that fits the cell, centred; an item without a
// picture is drawn as any other cell.
#include "platform/graphics/NamedImage.h"

#include <QStyledItemDelegate>
#include <QWidget>

class ZTProHeaderImageView : public QWidget {
    Q_OBJECT
public:
    explicit ZTProHeaderImageView(QWidget* parent = nullptr);

    void setImage(const Image& image);
    Image image() const { return m_image; }
    void setHeaderTitle(const QString& title);
    QString title() const { return m_title; }

    // Where the image goes in a view of `bounds`: its own size, or shrunk to fit.
    static QRectF imageRect(const QSizeF& bounds, const QSizeF& imageSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image m_image;
    QString m_title;
};

class ZTImageCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The square the picture fills in a cell of `frame`.
    static QRectF squareRect(const QRectF& frame);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
