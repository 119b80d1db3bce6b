/*
 * Tests the image well as a drop target. Each drop is driven through dropOn, which sends a
 * drag-enter and then a drop, so a refusal at either event is seen as a refused drop. The tests
 * cover which file names are taken and what the well then holds. They also cover how many times
 * the delegate and the replace confirmation are called, with the confirmation supplied either by a
 * callback or by the shared alert window. The last test checks the pixels of the empty and
 * dragged-over states.
 */
#include "tests/views/ViewTestSupport.h"
#include "views/ZTAlertWindow.h"
#include "views/ZTScaleImageView.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {
// The format is chosen apart from the name, so a file's extension can disagree with its contents:
// poster.txt below holds PNG data.
QString writeImage(const QTemporaryDir& dir, const QString& name, const QColor& c, const char* format) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(c);
    const QString path = dir.filePath(name);
    img.save(path, format);
    return path;
}

// Drags `data` over the well and drops it; returns whether the drop was taken.
bool dropOn(ZTScaleImageView& well, QMimeData* data) {
    // When the enter event is not accepted, no drop event is sent and the result is false.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &drop);
    return drop.isAccepted();
}

// The mime data sits behind a pointer so that it outlives both events; it carries one local-file
// URL.
std::unique_ptr<QMimeData> files(const QString& path) {
    auto d = std::make_unique<QMimeData>();
    d->setUrls({QUrl::fromLocalFile(path)});
    return d;
}

// Gives the height of the band of rows holding pixels brighter than grey 150, or 0 if there are
// none; ink found on rows 40 to 52 gives 13. The 2-pixel frame is skipped so that the outer edge
// is not counted.
int inkHeight(const QImage& img) {
    int top = -1, bottom = -1;
    for (int y = 2; y < img.height() - 2; ++y)
        for (int x = 2; x < img.width() - 2; ++x)
            if (qGray(img.pixel(x, y)) > 150) {
                if (top < 0) top = y;
                bottom = y;
            }
    return top < 0 ? 0 : bottom - top + 1;
}
}

