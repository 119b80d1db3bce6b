#include "player/ZTProMovieSliderView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kToolTipWidth = 72;
constexpr int kToolTipHeight = 23;
}

QString movieTimeString(const MediaTime& time, double fps, bool withFrames) {
    int64_t value = std::max<int64_t>(0, time.value);
    const int64_t scale = time.scale;
    if (scale <= 0) value = 0;
    const int64_t seconds = scale > 0 ? value / scale : 0;
    const int64_t units = scale > 0 ? value % scale : 0;
    // Days are folded into the hours: a time string that dropped them would show a
    // 25-hour recording as one hour long.
    QString s = QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    if (!withFrames) return s;
    int frames = 0;
    // The small margin keeps a frame's own start time from truncating to the frame
    // before it at rates such as 29.97, where the product lands a hair below the whole.
    if (scale > 0 && fps > 0 && std::isfinite(fps)) frames = int(std::trunc(double(units) * fps / double(scale) + 1e-6));
    return s + QString::asprintf(":%02d", frames);
}

// The floating window's only content: the time code centred over its background image.
class ZTProMovieSliderView::ToolTipLabel : public QWidget {
public:
    explicit ToolTipLabel(QWidget* parent)
        : QWidget(parent), m_image(NamedImage::image(QStringLiteral("small_timebg"))), m_text(QStringLiteral("00:00:00:00")) {}
    void setText(const QString& text) {
        m_text = text;
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        Canvas canvas(p, this, false);
        canvas.drawImage(m_image, canvas.bounds());
        TextAttributes a;
        QFont font(QStringLiteral("Helvetica"));
        font.setBold(true);
        a.font = Fonts::sized(font, 10.0);
        a.color = Colors::rgb(0.14, 0.15, 0.17, 1.0);
        a.alignment = TextAlignment::Center;
        a.lineBreak = LineBreakMode::Clipping;
        const qreal h = textSize(m_text, a).height();
        canvas.drawText(m_text, QRectF(0, (height() - h) / 2, width(), h), a);
    }

private:
    Image m_image;
    QString m_text;
};

ZTProMovieSliderView::ZTProMovieSliderView(QWidget* parent)
    : QWidget(parent),
      scrubBarBadge(NamedImage::image(QStringLiteral("scrub_knob"))),
      scrubBarProgressPart(NamedImage::image(QStringLiteral("scrub_bar_progress"))) {
    // The time window floats above the slider's window, borderless and see-through.
    window_ = new QWidget(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window_->setAttribute(Qt::WA_TranslucentBackground);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setWindowOpacity(0.85);
    window_->resize(kToolTipWidth, kToolTipHeight);
    toolTipTextField = new ToolTipLabel(window_);
    toolTipTextField->setGeometry(0, 0, kToolTipWidth, kToolTipHeight);
    // Like the program's other floating panels, it goes when the program is not in front.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) hideTooltip();
    });
}

ZTProMovieSliderView::~ZTProMovieSliderView() = default;

void ZTProMovieSliderView::setMinValue(double v) {
    mMinValue = v;
    update();
}

void ZTProMovieSliderView::setMaxValue(double v) {
    mMaxValue = v;
    update();
}

void ZTProMovieSliderView::setDoubleValue(double v) {
    mDoubleValue = v;
    update();
}

void ZTProMovieSliderView::setEnableMode(bool enabled) {
    isEnabled_ = enabled;
    update();
}

void ZTProMovieSliderView::hideTooltip() {
    if (window_ && window_->isVisible()) window_->hide();
}

QString ZTProMovieSliderView::toolTipText() const {
    return toolTipTextField ? toolTipTextField->text() : QString();
}

float ZTProMovieSliderView::percentDone() const {
    const double range = mMaxValue - mMinValue;
    // Nothing loaded yet (an empty range): nothing done.
    if (range == 0.0) return 0.0f;
    return float(mDoubleValue / range);
}

double ZTProMovieSliderView::percentAtWitchToRenderKnob() const {
    if (!dontUpdateKnobPositionWhileMouseIsDown_) return percentDone();
    const double range = mMaxValue - mMinValue;
    return range != 0.0 ? stayingPosition / range : 0.0;
}

QRectF ZTProMovieSliderView::barFrame() const {
    return QRectF(3, 1, width() - 6, 9);
}

