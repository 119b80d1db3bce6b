/*
 * Draws three small player controls and turns mouse input on one of them into values.
 * ZTProSliderIndicator keeps a clamped value in a min..max range and paints one of three styles. A
 * 50 ms timer repaints only the striped indeterminate style. On the enabled position bar, press,
 * move and release form a drag: press and move emit clickNotification with the value under the
 * mouse, and the knob is drawn at that value until release. During the drag, a parentless tool-tip
 * label shows that value as a time code. ZTTimeSettingView and ZTScrubbingSlider only paint, using
 * the same dark bar frame and knob image.
 */
#include "player/ZTProSliderIndicator.h"

#include "platform/media/MediaTime.h"
#include "platform/graphics/NamedImage.h"
#include "player/ZTProMovieSliderView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace {
// Width of one stripe tile and the number of stripe phases, so m_animationFrame cycles 0..9.
constexpr int kStripeTile = 10;
const QString kNoTime = QStringLiteral("--:--:--:--");

// The fill is drawn first, then the outline inset by half a point so a one-point line falls on
// whole pixels.
void drawFrameOf(QPainter& p, const QRectF& bar) {
    p.fillRect(bar, QColor::fromRgbF(0.21, 0.22, 0.22));
    p.setPen(QColor::fromRgbF(0.39, 0.39, 0.39));
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar.adjusted(0.5, 0.5, -0.5, -0.5));
}
}  // namespace

// ---- The indicator -----------------------------------------------------------------------

