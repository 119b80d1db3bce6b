/*
 * Supplies the program's custom scrollers and the scroll areas that use them. Each scroller
 * derives from ZTScroller and provides drawScroller, which paints the slot first and then the knob
 * and arrow buttons, most of them through drawKnobSlot, drawKnob and drawArrow, using part
 * rectangles from rectForPart; two scrollers compute those rectangles themselves. Each view class
 * fits its scrollers on itself in its constructor, and the static install functions do the same to
 * any existing QAbstractScrollArea, some adding a SurfaceFilter to paint the area's ground
 * underneath. The advanced HUD scroller and view read the scroll-bar variant setting to place or
 * skip their arrows.
 */
#include "views/ZTScrollViews.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Paths.h"
#include "platform/UserDefaults.h"
#include "utilities/SettingsKeys.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Colors;

namespace {
// Builds an open polyline, or extends the path passed in: its first point starts a subpath only
// when that path is empty, otherwise a line joins the path's current end (such as the end of an
// arc) to it, which is how the button outlines chain an arc into their straight sides.
QPainterPath polygon(std::initializer_list<QPointF> points, QPainterPath path = QPainterPath()) {
    for (const QPointF& p : points) {
        if (path.elementCount() == 0) path.moveTo(p);
        else path.lineTo(p);
    }
    return path;
}

// Closing after the arc joins its end back to the start of the polygon passed in, giving one
// filled outline.
QPainterPath withArc(QPainterPath path, const QPointF& c, qreal r, qreal a0, qreal a1, bool clockwise) {
    ZTScroller::appendArc(path, c, r, a0, a1, clockwise);
    path.closeSubpath();
    return path;
}

// Paints a scroll area's own surface before its frame and children.
class SurfaceFilter : public QObject {
public:
    // Parented to the area, so the filter is deleted with it.
    SurfaceFilter(QAbstractScrollArea* area, std::function<void(QPainter&)> paint)
        : QObject(area), m_area(area), m_paint(std::move(paint)) {
        area->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Paints on the area widget itself and returns false, so the area's own paint handling
        // still runs afterwards and draws its frame over this ground.
        if (watched == m_area && event->type() == QEvent::Paint) {
            QPainter p(m_area);
            m_paint(p);
        }
        return false;
    }

private:
    QAbstractScrollArea* m_area;
    std::function<void(QPainter&)> m_paint;
};
}

// ---- ZTScrollView -------------------------------------------------------------

ZTScrollView::ZTScrollView(QWidget* parent) : QScrollArea(parent) {}

// The painter ends with the block, before the base class paints, since a widget should have only
// one active painter; drawScrollView's ground thus lies under what QScrollArea draws.
bool ZTScrollView::event(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        QPainter p(this);
        drawScrollView(p);
    }
    return QScrollArea::event(event);
}

// ---- ZTProHUDScroller ---------------------------------------------------------

ZTProHUDScroller::ZTProHUDScroller(QWidget* parent) : ZTScroller(Qt::Vertical, parent) {}

QColor ZTProHUDScroller::knobStrokeColor() { return white(0.07); }
QColor ZTProHUDScroller::strokeColor() { return white(0.48); }
// Both stops are equal, so these arrow gradients fill flat: full white when highlighted, 48% white
// otherwise.
Gradient ZTProHUDScroller::highlightArrowGradient() { return Gradient(white(1), white(1)); }
Gradient ZTProHUDScroller::normalArrowGradient() { return Gradient(white(0.48), white(0.48)); }
Gradient ZTProHUDScroller::normalGradient() {
    // Takes its opacity from alphaValue(), so the button and cap grounds follow that value while
    // the other colours stay fixed.
    return Gradient(rgb(0.251, 0.251, 0.255, alphaValue()), white(0.118, alphaValue()));
}
Gradient ZTProHUDScroller::knobSlotGradient() { return Gradient(white(0.137, 0.75), white(0.278, 0.75)); }
Gradient ZTProHUDScroller::knobGradient() { return Gradient(white(0.25), white(0.05)); }

void ZTProHUDScroller::drawScroller(Canvas& c) {
    // An 85% black ground over the whole scroller, then the slot over the same full bounds.
    c.rectFill(QRectF(0, 0, width(), height()), white(0, 0.85));
    drawKnobSlot(c, QRectF(0, 0, width(), height()), true);
    drawKnob(c);
    // Decrement (1) is drawn before increment (0): drawDecrementArrow sets mIsTogether, which
    // drawIncrementArrow reads to pick its shape.
    drawArrow(c, 1, hitPart() == DecrementLine ? 1 : 0);
    drawArrow(c, 0, hitPart() == IncrementLine ? 1 : 0);
}

void ZTProHUDScroller::drawKnobSlot(Canvas& c, const QRectF& r, bool) {
    c.painter().setRenderHint(QPainter::Antialiasing);
    knobSlotGradient().drawInRect(c, r, 0);
    QPainterPath cap;
    // A half circle the scroller's width across, centred 3 points below half the width, joined to
    // the band from the top edge to 8 points down, is painted in normalGradient over the top of
    // the slot. Width 15: centre (7.5, 10.5), radius 7.5.
    appendArc(cap, QPointF(r.width() / 2, r.width() / 2 + 3), r.width() / 2, 180, 0, false);
    cap = polygon({{r.x() + r.width(), r.y() + 8}, {r.x() + r.width(), r.y()}, {r.x(), r.y()}, {r.x(), r.y() + 8}}, cap);
    cap.closeSubpath();
    normalGradient().drawInPath(c, cap, 0);
}