TEST(ImageWell, DropsByFileType) {
    QTemporaryDir dir;
    struct Row {
        const char* name;
        const char* format;
        bool taken;
        bool picture;
    };
    // Each row gives the name, the format actually written, whether the drop is taken, and whether
    // a picture is held afterwards. Because the txt row holds PNG data, the well can only be
    // refusing it by its name.
    const Row rows[] = {
        {"poster.PNG", "PNG", true, true},   // extension compared in lower case
        {"poster.jpeg", "JPEG", true, true},
        {"poster.tif", "TIFF", true, true},
        {"poster.bmp", "BMP", false, false},  // not a listed type: refused and emptied
        {"poster.txt", "PNG", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ZTScaleImageView well;
        well.resize(200, 150);
        // The well starts empty, so the picture column reflects only the drop.
        well.setImage(QImage());
        int told = 0;
        well.setDelegate([&](ZTScaleImageView* v) {
            EXPECT_EQ(v, &well);
            ++told;
        });
        const QString path = writeImage(dir, QLatin1String(r.name), QColor(200, 10, 10), r.format);
        auto data = files(path);
        EXPECT_EQ(dropOn(well, data.get()), r.taken);
        EXPECT_EQ(!well.image().isNull(), r.picture);
        EXPECT_EQ(told, r.taken ? 1 : 0);
        // After a drop, the drag-over state is expected to be cleared.
        EXPECT_EQ(well.isChanged(), r.taken);
        EXPECT_FALSE(well.isEntered());
    }
}

TEST(ImageWell, BadInput) {
    QTemporaryDir dir;
    ZTScaleImageView well;
    well.resize(200, 150);
    // A missing file is refused.
    auto missing = files(dir.filePath("gone.png"));
    EXPECT_FALSE(dropOn(well, missing.get()));
    // A damaged picture with a picture's name is taken but shows nothing.
    QFile f(dir.filePath("broken.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A PNG signature followed by junk, so that both the name and the header look like a picture
    // while decoding yields nothing.
    f.write("\x89PNG\r\n\x1a\n garbage");
    f.close();
    auto broken = files(f.fileName());
    EXPECT_TRUE(dropOn(well, broken.get()));
    EXPECT_TRUE(well.image().isNull());
    // Plain text brings nothing to take.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    EXPECT_FALSE(dropOn(well, &text));
    (void)renderOnWhite(well);
    // The well is painted empty and at zero size without checking any pixel; the test only
    // exercises these paint paths.
    well.resize(0, 0);
    (void)renderOnWhite(well);
}

TEST(ImageWell, PictureDataWithoutAFile) {
    ZTScaleImageView well;
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::green);
    QMimeData data;
    data.setImageData(img);
    EXPECT_TRUE(dropOn(well, &data));
    EXPECT_FALSE(well.image().isNull());
}

TEST(ImageWell, ReplacingAsksFirst) {
    QTemporaryDir dir;
    const QString path = writeImage(dir, "new.png", QColor(0, 0, 200), "PNG");
    ZTScaleImageView well;
    well.resize(200, 150);
    QImage old(5, 5, QImage::Format_RGB32);
    old.fill(Qt::red);
    // Each pass starts from the red picture and expects the confirmation to be asked exactly once.
    // The red picture must survive a "no" answer.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        well.setImage(old);
        int asked = 0, told = 0;
        well.setReplaceConfirmation([&] {
            ++asked;
            return answer;
        });
        well.setDelegate([&](ZTScaleImageView*) { ++told; });
        auto data = files(path);
        EXPECT_EQ(dropOn(well, data.get()), answer);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(told, answer ? 1 : 0);
        EXPECT_EQ(well.image().pixelColor(2, 2), answer ? QColor(0, 0, 200) : QColor(Qt::red));
    }
}

TEST(ImageWell, ReplacingAsksThroughTheSharedAlert) {
    QTemporaryDir dir;
    const QString path = writeImage(dir, "new.png", QColor(0, 0, 200), "PNG");
    ZTScaleImageView well;
    QImage old(5, 5, QImage::Format_RGB32);
    old.fill(Qt::red);
    well.setImage(old);
    // The zero-delay timer presses cancel on the shared alert. The test relies on the timer firing
    // while the drop still waits for its answer.
    QTimer::singleShot(0, [] {
        ZTAlertWindow* alert = ZTAlertWindow::defaultController();
        alert->closeAction(alert->cancelButton());
    });
    auto data = files(path);
    EXPECT_FALSE(dropOn(well, data.get()));
    EXPECT_EQ(well.image().pixelColor(2, 2), QColor(Qt::red));
}

TEST(ImageWell, LookWhileDraggingAndEmpty) {
    ZTScaleImageView well;
    well.resize(200, 150);
    QImage img = renderOnWhite(well);
    // The empty well is filled with dark grey, while the corner pixel stays white.
    EXPECT_TRUE(near(img, 100, 20, grey(0.109), 1));
    EXPECT_TRUE(near(img, 0, 0, QColor(255, 255, 255), 0));
    well.setIsEntered(true);
    img = renderOnWhite(well);
    // A pixel near the left edge turns blue while something is dragged over the well.
    EXPECT_TRUE(near(img, 5, 75, QColor(0, 70, 167), 3));
    // The guide text is larger in a well wider than 300 points.
    ZTScaleImageView narrow, wide;
    narrow.resize(300, 100);
    wide.resize(301, 100);
    narrow.setGuideString(QStringLiteral("Drop"));
    wide.setGuideString(QStringLiteral("Drop"));
    // The wider well must draw its guide text more than 2 pixels taller.
    EXPECT_GT(inkHeight(renderOnWhite(wide)), inkHeight(renderOnWhite(narrow)) + 2);
    ZTNoBorderImageView plain;
    plain.resize(200, 100);
    img = renderOnWhite(plain);
    EXPECT_TRUE(near(img, 100, 10, grey(0.109), 1));
    EXPECT_GT(inkHeight(img), 5);  // the "no image" text
}
