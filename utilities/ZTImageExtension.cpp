/*
 * Places pictures aspect-fit inside target images, decorates them with an optional shadow, frame
 * and sheen, reads thumbnails of files and writes image file data. Placement is worked out in
 * bottom-left coordinates by the fitting helper and converted once into top-left pixels just
 * before drawing; every drawn result starts from a transparent premultiplied canvas. A thumbnail
 * of a path tries the file as an image, then as a movie frame, then the file type's theme icon,
 * and ends on the fallback picture. Every encoding goes through one writer routine that checks the
 * format, sets JPEG quality and flattens transparency for formats without alpha.
 */
#include "utilities/ZTImageExtension.h"

#include "platform/graphics/BundleImages.h"
#include "platform/media/FrameGrabber.h"
#include "platform/media/MediaFile.h"
#include "platform/SafeImageReader.h"
#include "utilities/ZTFunctions.h"

#include <QBuffer>
#include <QFileInfo>
#include <QIcon>
#include <QImageWriter>
#include <QLinearGradient>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The picture's rectangle inside the target, bottom-left origin. The fit uses `box`
// (smaller than the target when a shadow needs room) while the centring uses the
// target, so a shadow keeps its free strip on one side only.
QRectF fitRect(const QSizeF& image, const QSizeF& target, const QSizeF& box) {
    if (image == target) return QRectF(QPointF(0, 0), target);
    const double wf = box.width() / image.width();
    const double hf = box.height() / image.height();
    // Width is the tighter limit here, so the width factor scales: image 200x100 into box 100x100
    // gives wf 0.5, hf 1, size 100x50 at y (100 - 50) / 2 = 25, x 0.
    if (hf > wf) {
        const QSizeF s(image.width() * wf, image.height() * wf);
        return QRectF(0, (target.height() - s.height()) * 0.5, s.width(), s.height());
    }
    const QSizeF s(image.width() * hf, image.height() * hf);
    // Height limits instead: image 100x200 into 100x100 gives hf 0.5, size 50x100 centred at x 25.
    // With a shadow box of 92x92 in 100x100, a wide 200x100 becomes 92x46 at x 0, so the 8 spare
    // points lie on the right only.
    return QRectF(wf > hf ? (target.width() - s.width()) * 0.5 : 0.0, 0, s.width(), s.height());
}

// Bottom-left rectangle → the image's top-left pixels. A flipped image already
// counts from the top.
QRectF toImage(const QRectF& r, double height, bool flipped) {
    // Example: a bottom-left rectangle at y 0, height 92, in a 100-high image starts at top row
    // 100 - 0 - 92 = 8.
    return flipped ? r : QRectF(r.x(), height - r.y() - r.height(), r.width(), r.height());
}

QImage canvas(const QSizeF& size) {
    // Fractional sizes round up and never fall below one pixel, so 99.2 x 0 gives a valid 100 x 1
    // image rather than a null one.
    QImage img(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))),
               QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn onto it.
    img.fill(Qt::transparent);
    return img;
}

// A soft shadow: the alpha of `mask` blurred by three box passes (close to a
// Gaussian of the given radius).
void blurAlpha(QImage& mask, int radius) {
    // Only the alpha of the mask is read; its colours are discarded and the output is black with
    // the blurred alpha.
    const int w = mask.width(), h = mask.height();
    std::vector<int> a(size_t(w) * h), tmp(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = qAlpha(reinterpret_cast<const QRgb*>(mask.constScanLine(y))[x]);
    // The box half-width is half the radius, at least 1: radius 4 gives a window of 5 pixels.
    const int r = std::max(1, radius / 2);
    // Each pass is a horizontal then a vertical box average; three of them approximate the
    // Gaussian.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0, n = 0;
                for (int k = -r; k <= r; ++k)
                    if (x + k >= 0 && x + k < w) sum += a[size_t(y) * w + x + k], ++n;
                // Near an edge only the samples inside the image are averaged (n counts them), so
                // the border does not fade as if the outside were transparent.
                tmp[size_t(y) * w + x] = sum / n;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0, n = 0;
                for (int k = -r; k <= r; ++k)
                    if (y + k >= 0 && y + k < h) sum += tmp[size_t(y + k) * w + x], ++n;
                a[size_t(y) * w + x] = sum / n;
            }
    }
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
        // Black with any alpha is already a valid premultiplied pixel, so the alpha needs no
        // further conversion.
        for (int x = 0; x < w; ++x) line[x] = qRgba(0, 0, 0, a[size_t(y) * w + x]);
    }
}

