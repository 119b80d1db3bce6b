#include "tests/support/MovieFixtures.h"
#include "utilities/ZTImageExtension.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ZTImageExtension;

namespace {
QImage solid(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}
// Whether the pixel is (almost) the colour.
bool is(const QImage& img, int x, int y, QColor c) {
    const QColor p = img.pixelColor(x, y);
    return std::abs(p.red() - c.red()) < 8 && std::abs(p.green() - c.green()) < 8 && std::abs(p.blue() - c.blue()) < 8 &&
           std::abs(p.alpha() - c.alpha()) < 8;
}
}  // namespace

TEST(ImageExtension, AspectFitPlacesThePicture) {
    const QImage wide = solid(200, 100, Qt::red);
    // 200 x 100 into 100 x 100: 100 x 50, centred vertically.
    const QImage fit = imageByScalingProportionallyToSize(wide, QSizeF(100, 100));
    ASSERT_EQ(fit.size(), QSize(100, 100));
    EXPECT_TRUE(is(fit, 50, 26, Qt::red));
    EXPECT_TRUE(is(fit, 50, 73, Qt::red));
    EXPECT_EQ(qAlpha(fit.pixel(50, 23)), 0);
    EXPECT_EQ(qAlpha(fit.pixel(50, 76)), 0);
    // With a shadow the fit box is 92 x 92: 92 x 46 at x 0, 27 from the bottom
    // (and, being centred, from the top).
    const QImage shadowed = imageByScalingProportionallyToSize(wide, QSizeF(100, 100), false, false, true, false);
    EXPECT_TRUE(is(shadowed, 1, 28, Qt::red));
    EXPECT_TRUE(is(shadowed, 90, 71, Qt::red));
    EXPECT_FALSE(is(shadowed, 93, 50, Qt::red));
    EXPECT_GT(qAlpha(shadowed.pixel(94, 50)), 0);  // the shadow to the right
    EXPECT_EQ(qAlpha(shadowed.pixel(50, 2)), 0);
    // The same size: drawn unchanged.
    EXPECT_EQ(imageByScalingProportionallyToSize(wide, QSizeF(200, 100)), wide);
    EXPECT_TRUE(imageByScalingProportionallyToSize(QImage(), QSizeF(10, 10)).isNull());
    EXPECT_EQ(proportionalSizeForTargetSize(QSizeF(200, 100), QSizeF(100, 100)), QSizeF(100, 50));
    // A border colour frames the picture, not the whole target.
    const QImage framed = imageByScalingProportionallyToSize(wide, QSizeF(100, 100), QColor(Qt::blue));
    EXPECT_TRUE(is(framed, 50, 25, Qt::blue));
    EXPECT_TRUE(is(framed, 50, 50, Qt::red));
    // The photo frame is white inside the grey edge.
    const QImage photo = imageByScalingProportionallyToSize(solid(100, 100, Qt::red), QSizeF(100, 100), true, true, false, false);
    EXPECT_TRUE(is(photo, 3, 50, Qt::white));
    EXPECT_TRUE(is(photo, 50, 50, Qt::red));
}

TEST(ImageExtension, ThumbnailsOfFiles) {
    QTemporaryDir dir;
    // No path: the fallback picture, never nothing.
    EXPECT_FALSE(imageByQuickLookWithPath(QString(), QSizeF(64, 64), true).isNull());
    // A movie: its poster frame, fitted.
    const QImage movie = imageByQuickLookWithPath(MovieFixtures::hdMovie(), QSizeF(160, 160), false);
    EXPECT_EQ(movie.size(), QSize(160, 90));
    EXPECT_EQ(movieThumbnail(MovieFixtures::movMovie(), QSizeF()).size(), QSize(320, 240));
    EXPECT_TRUE(movieThumbnail(MovieFixtures::audioOnly(), QSizeF()).isNull());
    // An image file: its picture.
    const QString png = dir.filePath(QStringLiteral("p.png"));
    solid(40, 20, Qt::green).save(png);
    EXPECT_EQ(imageByQuickLookWithPath(png, QSizeF(20, 20), false).size(), QSize(20, 10));
    // Anything else: an icon or the fallback; the movie form always the fallback.
    const QString text = dir.filePath(QStringLiteral("t.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("words");
    f.close();
    EXPECT_FALSE(imageByQuickLookWithPath(text, QSizeF(32, 32), true).isNull());
    EXPECT_EQ(movieImageByQuickLookWithPath(text, QSizeF(32, 32)), fallbackImage());
    EXPECT_EQ(posterTime(MediaTime{6000, 600}), (MediaTime{600, 600}));
}

TEST(ImageExtension, FileRepresentations) {
    const QImage img = solid(8, 8, QColor(10, 200, 30));
    QImage back;
    ASSERT_TRUE(back.loadFromData(JPEGRepresentation(img), "JPEG"));
    EXPECT_TRUE(is(back, 4, 4, QColor(10, 200, 30)));
    ASSERT_TRUE(back.loadFromData(PNGRepresentation(img), "PNG"));
    EXPECT_EQ(back.convertToFormat(img.format()), img);
    EXPECT_TRUE(back.loadFromData(BMPRepresentation(img), "BMP"));
    // Lower quality, smaller file.
    const QImage noisy = MovieFixtures::hdMovie().isEmpty() ? img : movieThumbnail(MovieFixtures::hdMovie(), QSizeF());
    EXPECT_LT(representationForFileType(noisy, JPEG, 0.5).size(), representationForFileType(noisy, JPEG, 1.0).size());
    EXPECT_TRUE(representationForFileType(QImage(), PNG).isEmpty());
}
