#pragma once
// The drawn scrollers and the scroll views that install them:
//  - ZTProHUDScroller / ZTProHUDScrollView: the dark tables' scroller, gradients,
//    a rounded slot cap and knob images;
//  - ZTProAdvScroller / ZTProAdvScrollView: the light look, drawn from images, with
//    a corner square and a header ramp painted by the scroll view;
//  - ZTProAdvHUDScroller / ZTProAdvHUDScrollView: dark vector scroller whose arrow
//    buttons cradle the knob's round end; the arrow layout follows the
//    SettingsKey::AppleScrollBarVariant preference;
//  - ZTNoArrowScroller / ZTNoArrowScrollView: slim, arrowless, image-drawn.
// An item view (a table) is itself a scroll area: the install() functions put the
// scrollers on any scroll area.
#include "platform/graphics/Gradient.h"
#include "platform/graphics/NamedImage.h"
#include "views/ZTScroller.h"
#include "utilities/SettingsKeys.h"

#include <QColor>
#include <QScrollArea>

#include <memory>

// ---- Dark table scroller ------------------------------------------------------

class ZTProHUDScroller : public ZTScroller {
    Q_OBJECT
public:
    explicit ZTProHUDScroller(QWidget* parent = nullptr);

    static qreal alphaValue() { return 0.85; }
    static QColor knobStrokeColor();
    static QColor strokeColor();
    static Gradient highlightArrowGradient();
    static Gradient normalArrowGradient();
    static Gradient normalGradient();
    static Gradient knobSlotGradient();
    static Gradient knobGradient();
    bool isTogether() const { return mIsTogether; }

protected:
    void drawScroller(Canvas& canvas) override;
    void drawKnobSlot(Canvas& canvas, const QRectF& slot, bool highlight) override;
    void drawKnob(Canvas& canvas) override;
    void drawArrow(Canvas& canvas, int arrow, int highlightPart) override;

private:
    void drawDecrementArrow(Canvas& canvas, bool highlight);
    void drawIncrementArrow(Canvas& canvas, bool highlight);
    bool mIsTogether = false;
};

// A scroll area that paints its own surface under its children (frame, corner).
class ZTScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ZTScrollView(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    virtual void drawScrollView(QPainter& painter) = 0;
};

class ZTProHUDScrollView : public ZTScrollView {
    Q_OBJECT
public:
    explicit ZTProHUDScrollView(QWidget* parent = nullptr);
    static void install(QAbstractScrollArea* area);

protected:
    void drawScrollView(QPainter& painter) override;
};

// ---- Image-drawn light scroller -----------------------------------------------

class ZTProAdvScroller : public ZTScroller {
    Q_OBJECT
public:
    explicit ZTProAdvScroller(Qt::Orientation orientation, QWidget* parent = nullptr);
    bool isHoriz() const { return !isVertical(); }
    // Main window, or a sheet: the active look.
    bool checkActive() const;
    // Together, the upper arrow is a little longer than the lower one: its image
    // reaches into the track to take the knob's end.
    qreal togetherDecrementLength() const override { return arrowLength() + 2.0; }

protected:
    void drawScroller(Canvas& canvas) override;
    void drawKnobSlot(Canvas& canvas, const QRectF& slot, bool highlight) override;
    void drawKnob(Canvas& canvas) override;
    void drawArrow(Canvas& canvas, int arrow, int highlightPart) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool checkVertical(Canvas& c, const QRectF& inc, const QRectF& dec);
    bool checkHorizonal(Canvas& c, const QRectF& inc, const QRectF& dec);
    void drawAt(Canvas& c, const Image& image, const QRectF& target);

