/*
 * Implements the poster functions. Settings go to and from a plist dictionary, and unknown kinds
 * and malformed colours fall back to their defaults. compose builds a background layer from the
 * kind's picture area, draws the scaled picture into that area and lays the frame image over it.
 * readPicture checks the extension, reads the whole file through SafeFile up to kMaxFileBytes, and
 * then decodes the data as a layered picture or through QImageReader, checking the declared pixel
 * count first. Files joins the three file names to its working folder, and save writes the plist
 * before the PNG.
 */
#include "trailer/PosterComposer.h"

#include "platform/AtomicFile.h"
#include "platform/media/LayeredPicture.h"
#include "platform/graphics/NamedImage.h"
#include "platform/Plist.h"
#include "platform/SafeFile.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTImageExtension.h"
#include "utilities/ZTWebElements.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Poster {

namespace {
// Bare file names; Files joins each one to its working folder.
const char* kTemplateFile = "poster_template.png";
const char* kPosterFile = "poster.png";
const char* kSettingsFile = "poster.plist";

// A kind is known when ZTPosterHumanName gives anything but "N/A"; the settings functions and
// frameImage use this to turn unknown kinds away.
bool isKind(const QString& kind) {
    return ZTPosterHumanName(kind) != QLatin1String("N/A");
}

QString backgroundText(const QColor& c) {
    // A colour keeps its components in 16 bits; rounded to thousandths they read back
    // as they were set (0.109, not 0.108995).
    auto r = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
    // "%f" prints six decimals, so the default grey is written as
    // "0.109000--0.109000--0.109000--1.000000".
    return QString::asprintf("%f--%f--%f--%f", r(c.redF()), r(c.greenF()), r(c.blueF()), r(c.alphaF()));
}

// Text without exactly four "--" parts, or with any part that is not a finite number, gives the
// default grey as a whole. Values out of range are clamped rather than refused, so "1.5--0--0--1"
// reads as opaque red.
QColor backgroundFromText(const QString& text) {
    const QStringList parts = text.split(QStringLiteral("--"));
    if (parts.size() != 4) return defaultBackground();
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v[i])) return defaultBackground();
        v[i] = std::clamp(v[i], 0.0, 1.0);
    }
    return QColor::fromRgbF(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}

// Decodes from a reader whose declared size is checked first (a crafted header can ask
// for gigabytes).
Picture decode(QImageReader& reader, const QString& name) {
    const QString cannot = ZTLocalizedString("PosterPictureUnreadable").arg(name);
    if (!reader.canRead()) return {QImage(), cannot};
    const QSize size = reader.size();
    // An invalid declared size skips this check, and decoding goes ahead. The product is taken in
    // 64 bits, so 8000x8000 gives 64,000,000, which is over the limit and refused.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        return {QImage(), ZTLocalizedString("PosterPictureTooLarge").arg(name)};
    // Applies the orientation stored in the file, so the returned image is already upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return {QImage(), cannot};
    return {image, QString()};
}

// A radius of 0 returns the image untouched.
QImage rounded(const QImage& image, double r) {
    return r > 0 ? ZTImageExtension::makeRoundCornerImage(image, r, r) : image;
}
}  // namespace

QString defaultKind() {
    return QStringLiteral("GeneralPoster");
}

QColor defaultBackground() {
    return QColor::fromRgbF(0.109f, 0.109f, 0.109f, 1.0f);
}

double cornerRadius(const QString& kind) {
    return kind == QLatin1String("iTunesRoundPoster") ? 13.0 : 0.0;
}

Value settingsToPlist(const Settings& s) {
    return Value::dict({{QStringLiteral("isStretch"), Value(s.stretch)},
                        {QStringLiteral("posterType"), Value(isKind(s.kind) ? s.kind : defaultKind())},
                        {QStringLiteral("filters"), s.filters.isArray() ? s.filters : Value::array()},
                        {QStringLiteral("backgroundColor"), Value(backgroundText(s.background))}});
}

