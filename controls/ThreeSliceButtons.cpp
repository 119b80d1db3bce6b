/*
 * Implements three-slice push buttons: each loads a normal and a pressed set of left, middle and
 * right images by name. paintEvent asks currentSlices for the set and opacity, draws the slices,
 * then the subclass's title on top. Subclasses vary the chosen set and dimming through
 * currentSlices, the geometry through drawSlices and the text through drawTitle. Cap widths for
 * layout come from the normal set, so leftWidth and rightWidth follow whichever images m_normal
 * holds.
 */
#include "controls/ThreeSliceButtons.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"

#include <QPainter>

namespace {
ThreeSliceButton::Slices load(const char* const names[3]) {
    // A null table gives a set of default-constructed images, used for a button without a pressed
    // look.
    if (!names) return {};
    return {NamedImage::image(QLatin1String(names[0])), NamedImage::image(QLatin1String(names[1])),
            NamedImage::image(QLatin1String(names[2]))};
}
// Each table lists the left, middle and right names in the order load reads them.
const char* const kHud[3] = {"3_21_hud_left", "1_21_hud_middle", "3_21_hud_right"};
const char* const kHudP[3] = {"3-21_hud_left_p", "1-21_hud_middle_p", "3-21_hud_right_p"};
const char* const kSmall[3] = {"hud_small_left", "hud_small_center", "hud_small_right"};
const char* const kSmallP[3] = {"hud_small_left_p", "hud_small_center_p", "hud_small_right_p"};
const char* const kGr[3] = {"gr_small_left", "gr_small_center", "gr_small_right"};
const char* const kGrP[3] = {"gr_small_left_p", "gr_small_center_p", "gr_small_right_p"};
const char* const kBlue[3] = {"14x24_left", "1x24_middle", "14x24_right"};
const char* const kNav[3] = {"nav_btn_l_n", "nav_btn_c_n", "nav_btn_r_n"};
const char* const kNavP[3] = {"nav_btn_l_p", "nav_btn_c_p", "nav_btn_r_p"};
const char* const kBack[3] = {"back_btn_l_n", "back_btn_c_n", "back_btn_r_n"};
const char* const kBackP[3] = {"back_btn_l_p", "back_btn_c_p", "back_btn_r_p"};

}  // namespace

ThreeSliceButton::ThreeSliceButton(const char* const normal[3], const char* const pressed[3], QWidget* parent)
    : Button(parent), m_normal(load(normal)), m_pressed(load(pressed)) {}

const ThreeSliceButton::Slices& ThreeSliceButton::currentSlices(qreal& fraction) const {
    // Disabled buttons show the normal set at half opacity, whatever the highlight.
    if (!isEnabled()) {
        fraction = 0.5;
        return m_normal;
    }
    fraction = 1.0;
    return isHighlighted() ? m_pressed : m_normal;
}

void ThreeSliceButton::drawSlices(Canvas& canvas, const Slices& s, qreal fraction) {
    const qreal l = leftWidth(), r = rightWidth();
    // Example: a 60-wide button with 3-wide caps gets a 54-wide middle at x 3; if the caps
    // together are wider than the button, no middle is drawn and the caps overlap.
    const qreal m = width() - (l + r);
    auto draw = [&](const Image& img, const QRectF& rect) { canvas.drawImage(img, rect, QRectF(), CompositeOp::SourceOver, fraction); };
    draw(s.left, QRectF(QPointF(0, 0), s.left.size()));
    // The middle keeps its image height rather than the widget's.
    if (m > 0) draw(s.middle, QRectF(l, 0, m, s.middle.size().height()));
    // The right cap is placed by its own image width, while the middle's extent uses the normal
    // set's cap widths.
    draw(s.right, QRectF(QPointF(width() - s.right.size().width(), 0), s.right.size()));
}

void ThreeSliceButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, false);
    qreal fraction = 1.0;
    const Slices& s = currentSlices(fraction);
    // Slices first, so the title is drawn over the bezel.
    drawSlices(canvas, s, fraction);
    drawTitle(canvas);
}

ZTProHudButton::ZTProHudButton(QWidget* parent) : ZTProHudButton(kHud, kHudP, parent) {}

ZTProHudButton::ZTProHudButton(const char* const normal[3], const char* const pressed[3], QWidget* parent)
    : ThreeSliceButton(normal, pressed, parent) {}

void ZTProHudButton::drawTitle(Canvas& canvas) {
    TextAttributes a;
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingMiddle;
    // Enabled titles are bold in titleColor; disabled ones are plain light grey at the same size.
    if (isEnabled()) {
        a.font = Fonts::boldSystem(titleSize());
        a.color = titleColor();
    } else {
        a.font = Fonts::system(titleSize());
        a.color = Colors::lightGray();
    }
    // The text rect is raised by titleDrop; an empty title draws nothing.
    if (!text().isEmpty()) canvas.drawText(text(), QRectF(0, -titleDrop(), width(), height()), a);
}

