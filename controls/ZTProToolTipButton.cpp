/*
 * Draws a toolbar button from its image and title and shows the title in a bubble while the
 * pointer rests on it. enterEvent opens the bubble only when the window is active and the tooltip
 * default is on. Leaving, pressing, releasing and destruction all close it. The bubble is held in
 * a guarded pointer set by drawTooltipWindow, and tooltipPoint places it at a fixed height under
 * the top of the window's content. paintEvent places the image and title through the static
 * layout, which depends only on the sizes it is given.
 */
#include "controls/ZTProToolTipButton.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"
#include "platform/UserDefaults.h"
#include "views/ZTProToolTipWindow.h"
#include "controls/ZTToolTipBubble.h"
#include "utilities/SettingsKeys.h"

#include <QFontMetricsF>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>

ZTProToolTipButton::ZTProToolTipButton(QWidget* parent) : QAbstractButton(parent) {
    // Matches sizeHint.
    resize(22, 22);
    setFocusPolicy(Qt::NoFocus);
}

ZTProToolTipButton::~ZTProToolTipButton() {
    // Closing here keeps the bubble from outliving the button it points at.
    hideTooltipWindow();
}

void ZTProToolTipButton::setImage(const Image& image) {
    m_image = image;
    update();
}

bool ZTProToolTipButton::checkTurnOnTooltipInPrefs() {
    // Read at every entry, so a change to the default takes effect at the next hover.
    return UserDefaults::standard().boolForKey(SettingsKey::TURNONTOOLTIP);
}

QPoint ZTProToolTipButton::tooltipPoint() const {
    // The height is the window's, not the button's: 52 under the top of a window frame
    // whose title bar is 22 high. A main window's content is its central widget (its
    // menu bar is the desktop's business, not the content's).
    constexpr double kUnderContentTop = 52.0 - 22.0;
    const QWidget* w = window();
    double top = 0;
    // Without a main window or a central widget the top stays 0, the window's own top; with a
    // central widget at y 24 the point's y is 24 + 30 = 54.
    if (const auto* main = qobject_cast<const QMainWindow*>(w); main && main->centralWidget())
        top = main->centralWidget()->mapTo(w, QPoint(0, 0)).y();
    // A button at x 100, 22 wide, gives 100 + 11 + 6 = 117.
    const double x = geometry().x() + width() / 2.0 + 6.0;
    return QPointF(x, top + kUnderContentTop).toPoint();
}

ZTProToolTipButton::Layout ZTProToolTipButton::layout(const QSizeF& bounds, const QSizeF& imageSize, qreal lineHeight) {
    Layout out;
    QSizeF s = imageSize;
    // Only an image larger than the bounds is scaled, keeping its aspect ratio: bounds 22 × 22 and
    // an image of 44 × 33 give 22 × 16.5, placed at x 0, y 5.5.
    if (s.width() > bounds.width() || s.height() > bounds.height()) s = s.scaled(bounds, Qt::KeepAspectRatio);
    out.image = QRectF(QPointF((bounds.width() - s.width()) / 2, bounds.height() - s.height()), s);
    const qreal room = bounds.height() - s.height();
    // The title needs at least one whole line above the image; a line height of 0 or less never
    // makes room.
    if (room >= lineHeight && lineHeight > 0) out.title = QRectF(0, 0, bounds.width(), room);
    return out;
}

QFont ZTProToolTipButton::titleFont() const {
    // The platform's regular control text.
    return Fonts::system(13.0);
}

void ZTProToolTipButton::drawTooltipWindow() {
    // While the bubble shows, this call closes it, so two calls in a row toggle it.
    if (m_attachedWindow) {
        hideTooltipWindow();
        return;
    }
    // The guarded pointer reads null once the bubble is deleted, so attachedWindow and the check
    // above follow it without extra bookkeeping.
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
    const bool active = isInKeyWindow(this);
    // A disabled button, or one outside the key window, is drawn at 0.45 opacity; a pressed
    // enabled one at 0.6; any other at full opacity.
    if (!isEnabled() || !active) p.setOpacity(0.45);
    else if (isDown()) p.setOpacity(0.6);
    const QFont font = titleFont();
    // With no image the layout gets an empty size, so the image takes no room and the title may
    // use the whole height.
    const Layout l = layout(QSizeF(size()), m_image.isNull() ? QSizeF() : m_image.size(), Fonts::lineHeight(font));
    if (!m_image.isNull()) m_image.draw(p, l.image);
    if (!l.title.isEmpty() && !m_title.isEmpty()) {
        p.setFont(font);
        p.setPen(isEnabled() ? QColor(Qt::black) : QColor(Qt::gray));
        // The title is elided at the right to fit the width of the title rect.
        const QString text = QFontMetricsF(font).elidedText(textForOneLine(m_title), Qt::ElideRight, l.title.width());
        p.drawText(l.title, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, text);
    }
}

void ZTProToolTipButton::enterEvent(QEnterEvent* event) {
    // Inactive windows get no bubble, though the button still repaints.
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
    // The bubble is closed on press and on release, so it does not stay up through a click.
    hideTooltipWindow();
    QAbstractButton::mousePressEvent(event);
}

void ZTProToolTipButton::mouseReleaseEvent(QMouseEvent* event) {
    hideTooltipWindow();
    QAbstractButton::mouseReleaseEvent(event);
}
