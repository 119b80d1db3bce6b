/*
 * Paints a family of slider cells and keeps a knob-selected flag that each drag sets and clears.
 * The image bars load their cap and middle images by name, put the caps about half a cap width in
 * from each end and stretch the middle across the gap between them. Most knob drawings centre a
 * normal or pressed image horizontally in the knob rectangle. The tracking overrides only flip the
 * flag around SliderCell's own tracking, so the pressed image goes with the span of a drag. Tick
 * marks change the knob rectangle in ZTImageSliderCell and the knob's vertical offset in the
 * drawing code.
 */
#include "controls/ZTSliderCell.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"

namespace {
// Thin wrappers for the image lookup and sizes that keep the drawing code below short; iw and ih
// give an image's width and height.
Image named(const QString& name) {
    return NamedImage::image(name);
}
qreal iw(const Image& i) {
    return i.size().width();
}
qreal ih(const Image& i) {
    return i.size().height();
}
}

// --- shared by the plain image cells

bool ZTImageSliderCell::startTrackingAt(const QPointF& point, QWidget* controlView) {
    // Set before handing off to SliderCell, so any knob drawing from then on picks the pressed
    // image.
    m_isKnobSelected = true;
    return SliderCell::startTrackingAt(point, controlView);
}

void ZTImageSliderCell::stopTracking(const QPointF& last, const QPointF& stop, QWidget* controlView, bool mouseIsUp) {
    // Cleared before the base call, so later knob drawing picks the normal image again.
    m_isKnobSelected = false;
    SliderCell::stopTracking(last, stop, controlView, mouseIsUp);
}

QRectF ZTImageSliderCell::knobRectFlipped(bool flipped) const {
    QRectF r = SliderCell::knobRectFlipped(flipped);
    // With tick marks the base rectangle grows two points taller and moves two points down. For
    // example, y 3 with height 15 becomes y 5 with height 17. Without tick marks it is returned
    // unchanged.
    if (numberOfTickMarks() > 0) {
        // Room for the tick marks: the knob's point reaches down (flipped) or up.
        r.setHeight(r.height() + 2.0);
        r.translate(0, 2.0);
    }
    return r;
}

// --- HUD: the model of the family

void ZTHUDSliderCell::drawBarInside(Canvas& canvas, const QRectF& rect, bool) {
    const Image L = named(QStringLiteral("HUD_Slider_left"));
    const Image M = named(QStringLiteral("HUD_Slider_bg"));
    const Image R = named(QStringLiteral("HUD_Slider_right"));
    const qreal x = rect.x(), w = rect.width();
    // The caps' bottom is one point higher than centred in rect; the graphite and plain bars apply
    // no such lift.
    const qreal b = centredBottom(rect, ih(L)) - 1.0;
    compositeToPoint(canvas, L, QPointF(x + 0.5 * iw(L), b));
    compositeToPoint(canvas, R, QPointF(x + w - iw(R) - 0.5 * iw(R), b));
    // The track ends half a cap inside each end, where the knob's centre stops.
    const qreal mw = w - iw(L) - 0.5 * iw(L) - (iw(R) + 0.5 * iw(R));
    // Example: width 100 with 4-point caps gives cap points x+2 and x+94, mw = 100-6-6 = 88, and a
    // middle starting at x+6. A cell too narrow for a positive mw draws the caps with no middle.
    if (mw > 0) compositeToPoint(canvas, M.withSize(QSizeF(mw, ih(M))), QPointF(x + 0.5 * iw(L) + iw(L), b));
}

void ZTHUDSliderCell::drawKnob(Canvas& canvas, const QRectF& k) {
    // The pressed image shows only while the flag kept by the tracking overrides is set.
    const Image knob = named(m_isKnobSelected ? QStringLiteral("HUD_Slider_knob_p") : QStringLiteral("HUD_Slider_knob"));
    qreal y = centredBottom(k, ih(knob));
    // Two points up over tick marks, against the taller, lower knob rectangle from
    // knobRectFlipped.
    if (numberOfTickMarks() > 0) y -= 2.0;
    compositeToPoint(canvas, knob, QPointF(k.x() + (k.width() - iw(knob)) * 0.5, y));
}

// --- graphite

void ZTProStdSliderCell::drawBarInside(Canvas& canvas, const QRectF& rect, bool) {
    const Image L = named(QStringLiteral("graphite_l"));
    const Image M = named(QStringLiteral("graphite_bg"));
    const Image R = named(QStringLiteral("graphite_r"));
    const qreal x = rect.x(), w = rect.width(), h = rect.height();
    // Unlike the HUD bar, the caps sit at the plain centred bottom, with no one-point lift.
    const qreal b = centredBottom(rect, ih(L));
    compositeToPoint(canvas, L, QPointF(x + 0.5 * iw(L), b));
    compositeToPoint(canvas, R, QPointF(x + w - iw(R) - 0.5 * iw(R), b));
    const qreal mw = w - iw(L) - 0.5 * iw(L) - (iw(R) + 0.5 * iw(R));
    // The middle is centred in the cell's own height, from its top.
    if (mw > 0)
        compositeToPoint(canvas, M.withSize(QSizeF(mw, ih(M))),
                         QPointF(x + 0.5 * iw(L) + iw(L), (h - ih(M)) * 0.5 + ih(M)));
}

