#include "controls/ZTRolloverButton.h"

#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>

ZTRolloverButton::ZTRolloverButton(QWidget* parent) : Button(parent) {}

void ZTRolloverButton::setNormalImage(const Image& image) {
    normalImage_ = image;
    setImage(image);
}

void ZTRolloverButton::redisplayWithSuperview() {
    update();
    if (parentWidget()) parentWidget()->update();
}

void ZTRolloverButton::enterEvent(QEnterEvent* event) {
    if (isEnabled()) {
        if (parentView_) parentView_->setToolTip(message_);
        setImage(rollOverImage_);
    }
    redisplayWithSuperview();
    Button::enterEvent(event);
}

void ZTRolloverButton::leaveEvent(QEvent* event) {
    if (isEnabled()) {
        if (parentView_) parentView_->setToolTip(QString());
        setImage(normalImage_);
    }
    redisplayWithSuperview();
    Button::leaveEvent(event);
}

void ZTRolloverButton::mousePressEvent(QMouseEvent* event) {
    // The strip behind the button repaints with it while the button is held.
    if (parentWidget()) parentWidget()->update();
    Button::mousePressEvent(event);
}

void ZTRolloverButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // A disabled button shows its normal image whatever the mouse does; the other
        // images stay the normal one until the owner sets them again.
        setImage(normalImage_);
        setAlternateImage(normalImage_);
        rollOverImage_ = normalImage_;
    }
    Button::changeEvent(event);
}

ZTProToggleButton::ZTProToggleButton(QWidget* parent) : Button(parent) {
    setState(0);
    setCheckable(false);
}

ZTMenuButton::ZTMenuButton(QWidget* parent) : Button(parent) {}

QPoint ZTMenuButton::menuLocation() const {
    return mapToGlobal(QPoint(-1, height() + 1));
}

void ZTMenuButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_menu || !isEnabled()) return;
    setDown(true);
    connect(m_menu, &QMenu::aboutToHide, this, [this] { setDown(false); }, Qt::SingleShotConnection);
    m_menu->popup(menuLocation());
}

void ZTMenuButton::mouseReleaseEvent(QMouseEvent*) {
    // The menu took the click; no action is sent.
}

void ZTMenuButton::mouseMoveEvent(QMouseEvent*) {}
