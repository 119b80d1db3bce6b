/*
 * Tests ZTColorProfile on ICC files made from Qt's QColorSpace output, some with their class and
 * space fields rewritten by withHeader. It covers loading by path (very long, missing,
 * non-profile, truncated and empty paths), equality, the bounds of the soft-proof texture, the
 * default space given to untagged images through the DefaultRGBProfile user default, and listing
 * installed profiles by space. Tests that read user defaults or XDG folders run while a TempHome
 * is alive.
 */
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTColorProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {
// Writes big-endian 32-bit values at byte offsets 12 and 16, the ICC header's device class and
// data colour space fields. The array is taken by value, so the caller's copy is untouched, and it
// must be at least 20 bytes long.
QByteArray withHeader(QByteArray icc, quint32 cls, quint32 space) {
    qToBigEndian(cls, reinterpret_cast<uchar*>(icc.data() + 12));
    qToBigEndian(space, reinterpret_cast<uchar*>(icc.data() + 16));
    return icc;
}

// Parent folders are created first. An ASSERT failing inside this void helper returns only from
// the helper, and the test goes on.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A 4x4 RGB32 image with no colour space set, that is, untagged.
QImage solid(const QColor& c) {
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(c);
    return img;
}
}

TEST(ColorProfile, ReadsProfilesByPathWhateverTheirLength) {
    QTemporaryDir dir;
    // A folder name long enough that the whole path passes 255 bytes.
    const QString deep = dir.path() + QLatin1Char('/') + QString(120, QLatin1Char('a')) + QLatin1Char('/') +
                         QString(120, QLatin1Char('b'));
    const QString path = deep + QStringLiteral("/Adobe.icc");
    // Guards the test's own premise: the two 120-character folder names alone push the UTF-8 path
    // past 255 bytes.
    ASSERT_GT(path.toUtf8().size(), 255);
    write(path, QColorSpace(QColorSpace::AdobeRgb).iccProfile());
    const auto p = ZTColorProfile::profileWithPath(path);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->path(), path);
    EXPECT_EQ(p->spaceType(), ZTColorProfile::kSpaceRGB);
    EXPECT_EQ(p->classType(), ZTColorProfile::kClassDisplay);
    EXPECT_TRUE(p->colorspace().isValid());
    EXPECT_EQ(p->colorspace(), QColorSpace(QColorSpace::AdobeRgb));
    EXPECT_LE(p->description().size(), 36);

    // Bad input: missing, not a profile, truncated.
    EXPECT_FALSE(ZTColorProfile::profileWithPath(dir.filePath("missing.icc")));
    write(dir.filePath("text.icc"), "this is not a colour profile at all, just some text that is long enough......");
    EXPECT_FALSE(ZTColorProfile::profileWithPath(dir.filePath("text.icc")));
    // Sixty bytes is shorter than the 128-byte ICC header, so the truncated file must be rejected.
    write(dir.filePath("short.icc"), QColorSpace(QColorSpace::SRgb).iccProfile().left(60));
    EXPECT_FALSE(ZTColorProfile::profileWithPath(dir.filePath("short.icc")));
    // No path: a profile without location and without colour space.
    const auto none = ZTColorProfile::profileWithPath(QString());
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->colorspace().isValid());
}

TEST(ColorProfile, Equality) {
    QTemporaryDir dir;
    write(dir.filePath("a.icc"), QColorSpace(QColorSpace::SRgb).iccProfile());
    const auto a1 = ZTColorProfile::profileWithPath(dir.filePath("a.icc"));
    const auto a2 = ZTColorProfile::profileWithPath(dir.filePath("a.icc"));
    EXPECT_TRUE(a1->isEqual(*a2));
    // Two path-less profiles are different profiles, each equal to itself only.
    const auto n1 = ZTColorProfile::profileWithPath(QString()), n2 = ZTColorProfile::profileWithPath(QString());
    EXPECT_FALSE(n1->isEqual(*n2));
    EXPECT_TRUE(n1->isEqual(*n1));
    EXPECT_FALSE(n1->isEqual(*a1));
    const auto linear = ZTColorProfile::profileWithLinearRGB();
    ASSERT_TRUE(linear);
    EXPECT_TRUE(linear->colorspace().isValid());
    EXPECT_EQ(linear->colorspace().transferFunction(), QColorSpace::TransferFunction::Linear);
    ASSERT_TRUE(ZTColorProfile::profileWithGenericRGB());
}

