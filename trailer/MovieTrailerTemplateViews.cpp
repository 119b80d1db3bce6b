/*
 * Draws the theme strips under the page-element editors. Each view loads a left, a centre and a
 * right image, named from its prefix, the part and the style index. draw sets the two ends at
 * their own widths and stretches the centre across the width left between them. The template view
 * adds a selection frame on top; the header and footer views only pick their prefix and placement.
 */
#include "trailer/MovieTrailerTemplateViews.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Paths.h"

#include <QPen>

MovieTrailerStripView::MovieTrailerStripView(const char* prefix, Placement placement, QWidget* parent)
    : ZTBackgroundView(parent), m_prefix(prefix), m_placement(placement) {
    // -1 marks no theme loaded yet, so the first setStyleIndex(0) cannot be taken for a repeat.
    mStyleIndex = -1;
    setStyleIndex(0);
}

QStringList MovieTrailerStripView::imageNames(int index) const {
    QStringList names;
    for (const char* part : {"l", "c", "r"})
        names << QStringLiteral("%1_%2_%3").arg(QLatin1String(m_prefix), QLatin1String(part), QString::number(index));
    return names;
}

void MovieTrailerStripView::setStyleIndex(int index) {
    // The same index is loaded again while the centre image is null, so a load that found nothing
    // is tried again.
    if (index == mStyleIndex && !mCenterImage.isNull()) return;
    mStyleIndex = index;
    const QStringList names = imageNames(index);
    mLeftImage = NamedImage::image(names[0]);
    mCenterImage = NamedImage::image(names[1]);
    mRightImage = NamedImage::image(names[2]);
    update();
}

void MovieTrailerStripView::draw(Canvas& canvas, const QRectF&) {
    const QRectF b = bounds();
    const qreal lw = mLeftImage.size().width(), rw = mRightImage.size().width();
    // Example: a 300-wide view with 20-wide ends leaves a 260-wide middle; a view narrower than
    // both ends together leaves 0.
    const qreal middle = std::max<qreal>(0.0, b.width() - (lw + rw));
    // Parts drawn at the full height of the body strip, at their own height for the
    // header (along the bottom) and the footer (along the top).
    auto place = [&](const Image& image, qreal x, qreal w) {
        if (image.isNull()) return;
        qreal h = image.size().height(), y = 0.0;
        // Only the body stretches its images to the full height. Top placement moves an image by
        // the height left over, and Bottom keeps it at y = 0.
        if (m_placement == Placement::Body) h = b.height();
        else if (m_placement == Placement::Top) y = b.height() - h;
        canvas.drawImage(image, QRectF(x, y, w, h));
    };
    place(mLeftImage, 0.0, lw);
    place(mCenterImage, lw, middle);
    place(mRightImage, lw + middle, rw);
}

MovieTrailerTemplateView::MovieTrailerTemplateView(QWidget* parent)
    : MovieTrailerStripView("body", Placement::Body, parent) {
    setObjectName(QStringLiteral("movieTrailerTemplateView"));
}

void MovieTrailerTemplateView::setSelected(bool selected) {
    mIsSelected = selected;
    update();
}

QColor MovieTrailerTemplateView::frameColor(bool selected, int styleIndex) {
    if (selected) return QColor::fromRgbF(0.09f, 0.383f, 0.812f, 1.0f);
    if (styleIndex == 1) return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.5f);
}

void MovieTrailerTemplateView::draw(Canvas& canvas, const QRectF& dirty) {
    MovieTrailerStripView::draw(canvas, dirty);
    const QRectF b = bounds();
    const QColor color = frameColor(mIsSelected, mStyleIndex);
    if (mIsSelected) {
        // A selected strip gets a solid 3-wide rounded frame, inset 3 pixels with corner radius 7,
        // and returns before the dashed frame.
        canvas.strokePath(Paths::roundedRect(b.adjusted(3, 3, -3, -3), 7, 7), color, 3.0);
        return;
    }
    QPainter& p = canvas.painter();
    // save and restore keep the pen, brush and antialiasing changes out of later drawing on the
    // same painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(color, 1.0);
    // Unselected strips get a 1-pixel dashed frame, 3 on and 3 off, inset 3 pixels at top and
    // bottom only.
    pen.setDashPattern({3.0, 3.0});
    pen.setDashOffset(1.0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The path goes through canvas.map before the raw painter draws it.
    p.drawPath(canvas.map([&] {
        QPainterPath path;
        path.addRect(QRectF(b.x(), b.y() + 3, b.width(), b.height() - 6));
        return path;
    }()));
    p.restore();
}

MovieTrailerHeaderView::MovieTrailerHeaderView(QWidget* parent)
    : MovieTrailerStripView("header_top", Placement::Bottom, parent) {
    setObjectName(QStringLiteral("movieTrailerHeaderView"));
}

MovieTrailerFooterView::MovieTrailerFooterView(QWidget* parent)
    : MovieTrailerStripView("footer_bottom", Placement::Top, parent) {
    setObjectName(QStringLiteral("movieTrailerFooterView"));
}