Settings settingsFromPlist(const Value& plist) {
    Settings s;
    if (!plist.isDict()) return s;
    // Only a value the plist holds as a number can turn stretching on; anything else reads as
    // false.
    s.stretch = plist["isStretch"].isNumber() && plist["isStretch"].toBool();
    const QString kind = plist["posterType"].toString();
    if (isKind(kind)) s.kind = kind;
    if (plist["filters"].isArray()) s.filters = plist["filters"];
    if (plist["backgroundColor"].isString()) s.background = backgroundFromText(plist["backgroundColor"].toString());
    return s;
}

QImage frameImage(const QString& kind) {
    if (!isKind(kind)) return {};
    const Image frame = NamedImage::image(kind);
    if (frame.isNull()) return {};
    // The frame's size is rounded to whole pixels and rendered at that size.
    const QSize size(int(std::lround(frame.size().width())), int(std::lround(frame.size().height())));
    return frame.toImage(size);
}

QRectF pictureArea(const QString& kind, double frameHeight) {
    // The stored rectangles are measured from the bottom left.
    const QRectF r = ZTPosterRectWithNamed(kind);
    // The rectangle is flipped to a top-left origin: with frameHeight 500, y 40 and height 300,
    // the top becomes 500 - 340 = 160.
    return QRectF(r.x(), frameHeight - (r.y() + r.height()), r.width(), r.height());
}

QImage compose(const QImage& picture, const QString& kind, bool stretch, const QColor& background) {
    const QImage frame = frameImage(kind);
    const QRectF bottomUp = ZTPosterRectWithNamed(kind);
    // Without its frame image a kind still gets a poster of the area with even margins.
    const QSize size = frame.isNull() ? QSize(int(2 * bottomUp.x() + bottomUp.width()), int(2 * bottomUp.y() + bottomUp.height()))
                                      : frame.size();
    // An empty size gives a null poster.
    if (size.isEmpty()) return {};
    const QRectF area = pictureArea(kind, size.height());
    const double r = cornerRadius(kind);

    // The background: the picture area filled with the colour, the whole image's corners rounded.
    QImage back(size, QImage::Format_ARGB32_Premultiplied);
    back.fill(Qt::transparent);
    {
        QPainter p(&back);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath path;
        path.addRoundedRect(area, r, r);
        p.fillPath(path, background);
    }
    // Besides the area's rounded fill, the whole background layer also gets its corners rounded.
    back = rounded(back, r);

    QImage poster(size, QImage::Format_ARGB32_Premultiplied);
    poster.fill(Qt::transparent);
    QPainter p(&poster);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.drawImage(QPointF(0, 0), back);
    if (!picture.isNull()) {
        // Stretched, the picture fills the area; else it is fitted into it and centred.
        const QSizeF fitted = stretch ? area.size()
                                      : ZTImageExtension::proportionalSizeForTargetSize(QSizeF(picture.size()), area.size());
        // Each side is kept at least 1 pixel, so scaling never receives a zero size.
        const QSize ps(std::max(1, int(std::lround(fitted.width()))), std::max(1, int(std::lround(fitted.height()))));
        QImage pic = picture.scaled(ps, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Only a picture as tall as the area reaches the rounded corners.
        if (ps.height() >= area.height()) pic = rounded(pic, r);
        // Offsets only apply when the picture is smaller than the area. Example: an area of
        // 200x300 with a fitted picture of 200x150 gives dx 0 and dy 75, so the picture's top sits
        // 75 below the area's top.
        const double dx = area.width() > ps.width() ? (area.width() - ps.width()) / 2 : 0;
        const double dy = area.height() > ps.height() ? (area.height() - ps.height()) / 2 : 0;
        // Measured from the top, the picture keeps the same distance to the area's bottom edge.
        p.drawImage(QPointF(area.x() + dx, area.bottom() - dy - ps.height()), pic);
    }
    // The frame is drawn last, so it covers the edges of the picture and the background.
    if (!frame.isNull()) p.drawImage(QPointF(0, 0), frame);
    return poster;
}

const QStringList& pictureExtensions() {
    // A function-local static, built once on first use.
    static const QStringList list = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"), QStringLiteral("png"),
                                     QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("psd")};
    return list;
}