// A linear gradient across `bounds` at `degrees`, measured counter-clockwise from the
// x axis with y pointing up, spanning the bounds' full extent in that direction.
QLinearGradient angledGradient(const QRectF& bounds, double degrees) {
    const double rad = degrees * M_PI / 180.0;
    const double dx = std::cos(rad), dy = -std::sin(rad);  // y grows downwards on the image
    // Half the projection of the bounds onto the direction, so both gradient ends touch the
    // bounds' outermost corners; at 90 degrees dy is -1, half is height / 2, and the gradient runs
    // from the bottom edge to the top.
    const double half = (std::abs(bounds.width() * dx) + std::abs(bounds.height() * dy)) / 2.0;
    const QPointF c = bounds.center();
    return QLinearGradient(c - QPointF(dx, dy) * half, c + QPointF(dx, dy) * half);
}

}  // namespace

QImage ZTImageExtension::fallbackImage() {
    QImage named = createImageWithName(QStringLiteral("QuickTimeX_Thumb"));
    if (!named.isNull()) return named;
    // Until the bundle carries one: a plain movie sign, so callers always get a picture.
    QImage img(128, 128, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(60, 60, 66));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(8, 20, 112, 88), 12, 12);
    p.setBrush(QColor(235, 235, 240));
    p.drawPolygon(QPolygonF({QPointF(52, 44), QPointF(88, 64), QPointF(52, 84)}));
    return img;
}

MediaTime ZTImageExtension::posterTime(const MediaTime& duration) {
    // A tenth of the duration in the same time scale, never negative: 6000 at scale 600 (10 s)
    // gives 600, one second in.
    return MediaTime{std::max<int64_t>(0, duration.value / 10), duration.scale};
}

QImage ZTImageExtension::movieThumbnail(const QString& path, const QSizeF& size, int decoderThreads) {
    FrameGrabber grabber(path, decoderThreads);
    if (!grabber.isValid()) return {};
    // An empty size passes an invalid QSize, which leaves the frame at its natural size; otherwise
    // each side is rounded to the nearest pixel.
    const QSize box = size.isEmpty() ? QSize() : QSize(int(std::lround(size.width())), int(std::lround(size.height())));
    return grabber.imageAt(posterTime(grabber.duration()), FrameGrabber::Mode::KeyFrame, box);
}

namespace {
QImage thumbnailOf(const QString& path, const QSizeF& size) {
    // Only a regular file, opened without waiting (never a pipe or a device).
    SafeImageReader reader(path);
    if (!reader.isOpen()) return {};
    // A file the reader cannot decode as a picture is tried as a movie instead.
    if (reader.canRead()) {
        const QSize s = reader.size();
        // The decoder scales while reading, to the aspect-fit size rather than the full box, so
        // the result is not padded to `size`.
        if (s.isValid() && !size.isEmpty()) reader.setScaledSize(ZTImageExtension::proportionalSizeForTargetSize(s, size).toSize());
        return reader.read();
    }
    return ZTImageExtension::movieThumbnail(path, size);
}

QImage iconOf(const QString& path, const QSizeF& size) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // The specific type icon falls back to the generic one of its family when the theme lacks it.
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull()) return {};
    return icon.pixmap(size.toSize()).toImage();
}
}  // namespace

