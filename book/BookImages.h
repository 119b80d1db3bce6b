#pragma once
// Pictures of a book: loading with a size check before decoding, and the fitting
// every picture of an exported book gets.

#include <QImage>
#include <QSize>
#include <QString>

namespace BookImages {

// Pictures larger than this (in pixels) are refused instead of being decoded.
constexpr qint64 kMaxPixels = qint64(12000) * 12000;

// The picture at `path`; a null image when it cannot be read or is too large
// (`error` says which).
QImage load(const QString& path, QString* error = nullptr);

// At most 761 x 1000, aspect kept, rounded down but never below 1 x 1.
QSize fittedSize(const QSize& size);

}  // namespace BookImages
