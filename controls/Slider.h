#pragma once
// The slider control and the cell that draws it, which every image-drawn slider of the
// program builds on. The control is the widget (mouse tracking, the action to its
// owner); the cell keeps the settings and does all the drawing, so a slider changes
// its look by installing another cell. Values are doubles between the minimum and the
// maximum. Drawing happens in flipped coordinates (origin top left), as the cells'
// geometry is written for.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>

class Canvas;
class Image;

enum class ControlSize { Regular = 0, Small = 1, Mini = 2 };
enum class TickMarkPosition { Below = 0, Above = 1 };

class SliderCell {
public:
    SliderCell() = default;
    virtual ~SliderCell() = default;
    SliderCell(const SliderCell&) = delete;
    SliderCell& operator=(const SliderCell&) = delete;

    double minValue() const { return m_minValue; }
    void setMinValue(double v);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double v);
    double doubleValue() const { return m_doubleValue; }
    // Kept inside the range (and on a tick mark when only those values are allowed).
    void setDoubleValue(double v);

    int numberOfTickMarks() const { return m_numberOfTickMarks; }
    void setNumberOfTickMarks(int n);
    TickMarkPosition tickMarkPosition() const { return m_tickMarkPosition; }
    void setTickMarkPosition(TickMarkPosition p) { m_tickMarkPosition = p; }
    bool allowsTickMarkValuesOnly() const { return m_allowsTickMarkValuesOnly; }
    void setAllowsTickMarkValuesOnly(bool only) { m_allowsTickMarkValuesOnly = only; }
    double tickMarkValueAtIndex(int index) const;
    ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(ControlSize size) { m_controlSize = size; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    // A cell in a slider is enabled with its slider.
    bool isEnabled() const;
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // The slider the cell draws in (null while it is in none).
    QWidget* controlView() const { return m_controlView; }
    void setControlView(QWidget* view) { m_controlView = view; }
    // The slider's bounds (empty without one).
    QRectF bounds() const;

    // Takes over the settings of another cell: what a replacement cell keeps.
    void copySettingsFrom(const SliderCell& other);

    // True when the cell paints its own track, so no standard one is drawn.
    virtual bool usesCustomTrackImage() const { return false; }
    // Mouse tracking in the slider's coordinates; the slider calls these on press,
    // drag and release. The results say whether tracking goes on.
    virtual bool startTrackingAt(const QPointF& point, QWidget* controlView);
    virtual bool continueTracking(const QPointF& last, const QPointF& current, QWidget* controlView);
    virtual void stopTracking(const QPointF& last, const QPointF& stop, QWidget* controlView, bool mouseIsUp);

    // Where the knob is for the current value, in flipped (or unflipped) coordinates.
    virtual QRectF knobRectFlipped(bool flipped) const;
    // The bar's rectangle: the whole slider.
    virtual QRectF barRectFlipped(bool flipped) const;
    virtual void drawKnob(Canvas& canvas, const QRectF& knobRect);
    // The standard bar draws the tick marks only: the program never shows a track of
    // the system's own.
    virtual void drawBarInside(Canvas& canvas, const QRectF& rect, bool flipped);
    virtual QSizeF cellSizeForBounds(const QRectF& bounds) const { return bounds.size(); }
    // The whole slider: the bar, then the knob.
    void drawWithFrame(Canvas& canvas, const QRectF& frame);

    // The value for a point on the track (the knob's centre would be there).
    double valueForPoint(const QPointF& point) const;
    // The knob's size for the control size: 21, 15 or 12 points square.
    QSizeF knobSize() const;

protected:
    // Bottom y (flipped) of an image of height `imageHeight` centred vertically in `rect`.
    static qreal centredBottom(const QRectF& rect, qreal imageHeight) {
        return rect.y() + rect.height() - (rect.height() - imageHeight) * 0.5;
    }
    // Draws the image at its own size with its bottom-left corner at `point`
    // (flipped coordinates: the point is the image's bottom edge on screen).
    static void compositeToPoint(Canvas& canvas, const Image& image, const QPointF& point, qreal fraction = 1.0);

private:
    double snapped(double v) const;

    QWidget* m_controlView = nullptr;
    double m_minValue = 0.0;
    double m_maxValue = 1.0;
    double m_doubleValue = 0.0;
    int m_numberOfTickMarks = 0;
    TickMarkPosition m_tickMarkPosition = TickMarkPosition::Below;
    bool m_allowsTickMarkValuesOnly = false;
    ControlSize m_controlSize = ControlSize::Regular;
    int m_tag = 0;
    bool m_continuous = true;
    bool m_enabled = true;
};

class Slider : public QWidget {
    Q_OBJECT
public:
    // A slider with the standard cell.
    explicit Slider(QWidget* parent = nullptr);
    ~Slider() override;

    SliderCell* cell() const { return m_cell.get(); }
    // Installs a cell (it takes over no settings by itself: see copySettingsFrom()).
    void setCell(std::unique_ptr<SliderCell> cell);

    double minValue() const { return m_cell->minValue(); }
    void setMinValue(double v);
    double maxValue() const { return m_cell->maxValue(); }
    void setMaxValue(double v);
    double doubleValue() const { return m_cell->doubleValue(); }
    float floatValue() const { return float(m_cell->doubleValue()); }
    int intValue() const { return int(m_cell->doubleValue()); }
    void setDoubleValue(double v);
    void setFloatValue(float v) { setDoubleValue(double(v)); }
    void setNumberOfTickMarks(int n);
    int numberOfTickMarks() const { return m_cell->numberOfTickMarks(); }
    void setAllowsTickMarkValuesOnly(bool only) { m_cell->setAllowsTickMarkValuesOnly(only); }
    void setContinuous(bool continuous) { m_cell->setContinuous(continuous); }
    bool isContinuous() const { return m_cell->isContinuous(); }
    void setTag(int tag) { m_cell->setTag(tag); }
    int tag() const { return m_cell->tag(); }
    void setControlSize(ControlSize size);
    bool isTracking() const { return m_tracking; }

    QSize sizeHint() const override;

signals:
    // The user moved the knob: while dragging when the slider is continuous, and
    // always when the mouse goes up.
    void action(Slider* sender);

protected:
    Slider(std::unique_ptr<SliderCell> cell, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void trackTo(const QPointF& p);

    std::unique_ptr<SliderCell> m_cell;
    bool m_tracking = false;
    QPointF m_lastPoint;
};
