/*
 * Lays out a scroll bar's parts along its length and turns mouse presses and drags into changes of
 * QScrollBar's value. layoutOf turns the arrow placement into a slot span and arrow offsets.
 * platformRectForPart then sizes and places the knob inside that slot from knobProportion and
 * floatValue. Hit testing, the mouse handlers and drawScroller all go through the virtual
 * rectForPart, so an override moves drawing and the mouse together. A press records m_hitPart, and
 * m_grabOffset for the knob; moves read them and a release clears them.
 */
#include "views/ZTScroller.h"

#include "platform/graphics/Canvas.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ZTScroller::ZTScroller(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    // With the attribute off, Qt does not assume this widget paints every pixel, so the parent's
    // background shows where the subclass draws nothing.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ZTScroller::setArrowsPosition(ArrowsPosition p) {
    m_arrows = p;
    update();
}

double ZTScroller::floatValue() const {
    // The range is taken in double so that maximum() minus minimum() cannot overflow an int. For
    // example, a minimum of 0, a maximum of 100 and a slider position of 25 give 0.25.
    const double range = double(maximum()) - double(minimum());
    if (range <= 0) return 0.0;
    return std::clamp((double(sliderPosition()) - minimum()) / range, 0.0, 1.0);
}

double ZTScroller::knobProportion() const {
    const double range = double(maximum()) - double(minimum());
    const double total = range + std::max(0, pageStep());
    // An empty range with a positive page step fills the slot (1.0), and an empty range with no
    // page step gives 0. For example, a range of 90 with a page step of 10 gives 10 / 100 = 0.1.
    if (range <= 0 || total <= 0) return range <= 0 && pageStep() > 0 ? 1.0 : 0.0;
    return std::clamp(double(pageStep()) / total, 0.0, 1.0);
}

qreal ZTScroller::arrowLength() const {
    return m_arrows == ArrowsNone ? 0.0 : (isVertical() ? width() : height());
}

QSize ZTScroller::sizeHint() const {
    return isVertical() ? QSize(15, 100) : QSize(100, 15);
}

namespace {
// Offsets along the bar: decLine and incLine are where the arrow buttons start, and -1 means there
// is no such arrow.
struct Layout {
    qreal slotStart = 0, slotLength = 0, decLine = -1, incLine = -1, arrow = 0;
};
}

static Layout layoutOf(const ZTScroller& s) {
    Layout l;
    const qreal L = s.isVertical() ? s.height() : s.width();
    const qreal a = s.arrowLength();
    l.arrow = a;
    switch (s.arrowsPosition()) {
    case ZTScroller::ArrowsTogether:
        l.slotStart = 0;
        // Both arrows sit at the far end, decrement first. For example, a length of 100 with
        // 15-pixel arrows gives a slot from 0 to 70, the decrement arrow at 70 and the increment
        // arrow at 85.
        l.slotLength = L - a - s.togetherDecrementLength();
        l.decLine = L - a - s.togetherDecrementLength();
        l.incLine = L - a;
        break;
    case ZTScroller::ArrowsApart:
        l.slotStart = a;
        l.slotLength = L - 2 * a;
        l.decLine = 0;
        l.incLine = L - a;
        break;
    case ZTScroller::ArrowsNone:
        l.slotLength = L;
        break;
    }
    // A bar shorter than its arrows gets an empty slot rather than a negative length.
    l.slotLength = std::max<qreal>(0, l.slotLength);
    return l;
}

ZTScroller::UsableParts ZTScroller::usableParts() const {
    if (maximum() <= minimum() || !isEnabled()) return NoScrollerParts;
    const Layout l = layoutOf(*this);
    // For example, a bar of 40 with 15-pixel arrows apart leaves a slot of 10, which is under the
    // knob minimum of 16, so only the arrows stay usable.
    if (l.slotLength < minimumKnobLength()) return m_arrows == ArrowsNone ? NoScrollerParts : OnlyScrollerArrows;
    return AllScrollerParts;
}

QRectF ZTScroller::platformRectForPart(Part part) const {
    const qreal T = isVertical() ? width() : height();
    const Layout l = layoutOf(*this);
    auto span = [&](qreal start, qreal length) {
        if (length < 0) length = 0;
        return isVertical() ? QRectF(0, start, T, length) : QRectF(start, 0, length, T);
    };
    const bool knobShown = usableParts() == AllScrollerParts;
    qreal knobLength = 0, knobStart = l.slotStart;
    if (knobShown) {
        // For example, a slot of 70 with a proportion of 0.1 gives round(7), raised to the minimum
        // of 16. A floatValue of 0.25 then starts the knob at round(54 × 0.25) = 14.
        knobLength = std::min(l.slotLength, std::max(minimumKnobLength(), std::round(knobProportion() * l.slotLength)));
        knobStart = l.slotStart + std::round((l.slotLength - knobLength) * floatValue());
    }
    switch (part) {
    case NoPart: return QRectF(0, 0, width(), height());
    case KnobSlot: return span(l.slotStart, l.slotLength);
    case Knob: return knobShown ? span(knobStart, knobLength) : QRectF();
    case DecrementPage: return knobShown ? span(l.slotStart, knobStart - l.slotStart) : QRectF();
    case IncrementPage:
        return knobShown ? span(knobStart + knobLength, l.slotStart + l.slotLength - knobStart - knobLength) : QRectF();
    case DecrementLine:
        if (l.decLine < 0 || l.arrow <= 0) return QRectF();
        return span(l.decLine, m_arrows == ArrowsTogether ? togetherDecrementLength() : l.arrow);
    case IncrementLine: return l.incLine >= 0 && l.arrow > 0 ? span(l.incLine, l.arrow) : QRectF();
    }
    return QRectF();
}

