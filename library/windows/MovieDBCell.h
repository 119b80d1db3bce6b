#pragma once
// One row of the lookup's result list: the cover at the left (optionally framed in
// white) and five lines about the match, with a grey separator under the row. The cell
// draws in the table's own (flipped, top-left) coordinates; server text is drawn as it
// stands, on one line, never interpreted.
#include "platform/Value.h"

#include <QImage>
#include <QRectF>
#include <QStyledItemDelegate>

class QPainter;

class MovieDBCell {
public:
    void setImage(const QImage& image) { m_image = image; }
    QImage image() const { return m_image; }
    void setImageBorder(bool border) { m_hasBorder = border; }
    bool hasImageBorder() const { return m_hasBorder; }

    // The lines' rectangles inside the text part of the row.
    static QRectF titleInRect(const QRectF& r);
    static QRectF releaseDateInRect(const QRectF& r);
    static QRectF genreInRect(const QRectF& r);
    static QRectF certiInRect(const QRectF& r);
    static QRectF overviewInRect(const QRectF& r);
    // Where the image goes in a row frame; empty without an image.
    QRectF imageFrameForCellFrame(const QRectF& frame) const;
    // The five texts drawn for a record (title, date, genre, rating, kind).
    static QStringList lineTexts(const Value& record);

    // Draws the row; `controlWidth` is the table's width (the separator spans it).
    void drawWithFrame(QPainter& painter, const QRectF& frame, const Value& record, qreal controlWidth) const;

private:
    QImage m_image;
    bool m_hasBorder = false;
};

// The result table's delegate: each row's record comes from Qt::UserRole, its
// thumbnail (or none) from Qt::DecorationRole.
class MovieDBCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