QImage ZTImageExtension::imageByQuickLookWithPath(const QString& path, const QSizeF& size, bool asIcon) {
    // An empty path gets the fallback at once, without touching the file system.
    if (path.isEmpty()) return fallbackImage();
    const QImage thumb = thumbnailOf(path, size);
    if (!thumb.isNull()) return thumb;
    const QImage icon = iconOf(path, size);
    return icon.isNull() ? fallbackImage() : icon;
}

QImage ZTImageExtension::movieImageByQuickLookWithPath(const QString& path, const QSizeF& size) {
    // No icon step here: anything that is neither a picture nor a movie frame becomes the
    // fallback.
    const QImage thumb = thumbnailOf(path, size);
    return thumb.isNull() ? fallbackImage() : thumb;
}

QSizeF ZTImageExtension::proportionalSizeForTargetSize(const QSizeF& imageSize, const QSizeF& target) {
    // An empty image size returns the target unchanged, which also avoids dividing by zero.
    if (imageSize == target || imageSize.isEmpty()) return target;
    // The smaller factor keeps both sides inside, scaling up as well as down: 1920x1080 into
    // 320x320 gives f 1/6 and 320x180.
    const double f = std::min(target.width() / imageSize.width(), target.height() / imageSize.height());
    return imageSize * f;
}

QImage ZTImageExtension::imageByScalingProportionallyToSize(const QImage& image, const QSizeF& target) {
    return imageByScalingProportionallyToSize(image, target, QColor());
}

QImage ZTImageExtension::imageByScalingProportionallyToSize(const QImage& image, const QSizeF& target,
                                                            const QColor& borderColor) {
    if (image.isNull() || target.isEmpty()) return {};
    QImage out = canvas(target);
    // Box and target are the same here, so the picture is centred on the tighter axis with no
    // strip kept free.
    const QRectF pic = toImage(fitRect(image.size(), target, target), target.height(), false);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pic, image);
    if (borderColor.isValid()) {
        // A one-point frame just inside the picture's edge.
        p.setPen(Qt::NoPen);
        p.setBrush(borderColor);
        const QRectF r = pic;
        // Four one-pixel fills rather than a stroked rectangle, so the frame lies exactly on the
        // picture's outermost rows and columns.
        p.drawRect(QRectF(r.left(), r.top(), r.width(), 1));
        p.drawRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1));
        p.drawRect(QRectF(r.left(), r.top(), 1, r.height()));
        p.drawRect(QRectF(r.right() - 1, r.top(), 1, r.height()));
    }
    return out;
}

