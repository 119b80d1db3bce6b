/*
 * Lays out and paints one row of the subtitle list: a rounded badge holding the entry's order
 * number, a time code with a two-tone separator under it, up to three lines of subtitle text, and
 * an optional button at the right edge. Every part's rectangle is derived from the row's bounds,
 * and drawWithFrame and hitTest use the same rectangles. The delegate reuses one cell for every
 * row it paints, giving it that row's time code, entry and button state just before drawing. It
 * also follows mouse moves, presses and releases on the button, and calls the cell's action only
 * on a release inside the button of the row that was pressed.
 */
#include "subtitles/editor/ZTProHUDSubtitleCell.h"

#include "platform/graphics/BezierPathAdditions.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTStringExtension.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

namespace {
// Room kept for the badge on the left and the button on the right; the text rectangles subtract
// both.
constexpr qreal kBadgeWidth = 32.0;
constexpr qreal kButtonWidth = 48.0;

TextAttributes timeCodeAttributes() {
    TextAttributes a;
    a.font = Fonts::boldSystem(10.0);
    a.color = QColor::fromRgbF(0.59f, 0.59f, 0.59f);
    a.alignment = TextAlignment::Left;
    a.lineBreak = LineBreakMode::TruncatingTail;
    a.shadow = Shadow{QColor::fromRgbF(0.11f, 0.11f, 0.11f), QSizeF(2, -2), 1.0};
    return a;
}

TextAttributes subtitleAttributes() {
    TextAttributes a;
    a.font = Fonts::system(9.0);
    a.color = Qt::white;
    a.alignment = TextAlignment::Left;
    a.lineBreak = LineBreakMode::TruncatingTail;
    return a;
}

TextAttributes orderAttributes(qreal size) {
    TextAttributes a;
    a.font = ZTFontWithName(QStringLiteral("Futura-MediumItalic"), size);
    a.color = QColor::fromRgbF(0.87f, 0.87f, 0.82f, 1.0f);
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::Clipping;
    a.shadow = Shadow{Qt::black, QSizeF(2, -2), 1.0};
    return a;
}
}  // namespace

// ---- Layout ---------------------------------------------------------------------------

QRectF ZTProHUDSubtitleCell::iconRectForBounds(const QRectF& b) const {
    // The badge is half the row high and centred vertically: for a 62-high row it starts 15.5
    // down, is 31 high and sits 5 in from the left.
    return QRectF(b.x() + 5, b.y() + (b.height() - b.height() / 2) / 2, kBadgeWidth, b.height() / 2);
}

QRectF ZTProHUDSubtitleCell::buttonRectForBounds(const QRectF& b) const {
    // The button takes the full row height in the rightmost 48 units.
    return QRectF(b.x() + b.width() - kButtonWidth, b.y(), kButtonWidth, b.height());
}

QRectF ZTProHUDSubtitleCell::timeCodeRectForBounds(const QRectF& b) const {
    // The list has one column at its left edge: x is measured from 0.
    const qreal width = b.width() - kBadgeWidth - (showsButton() ? kButtonWidth : 0.0);
    // A third of the row less 2.5 high, starting 2.5 down: about 18.17 for a 62-high row. The
    // button's width is given back when no button is shown.
    return QRectF(kBadgeWidth + 12, b.y() + 2.5, width, b.height() / 3 - 2.5);
}

QRectF ZTProHUDSubtitleCell::subtitleRectForBounds(const QRectF& b) const {
    const qreal width = b.width() - kBadgeWidth - (showsButton() ? kButtonWidth : 0.0);
    // For a 62-high row, h is about 43.83, so the text starts about 25.83 down and is about 37.33
    // high.
    const qreal h = 2 * b.height() / 3 + 2.5;
    return QRectF(kBadgeWidth + 12, b.y() + h - 18, width, h - 6.5);
}

QRectF ZTProHUDSubtitleCell::titleRectForBounds(const QRectF& b) const {
    // This is the editable title area that hitTest checks. It always leaves out the button width,
    // whether or not the button is shown.
    return QRectF(kBadgeWidth + 3, b.y() + 2, b.width() - kBadgeWidth - kButtonWidth, b.height());
}

Image ZTProHUDSubtitleCell::buttonImage() const {
    // A press outranks a hover. Otherwise the idle image is used, and the image name's first part
    // is always "selected".
    const QString state = mMouseDownInButton ? QStringLiteral("clicked")
                          : mMouseHoveredInButton ? QStringLiteral("rollover")
                                                  : QStringLiteral("selected");
    return NamedImage::image(QStringLiteral("40_22_hud_%1_%2").arg(QStringLiteral("selected"), state));
}

