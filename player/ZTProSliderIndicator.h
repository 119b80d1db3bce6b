#pragma once
// Three small player controls for dark panels:
//  - ZTProSliderIndicator: a bar in one of three styles: a progress bar (1), a
//    position bar with a knob the user clicks and drags (2, the default), and an
//    indeterminate bar of moving stripes (3). Clicks and drags report the value under
//    the mouse (clickNotification) and show it as a time code in a small tool tip.
//  - ZTTimeSettingView: a strip showing a start and an end time code, "start ~ end".
//  - ZTScrubbingSlider: a mini slider with a dark bar and the scrub knob.
#include <QSlider>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class QLabel;

class ZTProSliderIndicator : public QWidget {
    Q_OBJECT
public:
    enum Style { ProgressBar = 1, PositionBar = 2, IndeterminateBar = 3 };

    explicit ZTProSliderIndicator(QWidget* parent = nullptr);
    ~ZTProSliderIndicator() override;

    void setSliderStyle(int style);
    int sliderStyle() const { return currentStyle; }
    void setIndeterminate(bool indeterminate);
    bool isIndeterminate() const { return currentStyle == IndeterminateBar; }
    void setMinValue(double v);
    void setMaxValue(double v);
    void setDoubleValue(double v);
    void incrementBy(double delta);
    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    double doubleValue() const { return m_value; }
    void setIndicatorEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void setFps(double fps) { mFps = fps; }
    double fps() const { return mFps; }
    void setCurrentTimeScale(int64_t scale) { mCurrentTimeScale = scale; }
    int64_t currentTimeScale() const { return mCurrentTimeScale; }

    // The share of the range the value stands at, 0..1 (0 for an empty range).
    double percentDone() const;
    // Where the knob is drawn: the value under the mouse while it is down.
    double percentAtWitchToRenderKnob() const;
    // The bar's rectangle (Qt coordinates).
    QRectF barFrame() const;
    // The value under a point of the view: the minimum left of the bar, the maximum
    // right of it, in between in proportion.
    double computeClickedPosition(const QPointF& p);
    // "hh:mm:ss:ff" of a time value at the indicator's time scale and frame rate.
    QString stringFromQTTime(int64_t timeValue) const;
    // The indeterminate stripes' phase, 0..9; each drawing moves it by one.
    int animationFrame() const { return m_animationFrame; }
    bool isAnimating() const { return m_animation.isActive(); }
    // The tool tip while the mouse is down in the bar (nullptr before the first one).
    QLabel* toolTipTextField() const { return m_toolTip; }
    bool mouseDownCanMoveWindow() const { return currentStyle == PositionBar; }

signals:
    // The user clicked or dragged on the position bar: the value under the mouse.
    void clickNotification(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void hideTooltip();
    void showTooltip(const QPointF& p, double value);

    int currentStyle = PositionBar;
    int m_animationFrame = 0;
    bool dontUpdateKnobPositionWhileMouseIsDown = false;
    bool m_enabled = true;
    double stayingPosition = 0.0;
    double m_min = 0.0, m_max = 100.0, m_value = 0.0;
    double mFps = 0.0;
    int64_t mCurrentTimeScale = 0;
    QLabel* m_toolTip = nullptr;
    QTimer m_animation;
};

class ZTTimeSettingView : public QWidget {
    Q_OBJECT
public:
    explicit ZTTimeSettingView(QWidget* parent = nullptr);
    void setStartTime(const QString& time, int64_t timeValue);
    void setEndTime(const QString& time, int64_t timeValue);
    void resetTimeSetting();
    QString startTime() const { return mStartTime; }
    QString endTime() const { return mEndTime; }
    int64_t startTimeValue() const { return mStartTimeValue; }
    int64_t endTimeValue() const { return mEndTimeValue; }
    // The text drawn: "start ~ end", "--:--:--:--" for a side not set.
    QString displayString() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mStartTime, mEndTime;
    int64_t mStartTimeValue = 0, mEndTimeValue = 0;
};

class ZTScrubbingSlider : public QSlider {
    Q_OBJECT
public:
    explicit ZTScrubbingSlider(QWidget* parent = nullptr);
    bool isKnobSelected() const { return m_knobSelected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_knobSelected = false;
};
