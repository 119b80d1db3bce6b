/*
 * Implements the slice-drawn push button. paintEvent picks a look from the enabled and pressed
 * states, then draws the slices for the button's placement, the optional icon and the title. The
 * hover, press and release handlers keep the roll-over flag current and repaint the parent as
 * well. Activation changes trigger a repaint so the dimming follows the window. setPosition does
 * not repaint, so placement and highlight must be set before the first paint.
 */
#include "controls/ZTMButton.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "controls/KeyEquivalent.h"
#include "platform/graphics/Text.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {
constexpr qreal kCapWidth = 12.0;
constexpr qreal kSliceHeight = 25.0;
constexpr qreal kDimmed = 0.7;
}

ZTMButton::ZTMButton(QWidget* parent) : QAbstractButton(parent) {
    m_normal = {NamedImage::image(QStringLiteral("12x25_btn_left")), NamedImage::image(QStringLiteral("1x25_btn_middle")),
                NamedImage::image(QStringLiteral("12x25_btn_right"))};
    m_pressed = {NamedImage::image(QStringLiteral("12x25_btn_left_press")),
                 NamedImage::image(QStringLiteral("1x25_btn_middle_press")),
                 NamedImage::image(QStringLiteral("12x25_btn_right_press"))};
    m_rollover = {NamedImage::image(QStringLiteral("12x25_btn_left_rollover")),
                  NamedImage::image(QStringLiteral("1x25_btn_middle_rollover")),
                  NamedImage::image(QStringLiteral("12x25_btn_right_rollover"))};
    // Dialog buttons answer the mouse and their key equivalents, not the focus chain.
    setFocusPolicy(Qt::NoFocus);
    // WA_Hover makes Qt repaint the button as the pointer enters and leaves it.
    setAttribute(Qt::WA_Hover);
}

ZTMButton::ZTMButton(const QRect& frame, QWidget* parent) : ZTMButton(parent) {
    setGeometry(frame);
}

void ZTMButton::setPosition(int position, bool highlighted) {
    m_position = position;
    m_highlighted = highlighted;
}

void ZTMButton::setButtonTitle(const QString& title, bool bold) {
    m_buttonTitle = title;
    m_isBold = bold;
    setAccessibleName(title);
    update();
}

void ZTMButton::setButtonImage(const Image& image) {
    m_buttonImage = image;
    update();
}

void ZTMButton::setKeyEquivalent(const QString& key) {
    KeyEquivalent::set(this, key);
}

QString ZTMButton::keyEquivalent() const {
    return KeyEquivalent::of(this);
}

QSize ZTMButton::sizeHint() const {
    TextAttributes a;
    a.font = m_isBold ? Fonts::boldSystem(11.0) : Fonts::system(11.0);
    const int titleWidth = int(textSize(m_buttonTitle, a).width());
    // The width is the title plus both caps and 8 points, with a minimum of 80: a 50-point title
    // gives 82.
    return QSize(std::max(80, titleWidth + 2 * int(kCapWidth) + 8), int(kSliceHeight));
}

const ZTMButton::Slices& ZTMButton::slicesFor(Look look) const {
    switch (look) {
    case Look::Disabled: return m_normal;
    // Disabled uses the normal slices, which drawSlices dims. A press shows the roll-over slices
    // only while the flag is set, and mousePressEvent clears it.
    case Look::Pressed: return m_rollOver ? m_rollover : m_pressed;
    case Look::Normal:
        // The stand-alone default button always wears the roll-over slices.
        if (m_position == 3) return (m_rollOver || m_highlighted) ? m_rollover : m_normal;
        return m_rollOver ? m_rollover : m_normal;
    }
    return m_normal;
}

