/*
 * Draws the custom buttons with paths, gradients and shadows. The push button's bezel comes from
 * ZTPushButtonCell, whose colours and shadows sit in one Look built on first use and shared. Each
 * paintEvent wraps a QPainter in a Canvas and draws the bezel or the image. All but the black pill
 * and the image button then centre the title through Button::drawTitleCentred.
 */
#include "controls/BezelButtons.h"

#include "platform/graphics/BezierPathAdditions.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Text.h"

#include <QPainter>

namespace BP = BezierPathAdditions;

struct ZTPushButtonCell::Look {
    Gradient pressedGradient{Colors::white(0.506), Colors::white(0.376)};
    Gradient normalGradient{Colors::white(0.67), Colors::white(1.0)};
    QColor strokeColor = Colors::white(0.26);
    Shadow dropShadow{Colors::white(0.863, 0.75), QSizeF(0, -1.0), 1.0};
    Shadow innerShadow1{Colors::black(), QSizeF(0, 0), 3.0};
    Shadow innerShadow2{Colors::white(0.0, 0.52), QSizeF(0, -2.0), 8.0};
};

const ZTPushButtonCell::Look& ZTPushButtonCell::look() {
    static const Look shared;
    return shared;
}

void ZTPushButtonCell::drawBezelWithFrame(Canvas& canvas, const QRectF& f, bool highlighted) const {
    const Look& l = look();
    // One pixel shorter than the frame, leaving the bottom row outside the bezel; the title rect
    // below leaves out the same row.
    const QPainterPath path = BP::roundedRect(QRectF(f.x(), f.y(), f.width(), f.height() - 1.0), 3.5);
    // Order counts: the shadowed fill, then the gradient over it, then the inside stroke, then the
    // inner shadows only while pressed, each painting over the last.
    canvas.drawWithShadow(l.dropShadow, f, [&](Canvas& c) { c.fillPath(path, Colors::white(0.67)); });
    (highlighted ? l.pressedGradient : l.normalGradient).drawInPath(canvas, path, -90);
    BP::strokeInside(canvas, path, l.strokeColor);
    if (highlighted) {
        BP::fillWithInnerShadow(canvas, path, l.innerShadow1);
        BP::fillWithInnerShadow(canvas, path, l.innerShadow2);
    }
}

ZTPushButton::ZTPushButton(QWidget* parent) : Button(parent) {
    // Takes tab focus, unlike the base Button, which takes none.
    setFocusPolicy(Qt::TabFocus);
}

void ZTPushButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(p, this, true);
    m_cell.drawBezelWithFrame(canvas, QRectF(rect()), isHighlighted());
    TextAttributes a;
    a.font = Fonts::system(12.0);
    a.color = isEnabled() ? Colors::black() : Colors::gray();
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingMiddle;
    // The title sits 4 in from each side and above the bottom row, and is truncated in the middle
    // when too long.
    drawTitleCentred(canvas, text(), QRectF(4, 0, width() - 8, height() - 1), a);
}

ZTToolButton::ZTToolButton(QWidget* parent) : Button(parent) {}

void ZTToolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(p, this, false);
    const QRectF b(rect());
    // Made with the button (not only for buttons loaded from an interface file), so
    // every tool button fills while pressed.
    static const Gradient selected(Colors::calibrated(0.208, 0.358, 0.859), Colors::calibrated(0, 0.231, 0.846));
    if (isHighlighted()) selected.drawInPath(canvas, BP::roundedRect(b, 3.0), 270);
    // The outline is always drawn, 1 in from left and right; the fill above is drawn only while
    // pressed.
    canvas.strokePath(BP::roundedRect(QRectF(b.x() + 1.0, b.y(), b.width() - 2.0, b.height()), 3.0), Qt::white);
    TextAttributes a;
    a.font = font();
    a.color = Qt::white;
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingTail;
    drawTitleCentred(canvas, text(), QRectF(b.x(), b.y() - 1.0, b.width(), b.height()), a);
}

void ZTBlkButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(p, this, true);
    const QRectF b(rect());
    // Three nested pills: black, then a grey inset 1 across and 1.5 down, then a darker one inset
    // 2 and 3, so a 100 by 36 button has a 96 by 30 core.
    BP::fillRoundRectInRect(canvas, b, 18.0, Colors::black());
    BP::fillRoundRectInRect(canvas, QRectF(b.x() + 1.0, b.y() + 1.5, b.width() - 2.0, b.height() - 3.0), 18.0,
                            Colors::calibrated(0.34, 0.34, 0.34));
    BP::fillRoundRectInRect(canvas, QRectF(b.x() + 2.0, b.y() + 3.0, b.width() - 4.0, b.height() - 6.0), 18.0,
                            Colors::calibrated(0.3, 0.29, 0.28));
}

ZTButton::ZTButton(QWidget* parent) : Button(parent) {}

void ZTButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, true);
    const Image img = currentImage();
    // The image, if any, is centred at its own size.
    if (!img.isNull()) canvas.drawImage(img, QPointF((width() - img.size().width()) / 2, (height() - img.size().height()) / 2));
    TextAttributes a;
    a.font = Fonts::boldSystem(12.0);
    a.color = Qt::white;
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingMiddle;
    a.shadow = Shadow{Colors::darkGray(), QSizeF(2.0, -2.0), 1.0};
    // Baseline raised by 2.
    drawTitleCentred(canvas, text(), QRectF(0, -2.0, width(), height()), a);
}

ZTProImageButton::ZTProImageButton(QWidget* parent) : Button(parent) {}

void ZTProImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, false);
    // The alternate image is used while pressed only when one is set, and is scaled to fill the
    // whole button.
    const Image img = (isHighlighted() && !alternateImage().isNull()) ? alternateImage() : image();
    canvas.drawImage(img, QRectF(rect()));
    // The title is not drawn: the button shows its image alone.
}
