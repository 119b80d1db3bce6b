/*
 * A push button that shows its own tooltip bubble while the pointer is over it, in place of Qt's
 * standard tooltip. It stays enabled only while its window is active or can become key. Entering
 * shows the bubble through ZTToolTipBubble, and leaving, pressing, releasing and destruction all
 * hide it. Window events re-check the enabled state. A press on a button with a menu opens the
 * menu below the button instead of the normal click.
 */
#include "controls/ZTTooltipButton.h"

#include "views/ZTProToolTipWindow.h"
#include "controls/ZTToolTipBubble.h"

#include <QMenu>
#include <QMouseEvent>

#include <cmath>

ZTTooltipButton::ZTTooltipButton(QWidget* parent) : QPushButton(parent) {}

ZTTooltipButton::~ZTTooltipButton() {
    hideTooltipWindow();
}

void ZTTooltipButton::setToolTipString(const QString& text) {
    m_tooltipString = text;
    update();
}

QPoint ZTTooltipButton::tooltipPoint() const {
    // The bubble's point is the button's centre in window coordinates, 12.5 points lower. A 30 by
    // 20 button at (10, 40) gives (25, 62.5), rounded to (25, 63).
    const QPointF centre = QPointF(mapTo(window(), QPoint(0, 0))) + QPointF(width() / 2.0, height() / 2.0 + 12.5);
    return centre.toPoint();
}

void ZTTooltipButton::showTooltipWindow() {
    // A call while the bubble is up hides it instead, so the call toggles.
    if (m_window) {
        hideTooltipWindow();
        return;
    }
    // The label is 5.5 points wider than its text, and the background is 75% opaque.
    m_window = ZTToolTipBubble::show(this, m_tooltipString, tooltipPoint(), 5.5, 0.75);
}

void ZTTooltipButton::hideTooltipWindow() {
    ZTToolTipBubble::hide(m_window);
}

bool ZTTooltipButton::canBecomeKey(const QWidget* window) {
    if (!window) return false;
    // Windows that refuse focus, and tooltip windows, cannot become key.
    if (window->windowFlags() & Qt::WindowDoesNotAcceptFocus) return false;
    return window->windowType() != Qt::ToolTip;
}

void ZTTooltipButton::updateEnabledForWindow() {
    // Only an enabled button decides again: one disabled by its owner stays so.
    if (!isEnabled()) return;
    const QWidget* w = window();
    setEnabled(w->isActiveWindow() || canBecomeKey(w));
}

bool ZTTooltipButton::event(QEvent* event) {
    switch (event->type()) {
    // Swallowing the standard tooltip event keeps Qt's own tooltip from showing alongside the
    // bubble.
    case QEvent::ToolTip: return true;
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: updateEnabledForWindow(); break;
    default: break;
    }
    return QPushButton::event(event);
}

void ZTTooltipButton::enterEvent(QEnterEvent* event) {
    // The bubble shows only when tracking is on, the button is enabled and its window is active.
    if (!m_doesNotTrackMouseInside && isEnabled() && window()->isActiveWindow()) showTooltipWindow();
    QPushButton::enterEvent(event);
}

void ZTTooltipButton::leaveEvent(QEvent* event) {
    hideTooltipWindow();
    QPushButton::leaveEvent(event);
}

void ZTTooltipButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;  // a right click does nothing
    hideTooltipWindow();
    m_isPressed = true;
    if (QMenu* m = menu()) {
        // The menu opens under the lower left corner; the button's action is not sent.
        setDown(true);
        // exec blocks until the menu closes, so the down state and the pressed flag are reset only
        // after it returns.
        m->exec(mapToGlobal(QPoint(-1, height() + 2)));
        setDown(false);
        m_isPressed = false;
        return;
    }
    QPushButton::mousePressEvent(event);
}

void ZTTooltipButton::mouseReleaseEvent(QMouseEvent* event) {
    hideTooltipWindow();
    m_isPressed = false;
    QPushButton::mouseReleaseEvent(event);
}
