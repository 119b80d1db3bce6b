/*
 * Base for the custom-drawn buttons: keeps the images, the tag and the checked state, and repaints
 * on changes. It draws the current image centred, at half opacity when disabled, and centres title
 * lines for subclasses.
 */
#include "controls/Button.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"

#include <QEvent>
#include <QPainter>

Button::Button(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    // No focus from clicks or tabs; the hover attribute makes entering and leaving repaint.
    setAttribute(Qt::WA_Hover);
}

void Button::setImage(const Image& image) {
    m_image = image;
    update();
}

void Button::setAlternateImage(const Image& image) {
    m_alternateImage = image;
    update();
}

void Button::setState(int state) {
    // Any non-zero state means on; the button is made checkable first, since Qt ignores setChecked
    // otherwise.
    if (!isCheckable()) setCheckable(true);
    setChecked(state != 0);
    update();
}

bool Button::isInActiveWindow() const {
    return isInKeyWindow(this);
}

QSize Button::sizeHint() const {
    return m_image.isNull() ? QSize(20, 20) : m_image.size().toSize();
}

Image Button::currentImage() const {
    if (isDown() && !m_alternateImage.isNull()) return m_alternateImage;
    return m_image;
}

void Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, false);
    const Image img = currentImage();
    if (img.isNull()) return;
    const QSizeF s = img.size();
    canvas.drawImage(img, QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), CompositeOp::SourceOver,
                     isEnabled() ? 1.0 : 0.5);
}

void Button::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(event);
}

void Button::drawTitleCentred(Canvas& canvas, const QString& title, const QRectF& r, const TextAttributes& a) {
    if (title.isEmpty()) return;
    const qreal h = Fonts::lineHeight(a.font);
    // Vertical centring: a 30-high rect and a 15-high line put the line's top 7.5 down.
    canvas.drawText(title, QRectF(r.x(), r.y() + (r.height() - h) / 2, r.width(), h), a);
}
