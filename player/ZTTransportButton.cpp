/*
 * Draws a named image centred in the button, scaled down to fit, and switches to the alternate
 * image while the button is down. Every activation goes through send, which calls the action set
 * by setAction. A plain button sends once, on a left release inside it. A continuous button starts
 * m_repeat on press, and each timeout sends with m_state unchanged. Its release, whether from the
 * mouse or from performClick, stops the timer, flips m_state and sends once more.
 */
#include "player/ZTTransportButton.h"

#include "platform/graphics/NamedImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// A held continuous button starts repeating after this delay, then repeats at the interval.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 75;
}

ZTTransportButton::ZTTransportButton(QWidget* parent) : QAbstractButton(parent) {
    // The button never takes keyboard focus, so clicking it leaves the focus where it was.
    setFocusPolicy(Qt::NoFocus);
    m_repeat.setSingleShot(false);
    // mousePressEvent arms the timer with the 400 ms delay, and the first timeout drops the
    // interval to 75 ms. Held for 560 ms, the button sends at about 400, 475 and 550 ms.
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        m_repeat.setInterval(kRepeatIntervalMs);
        sendWhileHeld();
    });
}

void ZTTransportButton::setImage(const QString& name) {
    m_image = name;
    update();
}

void ZTTransportButton::setAlternateImage(const QString& name) {
    m_alternateImage = name;
    update();
}

void ZTTransportButton::setAction(const QString& name, Action action) {
    m_actionName = name;
    m_action = std::move(action);
}

// With no action set, a send does nothing.
void ZTTransportButton::send() {
    if (m_action) m_action(this);
}

// A continuous button goes through release here, so a menu click also flips the state, just as a
// quick mouse click does.
void ZTTransportButton::performClick() {
    if (m_continuous) {
        release();
        return;
    }
    send();
}

void ZTTransportButton::sendWhileHeld() { send(); }

void ZTTransportButton::release() {
    m_repeat.stop();
    // Any nonzero state becomes 0 and 0 becomes 1. The controller sets its continuous buttons back
    // to 1 after each release send.
    m_state = m_state == 0 ? 1 : 0;
    send();
}

QSize ZTTransportButton::sizeHint() const {
    const QSizeF s = NamedImage::image(m_image).size();
    // An empty image name, or an image that has no size, falls back to 24×24.
    return s.isEmpty() ? QSize(24, 24) : s.toSize();
}

void ZTTransportButton::paintEvent(QPaintEvent*) {
    const QString name = isDown() && !m_alternateImage.isEmpty() ? m_alternateImage : m_image;
    const Image image = NamedImage::image(name);
    if (image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF s = image.size();
    // Images are only ever scaled down. A 40×20 image in a 30×30 button is drawn at 30×15, offset
    // 7.5 from the top.
    if (s.width() > width() || s.height() > height()) s.scale(size(), Qt::KeepAspectRatio);
    image.draw(painter, QRectF(QPointF((width() - s.width()) / 2.0, (height() - s.height()) / 2.0), s));
}

void ZTTransportButton::mousePressEvent(QMouseEvent* event) {
    // Ignored presses propagate to the parent widget.
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    setDown(true);
    if (m_continuous) {
        m_repeat.setInterval(kRepeatDelayMs);
        m_repeat.start();
    }
    event->accept();
}

void ZTTransportButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release with no matching press here is passed on.
    if (event->button() != Qt::LeftButton || !isDown()) {
        event->ignore();
        return;
    }
    setDown(false);
    const bool inside = rect().contains(event->position().toPoint());
    // A held continuous button always ends with its release send, even off the
    // button: the controller's fast motion stops on it.
    if (m_continuous) release();
    else if (inside) send();
    event->accept();
}
