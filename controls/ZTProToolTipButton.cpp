#include "ZTProToolTipButton.h"

#include "UserDefaults.h"
#include "ZTProToolTipWindow.h"
#include "ZTToolTipBubble.h"

#include <QMouseEvent>
#include <QPainter>

ZTProToolTipButton::ZTProToolTipButton(QWidget* parent) : QAbstractButton(parent) {
    resize(22, 22);
    setFocusPolicy(Qt::NoFocus);
}

ZTProToolTipButton::~ZTProToolTipButton() {
    hideTooltipWindow();
}

void ZTProToolTipButton::setImage(const Image& image) {
    m_image = image;
    update();
}

bool ZTProToolTipButton::checkTurnOnTooltipInPrefs() {
    return UserDefaults::standard().boolForKey(QStringLiteral("TURNONTOOLTIP"));
}

QPoint ZTProToolTipButton::tooltipPoint() const {
    const QPoint bottomCentre = mapTo(window(), QPoint(width() / 2, height()));
    return bottomCentre + QPoint(6, 0);
}

void ZTProToolTipButton::drawTooltipWindow() {
    if (m_attachedWindow) {
        hideTooltipWindow();
        return;
    }
    m_attachedWindow = ZTToolTipBubble::show(this, m_title, tooltipPoint(), 3.5, 0.9);
}

void ZTProToolTipButton::hideTooltipWindow() {
    ZTToolTipBubble::hide(m_attachedWindow);
}

bool ZTProToolTipButton::event(QEvent* event) {
    // The bubble replaces the platform's tool tip.
    if (event->type() == QEvent::ToolTip) return true;
    return QAbstractButton::event(event);
}

void ZTProToolTipButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = window()->isActiveWindow();
    if (!isEnabled() || !active) p.setOpacity(0.45);
    else if (isDown()) p.setOpacity(0.6);
    if (!m_image.isNull()) {
        const QSizeF s = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        m_image.draw(p, QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s));
    }
}

void ZTProToolTipButton::enterEvent(QEnterEvent* event) {
    if (window()->isActiveWindow() && checkTurnOnTooltipInPrefs()) drawTooltipWindow();
    update();
    QAbstractButton::enterEvent(event);
}

void ZTProToolTipButton::leaveEvent(QEvent* event) {
    hideTooltipWindow();
    update();
    QAbstractButton::leaveEvent(event);
}

void ZTProToolTipButton::mousePressEvent(QMouseEvent* event) {
    hideTooltipWindow();
    QAbstractButton::mousePressEvent(event);
}

void ZTProToolTipButton::mouseReleaseEvent(QMouseEvent* event) {
    hideTooltipWindow();
    QAbstractButton::mouseReleaseEvent(event);
}
