/*
 * Draws the rating as stars at multiples of the pitch from the left edge, then dots up to the
 * maximum, and maps clicks and drags back to a rating. The pitch comes from the star image's
 * width, which starImage caches each time it is called. The constructor, paintEvent and ratingAtX
 * all call it, so the pitch is current before they use it.
 */
#include "controls/ZTRatingView.h"

#include "platform/graphics/Canvas.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ZTRatingView::ZTRatingView(QWidget* parent) : QWidget(parent) {
    // Caches the star width, so pitch and sizeHint are right before the first paint.
    starImage();
}

void ZTRatingView::redisplayIfWanted() {
    if (mUpdateAfterChange) update();
}

void ZTRatingView::setRating(int rating) {
    // A negative rating would draw more dots than there are positions.
    mRatingValue = std::clamp(rating, 0, mMaximumRating);
    redisplayIfWanted();
}

void ZTRatingView::setMaximumRating(int maximum) {
    mMaximumRating = std::max(0, maximum);
    // A lower maximum pulls the rating down with it.
    mRatingValue = std::min(mRatingValue, mMaximumRating);
    redisplayIfWanted();
}

void ZTRatingView::setDrawDots(bool draw) {
    mDrawDots = draw;
    redisplayIfWanted();
}

void ZTRatingView::setUpdateAfterChange(bool on) {
    mUpdateAfterChange = on;
    // Turning it on again repaints at once, to show changes made while it was off.
    if (on) update();
}

Image ZTRatingView::starImage() {
    Image star = NamedImage::image(QStringLiteral("rating_star"));
    mStarImageW = int(star.size().width());
    return star;
}

Image ZTRatingView::dotImage() const {
    return NamedImage::image(QStringLiteral("rating_dot"));
}

QSize ZTRatingView::sizeHint() const {
    // One extra pitch leaves room for the empty strip before the first star: a star 13 wide gives
    // a pitch of 18, and with maximum 5 the view is 108 wide.
    return QSize(pitch() * (mMaximumRating + 1), 18);
}

void ZTRatingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, false);
    const Image star = starImage();
    const Image dot = dotImage();
    const int step = pitch();
    int i = 1;
    // The loop counter carries on into the dot loop, so dots start right after the last star.
    for (; i <= mRatingValue; ++i) canvas.drawImage(star, QPointF(i * step, 0));
    if (mDrawDots)
        for (; i <= mMaximumRating; ++i) canvas.drawImage(dot, QPointF(i * step, 0));
}

int ZTRatingView::ratingAtX(qreal x) {
    // An x below 1 gives 0; otherwise the result is floor(x / pitch), so with pitch 18, x 40 gives
    // 2. setRating then caps it at the maximum.
    if (x < 1) return 0;
    starImage();  // the pitch follows the star image in use
    return int(std::floor(x / pitch()));
}

void ZTRatingView::setFromMouse(qreal x) {
    const int before = mRatingValue;
    setRating(ratingAtX(x));
    // The signal goes out only on a real change, so dragging within one star's strip sends nothing
    // more.
    if (mRatingValue != before) emit ratingChanged(mRatingValue);
}

void ZTRatingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFromMouse(event->position().x());
}

void ZTRatingView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    setFromMouse(event->position().x());
}
