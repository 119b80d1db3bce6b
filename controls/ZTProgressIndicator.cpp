/*
 * Paints a progress bar from named images: a back and a fill split at the value's fraction, a cap
 * at each end, an optional end piece and a percentage label. The light and dark looks differ only
 * in the Look passed to the protected constructor, which loads every image once. Each setter
 * stores its value and repaints. paintEvent works out the inner rectangle, hands it to
 * drawBarInside, and then draws the caps over it.
 */
#include "controls/ZTProgressIndicator.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"

#include <QPainter>

#include <algorithm>

ZTProgressIndicator::ZTProgressIndicator(QWidget* parent)
    : ZTProgressIndicator(parent, {"progress_left", "progress_right", "progress_back", "progress_fill", "", true}) {}

ZTProgressIndicator::ZTProgressIndicator(QWidget* parent, const Look& look)
    : QWidget(parent),
      leftImage(NamedImage::image(QString::fromLatin1(look.left))),
      rightImage(NamedImage::image(QString::fromLatin1(look.right))),
      backImage(NamedImage::image(QString::fromLatin1(look.back))),
      fillImage(NamedImage::image(QString::fromLatin1(look.fill))),
      endImage(*look.end ? NamedImage::image(QString::fromLatin1(look.end)) : Image()),
      mBlackLabel(look.blackLabel) {}

ZTBLKProgressIndicator::ZTBLKProgressIndicator(QWidget* parent)
    : ZTProgressIndicator(parent, {"blk_progress_div", "blk_progress_div", "blk_progress_bg", "blk_progress_fill",
                                   "blk_progress_end", false}) {}

void ZTProgressIndicator::setEnable(bool enabled) {
    mIsEnabled = enabled;
    update();
}

void ZTProgressIndicator::setTotalCount(int count) {
    _totalCount = count;
    update();
}

void ZTProgressIndicator::setCurrentIndex(int index) {
    _currentIndex = index;
    update();
}

void ZTProgressIndicator::setMaxValue(double v) {
    _maxValue = v;
    update();
}

void ZTProgressIndicator::setMinValue(double v) {
    _minValue = v;
    update();
}

void ZTProgressIndicator::setDoubleValue(double v) {
    _doubleValue = v;
    update();
}

QString ZTProgressIndicator::labelText() const {
    // The value is printed as it stands, not scaled by min and max, so the figure reads as a
    // percentage only when the range is 0 … 100: 42.4 gives "42%", or "42% (3 of 7)" with index 3
    // of a count of 7.
    if (_totalCount < 1) return QString::asprintf("%.0f%%", _doubleValue);
    return QString::asprintf("%.0f%% (%d of %d)", _doubleValue, _currentIndex, _totalCount);
}

QSize ZTProgressIndicator::sizeHint() const {
    // The height is the tallest of the left cap, the back and 16; the width of 200 is fixed.
    const qreal h = std::max({leftImage.size().height(), backImage.size().height(), 16.0});
    return QSize(200, int(h));
}

void ZTProgressIndicator::drawBarInside(Canvas& canvas, const QRectF& R, qreal opacity) {
    const double range = _maxValue - _minValue;
    // A value outside the range must not draw the fill beyond the bar.
    const double f = range != 0.0 ? std::clamp((_doubleValue - _minValue) / range, 0.0, 1.0) : 0.0;
    const qreal fw = f * R.width();
    canvas.drawImage(fillImage, QRectF(R.x(), R.y(), fw, R.height()), QRectF(), CompositeOp::SourceOver, opacity);
    // The back covers what the fill leaves, so together they span the whole of R.
    canvas.drawImage(backImage, QRectF(R.x() + fw, R.y(), R.width() - fw, R.height()), QRectF(), CompositeOp::SourceOver,
                     opacity);
    // The end piece sits with its right edge where the fill stops, counted from the
    // view's left edge.
    if (!endImage.size().isEmpty())
        canvas.drawImage(endImage, QPointF(fw - endImage.size().width(), 0), CompositeOp::SourceOver, opacity);
    // A disabled bar shows no label; paintEvent has already halved its opacity.
    if (!mIsEnabled) return;
    TextAttributes a;
    a.lineBreak = LineBreakMode::Clipping;
    a.alignment = TextAlignment::Left;
    const QString label = labelText();
    if (mBlackLabel) {
        a.font = Fonts::boldSystem(10.0);
        a.color = Colors::black();
        a.shadow = Shadow{Colors::whiteColor(), QSizeF(0, -1), 1.0};
        const qreal tw = textSize(label, a).width();
        // The label is centred over R and raised 1.5 above R's top.
        canvas.drawText(label, QRectF(R.x() + (R.width() - tw) / 2, R.y() - 1.5, R.width(), R.height()), a);
        return;
    }
    // Helvetica 9 pt: the closest installed sans-serif stands in.
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::SansSerif);
    a.font = Fonts::sized(font, 9.0);
    a.color = Colors::whiteColor();
    const qreal tw = textSize(label, a).width();
    // This x is half of R's width, without R's own offset, and the label sits 1 above R's top.
    canvas.drawText(label, QRectF(R.width() / 2 - tw / 2, R.y() - 1, R.width(), R.height()), a);
}

void ZTProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    Canvas canvas(p, this, false);
    const qreal opacity = mIsEnabled ? 1.0 : 0.5;
    const qreal lw = leftImage.size().width();
    // R starts 2 left of the left cap's right edge and is 4 wider than the room between the caps,
    // so the caps drawn afterwards cover the bar's ends; a view 200 wide with a 6-wide cap gives R
    // at x 4, 192 wide.
    const QRectF R(lw - 2, 0, width() - 2 * lw + 4, height());
    drawBarInside(canvas, R, opacity);
    // The caps come after the bar so they are painted over its ends.
    canvas.drawImage(leftImage, QPointF(0, 0), CompositeOp::SourceOver, opacity);
    canvas.drawImage(rightImage, QPointF(width() - rightImage.size().width(), 0), CompositeOp::SourceOver, opacity);
}
