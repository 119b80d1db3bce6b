/*
 * Lays out and draws a play head, two selection markers and a track, and turns mouse drags into
 * play-head and selection changes. getFrames derives every rectangle from the width, the selection
 * fractions and nowPos; painting and hit testing both use it. A press picks a drag mode and a base
 * fraction, each move adds the mouse offset to that base, and the result is applied and reported
 * to the delegate. Setters that change what is shown go through redraw, which counts the requests.
 */
#include "player/ZTProScrubberView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/NamedImage.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kInset = 10.0;

// These values are the indexes into the array that getFrames returns.
enum Part { kNowMarker = 0, kStartMarker, kEndMarker, kTrack, kBefore, kSelection, kAfter, kRightEdge };

Image styleImage(bool hud, const char* normal, const char* hudName) {
    return NamedImage::image(QString::fromLatin1(hud ? hudName : normal));
}
}  // namespace

ZTProScrubberView::ZTProScrubberView(QWidget* parent) : QWidget(parent) {
    reinit();
    setMinimumHeight(16);
}

// Full selection, play head at 0, duration 1, markers shown and unlocked.
void ZTProScrubberView::reinit() {
    mStartPos = 0.0f;
    mEndPos = 1.0f;
    mIsHudMode = false;
    mShowController = true;
    mStartKnobLockMode = mEndKnobLockMode = false;
    mIsLockMode = false;
    mCurrent = 0.0;
    mDuration = 1.0;
    mCurrentStart = 0.0;
    mCurrentEnd = 1.0;
}

// Counts every repaint request, including the ones Qt merges.
void ZTProScrubberView::redraw() {
    ++m_redraws;
    update();
}

void ZTProScrubberView::setCurrent(double current) {
    // An unchanged value does not repaint.
    if (current == mCurrent) return;
    mCurrent = current;
    redraw();
}

void ZTProScrubberView::setDuration(double duration) {
    mDuration = duration;
    // Shortening the duration pulls the play head back inside it.
    if (mCurrent > mDuration) mCurrent = mDuration;
    redraw();
}

void ZTProScrubberView::setSelectionStart(double start, double end) {
    const double d = mDuration;
    if (d > 0.0 && 0.0 <= start && start <= end && end <= d) {
        // Stored as fractions, so the selection keeps its relative place if the duration changes
        // later.
        const float s = float(start / d), e = float(end / d);
        if (s != mStartPos || e != mEndPos) {
            mStartPos = s;
            mEndPos = e;
            redraw();
        }
    }
    // An invalid request re-applies the selection that stands.
    mCurrentStart = double(mStartPos) * d;
    mCurrentEnd = double(mEndPos) * d;
}

void ZTProScrubberView::setIsHudMode(bool on) { mIsHudMode = on; redraw(); }
void ZTProScrubberView::setShowController(bool on) { mShowController = on; redraw(); }
void ZTProScrubberView::setIsLockMode(bool on) { mIsLockMode = on; redraw(); }
void ZTProScrubberView::setStartLockMode(bool on) { mStartKnobLockMode = on; redraw(); }
void ZTProScrubberView::setEndLockMode(bool on) { mEndKnobLockMode = on; redraw(); }

Image ZTProScrubberView::markerImage(int which) const {
    switch (which) {
    case kStartMarker: return styleImage(mIsHudMode, "9x13_SelectionMarker_left", "9x13_SelectionMarker_hud_left2");
    case kEndMarker: return styleImage(mIsHudMode, "9x13_SelectionMarker_right", "9x13_SelectionMarker_hud_right2");
    default: return styleImage(mIsHudMode, "13x16_playHead", "13x16_playHead_hud");
    }
}

// A zero or negative duration, or a non-finite current time, reads as position 0.
float ZTProScrubberView::nowPos() const {
    if (!(mDuration > 0.0) || !std::isfinite(mCurrent)) return 0.0f;
    return float(mCurrent / mDuration);
}

