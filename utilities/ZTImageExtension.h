#pragma once
// Thumbnails of files, proportional scaling into a box (with an optional photo frame,
// drop shadow and sheen) and image file data, for every window that shows posters.
// Sizes and rectangles are in points (one point = one pixel here); rectangles named in
// the comments below are measured from the bottom-left corner, as the drawing rules
// were worked out that way, and are converted once when drawn.
#include "platform/media/MediaTime.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace ZTImageExtension {

enum BitmapFileType { BMP = 1, GIF = 2, JPEG = 3, PNG = 4, JPEG2000 = 5 };

// The image shown when nothing better exists ("QuickTimeX_Thumb").
QImage fallbackImage();

// A thumbnail of the file fitted into `size`: a frame of a movie, the picture of an
// image file; else, the file type's icon at that size, else the fallback image.
QImage imageByQuickLookWithPath(const QString& path, const QSizeF& size, bool asIcon);
// The same for movies, with the fallback image wherever the other gives an icon.
QImage movieImageByQuickLookWithPath(const QString& path, const QSizeF& size);

// Where a movie's thumbnail is taken: the key frame nearest a tenth of the way in,
// past the fades and titles that open most movies.
MediaTime posterTime(const MediaTime& duration);
// The poster frame of a movie fitted into `size` (natural size when `size` is empty);
// a null image when the file has no picture to show. decoderThreads 0: one per core.
QImage movieThumbnail(const QString& path, const QSizeF& size, int decoderThreads = 0);

// The image drawn aspect-fit into a new image of exactly `target`; null for a null image.
QImage imageByScalingProportionallyToSize(const QImage& image, const QSizeF& target);
// The same with a one-point frame of `borderColor` (when valid) around the picture.
QImage imageByScalingProportionallyToSize(const QImage& image, const QSizeF& target, const QColor& borderColor);
// The full form: a drop shadow keeps 8 points free for itself, the frame is a white
// photo border with a grey edge, the sheen a glossy highlight over the top left.
QImage imageByScalingProportionallyToSize(const QImage& image, const QSizeF& target, bool flipped, bool addFrame,
                                          bool addShadow, bool addSheen);
QImage imageByScalingProportionallyToSize(const QImage& image, const QSizeF& target, bool flipped, bool addFrame,
                                          bool addShadow);  // sheen on
QImage imageByScalingProportionallyToSize(const QImage& image, const QSizeF& target, bool flipped);  // sheen only
QSizeF proportionalSizeForTargetSize(const QSizeF& imageSize, const QSizeF& target);

// File data of the image in the given type; `compressionFactor` 1.0 is the best JPEG.
// Empty when the type cannot be written here (GIF, JPEG 2000) or the image is null.
QByteArray representationForFileType(const QImage& image, BitmapFileType type, double compressionFactor = 1.0);
inline QByteArray PNGRepresentation(const QImage& image) { return representationForFileType(image, PNG); }
inline QByteArray JPEGRepresentation(const QImage& image) { return representationForFileType(image, JPEG); }
inline QByteArray BMPRepresentation(const QImage& image) { return representationForFileType(image, BMP); }
inline QByteArray GIFRepresentation(const QImage& image) { return representationForFileType(image, GIF); }
inline QByteArray JPEG2000Representation(const QImage& image) { return representationForFileType(image, JPEG2000); }
// The same written with the format's own defaults (the writer's usual JPEG quality).
QByteArray rawRepresentationForFileType(const QImage& image, BitmapFileType type);
inline QByteArray JPEGRawRepresentation(const QImage& image) { return rawRepresentationForFileType(image, JPEG); }

// The picture of image file data; a null image for empty or unreadable data.
QImage createImageFromData(const QByteArray& data);
// An image of the program's own artwork by file name ("QuickTimeX_Thumb.png"): the
// resource file of that name, else the drawn picture of its base name; null when none.
QImage createImageWithFileName(const QString& fileName);

// Every operation below gives a null image (or empty data) for a null image.

// The part of the image inside `rect` (pixels, origin top left) as an image of the
// rectangle's size; what lies outside the image stays transparent. Null for an empty rect.
QImage cropImage(const QImage& image, const QRectF& rect);
// The image (stretched to the mask's size) shown where the mask is dark: black shows
// the picture, white hides it, greys let it through in part.
QImage maskImage(const QImage& image, const QImage& mask);
// The image clipped to a rectangle with elliptic corners of the given radii; a radius
// of 0 (or less) keeps square corners. Premultiplied ARGB of the image's size.
QImage makeRoundCornerImage(const QImage& image, double cornerWidth, double cornerHeight);
// The image mirrored top to bottom.
QImage rotateVerticalImage(const QImage& image);
QImage rotateVertical(const QString& path);
// The image standing on its own reflection: the picture on top, below it its lower
// part mirrored and fading out downwards, on `color` (transparent when invalid). The
// reflection is half the height of the picture read from a file, and a 2.9th of an image's.
QImage reflectedImage(const QString& path, const QColor& color = QColor());
QImage reflectedWithImage(const QImage& image, const QColor& color = QColor());
// The image of its own size faded in from nothing: only its lower `amountReflected`
// (0..1) shows, half transparent at the bottom edge and clear at the top of that band.
QImage reflectedImage(const QImage& image, double amountReflected);
// JPEG data (the writer's usual quality) of the image for `resolution` dots per inch.
// `imageSize` "-" keeps the pixel size; otherwise its leading number is the longest side
// in pixels, and only a larger image is reduced to it, the other side in proportion.
// Empty data for a resolution or size of 0 (or less) and for a null image.
QByteArray sourceImage(const QImage& image, int resolution, const QString& imageSize);

}  // namespace ZTImageExtension
