/*
 * Implements the slider control and its standard cell. The cell holds the range, value and tick
 * settings and clamps and optionally snaps the value. Once setControlView attaches it, it computes
 * the knob, tick and value geometry from that widget's size. Slider owns one cell, forwards its
 * setters and repaints after each. The mouse path runs press → startTrackingAt, move →
 * continueTracking and release → stopTracking, with each step followed by trackTo, which maps the
 * point to a value. The action signal is then emitted according to the cell's continuous setting.
 */
#include "controls/Slider.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/NamedImage.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

void SliderCell::setMinValue(double v) {
    m_minValue = v;
    m_doubleValue = std::max(m_doubleValue, v);
}

void SliderCell::setMaxValue(double v) {
    m_maxValue = v;
    m_doubleValue = std::min(m_doubleValue, v);
}

// A NaN is ignored and the old value kept. The clamp bounds are ordered with min/max, so a
// reversed range (maximum below minimum) still clamps; snapped then moves the value onto a tick
// when only tick values are allowed.
void SliderCell::setDoubleValue(double v) {
    if (std::isnan(v)) return;
    v = std::clamp(v, std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
    m_doubleValue = snapped(v);
}

void SliderCell::setNumberOfTickMarks(int n) {
    m_numberOfTickMarks = std::max(0, n);
}

double SliderCell::tickMarkValueAtIndex(int index) const {
    if (m_numberOfTickMarks <= 1) return m_minValue;
    return m_minValue + (m_maxValue - m_minValue) * index / (m_numberOfTickMarks - 1);
}

// Rounds to the nearest tick. With 0..10 and 5 ticks the step is 2.5, so 6 gives round(2.4) = 2
// and returns 5. Fewer than two ticks or an empty range returns the value unchanged, which also
// keeps the step from being zero.
double SliderCell::snapped(double v) const {
    if (!m_allowsTickMarkValuesOnly || m_numberOfTickMarks < 2 || m_maxValue == m_minValue) return v;
    const double step = (m_maxValue - m_minValue) / (m_numberOfTickMarks - 1);
    const double index = std::round((v - m_minValue) / step);
    return m_minValue + index * step;
}

bool SliderCell::isEnabled() const {
    return m_controlView ? m_controlView->isEnabled() : m_enabled;
}

QRectF SliderCell::bounds() const {
    return m_controlView ? QRectF(QPointF(0, 0), QSizeF(m_controlView->size())) : QRectF();
}

// Copies every setting except the control view, so the receiving cell stays attached to its own
// slider.
void SliderCell::copySettingsFrom(const SliderCell& other) {
    m_tag = other.m_tag;
    m_controlSize = other.m_controlSize;
    m_minValue = other.m_minValue;
    m_maxValue = other.m_maxValue;
    m_doubleValue = other.m_doubleValue;
    m_numberOfTickMarks = other.m_numberOfTickMarks;
    m_tickMarkPosition = other.m_tickMarkPosition;
    m_allowsTickMarkValuesOnly = other.m_allowsTickMarkValuesOnly;
    m_continuous = other.m_continuous;
    m_enabled = other.m_enabled;
}

// The base cell always accepts. A subclass returning false from continueTracking ends the drag,
// and Slider::mouseMoveEvent then treats that as a release.
bool SliderCell::startTrackingAt(const QPointF&, QWidget*) {
    return true;
}

bool SliderCell::continueTracking(const QPointF&, const QPointF&, QWidget*) {
    return true;
}

void SliderCell::stopTracking(const QPointF&, const QPointF&, QWidget*, bool) {}

QSizeF SliderCell::knobSize() const {
    switch (m_controlSize) {
    case ControlSize::Small: return QSizeF(15, 15);
    case ControlSize::Mini: return QSizeF(12, 12);
    case ControlSize::Regular: break;
    }
    return QSizeF(21, 21);
}

// Example: bounds 100×30, a regular 21-point knob and a value of 0.5 in 0..1 give x = floor(0.5 ×
// 79) = 39 and top = floor(9 / 2) = 4. So flipped y = 4 and unflipped y = 30 − 4 − 21 = 5. A
// slider narrower than the knob keeps x at 0.
QRectF SliderCell::knobRectFlipped(bool flipped) const {
    const QRectF b = bounds();
    const QSizeF k = knobSize();
    const double range = m_maxValue - m_minValue;
    // An empty range (nothing loaded yet) keeps the knob at the left end.
    const double f = range != 0.0 ? std::clamp((m_doubleValue - m_minValue) / range, 0.0, 1.0) : 0.0;
    const qreal x = std::floor(f * std::max<qreal>(0.0, b.width() - k.width()));
    const qreal top = std::max<qreal>(0.0, std::floor((b.height() - k.height()) / 2));
    const qreal y = flipped ? top : b.height() - top - k.height();
    return QRectF(x, y, k.width(), k.height());
}

QRectF SliderCell::barRectFlipped(bool) const {
    return bounds();
}

void SliderCell::drawKnob(Canvas& canvas, const QRectF& knobRect) {
    QPainterPath path;
    path.addEllipse(knobRect.adjusted(1, 1, -1, -1));
    canvas.fillPath(path, isEnabled() ? Colors::white(0.95) : Colors::white(0.75));
    canvas.strokePath(path, Colors::white(0.45));
}

// Ticks line up with the knob's centre positions: the first sits kw/2 in from the left edge and
// the last kw/2 in from the right. A single tick is centred. Each mark is 1×4 points, along the
// bottom edge for Below and the top edge otherwise.
void SliderCell::drawBarInside(Canvas& canvas, const QRectF& rect, bool) {
    if (m_numberOfTickMarks <= 0) return;
    const qreal kw = knobSize().width();
    const qreal top = m_tickMarkPosition == TickMarkPosition::Below ? rect.bottom() - 4.0 : rect.top();
    for (int i = 0; i < m_numberOfTickMarks; ++i) {
        const double f = m_numberOfTickMarks > 1 ? double(i) / (m_numberOfTickMarks - 1) : 0.5;
        const qreal x = std::floor(rect.x() + kw / 2 + f * (rect.width() - kw));
        canvas.fillRect(QRectF(x, top, 1.0, 4.0), Colors::white(0.5));
    }
}

void SliderCell::drawWithFrame(Canvas& canvas, const QRectF& frame) {
    drawBarInside(canvas, frame, true);
    drawKnob(canvas, knobRectFlipped(true));
}

// Inverse of knobRectFlipped, since the knob's centre travels from kw/2 to width − kw/2. With
// width 100 and a 21-point knob, x = 50 gives (50 − 10.5) / 79 = 0.5. A slider no wider than the
// knob yields the minimum. Snapping is left to setDoubleValue.
double SliderCell::valueForPoint(const QPointF& point) const {
    const QRectF b = bounds();
    const qreal kw = knobSize().width();
    const qreal span = b.width() - kw;
    if (span <= 0) return m_minValue;
    const double f = std::clamp((point.x() - kw / 2) / span, 0.0, 1.0);
    return m_minValue + f * (m_maxValue - m_minValue);
}

void SliderCell::compositeToPoint(Canvas& canvas, const Image& image, const QPointF& point, qreal fraction) {
    if (image.isNull()) return;
    canvas.drawImage(image, QPointF(point.x(), point.y() - image.size().height()), CompositeOp::SourceOver, fraction);
}

Slider::Slider(QWidget* parent) : Slider(std::make_unique<SliderCell>(), parent) {}

Slider::Slider(std::unique_ptr<SliderCell> cell, QWidget* parent) : QWidget(parent) {
    setCell(std::move(cell));
    setFocusPolicy(Qt::NoFocus);
}

Slider::~Slider() = default;

// A null cell is ignored and the current one kept. The replaced cell is destroyed without passing
// on its settings.
void Slider::setCell(std::unique_ptr<SliderCell> cell) {
    if (!cell) return;
    m_cell = std::move(cell);
    m_cell->setControlView(this);
    update();
}

void Slider::setMinValue(double v) {
    m_cell->setMinValue(v);
    update();
}

void Slider::setMaxValue(double v) {
    m_cell->setMaxValue(v);
    update();
}

void Slider::setDoubleValue(double v) {
    m_cell->setDoubleValue(v);
    update();
}

void Slider::setNumberOfTickMarks(int n) {
    m_cell->setNumberOfTickMarks(n);
    update();
}

void Slider::setControlSize(ControlSize size) {
    m_cell->setControlSize(size);
    update();
}

// A regular slider with ticks hints 100×25 (21 + 4).
QSize Slider::sizeHint() const {
    const QSizeF k = m_cell->knobSize();
    return QSize(100, int(k.height()) + (m_cell->numberOfTickMarks() > 0 ? 4 : 0));
}

void Slider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    Canvas canvas(p, this, true);
    m_cell->drawWithFrame(canvas, canvas.bounds());
}