void ZTProHUDScroller::drawKnob(Canvas& c) {
    const QRectF k = rectForPart(Knob);
    if (k.isEmpty()) return;
    const Image top = NamedImage::image(QStringLiteral("knob_t"));
    const Image middle = NamedImage::image(QStringLiteral("knob_m"));
    const Image bottom = NamedImage::image(QStringLiteral("knob_b"));
    const qreal th = top.size().height(), bh = bottom.size().height();
    // SourceAtop draws the knob pieces only where the slot already left paint, keeping them inside
    // it. The top and bottom pieces keep their image heights and the middle stretches between: a
    // 100-high knob with 6-point ends gets an 88-point middle.
    c.drawImage(top, QRectF(QPointF(1.5, k.y()), top.size()), QRectF(), CompositeOp::SourceAtop);
    const QRectF mid(k.x() + 1.5, k.y() + th, k.width() - 2, k.height() - th - bh);
    c.drawImage(middle, mid, QRectF(), CompositeOp::SourceAtop);
    c.drawImage(bottom, QRectF(k.x() + 1.5, mid.bottom(), k.width() - 2, bh), QRectF(), CompositeOp::SourceAtop);
}

// Any arrow value other than 0 or 1 draws nothing, and only a highlight value of 1 lights the
// arrow.
void ZTProHUDScroller::drawArrow(Canvas& c, int arrow, int highlightPart) {
    if (arrow == 1) drawDecrementArrow(c, highlightPart == 1);
    else if (arrow == 0) drawIncrementArrow(c, highlightPart == 1);
}

void ZTProHUDScroller::drawDecrementArrow(Canvas& c, bool highlight) {
    const QRectF d = rectForPart(DecrementLine);
    if (d.isEmpty()) return;
    const qreal w = width(), mid = d.y() + d.height() / 2;
    const Gradient arrowColour = highlight ? highlightArrowGradient() : normalArrowGradient();
    c.painter().setRenderHint(QPainter::Antialiasing);
    QPainterPath body, triangle;
    // A decrement button at the very top means the buttons are apart: its rounded cap sits below
    // it and the triangle points up. Anywhere else it sits just above the increment button, so its
    // cap curves above it.
    if (d.y() == 0) {
        mIsTogether = false;
        appendArc(body, QPointF(w / 2, d.height() + w / 2 - 2), w / 2, 180, 0, false);
        body = polygon({{d.right(), d.bottom()}, {d.right(), d.y()}, {d.x(), d.y()}, {d.x(), d.bottom()}}, body);
        triangle = polygon({{w / 2, mid - 3.5}, {w / 2 + 3.5, mid + 2}, {w / 2 - 3.5, mid + 2}});
    } else {
        mIsTogether = true;
        appendArc(body, QPointF(w / 2, d.y() - w / 2 + 1), w / 2, 0, 180, false);
        body = polygon({{d.x(), d.y()}, {d.x(), d.bottom()}, {d.right(), d.bottom()}, {d.right(), d.y()}}, body);
        triangle = polygon({{w / 2, mid - 3}, {w / 2 + 3.5, mid + 3}, {w / 2 - 3.5, mid + 3}});
    }
    body.closeSubpath();
    triangle.closeSubpath();
    normalGradient().drawInPath(c, body, 0);
    // The triangle is first filled with the stroke colour, then the arrow gradient is laid over
    // it.
    c.fillPath(triangle, strokeColor());
    arrowColour.drawInPath(c, triangle, 0);
    if (mIsTogether) {
        QPainterPath sep;
        // The half-point offset centres the one-point separator on a pixel row at the decrement
        // button's bottom edge.
        sep.moveTo(2, d.bottom() + 0.5);
        sep.lineTo(d.width() - 2, d.bottom() + 0.5);
        c.strokePath(sep, strokeColor());
    }
}

void ZTProHUDScroller::drawIncrementArrow(Canvas& c, bool highlight) {
    const QRectF i = rectForPart(IncrementLine);
    if (i.isEmpty()) return;
    const qreal w = width(), mid = i.y() + i.height() / 2;
    const Gradient arrowColour = highlight ? highlightArrowGradient() : normalArrowGradient();
    c.painter().setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    // When together, the decrement button already carries the rounded cap, so this button is a
    // plain rectangle; apart, it draws its own cap above. The triangle points down in both.
    if (mIsTogether) {
        normalGradient().drawInRect(c, i, 0);
        triangle = polygon({{w / 2, mid + 3}, {w / 2 + 3.5, mid - 3}, {w / 2 - 3.5, mid - 3}});
    } else {
        QPainterPath body;
        appendArc(body, QPointF(w / 2, i.y() - w / 2 + 1), w / 2, 0, 180, false);
        body = polygon({{i.x(), i.y()}, {i.x(), i.bottom()}, {i.right(), i.bottom()}, {i.right(), i.y()}}, body);
        body.closeSubpath();
        normalGradient().drawInPath(c, body, 0);
        triangle = polygon({{w / 2 + 3.5, mid - 3}, {w / 2 - 3.5, mid - 3}, {w / 2, mid + 3}});
    }
    triangle.closeSubpath();
    c.fillPath(triangle, strokeColor());
    arrowColour.drawInPath(c, triangle, 0);
}

ZTProHUDScrollView::ZTProHUDScrollView(QWidget* parent) : ZTScrollView(parent) {
    // The scroller is created without a parent; setVerticalScrollBar takes ownership of it.
    setVerticalScrollBar(new ZTProHUDScroller);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    // With no viewport fill and the style sheet cleared, the 31% white ground from drawScrollView
    // shows through.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QString());
}

void ZTProHUDScrollView::install(QAbstractScrollArea* area) {
    area->setVerticalScrollBar(new ZTProHUDScroller);
    // Paints the same 31% white ground that drawScrollView paints for the class itself.
    new SurfaceFilter(area, [area](QPainter& p) { p.fillRect(area->rect(), white(0.31)); });
}

void ZTProHUDScrollView::drawScrollView(QPainter& p) {
    p.fillRect(rect(), white(0.31));
}

// ---- ZTProAdvScroller ---------------------------------------------------------

namespace {
Image img(const char* name) { return NamedImage::image(QLatin1String(name)); }
}

