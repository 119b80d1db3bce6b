/*
 * Draws the header of a collapsible box. Along the top it draws either a single light rule or,
 * with the divider on, a two-line divider with a tab image centred on it. Then come the disclosure
 * arrow, chosen by the button state, and the title. The arrow and title positions come from
 * triangleImageRect and buttonTitleRect.
 */
#include "controls/ZTCollapsibleButton.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"

#include <QPainter>

ZTCollapsibleButton::ZTCollapsibleButton(QWidget* parent)
    : Button(parent),
      mOpenBtnImage(NamedImage::image(QStringLiteral("arrow_opened"))),
      mClosedBtnImage(NamedImage::image(QStringLiteral("arrow_closed"))),
      mBoxTapImage(NamedImage::image(QStringLiteral("box_br"))) {
    setSwitchButton(true);
}

void ZTCollapsibleButton::setDrawDivider(bool draw) {
    mDrawDivider = draw;
    update();
}

QRectF ZTCollapsibleButton::triangleImageRect(const QRectF& r) const {
    // Both arrow images are placed using the open image's size, 5 points from the left and centred
    // vertically: a 10-high image in a 30-high button sits at y = 10.
    const QSizeF s = mOpenBtnImage.size();
    return QRectF(r.x() + 5, r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
}

void ZTCollapsibleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, true);
    const qreal w = width();
    if (mDrawDivider) {
        canvas.rectFill(QRectF(0, -0.5, w, 1), Colors::white(0.315));
        canvas.rectFill(QRectF(0, 1, w, 1), Colors::white(0.83));
        const QSizeF s = mBoxTapImage.size();
        canvas.drawImage(mBoxTapImage, QRectF(w / 2 - s.width() / 2, 0, s.width(), s.height()), QRectF(), CompositeOp::SourceAtop);
    } else {
        canvas.rectFill(QRectF(0, 0, w, 1), Colors::white(0.83));
    }
    const QRectF bounds(rect());
    canvas.drawImage(state() ? mOpenBtnImage : mClosedBtnImage, triangleImageRect(bounds), QRectF(), CompositeOp::SourceOver, 0.7);
    // Without a title, painting stops after the arrow.
    if (text().isEmpty()) return;
    TextAttributes a;
    a.font = Fonts::boldSystem(10.0);
    a.color = Colors::white(0.051);
    a.alignment = TextAlignment::Left;
    a.lineBreak = LineBreakMode::TruncatingMiddle;
    a.shadow = Shadow{Colors::whiteColor(), QSizeF(1, -1.5), 1};
    const QRectF t = buttonTitleRect(bounds);
    // The line height centres a single line inside the title rectangle, shifted half a point down.
    const qreal th = Fonts::lineHeight(a.font);
    canvas.drawText(text(), QRectF(t.x(), t.y() + (t.height() - th) / 2 + 0.5, t.width(), th), a);
}
