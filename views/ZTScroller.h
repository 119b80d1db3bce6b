#pragma once
// A scroll bar with the classic part layout: two arrow buttons (both at the far end,
// one at each end, or none), the knob slot between them, a knob whose length follows
// the visible proportion, and the page areas before and after the knob. Subclasses
// draw the parts (drawKnobSlot, drawKnob, drawArrow) and may move parts by
// overriding rectForPart. All geometry is in flipped coordinates (origin top left).
//
// The mouse works on the parts as laid out by rectForPart: the arrows step by a line,
// the page areas by a page, the knob drags; the pressed part is hitPart() until the
// button is released, so it can be drawn pressed.
#include <QPainterPath>
#include <QScrollBar>

#include <optional>

class Canvas;

class ZTScroller : public QScrollBar {
    Q_OBJECT
public:
    enum Part { NoPart = 0, DecrementPage = 1, Knob = 2, IncrementPage = 3, DecrementLine = 4, IncrementLine = 5,
                KnobSlot = 6 };
    enum ArrowsPosition { ArrowsTogether, ArrowsApart, ArrowsNone };
    enum UsableParts { NoScrollerParts = 0, OnlyScrollerArrows = 1, AllScrollerParts = 2 };

    explicit ZTScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool isVertical() const { return orientation() == Qt::Vertical; }
    void setArrowsPosition(ArrowsPosition p);
    ArrowsPosition arrowsPosition() const { return m_arrows; }

    // The knob's place, 0 to 1, and the visible part of the document, 0 to 1.
    double floatValue() const;
    double knobProportion() const;
    UsableParts usableParts() const;
    Part hitPart() const { return m_hitPart; }
    Part testPart(const QPointF& point) const;

    // The platform's layout of a part, and the layout used for drawing and the mouse.
    QRectF platformRectForPart(Part part) const;
    virtual QRectF rectForPart(Part part) const { return platformRectForPart(part); }

    // Active or not, as the window and application say unless a test decides.
    void setForcedActive(std::optional<bool> active) {
        m_forcedActive = active;
        update();
    }
    bool windowIsActive() const;
    bool applicationIsActive() const;

    // Smallest knob length of the platform layout.
    virtual qreal minimumKnobLength() const { return 16.0; }
    virtual qreal arrowLength() const;
    // Length of the decrement arrow when both arrows sit together (its end is hollowed
    // for the knob's round end in some looks, so it may be longer than the other).
    virtual qreal togetherDecrementLength() const { return arrowLength(); }

    QSize sizeHint() const override;

    // A Cocoa-style arc appended to `path` (a line to its start first, unless the path
    // is empty): angles in degrees, measured from the x axis towards growing y.
    static void appendArc(QPainterPath& path, const QPointF& centre, qreal radius, qreal startAngle, qreal endAngle,
                          bool clockwise);

protected:
    // The whole drawing; by default the slot, the knob when every part is usable, and
    // both arrows.
    virtual void drawScroller(Canvas& canvas);
    virtual void drawKnobSlot(Canvas& canvas, const QRectF& slot, bool highlight);
    virtual void drawKnob(Canvas& canvas);
    // arrow: 1 decrement, 0 increment; highlightPart: 1 pressed, 0 not.
    virtual void drawArrow(Canvas& canvas, int arrow, int highlightPart);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qreal along(const QPointF& p) const { return isVertical() ? p.y() : p.x(); }
    ArrowsPosition m_arrows = ArrowsTogether;
    Part m_hitPart = NoPart;
    qreal m_grabOffset = 0;
    std::optional<bool> m_forcedActive;
};