QRectF ZTProHUDSubtitleCell::buttonImageRectForBounds(const QRectF& b) const {
    const QSizeF s = buttonImage().size();
    const QRectF k = buttonRectForBounds(b);
    // The image is right-aligned in the button rectangle, pushed 2.5 further right, trimmed by 2
    // and centred vertically.
    return QRectF(k.x() + k.width() - s.width() + 2.5, k.y() + (k.height() - s.height()) / 2, s.width() - 2, s.height());
}

QString ZTProHUDSubtitleCell::displayContent(const QString& content) {
    // The pairs come before the single characters, so CR LF or LF CR counts as one break rather
    // than two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n\r|\r|\n"));
    const QStringList lines = content.split(lineBreak);
    // Up to two lines are shown as they are. From three lines on, only the first two are kept and
    // a third line with the localised "More" text and dots is added: "a\r\nb\nc" gives "a\nb\n"
    // plus that line.
    if (lines.size() <= 2) return lines.join(QLatin1Char('\n'));
    return lines[0] + QLatin1Char('\n') + lines[1] + QLatin1Char('\n') +
           QStringLiteral("%1 .......").arg(ZTLocalizedString("More"));
}

ZTProHUDSubtitleCell::OrderLayout ZTProHUDSubtitleCell::orderLayout(const Value& order, const QRectF& r) {
    OrderLayout layout;
    // A missing or non-numeric order leaves the text empty, and drawWithFrame then draws no
    // number.
    if (!order.isNumber()) return layout;
    layout.text = QString::number(order.toInt());
    const QSizeF measured = textSize(layout.text, orderAttributes(13.0));
    qreal x = r.x() + (r.width() - measured.width()) / 2;
    // The width is measured at 13 points. If it fills the badge, the size drops to 10 and the text
    // starts 2 from the left. The vertical position still uses the 13-point height.
    if (measured.width() >= r.width()) {
        // Too wide for the badge: the smaller size, from the badge's left edge.
        layout.pointSize = 10.0;
        x = r.x() + 2;
    }
    layout.origin = QPointF(x, r.y() + (r.height() - measured.height()) / 2 - 1);
    return layout;
}

// ---- Drawing ---------------------------------------------------------------------------

void ZTProHUDSubtitleCell::drawWithFrame(QPainter& painter, const QRectF& frame, const Value& entry) const {
    painter.save();
    // The cell's frame is where the painter's origin is: the view is top-down.
    Canvas canvas(painter, QSizeF(frame.x() + frame.width(), frame.y() + frame.height()), true);

    // Badge.
    const QRectF badge = iconRectForBounds(frame);
    BezierPathAdditions::fillRoundRectInRect(canvas, badge, 2.5, QColor::fromRgbF(0.83f, 0.83f, 0.83f));
    const QRectF inset = badge.adjusted(1.5, 1.5, -1.5, -1.5);
    // A reddish gradient when mIsChangeColor is set, grey otherwise, drawn at 270 inside the inset
    // rounded rectangle.
    const Gradient gradient = mIsChangeColor
                                  ? Gradient(QColor::fromRgbF(0.29f, 0.05f, 0.18f), QColor::fromRgbF(0.36f, 0.06f, 0.18f))
                                  : Gradient(QColor::fromRgbF(0.163f, 0.163f, 0.163f), QColor::fromRgbF(0.225f, 0.225f, 0.225f));
    gradient.drawInPath(canvas, BezierPathAdditions::roundRectInRect(inset, 2.5), 270);

    // Order number.
    const OrderLayout order = orderLayout(entry.value(QStringLiteral("order")), inset);
    if (!order.text.isEmpty()) canvas.drawText(order.text, order.origin, orderAttributes(order.pointSize));

    // Time code, then the separator under it.
    const QRectF t = timeCodeRectForBounds(frame).translated(0, 2.5);
    canvas.drawText(mTimeCodeString, t, timeCodeAttributes());
    // Two 1-unit rules, dark above light, placed 3 and 2 above the time-code rectangle's bottom
    // and 3.5 shorter than its width.
    canvas.fillRect(QRectF(t.x(), t.y() + t.height() - 3, t.width() - 3.5, 1), QColor::fromRgbF(0.06f, 0.06f, 0.06f));
    canvas.fillRect(QRectF(t.x(), t.y() + t.height() - 2, t.width() - 3.5, 1), QColor::fromRgbF(0.32f, 0.32f, 0.32f));

    // Text: every line its own, cut at the rectangle's width.
    const QRectF s = subtitleRectForBounds(frame).adjusted(0, 0, -15, 0);
    const TextAttributes text = subtitleAttributes();
    const qreal lineHeight = Fonts::lineHeight(text.font);
    qreal y = s.y();
    for (const QString& line : displayContent(entry.value(QStringLiteral("content")).toString()).split(QLatin1Char('\n'))) {
        // Drawing stops at the first line whose bottom would pass the rectangle's bottom by more
        // than 0.5. The rest is dropped.
        if (y + lineHeight > s.y() + s.height() + 0.5) break;
        canvas.drawText(line, QRectF(s.x(), y, s.width(), lineHeight), text);
        y += lineHeight;
    }

    if (showsButton()) canvas.drawImage(buttonImage(), buttonImageRectForBounds(frame));
    painter.restore();
}

