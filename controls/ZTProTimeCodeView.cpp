/*
 * Draws a time-code string in small grey centred text and sizes itself from that text. The
 * preferred size is measured from a fixed "00:00:00:00" template and the minimum from the string
 * now shown. setTimeString() asks the layout to re-measure only when the length changes, and
 * always repaints.
 */
#include "controls/ZTProTimeCodeView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"

#include <QPainter>

#include <cmath>

namespace {
// Shared by painting and both size hints so the measurements match what is drawn.
TextAttributes timeCodeAttributes() {
    TextAttributes a;
    a.font = Fonts::system(9.0);
    a.color = Colors::device(0.45, 0.45, 0.45, 1.0);
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::Clipping;
    return a;
}
}

ZTProTimeCodeView::ZTProTimeCodeView(QWidget* parent) : QWidget(parent), mTimeString(QStringLiteral("00:00:00:00")) {}

void ZTProTimeCodeView::setTimeString(const QString& timeString) {
    // Only a change of length can change the room the digits need.
    const bool resized = timeString.size() != mTimeString.size();
    mTimeString = timeString;
    // Lets the layout read the new minimumSizeHint().
    if (resized) updateGeometry();
    update();
}

QSize ZTProTimeCodeView::sizeHint() const {
    // Measured from the fixed template, so the preferred size does not follow the shown digits.
    const QSizeF s = textSize(QStringLiteral("00:00:00:00"), timeCodeAttributes());
    return QSize(int(s.width()) + 8, int(s.height()) + 4);
}

QSize ZTProTimeCodeView::minimumSizeHint() const {
    const QSizeF s = textSize(mTimeString, timeCodeAttributes());
    // A width of 70.3 rounds up to 71, giving 75 across.
    return QSize(int(std::ceil(s.width())) + 4, int(s.height()) + 4);
}

void ZTProTimeCodeView::paintEvent(QPaintEvent*) {
    if (mTimeString.isEmpty()) return;
    QPainter p(this);
    Canvas canvas(p, this, false);
    const TextAttributes a = timeCodeAttributes();
    const qreal h = textSize(mTimeString, a).height();
    // Centred across, one point above the middle.
    const qreal y = (height() - h) / 2 + 1.0;
    canvas.drawText(mTimeString, QRectF(0, y, width(), h), a);
}
