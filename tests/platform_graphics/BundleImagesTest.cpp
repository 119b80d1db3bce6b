/*
 * Tests the image catalogue and the bundled resource files. Every name BundleImages lists must
 * resolve through NamedImage to a drawn, non-empty image without printing to standard error. Sizes
 * come from numbers in the name or, failing that, from the kind of image. Files in an added search
 * folder override drawn images until the folder is removed. BundleResources copies files into the
 * XDG cache folder and rewrites a damaged copy. It returns an empty path for a wrong type, an
 * unknown name or a name containing "..".
 */
#include "platform/graphics/BundleImages.h"
#include "platform/graphics/BundleResources.h"
#include "platform/graphics/NamedImage.h"
#include "tests/platform_graphics/PixelProbe.h"

#include <QFile>
#include <QTemporaryDir>

#include <utility>

#include <gtest/gtest.h>

namespace {
// Whether any pixel of the image is not fully transparent.
bool drawsSomething(const QImage& img) {
    // Stops at the first pixel with any alpha; an image with no pixels gives false.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).alpha() > 0) return true;
    return false;
}
}

TEST(BundleImages, EveryNameResolvesAndDrawsAtItsNaturalSize) {
    const QStringList& names = BundleImages::names();
    // Rejects a catalogue of 500 names or fewer before the long loop runs.
    ASSERT_GT(names.size(), 500);
    // Standard error is captured across the whole loop, so any output from any lookup fails the
    // final check.
    testing::internal::CaptureStderr();
    for (const QString& name : names) {
        const Image img = NamedImage::image(name);
        ASSERT_FALSE(img.isNull()) << qPrintable(name);
        EXPECT_FALSE(img.size().isEmpty()) << qPrintable(name);
        EXPECT_TRUE(drawsSomething(img.toImage())) << qPrintable(name);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string()) << "no image reported missing";
}

TEST(BundleImages, SizesComeFromTheNameOrTheKindOfImage) {
    struct Case {
        const char* name;
        qreal w, h;
    };
    // Leading width and height may be joined by "x", "_" or "-". A single number after "blk", with
    // or without "_", or at the end of a stepper name, gives a square.
    const Case cases[] = {
        {"12x25_btn_left", 12, 25},   {"1x25_btn_middle_press", 1, 25}, {"18x18_smartFolder", 18, 18},
        {"1_14_sld_bg_hud", 1, 14},   {"30-25_adjust_p", 30, 25},       {"4_9_sld_left", 4, 9},
        {"1-21_hud_middle_p", 1, 21}, {"blk21_play", 21, 21},           {"blk_25_repeat_p", 25, 25},
        {"stp_click_r16", 16, 16},    {"42x25_HUD_CCS", 42, 25},        {"40_22_hud_selected_clicked", 40, 22},
        // Without a size in the name: the size of the kind of image.
        {"no_poster", 70, 70},        {"no_cover", 445, 700},           {"calendar_hud_6", 154, 138},
        {"RedDot", 12, 12},           {"scroll_vt_middle", 15, 1},      {"scroll_hr_left", 7, 15},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(NamedImage::image(QLatin1String(k.name)).size(), QSizeF(k.w, k.h));
    }
    // A name with no numbers gives an empty size from sizeFromName.
    EXPECT_TRUE(BundleImages::sizeFromName(QStringLiteral("play")).isEmpty());
    EXPECT_TRUE(BundleImages::image(QStringLiteral("not_in_the_catalogue")).isNull());
}

TEST(BundleImages, FileNamesFindTheirImageAndFilesReplaceTheDrawnOnes) {
    // Asked for by file name, as texture loaders do.
    for (const char* name : {"book_bg.tiff", "blk_metal_background.tif", "bg3.png", "body_l_7.png"})
        EXPECT_FALSE(NamedImage::image(QLatin1String(name)).isNull()) << name;

    // A file of the same name wins over the drawn image.
    QTemporaryDir dir;
    // A 5x7 solid blue file named like the drawn 12x12 "rating_star" replaces it while the folder
    // is searched.
    QImage solid(5, 7, QImage::Format_ARGB32);
    solid.fill(QColor(0, 0, 255));
    ASSERT_TRUE(solid.save(dir.path() + QStringLiteral("/rating_star.png")));
    NamedImage::addSearchFolder(dir.path());
    const Image star = NamedImage::image(QStringLiteral("rating_star"));
    EXPECT_EQ(star.size(), QSizeF(5, 7));
    // The tolerance is zero, so the pixel must be the file's exact blue.
    EXPECT_TRUE(colorNear(star.toImage(), 2, 3, QColor(0, 0, 255), 0));
    NamedImage::removeSearchFolder(dir.path());
    // After the folder is removed the drawn image, at 12x12, comes back, so the override is not
    // kept.
    EXPECT_EQ(NamedImage::image(QStringLiteral("rating_star")).size(), QSizeF(12, 12));
}

