#include "views/ZTTransitionImageView.h"

#include "platform/graphics/BezierPathAdditions.h"
#include "platform/graphics/Canvas.h"
#include "platform/SafeImageReader.h"
#include "views/ThumbnailCache.h"
#include "utilities/ZTImageExtension.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The rolled part of the page is drawn as this many flat strips.
constexpr int kCylinderStrips = 16;

double dot(const QPointF& a, const QPointF& b) { return a.x() * b.x() + a.y() * b.y(); }

// The part of the page `extent` with lo <= dot(p, d) <= hi, as a polygon (empty where
// the page has no such part).
QPolygonF pagePart(const QRectF& extent, const QPointF& d, double lo, double hi) {
    QPolygonF poly({extent.topLeft(), extent.topRight(), extent.bottomRight(), extent.bottomLeft()});
    // Cut by each half-plane in turn (sign * dot(p, d) >= sign * limit).
    for (const auto& [limit, sign] : {std::pair{lo, 1.0}, std::pair{hi, -1.0}}) {
        QPolygonF kept;
        for (qsizetype i = 0; i < poly.size(); ++i) {
            const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
            const double da = sign * (dot(a, d) - limit), db = sign * (dot(b, d) - limit);
            if (da >= 0) kept << a;
            if ((da >= 0) != (db >= 0)) kept << a + (b - a) * (da / (da - db));
        }
        poly = kept;
        if (poly.size() < 3) return {};
    }
    return poly;
}

// A brush of `picture` (framed: one pixel of border around it) laid over `rect`, then
// moved by `move`.
QBrush pictureBrush(const QImage& picture, const QRectF& rect, const QTransform& move = QTransform()) {
    QBrush brush(picture);
    const double sx = rect.width() / std::max(1, picture.width() - 2);
    const double sy = rect.height() / std::max(1, picture.height() - 2);
    brush.setTransform(QTransform::fromTranslate(-1.0, -1.0) * QTransform::fromScale(sx, sy) *
                       QTransform::fromTranslate(rect.left(), rect.top()) * move);
    return brush;
}

// Moves every point along d only: dot(p, d) becomes a + b·dot(p, d).
QTransform alongDirection(const QPointF& d, double a, double b) {
    const double k = b - 1.0;
    return QTransform(1.0 + k * d.x() * d.x(), k * d.x() * d.y(), k * d.x() * d.y(), 1.0 + k * d.y() * d.y(),
                      a * d.x(), a * d.y());
}

QLinearGradient gradientAlong(const QPointF& d, double from, double to) {
    return QLinearGradient(d * from, d * to);
}

}  // namespace

PageCurlTransition::Geometry PageCurlTransition::geometry(const QRectF& extent, double angle, double time) {
    Geometry g;
    const double travel = angle - kTilt;
    g.d = QPointF(std::cos(travel), -std::sin(travel));  // y down in the view
    const QPointF corners[] = {extent.topLeft(), extent.topRight(), extent.bottomLeft(), extent.bottomRight()};
    double lo = dot(corners[0], g.d), hi = lo;
    for (const QPointF& c : corners) {
        lo = std::min(lo, dot(c, g.d));
        hi = std::max(hi, dot(c, g.d));
    }
    g.radius = std::max(2.0, 0.12 * std::min(extent.width(), extent.height()));
    const double t = std::clamp(std::isfinite(time) ? time : 0.0, 0.0, 1.0);
    // From nothing lifted to the whole page rolled past the far corner, cylinder and all.
    g.fold = lo + t * (hi + kPi * g.radius - lo);
    g.cylinderStart = g.fold - g.radius;
    // The leading corner, rolled once around and laid back over the page.
    g.backEnd = 2.0 * g.fold - kPi * g.radius - lo;
    return g;
}

void PageCurlTransition::draw(QPainter& p, const QRectF& extent, const QRectF& targetRect) const {
    drawInBands(p, extent, targetRect, kBandRows);
}

