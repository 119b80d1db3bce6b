/*
 * Lays out and paints one row of a lookup result: an optional image at the left, then five
 * single-line texts in fixed bands measured from the top of the text area, then a one-point grey
 * rule under the row. MovieDBCellDelegate builds a fresh MovieDBCell on every paint. It takes the
 * image from the index's DecorationRole, falling back to a named placeholder, and the record from
 * UserRole. It then lets drawWithFrame place both, so no drawing state outlives a single paint
 * call.
 */
#include "library/windows/MovieDBCell.h"

#include "platform/graphics/NamedImage.h"
#include "utilities/ZTFunctions.h"

#include <QFont>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <cmath>

namespace {
// simplified() also collapses a value of only spaces or line breaks to empty, so such a value
// shows N/A as well.
QString orNA(const Value& record, const char* key) {
    const QString v = record.value(QLatin1String(key)).toString().simplified();
    return v.isEmpty() ? ZTLocalizedString(QStringLiteral("N/A")) : v;
}
}  // namespace

// The bands are offsets from the top of the text rect, not a stacking of their heights. For r =
// (80, 0, 200, 74), the title band is (82, 2, 196, 15.9), since 74 × 0.35 − 10 = 15.9.
QRectF MovieDBCell::titleInRect(const QRectF& r) { return {r.x() + 2, r.y() + 2, r.width() - 4, r.height() * 0.35 - 10}; }
// The same 74-point row gives (x, 18, w, 12), because 74 × 0.25 − 6.5 = 12; the genre and rating
// bands repeat this at y + 32 and y + 46.
QRectF MovieDBCell::releaseDateInRect(const QRectF& r) {
    return {r.x() + 2, r.y() + 18, r.width() - 4, r.height() * 0.25 - 6.5};
}
QRectF MovieDBCell::genreInRect(const QRectF& r) { return {r.x() + 2, r.y() + 32, r.width() - 4, r.height() * 0.25 - 6.5}; }
QRectF MovieDBCell::certiInRect(const QRectF& r) { return {r.x() + 2, r.y() + 46, r.width() - 4, r.height() * 0.25 - 6.5}; }
// The fifth band hangs from the bottom quarter. For a height of 74 its top is 74 − 18.5 + 4 =
// 59.5.
QRectF MovieDBCell::overviewInRect(const QRectF& r) {
    return {r.x() + 2, r.y() + (r.height() - r.height() * 0.25) + 4, r.width() - 4, r.height() * 0.25 - 6.5};
}

QRectF MovieDBCell::imageFrameForCellFrame(const QRectF& frame) const {
    if (m_image.isNull()) return QRectF();
    const QSizeF s = m_image.deviceIndependentSize();
    // The vertical centring rounds up. A 70-point image in a 74-point row starts ceil(2) = 2
    // points down.
    return {frame.x() + 3, frame.y() + std::ceil((frame.height() - s.height()) / 2), s.width(), s.height()};
}

QStringList MovieDBCell::lineTexts(const Value& record) {
    const QString title = record.value(QStringLiteral("movieTitle")).toString().simplified();
    // Only the title falls back to N/A here. The fifth line (kind) has neither a label nor a
    // fallback, so an empty kind draws nothing.
    return {ZTLocalizedString(QStringLiteral("MovieDBTitle")) +
                (title.isEmpty() ? ZTLocalizedString(QStringLiteral("N/A")) : title),
            ZTLocalizedString(QStringLiteral("MovieDBReleaseDate")) + orNA(record, "releaseDate"),
            ZTLocalizedString(QStringLiteral("GenreMsg")) + orNA(record, "genre"),
            ZTLocalizedString(QStringLiteral("MovieDBRated")) + orNA(record, "rating"),
            record.value(QStringLiteral("kind")).toString().simplified()};
}

void MovieDBCell::drawWithFrame(QPainter& p, const QRectF& frame, const Value& record, qreal controlWidth) const {
    p.save();
    QRectF text = frame;
    if (!m_image.isNull()) {
        const QSizeF s = m_image.deviceIndependentSize();
        // The text area starts 5 points past the image's right edge; without an image it is the
        // whole frame.
        text.setLeft(frame.left() + s.width() + 5);
        // The table is flipped: the image sits centred in the row, 3 points in.
        const QPointF at(frame.x() + 3, frame.y() - 1 + std::ceil((frame.height() - s.height()) / 2));
        p.drawImage(QRectF(at, s), m_image);
        // The white frame is four 1-point rectangles laid over the image's edges.
        if (m_hasBorder) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            const qreal x = at.x(), y = at.y(), w = s.width(), h = s.height();
            p.drawRect(QRectF(x, y, w, 1));
            p.drawRect(QRectF(x, y + h - 1, w, 1));
            p.drawRect(QRectF(x, y, 1, h));
            p.drawRect(QRectF(x + w, y, 1, h + 1));
        }
    }
    const QStringList lines = lineTexts(record);
    const QRectF rects[] = {titleInRect(text), releaseDateInRect(text), genreInRect(text), certiInRect(text),
                            overviewInRect(text)};
    QFont regular = p.font();
    regular.setPointSizeF(10);
    regular.setBold(false);
    QFont bold11 = regular;
    bold11.setPointSizeF(11);
    bold11.setBold(true);
    QFont bold10 = regular;
    bold10.setBold(true);
    const QFont fonts[] = {bold11, regular, regular, bold10, regular};
    const QColor colours[] = {Qt::black, Qt::black, Qt::black, QColor::fromRgbF(0.152f, 0.154f, 0.154f),
                              Qt::darkGray};
    for (int i = 0; i < 5; ++i) {
        // A band of zero or negative size is skipped. For example, the title band vanishes once
        // the row is 28.57 points high or less (h × 0.35 − 10 ≤ 0).
        if (rects[i].height() <= 0 || rects[i].width() <= 0) continue;
        p.setFont(fonts[i]);
        p.setPen(colours[i]);
        const QFontMetricsF fm(fonts[i]);
        // One line, cut at the tail; line breaks from the server are already folded.
        p.drawText(rects[i], Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fm.elidedText(lines.at(i), Qt::ElideRight, rects[i].width()));
    }
    // The rule starts at x = 0, not at the frame's left, and spans controlWidth along the frame's
    // last point row.
    p.fillRect(QRectF(0, frame.y() + frame.height() - 1, controlWidth, 1), QColor::fromRgbF(0.451f, 0.451f, 0.451f));
    p.restore();
}

void MovieDBCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight().color().lighter(160));
    // A selected row is filled before the cell draws, so the image and text sit on top of the
    // highlight.
    MovieDBCell cell;
    const QImage thumb = index.data(Qt::DecorationRole).value<QImage>();
    if (!thumb.isNull()) {
        cell.setImage(thumb);
        // Only a real thumbnail gets the white frame; the placeholder is rendered at 70 × 70 and
        // drawn unframed.
        cell.setImageBorder(true);
    } else {
        cell.setImage(NamedImage::image(QStringLiteral("no_poster")).toImage(QSize(70, 70)));
    }
    cell.drawWithFrame(*painter, option.rect, index.data(Qt::UserRole).value<Value>(), option.rect.right() + 1);
}

QSize MovieDBCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The fixed 74-point height matches the size hint that MovieDBController::setMovieArray gives
    // each item.
    return QSize(option.rect.width(), 74);
}
