#include "utilities/ZTImageExtension.h"


#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace ZTImageExtension;

namespace {
// Each row its own colour, so flips and offsets show in the pixels.
QImage stripes(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(y * 255 / std::max(1, h - 1), 40, 255 - y * 255 / std::max(1, h - 1)));
    return img;
}

QImage filled(int w, int h, const QColor& color) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return img;
}

int alphaAt(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)); }
}  // namespace

TEST(ImageExtensionRest, RoundCornersClipOnlyWhenBothRadiiAreSet) {
    const QImage red = filled(60, 40, Qt::red);
    struct Case { double cw, ch; bool roundCorners; };
    for (const Case c : {Case{0, 0, false}, Case{0, 10, false}, Case{10, 0, false}, Case{10, 10, true}, Case{20, 8, true},
                         Case{500, 500, true}}) {
        SCOPED_TRACE(testing::Message() << c.cw << "x" << c.ch);
        const QImage out = makeRoundCornerImage(red, c.cw, c.ch);
        ASSERT_EQ(out.size(), red.size());
        EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(out.pixel(30, 20), qRgb(255, 0, 0));
        for (const QPoint corner : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 39), QPoint(59, 39)})
            EXPECT_EQ(alphaAt(out, corner.x(), corner.y()), c.roundCorners ? 0 : 255) << corner.x() << "," << corner.y();
    }
}

