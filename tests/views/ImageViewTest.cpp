#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "tests/views/ViewTestSupport.h"
#include "views/ZTImageView.h"
#include "platform/Workers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QtEndian>

namespace {
// A JPEG with an orientation tag: Qt does not write one, so an APP1 Exif segment
// holding the single tag is put right after the start marker.
QByteArray jpegWithOrientation(const QImage& img, int orientation) {
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 95);
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01", 2);                           // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);   // orientation, SHORT, count 1
    tiff += char(0) + QByteArray(1, char(orientation)) + QByteArray(2, '\0');
    tiff += QByteArray(4, '\0');                                 // no next directory
    QByteArray app1("\xFF\xE1", 2);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const quint16 len = quint16(payload.size() + 2);
    app1 += char(len >> 8);
    app1 += char(len & 0xFF);
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// 40 x 20 blue with a red 10 x 10 mark at the top left.
QImage marked() {
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 255));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) img.setPixelColor(x, y, QColor(255, 0, 0));
    return img;
}

bool isRed(const QColor& c) { return c.red() > 170 && c.blue() < 90; }
bool isBlue(const QColor& c) { return c.blue() > 170 && c.red() < 90; }

QString save(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

QString savePng(const QTemporaryDir& dir, const QString& name, const QImage& img) {
    const QString path = dir.filePath(name);
    img.save(path, "PNG");
    return path;
}
}

TEST(ImageView, OrientationsOneToEight) {
    QTemporaryDir dir;
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        const QString path = save(dir, QStringLiteral("o%1.jpg").arg(o), jpegWithOrientation(marked(), o));
        // The oracle: Qt's own reading with the tag applied.
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage upright = reader.read();
        ASSERT_FALSE(upright.isNull());
        ZTImageView view;
        view.resize(140, 140);
        view.setDrawBorder(false);
        setImagePathAndWait(view, path);
        EXPECT_EQ(view.orientation(), o);
        const QImage img = renderOnWhite(view);
        // The drawn picture: the upright size fitted into 120 x 120, centred.
        const double s = std::min(120.0 / upright.width(), 120.0 / upright.height());
        const QSizeF d(upright.width() * s, upright.height() * s);
        const QRectF r((140 - d.width()) / 2, (140 - d.height()) / 2, d.width(), d.height());
        const int corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& c : corners) {
            const QColor want = upright.pixelColor(c[0] ? upright.width() - 3 : 2, c[1] ? upright.height() - 3 : 2);
            const QColor got = img.pixelColor(int(c[0] ? r.right() - 5 : r.left() + 5), int(c[1] ? r.bottom() - 5 : r.top() + 5));
            EXPECT_EQ(isRed(got), isRed(want)) << "corner " << c[0] << "," << c[1];
            EXPECT_EQ(isBlue(got), isBlue(want)) << "corner " << c[0] << "," << c[1];
        }
    }
}