// Every image is looked up once per scroller, when it is built.
ZTProAdvScroller::ZTProAdvScroller(Qt::Orientation orientation, QWidget* parent)
    : ZTScroller(orientation, parent),
      mVTBgImage(img("scroll_vt_bg")),
      mVTKnobTopImage(img("scroll_vt_top")),
      mVTKnobMiddleImage(img("scroll_vt_middle")),
      mVTKnobBottomImage(img("scroll_vt_bottom_n")),
      mVTKnobTopInactiveImage(img("scroll_vt_top_inactive")),
      mVTKnobMiddleInactiveImage(img("scroll_vt_middle_inactive")),
      mVTKnobBottomInactiveImage(img("scroll_vt_bottom_inactive")),
      mVTGapImage(img("scroll_vt_gap")),
      mVTIncrementArrowImage(img("scroll_vt_incrementArrow")),
      mVTIncrementArrowInactiveImage(img("scroll_vt_incrementArrow_inactive")),
      mVTIncrementArrowPressedImage(img("scroll_vt_incrementArrowPressed")),
      mVTDecrementArrowImage(img("scroll_vt_decrementArrow")),
      mVTDecrementArrowInactiveImage(img("scroll_vt_decrementArrowInactive")),
      mVTDecrementArrowPressedImage(img("scroll_vt_decrementArrowPressed")),
      mVTIncrementArrowTopImage(img("scroll_vt_incrementArrow_tb")),
      mVTIncrementArrowTopInactiveImage(img("scroll_vt_incrementArrow_tb_inactive")),
      mVTIncrementArrowTopPressedImage(img("scroll_vt_incrementArrow_tb_Pressed")),
      mVTDecrementArrowBottomImage(img("scroll_vt_decrementArrow_tb")),
      mVTDecrementArrowBottomInactiveImage(img("scroll_vt_decrementArrow_tb_inactive")),
      mVTDecrementArrowBottomPressedImage(img("scroll_vt_decrementArrow_tb_Pressed")),
      mHRBgImage(img("scroll_hr_bg")),
      mHRKnobLeftImage(img("scroll_hr_left")),
      mHRKnobMiddleImage(img("scroll_hr_middle")),
      mHRKnobRightImage(img("scroll_hr_right")),
      mHRKnobLeftInactiveImage(img("scroll_hr_left_inactive")),
      mHRKnobMiddleInactiveImage(img("scroll_hr_middle_inactive")),
      mHRKnobRightInactiveImage(img("scroll_hr_right_inactive")),
      mHRGapImage(img("scroll_hr_gap")),
      mHRIncrementArrowImage(img("scroll_hr_incrementArrow")),
      mHRIncrementArrowInactiveImage(img("scroll_hr_incrementArrow_inactive")),
      mHRIncrementArrowPressedImage(img("scroll_hr_incrementArrow_Pressed")),
      mHRDecrementArrowImage(img("scroll_hr_decrementArrow")),
      mHRDecrementArrowInactiveImage(img("scroll_hr_decrementArrow_inactive")),
      mHRDecrementArrowPressedImage(img("scroll_hr_decrementArrow_Pressed")),
      mHRIncrementArrowTopImage(img("scroll_hr_incrementArrow_tb")),
      mHRIncrementArrowTopInactiveImage(img("scroll_hr_incrementArrow_tb_inactive")),
      mHRIncrementArrowTopPressedImage(img("scroll_hr_incrementArrow_tb_Pressed")),
      mHRDecrementArrowBottomImage(img("scroll_hr_decrementArrow_tb")),
      mHRDecrementArrowBottomInactiveImage(img("scroll_hr_decrementArrow_tb_inactive")),
      mHRDecrementArrowBottomPressedImage(img("scroll_hr_decrementArrow_tb_Pressed")) {}

bool ZTProAdvScroller::checkActive() const {
    // A true result from windowIsActive() wins; otherwise a visible window-modal window also
    // counts as active.
    if (auto forced = windowIsActive(); forced) return true;
    const QWidget* w = window();
    return w && w->windowModality() == Qt::WindowModal && w->isVisible();
}

void ZTProAdvScroller::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    ZTScroller::mousePressEvent(event);
}

void ZTProAdvScroller::drawAt(Canvas& c, const Image& image, const QRectF& target) {
    c.drawImage(image, target, QRectF(), CompositeOp::SourceAtop);
}

void ZTProAdvScroller::drawScroller(Canvas& c) {
    drawKnobSlot(c, rectForPart(KnobSlot), false);
    // The knob needs all parts usable; arrows are skipped only when none are.
    if (usableParts() == AllScrollerParts) drawKnob(c);
    if (usableParts() == NoScrollerParts) return;
    // Maps the pressed part to drawArrow's code: 0 increment, 1 decrement, -1 none; the same value
    // goes in both arguments and the second is ignored.
    const int part = hitPart() == IncrementLine ? 0 : hitPart() == DecrementLine ? 1 : -1;
    drawArrow(c, part, part);
}

void ZTProAdvScroller::drawKnobSlot(Canvas& c, const QRectF& slot, bool) {
    // The background keeps its thickness and is stretched along the scroller to 3 points past the
    // slot length.
    if (isHoriz()) c.drawImage(mHRBgImage, QRectF(0, 0, slot.width() + 3.0, mHRBgImage.size().height()));
    else c.drawImage(mVTBgImage, QRectF(0, 0, mVTBgImage.size().width(), slot.height() + 3.0));
}

bool ZTProAdvScroller::checkVertical(Canvas& c, const QRectF& inc, const QRectF& dec) {
    // Buttons of unequal height count as together, and then the gap image is drawn at (-0.5, -1);
    // drawArrow calls both checks whatever the orientation.
    if (inc.height() == dec.height()) return false;
    c.drawImage(mVTGapImage, QRectF(QPointF(-0.5, -1.0), mVTGapImage.size()), QRectF(), CompositeOp::SourceAtop);
    return true;
}

bool ZTProAdvScroller::checkHorizonal(Canvas& c, const QRectF& inc, const QRectF& dec) {
    if (inc.width() == dec.width()) return false;
    c.drawImage(mHRGapImage, QRectF(QPointF(-1.0, 0), mHRGapImage.size()), QRectF(), CompositeOp::SourceAtop);
    return true;
}