Picture readPicture(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // The extension is checked before anything is read, so an unlisted file costs no I/O.
    if (!pictureExtensions().contains(QFileInfo(path).suffix().toLower()))
        return {QImage(), ZTLocalizedString("PosterPictureUnreadable").arg(name)};
    // Read whole through the safe reader: a pipe or device named like a picture never blocks.
    SafeFile::ReadResult file = SafeFile::read(path, kMaxFileBytes);
    if (!file.ok()) return {QImage(), ZTLocalizedString("PosterPictureUnreadable").arg(name)};
    // Hands over the file name so that the decoder's messages name the file.
    return readPicture(file.bytes, name);
}

Picture readPicture(const QByteArray& data, const QString& name) {
    // Layered data has its declared size checked the same way before it is decoded.
    if (LayeredPicture::isLayeredPicture(data)) {
        const QSize size = LayeredPicture::declaredSize(data);
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
            return {QImage(), ZTLocalizedString("PosterPictureTooLarge").arg(name)};
        const QImage image = LayeredPicture::decode(data);
        if (image.isNull()) return {QImage(), ZTLocalizedString("PosterPictureUnreadable").arg(name)};
        return {image, QString()};
    }
    // QBuffer needs a non-const array, so the const data is copied first.
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decode(reader, name);
}

Picture fromImage(const QImage& image, const QString& name) {
    if (image.isNull()) return {QImage(), ZTLocalizedString("PosterPictureUnreadable").arg(name)};
    if (qint64(image.width()) * image.height() > kMaxPixels) return {QImage(), ZTLocalizedString("PosterPictureTooLarge").arg(name)};
    return {image, QString()};
}

QImage workingCopy(const QImage& picture) {
    // Example: 2400x1600 becomes 1200x800; a picture at or under 1200 on both sides comes back as
    // it is.
    if (picture.width() <= kWorkingSide && picture.height() <= kWorkingSide) return picture;
    return picture.scaled(kWorkingSide, kWorkingSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString Files::settingsPath() const {
    return QDir(m_path).filePath(QLatin1String(kSettingsFile));
}

QString Files::templatePath() const {
    return QDir(m_path).filePath(QLatin1String(kTemplateFile));
}

QString Files::posterPath() const {
    return QDir(m_path).filePath(QLatin1String(kPosterFile));
}

// settingsFromPlist runs even when the read fails and then returns defaults. A missing file gives
// found false, an empty error and the default settings.
Settings Files::readSettings(bool* found, QString* error) const {
    const Plist::ReadResult read = Plist::readFile(settingsPath());
    if (found) *found = read.ok() && read.value.isDict();
    if (error) *error = read.fileMissing ? QString() : !read.ok() ? read.error : read.value.isDict() ? QString() : QStringLiteral("not a dictionary");
    return settingsFromPlist(read.value);
}

bool Files::save(const Settings& settings, const QImage& poster, QString* error) const {
    // The folder must already exist; nothing here creates it.
    if (m_path.isEmpty() || !QFileInfo(m_path).isDir()) {
        if (error) *error = ZTLocalizedString("PosterFolderMissing").arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    // A failed plist write stops here, before poster.png is touched.
    if (!Plist::writeFile(settingsPath(), settingsToPlist(settings), error)) return false;
    // A null poster means only the settings are written, and the call still succeeds.
    if (poster.isNull()) return true;
    const QByteArray png = ZTImageExtension::PNGRepresentation(poster);
    // Empty PNG data counts as failure and is reported under the poster file's name.
    if (png.isEmpty()) {
        if (error) *error = ZTLocalizedString("PosterPictureUnreadable").arg(QLatin1String(kPosterFile));
        return false;
    }
    return AtomicFile::write(posterPath(), png, error);
}

bool Files::saveTemplate(const QImage& picture, QString* error) const {
    // Checks the folder the same way as save but writes only the template, leaving the settings
    // and poster untouched.
    if (m_path.isEmpty() || !QFileInfo(m_path).isDir()) {
        if (error) *error = ZTLocalizedString("PosterFolderMissing").arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    const QByteArray png = ZTImageExtension::PNGRepresentation(picture);
    if (png.isEmpty()) {
        if (error) *error = ZTLocalizedString("PosterPictureUnreadable").arg(QLatin1String(kTemplateFile));
        return false;
    }
    return AtomicFile::write(templatePath(), png, error);
}

}  // namespace Poster