void ZTMButton::drawSlices(Canvas& canvas, Look look) {
    const Slices& s = slicesFor(look);
    const qreal w = width();
    // Opacity drops to 0.7 when the button is disabled or its window is not the key window.
    const qreal fraction = (look == Look::Disabled || !isInKeyWindow(this)) ? kDimmed : 1.0;
    auto cap = [&](const Image& img, qreal x) {
        canvas.drawImage(img, QRectF(x, 0, kCapWidth, kSliceHeight), QRectF(), CompositeOp::SourceOver, fraction);
    };
    auto middle = [&](qreal x, qreal mw) {
        canvas.drawImage(s.middle, QRectF(x, 0, mw, kSliceHeight), QRectF(), CompositeOp::SourceOver, fraction);
    };
    bool separator = false;
    // Placements 0 and 1 leave the last column for a 1-point grey separator, placement 2 leaves it
    // empty, and placement 3 draws both caps; any other value draws nothing. Example: at width
    // 100, placement 0 draws the left cap over 0 to 12, the middle over 12 to 99 and the separator
    // at 99.
    switch (m_position) {
    case 0:
        cap(s.left, 0);
        middle(kCapWidth, w - 13);
        separator = true;
        break;
    case 1:
        middle(0, w);
        separator = true;
        break;
    case 2:
        // The last column stays empty, like the gap the separator leaves elsewhere.
        middle(0, w - 13);
        cap(s.right, w - 13);
        break;
    case 3:
        cap(s.left, 0);
        middle(kCapWidth, w - 2 * kCapWidth);
        cap(s.right, w - kCapWidth);
        break;
    default: return;
    }
    // The separator dims only for the disabled look, not for an inactive window.
    if (separator)
        canvas.fillRect(QRectF(w - 1, 3, 1, 19),
                        Colors::device(0.7137255, 0.7137255, 0.7137255, look == Look::Disabled ? kDimmed : 1.0));
}

void ZTMButton::drawButtonImage(Canvas& canvas) {
    if (m_buttonImage.isNull() || m_buttonImage.size().isEmpty()) return;
    const QSizeF is = m_buttonImage.size();
    qreal x = (width() - is.width()) / 2;
    // The icon is nudged one point right at the left end of a strip and one point left at the
    // right end.
    if (m_position == 0) x += 1;
    else if (m_position == 2) x -= 1;
    const qreal y = (height() - is.height()) / 2;
    // The icon dims in an inactive window but not when disabled.
    canvas.drawImage(m_buttonImage, QPointF(x, y), CompositeOp::SourceOver, isInKeyWindow(this) ? 1.0 : kDimmed);
}

void ZTMButton::drawTitle(Canvas& canvas) {
    // Only a null title is skipped; an empty title still goes through the drawing path.
    if (m_buttonTitle.isNull()) return;
    TextAttributes a;
    a.font = m_isBold ? Fonts::boldSystem(11.0) : Fonts::system(11.0);
    a.lineBreak = LineBreakMode::TruncatingTail;
    a.alignment = TextAlignment::Center;
    a.shadow = Shadow{Colors::whiteColor(), QSizeF(0, -1), 1.0};
    // Disabled titles are dark grey; enabled ones are black in the key window and grey otherwise.
    if (!isEnabled()) a.color = Colors::darkGray();
    else a.color = isInKeyWindow(this) ? Colors::black() : Colors::gray();
    const qreal titleWidth = textSize(m_buttonTitle, a).width();
    // The title is centred horizontally by its measured width and drawn 5 points from the top.
    canvas.drawText(m_buttonTitle, QPointF((width() - titleWidth) / 2, 5.0), a);
}

void ZTMButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, false);
    const Look look = !isEnabled() ? Look::Disabled : (isDown() ? Look::Pressed : Look::Normal);
    drawSlices(canvas, look);
    drawButtonImage(canvas);
    drawTitle(canvas);
}

void ZTMButton::redisplayWithSuperview() {
    update();
    if (parentWidget()) parentWidget()->update();
}

void ZTMButton::enterEvent(QEnterEvent* event) {
    // setTurnOffRollOver blocks only the enter side; leaving always clears the flag.
    if (!m_turnOffRollOver) m_rollOver = true;
    redisplayWithSuperview();
    QAbstractButton::enterEvent(event);
}

void ZTMButton::leaveEvent(QEvent* event) {
    m_rollOver = false;
    redisplayWithSuperview();
    QAbstractButton::leaveEvent(event);
}

void ZTMButton::mousePressEvent(QMouseEvent* event) {
    // The strip behind the button repaints during the press; the roll-over look
    // comes back only when the pointer enters again.
    m_rollOver = false;
    if (parentWidget()) parentWidget()->update();
    QAbstractButton::mousePressEvent(event);
}

void ZTMButton::mouseReleaseEvent(QMouseEvent* event) {
    m_rollOver = false;
    // The click may close the window and let its owner go.
    QPointer<ZTMButton> self(this);
    QAbstractButton::mouseReleaseEvent(event);
    if (self) update();
}

void ZTMButton::changeEvent(QEvent* event) {
    // Slices, icon and title dim when the window stops being the active one.
    if (event->type() == QEvent::ActivationChange) update();
    QAbstractButton::changeEvent(event);
}