void PageCurlTransition::drawInBands(QPainter& p, const QRectF& extent, const QRectF& targetRect, int rows) const {
    if (extent.isEmpty()) return;
    // Qt's raster engine hands a fill of many rows to its thread pool in pieces; a curl
    // frame is dozens of such fills, and waking the pool for each costs far more than
    // the drawing. Bands of fewer rows are drawn on this thread alone. Each band is a
    // whole number of device rows and every pixel sees the same drawing as without
    // bands, so the picture does not change.
    const QTransform world = p.worldTransform();
    const double ratio = std::max(1.0, p.device() ? p.device()->devicePixelRatio() : 1.0);
    const QRectF area = world.mapRect(extent);
    const double step = rows / ratio;
    if (rows <= 0 || area.height() <= step) {
        drawWhole(p, extent, targetRect);
        return;
    }
    for (double y = std::floor(area.top() * ratio) / ratio; y < area.bottom(); y += step) {
        p.save();
        p.setWorldTransform(QTransform());
        p.setClipRect(QRectF(std::floor(area.left()) - 1.0, y, std::ceil(area.width()) + 2.0, step), Qt::IntersectClip);
        p.setWorldTransform(world);
        drawWhole(p, extent, targetRect);
        p.restore();
    }
}

void PageCurlTransition::drawWhole(QPainter& p, const QRectF& extent, const QRectF& targetRect) const {
    const double t = std::clamp(std::isfinite(inputTime) ? inputTime : 0.0, 0.0, 1.0);
    p.save();
    // Each part of the page is a polygon filled with its picture (or its shading),
    // aliased, so neighbouring strips share their edge pixels exactly. Filling the
    // polygon is what drawing the picture under a clip of that shape does, without
    // building the clip's outline row by row over the whole picture for every part; and
    // a fill, unlike a scaled picture, is shared out among Qt's threads only when large.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    const QImage& front = framed(inputImage, m_frontFramed);
    const QImage& backside = framed(inputBacksideImage, m_backFramed);
    const QImage& target = framed(inputTargetImage, m_targetFramed);
    auto fill = [&](const QPolygonF& polygon, const QBrush& brush) {
        p.setBrush(brush);
        p.drawPolygon(polygon);
    };
    if (t <= 0.0) {
        if (!front.isNull()) fill(QPolygonF(extent), laid(p, front, extent, m_frontLaid));
        p.restore();
        return;
    }
    p.setClipRect(extent, Qt::IntersectClip);
    if (!target.isNull()) fill(QPolygonF(targetRect.intersected(extent)), laid(p, target, targetRect, m_targetLaid));
    if (t >= 1.0) {
        p.restore();
        return;
    }
    const Geometry g = geometry(extent, inputAngle, t);
    const QPointF d = g.d;
    const double s = g.fold, r = g.radius;
    const double far = 1e9;

    // The rolled page casts a soft shadow on the target next to it.
    {
        QLinearGradient shade = gradientAlong(d, g.cylinderStart, g.cylinderStart - r);
        shade.setColorAt(0.0, QColor(0, 0, 0, 120));
        shade.setColorAt(1.0, QColor(0, 0, 0, 0));
        const QPolygonF part = pagePart(extent, d, -far, g.cylinderStart);
        if (!part.isEmpty()) fill(part, shade);
    }
    // The part of the source still lying flat.
    if (!front.isNull()) {
        const QPolygonF part = pagePart(extent, d, s, far);
        if (!part.isEmpty()) fill(part, laid(p, front, extent, m_frontLaid));
    }
    // Past half a turn of the cylinder the page lies back over itself, face down: a
    // reflection across the line half a turn behind the fold (the clip keeps it where
    // the page itself lies).
    const double flatFrom = s - kPi * r;
    {
        const QTransform reflect = alongDirection(d, 2.0 * (s - kPi * r / 2.0), -1.0);
        const QPolygonF part = reflect.map(pagePart(extent, d, -far, flatFrom));
        if (part.size() >= 3) {
            if (!backside.isNull()) fill(part, pictureBrush(backside, extent, reflect));
            QLinearGradient shade = gradientAlong(d, s, s + r);
            shade.setColorAt(0.0, QColor(0, 0, 0, 90));
            shade.setColorAt(0.5, QColor(255, 255, 255, 140));
            shade.setColorAt(1.0, QColor(255, 255, 255, 140));
            fill(part, shade);
        }
    }
    // The roll seen from above: the rising front half first (arc lengths up to a
    // quarter turn, the picture's face), then the back half over it (a quarter to half
    // a turn, the back of the page), where the page reaches that far. Each strip is
    // squeezed to where it projects; the back is lit at the rim and dark at the crease
    // where it meets the page again.
    QLinearGradient frontShade = gradientAlong(d, s, g.cylinderStart);
    frontShade.setColorAt(0.0, QColor(0, 0, 0, 0));
    frontShade.setColorAt(1.0, QColor(0, 0, 0, 110));
    QLinearGradient backShade = gradientAlong(d, g.cylinderStart, s);
    backShade.setColorAt(0.0, QColor(255, 255, 255, 170));
    backShade.setColorAt(0.6, QColor(255, 255, 255, 90));
    backShade.setColorAt(1.0, QColor(0, 0, 0, 120));
    const QBrush frontShadeBrush(frontShade), backShadeBrush(backShade);
    const double quarter = kPi * r / 2.0;
    for (int k = 0; k < 2 * kCylinderStrips; ++k) {
        const bool back = k >= kCylinderStrips;
        const double q0 = k * quarter / kCylinderStrips;
        const double q1 = q0 + quarter / kCylinderStrips;
        const double u0 = s - q0, u1 = s - q1;  // where the strip lies on the flat page, u1 < u0
        const double dst0 = s - r * std::sin(q0 / r), dst1 = s - r * std::sin(q1 / r);
        const double b = (dst1 - dst0) / (u1 - u0);
        if (!std::isfinite(b) || std::abs(b) < 1e-9) continue;
        // The strip's part of the page, squeezed to where it projects; nothing to draw
        // where the strip lies off the page.
        const QTransform squeeze = alongDirection(d, dst0 - b * u0, b);
        const QPolygonF part = squeeze.map(pagePart(extent, d, u1, u0));
        if (part.size() < 3) continue;
        const QImage& face = back ? backside : front;
        if (!face.isNull()) fill(part, pictureBrush(face, extent, squeeze));
        fill(part, back ? backShadeBrush : frontShadeBrush);
    }
    p.restore();
}