void ZTProAdvScroller::drawArrow(Canvas& c, int part, int) {
    const QRectF I = rectForPart(IncrementLine), D = rectForPart(DecrementLine);
    if (I.isEmpty() && D.isEmpty()) return;
    const bool vTogether = checkVertical(c, I, D);
    const bool hTogether = checkHorizonal(c, I, D);
    // Only the check for the scroller's own orientation decides the layout.
    const bool together = isVertical() ? vTogether : hTogether;
    auto sz = [](const Image& i) { return i.size(); };
    // Destination rectangles of the eight arrow placements.
    auto vtInc = [&](const Image& i) { drawAt(c, i, I); };
    auto vtDec = [&](const Image& i) {
        // Bottom-aligns an image taller than the button, then one more point up: a 16-high rect
        // and a 24-high image start 9 points above D.y().
        drawAt(c, i, QRectF(D.x(), D.y() - ((sz(i).height() - D.height()) + 1.0), sz(i).width(), sz(i).height()));
    };
    auto vtIncBottom = [&](const Image& i) {
        // Bottom-aligned with the increment rectangle, without the extra point.
        drawAt(c, i, QRectF(I.x(), I.y() - (sz(i).height() - I.height()), sz(i).width(), sz(i).height()));
    };
    auto vtDecTop = [&](const Image& i) { drawAt(c, i, QRectF(QPointF(D.x(), D.y() - 1.0), sz(i))); };
    auto hrInc = [&](const Image& i, const QRectF& r) { drawAt(c, i, QRectF(QPointF(r.x() - 0.5, r.y()), sz(i))); };
    // Drawn one rectangle-width plus half a point left of r and half a point lower: r.x() 100 with
    // width 16 puts it at 83.5.
    auto hrDec = [&](const Image& i, const QRectF& r) {
        drawAt(c, i, QRectF(QPointF(r.x() - (r.width() + 0.5), r.y() + 0.5), sz(i)));
    };
    // The apart increment image starts 11 points left of the button.
    auto hrIncBottom = [&](const Image& i) { drawAt(c, i, QRectF(QPointF(I.x() - 11.0, I.y()), sz(i))); };
    auto hrDecTop = [&](const Image& i) { drawAt(c, i, QRectF(QPointF(D.x(), D.y()), sz(i))); };
    const bool active = checkActive();
    if (part == -1) {
        if (isVertical()) {
            // No press: both arrows in active or inactive images. Apart and active, the decrement
            // image is left out while the decrement part is hit.
            if (together) {
                vtInc(active ? mVTIncrementArrowImage : mVTIncrementArrowInactiveImage);
                vtDec(active ? mVTDecrementArrowImage : mVTDecrementArrowInactiveImage);
            } else if (active) {
                vtIncBottom(mVTIncrementArrowTopImage);
                if (hitPart() != DecrementLine) vtDecTop(mVTDecrementArrowBottomImage);
            } else {
                vtIncBottom(mVTIncrementArrowTopInactiveImage);
                vtDecTop(mVTDecrementArrowBottomInactiveImage);
            }
        } else {
            if (together) {
                hrInc(active ? mHRIncrementArrowImage : mHRIncrementArrowInactiveImage, I);
                hrDec(active ? mHRDecrementArrowImage : mHRDecrementArrowInactiveImage, D);
            } else if (active) {
                hrIncBottom(mHRIncrementArrowTopImage);
                if (hitPart() != DecrementLine) hrDecTop(mHRDecrementArrowBottomImage);
            } else {
                hrIncBottom(mHRIncrementArrowTopInactiveImage);
                hrDecTop(mHRDecrementArrowBottomInactiveImage);
            }
        }
    } else if (part == 0) {
        // Increment pressed: together, the pressed increment image beside a normal decrement;
        // apart, only the pressed increment image is drawn.
        if (isVertical()) {
            if (together) {
                vtInc(mVTIncrementArrowPressedImage);
                vtDec(mVTDecrementArrowImage);
            } else {
                vtIncBottom(mVTIncrementArrowTopPressedImage);
            }
        } else if (together) {
            hrInc(mHRIncrementArrowPressedImage, I);
            hrDec(mHRDecrementArrowImage, D);
        } else {
            const Image& i = mHRIncrementArrowTopPressedImage;
            // Passing this rectangle to hrInc moves the image half a point further left, to I.x()
            // − 11.5: I.x() 100 gives 88.5.
            hrInc(i, QRectF(QPointF(I.x() - 11.0, I.y()), sz(i)));
        }
    } else if (part == 1) {
        // Decrement pressed mirrors the increment case, drawing the pressed decrement image first.
        if (isVertical()) {
            if (together) {
                vtDec(mVTDecrementArrowPressedImage);
                vtInc(mVTIncrementArrowImage);
            } else {
                vtDecTop(mVTDecrementArrowBottomPressedImage);
            }
        } else if (together) {
            hrDec(mHRDecrementArrowPressedImage, D);
            hrInc(mHRIncrementArrowImage, I);
        } else {
            const Image& i = mHRDecrementArrowBottomPressedImage;
            // hrDec subtracts the width plus half a point, so the image lands at (D.x() + 0.5,
            // D.y() + 0.5).
            hrDec(i, QRectF(QPointF(D.x() + sz(i).width() + 1.0, D.y()), sz(i)));
        }
    }
}

