#pragma once
// A horizontal scrubber: a play head and a selected range between a start marker and
// an end marker over a track. The play head and the duration are absolute numbers in
// the caller's unit (time values, seconds); the selection is kept as fractions of the
// duration, in single precision.
//
// The user clicks the track to jump the play head, drags the play head, and, unless
// they are locked or hidden, drags the markers; a marker pushed past the other one
// pushes it along, and the play head follows whatever is dragged. The delegate hears
// of every step.
//
// Geometry follows the view's bottom-up layout: the track is the bounds less 10
// points at each side; the markers stand at the bottom, the play head 6 points above
// it. A duration of 0 or less, or a track narrower than its insets, puts the play head
// at position 0 and sends nothing (no division by zero, no NaN handed on).
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <array>

class Image;
class ZTProScrubberView;

// Every callback is optional.
class ZTProScrubberViewDelegate {
public:
    virtual ~ZTProScrubberViewDelegate() = default;
    // A play-head drag or a click on the track begins.
    virtual void willDragCurrent(ZTProScrubberView*) {}
    // After each play-head move during any drag.
    virtual void currentChangedDuringDrag(ZTProScrubberView*) {}
    // The mouse was released after any drag.
    virtual void didDragCurrent(ZTProScrubberView*) {}
    // During a marker drag: the selection in duration units.
    virtual void setSelectionStart(double start, double end) { (void)start, (void)end; }
};

class ZTProScrubberView : public QWidget {
    Q_OBJECT
public:
    explicit ZTProScrubberView(QWidget* parent = nullptr);

    void setCurrent(double current);
    double current() const { return mCurrent; }
    void setDuration(double duration);
    double duration() const { return mDuration; }
    // The selection in duration units; refused (the fractions kept) unless the
    // duration is above 0 and 0 <= start <= end <= duration.
    void setSelectionStart(double start, double end);
    void setCurrentStart(double v) { mCurrentStart = v; }
    double currentStart() const { return mCurrentStart; }
    void setCurrentEnd(double v) { mCurrentEnd = v; }
    double currentEnd() const { return mCurrentEnd; }
    float startPos() const { return mStartPos; }
    float endPos() const { return mEndPos; }

    void setIsHudMode(bool on);
    bool isHudMode() const { return mIsHudMode; }
    void setShowController(bool on);
    bool showController() const { return mShowController; }
    void setIsLockMode(bool on);
    bool isLockMode() const { return mIsLockMode; }
    void setStartLockMode(bool on);
    bool startLockMode() const { return mStartKnobLockMode; }
    void setEndLockMode(bool on);
    bool endLockMode() const { return mEndKnobLockMode; }

    void setDelegate(ZTProScrubberViewDelegate* delegate) { mDelegate = delegate; }
    ZTProScrubberViewDelegate* delegate() const { return mDelegate; }

    // The eight rectangles of the layout in the view's bottom-up coordinates: 0 play
    // head, 1 start marker, 2 end marker, 3 track, 4 before the selection, 5 the
    // selection, 6 after it, 7 the right edge.
    std::array<QRectF, 8> getFrames() const;
    // The play head's place as a fraction of the duration (0 when there is none).
    float nowPos() const;
    // How many times the view asked to be redrawn (tests see that an unchanged
    // value does not redraw).
    int redrawCount() const { return m_redraws; }

    QSize sizeHint() const override { return QSize(300, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class DragMode { None, PlayHead, Start, End };
    void reinit();
    void redraw();
    void setNowPos(float position);
    void setNowPosDuringTrack(float position);
    void sendSelectionDuringTrackToDelegate();
    Image markerImage(int which) const;
    // Bottom-up view point of a Qt widget point.
    QPointF toViewPoint(const QPointF& widgetPoint) const;

    ZTProScrubberViewDelegate* mDelegate = nullptr;
    float mStartPos = 0.0f;
    float mEndPos = 1.0f;
    double mCurrent = 0.0;
    double mDuration = 1.0;
    double mCurrentStart = 0.0, mCurrentEnd = 1.0;
    bool mIsHudMode = false;
    bool mShowController = true;
    bool mIsLockMode = false;
    bool mStartKnobLockMode = false;
    bool mEndKnobLockMode = false;

    DragMode m_mode = DragMode::None;
    QPointF m_pressPoint;
    float m_base = 0.0f;
    int m_redraws = 0;
};
