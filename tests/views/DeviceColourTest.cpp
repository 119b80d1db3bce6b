// Grey and CMYK pictures without a profile of their own take the user's default grey
// and CMYK profiles when the image view loads them. The profiles and pictures are made
// here with Little CMS and libjpeg; the expected colours come from the profiles' own
// definitions (a linear grey curve; a CMYK table at half the plain formula's RGB).
#include "tests/support/ColourFixtures.h"
#include "utilities/DeviceImages.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "tests/views/ViewTestSupport.h"
#include "utilities/ZTColorProfile.h"
#include "views/ZTImageView.h"

#include <QFile>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
using namespace ColourFixtures;

bool writeGreyPicture(const QString& path, int value) {
    QImage img(16, 16, QImage::Format_Grayscale8);
    img.fill(QColor(value, value, value));
    return img.save(path);
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QColor shownColour(const QString& path) {
    ZTImageView view;
    setImagePathAndWait(view, path);
    const QImage img = view.currentCGImage();
    return img.isNull() ? QColor() : img.pixelColor(8, 8);
}

void expectNear(const QColor& got, const QColor& want, int tolerance) {
    EXPECT_NEAR(got.red(), want.red(), tolerance) << "red";
    EXPECT_NEAR(got.green(), want.green(), tolerance) << "green";
    EXPECT_NEAR(got.blue(), want.blue(), tolerance) << "blue";
}

int srgbEncoded(double linear) {
    const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return int(std::lround(v * 255));
}
}  // namespace