void ZTProAdvScroller::drawKnob(Canvas& c) {
    const QRectF K = rectForPart(Knob);
    if (K.isEmpty()) return;
    const qreal x = K.x(), y = K.y(), w = K.width(), h = K.height();
    const bool active = checkActive();
    const auto op = CompositeOp::SourceAtop;
    if (isHoriz()) {
        // The knob's drawn length is 2.5 points shorter than its rectangle. With w 100 and 8-point
        // ends: middle from x + 8, 82.5 wide when active (81.5 inactive), right end at x + 89.5.
        const qreal L = w - 2.5;
        const Image& left = active ? mHRKnobLeftImage : mHRKnobLeftInactiveImage;
        const Image& mid = active ? mHRKnobMiddleImage : mHRKnobMiddleInactiveImage;
        const Image& right = active ? mHRKnobRightImage : mHRKnobRightInactiveImage;
        const qreal lw = left.size().width(), rw = right.size().width();
        if (active) {
            c.drawImage(left, QRectF(QPointF(x, 0), left.size()), QRectF(), op);
            c.drawImage(mid, QRectF(x + lw, 1.0, L - 2 * rw + 1.0, h), QRectF(), op);
            c.drawImage(right, QRectF(QPointF(x + L - rw, 0), right.size()), QRectF(), op);
        } else {
            // Composited with the image's lower-left corner at the point.
            c.drawImage(left, QRectF(QPointF(x, y + h - left.size().height()), left.size()), QRectF(), op);
            c.drawImage(mid, QRectF(x + lw, 1.0, L - 2 * rw, h), QRectF(), op);
            c.drawImage(right, QRectF(QPointF(x + L - rw, y + h - right.size().height()), right.size()), QRectF(), op);
        }
        return;
    }
    // Vertical: with h 60 and 7-point ends, length 57.5, middle 43.5, bottom end at y + 50.5,
    // lifted half a point to y + 50 when active.
    const qreal L = h - 2.5;
    const Image& top = active ? mVTKnobTopImage : mVTKnobTopInactiveImage;
    const Image& mid = active ? mVTKnobMiddleImage : mVTKnobMiddleInactiveImage;
    const Image& bottom = active ? mVTKnobBottomImage : mVTKnobBottomInactiveImage;
    const qreal th = top.size().height(), bh = bottom.size().height();
    const qreal middleLength = L - bh - th;
    c.drawImage(top, QRectF(QPointF(0, y), top.size()), QRectF(), op);
    c.drawImage(mid, QRectF(x, y + th, w, middleLength), QRectF(), op);
    c.drawImage(bottom, QRectF(x, y + th + middleLength - (active ? 0.5 : 0.0), w, bh), QRectF(), op);
}

ZTProAdvScrollView::ZTProAdvScrollView(QWidget* parent) : ZTScrollView(parent) {
    setHorizontalScrollBar(new ZTProAdvScroller(Qt::Horizontal));
    setVerticalScrollBar(new ZTProAdvScroller(Qt::Vertical));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    // The default ground is a mid grey; setBackgroundColor changes it and repaints.
    setBackgroundColor(rgb255(134, 134, 134));
}

void ZTProAdvScrollView::setBackgroundColor(const QColor& color) {
    mBackgroundColor = color;
    update();
}

QColor ZTProAdvScrollView::rampColor(int y) {
    // Colours of the 16 one-point rows painted by drawSurface; row 9 is replaced by a fixed tint,
    // and rows outside 1 to 16 get an invalid colour.
    static const int kGreys[] = {255, 235, 233, 231, 229, 226, 224, 222, 212, 212, 212, 213, 216, 218, 225, 153};
    if (y == 9) return rgb255(212, 222, 222);
    if (y < 1 || y > 16) return QColor();
    return rgb255(kGreys[y - 1], kGreys[y - 1], kGreys[y - 1]);
}

void ZTProAdvScrollView::drawSurface(QPainter& p, const QSize& size, const QColor& background, bool bothScrollers,
                                     bool table) {
    const qreal W = size.width(), H = size.height();
    p.fillRect(QRectF(0, 0, W, H), background);
    if (bothScrollers) {
        const qreal shift = table ? 1.0 : 0.0;
        // With both scrollers showing, a 14-point square fills the corner between them, one point
        // further right and down when the content is a table.
        p.fillRect(QRectF(W - 15 + shift, H - 15 + shift, 14, 14), white(0.783));
    }
    // Sixteen one-point rows, 15 wide, from 16 points left of the right edge, at y 1 to 16: with W
    // 300 they span x 284 to 299.
    for (int y = 1; y <= 16; ++y) p.fillRect(QRectF(W - 16, y, 15, 1), rampColor(y));
}

void ZTProAdvScrollView::drawScrollView(QPainter& p) {
    const bool both = horizontalScrollBar()->isVisible() && verticalScrollBar()->isVisible();
    // Here the table test looks at the content widget; install tests the area itself.
    drawSurface(p, size(), mBackgroundColor, both, qobject_cast<QTableView*>(widget()) != nullptr);
}

void ZTProAdvScrollView::install(QAbstractScrollArea* area) {
    area->setHorizontalScrollBar(new ZTProAdvScroller(Qt::Horizontal));
    area->setVerticalScrollBar(new ZTProAdvScroller(Qt::Vertical));
    area->setFocusPolicy(Qt::NoFocus);
    const bool table = qobject_cast<QTableView*>(area) != nullptr;
    new SurfaceFilter(area, [area, table](QPainter& p) {
        const bool both = area->horizontalScrollBar()->isVisible() && area->verticalScrollBar()->isVisible();
        // Installed areas always get the default grey, as there is no field to hold another
        // colour.
        drawSurface(p, area->size(), rgb255(134, 134, 134), both, table);
    });
}

// ---- ZTProAdvHUDScroller ------------------------------------------------------

ZTProAdvHUDScroller::ZTProAdvHUDScroller(Qt::Orientation orientation, QWidget* parent)
    : ZTScroller(orientation, parent) {
    knobSlotGradient = std::make_shared<Gradient>(std::vector<QColor>{white(0.03), white(0.2)}, std::vector<qreal>{0, 1});
    activeKnobGradient = std::make_shared<Gradient>(
        std::vector<QColor>{white(1.0), white(0.24), white(0.2), white(0.18), white(0.16), white(0.14), white(0.09),
                            white(0.07), white(0.08), white(0.09), white(0.13)},
        std::vector<qreal>{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0});
    // The inactive knob, button and arrow gradients and the knob outline reuse the active ones,
    // the gradients as the very same objects; only the line colour differs when inactive (black).
    inactiveKnobGradient = activeKnobGradient;
    activeButtonGradient = std::make_shared<Gradient>(
        std::vector<QColor>{rgb(0.16, 0.16, 0.17), white(0.16), white(0.15), rgb(0.14, 0.14, 0.15), white(0.13),
                            white(0.12), white(0.11), white(0.1), white(0.09)},
        std::vector<qreal>{0.0, 0.1, 0.2, 0.4, 0.5, 0.6, 0.7, 0.8, 1.0});
    highlightButtonGradient =
        std::make_shared<Gradient>(std::vector<QColor>{white(0.1), white(0.09)}, std::vector<qreal>{0, 1});
    inactiveButtonGradient = activeButtonGradient;
    activeArrowGradient =
        std::make_shared<Gradient>(std::vector<QColor>{white(0.48), white(0.48)}, std::vector<qreal>{0, 1});
    inactiveArrowGradient = activeArrowGradient;
    activeKnobOutlineColor = white(0.06);
    inactiveKnobOutlineColor = activeKnobOutlineColor;
    activeLineColor = white(0.1);
    highlightLineColor = activeKnobOutlineColor;
    inactiveLineColor = black();
    const QString variant = UserDefaults::standard().stringForKey(SettingsKey::AppleScrollBarVariant);
    // "Single" puts the arrows apart; any other value, or none, puts them together.
    setArrowsPosition(variant == QLatin1String("Single") ? ArrowsApart : ArrowsTogether);
}

