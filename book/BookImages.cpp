/*
 * Loads book pictures after checking their reported size, and computes the size exported pictures
 * are fitted to.
 */
#include "book/BookImages.h"

#include "platform/SafeImageReader.h"

#include <algorithm>
#include <cmath>

namespace BookImages {

QImage load(const QString& path, QString* error) {
    // Only a regular file, opened without waiting (never a pipe or a device).
    SafeImageReader reader(path);
    // The size comes from the image header before any decoding; an unknown size skips the check
    // and leaves the outcome to read().
    const QSize size = reader.size();
    // Multiplied as qint64 so large dimensions cannot overflow int before the comparison.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) {
        if (error)
            *error = QStringLiteral("The picture %1 is too large (%2 x %3).")
                         .arg(path, QString::number(size.width()), QString::number(size.height()));
        return QImage();
    }
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = QStringLiteral("The picture %1 could not be read: %2").arg(path, reader.errorString());
    return image;
}

QSize fittedSize(const QSize& size) {
    // A zero or negative size gives 1 x 1 instead of dividing by zero.
    if (size.width() <= 0 || size.height() <= 0)
        return QSize(1, 1);
    // The scale stays at most 1, so small pictures are not enlarged; 1522 x 1000 gives 0.5 and
    // fits to 761 x 500.
    const double scale = std::min({1.0, 761.0 / size.width(), 1000.0 / size.height()});
    return QSize(std::max(1, int(std::floor(size.width() * scale))), std::max(1, int(std::floor(size.height() * scale))));
}

}  // namespace BookImages