TEST(ColorProfile, SoftProofTextureIsBounded) {
    const auto srgb = ZTColorProfile::profileWithGenericRGB();
    // A grid size of 4 gives 4*4*4 entries of 4 floats, 256 values. Index 4*3+0 is the first
    // channel of the fourth entry.
    const std::vector<float> t = srgb->dataForCISoftproofTextureWithGridSize(4);
    ASSERT_EQ(t.size(), 4u * 4 * 4 * 4);
    EXPECT_NEAR(t[4 * 3 + 0], 1.0f, 0.01f);  // the last red step stays red
    EXPECT_EQ(srgb->dataForCISoftproofTextureWithGridSize(0).size(), 0u);
    // 0x80000000 is capped at kMaxGridSize per axis instead of being used as given. The expected
    // count is multiplied in size_t so the product cannot overflow int.
    const size_t huge = srgb->dataForCISoftproofTextureWithGridSize(0x80000000u).size();
    EXPECT_EQ(huge, size_t(ZTColorProfile::kMaxGridSize) * ZTColorProfile::kMaxGridSize * ZTColorProfile::kMaxGridSize * 4);
    // A profile without a colour space yields an empty texture.
    EXPECT_TRUE(ZTColorProfile::profileWithPath(QString())->dataForCISoftproofTextureWithGridSize(8).empty());
}

TEST(ColorProfile, DefaultSpaceForUntaggedImages) {
    TempHome home;
    const QImage untagged = solid(QColor(200, 60, 60));
    // No defaults: every image comes back as it is.
    EXPECT_FALSE(CGImageCreateCopyWithDefaultSpace(untagged).colorSpace().isValid());
    write(home.file("Adobe.icc"), QColorSpace(QColorSpace::AdobeRgb).iccProfile());
    UserDefaults::standard().setString(QStringLiteral("DefaultRGBProfile"), home.file("Adobe.icc"));
    EXPECT_EQ(CGImageCreateCopyWithDefaultSpace(untagged).colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
    // A tagged image keeps its own; grey images pass unchanged; so does a null image.
    QImage tagged = untagged;
    tagged.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(CGImageCreateCopyWithDefaultSpace(tagged).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    // A greyscale image is not given the RGB default.
    EXPECT_FALSE(CGImageCreateCopyWithDefaultSpace(untagged.convertToFormat(QImage::Format_Grayscale8)).colorSpace().isValid());
    EXPECT_TRUE(CGImageCreateCopyWithDefaultSpace(QImage()).isNull());
    // A default naming a file that is not a profile is ignored.
    write(home.file("bad.icc"), "nothing");
    UserDefaults::standard().setString(QStringLiteral("DefaultRGBProfile"), home.file("bad.icc"));
    EXPECT_FALSE(CGImageCreateCopyWithDefaultSpace(untagged).colorSpace().isValid());
    // The key is removed so the setting does not outlast this test.
    UserDefaults::standard().removeObjectForKey(QStringLiteral("DefaultRGBProfile"));
}

TEST(ColorProfile, InstalledProfilesOfOneSpace) {
    TempHome home;
    // The folder comes from XDG_DATA_HOME as it stands while home is alive.
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icc");
    const QByteArray srgb = QColorSpace(QColorSpace::SRgb).iccProfile();
    write(folder + QStringLiteral("/display.icc"), srgb);
    write(folder + QStringLiteral("/printer.icm"), withHeader(srgb, ZTColorProfile::kClassOutput, ZTColorProfile::kSpaceRGB));
    write(folder + QStringLiteral("/sub/abstract.icc"), withHeader(srgb, 0x61627374 /* 'abst' */, ZTColorProfile::kSpaceRGB));
    write(folder + QStringLiteral("/input.icc"), withHeader(srgb, 0x73636E72 /* 'scnr' */, ZTColorProfile::kSpaceRGB));
    write(folder + QStringLiteral("/grey.icc"), withHeader(srgb, ZTColorProfile::kClassDisplay, ZTColorProfile::kSpaceGray));
    write(folder + QStringLiteral("/broken.icc"), "broken");
    int found = 0;
    for (const auto& p : ZTColorProfile::arrayOfAllProfiles()) found += p->path().startsWith(folder);
    // Five of the six files are counted: the broken one is skipped, while the .icm file and the
    // one in sub/ are included.
    EXPECT_EQ(found, 5);
    QStringList rgb;
    for (const auto& p : ZTColorProfile::arrayOfAllProfilesWithSpace(ZTColorProfile::kSpaceRGB))
        if (p->path().startsWith(folder)) rgb << QFileInfo(p->path()).fileName();
    if (ZTColorProfile::descriptionOf(srgb).isEmpty()) GTEST_SKIP() << "Qt's profile carries no description";
    // Of the RGB files, only the display and output ones are expected; the abstract and input ones
    // are left out.
    EXPECT_EQ(rgb, (QStringList{"display.icc", "printer.icm"}));
}