// With a width of 300, the track runs from 10 over 280 points; start 0.25 and end 0.75 give 70
// before, 140 selected and 70 after. The start marker then ends at 80 and the end marker begins at
// 220.
std::array<QRectF, 8> ZTProScrubberView::getFrames() const {
    const QRectF b(0, 0, width(), height());
    std::array<QRectF, 8> f;
    const QRectF t(b.x() + kInset, b.y(), b.width() - 2 * kInset, b.height());
    f[kTrack] = t;
    const double w = std::max(0.0, t.width());
    const double s = w * double(mStartPos);
    const double a = w * (1.0 - double(mEndPos));
    const double sel = w - (s + a);
    f[kBefore] = QRectF(t.x(), t.y() + 1, s, t.height() - 2);
    f[kSelection] = QRectF(t.x() + s, t.y() + 1, sel, t.height() - 2);
    f[kAfter] = QRectF(t.x() + s + sel, t.y() + 1, a, t.height() - 2);
    const QSizeF startSize = markerImage(kStartMarker).size();
    const QSizeF endSize = markerImage(kEndMarker).size();
    const QSizeF headSize = markerImage(kNowMarker).size();
    f[kStartMarker] = QRectF(QPointF(t.x() + s - startSize.width(), b.y()), startSize);
    f[kEndMarker] = QRectF(QPointF(t.x() + s + sel, b.y()), endSize);
    // A play head outside 0..duration is drawn at the nearer end of the track.
    const double h = std::clamp(double(nowPos()) * w, 0.0, w);
    f[kNowMarker] = QRectF(QPointF(t.x() + h - headSize.width() / 2, b.y() + 6), headSize);
    f[kRightEdge] = QRectF(b.x() + b.width() - 4, b.y(), 1, b.height());
    return f;
}

void ZTProScrubberView::setNowPos(float position) {
    const float y = std::clamp(position, 0.0f, 1.0f);
    // The time passes through single precision, so comparing with mCurrent only skips a redraw
    // when the rounded value matches.
    const double next = double(float(double(y) * mDuration));
    if (next == mCurrent) return;
    mCurrent = next;
    redraw();
}

void ZTProScrubberView::setNowPosDuringTrack(float position) {
    setNowPos(position);
    if (mDelegate) mDelegate->currentChangedDuringDrag(this);
}

// Nothing is sent unless 0 <= start <= end <= 1 and there is a duration.
void ZTProScrubberView::sendSelectionDuringTrackToDelegate() {
    if (!mDelegate || !(mDuration > 0.0)) return;
    if (0.0f <= mStartPos && mStartPos <= mEndPos && mEndPos <= 1.0f)
        mDelegate->setSelectionStart(double(mStartPos) * mDuration, double(mEndPos) * mDuration);
}

QPointF ZTProScrubberView::toViewPoint(const QPointF& p) const { return QPointF(p.x(), height() - p.y()); }

void ZTProScrubberView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_mode = DragMode::None;
    const auto f = getFrames();
    const double trackWidth = f[kTrack].width();
    // Without a duration or a usable track there is nothing to scrub: every position
    // would divide by zero.
    if (!(mDuration > 0.0) || !(trackWidth > 0.0)) return;
    const QPointF p = toViewPoint(event->position());
    m_pressPoint = p;
    // The play head is tested first, so it wins where it overlaps a marker; locked or hidden
    // markers fall through to the track.
    if (f[kNowMarker].contains(p)) {
        m_mode = DragMode::PlayHead;
    } else if (mShowController && !mStartKnobLockMode && f[kStartMarker].contains(p)) {
        m_mode = DragMode::Start;
        m_base = mStartPos;
    } else if (mShowController && !mEndKnobLockMode && f[kEndMarker].contains(p)) {
        m_mode = DragMode::End;
        m_base = mEndPos;
    } else if (f[kTrack].contains(p)) {
        // A click at x = 80 with a 13-point play head gives 71 - 6.5 = 64.5, which is 64.5 / 280 ≈
        // 0.23 of the track.
        const double x = p.x() + 1 - f[kTrack].x();
        const double position = std::max(0.0, x - markerImage(kNowMarker).size().width() / 2);
        setNowPos(float(std::min(1.0, position / trackWidth)));
        redraw();
        m_mode = DragMode::PlayHead;
    } else {
        return;
    }
    // Every play-head drag, including one started by a track click, starts from where the head now
    // is.
    if (m_mode == DragMode::PlayHead) {
        m_base = nowPos();
        if (mDelegate) mDelegate->willDragCurrent(this);
    }
}