QImage ZTImageExtension::imageByScalingProportionallyToSize(const QImage& image, const QSizeF& target, bool flipped,
                                                            bool addFrame, bool addShadow, bool addSheen) {
    if (image.isNull() || target.isEmpty()) return {};
    // Eight points off each side leave room for the shadow's 4-point offset and its blur.
    const QSizeF box = addShadow ? QSizeF(target.width() - 8, target.height() - 8) : target;
    QRectF pic = fitRect(image.size(), target, box);
    // A tall picture sits at y 0; unflipped that becomes top row H - height, so this shift puts a
    // flipped one on the same rows, e.g. 92 high in 100 starts at row 8 either way.
    if (addShadow && flipped && image.height() > image.width()) pic.translate(0, 8);
    const double H = target.height();
    // `pic` stays in bottom-left coordinates because the sheen path below is built from it.
    const QRectF picture = toImage(pic, H, flipped);

    QImage out = canvas(target);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (addShadow) {
        // A white card under the picture casts a black shadow, 50 %, blur 4, offset
        // four points right and down.
        QImage shadow = canvas(target);
        {
            QPainter s(&shadow);
            // The offset is in image pixels, so it lies right and down in either orientation.
            s.fillRect(picture.translated(4, 4), QColor(0, 0, 0, 128));
        }
        blurAlpha(shadow, 4);
        p.drawImage(0, 0, shadow);
        // The white card keeps transparent parts of the picture from showing the shadow through.
        p.fillRect(picture, Qt::white);
    }
    p.drawImage(picture, image);
    if (addFrame) {
        p.setRenderHint(QPainter::Antialiasing);
        // A 6-point pen centred on a rectangle inset by 3 covers the picture's outer 6 points,
        // entirely inside its edge.
        p.setPen(QPen(Qt::white, 6.0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(picture.adjusted(3, 3, -3, -3));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor::fromRgbF(0.6, 0.6, 0.6), 1.0));
        // Without antialiasing a 1-point line on the rectangle shrunk by one lands on the last
        // pixel row and column.
        p.drawRect(picture.adjusted(0, 0, -1, -1));
    }
    if (addSheen) {
        // The highlight is built in bottom-left coordinates, 7 points inside the picture: from the
        // top-right corner along the top, down the left side to a quarter of the height, then
        // bowed back to the top-right.
        const QRectF r = pic.adjusted(7, 7, -7, -7);
        const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
        // Converts a bottom-left point to image pixels unless the picture is already flipped.
        auto at = [&](double px, double py) { return flipped ? QPointF(px, py) : QPointF(px, H - py); };
        QPainterPath path(at(x + w, y + h));
        path.lineTo(at(x, y + h));
        path.lineTo(at(x, y + h * 0.25));
        path.cubicTo(at(x, y + h), at(x + w, y + h), at(x + w, y + h));
        // The angle's sign mirrors with the coordinates, so the 60 % end of the gradient stays on
        // the edge where the path begins in either orientation.
        QLinearGradient g = angledGradient(path.boundingRect(), flipped ? -285.0 : 285.0);
        g.setColorAt(0.0, QColor::fromRgbF(1, 1, 1, 0.6));
        g.setColorAt(0.15, QColor::fromRgbF(1, 1, 1, 0.4));
        g.setColorAt(0.28, QColor::fromRgbF(1, 1, 1, 0.2));
        g.setColorAt(0.85, QColor::fromRgbF(1, 1, 1, 0.01));
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, g);
    }
    return out;
}

QImage ZTImageExtension::imageByScalingProportionallyToSize(const QImage& image, const QSizeF& target, bool flipped,
                                                            bool addFrame, bool addShadow) {
    return imageByScalingProportionallyToSize(image, target, flipped, addFrame, addShadow, true);
}

QImage ZTImageExtension::imageByScalingProportionallyToSize(const QImage& image, const QSizeF& target, bool flipped) {
    return imageByScalingProportionallyToSize(image, target, flipped, false, false);
}

namespace {
// `quality` -1 leaves the writer's own default.
QByteArray writeImage(const QImage& image, ZTImageExtension::BitmapFileType type, int quality) {
    using namespace ZTImageExtension;
    if (image.isNull()) return {};
    // An enum value outside the listed ones leaves the format null and yields empty data.
    const char* format = nullptr;
    switch (type) {
    case BMP: format = "BMP"; break;
    case JPEG: format = "JPEG"; break;
    case PNG: format = "PNG"; break;
    case GIF: format = "GIF"; break;
    case JPEG2000: format = "JP2"; break;
    }
    // Qt lists supported formats in lower case; a format without a writer plugin gives empty data
    // rather than a write error later.
    if (!format || !QImageWriter::supportedImageFormats().contains(QByteArray(format).toLower())) return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Quality applies to JPEG only; -1 keeps the writer's default.
    if (type == JPEG && quality >= 0) writer.setQuality(quality);
    // JPEG has no alpha: flatten onto white as a saved thumbnail shows it. An opaque
    // picture (every movie frame) goes to the writer as it is, without a full copy.
    QImage src = image;
    if ((type == JPEG || type == BMP) && image.hasAlphaChannel()) {
        // BMP is flattened as well, so both formats without alpha get the white background.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        // Dots per meter are copied because sourceImage sets them and they must reach the written
        // file.
        flat.setDotsPerMeterX(image.dotsPerMeterX());
        flat.setDotsPerMeterY(image.dotsPerMeterY());
        // The temporary painter ends with the statement, finishing its drawing before the copy is
        // written.
        QPainter(&flat).drawImage(0, 0, image);
        src = flat;
    }
    // A writer that fails, or writes nothing, must not pass for a saved picture.
    if (!writer.write(src) || data.isEmpty()) return {};
    return data;
}
}  // namespace