void ZTProStdSliderCell::drawKnob(Canvas& canvas, const QRectF& k) {
    const Image knob = named(m_isKnobSelected ? QStringLiteral("graphite_knob_p") : QStringLiteral("graphite_knob_n"));
    qreal y = centredBottom(k, ih(knob));
    if (numberOfTickMarks() > 0) y -= 2.0;
    compositeToPoint(canvas, knob, QPointF(k.x() + (k.width() - iw(knob)) * 0.5, y));
}

// --- plain and movie sliders

void ZTSliderCell::drawBarInside(Canvas& canvas, const QRectF& rect, bool) {
    // The names come from virtual getters, so ZTMovieSliderCell reuses this layout with its own
    // images.
    const Image L = named(leftName());
    const Image M = named(middleName());
    const Image R = named(rightName());
    const qreal x = rect.x(), w = rect.width();
    const qreal b = centredBottom(rect, ih(L));
    // Each cap's point moves one point toward the centre while the middle keeps the HUD span. With
    // width 100 and 4-point caps the cap points are x+3 and x+93, and the middle still starts at
    // x+6.
    compositeToPoint(canvas, L, QPointF(x + 0.5 * iw(L) + 1.0, b));
    compositeToPoint(canvas, R, QPointF(x + w - iw(R) - 0.5 * iw(R) - 1.0, b));
    const qreal mw = w - iw(L) - 0.5 * iw(L) - (iw(R) + 0.5 * iw(R));
    if (mw > 0) compositeToPoint(canvas, M.withSize(QSizeF(mw, ih(M))), QPointF(x + 0.5 * iw(L) + iw(L), b));
}

void ZTSliderCell::drawKnob(Canvas& canvas, const QRectF& k) {
    QString name;
    // A disabled slider shows knob_d whatever the flag says; otherwise the knob is pressed or
    // normal as in the other cells.
    if (!isEnabled()) name = QStringLiteral("knob_d");
    else name = m_isKnobSelected ? QStringLiteral("knob_p") : QStringLiteral("knob_n");
    const Image knob = named(name);
    // One point higher than centred, with no tick-mark offset.
    compositeToPoint(canvas, knob, QPointF(k.x() + (k.width() - iw(knob)) * 0.5, centredBottom(k, ih(knob)) - 1.0));
}

// A single image: no pressed or disabled look and no tick-mark offset. The track comes from
// ZTSliderCell with the movie names.
void ZTMovieSliderCell::drawKnob(Canvas& canvas, const QRectF& k) {
    const Image knob = named(QStringLiteral("movieSlider_knob"));
    compositeToPoint(canvas, knob, QPointF(k.x() + (k.width() - iw(knob)) * 0.5, centredBottom(k, ih(knob))));
}

// --- small movie slider

ZTMovieSmallSliderCell::ZTMovieSmallSliderCell() : mKnobImage(named(QStringLiteral("blk_ smallKnob"))) {}

// This class derives straight from SliderCell, so it keeps its own copy of the flag handling that
// ZTImageSliderCell gives the others.
bool ZTMovieSmallSliderCell::startTrackingAt(const QPointF& point, QWidget* controlView) {
    m_isKnobSelected = true;
    return SliderCell::startTrackingAt(point, controlView);
}

void ZTMovieSmallSliderCell::stopTracking(const QPointF& last, const QPointF& stop, QWidget* controlView,
                                          bool mouseIsUp) {
    m_isKnobSelected = false;
    SliderCell::stopTracking(last, stop, controlView, mouseIsUp);
}

void ZTMovieSmallSliderCell::drawBarInside(Canvas& canvas, const QRectF& rect, bool) {
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // T is the track, 2.5 points below the rect's top and 7 points shorter; a 20-high rect gives a
    // 13-high track.
    const QRectF T(x, y + 2.5, w, h - 7.0);
    canvas.fillRect(T, Colors::calibrated(0.21, 0.22, 0.22));
    const QColor edge = Colors::calibrated(0.33, 0.34, 0.35);
    canvas.fillRect(QRectF(0, T.y() - 0.5, w, 1), edge);
    canvas.fillRect(QRectF(0, T.y() + 7.5, w, 1), edge);
    canvas.fillRect(QRectF(0, 2.0, 1, T.height()), edge);
    canvas.fillRect(QRectF(w - 1.0, 2.0, 1, T.height()), edge);
    // K is SliderCell's own rectangle, since this class has no tick-mark override. The darker
    // played part takes its width from K.x(), so it grows as the knob moves right.
    const QRectF K = knobRectFlipped(false);
    canvas.fillRect(QRectF(x + 1.0, T.y() + 1.0, K.x() + 1.0, T.height() - 2.0), Colors::calibrated(0.13, 0.13, 0.14));
}