TEST(ImageExtensionRest, CropMirrorAndMaskTakeTheRightPixels) {
    // Left half green, right half blue.
    QImage halves = filled(40, 20, Qt::green);
    QPainter(&halves).fillRect(20, 0, 20, 20, Qt::blue);

    const QImage right = cropImage(halves, QRectF(20, 0, 20, 20));
    ASSERT_EQ(right.size(), QSize(20, 20));
    EXPECT_EQ(right.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(right.pixel(19, 19), qRgb(0, 0, 255));
    // A rectangle reaching past the image keeps its size; the part outside is clear.
    const QImage past = cropImage(halves, QRectF(30, 10, 20, 20));
    ASSERT_EQ(past.size(), QSize(20, 20));
    EXPECT_EQ(past.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(alphaAt(past, 15, 15), 0);
    EXPECT_TRUE(cropImage(halves, QRectF(5, 5, 0, 10)).isNull());

    const QImage rows = stripes(8, 12);
    const QImage flipped = rotateVerticalImage(rows);
    ASSERT_EQ(flipped.size(), rows.size());
    for (int y = 0; y < rows.height(); ++y) EXPECT_EQ(flipped.pixel(3, y), rows.pixel(3, rows.height() - 1 - y)) << y;
    QTemporaryDir dir;
    const QString file = dir.filePath("rows.png");
    ASSERT_TRUE(rows.save(file));
    EXPECT_EQ(rotateVertical(file).convertToFormat(QImage::Format_RGB32), flipped.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(rotateVertical(dir.filePath("missing.png")).isNull());

    // Black shows the picture, white hides it; the result has the mask's size.
    QImage mask = filled(10, 10, Qt::black);
    QPainter(&mask).fillRect(5, 0, 5, 10, Qt::white);
    const QImage masked = maskImage(filled(20, 20, Qt::red), mask);
    ASSERT_EQ(masked.size(), QSize(10, 10));
    EXPECT_EQ(masked.pixel(1, 5), qRgb(255, 0, 0));
    EXPECT_EQ(alphaAt(masked, 8, 5), 0);
}

TEST(ImageExtensionRest, ReflectionsFadeTheMirroredLowerPartOut) {
    const QImage rows = stripes(10, 30);
    const QImage bottom = filled(10, 1, QColor::fromRgb(rows.pixel(0, 29)));

    // The image form: a reflection of a 2.9th of the height, on the given colour.
    const QImage onWhite = reflectedWithImage(rows, Qt::white);
    ASSERT_EQ(onWhite.size(), QSize(10, 30 + 10));
    EXPECT_EQ(onWhite.copy(0, 0, 10, 30).convertToFormat(QImage::Format_RGB32), rows.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(onWhite.pixel(4, 39), qRgb(255, 255, 255));  // the lowest row is not drawn
    // The row under the picture mirrors its last row, faintly (9 % over white).
    const QColor under = onWhite.pixelColor(4, 30), last = rows.pixelColor(4, 29);
    EXPECT_NEAR(under.red(), 255 + (last.red() - 255) * 0.09, 2);
    EXPECT_NEAR(under.blue(), 255 + (last.blue() - 255) * 0.09, 2);
    EXPECT_LT(under.green(), 255);

    // The file form reflects half the height; without a colour the background is clear.
    QTemporaryDir dir;
    const QString file = dir.filePath("rows.png");
    ASSERT_TRUE(rows.save(file));
    const QImage fromFile = reflectedImage(file);
    ASSERT_EQ(fromFile.size(), QSize(10, 45));
    EXPECT_EQ(alphaAt(fromFile, 4, 44), 0);
    EXPECT_NEAR(alphaAt(fromFile, 4, 30), 255 * 0.14, 2);
    EXPECT_TRUE(reflectedImage(dir.filePath("missing.png")).isNull());

    // The amount form: only the lower band shows, half transparent at the bottom.
    const QImage band = reflectedImage(filled(10, 40, Qt::red), 0.5);
    ASSERT_EQ(band.size(), QSize(10, 40));
    EXPECT_EQ(alphaAt(band, 5, 5), 0);
    EXPECT_EQ(alphaAt(band, 5, 19), 0);
    EXPECT_NEAR(alphaAt(band, 5, 39), 128, 6);
    EXPECT_GT(alphaAt(band, 5, 39), alphaAt(band, 5, 30));
    EXPECT_GT(qRed(band.pixel(5, 39)), 0);
    EXPECT_EQ(qBlue(band.pixel(5, 39)), 0);
    EXPECT_EQ(alphaAt(reflectedImage(filled(10, 40, Qt::red), 0.0), 5, 39), 0);
}

TEST(ImageExtensionRest, SourceImageGivesJpegReducedToTheLongestSide) {
    const QImage landscape = stripes(400, 200), portrait = stripes(200, 400);
    struct Case { const QImage* image; int resolution; const char* size; QSize expected; };
    const Case cases[] = {
        {&landscape, 72, "-", {400, 200}},    {&landscape, 72, "100", {100, 50}},  {&landscape, 300, "100 px", {100, 50}},
        {&landscape, 72, "1000", {400, 200}}, {&portrait, 72, "100", {50, 100}},   {&landscape, 72, "399", {399, 199}},
        {&landscape, 0, "-", {}},             {&landscape, -72, "100", {}},        {&landscape, 72, "0", {}},
        {&landscape, 72, "", {}},             {&landscape, 72, "abc", {}},         {&landscape, 72, "-5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.resolution << " dpi, size '" << c.size << "'");
        const QByteArray data = sourceImage(*c.image, c.resolution, QString::fromLatin1(c.size));
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(data.isEmpty());
            continue;
        }
        ASSERT_TRUE(data.startsWith("\xFF\xD8")) << "not JPEG data";
        const QImage decoded = createImageFromData(data);
        EXPECT_EQ(decoded.size(), c.expected);
    }
    // A very flat image keeps at least one pixel on its short side.
    EXPECT_EQ(createImageFromData(sourceImage(stripes(1000, 2), 72, "10")).size(), QSize(10, 1));
    // The resolution is stored with the picture.
    const QImage fine = createImageFromData(sourceImage(landscape, 300, "-"));
    EXPECT_NEAR(fine.dotsPerMeterX() * 0.0254, 300, 1);
}

TEST(ImageExtensionRest, RawDataAndEmptyInputs) {
    // The raw JPEG uses the writer's usual quality, below the best one the plain form writes.
    const QImage picture = stripes(120, 120);
    const QByteArray raw = JPEGRawRepresentation(picture), best = JPEGRepresentation(picture);
    ASSERT_FALSE(raw.isEmpty());
    EXPECT_LT(raw.size(), best.size());
    EXPECT_EQ(createImageFromData(raw).size(), picture.size());
    EXPECT_EQ(createImageFromData(rawRepresentationForFileType(picture, PNG)).convertToFormat(QImage::Format_RGB32),
              picture.convertToFormat(QImage::Format_RGB32));
    // GIF and JPEG 2000 are written only where this system's image plug-ins can.
    const auto formats = QImageWriter::supportedImageFormats();
    EXPECT_EQ(GIFRepresentation(picture).isEmpty(), !formats.contains("gif"));
    EXPECT_EQ(JPEG2000Representation(picture).isEmpty(), !formats.contains("jp2"));

    // Nothing to work on is a failure everywhere, never a picture or file data.
    const QImage none;
    const std::function<QByteArray()> data[] = {
        [&] { return JPEGRawRepresentation(none); },          [&] { return rawRepresentationForFileType(none, PNG); },
        [&] { return PNGRepresentation(none); },              [&] { return sourceImage(none, 72, "-"); },
        [&] { return sourceImage(none, 72, "100"); },
    };
    for (const auto& f : data) EXPECT_TRUE(f().isEmpty());
    const std::function<QImage()> images[] = {
        [&] { return createImageFromData(QByteArray()); },   [&] { return createImageFromData("not a picture"); },
        [&] { return cropImage(none, QRectF(0, 0, 4, 4)); }, [&] { return maskImage(none, picture); },
        [&] { return maskImage(picture, none); },            [&] { return makeRoundCornerImage(none, 4, 4); },
        [&] { return rotateVerticalImage(none); },           [&] { return rotateVertical(QString()); },
        [&] { return reflectedWithImage(none, Qt::white); }, [&] { return reflectedImage(QString(), Qt::white); },
        [&] { return reflectedImage(none, 0.5); },           [&] { return createImageWithFileName(QString()); },
        [&] { return createImageWithFileName("no_such_picture_anywhere.png"); },
    };
    for (size_t i = 0; i < std::size(images); ++i) EXPECT_TRUE(images[i]().isNull()) << i;

    // The program's own artwork by file name.
    const QImage thumb = createImageWithFileName("QuickTimeX_Thumb.png");
    ASSERT_FALSE(thumb.isNull());
    EXPECT_GT(thumb.width(), 16);
}