QBrush PageCurlTransition::laid(QPainter& p, const QImage& picture, const QRectF& rect, Laid& cache) {
    // The flat parts of the page show the picture unturned, at the same place in every
    // frame of a turn: it is scaled once into a copy in the device's own pixels, and the
    // frames copy from that, pixel for pixel what scaling it each time gives. Only for a
    // painter that moves by whole device pixels.
    const QTransform device = p.deviceTransform();
    const QPointF offset(device.dx(), device.dy());
    if (picture.isNull() || device.type() > QTransform::TxTranslate || offset != offset.toPoint()) {
        cache = {};
        return pictureBrush(picture, rect);
    }
    const QRect area = rect.translated(offset).toAlignedRect();
    if (cache.key != picture.cacheKey() || cache.rect != rect || cache.area != area.translated(-offset.toPoint())) {
        QImage copy(area.size(), QImage::Format_ARGB32_Premultiplied);
        copy.fill(Qt::transparent);
        QPainter painter(&copy);
        painter.setRenderHints(p.renderHints());
        painter.setPen(Qt::NoPen);
        painter.setBrush(pictureBrush(picture, rect));
        painter.translate(offset - QPointF(area.topLeft()));
        painter.drawPolygon(QPolygonF(rect));
        painter.end();
        cache = {picture.cacheKey(), rect, area.translated(-offset.toPoint()), copy};
    }
    QBrush brush(cache.image);
    brush.setTransform(QTransform::fromTranslate(cache.area.left(), cache.area.top()));
    return brush;
}

