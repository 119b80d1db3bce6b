/*
 * Checks the catalogue of named images, which is process-wide state shared by these tests. A
 * lookup that misses gives a null Image, is written to stderr once, and is kept in a list of
 * missing names until that list is cleared. Built-in names that begin with "WxH_" give pictures of
 * that size. Vector pictures and registered recipes are redrawn at whatever size is asked for, and
 * a search folder is consulted before the built-in images.
 */
#include "platform/graphics/Canvas.h"
#include "platform/graphics/NamedImage.h"
#include "tests/platform_graphics/PixelProbe.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Writes name.png into the folder in a single colour, so that a lookup served from that folder can
// be recognised by any one of its pixels.
void writeSolid(const QString& folder, const QString& name, int w, int h, const QColor& color) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}
}

TEST(NamedImage, MissingImageDrawsNothingAndIsReportedOnce) {
    // Empties the cache so that the first lookup below really misses and its report appears in the
    // captured output.
    NamedImage::clearCache();
    testing::internal::CaptureStderr();
    const Image first = NamedImage::image(QStringLiteral("no_such_image_here"));
    const Image second = NamedImage::image(QStringLiteral("no_such_image_here"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    const QString text = QString::fromStdString(err);
    // The second lookup of the same name adds no second report, so the name occurs exactly once in
    // stderr.
    EXPECT_EQ(text.count(QStringLiteral("no_such_image_here")), 1) << err;
    // The miss is remembered for the tests that open every window; a name the catalogue
    // draws is no miss, and an unknown one gets no invented picture.
    EXPECT_FALSE(NamedImage::image(QStringLiteral("26x15_grid_n")).isNull());
    EXPECT_TRUE(NamedImage::image(QStringLiteral("26x15_grid_unknown")).isNull());
    // "no_such_image_here" was missed first but is listed second, so the list is in name order;
    // "26x15_grid_n", which the catalogue draws, is not in it.
    EXPECT_EQ(NamedImage::missingNames(), (QStringList{"26x15_grid_unknown", "no_such_image_here"}));
    NamedImage::clearMissingNames();
    EXPECT_TRUE(NamedImage::missingNames().isEmpty());
    // A name that missed before the clear is listed again when it is looked up after the clear.
    EXPECT_TRUE(NamedImage::image(QStringLiteral("no_such_image_here")).isNull());
    EXPECT_EQ(NamedImage::missingNames(), QStringList{QStringLiteral("no_such_image_here")});
    NamedImage::clearMissingNames();

    // Drawing the null image, both into a rectangle and at a point, must leave the clear target
    // unchanged, with zero tolerance at its centre pixel.
    QImage out = transparentImage(10, 10);
    QPainter p(&out);
    Canvas c(p, QSizeF(10, 10), false);
    c.drawImage(first, QRectF(0, 0, 10, 10));
    c.drawImage(first, QPointF(0, 0));
    p.end();
    EXPECT_TRUE(colorNear(out, 5, 5, QColor(0, 0, 0, 0), 0));
}

TEST(NamedImage, BuiltInImagesKeepTheSizesTheirNamesGive) {
    const QStringList names = NamedImage::builtInNames();
    for (const char* slice : {"12x25_btn_left", "12x25_btn_left_press", "12x25_btn_left_rollover", "12x25_btn_right",
                              "12x25_btn_right_press", "12x25_btn_right_rollover", "1x25_btn_middle",
                              "1x25_btn_middle_press", "1x25_btn_middle_rollover"})
        EXPECT_TRUE(names.contains(QLatin1String(slice))) << slice;

    // "12x25_..." is 12 wide and 25 high, and so on for every sized name.
    static const QRegularExpression sized(QStringLiteral("^(\\d+)x(\\d+)_"));
    // Every built-in name must load; names without a "WxH_" prefix are not checked for size.
    for (const QString& name : names) {
        const Image img = NamedImage::image(name);
        ASSERT_FALSE(img.isNull()) << qPrintable(name);
        const auto m = sized.match(name);
        if (!m.hasMatch()) continue;
        // For example, "1x25_btn_middle" must measure 1 x 25 and "12x25_btn_left" 12 x 25.
        EXPECT_EQ(img.size(), QSizeF(m.captured(1).toInt(), m.captured(2).toInt())) << qPrintable(name);
    }
}

TEST(NamedImage, VectorImagesStretchEvenlyAndRecipesDrawInCode) {
    // The 1-point middle slice stretched to 60 points: every column alike.
    const Image middle = NamedImage::image(QStringLiteral("1x25_btn_middle"));
    // Columns 0 and 59 are each compared with column 30 at three heights, within 2 levels. An
    // alpha above 200 shows that the stretched slice is drawn there and is not blank.
    const QImage wide = middle.toImage(QSize(60, 25));
    for (int y : {5, 12, 20}) {
        EXPECT_TRUE(colorNear(wide, 0, y, wide.pixelColor(30, y), 2)) << y;
        EXPECT_TRUE(colorNear(wide, 59, y, wide.pixelColor(30, y), 2)) << y;
        EXPECT_GT(wide.pixelColor(30, y).alpha(), 200) << y;
    }

    // Registering the recipe adds its name to builtInNames. Its 8 x 8 natural size does not limit
    // drawing: at 32 x 32, corner pixels 0,0 and 31,31 are exactly the fill colour.
    NamedImage::registerRecipe(QStringLiteral("test_green_square"), QSizeF(8, 8),
                               [](QPainter& p, const QRectF& r) { p.fillRect(r, QColor(0, 200, 0)); });
    const Image recipe = NamedImage::image(QStringLiteral("test_green_square"));
    ASSERT_FALSE(recipe.isNull());
    EXPECT_EQ(recipe.size(), QSizeF(8, 8));
    EXPECT_TRUE(NamedImage::builtInNames().contains(QStringLiteral("test_green_square")));
    const QImage big = recipe.toImage(QSize(32, 32));
    EXPECT_TRUE(colorNear(big, 0, 0, QColor(0, 200, 0), 0));
    EXPECT_TRUE(colorNear(big, 31, 31, QColor(0, 200, 0), 0));
    // A new natural size, the same picture.
    EXPECT_EQ(recipe.withSize(QSizeF(3, 4)).size(), QSizeF(3, 4));
    EXPECT_EQ(recipe.withSize(QSizeF(3, 4)).name(), QStringLiteral("test_green_square"));
}

TEST(NamedImage, SearchFoldersComeBeforeBuiltInImages) {
    QTemporaryDir dir;
    // The folder's copy of a built-in name is the flat colour (10, 20, 30); pixel 6,12 lies inside
    // its 12 x 25 area.
    writeSolid(dir.path(), QStringLiteral("12x25_btn_left"), 12, 25, QColor(10, 20, 30));
    writeSolid(dir.path(), QStringLiteral("only_in_folder"), 3, 2, QColor(200, 100, 0));
    NamedImage::addSearchFolder(dir.path());
    const Image left = NamedImage::image(QStringLiteral("12x25_btn_left"));
    EXPECT_TRUE(colorNear(left.toImage(), 6, 12, QColor(10, 20, 30), 0));
    EXPECT_EQ(NamedImage::image(QStringLiteral("only_in_folder")).size(), QSizeF(3, 2));

    // Once the folder is removed, the built-in picture is served again with other pixels, and the
    // folder-only name misses; its stderr report is captured and discarded.
    NamedImage::removeSearchFolder(dir.path());
    const QImage builtIn = NamedImage::image(QStringLiteral("12x25_btn_left")).toImage();
    EXPECT_FALSE(colorNear(builtIn, 6, 12, QColor(10, 20, 30), 0));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(NamedImage::image(QStringLiteral("only_in_folder")).isNull());
    testing::internal::GetCapturedStderr();
}