void ZTProScrubberView::mouseMoveEvent(QMouseEvent* event) {
    if (m_mode == DragMode::None) return;
    const double trackWidth = getFrames()[kTrack].width();
    if (!(trackWidth > 0.0) || !(mDuration > 0.0)) return;
    const QPointF q = toViewPoint(event->position());
    // The drag is relative: moving 28 points on a 280-point track from a base of 0.25 gives 0.35,
    // clamped to 0..1.
    const float v = float(std::min(1.0, std::max(0.0, (q.x() - m_pressPoint.x()) / trackWidth + double(m_base))));
    if (m_mode == DragMode::Start) {
        mStartPos = v;
        // A start marker dragged past the end marker pushes the end along, and the same holds the
        // other way round below.
        if (v > mEndPos) mEndPos = v;
    } else if (m_mode == DragMode::End) {
        mEndPos = v;
        if (mStartPos > v) mStartPos = v;
    }
    if (m_mode == DragMode::Start || m_mode == DragMode::End) sendSelectionDuringTrackToDelegate();
    // The play head follows whatever is dragged, markers included.
    setNowPosDuringTrack(v);
    redraw();
}

void ZTProScrubberView::mouseReleaseEvent(QMouseEvent* event) {
    // didDragCurrent is sent only if a drag mode was set at press time.
    if (event->button() != Qt::LeftButton || m_mode == DragMode::None) return;
    m_mode = DragMode::None;
    if (mDelegate) mDelegate->didDragCurrent(this);
}

void ZTProScrubberView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Canvas canvas(painter, this, false);
    auto f = getFrames();
    const Image background = styleImage(mIsHudMode, "1_14_sld_bg_normal", "1_14_sld_bg_hud");
    const Image selection = styleImage(mIsHudMode, "1_14_sld_bg_select2", "1_14_sld_bg_hud_select");
    const Image border = styleImage(mIsHudMode, "1_14_sld_bg_border", "1_14_sld_bg_hud_border");
    // The track is drawn only when all three images exist; the markers are drawn either way.
    if (!background.isNull() && !selection.isNull() && !border.isNull()) {
        const double total = f[kBefore].width() + f[kSelection].width() + f[kAfter].width();
        const double borderY = f[kBefore].y() + 1;
        // The track images sit one point lower than the frames used for hit testing.
        for (int i : {kBefore, kSelection, kAfter}) f[i].translate(0, 1);
        canvas.drawImage(background, f[kBefore]);
        canvas.drawImage(background, f[kAfter]);
        canvas.drawImage(selection, f[kSelection]);
        canvas.drawImage(border, QRectF(f[kBefore].x(), borderY, 1, f[kBefore].height()));
        // The right border stands just past the three parts' total width plus the left inset.
        canvas.drawImage(border, QRectF(total + kInset, 2, 1, border.size().height()));
    }
    const Image head = markerImage(kNowMarker);
    canvas.drawImage(head, QPointF(f[kNowMarker].x(), f[kNowMarker].y() - (head.size().height() / 2 - 2)),
                     CompositeOp::SourceAtop);
    if (mShowController) {
        canvas.drawImage(markerImage(kStartMarker), f[kStartMarker].topLeft() + QPointF(1, 0), CompositeOp::SourceAtop);
        canvas.drawImage(markerImage(kEndMarker), f[kEndMarker].topLeft() - QPointF(1, 0), CompositeOp::SourceAtop);
        // While the markers are shown, each paint refreshes the selection in duration units,
        // replacing values set through setCurrentStart or setCurrentEnd.
        mCurrentStart = double(mStartPos) * mDuration;
        mCurrentEnd = double(mEndPos) * mDuration;
    }
}
