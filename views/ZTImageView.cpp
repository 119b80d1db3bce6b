#include "views/ZTImageView.h"

#include "platform/SafeImageReader.h"
#include "utilities/ZTColorProfile.h"

#include <QPainter>

#include <cmath>

namespace {
// The file's orientation tag from the reader's transformation.
int exifOrientation(QImageIOHandler::Transformations t) {
    switch (int(t)) {
    case QImageIOHandler::TransformationNone: return 1;
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    }
    return 1;
}

double dpiOf(double value) { return (std::isfinite(value) && value > 0) ? value : 72.0; }

// Pictures larger than this are not decoded (a crafted header can ask for gigabytes).
constexpr qint64 kMaxPixels = 200'000'000;
}

ZTImageView::ZTImageView(QWidget* parent)
    : QWidget(parent), mHDImage(NamedImage::image(QStringLiteral("hd_marker"))) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

namespace {
// A picture file as the view shows it; any thread.
struct Picture {
    QImage image;
    int orientation = 1;
    double dpiX = 0, dpiY = 0;
};

Picture readPicture(const QString& path, const DefaultProfiles& defaults) {
    Picture picture;
    // Only a regular file, opened without waiting (never a pipe or a device).
    SafeImageReader reader(path);
    if (!reader.isOpen()) return picture;
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) return picture;
    QImage img = reader.read();
    if (img.isNull()) return picture;
    picture.orientation = exifOrientation(reader.transformation());
    picture.dpiX = img.dotsPerMeterX() * 0.0254;
    picture.dpiY = img.dotsPerMeterY() * 0.0254;
    picture.image = img;
    // Only pictures without a profile of their own take the user's defaults.
    // A CMYK JPEG goes from its own samples: Qt's RGB of it is a formula's.
    if (!fileHasEmbeddedProfile(path)) {
        const CMYKImage cmyk = readDeviceCMYKJPEG(path, kMaxPixels);
        const QImage converted = cmyk.isNull() ? QImage() : CGImageCreateCopyWithDefaultSpace(cmyk, defaults);
        picture.image = converted.isNull() ? CGImageCreateCopyWithDefaultSpace(img, defaults) : converted;
    }
    // The painter ignores colour spaces: show a tagged picture in screen colours.
    if (picture.image.colorSpace().isValid() && picture.image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        picture.image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    return picture;
}
}  // namespace

void ZTImageView::setImagePath(const QString& path) {
    mImagePath = path;
    mImage = QImage();
    mOrientation = 1;
    mDpiX = mDpiY = 0;
    update();
    if (path.isEmpty()) {
        m_loader.cancel();
        emit imageChanged();
        return;
    }
    const DefaultProfiles defaults = DefaultProfiles::current();
    m_loader.start([this, path, defaults]() -> LatestWork::Answer {
        const Picture picture = readPicture(path, defaults);
        // Runs on the view's thread, and only while the view lives and still wants this path.
        return [this, picture] {
            mImage = picture.image;
            if (!mImage.isNull()) {
                mOrientation = picture.orientation;
                mDpiX = picture.dpiX;
                mDpiY = picture.dpiY;
            }
            update();
            emit imageChanged();
        };
    });
}

void ZTImageView::setProperties(int orientation, double dpiX, double dpiY) {
    mOrientation = orientation;
    mDpiX = dpiX;
    mDpiY = dpiY;
    update();
}

void ZTImageView::setDrawBorder(bool draw) {
    mIsDrawBorder = draw;
    update();
}

double ZTImageView::dpiWidth() const { return dpiOf(mDpiX); }
double ZTImageView::dpiHeight() const { return dpiOf(mDpiY); }

QTransform ZTImageView::imageTransform(int orientation, double rx, double ry, const QSizeF& px) {
    rx = dpiOf(rx);
    ry = dpiOf(ry);
    if (px.isEmpty() || rx / ry > kMaxResolutionRatio || ry / rx > kMaxResolutionRatio) return QTransform(0, 0, 0, 0, 0, 0);
    const double sx = rx < ry ? ry / rx : 1.0, sy = ry < rx ? rx / ry : 1.0;
    const double w = sx * px.width(), h = sy * px.height();
    if (orientation < 1 || orientation > 8) orientation = 1;
    // (a, b, c, d, tx, ty) maps (x, y) to (a x + c y + tx, b x + d y + ty).
    switch (orientation) {
    case 2: return QTransform(-sx, 0, 0, sy, w, 0);
    case 3: return QTransform(-sx, 0, 0, -sy, w, h);
    case 4: return QTransform(sx, 0, 0, -sy, 0, h);
    case 5: return QTransform(0, -sx, -sy, 0, h, w);
    case 6: return QTransform(0, -sx, sy, 0, 0, w);
    case 7: return QTransform(0, sx, sy, 0, 0, 0);
    case 8: return QTransform(0, sx, -sy, 0, h, 0);
    default: return QTransform(sx, 0, 0, sy, 0, 0);
    }
}

bool ZTImageView::imageTransformToFitView(QTransform* out) const {
    const QTransform t = imageTransform(orientation(), mDpiX, mDpiY, QSizeF(mImage.size()));
    if (!t.isInvertible()) return false;
    const QRectF mapped = t.mapRect(QRectF(QPointF(0, 0), QSizeF(mImage.size())));
    const QRectF target = QRectF(0, 0, width(), height()).adjusted(10, 10, -10, -10);
    if (mapped.isEmpty() || target.width() <= 0 || target.height() <= 0) return false;
    const double scale = std::min(target.width() / mapped.width(), target.height() / mapped.height());
    *out = t * QTransform::fromScale(scale, scale);
    return true;
}

void ZTImageView::paintEvent(QPaintEvent*) {
    if (mImage.isNull()) return;
    QTransform fit;
    if (!imageTransformToFitView(&fit)) return;
    const QSizeF px(mImage.size());
    const QRectF mapped = fit.mapRect(QRectF(QPointF(0, 0), px));
    // Centre: move the mapped picture's corner to half the leftover room.
    fit *= QTransform::fromTranslate((width() - mapped.width()) / 2 - mapped.x(), (height() - mapped.height()) / 2 - mapped.y());
    // Image rows run downwards, the drawing space upwards; the view's y runs down.
    const QTransform rows(1, 0, 0, -1, 0, px.height());
    const QTransform view(1, 0, 0, -1, 0, height());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setTransform(rows * fit * view);
    p.drawImage(QPointF(0, 0), mImage);
    p.setTransform(fit * view);
    if (mIsDrawBorder) {
        QPen pen(Qt::white);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(QPointF(0, 0), px));
    }
    if (mImage.width() >= 1280 && !mHDImage.isNull()) {
        // The badge is placed in image pixels (it scales with the picture); drawn upright.
        const QRectF badge(px.width() - 173.0, px.height() - 130.0, 128.0, 128.0);
        p.setTransform(QTransform(1, 0, 0, -1, 0, badge.y() * 2 + badge.height()) * fit * view);
        mHDImage.draw(p, badge);
    }
}