TEST(BundleImages, LooksFollowTheName) {
    // A colour label is its colour; the pressed slice is darker than the normal one.
    const QImage red = NamedImage::image(QStringLiteral("RedDot")).toImage(QSize(24, 24));
    const QColor c = red.pixelColor(12, 12);
    EXPECT_GT(c.red(), 180);
    EXPECT_LT(c.green(), 100);
    const QImage normal = NamedImage::image(QStringLiteral("gr_small_left")).toImage();
    const QImage pressed = NamedImage::image(QStringLiteral("gr_small_left_p")).toImage();
    EXPECT_LT(pressed.pixelColor(3, 11).lightness(), normal.pixelColor(3, 11).lightness());
    // Steppers show which way they step: the lowering one points left, the raising one right.
    for (const char* name : {"stp_normal16", "stp_click16", "stp_over16"}) {
        const QImage lower = NamedImage::image(QString::fromLatin1(name)).toImage();
        // This turns "stp_normal16" into "stp_normal_r16", the raising counterpart.
        const QImage raise = NamedImage::image(QString::fromLatin1(name).replace(QStringLiteral("16"), QStringLiteral("_r16"))).toImage();
        EXPECT_NE(lower, raise) << name;
        // The raising stepper must be the lowering one flipped left to right.
        EXPECT_EQ(lower, raise.mirrored(true, false)) << name;
        // The arrow stands out from the button's ground.
        EXPECT_NE(lower.pixelColor(8, 8), lower.pixelColor(1, 8)) << name;
    }
    // A checked box differs from an empty one.
    EXPECT_NE(NamedImage::image(QStringLiteral("CheckBox_1N")).toImage(), NamedImage::image(QStringLiteral("CheckBox_0N")).toImage());
}

TEST(BundleResources, FilesAreFoundByNameAndTypeAsRealFiles) {
    QTemporaryDir cache;
    // Pointing the cache at a temporary folder makes the copied files land where the check below
    // can see them and be deleted with the folder.
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    const QString page = BundleResources::pathForResource(QStringLiteral("page_d_template"), QStringLiteral("jpg"));
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.startsWith(cache.path())) << qPrintable(page);
    EXPECT_TRUE(page.endsWith(QStringLiteral("page_d_template.jpg")));
    const QImage img(page);
    ASSERT_FALSE(img.isNull());
    // The centre of the page template must be white, within a tolerance of 4.
    EXPECT_TRUE(colorNear(img, img.width() / 2, img.height() / 2, QColor(255, 255, 255), 4));

    // A damaged copy is replaced by the program's own file.
    {
        // Overwriting the copy with a few text bytes makes it an unreadable image; the scope
        // closes the file before the next lookup.
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("broken");
    }
    // The same path comes back and now loads again, so the bad copy was rewritten in place.
    EXPECT_EQ(BundleResources::pathForResource(QStringLiteral("page_d_template"), QStringLiteral("jpg")), page);
    EXPECT_FALSE(QImage(page).isNull());

    // A known name with the wrong type, an unknown name and a relative path with ".." all give an
    // empty path.
    for (const auto& [name, type] : {std::pair{"page_d_template", "png"}, {"no_such_file", "jpg"}, {"../images/x", "svg"}})
        EXPECT_TRUE(BundleResources::pathForResource(QLatin1String(name), QLatin1String(type)).isEmpty()) << name << "." << type;
    // Unset so later tests do not write into the deleted temporary folder.
    qunsetenv("XDG_CACHE_HOME");
}
