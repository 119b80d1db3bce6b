/*
 * Implements the ON/OFF switch widget and the gradient bezel its knob uses. layoutFor derives
 * every rectangle from the widget size and the knob position, and painting and the mouse handlers
 * both call it, so hit testing matches the drawing. state and setState read and write either the
 * bound property, through the transformer, or a stored value, and changes end in animateTo, which
 * slides mFloatValue to 0 or 1. A drag moves mFloatValue directly and release snaps it to the
 * nearer end. A click beside the knob may flip the state and emits action on release.
 */
#include "controls/ZTSliderControl.h"

#include "platform/graphics/Animation.h"
#include "platform/graphics/BezierPathAdditions.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"

#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace BP = BezierPathAdditions;

void ZTSliderGradientCell::drawBezelWithFrame(Canvas& canvas, const QRectF& frame) const {
    const QPainterPath path = BP::roundedRect(frame, _cornerRadius);
    // The shadow is faint white in HUD mode and dark grey otherwise, with no offset and a 5-point
    // blur.
    const Shadow shadow{_HUDMode ? Colors::white(0.163) : Colors::darkGray(), QSizeF(0, 0), 5.0};
    // The path casts the shadow; the gradient then covers the path itself.
    canvas.drawWithShadow(shadow, frame, [&](Canvas& c) { c.fillPath(path, Colors::white(0.5)); });
    const Gradient g = _HUDMode ? Gradient(Colors::white(66 / 255.0), Colors::black())
                                : Gradient(Colors::white(0.988), Colors::white(0.839));
    // Highlighting reverses the gradient's angle, so a pressed bezel shades the other way.
    g.drawInPath(canvas, path, m_highlighted ? 90 : -90);
    canvas.strokePath(path, Colors::darkGray());
}

void ZTSliderGradientButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(p, this, false);
    // The corner radius is a tenth of the shorter side; a 100 by 40 button gets 4.
    m_cell.setCornerRadius(std::min(width(), height()) / 10.0);
    m_cell.setHighlighted(isHighlighted());
    // The frame is inset half a point on each side, so the stroke stays inside the widget.
    m_cell.drawBezelWithFrame(canvas, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

ZTSliderControl::ZTSliderControl(QWidget* parent)
    : QWidget(parent), m_animation(std::make_unique<Animation>(0.1, AnimationCurve::EaseInOut)) {
    // The knob starts at the stored state's end without the slide; an unset value reads as state
    // 0.
    setFloatValue(float(state()));
}

ZTSliderControl::~ZTSliderControl() = default;

ZTSliderControl::Layout ZTSliderControl::layoutFor(const QSizeF& size, float floatValue) {
    Layout l;
    const qreal w = size.width(), h = size.height();
    // Example for the 120 by 27 size hint: the labels are 24 wide at x 0 and 96, and the slot is x
    // 30, 60 wide, full height. innerSlot is x 31, y 1, 58 by 25, slotRadius is 4, and the knob is
    // about 25.8 wide, moving from x 31 at value 0 to about 63.2 at value 1.
    l.offLabel = QRectF(0, h / 7, w / 5, h - 2 * h / 7);
    l.onLabel = QRectF(4 * w / 5, h / 7, w / 5, h - 2 * h / 7);
    l.slot = QRectF(w / 5 + w / 20, 0, 3 * w / 5 - w / 10, h);
    l.innerSlot = l.slot.adjusted(1, 1, -1, -1);
    // A widget under two points wide or tall would give negative sizes; they are clamped to zero.
    if (l.innerSlot.width() < 0) l.innerSlot.setWidth(0);
    if (l.innerSlot.height() < 0) l.innerSlot.setHeight(0);
    l.slotRadius = l.slot.height() * 4 / 27;
    l.innerRadius = l.innerSlot.height() * 4 / 27;
    const qreal kw = l.innerSlot.width() * 4 / 9;
    // Clamped here too, so a value given straight to layoutFor cannot push the knob outside the
    // slot.
    const qreal f = std::clamp<qreal>(floatValue, 0, 1);
    l.knob = QRectF(l.innerSlot.x() + (l.innerSlot.width() - kw) * f, l.innerSlot.y(), kw, l.innerSlot.height());
    return l;
}

// Inverts the knob placement of layoutFor. With the example layout, travel is about 32.2 and the
// lowest centre about 43.9, so a centre at 60 gives about 0.5; centres past either end clamp to 0
// or 1.
float ZTSliderControl::floatValueForKnobCentre(const Layout& l, qreal c) {
    const qreal kw = l.knob.width();
    const qreal travel = l.innerSlot.width() - kw;
    // A slot with no room to travel has its knob at the OFF end.
    if (travel <= 0) return 0.f;
    const qreal low = l.innerSlot.x() + kw / 2;
    if (c <= low) return 0.f;
    if (c >= l.innerSlot.right() - kw / 2) return 1.f;
    return float((c - low) / travel);
}

QVariant ZTSliderControl::transformed(const QVariant& v) const {
    // Without a forward function the value passes through unchanged.
    return m_transformer.forward ? m_transformer.forward(v) : v;
}

unsigned ZTSliderControl::state() const {
    // An invalid result, such as a value never set, counts as 0.
    const QVariant v = m_bound ? transformed(m_bound->property(m_property.constData())) : transformed(m_unboundValue);
    return v.isValid() ? v.toUInt() : 0u;
}

void ZTSliderControl::setState(unsigned s) {
    QVariant value(s);
    // The comparison below uses the value after the reverse transform, the form the model stores.
    if (m_transformer.reverse) value = m_transformer.reverse(value);
    const QVariant current = m_bound ? m_bound->property(m_property.constData()) : m_unboundValue;
    // Unbound, the stored value must also be equal as a QVariant, not only as an unsigned, for the
    // call to count as a repeat.
    if (current.isValid() && current.toUInt() == value.toUInt() && (m_bound || current == value)) {
        // The same value again: nothing changes, but a knob left between the ends
        // (after a drag) still goes home.
        if (mFloatValue != float(state())) animateTo(float(state()));
        return;
    }
    if (m_bound) {
        // The change comes back through the property's notify signal.
        m_bound->setProperty(m_property.constData(), value);
        // A property with no notify signal sends no callback, so the slide starts here instead.
        if (!m_observation) boundValueChanged();
        return;
    }
    m_unboundValue = value;
    animateTo(float(state()));
    update();
}

void ZTSliderControl::setFloatValue(float value) {
    // Values outside 0 to 1 clamp to the nearer end.
    mFloatValue = std::clamp(value, 0.f, 1.f);
    update();
}

bool ZTSliderControl::isAnimating() const {
    return m_animation->isAnimating();
}

void ZTSliderControl::animateTo(float target) {
    // The slide starts from the knob's current position, so a knob left mid-way by a drag or by a
    // stopped slide goes on from there. The handler maps t linearly from from to target.
    const float from = mFloatValue;
    // Any running slide is stopped before its progress handler is replaced.
    m_animation->stop();
    m_animation->setProgressHandler([this, from, target](double t) { setFloatValue(float(from + (target - from) * t)); });
    m_animation->start();
}

void ZTSliderControl::setHUDMode(bool hud) {
    mIsHUDMode = hud;
    update();
}

void ZTSliderControl::bind(QObject* object, const QByteArray& property, ValueTransformer transformer) {
    unbind();
    // Unbinding first makes a new bind replace the old one. A null object leaves the control
    // unbound, on its stored value.
    if (!object) return;
    m_bound = object;
    m_property = property;
    m_transformer = std::move(transformer);
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(property.constData());
    // A missing property or one with no notify signal is still bound. Its outside changes are not
    // followed, and only changes made through setState slide the knob.
    if (index >= 0) {
        const QMetaProperty p = meta->property(index);
        if (p.hasNotifySignal())
            m_observation = connect(object, p.notifySignal(), this,
                                    metaObject()->method(metaObject()->indexOfSlot("onBoundValueChanged()")));
    }
    // When the object is destroyed the control unbinds itself and falls back to its stored value.
    connect(object, &QObject::destroyed, this, [this] { unbind(); });
    // The knob jumps straight to the bound value, without the slide.
    setFloatValue(float(state()));
}

void ZTSliderControl::unbind() {
    // The stored unbound value is left as it was, so after unbinding state reads it again.
    if (m_observation) disconnect(m_observation);
    m_observation = {};
    // Only the destroyed connection made in bind is removed from the object.
    if (m_bound) disconnect(m_bound, &QObject::destroyed, this, nullptr);
    m_bound = nullptr;
    m_property.clear();
    m_transformer = {};
    update();
}

void ZTSliderControl::boundValueChanged() {
    animateTo(float(state()));
    update();
}

void ZTSliderControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(p, this, false);
    const Layout l = layoutFor(size(), mFloatValue);
    const unsigned s = state();
    const QFont font = Fonts::boldSystem(12.0);
    const QColor offColor = mIsHUDMode ? Colors::darkGray() : Colors::white(0.2902);
    QColor onColor = offColor;
    // ON is coloured only while the state is 1 and the window is key; otherwise both labels share
    // the OFF colour.
    if (s == 1 && isInKeyWindow(this)) onColor = mIsHUDMode ? Colors::whiteColor() : Colors::rgb255(25, 86, 173);
    canvas.fillPath(BP::pathWithString(ZTLocalizedString("OFF"), font, TextAlignment::Center, l.offLabel), offColor);
    canvas.fillPath(BP::pathWithString(ZTLocalizedString("ON"), font, TextAlignment::Center, l.onLabel), onColor);

    const QPainterPath slot = BP::roundedRect(l.slot, l.slotRadius);
    const QPainterPath inner = BP::roundedRect(l.innerSlot, l.innerRadius);
    // HUD mode paints the slot the same for both states. Outside it, ON gets a blue inner gradient
    // and OFF a grey one.
    if (mIsHUDMode) {
        Gradient(Colors::white(0.163), Colors::white(0.163)).drawInPath(canvas, slot, -90);
        Gradient(Colors::white(0.109), Colors::calibrated(0.17, 0.172, 0.172)).drawInPath(canvas, inner, -90);
    } else if (s == 1) {
        Gradient(Colors::calibrated(0.274, 0.275, 0.274), Colors::calibrated(0.274, 0.275, 0.274)).drawInPath(canvas, slot, -90);
        Gradient({Colors::calibrated(0.104, 0.268, 0.362), Colors::calibrated(0.152, 0.388, 0.515),
                  Colors::calibrated(0.175, 0.444, 0.584), Colors::calibrated(0.191, 0.472, 0.619),
                  Colors::calibrated(0.335, 0.569, 0.689)},
                 {0.0, 0.1, 0.2, 0.3, 1.0})
            .drawInPath(canvas, inner, -90);
    } else {
        Gradient(Colors::black(), Colors::darkGray()).drawInPath(canvas, slot, -90);
        // Eleven grey levels, spaced evenly from location 0 to 1.
        static const int greys[11] = {17, 29, 38, 48, 50, 56, 61, 63, 65, 67, 69};
        std::vector<QColor> colors;
        std::vector<qreal> locations;
        for (int i = 0; i < 11; ++i) {
            colors.push_back(Colors::rgb255(greys[i], greys[i], greys[i]));
            locations.push_back(i / 10.0);
        }
        Gradient(colors, locations).drawInPath(canvas, inner, -90);
    }
    p.save();
    // The knob is clipped to the inner slot, and save and restore keep that clip from reaching
    // later painting.
    canvas.clip(inner);
    m_cell.setCornerRadius(l.innerRadius);
    m_cell.setHUDMode(mIsHUDMode);
    // The knob bezel is highlighted only while it is dragged.
    m_cell.setHighlighted(mDragging);
    m_cell.drawBezelWithFrame(canvas, l.knob);
    p.restore();
}

void ZTSliderControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const Layout l = layoutFor(size(), mFloatValue);
    // The y coordinate is flipped before hit testing against the layout.
    const QPointF pt(event->position().x(), height() - event->position().y());
    if (!l.knob.contains(pt)) {
        const unsigned s = state();
        // A click beside the knob only sends it toward the other end: right of the knob when OFF,
        // left of it when ON. A click on the side the knob already sits on changes nothing, but it
        // still marks the press, so release emits action.
        if (s == 0 && pt.x() > l.knob.right()) setState(1);
        else if (s == 1 && pt.x() < l.knob.x()) setState(0);
        m_pressedBeside = true;
        return;
    }
    // Grabbing the knob stops any slide, so the drag starts from where the knob is drawn.
    m_animation->stop();
    mDragging = true;
    // The offset keeps the grab point under the pointer, so the knob's centre does not jump to it.
    m_dragOffset = l.knob.center().x() - pt.x();
    update();
}

void ZTSliderControl::mouseMoveEvent(QMouseEvent* event) {
    if (!mDragging) return;
    // Only the knob's width matters to the conversion, and that width does not depend on the
    // value.
    const Layout l = layoutFor(size(), mFloatValue);
    setFloatValue(floatValueForKnobCentre(l, event->position().x() + m_dragOffset));
}

void ZTSliderControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A knob released at exactly 0.5 goes to ON and below that to OFF; setState slides it the rest
    // of the way.
    if (mDragging) {
        mDragging = false;
        // The knob goes to the nearer end; a drag sends no action.
        setState(mFloatValue >= 0.5f ? 1 : 0);
        update();
        return;
    }
    // action comes on release, and only after a press that landed beside the knob.
    if (m_pressedBeside) {
        m_pressedBeside = false;
        emit action(this);
    }
}

void ZTSliderControl::changeEvent(QEvent* event) {
    // Activation changes repaint, since the ON label's colour depends on the window being key.
    if (event->type() == QEvent::ActivationChange) update();
    QWidget::changeEvent(event);
}