unsigned ZTProAdvHUDScroller::arrowsSetting() const {
    const QString variant = UserDefaults::standard().stringForKey(SettingsKey::AppleScrollBarVariant);
    // Returns 1 for arrows apart and 0 for together. Without a known variant it compares the
    // platform rectangles: a vertical decrement button at y 200, 15 high, ends at 215, and an
    // increment starting at 215 gives 0.
    if (variant == QLatin1String("Single")) return 1;
    if (variant == QLatin1String("DoubleMax")) return 0;
    const QRectF d = platformRectForPart(DecrementLine), i = platformRectForPart(IncrementLine);
    const qreal dEnd = isVertical() ? d.y() + d.height() : d.x() + d.width();
    const qreal iStart = isVertical() ? i.y() : i.x();
    return dEnd == iStart ? 0 : 1;
}

QRectF ZTProAdvHUDScroller::rectForPart(Part part) const {
    const QRectF r = platformRectForPart(part);
    // Only the knob is reshaped; other parts and an empty knob come back as the platform gives
    // them.
    if (part != Knob || r.isEmpty()) return r;
    const bool together = arrowsSetting() == 0;
    // Inset one point across and 3.5 along; a vertical knob (0, 20, 15, 50) with arrows together
    // becomes (1, 23.5, 13, 46), or 43 long when apart.
    if (isVertical())
        return QRectF(r.x() + 1.0, r.y() + 3.5, r.width() - 2.0, r.height() - (together ? 4.0 : 7.0));
    return QRectF(r.x() + 3.5, r.y() + 1.0, r.width() - (together ? 4.5 : 7.0), r.height() - 2.0);
}

QColor ZTProAdvHUDScroller::lineColor(bool highlight) const {
    // An inactive window ignores the highlight.
    if (!isActive()) return inactiveLineColor;
    return highlight ? highlightLineColor : activeLineColor;
}

void ZTProAdvHUDScroller::drawScroller(Canvas& c) {
    c.painter().setRenderHint(QPainter::Antialiasing);
    drawKnobSlot(c, rectForPart(KnobSlot), false);
    if (usableParts() == NoScrollerParts) return;
    if (usableParts() == AllScrollerParts) drawKnob(c);
    drawArrow(c, 0, hitPart() == IncrementLine);
    drawArrow(c, 1, hitPart() == DecrementLine);
    // When together, the top section and the separator are drawn last, over the buttons; the
    // separator is highlighted with the increment button.
    if (arrowsSetting() == 0) {
        drawTopSection(c);
        drawButtonSeparatorWithHighlight(c, hitPart() == IncrementLine);
    }
}

void ZTProAdvHUDScroller::drawKnobSlot(Canvas& c, const QRectF&, bool) {
    // Ignores its arguments and always fills the KnobSlot rectangle.
    knobSlotGradient->drawInRect(c, rectForPart(KnobSlot), fillAngle());
}

void ZTProAdvHUDScroller::drawKnob(Canvas& c) {
    const QRectF k = rectForPart(Knob);
    if (k.width() <= 0 || k.height() <= 0) return;
    // A rounded rectangle with 7-point corners, filled and then outlined.
    const QPainterPath path = Paths::roundedRect(k, 7.0, 7.0);
    (isActive() ? activeKnobGradient : inactiveKnobGradient)->drawInPath(c, path, fillAngle());
    c.strokePath(path, isActive() ? activeKnobOutlineColor : inactiveKnobOutlineColor);
}

void ZTProAdvHUDScroller::drawArrow(Canvas& c, int arrow, int highlight) {
    if (arrow == 1) drawDecrementButtonWithHighlight(c, highlight);
    else if (arrow == 0) drawIncrementButtonWithHighight(c, highlight);
}

void ZTProAdvHUDScroller::drawButton(Canvas& c, const QPainterPath& fill, const QPainterPath& line,
                                     const QPolygonF& triangle, bool highlight) {
    // A highlight takes the highlight gradient whatever the window state.
    const Gradient& g = highlight ? *highlightButtonGradient : isActive() ? *activeButtonGradient : *inactiveButtonGradient;
    g.drawInPath(c, fill, fillAngle());
    c.strokePath(line, lineColor(highlight));
    QPainterPath t;
    t.addPolygon(triangle);
    t.closeSubpath();
    (isActive() ? activeArrowGradient : inactiveArrowGradient)->drawInPath(c, t, fillAngle());
}

