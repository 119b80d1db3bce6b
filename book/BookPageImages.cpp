/*
 * Turns picture files and pasted images into Pictures a page can store. The pixel limit is checked
 * against the header's size before any pixels are decoded, and the image is then fitted with
 * BookImages::fittedSize. fromRead works on bytes the caller already read through SafeFile: it
 * keeps those bytes when nothing about the picture has to change, and encodes it again otherwise.
 * fromImage always encodes. A refused Picture carries only its name and a reason, so its ok() is
 * false.
 */
#include "book/BookPageImages.h"

#include "book/BookImages.h"

#include "platform/SafeFile.h"
#include "utilities/ZTDefaultLists.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace BookPageImages {

namespace {

// The extension that names a decoded file format, for the formats a page keeps as
// they are.
QString extensionOfFormat(const QByteArray& format) {
    // Example: "JPEG" gives "jpg" and "tiff" gives "tif". Any other format, such as "bmp", gives
    // an empty string, which makes fromRead encode the picture again.
    const QByteArray f = format.toLower();
    if (f == "jpeg" || f == "jpg")
        return QStringLiteral("jpg");
    if (f == "png" || f == "gif" || f == "tiff")
        return QString::fromLatin1(f == "tiff" ? QByteArray("tif") : f);
    return QString();
}

// Any other extension, or none, counts as PNG. For example, "scan.bmp" gives "png".
QByteArray formatOfName(const QString& name) {
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return "jpeg";
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return "tiff";
    if (ext == QLatin1String("gif"))
        return "gif";
    return "png";
}

// completeBaseName drops only the last suffix and the folder. For example, "a.b.gif" with "png"
// gives "a.b.png".
QString withExtension(const QString& name, const QString& extension) {
    const QFileInfo info(name);
    return info.completeBaseName() + QLatin1Char('.') + extension;
}

// The result is encoded in memory, and JPEG is written at quality 90. On failure the writer's
// message goes into *error, so `error` must not be null. The empty result then leaves the Picture
// with an error, so ok() is false.
QByteArray encode(const QImage& image, const QByteArray& format, QString* error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "jpeg")
        writer.setQuality(90);
    if (!writer.write(image)) {
        *error = writer.errorString();
        return QByteArray();
    }
    return bytes;
}

Picture refused(const QString& name, const QString& why) {
    Picture picture;
    picture.name = name;
    picture.error = why;
    return picture;
}

}  // namespace

// Only the lowercased suffix is compared, so "PHOTO.JPG" is taken even if its bytes are not a
// picture; fromRead finds that out later.
bool acceptsFile(const QString& path) {
    return ZTBookImageAvaliableTypes().contains(QFileInfo(path).suffix().toLower());
}

Picture fromRead(const QString& path, const SafeFile::ReadResult& file) {
    const QString name = QFileInfo(path).fileName();
    // A failed read is refused with SafeFile's own message.
    if (!file.ok())
        return refused(name, file.error);
    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // size() reads only the header; an invalid size means Qt has no reader for these bytes.
    const QSize size = reader.size();
    if (!size.isValid())
        return refused(name, QStringLiteral("not a picture Marquetide can read (%1)").arg(reader.errorString()));
    // The product is taken in 64 bits so that a header claiming, say, 50000 x 50000 cannot
    // overflow int and slip under the limit.
    if (qint64(size.width()) * size.height() > BookImages::kMaxPixels)
        return refused(name, QStringLiteral("it is too large (%1 x %2)")
                                 .arg(QString::number(size.width()), QString::number(size.height())));
    const QByteArray format = reader.format();
    // Pictures are shown upright; one that needs turning is stored turned, so every
    // reader of the book sees it the same way.
    reader.setAutoTransform(true);
    // Asked after setAutoTransform, so `turned` is true when the file's metadata calls for
    // rotation or mirroring; the stored bytes would still be unturned, so the picture must be
    // encoded again.
    const bool turned = reader.transformation() != QImageIOHandler::TransformationNone;
    QImage image = reader.read();
    if (image.isNull())
        return refused(name, reader.errorString());

    Picture picture;
    const QString ownExtension = extensionOfFormat(format);
    // The name says what the bytes are, so the book declares the right type for them.
    picture.name = ownExtension.isEmpty() || formatOfName(name) == formatOfName(withExtension(name, ownExtension))
                       ? name
                       : withExtension(name, ownExtension);
    const QSize fitted = BookImages::fittedSize(image.size());
    // The file's bytes are kept only when no scaling, format change or turning is needed.
    if (fitted == image.size() && !ownExtension.isEmpty() && !turned) {
        picture.bytes = file.bytes;
        picture.image = image;
        return picture;
    }
    picture.image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray target = formatOfName(picture.name);
    // When Qt cannot write the wanted format (the header names GIF), the picture is stored as PNG
    // under a .png name instead.
    if (!QImageWriter::supportedImageFormats().contains(target)) {
        target = "png";
        picture.name = withExtension(picture.name, QStringLiteral("png"));
    }
    picture.bytes = encode(picture.image, target, &picture.error);
    return picture;
}

Picture fromImage(const QImage& source, const QString& name) {
    // A null image or one with a zero side is refused before any size arithmetic.
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return refused(name, QStringLiteral("the picture is empty"));
    if (qint64(source.width()) * source.height() > BookImages::kMaxPixels)
        return refused(name, QStringLiteral("it is too large (%1 x %2)")
                                 .arg(QString::number(source.width()), QString::number(source.height())));
    Picture picture;
    picture.name = name;
    const QSize fitted = BookImages::fittedSize(source.size());
    // The image is scaled only when it exceeds the fitted size.
    picture.image = fitted == source.size() ? source : source.scaled(fitted, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation);
    QByteArray target = formatOfName(name);
    // With the default name "1.tif" and no TIFF writer available, the picture becomes "1.png".
    if (!QImageWriter::supportedImageFormats().contains(target)) {
        target = "png";
        picture.name = withExtension(name, QStringLiteral("png"));
    }
    picture.bytes = encode(picture.image, target, &picture.error);
    return picture;
}

}  // namespace BookPageImages