const QImage& PageCurlTransition::framed(const QImage& picture, Framed& cache) {
    // The picture with a border of one pixel repeating its edge: a picture brush repeats
    // the picture, and a smooth fill at the page's edge would blend in the opposite edge
    // where drawing the picture itself keeps to the edge's own pixels.
    if (picture.isNull()) {
        cache = {};
        return cache.image;
    }
    if (cache.key == picture.cacheKey() && !cache.image.isNull()) return cache.image;
    const QImage src = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                         : QImage::Format_RGB32);
    const int w = src.width(), h = src.height();
    QImage out(w + 2, h + 2, src.format());
    for (int y = -1; y <= h; ++y) {
        const auto* from = reinterpret_cast<const quint32*>(src.constScanLine(std::clamp(y, 0, h - 1)));
        auto* to = reinterpret_cast<quint32*>(out.scanLine(y + 1));
        to[0] = from[0];
        std::copy(from, from + w, to + 1);
        to[w + 1] = from[w - 1];
    }
    cache.key = picture.cacheKey();
    cache.image = out;
    return cache.image;
}

MyAnimation::MyAnimation(QWidget* delegate, double durationSeconds)
    : m_delegate(delegate), m_animation(durationSeconds, AnimationCurve::Linear) {
    m_animation.setStepInterval(1.0 / ZTTransitionImageView::kCurlStepsPerSecond);
    m_animation.setProgressHandler([this](double progress) { setCurrentProgress(progress); });
}

void MyAnimation::setCurrentProgress(double progress) {
    m_progress = progress;
    if (m_delegate) m_delegate->update();
}

ZTTransitionImageView::ZTTransitionImageView(QWidget* parent)
    : QWidget(parent), mAnimation(std::make_unique<MyAnimation>(this, kCurlDuration)),
      mPictures(std::make_unique<ThumbnailCache>()) {
    mFilter.setDefaults();
    mPictures->setByteBudget(32ll * 1024 * 1024);
    mPictures->setDecoder(&ZTTransitionImageView::thumbnailPicture);
    connect(mPictures.get(), &ThumbnailCache::imageReady, this, &ZTTransitionImageView::pictureReady);
}

ZTTransitionImageView::~ZTTransitionImageView() {
    // The beat and the curl first: neither may call back into a half-destroyed view.
    mTimer.reset();
    mAnimation->stopAnimation();
}

QImage ZTTransitionImageView::thumbnailPicture(const QString& path, int side) {
    // Only a regular file, opened without waiting: a pipe in the list would hold the
    // decoder for ever.
    SafeImageReader reader(path);
    if (!reader.isOpen()) return {};
    const QSize box(std::max(1, side), std::max(1, side));
    reader.setAutoTransform(true);
    if (reader.canRead()) {
        // A crafted header can ask for gigabytes: look at the size before decoding.
        const QSize natural = reader.size();
        if (natural.isValid()) {
            if (natural.isEmpty() || qint64(natural.width()) * natural.height() > kMaxPixels) return {};
            reader.setScaledSize(ZTImageExtension::proportionalSizeForTargetSize(natural, box).toSize().expandedTo(QSize(1, 1)));
        }
        const QImage img = reader.read();
        if (img.isNull()) return {};
        return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    }
    return ZTImageExtension::movieThumbnail(path, QSizeF(box));
}

void ZTTransitionImageView::waitForPictures() {
    // Each delivered picture may ask for the next one: settle until a round brings none.
    for (int round = 0; round < 64; ++round) {
        const int before = mDelivered;
        mPictures->waitForIdle();
        QCoreApplication::sendPostedEvents(mPictures.get(), QEvent::MetaCall);
        if (mDelivered == before) return;
    }
}