void ZTProAdvHUDScroller::drawIncrementButtonWithHighight(Canvas& c, bool highlight) {
    const QRectF r = rectForPart(IncrementLine);
    if (r.isEmpty()) return;
    const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const QPointF ce = r.center();
    QPainterPath fill, line;
    if (arrowsSetting() == 0) {
        // Together: a plain rectangle with a line half a point inside its left edge (vertical) or
        // top edge (horizontal).
        fill.addRect(r);
        if (isVertical()) line = polygon({{x + 0.5, y + h}, {x + 0.5, y}});
        else line = polygon({{x + w, y + 0.5}, {x, y + 0.5}});
    } else if (isVertical()) {
        // Apart: the rectangle plus an arc centred half a button above its top, radius half the
        // width; r (0, 300, 15, 15) gives centre (7.5, 292.5), radius 7.5. The stroked line starts
        // at the bottom of the left edge and follows the arc.
        fill = withArc(polygon({{x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}), {x + w / 2, y - h / 2}, w / 2, 180, 0, true);
        line = polygon({{x + 0.5, y + h}});
        appendArc(line, {x + w / 2, y - h / 2}, w / 2, 180, 0, true);
    } else {
        fill = withArc(polygon({{x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}}), {x - w / 2, y + h / 2}, h / 2, 270, 90, false);
        line = polygon({{x + w, y + 0.5}});
        appendArc(line, {x - w / 2, y + h / 2}, h / 2, 270, 90, false);
    }
    // The triangle points down (vertical) or right (horizontal), its tip 2.5 points past the
    // centre.
    const QPolygonF tri = isVertical()
                              ? QPolygonF({{ce.x(), ce.y() + 2.5}, {ce.x() + 3.5, ce.y() - 3.0}, {ce.x() - 3.5, ce.y() - 3.0}})
                              : QPolygonF({{ce.x() + 2.5, ce.y()}, {ce.x() - 3.0, ce.y() + 3.5}, {ce.x() - 3.0, ce.y() - 3.5}});
    drawButton(c, fill, line, tri, highlight);
}

void ZTProAdvHUDScroller::drawDecrementButtonWithHighlight(Canvas& c, bool highlight) {
    const QRectF r = rectForPart(DecrementLine);
    if (r.isEmpty()) return;
    const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
    QPainterPath fill, line;
    QPointF ce = r.center();
    if (arrowsSetting() == 0) {
        // Together, horizontal: widened one point toward its start, x 100 and w 15 becoming 99 and
        // 16, so the triangle centre moves to x 107.
        if (!isVertical()) {
            const qreal x2 = x - 1.0, w2 = w + 1.0;
            fill = withArc(polygon({{x2, y + h}, {x + w, y + h}, {x + w, y}, {x2, y}}), {x2 - w2 / 2, y + h / 2}, h / 2, 270,
                           90, false);
            line = polygon({{x + w, y + 0.5}});
            appendArc(line, {x2 - h / 2, y + h / 2}, h / 2, 270, 90, false);
            ce = QRectF(x2, y, w2, h).center();
        } else {
            // Together, vertical: moved up a point, one point wider and its fill two points
            // taller, with the cap curving above it.
            const qreal y2 = y - 1.0, w2 = w + 1.0;
            fill = withArc(polygon({{x + w2, y2}, {x + w2, y2 + h + 2.0}, {x, y2 + h + 2.0}, {x, y2}}),
                           {x + w2 / 2, y2 - h / 2}, w2 / 2, 180, 0, true);
            line = polygon({{x + 0.5, y2 + h}});
            appendArc(line, {x + w2 / 2, y2 - h / 2}, w2 / 2, 180, 0, true);
            ce = QRectF(x, y2, w2, h).center();
        }
    } else if (isVertical()) {
        // Apart, vertical: the cap is centred 1.5 heights below the top, half a button below its
        // bottom; y 0 and h 15 give centre y 22.5.
        fill = withArc(polygon({{x + w, y + h}, {x + w, y}, {x, y}, {x, y + h}}), {x + w / 2, y + 1.5 * h}, w / 2, 180, 0,
                       false);
        line = polygon({{x + 0.5, y}});
        appendArc(line, {x + w / 2, y + 1.5 * h}, w / 2, 180, 0, false);
    } else {
        fill = withArc(polygon({{x + w, y + h}, {x, y + h}, {x, y}, {x + w, y}}), {x + 1.5 * w, y + h / 2}, h / 2, 270, 90,
                       true);
        line = polygon({{x, y + 0.5}});
        appendArc(line, {x + 1.5 * w, y + h / 2}, h / 2, 270, 90, true);
    }
    // These triangles point up (vertical) or left (horizontal).
    const QPolygonF tri = isVertical()
                              ? QPolygonF({{ce.x(), ce.y() - 2.5}, {ce.x() + 3.5, ce.y() + 3.0}, {ce.x() - 3.5, ce.y() + 3.0}})
                              : QPolygonF({{ce.x() - 2.5, ce.y()}, {ce.x() + 3.0, ce.y() + 3.5}, {ce.x() + 3.0, ce.y() - 3.5}});
    drawButton(c, fill, line, tri, highlight);
}

void ZTProAdvHUDScroller::drawButtonSeparatorWithHighlight(Canvas& c, bool highlight) {
    const QRectF r = rectForPart(IncrementLine);
    if (r.isEmpty()) return;
    QPainterPath sep;
    // A zero-thickness rectangle, stroked, gives a line across the increment button's start, half
    // a point in.
    if (isVertical()) sep.addRect(QRectF(r.x(), r.y() + 0.5, r.width(), 0));
    else sep.addRect(QRectF(r.x() + 0.5, r.y(), 0, r.height()));
    c.strokePath(sep, lineColor(highlight));
}

// Paints the ground at the start of the track: a 6-point band plus a half circle centred 14 points
// in, radius half the thickness; the outline always uses the active line colour.
void ZTProAdvHUDScroller::drawTopSection(Canvas& c) {
    const qreal W = width(), H = height();
    QPainterPath fill, line;
    if (isVertical()) {
        fill = withArc(polygon({{W, 6.0}, {W, 0}, {0, 0}, {0, 6.0}}), {W / 2, 14.0}, W / 2, 180, 0, false);
        line = polygon({{0.5, 0}});
        appendArc(line, {W / 2, 14.0}, W / 2, 180, 0, false);
    } else {
        fill = withArc(polygon({{6.0, H}, {0, H}, {0, 0}, {6.0, 0}}), {14.0, H / 2}, H / 2, 270, 90, true);
        line = polygon({{0, 0.5}});
        appendArc(line, {14.0, H / 2}, H / 2, 270, 90, true);
    }
    (isActive() ? activeButtonGradient : inactiveButtonGradient)->drawInPath(c, fill, fillAngle());
    c.strokePath(line, activeLineColor);
}

ZTProAdvHUDScrollView::ZTProAdvHUDScrollView(QWidget* parent) : QScrollArea(parent) {
    install(this);
}

void ZTProAdvHUDScrollView::install(QAbstractScrollArea* area) {
    // With the "DoubleBoth" variant the area keeps its existing scroll bars.
    if (UserDefaults::standard().stringForKey(SettingsKey::AppleScrollBarVariant) == QLatin1String("DoubleBoth"))
        return;
    area->setVerticalScrollBar(new ZTProAdvHUDScroller(Qt::Vertical));
    area->setHorizontalScrollBar(new ZTProAdvHUDScroller(Qt::Horizontal));
}

// ---- ZTNoArrowScroller --------------------------------------------------------

namespace {
// The eight images of the arrowless scroller; each slot image fills all three slices of its slot.
struct NoArrowImages {
    Image knobTop = img("VScroller-Knob-Start"), knobVerticalFill = img("VScroller-Knob-Middle"),
          knobBottom = img("VScroller-Knob-End");
    Image slotVertical = img("VScroller-Slot-Middle");
    Image knobLeft = img("HScroller-Knob-Start"), knobHorizontalFill = img("HScroller-Knob-Middle"),
          knobRight = img("HScroller-Knob-End");
    Image slotHorizontal = img("HScroller_bg");
};
// Loaded on each use rather than once per run, so a changed image search path (tests)
// is honoured; the named images are cached anyway.
NoArrowImages noArrowImages() { return NoArrowImages(); }
}

ZTNoArrowScroller::ZTNoArrowScroller(Qt::Orientation orientation, QWidget* parent) : ZTScroller(orientation, parent) {
    // rectForPart gives the arrow parts no room.
    setArrowsPosition(ArrowsNone);
}

// Slot image width plus one point each side: a 9-wide image gives 11, which sizeHint rounds up.
qreal ZTNoArrowScroller::scrollerWidth() { return noArrowImages().slotVertical.size().width() + 2.0; }

qreal ZTNoArrowScroller::minKnobHeight() {
    const NoArrowImages i = noArrowImages();
    // The three knob pieces at natural size plus 10 points.
    return i.knobTop.size().height() + i.knobVerticalFill.size().height() + i.knobBottom.size().height() + 10.0;
}

qreal ZTNoArrowScroller::minKnobWidth() {
    const NoArrowImages i = noArrowImages();
    return i.knobLeft.size().width() + i.knobHorizontalFill.size().width() + i.knobRight.size().width() + 10.0;
}

QSize ZTNoArrowScroller::sizeHint() const {
    const int w = int(std::ceil(scrollerWidth()));
    return isVertical() ? QSize(w, 100) : QSize(100, w);
}

QRectF ZTNoArrowScroller::rectForPart(Part part) const {
    const qreal W = width(), H = height(), v = floatValue(), prop = knobProportion();
    if (isVertical()) {
        const QRectF S(1.0, 1.0, W - 2.0, H - 2.0);
        // Vertical, H 202: slot 200 high from y 1; prop 0.25 gives a 50-point knob (unless the
        // minimum is larger) and v 0.5 puts it at y 1 + 75 = 76. The decrement page then runs 75
        // points from y 1, the increment page 75 from y 126.
        const qreal L = std::max(minKnobHeight(), std::round(prop * S.height()));
        const QRectF K(1.0, S.y() + std::round((S.height() - L) * v), S.width(), L);
        const QRectF dec(1.0, 1.0, K.width(), K.y() - 1.0);
        switch (part) {
        case NoPart: return QRectF(0, 0, W, H);
        case DecrementPage: return dec;
        case Knob: return K;
        case IncrementPage: return QRectF(1.0, K.y() + K.height(), K.width(), S.height() - K.height() - dec.height());
        case KnobSlot: return S;
        // Arrow parts and any others have no rectangle.
        default: return QRectF();
        }
    }
    // Horizontal: the slot starts 2 points in, is 4 points shorter than the width and one point
    // shorter than the height.
    const QRectF S(2.0, 0, W - 4.0, H - 1.0);
    const qreal L = std::max(minKnobWidth(), std::round(prop * S.width()));
    const QRectF K(S.x() + std::round((S.width() - L) * v), 0, L, S.height());
    switch (part) {
    case NoPart: return QRectF(0, 0, W, H);
    case DecrementPage: return QRectF(2.0, 0, K.x() - 2.0, K.height());
    case Knob: return K;
    // The increment page runs from the knob's end to the slot's far end at S.width() + 2.
    case IncrementPage: return QRectF(K.x() + K.width(), 0, S.width() + 2.0 - (K.x() + K.width()), K.height());
    case KnobSlot: return S;
    default: return QRectF();
    }
}

void ZTNoArrowScroller::drawScroller(Canvas& c) {
    // A white ground first; slot and knob are left out when the scroller is too short to hold the
    // minimum knob.
    c.rectFill(QRectF(0, 0, width(), height()), whiteColor());
    const NoArrowImages i = noArrowImages();
    if (isVertical()) {
        if (!(height() - 1.0 > minKnobHeight())) return;
        // The same image in all three slices stretches it over the slot.
        c.drawThreeSlice(rectForPart(KnobSlot), i.slotVertical, i.slotVertical, i.slotVertical, Qt::Vertical);
        if (knobProportion() > 0)
            c.drawThreeSlice(rectForPart(Knob), i.knobTop, i.knobVerticalFill, i.knobBottom, Qt::Vertical);
        return;
    }
    if (!(width() - 3.0 > minKnobWidth())) return;
    c.drawThreeSlice(rectForPart(KnobSlot), i.slotHorizontal, i.slotHorizontal, i.slotHorizontal);
    if (knobProportion() > 0) c.drawThreeSlice(rectForPart(Knob), i.knobLeft, i.knobHorizontalFill, i.knobRight);
}

ZTNoArrowScrollView::ZTNoArrowScrollView(QWidget* parent) : QScrollArea(parent) {
    install(this);
}

void ZTNoArrowScrollView::install(QAbstractScrollArea* area) {
    // Only the vertical scroll bar is replaced; the frame is removed as well.
    area->setVerticalScrollBar(new ZTNoArrowScroller(Qt::Vertical));
    // No background of its own.
    area->viewport()->setAutoFillBackground(false);
    area->setFrameShape(QFrame::NoFrame);
}