QPointF ZTProMovieSliderView::toSliderPoint(const QPointF& p) const {
    return QPointF(p.x(), height() - p.y());
}

double ZTProMovieSliderView::computeClickedPosition(const QPointF& point) const {
    const QRectF bar = barFrame();
    const qreal x = point.x();
    double v;
    if (x < bar.x()) v = mMinValue;
    else if (x >= bar.x() + bar.width()) v = mMaxValue;
    else v = mMinValue + (mMaxValue - mMinValue) * (x - bar.x()) / bar.width();
    return double(float(v));
}

QString ZTProMovieSliderView::stringFromQTTime(const MediaTime& time) const {
    return movieTimeString(time, mFps, !mDisplayTimeOnlyMode);
}

void ZTProMovieSliderView::showTooltip(const QPointF& point, const QPointF& globalPoint) {
    if (!window_) return;
    const QRectF bar = barFrame();
    if (point.x() >= bar.x() && point.x() < bar.x() + bar.width()) {
        // Centred on the mouse, its bottom edge on the slider's top edge.
        const QPoint top = mapToGlobal(QPoint(0, 0));
        window_->move(int(std::lround(globalPoint.x() - kToolTipWidth / 2.0)), top.y() - kToolTipHeight);
        // Time values fit a 32-bit scale; a larger scale would not be a movie's.
        const int32_t scale = int32_t(std::clamp<int64_t>(mCurrentTimeScale, 0, INT32_MAX));
        toolTipTextField->setText(stringFromQTTime(MediaTime{static_cast<int64_t>(mDoubleValue), scale}));
        if (!window_->isVisible()) window_->show();
    } else {
        hideTooltip();
    }
}

bool ZTProMovieSliderView::mouseEventInRange() const {
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

QSize ZTProMovieSliderView::sizeHint() const {
    return QSize(200, 11);
}

void ZTProMovieSliderView::tellDelegate() {
    if (mDelegate) mDelegate->didChangeValue(this);
}

void ZTProMovieSliderView::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled_ || event->button() != Qt::LeftButton) return;
    dontUpdateKnobPositionWhileMouseIsDown_ = true;
    trackMouse(event);
}

void ZTProMovieSliderView::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled_ || !(event->buttons() & Qt::LeftButton)) return;
    trackMouse(event);
}

// A press and every drag step put the knob under the mouse, tell the delegate and move
// the time window along.
void ZTProMovieSliderView::trackMouse(QMouseEvent* event) {
    const QPointF p = toSliderPoint(event->position());
    const double v = computeClickedPosition(p);
    stayingPosition = v;
    mDoubleValue = v;
    update();
    tellDelegate();
    showTooltip(p, event->globalPosition());
}

void ZTProMovieSliderView::mouseReleaseEvent(QMouseEvent* event) {
    if (!isEnabled_ || event->button() != Qt::LeftButton) return;
    dontUpdateKnobPositionWhileMouseIsDown_ = false;
    update();
    hideTooltip();
    tellDelegate();
}

void ZTProMovieSliderView::hideEvent(QHideEvent* event) {
    // A slider leaving the screen (full screen panel hidden) takes its time window along.
    hideTooltip();
    QWidget::hideEvent(event);
}

void ZTProMovieSliderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, false);
    const QRectF bar = barFrame();
    canvas.fillRect(bar, Colors::rgb(0.21, 0.22, 0.22, 1.0));
    canvas.frameRect(bar, Colors::rgb(0.39, 0.39, 0.39, 1.0), 1.0, CompositeOp::SourceOver);
    if (isEnabled_) {
        const double f = std::clamp(percentAtWitchToRenderKnob(), 0.0, 1.0);
        const qreal x = f * (width() - scrubBarBadge.size().width());
        canvas.drawImage(scrubBarBadge, QPointF(x, bar.y()));
        return;
    }
    // Past the end (or before the start) the fill stops at the bar's ends.
    const int columns = int(std::trunc((bar.width() - 2) * double(percentDone())));
    const int n = std::clamp(columns, 0, std::max(0, int(bar.width()) - 2));
    for (int i = 0; i < n; ++i) canvas.drawImage(scrubBarProgressPart, QPointF(bar.x() + 1 + i, bar.y() + 1));
}
