/*
 * A button drawn from a normal and a pressed image that runs its action and emits clicked() when a
 * left press is released inside it, and shows a tool-tip bubble on hover. Press, move and release
 * share two flags: m_isClick marks a press that began while enabled, and m_mouseDragged marks that
 * the pointer has since left the rect. currentImage() reads both flags to choose the image and
 * opacity that paintEvent draws. The hover bubble is held through a QPointer and is hidden again
 * on leave, press, release and destruction.
 */
#include "controls/ZTProButtonView.h"

#include "controls/ZTProToolTipButton.h"
#include "views/ZTProToolTipWindow.h"
#include "controls/ZTToolTipBubble.h"

#include <QMouseEvent>
#include <QPainter>

ZTProButtonView::ZTProButtonView(QWidget* parent) : QWidget(parent) {}

// Hides any bubble still attached to this view before the view goes away.
ZTProButtonView::~ZTProButtonView() {
    hideTooltipWindow();
}

// With no image yet, reports a fixed 22 by 22 size; otherwise the normal image's own size.
QSize ZTProButtonView::sizeHint() const {
    return m_image.isNull() ? QSize(22, 22) : m_image.size().toSize();
}

void ZTProButtonView::setImage(const Image& image) {
    m_image = image;
    update();
}

void ZTProButtonView::setAlternateImage(const Image& image) {
    m_pressedImage = image;
    update();
}

// Works as a toggle: an attached bubble is hidden and no new one is shown.
void ZTProButtonView::drawTooltipWindow() {
    if (m_attachedWindow) {
        hideTooltipWindow();
        return;
    }
    // The point is in window coordinates, 12.5 below the view's centre; a 22 by 22 view at (100,
    // 40) in its window gives (111, 63.5), which toPoint() rounds to (111, 64).
    const QPointF centre = QPointF(mapTo(window(), QPoint(0, 0))) + QPointF(width() / 2.0, height() / 2.0 + 12.5);
    m_attachedWindow = ZTToolTipBubble::show(this, m_toolTipString, centre.toPoint(), 5.5, 0.75);
}

void ZTProButtonView::hideTooltipWindow() {
    ZTToolTipBubble::hide(m_attachedWindow);
}

bool ZTProButtonView::event(QEvent* event) {
    // Swallows Qt's own tool-tip event so only the bubble ever appears.
    if (event->type() == QEvent::ToolTip) return true;
    return QWidget::event(event);
}

void ZTProButtonView::enterEvent(QEnterEvent* event) {
    if (!window()->isActiveWindow()) return;  // nothing at all in a window that is not main
    if (!m_doesNotTrackMouseInside && mouseEventInRange(event->position().toPoint()) &&
        ZTProToolTipButton::checkTurnOnTooltipInPrefs() && isEnabled())
        drawTooltipWindow();
    else
        hideTooltipWindow();
}

void ZTProButtonView::leaveEvent(QEvent*) {
    hideTooltipWindow();
    update();
}

void ZTProButtonView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    hideTooltipWindow();
    m_isClick = isEnabled();
    update();
}

void ZTProButtonView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_isClick) return;
    // The flag is true while the pointer is outside the rect, and currentImage() then shows the
    // normal image; moving back inside brings the pressed image back.
    m_mouseDragged = !mouseEventInRange(event->position().toPoint());
    update();
}

void ZTProButtonView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    hideTooltipWindow();
    // The decision is taken before the flags are reset, and the reset and repaint come before the
    // action runs, so the action sees the view at rest.
    const bool send = m_isClick && mouseEventInRange(event->position().toPoint()) && isEnabled();
    m_isClick = false;
    m_mouseDragged = false;
    update();
    if (send) {
        if (m_action) m_action();
        emit clicked();
    }
}

Image ZTProButtonView::currentImage(double* fraction) const {
    double f = 1.0;
    Image img;
    // Enabled: the pressed image only while a press is held inside. Disabled: the pressed image
    // whenever m_isClick is set, drawn at 0.8 opacity.
    if (isEnabled()) img = m_isClick && !m_mouseDragged ? m_pressedImage : m_image;
    else {
        img = m_isClick ? m_pressedImage : m_image;
        f = 0.8;
    }
    if (fraction) *fraction = f;
    return img;
}

void ZTProButtonView::paintEvent(QPaintEvent*) {
    // Nothing is drawn until both images are set.
    if (m_image.isNull() || m_pressedImage.isNull()) return;
    double fraction = 1.0;
    const Image img = currentImage(&fraction);
    QPainter p(this);
    p.setOpacity(fraction);
    // At its own size from the view's origin.
    img.draw(p, QRectF(QPointF(0, 0), img.size()));
}