QByteArray ZTImageExtension::representationForFileType(const QImage& image, BitmapFileType type,
                                                       double compressionFactor) {
    // The factor is clamped to 0..1 and becomes the JPEG quality in percent: 0.75 gives 75, the
    // default 1.0 gives 100.
    return writeImage(image, type, int(std::lround(std::clamp(compressionFactor, 0.0, 1.0) * 100)));
}

QByteArray ZTImageExtension::rawRepresentationForFileType(const QImage& image, BitmapFileType type) {
    return writeImage(image, type, -1);
}

QImage ZTImageExtension::createImageFromData(const QByteArray& data) {
    if (data.isEmpty()) return {};
    return QImage::fromData(data);
}

QImage ZTImageExtension::createImageWithFileName(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    // The full name is looked up first; "QuickTimeX_Thumb.png" then falls back to the drawn
    // picture named "QuickTimeX_Thumb".
    QImage image = createImageWithName(fileName);
    if (!image.isNull()) return image;
    const QString base = QFileInfo(fileName).completeBaseName();
    if (base.isEmpty() || !BundleImages::contains(base)) return {};
    return BundleImages::image(base).toImage();
}

QImage ZTImageExtension::cropImage(const QImage& image, const QRectF& rect) {
    if (image.isNull() || rect.isEmpty()) return {};
    QImage out = canvas(rect.size());
    QPainter p(&out);
    // Only the source rectangle is copied; parts of it beyond the image leave the canvas
    // transparent.
    p.drawImage(QPointF(0, 0), image, rect);
    return out;
}

QImage ZTImageExtension::maskImage(const QImage& image, const QImage& mask) {
    if (image.isNull() || mask.isNull()) return {};
    // The image is stretched to the mask without keeping its proportion, then made premultiplied
    // so all four channels can be scaled alike.
    QImage out = image.scaled(mask.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* m = grey.constScanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const int keep = 255 - m[x];  // dark mask samples let the picture through
            const QRgb c = line[x];
            // Scaling colour and alpha by the same factor keeps the pixel validly premultiplied: a
            // mask grey of 64 keeps 191/255, so alpha 255 becomes 191.
            line[x] = qRgba(qRed(c) * keep / 255, qGreen(c) * keep / 255, qBlue(c) * keep / 255, qAlpha(c) * keep / 255);
        }
    }
    return out;
}

QImage ZTImageExtension::makeRoundCornerImage(const QImage& image, double cornerWidth, double cornerHeight) {
    if (image.isNull()) return {};
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const QRectF bounds(QPointF(0, 0), QSizeF(image.size()));
    // A zero or negative radius draws without a clip, keeping square corners.
    if (cornerWidth > 0 && cornerHeight > 0) {
        QPainterPath clip;
        // The radii are absolute pixels, Qt's default for rounded rectangles.
        clip.addRoundedRect(bounds, cornerWidth, cornerHeight);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(clip);
    }
    p.drawImage(bounds, image);
    return out;
}

QImage ZTImageExtension::rotateVerticalImage(const QImage& image) {
    if (image.isNull()) return {};
    return image.mirrored(false, true);
}

QImage ZTImageExtension::rotateVertical(const QString& path) {
    return rotateVerticalImage(SafeImageReader::readImage(path));
}