// Passes the tables swapped, so the pressed images are shown at rest.
ZTProHudDarkButton::ZTProHudDarkButton(QWidget* parent) : ZTProHudButton(kHudP, kHud, parent) {}

ZTProHudSmallButton::ZTProHudSmallButton(QWidget* parent) : ZTProHudButton(kSmall, kSmallP, parent) {}

ZTProGRSmallButton::ZTProGRSmallButton(QWidget* parent) : ZTProHudSmallButton(parent) {
    // Replaces the sets loaded by the base constructor; cap widths then come from these images.
    m_normal = load(kGr);
    m_pressed = load(kGrP);
}

const ThreeSliceButton::Slices& ZTProGRSmallButton::currentSlices(qreal& fraction) const {
    const Slices& s = ThreeSliceButton::currentSlices(fraction);
    // Disabled keeps the base's 0.5; enabled buttons draw at 0.7 in an inactive window.
    if (isEnabled()) fraction = isInActiveWindow() ? 1.0 : 0.7;
    return s;
}

QColor ZTProGRSmallButton::titleColor() const {
    return isInActiveWindow() ? Colors::black() : Colors::gray();
}

ZTProBlueButton::ZTProBlueButton(QWidget* parent) : ThreeSliceButton(kBlue, nullptr, parent) {}

const ThreeSliceButton::Slices& ZTProBlueButton::currentSlices(qreal& fraction) const {
    // Pressing dims the bezel to 0.8 instead of switching images, since this button has no pressed
    // set.
    fraction = isHighlighted() ? 0.8 : 1.0;
    return m_normal;
}

void ZTProBlueButton::drawSlices(Canvas& canvas, const Slices& s, qreal fraction) {
    const qreal w = width();
    auto draw = [&](const Image& img, const QRectF& rect) { canvas.drawImage(img, rect, QRectF(), CompositeOp::SourceOver, fraction); };
    draw(s.left, QRectF(0, 0, 14, 24));
    // Caps are drawn 14 by 24 whatever the image size. Example: at width 100 the middle spans 14
    // to 86 and the right cap starts at 86; below 28 no middle is drawn and the right cap sits at
    // 14, past a narrower button's edge.
    if (w > 28) draw(s.middle, QRectF(14, 0, w - 28, 24));
    draw(s.right, QRectF(14 + std::max(0.0, w - 28), 0, 14, 24));
}

void ZTProBlueButton::drawTitle(Canvas& canvas) {
    TextAttributes a;
    a.font = Fonts::boldSystem(12.0);
    a.color = Qt::white;
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingMiddle;
    a.shadow = Shadow{Colors::darkGray(), QSizeF(2.0, -2.0), 1.0};
    // The height is capped at 24, the bezel's drawn height.
    drawTitleCentred(canvas, text(), QRectF(0, -2.0, width(), std::min<qreal>(height(), 24)), a);  // baseline lowered by 2
}

ZTNavigiationButton::ZTNavigiationButton(QWidget* parent) : ZTNavigiationButton(kNav, kNavP, parent) {}

ZTNavigiationButton::ZTNavigiationButton(const char* const normal[3], const char* const pressed[3], QWidget* parent)
    : ThreeSliceButton(normal, pressed, parent) {}

const ThreeSliceButton::Slices& ZTNavigiationButton::currentSlices(qreal& fraction) const {
    // Unlike the base, a disabled navigation button is not dimmed.
    fraction = 1.0;
    return isHighlighted() ? m_pressed : m_normal;
}

void ZTNavigiationButton::drawTitle(Canvas& canvas) {
    if (text().isEmpty()) return;
    TextAttributes a;
    a.font = Fonts::system(11.0);
    a.color = Qt::white;
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingMiddle;
    a.shadow = Shadow{Colors::darkGray(), QSizeF(2.0, -2.0), 1.0};
    const qreal l = leftWidth(), m = width() - (l + rightWidth());
    // The title box starts 3 into the left cap, spans the middle and is 15 high from y 1.
    canvas.drawText(text(), QRectF(l - 3.0, 3.0 - 2.0, m + 3.0, 15.0), a);
}

ZTBackButton::ZTBackButton(QWidget* parent) : ZTNavigiationButton(kBack, kBackP, parent) {}

void ZTBackButton::drawTitle(Canvas& canvas) {
    TextAttributes a;
    a.font = Fonts::boldSystem(10.0);
    a.color = Colors::calibrated(0.106, 0.109, 0.112);
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingMiddle;
    a.shadow = Shadow{Colors::whiteColor(), QSizeF(0, -1.0), 1.0};
    const qreal l = leftWidth(), r = rightWidth();
    // The box starts 3 into the left cap and is as wide as the middle, so it ends 3 short of the
    // right cap; it is raised 2.5 and keeps the full height.
    if (!text().isEmpty()) canvas.drawText(text(), QRectF(l - 3.0, -2.5, width() - (l + r), height()), a);
}