int ZTTransitionImageView::pictureSide() const {
    return std::max({1, width(), height()});
}

ZTTransitionImageView::Picture ZTTransitionImageView::pictureAt(int index, QImage* out) {
    if (index < 0 || index >= mImageArray.size()) return Picture::Failed;
    const ThumbnailCache::Lookup l = mPictures->image(mImageArray.at(index), 0, pictureSide());
    if (l.failed) return Picture::Failed;
    if (l.image.isNull()) return Picture::Pending;
    *out = l.image;
    return Picture::Ready;
}

void ZTTransitionImageView::ask(const QVector<int>& indexes) {
    QVector<ThumbnailCache::Request> wanted;
    for (int i : indexes)
        if (i >= 0 && i < mImageArray.size()) wanted.push_back({mImageArray.at(i), 0, pictureSide()});
    mPictures->setWanted(wanted);
}

void ZTTransitionImageView::pictureReady(const QString& path) {
    ++mDelivered;
    // A sharper copy of a shown picture (the view grew) replaces the smaller one.
    if (path == mImagePath || path == mImage2Path) {
        const ThumbnailCache::Lookup l = mPictures->image(path, 0, pictureSide());
        if (!l.image.isNull()) {
            if (path == mImagePath) mImage = l.image;
            if (path == mImage2Path) mImage2 = l.image;
            if (hasPictures()) setFilterAction();
            update();
        }
    }
    if (mWaitingForFirst) showFirstPicture();
    if (mTurnWaiting) turnPage();
}

void ZTTransitionImageView::setFilterAction() {
    if (mImage.isNull() || mImage2.isNull()) return;
    mFilter.setDefaults();
    mFilter.inputImage = mImage;
    mFilter.inputTargetImage = mImage2;
    mFilter.inputBacksideImage = mImage;
    mFilter.inputAngle = float(kPi);
}

void ZTTransitionImageView::resetImageValues() {
    mImage = QImage();
    mImage2 = QImage();
    mImagePath.clear();
    mImage2Path.clear();
    mFilter.setDefaults();
}

void ZTTransitionImageView::removeAllObjects() {
    mImageArray.clear();
    mCurrentIndex = 0;
    resetImageValues();
    mTimer.reset();
    mAnimation->stopAnimation();
    mAnimation->setCurrentProgress(0.0);
    mWaitingForFirst = mTurnWaiting = false;
    mPictures->setWanted({});
}

void ZTTransitionImageView::scheduleTimer() {
    mTimer = std::make_unique<Animation>(kSlideInterval, AnimationCurve::Linear);
    // A plain timer: nothing happens between two beats.
    mTimer->setStepInterval(kSlideInterval);
    mTimer->setFinishedHandler([this] {
        updateImage();
        if (mTimer && !mTimer->isAnimating()) mTimer->start();
    });
    // Hidden, the slideshow waits: the beat starts when the view shows.
    if (!mHidden) mTimer->start();
}

void ZTTransitionImageView::setImageArray(const QStringList& paths) {
    mAnimation->stopAnimation();
    // A new list starts flat on its first picture, not frozen where the last curl stood.
    mAnimation->setCurrentProgress(0.0);
    mImageArray = paths;
    mCurrentIndex = 0;
    resetImageValues();
    mTimer.reset();
    mWaitingForFirst = mTurnWaiting = false;
    scheduleTimer();
    if (mImageArray.isEmpty()) {
        resetImageValues();
        mTimer.reset();
        mPictures->setWanted({});
    } else {
        mWaitingForFirst = true;
        showFirstPicture();
    }
    update();
}