namespace {
// The picture over `reflection` rows of its own lower part mirrored, each row one
// hundredth more opaque than the row below it, the lowest row not drawn at all.
QImage standOnReflection(const QImage& image, int reflection, const QColor& color) {
    if (image.isNull()) return {};
    const int w = image.width(), h = image.height();
    // The reflection never runs longer than the picture it mirrors.
    reflection = std::clamp(reflection, 0, h);
    QImage out(w, h + reflection, QImage::Format_ARGB32_Premultiplied);
    out.fill(color.isValid() ? color : QColor(Qt::transparent));
    QPainter p(&out);
    p.drawImage(0, 0, image);
    const QImage mirrored = ZTImageExtension::rotateVerticalImage(image);
    for (int j = 0; j < reflection; ++j) {
        // Row j of the mirrored image is the picture's row h - 1 - j; with 50 rows, row 0 is drawn
        // at 0.49 opacity and row 49 at 0, which is skipped. Rows more than 100 from the bottom
        // are capped at full opacity.
        const double fraction = std::min(1.0, 0.01 * (reflection - 1 - j));
        if (fraction <= 0) continue;
        p.setOpacity(fraction);
        p.drawImage(QPointF(0, h + j), mirrored, QRectF(0, j, w, 1));
    }
    return out;
}
}  // namespace

QImage ZTImageExtension::reflectedImage(const QString& path, const QColor& color) {
    const QImage image = SafeImageReader::readImage(path);
    return standOnReflection(image, image.height() / 2, color);
}

QImage ZTImageExtension::reflectedWithImage(const QImage& image, const QColor& color) {
    // A 290-pixel image gets a 100-row reflection.
    return standOnReflection(image, int(image.height() / 2.9), color);
}

QImage ZTImageExtension::reflectedImage(const QImage& image, double amountReflected) {
    if (image.isNull()) return {};
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const double h = image.height();
    const double band = std::clamp(amountReflected, 0.0, 1.0) * h;
    QPainter p(&out);
    if (band > 0) {
        // The gradient runs from half-transparent white at the bottom edge to nothing at the
        // band's top.
        QLinearGradient g(QPointF(0, h), QPointF(0, h - band));
        g.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.5));
        g.setColorAt(1, Qt::transparent);
        p.fillRect(QRectF(0, h - band, image.width(), band), g);
    }
    // SourceIn keeps the picture only where the gradient left alpha, taking that alpha; with
    // amount 0 nothing is painted and the result is fully transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.drawImage(0, 0, image);
    return out;
}

namespace {
// The leading whole number of the text ("480 px" gives 480), 0 when none.
long long leadingNumber(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    long long n = 0;
    // Only ASCII digits count, capped at 2^40 so a long run of digits cannot overflow: "+480"
    // gives 480, "-5" gives -5, "abc" gives 0.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) n = std::min(n * 10 + (t[i].unicode() - '0'), 1LL << 40);
    return negative ? -n : n;
}
}  // namespace

QByteArray ZTImageExtension::sourceImage(const QImage& image, int resolution, const QString& imageSize) {
    if (image.isNull() || resolution <= 0) return {};
    QSize pixels = image.size();
    // A size of "-" (after trimming) keeps the image's own pixel size.
    if (imageSize.trimmed() != QStringLiteral("-")) {
        const long long longest = leadingNumber(imageSize);
        if (longest <= 0) return {};
        const int w = pixels.width(), h = pixels.height();
        if (std::max(w, h) > longest) {
            // The longer side becomes `longest`, the other keeps the proportion (at least one pixel).
            if (w >= h) pixels = QSize(int(longest), std::max(1, int(h * longest / w)));
            else pixels = QSize(std::max(1, int(w * longest / h)), int(longest));
        }
    }
    // Unchanged sizes are only converted, not resampled; ARGB32 keeps an alpha channel, so the
    // JPEG writer always flattens this image onto white.
    QImage resampled = pixels == image.size() ? image.convertToFormat(QImage::Format_ARGB32)
                                              : image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                                    .convertToFormat(QImage::Format_ARGB32);
    // Dots per inch become dots per meter: 72 / 0.0254 = 2834.6, stored as 2835.
    const int dotsPerMeter = int(std::lround(resolution / 0.0254));
    resampled.setDotsPerMeterX(dotsPerMeter);
    resampled.setDotsPerMeterY(dotsPerMeter);
    return JPEGRawRepresentation(resampled);
}