ZTProSliderIndicator::ZTProSliderIndicator(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(13);
    m_animation.setInterval(50);
    // Each repaint in the indeterminate style advances the stripe phase, timer-driven or not.
    connect(&m_animation, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// The tool tip has no parent widget, so nothing else deletes it.
ZTProSliderIndicator::~ZTProSliderIndicator() { delete m_toolTip; }

void ZTProSliderIndicator::setSliderStyle(int style) {
    currentStyle = style;
    // The timer runs only while the style is indeterminate, so other styles do not repaint every
    // 50 ms.
    if (style == IndeterminateBar) m_animation.start();
    else m_animation.stop();
    update();
}

void ZTProSliderIndicator::setIndeterminate(bool indeterminate) {
    // Leaving indeterminate falls back to the position bar, but a progress bar stays a progress
    // bar.
    setSliderStyle(indeterminate ? IndeterminateBar : (currentStyle == IndeterminateBar ? PositionBar : currentStyle));
}

void ZTProSliderIndicator::setMinValue(double v) {
    m_min = v;
    update();
}

void ZTProSliderIndicator::setMaxValue(double v) {
    m_max = v;
    update();
}

void ZTProSliderIndicator::setDoubleValue(double v) {
    // The bounds are ordered first because std::clamp needs lo <= hi; with min 100 and max 0, a
    // value of 150 becomes 100.
    m_value = std::clamp(v, std::min(m_min, m_max), std::max(m_min, m_max));
    update();
}

void ZTProSliderIndicator::incrementBy(double delta) { setDoubleValue(m_value + delta); }

void ZTProSliderIndicator::setIndicatorEnabled(bool enabled) {
    m_enabled = enabled;
    update();
}

double ZTProSliderIndicator::percentDone() const {
    // Measured from the minimum; an empty range stands at its start.
    const double range = m_max - m_min;
    // Written as !(range > 0) so a reversed, zero or NaN range all give 0.
    if (!(range > 0.0)) return 0.0;
    return std::clamp((m_value - m_min) / range, 0.0, 1.0);
}

double ZTProSliderIndicator::percentAtWitchToRenderKnob() const {
    // During a drag the knob follows the mouse, not m_value, so outside setDoubleValue calls
    // cannot pull it away.
    if (!dontUpdateKnobPositionWhileMouseIsDown) return percentDone();
    const double range = m_max - m_min;
    return range > 0.0 ? std::clamp((stayingPosition - m_min) / range, 0.0, 1.0) : 0.0;
}

QRectF ZTProSliderIndicator::barFrame() const {
    // 2 points above the bottom edge, 9 high, 3 in from each side.
    return QRectF(3, height() - 2 - 9, std::max(0, width() - 6), 9);
}

QString ZTProSliderIndicator::stringFromQTTime(int64_t timeValue) const {
    // A negative time scale becomes 0, and one above INT32_MAX is capped there.
    return movieTimeString(MediaTime{timeValue, int32_t(std::clamp<int64_t>(mCurrentTimeScale, 0, INT32_MAX))}, mFps, true);
}

double ZTProSliderIndicator::computeClickedPosition(const QPointF& p) {
    const QRectF bar = barFrame();
    double value;
    // With the bar at x 3, width 94 and range 0..100, a click at x 50 gives 0 + 100 × 47 / 94 =
    // 50.
    if (p.x() < bar.x()) value = m_min;
    else if (p.x() >= bar.x() + bar.width() || bar.width() <= 0) value = m_max;
    else value = m_min + (m_max - m_min) * (p.x() - bar.x()) / bar.width();
    // The tool tip shows the time under the mouse, so it follows a drag.
    if (bar.contains(p)) showTooltip(p, value);
    else hideTooltip();
    return value;
}

void ZTProSliderIndicator::showTooltip(const QPointF& p, double value) {
    if (!m_toolTip) {
        // Created on first use as its own frameless tool-tip window and reused afterwards.
        m_toolTip = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_toolTip->setTextFormat(Qt::PlainText);
        m_toolTip->setFixedSize(72, 20);
        m_toolTip->setAlignment(Qt::AlignCenter);
        m_toolTip->setWindowOpacity(0.75);
        QFont f = m_toolTip->font();
        f.setPointSize(9);
        m_toolTip->setFont(f);
        QPalette pal = m_toolTip->palette();
        pal.setColor(QPalette::WindowText, QColor::fromRgbF(0.07, 0.07, 0.07));
        m_toolTip->setPalette(pal);
        m_toolTip->setText(QStringLiteral("00:00:00:00"));
    }
    // The value is truncated toward zero to whole time units before it is formatted.
    m_toolTip->setText(stringFromQTTime(int64_t(std::trunc(value))));
    // Centred on the mouse x and placed just above the view's top edge, in screen coordinates.
    const QPoint at = mapToGlobal(QPoint(int(p.x()) - m_toolTip->width() / 2, -m_toolTip->height()));
    m_toolTip->move(at);
    m_toolTip->show();
}

void ZTProSliderIndicator::hideTooltip() {
    if (m_toolTip && m_toolTip->isVisible()) m_toolTip->hide();
}

void ZTProSliderIndicator::mousePressEvent(QMouseEvent* event) {
    // Only an enabled position bar takes the click; other styles get Qt's default handling.
    if (currentStyle != PositionBar || !m_enabled) return QWidget::mousePressEvent(event);
    const double value = computeClickedPosition(event->position());
    emit clickNotification(value);
    dontUpdateKnobPositionWhileMouseIsDown = true;
    // The press starts the drag that mouseMoveEvent requires and mouseReleaseEvent ends.
    stayingPosition = value;
    update();
}

void ZTProSliderIndicator::mouseMoveEvent(QMouseEvent* event) {
    if (currentStyle != PositionBar || !m_enabled || !dontUpdateKnobPositionWhileMouseIsDown)
        return QWidget::mouseMoveEvent(event);
    const double value = computeClickedPosition(event->position());
    emit clickNotification(value);
    stayingPosition = value;
    update();
}

void ZTProSliderIndicator::mouseReleaseEvent(QMouseEvent* event) {
    if (currentStyle != PositionBar || !m_enabled) return QWidget::mouseReleaseEvent(event);
    // Release emits nothing; the knob returns to m_value on the next paint.
    dontUpdateKnobPositionWhileMouseIsDown = false;
    hideTooltip();
    update();
}

void ZTProSliderIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF bar = barFrame();
    drawFrameOf(p, bar);
    switch (currentStyle) {
    case ProgressBar: {
        const Image fill = NamedImage::image(QStringLiteral("scrub_bar_progress"));
        // Two points are left for the frame's border; a bar 94 wide at 50 % gives a fill 46 wide.
        const int n = int(std::trunc((bar.width() - 2) * percentDone()));
        if (n > 0) fill.draw(p, QRectF(bar.x() + 1, bar.y() + 1, n, bar.height() - 2));
        break;
    }
    case PositionBar: {
        // A disabled position bar shows only the empty frame.
        if (!m_enabled) break;
        const Image knob = NamedImage::image(QStringLiteral("scrub_knob"));
        const QSizeF k = knob.size();
        // The knob moves across the whole view width less its own width, not across the bar; in a
        // view 100 wide with a knob 10 wide, 50 % puts it at x 45.
        const double x = percentAtWitchToRenderKnob() * std::max(0.0, width() - k.width());
        knob.draw(p, QRectF(x, bar.center().y() - k.height() / 2, k.width(), k.height()));
        break;
    }
    case IndeterminateBar: {
        m_animationFrame = (m_animationFrame + 1) % kStripeTile;
        const Image tile = NamedImage::image(QStringLiteral("scrub_bar_progress"));
        const QRectF inner = bar.adjusted(1, 1, -1, -1);
        // The clip is saved and restored so stripes starting left of the bar do not spill out and
        // later drawing is not clipped.
        p.save();
        p.setClipRect(inner);
        // The stripes start one tile left of the bar and move right one point a drawing.
        for (double x = inner.x() - kStripeTile + m_animationFrame; x < inner.right(); x += kStripeTile)
            tile.draw(p, QRectF(x, inner.y(), kStripeTile, inner.height()));
        p.restore();
        break;
    }
    default: break;
    }
}

// ---- The time range view ---------------------------------------------------------------------

ZTTimeSettingView::ZTTimeSettingView(QWidget* parent) : QWidget(parent) { setMinimumHeight(14); }

void ZTTimeSettingView::setStartTime(const QString& time, int64_t timeValue) {
    mStartTime = time;
    mStartTimeValue = timeValue;
    update();
}

void ZTTimeSettingView::setEndTime(const QString& time, int64_t timeValue) {
    mEndTime = time;
    mEndTimeValue = timeValue;
    update();
}

void ZTTimeSettingView::resetTimeSetting() {
    mStartTime.clear();
    mEndTime.clear();
    // Empty strings make displayString show the placeholder for both sides.
    mStartTimeValue = mEndTimeValue = 0;
    update();
}

QString ZTTimeSettingView::displayString() const {
    return QStringLiteral("%1 ~ %2").arg(mStartTime.isEmpty() ? kNoTime : mStartTime, mEndTime.isEmpty() ? kNoTime : mEndTime);
}

void ZTTimeSettingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background is inset 12 points on each side and 14 high, centred vertically.
    NamedImage::image(QStringLiteral("time_bg")).draw(p, QRectF(12, (height() - 14) / 2.0, std::max(0, width() - 24), 14));
    QFont f = font();
    f.setPointSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    const QRectF r(12, 0, std::max(0, width() - 24), height());
    // Text too wide is shortened in the middle, so both the start and the end stay partly visible.
    p.drawText(r, Qt::AlignCenter, p.fontMetrics().elidedText(displayString(), Qt::ElideMiddle, int(r.width())));
}

// ---- The scrubbing slider ---------------------------------------------------------------------

ZTScrubbingSlider::ZTScrubbingSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTracking(true);
    setFixedHeight(15);
    // Tracks whether the handle is being held, using QSlider's press and release signals.
    connect(this, &QSlider::sliderPressed, this, [this] { m_knobSelected = true; });
    connect(this, &QSlider::sliderReleased, this, [this] { m_knobSelected = false; });
}

void ZTScrubbingSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // The style supplies only the groove's horizontal extent; the 9-high frame is centred in the
    // view's height.
    drawFrameOf(p, QRectF(groove.x(), (height() - 9) / 2.0, groove.width(), 9));
    const Image knob = NamedImage::image(QStringLiteral("scrub_knob"));
    const QSizeF k = knob.size();
    // The knob image is centred on the style's handle rectangle, whatever size the style gives
    // that handle.
    knob.draw(p, QRectF(handle.center().x() - k.width() / 2, (height() - k.height()) / 2.0, k.width(), k.height()));
}
