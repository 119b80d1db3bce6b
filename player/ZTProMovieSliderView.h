#pragma once
// The thin position slider under the picture (one in the window, one on the full-screen
// panel). It works in movie time values: its range is 0 to the duration's value, its
// value the current time's value. While the user presses or drags, the knob stays
// where the mouse put it (the clock may keep setting values meanwhile) and a small
// floating window above the bar shows the time code under the mouse. Enabled, it
// draws a knob; disabled (section play mode), a progress fill. Every user change is
// reported to the delegate.
#include "platform/media/MediaTime.h"
#include "platform/graphics/NamedImage.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>

class QMouseEvent;
class ZTProMovieSliderView;

class ZTProMovieSliderViewDelegate {
public:
    virtual ~ZTProMovieSliderViewDelegate() = default;
    // On mouse-down, every drag step and mouse-up, after the value has been set.
    virtual void didChangeValue(ZTProMovieSliderView* slider) = 0;
};

class ZTProMovieSliderView : public QWidget {
    Q_OBJECT
public:
    explicit ZTProMovieSliderView(QWidget* parent = nullptr);
    ~ZTProMovieSliderView() override;

    void setMinValue(double v);
    double minValue() const { return mMinValue; }
    void setMaxValue(double v);
    double maxValue() const { return mMaxValue; }
    void setDoubleValue(double v);
    double doubleValue() const { return mDoubleValue; }

    void setEnableMode(bool enabled);
    bool isEnabledMode() const { return isEnabled_; }
    void setFps(double fps) { mFps = fps; }
    double fps() const { return mFps; }
    void setCurrentTimeScale(int64_t scale) { mCurrentTimeScale = scale; }
    int64_t currentTimeScale() const { return mCurrentTimeScale; }
    // Set on press, cleared on release: the knob then stays where the mouse put it.
    void setUpdateKnob(bool down) { dontUpdateKnobPositionWhileMouseIsDown_ = down; }
    bool dontUpdateKnobPositionWhileMouseIsDown() const { return dontUpdateKnobPositionWhileMouseIsDown_; }
    // The movie view's play flag (set by its play and pause operations).
    void setIsPlaying(bool playing) { isMoviePlaying = playing; }
    bool isPlaying() const { return isMoviePlaying; }
    // Time codes without the frame field.
    void setDisplayTimeOnlyMode(bool timeOnly) { mDisplayTimeOnlyMode = timeOnly; }
    bool displayTimeDisplayMode() const { return mDisplayTimeOnlyMode; }
    void setDelegate(ZTProMovieSliderViewDelegate* delegate) { mDelegate = delegate; }
    ZTProMovieSliderViewDelegate* delegate() const { return mDelegate; }

    void hideTooltip();
    float percentDone() const;
    double percentAtWitchToRenderKnob() const;
    QRectF barFrame() const;  // bottom-left origin, as the drawing uses it
    // The value for a point in the slider (widget coordinates), single precision.
    double computeClickedPosition(const QPointF& point) const;
    // "hh:mm:ss" plus ":ff" frames unless in time-only mode.
    QString stringFromQTTime(const MediaTime& time) const;
    // `point` in widget coordinates, `globalPoint` the mouse on the screen.
    void showTooltip(const QPointF& point, const QPointF& globalPoint);
    bool mouseEventInRange() const;

    // The floating time window and its text, for inspection.
    QWidget* toolTipWindow() const { return window_; }
    QString toolTipText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class ToolTipLabel;
    void tellDelegate();
    void trackMouse(QMouseEvent* event);
    // Bottom-left-origin point of a widget point.
    QPointF toSliderPoint(const QPointF& widgetPoint) const;

    ZTProMovieSliderViewDelegate* mDelegate = nullptr;
    Image scrubBarBadge;
    Image scrubBarProgressPart;
    double mMinValue = 0.0, mMaxValue = 0.0, mDoubleValue = 0.0;
    bool dontUpdateKnobPositionWhileMouseIsDown_ = false;
    bool isMoviePlaying = false;
    bool isEnabled_ = true;
    double stayingPosition = 0.0;
    QPointer<QWidget> window_;
    ToolTipLabel* toolTipTextField = nullptr;
    double mFps = 0.0;
    int64_t mCurrentTimeScale = 0;
    bool mDisplayTimeOnlyMode = false;
};

// The time string of a movie time, "hh:mm:ss", with ":ff" frames appended when `fps`
// is given (frames = trunc(units within the second x fps / scale)). A time without a
// scale, or a negative one, reads as zero.
QString movieTimeString(const MediaTime& time, double fps, bool withFrames);