void ZTMovieSmallSliderCell::drawKnob(Canvas& canvas, const QRectF& k) {
    // A disabled slider shows only the track, with no knob.
    if (!isEnabled()) return;
    // The knob image fills the knob rectangle raised by one point.
    canvas.drawImage(mKnobImage, k.translated(0, -1.0), QRectF(), CompositeOp::SourceOver, 1.0);
}

// --- white slider

ZTWHTSliderCell::ZTWHTSliderCell()
    : mKnobOff(named(QStringLiteral("white_knob_n"))),
      mKnobOn(named(QStringLiteral("white_knob_p"))),
      mLeftImage(named(QStringLiteral("4_9_sld_left"))),
      mFillImage(named(QStringLiteral("slider_blue_bg"))),
      mBgImage(named(QStringLiteral("slider_white_bg"))),
      mRightImage(named(QStringLiteral("4_9_sld_right"))) {}

// Repaints the whole control on every drag step, because the blue fill in drawBarInside follows
// the knob. The base result still decides whether tracking goes on.
bool ZTWHTSliderCell::continueTracking(const QPointF& last, const QPointF& current, QWidget* controlView) {
    const bool goOn = ZTImageSliderCell::continueTracking(last, current, controlView);
    if (controlView) controlView->update();
    return goOn;
}

QSizeF ZTWHTSliderCell::cellSizeForBounds(const QRectF& bounds) const {
    // Ten points narrower than the bounds, at full height.
    return QSizeF(bounds.width() - 10.0, bounds.height());
}

void ZTWHTSliderCell::drawBarInside(Canvas& canvas, const QRectF& rect, bool flipped) {
    // t is the top of every track image: 4 with tick marks, 7 without.
    const qreal t = numberOfTickMarks() > 0 ? 4.0 : 7.0;
    const qreal Lw = iw(mLeftImage), w = rect.width();
    auto draw = [&](const Image& img, const QRectF& r) {
        canvas.drawImage(img, r, QRectF(), CompositeOp::SourceOver, 1.0);
    };
    draw(mLeftImage, QRectF(Lw + 2.0, t, Lw, ih(mLeftImage)));
    draw(mRightImage, QRectF(w, t, iw(mRightImage), ih(mRightImage)));
    draw(mBgImage, QRectF(9.0, t, w - 2 * Lw, ih(mBgImage)));
    const QRectF K = knobRectFlipped(false);
    // The blue fill's width is the knob's x, so it stops at the knob. K comes from
    // ZTImageSliderCell's override, whose shift is only vertical.
    draw(mFillImage, QRectF(Lw + 5.0, t, K.x(), ih(mFillImage)));
    // The inherited bar drawing runs after the images.
    ZTImageSliderCell::drawBarInside(canvas, rect, flipped);
}

void ZTWHTSliderCell::drawKnob(Canvas& canvas, const QRectF& k) {
    const Image& knob = m_isKnobSelected ? mKnobOn : mKnobOff;
    // The knob is not centred. Its point is the knob rectangle's left edge, seven points above its
    // bottom with tick marks, or at its bottom and half a point right without them.
    const QPointF p = numberOfTickMarks() > 0 ? QPointF(k.x(), k.y() + k.height() - 7.0)
                                              : QPointF(k.x() + 0.5, k.y() + k.height());
    compositeToPoint(canvas, knob, p);
}

// --- dark HUD

ZTDarkHUDSliderCell::ZTDarkHUDSliderCell()
    : mLeftCapImage(named(QStringLiteral("hud_dark_slider_l"))),
      mCenterCapImage(named(QStringLiteral("hud_dark_slider_c"))),
      mRightCapImage(named(QStringLiteral("hud_dark_slider_r"))),
      mKnobNormalImage(named(QStringLiteral("hud_dark_slider_knob"))) {}

void ZTDarkHUDSliderCell::drawBarInside(Canvas& canvas, const QRectF& rect, bool) {
    // Both caps use the left cap's width, and the centre stretches across the rest. Width 100 with
    // 5-point caps puts the caps at 0 and 95 and a 90-wide centre at 5, measured from 0 rather
    // than from rect's x.
    const qreal Lw = iw(mLeftCapImage), Ch = ih(mLeftCapImage), w = rect.width();
    const qreal b = centredBottom(rect, Ch);
    compositeToPoint(canvas, mLeftCapImage, QPointF(0, b));
    compositeToPoint(canvas, mRightCapImage, QPointF(w - Lw, b));
    if (w - 2 * Lw > 0) compositeToPoint(canvas, mCenterCapImage.withSize(QSizeF(w - 2 * Lw, Ch)), QPointF(Lw, b));
}

void ZTDarkHUDSliderCell::drawKnob(Canvas& canvas, const QRectF& k) {
    // The knob sits at a fixed height for each of the two slider sizes.
    const qreal y = k.height() == 21.0 ? 14.0 : (k.height() == 15.0 ? 11.0 : 10.0);
    // Only the normal image is drawn, since this cell keeps no selected flag; knob heights other
    // than 21 and 15 give y 10.
    compositeToPoint(canvas, mKnobNormalImage, QPointF(k.x() + (k.width() - iw(mKnobNormalImage)) * 0.5, y));
}