ZTScroller::Part ZTScroller::testPart(const QPointF& p) const {
    if (usableParts() == NoScrollerParts) return NoPart;
    // The first rectangle that contains the point wins, so if an override makes parts overlap, the
    // knob beats the arrows and the arrows beat the page areas.
    for (Part part : {Knob, DecrementLine, IncrementLine, DecrementPage, IncrementPage}) {
        const QRectF r = rectForPart(part);
        if (!r.isEmpty() && r.contains(p)) return part;
    }
    return NoPart;
}

bool ZTScroller::applicationIsActive() const {
    if (m_forcedActive) return *m_forcedActive;
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool ZTScroller::windowIsActive() const {
    if (m_forcedActive) return *m_forcedActive;
    return isInKeyWindow(this);
}

void ZTScroller::appendArc(QPainterPath& path, const QPointF& c, qreal radius, qreal startAngle, qreal endAngle,
                           bool clockwise) {
    // The sweep is made non-positive for clockwise and non-negative otherwise. For example, going
    // from 90 to 0 counter-clockwise becomes 270.
    qreal sweep = endAngle - startAngle;
    if (clockwise) {
        while (sweep > 0) sweep -= 360;
    } else {
        while (sweep < 0) sweep += 360;
    }
    // About one segment per 6 degrees, and never fewer than 2 segments, so a sweep of 270 gives 45
    // segments.
    const int steps = std::max(2, int(std::ceil(std::abs(sweep) / 6.0)));
    for (int i = 0; i <= steps; ++i) {
        const qreal a = (startAngle + sweep * i / steps) * M_PI / 180.0;
        const QPointF p(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
        if (i == 0 && path.elementCount() == 0) path.moveTo(p);
        else path.lineTo(p);
    }
}

void ZTScroller::drawScroller(Canvas& canvas) {
    // The slot is drawn even when no part is usable.
    drawKnobSlot(canvas, rectForPart(KnobSlot), true);
    if (usableParts() == AllScrollerParts) drawKnob(canvas);
    if (usableParts() != NoScrollerParts) {
        drawArrow(canvas, 1, m_hitPart == DecrementLine ? 1 : 0);
        drawArrow(canvas, 0, m_hitPart == IncrementLine ? 1 : 0);
    }
}

void ZTScroller::drawKnobSlot(Canvas&, const QRectF&, bool) {}
void ZTScroller::drawKnob(Canvas&) {}
void ZTScroller::drawArrow(Canvas&, int, int) {}

void ZTScroller::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, true);
    drawScroller(canvas);
}

void ZTScroller::mousePressEvent(QMouseEvent* event) {
    // Other buttons get QScrollBar's own handling.
    if (event->button() != Qt::LeftButton) return QScrollBar::mousePressEvent(event);
    event->accept();
    m_hitPart = testPart(event->position());
    switch (m_hitPart) {
    case Knob:
        // Keeps the grabbed point of the knob under the pointer while dragging.
        m_grabOffset = along(event->position()) - along(rectForPart(Knob).topLeft());
        setSliderDown(true);
        break;
    case DecrementLine:
        triggerAction(SliderSingleStepSub);
        // triggerAction steps once now. The repeat action keeps stepping while the button is held,
        // until the release sets SliderNoAction.
        setRepeatAction(SliderSingleStepSub);
        break;
    case IncrementLine:
        triggerAction(SliderSingleStepAdd);
        setRepeatAction(SliderSingleStepAdd);
        break;
    case DecrementPage:
        triggerAction(SliderPageStepSub);
        setRepeatAction(SliderPageStepSub);
        break;
    case IncrementPage:
        triggerAction(SliderPageStepAdd);
        setRepeatAction(SliderPageStepAdd);
        break;
    default: break;
    }
    update();
}

void ZTScroller::mouseMoveEvent(QMouseEvent* event) {
    // Only a knob drag reacts to moves.
    if (m_hitPart != Knob) return;
    event->accept();
    const QRectF slot = rectForPart(KnobSlot), knob = rectForPart(Knob);
    const qreal slotStart = along(slot.topLeft());
    const qreal travel = (isVertical() ? slot.height() - knob.height() : slot.width() - knob.width());
    if (travel <= 0) return;
    // For example, a slot starting at 0 with a travel of 54, a grab offset of 5 and the pointer at
    // 32 gives (32 − 5) / 54 = 0.5, which is 50 on a range from 0 to 100.
    const qreal f = std::clamp((along(event->position()) - m_grabOffset - slotStart) / travel, 0.0, 1.0);
    setSliderPosition(minimum() + int(std::lround(f * (double(maximum()) - minimum()))));
    update();
}

void ZTScroller::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    setRepeatAction(SliderNoAction);
    if (isSliderDown()) setSliderDown(false);
    // Clearing the part makes the arrows draw unpressed again.
    m_hitPart = NoPart;
    update();
}
