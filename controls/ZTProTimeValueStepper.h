#pragma once
// A small read-only value display on an image background, in a light or a dark (HUD)
// look: a time code, a value over its maximum, seconds, minutes, or a time range
// with an arrow. Its owner sets the values; it takes no mouse input.
#include "platform/graphics/NamedImage.h"

#include <QWidget>

class ZTProTimeValueStepper : public QWidget {
    Q_OBJECT
public:
    enum DisplayType { TimeCode = 0, ValueOfMaximum = 1, Seconds = 2, Minutes = 3, Range = 4 };

    explicit ZTProTimeValueStepper(QWidget* parent = nullptr);

    void setDoubleValue(double v);
    double doubleValue() const { return mDoubleValue; }
    void setMinValue(double v) { mMinValue = v; }
    double minValue() const { return mMinValue; }
    void setMaxValue(double v) { mMaxValue = v; }
    double maxValue() const { return mMaxValue; }
    void setAlternateValue(qint64 v);
    qint64 alternateValue() const { return mAlternateValue; }
    void setFps(double fps, qint64 timeScale) { mFps = fps, mTimeScale = timeScale; }
    double fps() const { return mFps; }
    qint64 timeScale() const { return mTimeScale; }
    void setDisplayType(int type);
    int displayType() const { return mDisplayType; }
    void setIsReverseMode(bool reverse);
    bool isReverseMode() const { return mIsReverseMode; }
    void setIsHUDMode(bool hud);
    bool isHUDMode() const { return mIsHUDMode; }

    // "hh:mm:ss:ff" for a time value in the time scale; dashes when the scale is not
    // above 0 (no time can be told then).
    QString formatedTimeString(qint64 timeValue) const;
    // The text shown now.
    QString displayString() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image mBgImage;
    double mMinValue = 0, mMaxValue = 1, mDoubleValue = 0, mFps = 0;
    qint64 mTimeScale = 0, mAlternateValue = 0;
    bool mIsHUDMode = false, mIsReverseMode = false;
    int mDisplayType = TimeCode;
};