TEST(ImageView, ResolutionAndFitting) {
    EXPECT_EQ(ZTImageView::imageTransform(1, 72, 144, QSizeF(100, 100)), QTransform::fromScale(2, 1));
    EXPECT_EQ(ZTImageView::imageTransform(1, 144, 72, QSizeF(100, 100)), QTransform::fromScale(1, 2));
    EXPECT_EQ(ZTImageView::imageTransform(6, 72, 72, QSizeF(40, 20)), QTransform(0, -1, 1, 0, 0, 40));
    // Zero resolution counts as 72; an orientation outside 1-8 as 1.
    EXPECT_EQ(ZTImageView::imageTransform(0, 0, 0, QSizeF(10, 10)), QTransform());
    EXPECT_EQ(ZTImageView::imageTransform(9, 72, 72, QSizeF(10, 10)), QTransform());
    // Absurd resolutions or an empty picture: nothing to draw.
    EXPECT_FALSE(ZTImageView::imageTransform(1, 1, 1e6, QSizeF(10, 10)).isInvertible());
    EXPECT_FALSE(ZTImageView::imageTransform(1, 72, 72, QSizeF(0, 10)).isInvertible());

    QTemporaryDir dir;
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(QColor(0, 150, 0));
    img.setDotsPerMeterX(2835);  // 72 dpi
    img.setDotsPerMeterY(5669);  // 144 dpi
    ZTImageView view;
    view.resize(220, 220);
    view.setDrawBorder(false);
    setImagePathAndWait(view, savePng(dir, "dpi.png", img));
    EXPECT_NEAR(view.dpiWidth() * 2, view.dpiHeight(), 0.5);
    QImage shot = renderOnWhite(view);
    // Stretched twice as wide: 200 x 100, centred.
    EXPECT_TRUE(near(shot, 15, 110, QColor(0, 150, 0)));
    EXPECT_TRUE(near(shot, 110, 65, QColor(0, 150, 0)));
    EXPECT_TRUE(near(shot, 110, 50, QColor(255, 255, 255)));
    // A small picture is enlarged to the view less the margin.
    QImage small(10, 10, QImage::Format_RGB32);
    small.fill(QColor(0, 0, 150));
    setImagePathAndWait(view, savePng(dir, "small.png", small));
    shot = renderOnWhite(view);
    EXPECT_TRUE(near(shot, 12, 12, QColor(0, 0, 150)));
    EXPECT_TRUE(near(shot, 207, 207, QColor(0, 0, 150)));
    EXPECT_TRUE(near(shot, 5, 5, QColor(255, 255, 255)));
    // The border: a white line around the picture.
    view.setDrawBorder(true);
    EXPECT_TRUE(near(renderOnWhite(view), 110, 110, QColor(0, 0, 150)));
}

TEST(ImageView, HDBadgeFrom1280Pixels) {
    SolidImages images;
    images.add("hd_marker", 8, 8, QColor(0, 220, 0));
    QTemporaryDir dir;
    for (const int w : {1279, 1280}) {
        SCOPED_TRACE(w);
        QImage img(w, 720, QImage::Format_RGB32);
        img.fill(QColor(250, 250, 250));
        ZTImageView view;
        view.resize(660, 380);
        setImagePathAndWait(view, savePng(dir, QStringLiteral("hd%1.png").arg(w), img));
        const QImage shot = renderOnWhite(view);
        int green = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) green += isBlue(shot.pixelColor(x, y)) || shot.pixelColor(x, y) == QColor(0, 220, 0);
        if (w >= 1280) EXPECT_GT(green, 500);  // a 64-point badge at half scale
        else EXPECT_EQ(green, 0);
    }
}

TEST(ImageView, ColourProfilesChangeWhatIsDrawn) {
    TempHome home;
    QTemporaryDir dir;
    QImage img(30, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 60, 60));
    const QString plain = savePng(dir, "plain.png", img);
    img.setColorSpace(QColorSpace(QColorSpace::ProPhotoRgb));
    const QString tagged = savePng(dir, "tagged.png", img);
    ASSERT_TRUE(QImage(tagged).colorSpace().isValid());
    auto centre = [](const QString& path) {
        ZTImageView view;
        view.resize(60, 60);
        setImagePathAndWait(view, path);
        return renderOnWhite(view).pixelColor(30, 30);
    };
    const QColor untaggedColour = centre(plain), taggedColour = centre(tagged);
    EXPECT_EQ(untaggedColour, QColor(200, 60, 60));
    EXPECT_GT(std::abs(taggedColour.red() - 200) + std::abs(taggedColour.green() - 60), 20);
    // With a default RGB profile, the untagged picture is read in it.
    QFile profile(home.file("wide.icc"));
    profile.open(QIODevice::WriteOnly);
    profile.write(QColorSpace(QColorSpace::ProPhotoRgb).iccProfile());
    profile.close();
    UserDefaults::standard().setString(QStringLiteral("DefaultRGBProfile"), profile.fileName());
    const QColor withDefault = centre(plain);
    EXPECT_NEAR(withDefault.red(), taggedColour.red(), 2);
    EXPECT_NEAR(withDefault.green(), taggedColour.green(), 2);
    UserDefaults::standard().removeObjectForKey(QStringLiteral("DefaultRGBProfile"));
}