void Slider::trackTo(const QPointF& p) {
    m_cell->setDoubleValue(m_cell->valueForPoint(p));
    m_lastPoint = p;
    update();
}

// Other buttons, and any button on a disabled slider, go to QWidget. A press jumps the knob to the
// pointer even when the cell refuses tracking; later moves are then ignored.
void Slider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF p = event->position();
    m_tracking = m_cell->startTrackingAt(p, this);
    trackTo(p);
    if (m_cell->isContinuous()) emit action(this);
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_tracking) return;
    const QPointF p = event->position();
    // Copied before trackTo overwrites m_lastPoint, so both cell calls receive the previous point.
    const QPointF last = m_lastPoint;
    m_tracking = m_cell->continueTracking(last, p, this);
    trackTo(p);
    if (!m_tracking) {
        // The cell ended the drag itself: it hears of the end as a release would tell it.
        m_cell->stopTracking(last, p, this, false);
        emit action(this);
        return;
    }
    if (m_cell->isContinuous()) emit action(this);
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_tracking) return;
    const QPointF p = event->position();
    // Cleared before the cell hears of the release. stopTracking gets the last drag point because
    // trackTo has not yet moved it. The action is emitted on release whatever the continuous
    // setting.
    m_tracking = false;
    m_cell->stopTracking(m_lastPoint, p, this, true);
    trackTo(p);
    emit action(this);
}