// Only the DefaultGrayProfile setting changes between cases; the profiles and pictures are written
// once into the temporary home, and the PNG and JPEG are both checked against the same expected
// values.
TEST(DeviceColour, GreyPicturesTakeTheDefaultGreyProfile) {
    TempHome home;
    ASSERT_TRUE(writeGreyProfile(home.file("linear-grey.icc"), 1.0));
    ASSERT_TRUE(writeCMYKProfile(home.file("press.icc")));
    // Both pictures hold the same grey 128 and have no profile of their own, so PNG and JPEG
    // decoding are checked against the same expected values.
    for (const char* name : {"grey.png", "grey.jpg"}) ASSERT_TRUE(writeGreyPicture(home.file(name), 128));
    // A second grey profile whose case expects 128/255 cubed in linear light, about 100, so an
    // applied default can be told apart from an ignored one.
    ASSERT_TRUE(writeGreyProfile(home.file("dark-grey.icc"), 3.0));
    // A grey JPEG that carries the linear profile inside it; with the dark default set it must
    // still show the linear result, since its own profile takes precedence.
    ASSERT_TRUE(writeGreyJPEG(home.file("tagged.jpg"), 128, fileBytes(home.file("linear-grey.icc"))));
    // An RGB PNG tagged sRGB, used only to check that fileHasEmbeddedProfile finds a profile in a
    // PNG.
    QImage rgb(4, 4, QImage::Format_RGB32);
    rgb.fill(Qt::gray);
    rgb.setColorSpace(QColorSpace(QColorSpace::SRgb));
    ASSERT_TRUE(rgb.save(home.file("tagged.png")));
    // These four checks pin the premise of the cases: the tagged files carry a profile and the
    // plain ones carry none.
    EXPECT_TRUE(fileHasEmbeddedProfile(home.file("tagged.jpg")));
    EXPECT_TRUE(fileHasEmbeddedProfile(home.file("tagged.png")));
    EXPECT_FALSE(fileHasEmbeddedProfile(home.file("grey.png")));
    EXPECT_FALSE(fileHasEmbeddedProfile(home.file("grey.jpg")));

    // Works out to 188, the value both linear-default cases expect.
    const int linear = srgbEncoded(128 / 255.0);  // 128 read as linear light, shown in sRGB
    // 128/255 ≈ 0.502 cubed is ≈ 0.1265 in linear light, which encodes to about 100.
    const int cubed = srgbEncoded(std::pow(128 / 255.0, 3.0));
    struct Case {
        const char* what;
        const char* file;
        QString defaultGrey;  // empty: key not set
        int shown;
    };
    // Each case sets or removes the key itself, so no case depends on the one before it even
    // though they share one settings store.
    const Case cases[] = {
        {"no default: as decoded", "grey.png", QString(), 128},
        {"linear default, PNG", "grey.png", home.file("linear-grey.icc"), linear},
        {"linear default, JPEG", "grey.jpg", home.file("linear-grey.icc"), linear},
        {"a power 3 default", "grey.png", home.file("dark-grey.icc"), cubed},
        {"a picture's own profile wins over the default", "tagged.jpg", home.file("dark-grey.icc"), linear},
        {"a default of another kind is no grey profile", "grey.png", home.file("press.icc"), 128},
        {"a default that is no profile", "grey.png", home.file("grey.png"), 128},
        {"a default that does not exist", "grey.png", home.file("missing.icc"), 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty path removes the key instead of storing an empty string, so the first case
        // covers an unset key.
        if (c.defaultGrey.isEmpty())
            UserDefaults::standard().removeObjectForKey(QStringLiteral("DefaultGrayProfile"));
        else
            UserDefaults::standard().setString(QStringLiteral("DefaultGrayProfile"), c.defaultGrey);
        // Grey in, grey out: the expected colour has three equal channels, each allowed a
        // difference of 2.
        expectNear(shownColour(home.file(c.file)), QColor(c.shown, c.shown, c.shown), 2);
    }
    // The conversions are far from the decoded value and from each other.
    ASSERT_GT(linear, 180);
    // With 188 and 100 against the decoded 128 and a tolerance of 2, no case can pass by taking
    // the wrong path.
    ASSERT_LT(cubed, 110);
}

TEST(DeviceColour, CMYKJpegsTakeTheDefaultCMYKProfile) {
    TempHome home;
    ASSERT_TRUE(writeCMYKProfile(home.file("press.icc")));
    ASSERT_TRUE(writeGreyProfile(home.file("linear-grey.icc"), 1.0));
    // Ink amounts from 0 to 1 in C, M, Y, K order: full cyan, and full magenta and yellow with
    // half black.
    const std::array<double, 4> cyan{1, 0, 0, 0}, darkRed{0, 1, 1, 0.5};
    ASSERT_TRUE(writeCMYKJPEG(home.file("cyan.jpg"), cyan));
    ASSERT_TRUE(writeCMYKJPEG(home.file("red.jpg"), darkRed));
    // The same cyan picture carrying the press profile; it must be shown as decoded and never go
    // through the device-CMYK reader.
    ASSERT_TRUE(writeCMYKJPEG(home.file("tagged.jpg"), cyan, fileBytes(home.file("press.icc"))));
    EXPECT_TRUE(fileHasEmbeddedProfile(home.file("tagged.jpg")));

    // The samples as stored in the file, inversion undone.
    const CMYKImage samples = readDeviceCMYKJPEG(home.file("cyan.jpg"), 1'000'000);
    // The reader returns the 16 × 16 pixels with four samples each; sample 0 is the first pixel's
    // cyan at 255 and sample 3 its black at 0.
    ASSERT_EQ(samples.size, QSize(16, 16));
    EXPECT_NEAR(uchar(samples.samples[0]), 255, 1);
    EXPECT_NEAR(uchar(samples.samples[3]), 0, 1);
    // A file with its own profile gives a null result, which keeps tagged pictures on the ordinary
    // decoding path.
    EXPECT_TRUE(readDeviceCMYKJPEG(home.file("tagged.jpg"), 1'000'000).isNull());
    // The second argument caps the pixel count: 16 × 16 = 256 pixels is above 100, so the read is
    // refused, while 1'000'000 lets it through.
    EXPECT_TRUE(readDeviceCMYKJPEG(home.file("cyan.jpg"), 100).isNull()) << "over the pixel limit";

    // Plain formula worked: each channel is 255 × (1 − ink) × (1 − K); cyan (1,0,0,0) gives
    // (0,255,255), and dark red (0,1,1,0.5) gives R = 255 × 0.5 ≈ 128 with G = B = 0.
    const QColor formulaCyan(0, 255, 255), formulaRed(128, 0, 0);
    struct Case {
        const char* what;
        const char* file;
        QString defaultCMYK;
        QColor shown;
    };
    const Case cases[] = {
        {"no default: the plain formula", "cyan.jpg", QString(), formulaCyan},
        {"through the default profile", "cyan.jpg", home.file("press.icc"), halfFormula(1, 0, 0, 0)},
        {"with black ink", "red.jpg", home.file("press.icc"), halfFormula(0, 1, 1, 0.5)},
        {"no default, with black ink", "red.jpg", QString(), formulaRed},
        {"its own profile: as decoded", "tagged.jpg", home.file("press.icc"), formulaCyan},
        {"a grey profile is no CMYK default", "cyan.jpg", home.file("linear-grey.icc"), formulaCyan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.defaultCMYK.isEmpty())
            UserDefaults::standard().removeObjectForKey(QStringLiteral("DefaultCMYKProfile"));
        else
            UserDefaults::standard().setString(QStringLiteral("DefaultCMYKProfile"), c.defaultCMYK);
        // The CMYK cases allow 4 per channel, twice the grey cases' margin.
        expectNear(shownColour(home.file(c.file)), c.shown, 4);
    }
}

TEST(DeviceColour, DamagedFilesAreHarmless) {
    TempHome home;
    ASSERT_TRUE(writeCMYKProfile(home.file("press.icc")));
    // The default is set before any cut file is read, so every view load below runs with a CMYK
    // default in place.
    UserDefaults::standard().setString(QStringLiteral("DefaultCMYKProfile"), home.file("press.icc"));
    ASSERT_TRUE(writeCMYKJPEG(home.file("cyan.jpg"), {1, 0, 0, 0}));
    const QByteArray bytes = fileBytes(home.file("cyan.jpg"));
    ASSERT_FALSE(bytes.isEmpty());
    // Keeps 2 bytes, 40 bytes, half, and all but the last two bytes: from almost nothing to a file
    // that lacks only its end.
    for (const qsizetype keep : {qsizetype(2), qsizetype(40), bytes.size() / 2, bytes.size() - 2}) {
        SCOPED_TRACE(keep);
        QFile cut(home.file("cut.jpg"));
        // Truncate makes each cut replace the previous one whole, whatever their lengths.
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cut.write(bytes.left(keep));
        cut.close();
        const CMYKImage samples = readDeviceCMYKJPEG(home.file("cut.jpg"), 1'000'000);
        // A read that succeeds on a cut file must still give the full 16 × 16 × 4 samples, never a
        // buffer of some other size.
        if (!samples.isNull()) EXPECT_EQ(samples.samples.size(), 16 * 16 * 4);
        // The result is ignored; the check is only that the call returns on a damaged file.
        fileHasEmbeddedProfile(home.file("cut.jpg"));
        ZTImageView view;
        // No expectation follows: the test only requires that loading the cut file ends normally.
        setImagePathAndWait(view, home.file("cut.jpg"));  // shows what can be read, or nothing
    }
    // A file that does not exist reads as null and as having no profile.
    EXPECT_TRUE(readDeviceCMYKJPEG(home.file("missing.jpg"), 1'000'000).isNull());
    EXPECT_FALSE(fileHasEmbeddedProfile(home.file("missing.jpg")));
}