TEST(ImageView, BadInput) {
    QTemporaryDir dir;
    ZTImageView view;
    view.resize(100, 100);
    for (const QString& path : {QString(), dir.filePath("missing.png"), save(dir, "broken.jpg", "\xFF\xD8\xFF garbage"),
                                save(dir, "empty.png", QByteArray())}) {
        setImagePathAndWait(view, path);
        EXPECT_TRUE(view.currentCGImage().isNull());
        EXPECT_TRUE(near(renderOnWhite(view), 50, 50, QColor(255, 255, 255)));
    }
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::black);
    setImagePathAndWait(view, savePng(dir, "ok.png", img));
    view.setProperties(0, 0, 0);  // zero tags: orientation 1, 72 dpi
    EXPECT_EQ(view.orientation(), 1);
    EXPECT_EQ(view.dpiWidth(), 72.0);
    EXPECT_TRUE(near(renderOnWhite(view), 50, 50, QColor(0, 0, 0)));
    view.setProperties(3, 1e-9, 1e9);  // absurd resolutions: nothing drawn, no division
    EXPECT_TRUE(near(renderOnWhite(view), 50, 50, QColor(255, 255, 255)));
    view.resize(15, 15);  // no room inside the margin
    (void)renderOnWhite(view);
    view.resize(0, 0);
    (void)renderOnWhite(view);
}

// The file is read off the main thread: setting a path returns at once, and only the
// picture of the path given last ever lands, in a view that still exists.
TEST(ImageView, OnlyTheLatestPictureLandsAndNoneAfterTheViewIsGone) {
    QTemporaryDir dir;
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(QColor(200, 0, 0));
    const QString bigPath = savePng(dir, "big.png", big);
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(QColor(0, 0, 200));
    const QString smallPath = savePng(dir, "small.png", small);
    // Waits until no worker holds an answer any more, then lets every answer land.
    const auto settle = [] {
        Workers::pool()->waitForDone();
        QCoreApplication::processEvents();
    };
    struct Case {
        const char* what;
        QStringList paths;  // given one right after the other
        QSize shown;        // what the view shows once everything has landed
    } cases[] = {
        {"big then small", {bigPath, smallPath}, QSize(40, 30)},
        {"big then nothing", {bigPath, QString()}, QSize(0, 0)},
        {"big then missing", {bigPath, dir.filePath("missing.png")}, QSize(0, 0)},
        {"small then big", {smallPath, bigPath}, QSize(3000, 2000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZTImageView view;
        view.resize(100, 100);
        for (const QString& path : c.paths) {
            view.setImagePath(path);
            // Nothing was decoded on this thread: the picture is not there yet.
            EXPECT_TRUE(view.currentCGImage().isNull());
            EXPECT_EQ(view.isLoading(), !path.isEmpty());
        }
        QSignalSpy changed(&view, &ZTImageView::imageChanged);
        settle();
        EXPECT_FALSE(view.isLoading());
        EXPECT_EQ(view.imagePath(), c.paths.last());
        EXPECT_EQ(view.imageSize(), c.shown);
        // Only the last path's answer landed.
        EXPECT_EQ(changed.count(), c.paths.last().isEmpty() ? 0 : 1);
    }
    // A view destroyed while its picture is read: the answer has nowhere to land.
    auto* gone = new ZTImageView;
    QSignalSpy goneChanged(gone, &ZTImageView::imageChanged);
    gone->setImagePath(bigPath);
    delete gone;
    settle();
    EXPECT_EQ(goneChanged.count(), 0);
}