int ZTProHUDSubtitleCell::hitTest(const QPointF& point, const QRectF& frame) const {
    // The title area is tested first and trimmed by 16 at the right, so a point in both areas
    // counts as editable text.
    if (titleRectForBounds(frame).adjusted(0, 0, -16, 0).contains(point)) return HitContentArea | HitEditableTextArea;
    if (showsButton() && buttonImageRectForBounds(frame).contains(point)) return HitContentArea | HitTrackableArea;
    return HitNone;
}

// ---- The list's painter -------------------------------------------------------------------

ZTProHUDSubtitleCellDelegate::ZTProHUDSubtitleCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ZTProHUDSubtitleCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const int row = index.row();
    // The selection colour goes down first; the cell then draws over it.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, QColor::fromRgbF(0.24f, 0.29f, 0.42f));
    // Without the callbacks, the time code is empty and the entry is an empty Value, so no order
    // number is drawn.
    m_cell.setTimeCodeString(m_timeCodeForRow ? m_timeCodeForRow(row) : QString());
    m_cell.setMouseHoveredInButton(row == m_hoverRow);
    // A pressed button looks pressed only while the pointer is on it.
    m_cell.setMouseDownInButton(row == m_pressRow && row == m_hoverRow);
    m_cell.drawWithFrame(*painter, QRectF(option.rect), m_entryForRow ? m_entryForRow(row) : Value());
}

QRect ZTProHUDSubtitleCellDelegate::trackingRect(const QRect& frame, const QModelIndex&) const {
    // An empty rectangle when there is no button, so nothing is tracked.
    if (!m_cell.showsButton()) return QRect();
    return m_cell.buttonRectForBounds(QRectF(frame)).toAlignedRect();
}

void ZTProHUDSubtitleCellDelegate::mouseEntered(const QModelIndex& index) {
    m_hoverRow = index.row();
}

void ZTProHUDSubtitleCellDelegate::mouseExited(const QModelIndex&) {
    m_hoverRow = -1;
}

QSize ZTProHUDSubtitleCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Every row is 62 high, as wide as the view offers.
    return QSize(option.rect.width(), 62);
}

bool ZTProHUDSubtitleCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!m_cell.showsButton()) return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    const QRectF button = m_cell.buttonRectForBounds(QRectF(option.rect));
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    // Only mouse events matter here; anything else is left unhandled.
    if (!mouse) return false;
    const bool inside = button.contains(mouse->position());
    const int row = index.row();
    switch (event->type()) {
    case QEvent::MouseMove:
        // The view is repainted only when this row's hover state changes. Moving off the button
        // while pressed cancels the press, so a later release does not fire.
        if ((inside ? row : -1) != m_hoverRow) {
            m_hoverRow = inside ? row : -1;
            if (view) view->viewport()->update();
        }
        if (m_pressRow >= 0 && !inside) {
            m_pressRow = -1;
            if (view) view->viewport()->update();
        }
        return false;
    case QEvent::MouseButtonPress:
        if (!inside) return false;
        m_pressRow = row;
        if (view) view->viewport()->update();
        // A press inside the button is consumed, so the view does not also select or edit on it.
        return true;
    case QEvent::MouseButtonRelease: {
        // The action fires only when the release is inside the button of the row that was pressed.
        // The press is cleared and the view repainted either way, and the result tells the view
        // whether the event was used.
        const bool fire = m_pressRow == row && inside;
        m_pressRow = -1;
        if (view) view->viewport()->update();
        if (fire) m_cell.performAction();
        return fire;
    }
    default:
        return false;
    }
}