void ZTTransitionImageView::showFirstPicture() {
    const int n = int(mImageArray.size());
    for (int j = 0; j < n; ++j) {
        QImage pic;
        switch (pictureAt(j, &pic)) {
        case Picture::Failed: continue;
        case Picture::Pending: ask({j}); return;
        case Picture::Ready:
            mWaitingForFirst = false;
            mCurrentIndex = j;
            mImage = mImage2 = pic;
            mImagePath = mImage2Path = mImageArray.at(j);
            setFilterAction();
            ask({j, (j + 1) % n});
            update();
            return;
        }
    }
    // Not one file gives a picture: the panel stays empty.
    mWaitingForFirst = false;
}

void ZTTransitionImageView::updateImage() {
    if (!mTimer) return;
    if (mImageArray.isEmpty()) {
        mTimer.reset();
        return;
    }
    if (mWaitingForFirst) return;  // the first picture is not in yet: nothing to turn
    if (mImage2.isNull()) {
        showFirstPicture();
        return;
    }
    mTurnWaiting = true;
    turnPage();
}

void ZTTransitionImageView::turnPage() {
    const int n = int(mImageArray.size());
    if (!mTurnWaiting || n == 0) return;
    // The next file that gives a picture; with only one such file, the current one.
    for (int k = 1; k <= n; ++k) {
        const int j = (mCurrentIndex + k) % n;
        QImage pic;
        switch (pictureAt(j, &pic)) {
        case Picture::Failed: continue;
        case Picture::Pending: ask({mCurrentIndex, j}); return;
        case Picture::Ready:
            mTurnWaiting = false;
            mImage = mImage2;
            mImagePath = mImage2Path;
            mCurrentIndex = j;
            mImage2 = pic;
            mImage2Path = mImageArray.at(j);
            setFilterAction();
            mAnimation->startAnimation();
            ask({j, (j + 1) % n});
            return;
        }
    }
    mTurnWaiting = false;
}

void ZTTransitionImageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Ask again at the new size; smaller copies stay on show until the sharper ones come.
    if (!mImageArray.isEmpty() && hasPictures()) {
        QVector<int> shown;
        for (int i = 0; i < mImageArray.size(); ++i)
            if (mImageArray.at(i) == mImagePath || mImageArray.at(i) == mImage2Path) shown.push_back(i);
        ask(shown);
    }
}

void ZTTransitionImageView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Also when the window is minimised (a spontaneous hide). A curl under way is
    // finished at once: shown again, the view shows the picture it turned to.
    mHidden = true;
    if (mTimer) mTimer->stop();
    if (mAnimation->isAnimating()) {
        mAnimation->stopAnimation();
        mAnimation->setCurrentProgress(1.0);
    }
}

void ZTTransitionImageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    mHidden = false;
    // The next turn comes a whole beat after the view is seen again.
    if (mTimer && !mTimer->isAnimating()) mTimer->start();
}

void ZTTransitionImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(p, this, false);
    // The whole bounds, not the damaged part: a partial redraw must not draw rounded
    // corners in the middle of the panel.
    const QRectF bounds = rect();
    BezierPathAdditions::fillRoundRectInRect(canvas, bounds, 6.0, Qt::black);
    if (hasPictures()) {
        mFilter.inputTime = mAnimation->currentValue();
        // Pictures are fitted to the bounds, placed at the left and centred vertically;
        // the target shares the source's lower-left corner.
        const QSizeF a = ZTImageExtension::proportionalSizeForTargetSize(QSizeF(mImage.size()), bounds.size());
        const QRectF extent(0.0, (bounds.height() - a.height()) * 0.5, a.width(), a.height());
        const QSizeF b = ZTImageExtension::proportionalSizeForTargetSize(QSizeF(mImage2.size()), bounds.size());
        const QRectF target(0.0, extent.bottom() - b.height(), b.width(), b.height());
        mFilter.draw(p, extent, target);
    }
    BezierPathAdditions::strokeRoundRectInRect(canvas, QRectF(bounds.x() + 1.0, bounds.y() + 1.0, bounds.width() - 2.0, bounds.height() - 2.0),
                          6.0, Qt::white, 3.0);
}