    Image mVTBgImage, mVTKnobTopImage, mVTKnobMiddleImage, mVTKnobBottomImage, mVTKnobTopInactiveImage,
        mVTKnobMiddleInactiveImage, mVTKnobBottomInactiveImage, mVTGapImage, mVTIncrementArrowImage,
        mVTIncrementArrowInactiveImage, mVTIncrementArrowPressedImage, mVTDecrementArrowImage,
        mVTDecrementArrowInactiveImage, mVTDecrementArrowPressedImage, mVTIncrementArrowTopImage,
        mVTIncrementArrowTopInactiveImage, mVTIncrementArrowTopPressedImage, mVTDecrementArrowBottomImage,
        mVTDecrementArrowBottomInactiveImage, mVTDecrementArrowBottomPressedImage;
    Image mHRBgImage, mHRKnobLeftImage, mHRKnobMiddleImage, mHRKnobRightImage, mHRKnobLeftInactiveImage,
        mHRKnobMiddleInactiveImage, mHRKnobRightInactiveImage, mHRGapImage, mHRIncrementArrowImage,
        mHRIncrementArrowInactiveImage, mHRIncrementArrowPressedImage, mHRDecrementArrowImage,
        mHRDecrementArrowInactiveImage, mHRDecrementArrowPressedImage, mHRIncrementArrowTopImage,
        mHRIncrementArrowTopInactiveImage, mHRIncrementArrowTopPressedImage, mHRDecrementArrowBottomImage,
        mHRDecrementArrowBottomInactiveImage, mHRDecrementArrowBottomPressedImage;
};

class ZTProAdvScrollView : public ZTScrollView {
    Q_OBJECT
public:
    explicit ZTProAdvScrollView(QWidget* parent = nullptr);
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return mBackgroundColor; }
    // Puts the image-drawn scrollers on an area; `table` moves the corner square as a
    // table's scroll view does.
    static void install(QAbstractScrollArea* area);
    // The grey of the header ramp's row y (1 to 16).
    static QColor rampColor(int y);
    // Paints the scroll view's own surface for an area of `size`.
    static void drawSurface(QPainter& painter, const QSize& size, const QColor& background, bool bothScrollers,
                            bool table);

protected:
    void drawScrollView(QPainter& painter) override;

private:
    QColor mBackgroundColor;
};

// ---- Dark vector scroller -----------------------------------------------------

class ZTProAdvHUDScroller : public ZTScroller {
    Q_OBJECT
public:
    explicit ZTProAdvHUDScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    // 0: both arrows together at the far end; 1: one at each end.
    unsigned arrowsSetting() const;
    bool isActive() const { return applicationIsActive(); }
    qreal fillAngle() const { return isVertical() ? 0.0 : 90.0; }
    QRectF rectForPart(Part part) const override;

    // The look, shared where the inactive one equals the active one.
    std::shared_ptr<Gradient> knobSlotGradient, activeKnobGradient, inactiveKnobGradient, activeButtonGradient,
        highlightButtonGradient, inactiveButtonGradient, activeArrowGradient, inactiveArrowGradient;
    QColor activeKnobOutlineColor, inactiveKnobOutlineColor, activeLineColor, highlightLineColor, inactiveLineColor;

protected:
    void drawScroller(Canvas& canvas) override;
    void drawKnobSlot(Canvas& canvas, const QRectF& slot, bool highlight) override;
    void drawKnob(Canvas& canvas) override;
    void drawArrow(Canvas& canvas, int arrow, int highlightPart) override;

private:
    void drawButton(Canvas& c, const QPainterPath& fill, const QPainterPath& line, const QPolygonF& triangle,
                    bool highlight);
    void drawDecrementButtonWithHighlight(Canvas& c, bool highlight);
    void drawIncrementButtonWithHighight(Canvas& c, bool highlight);
    void drawTopSection(Canvas& c);
    void drawButtonSeparatorWithHighlight(Canvas& c, bool highlight);
    QColor lineColor(bool highlight) const;
};

class ZTProAdvHUDScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ZTProAdvHUDScrollView(QWidget* parent = nullptr);
    // Installs the scrollers unless the preference asks for the platform's own.
    static void install(QAbstractScrollArea* area);
};

// ---- Arrowless scroller -------------------------------------------------------

class ZTNoArrowScroller : public ZTScroller {
    Q_OBJECT
public:
    explicit ZTNoArrowScroller(Qt::Orientation orientation, QWidget* parent = nullptr);
    static qreal scrollerWidth();
    static qreal minKnobHeight();
    static qreal minKnobWidth();
    QRectF rectForPart(Part part) const override;
    qreal minimumKnobLength() const override { return isVertical() ? minKnobHeight() : minKnobWidth(); }
    QSize sizeHint() const override;

protected:
    void drawScroller(Canvas& canvas) override;
};

class ZTNoArrowScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ZTNoArrowScrollView(QWidget* parent = nullptr);
    static void install(QAbstractScrollArea* area);
};
