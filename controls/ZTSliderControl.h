#pragma once
// The ON/OFF switch: a slot with "OFF" and "ON" on either side and a knob that slides
// between its ends. The state (0 OFF, 1 ON) is kept by the control or, when bound, by
// a property of a model object (optionally through a value transformer); the knob
// position is a float between 0 and 1 that slides in 0.1 s when the state changes.
#include "controls/Button.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class Animation;

// The knob's bezel, also the look of the gradient push button.
class ZTSliderGradientCell {
public:
    qreal cornerRadius() const { return _cornerRadius; }
    void setCornerRadius(qreal r) { _cornerRadius = r; }
    bool HUDMode() const { return _HUDMode; }
    void setHUDMode(bool hud) { _HUDMode = hud; }
    void setHighlighted(bool h) { m_highlighted = h; }
    bool isHighlighted() const { return m_highlighted; }
    void drawBezelWithFrame(Canvas& canvas, const QRectF& frame) const;

private:
    qreal _cornerRadius = 0;
    bool _HUDMode = false;
    bool m_highlighted = false;
};

class ZTSliderGradientButton : public Button {
    Q_OBJECT
public:
    using Button::Button;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZTSliderGradientCell m_cell;
};

// How a bound value reaches the control and goes back: forward turns the model's value
// into the state, reverse (when set) the state into the model's value.
struct ValueTransformer {
    std::function<QVariant(const QVariant&)> forward;
    std::function<QVariant(const QVariant&)> reverse;
};

class ZTSliderControl : public QWidget {
    Q_OBJECT
public:
    explicit ZTSliderControl(QWidget* parent = nullptr);
    ~ZTSliderControl() override;

    // The layout of bounds of size `size`, shared by drawing and the mouse.
    struct Layout {
        QRectF offLabel, onLabel, slot, innerSlot, knob;
        qreal slotRadius = 0, innerRadius = 0;
    };
    static Layout layoutFor(const QSizeF& size, float floatValue);
    // The knob position for a knob centre at x (its travel of 0 gives 0).
    static float floatValueForKnobCentre(const Layout& layout, qreal x);

    unsigned state() const;
    void setState(unsigned state);
    void setButtonState(bool on) { setState(on ? 1 : 0); }
    bool buttonState() const { return state() != 0; }
    float floatValue() const { return mFloatValue; }
    // Puts the knob at once (no animation).
    void setFloatValue(float value);
    bool isDragging() const { return mDragging; }
    bool isAnimating() const;
    void setHUDMode(bool hud);
    bool isHUDMode() const { return mIsHUDMode; }

    // Binds the state to a property of `object`: the knob goes at once to its value and
    // follows its changes (through its notify signal) with the slide.
    void bind(QObject* object, const QByteArray& property, ValueTransformer transformer = {});
    void unbind();
    bool isBound() const { return bool(m_bound); }

    QSize sizeHint() const override { return QSize(120, 27); }

signals:
    // A click beside the knob (not a drag of the knob).
    void action(ZTSliderControl* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void onBoundValueChanged() { boundValueChanged(); }

private:
    void animateTo(float target);
    void boundValueChanged();
    QVariant transformed(const QVariant& v) const;

    QVariant m_unboundValue;
    QPointer<QObject> m_bound;
    QByteArray m_property;
    ValueTransformer m_transformer;
    QMetaObject::Connection m_observation;

    float mFloatValue = 0.f;
    bool mDragging = false;
    bool mIsHUDMode = false;
    bool m_pressedBeside = false;
    qreal m_dragOffset = 0;
    ZTSliderGradientCell m_cell;
    std::unique_ptr<Animation> m_animation;
};
