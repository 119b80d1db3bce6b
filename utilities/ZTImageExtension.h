#pragma once
// Thumbnails of files, proportional scaling into a box (with an optional photo frame,
// drop shadow and sheen) and image file data, for every window that shows posters.
// Sizes and rectangles are in points (one point = one pixel here); rectangles named in
// the comments below are measured from the bottom-left corner, as the drawing rules
// were worked out that way, and are converted once when drawn.
#include "MediaTime.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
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

}  // namespace ZTImageExtension
