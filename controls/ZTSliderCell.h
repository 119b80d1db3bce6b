#pragma once
// The cells of the image-drawn sliders: each paints the track from a left cap, a
// stretched middle and a right cap, and the knob from one or two images, all found by
// name. The HUD cell is the model the others vary; the sliders that install them are
// in ZTSlider.h. Geometry is in the slider's flipped coordinates.
#include "platform/graphics/NamedImage.h"
#include "controls/Slider.h"

// What the six plain image cells share: the knob-selected flag kept while the user
// drags, no standard track, and a knob that moves down by two points over tick marks.
class ZTImageSliderCell : public SliderCell {
public:
    bool isKnobSelected() const { return m_isKnobSelected; }
    bool usesCustomTrackImage() const override { return true; }
    bool startTrackingAt(const QPointF& point, QWidget* controlView) override;
    void stopTracking(const QPointF& last, const QPointF& stop, QWidget* controlView, bool mouseIsUp) override;
    QRectF knobRectFlipped(bool flipped) const override;

protected:
    bool m_isKnobSelected = false;
};

class ZTHUDSliderCell : public ZTImageSliderCell {
public:
    void drawKnob(Canvas& canvas, const QRectF& knobRect) override;
    void drawBarInside(Canvas& canvas, const QRectF& rect, bool flipped) override;
};

class ZTRemoteSliderCell : public ZTHUDSliderCell {};
class ZTStdSliderCell : public ZTHUDSliderCell {};

class ZTProStdSliderCell : public ZTImageSliderCell {
public:
    void drawKnob(Canvas& canvas, const QRectF& knobRect) override;
    void drawBarInside(Canvas& canvas, const QRectF& rect, bool flipped) override;
};

class ZTSliderCell : public ZTImageSliderCell {
public:
    void drawKnob(Canvas& canvas, const QRectF& knobRect) override;
    void drawBarInside(Canvas& canvas, const QRectF& rect, bool flipped) override;

protected:
    // The track's images; the movie slider's cell draws its track the same way.
    virtual QString leftName() const { return QStringLiteral("slider_L"); }
    virtual QString middleName() const { return QStringLiteral("slider_bg"); }
    virtual QString rightName() const { return QStringLiteral("slider_R"); }
};

class ZTMovieSliderCell : public ZTSliderCell {
public:
    void drawKnob(Canvas& canvas, const QRectF& knobRect) override;

protected:
    QString leftName() const override { return QStringLiteral("movieSlider_L"); }
    QString middleName() const override { return QStringLiteral("movieSlider_M"); }
    QString rightName() const override { return QStringLiteral("movieSlider_R"); }
};

// The small dark movie slider: a track drawn in colours, the played part darker, and
// a knob only while enabled.
class ZTMovieSmallSliderCell : public SliderCell {
public:
    ZTMovieSmallSliderCell();
    bool isKnobSelected() const { return m_isKnobSelected; }
    bool startTrackingAt(const QPointF& point, QWidget* controlView) override;
    void stopTracking(const QPointF& last, const QPointF& stop, QWidget* controlView, bool mouseIsUp) override;
    void drawKnob(Canvas& canvas, const QRectF& knobRect) override;
    void drawBarInside(Canvas& canvas, const QRectF& rect, bool flipped) override;

private:
    bool m_isKnobSelected = false;
    Image mKnobImage;
};

// The white slider: white track filled blue up to the knob, redrawn on every drag step.
class ZTWHTSliderCell : public ZTImageSliderCell {
public:
    ZTWHTSliderCell();
    bool usesCustomTrackImage() const override { return false; }
    bool continueTracking(const QPointF& last, const QPointF& current, QWidget* controlView) override;
    void drawKnob(Canvas& canvas, const QRectF& knobRect) override;
    void drawBarInside(Canvas& canvas, const QRectF& rect, bool flipped) override;
    QSizeF cellSizeForBounds(const QRectF& bounds) const override;

private:
    Image mKnobOff, mKnobOn, mLeftImage, mFillImage, mBgImage, mRightImage;
};

class ZTDarkHUDSliderCell : public SliderCell {
public:
    ZTDarkHUDSliderCell();
    void drawKnob(Canvas& canvas, const QRectF& knobRect) override;
    void drawBarInside(Canvas& canvas, const QRectF& rect, bool flipped) override;

private:
    Image mLeftCapImage, mCenterCapImage, mRightCapImage, mKnobNormalImage;
    Image mKnobPressedImage;  // never loaded: the dark slider has no pressed look
};
