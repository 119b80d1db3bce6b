// The poster well: pictures dropped or pasted as files or data become the template and
// the poster in the trailer folder; unusable ones are refused and change nothing; the
// stored settings come back without being written again.
#include "trailer/PosterComposer.h"
#include "trailer/ZTPosterImageView.h"

#include "platform/Plist.h"
#include "utilities/ZTFunctions.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// An ARGB32 image filled with one colour; the tests use it both for picture files on disk and for
// PNG data kept in memory.
QImage solid(const QSize& size, const QColor& color) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    return img;
}

// This is true only when the colour is valid and its red, green and blue are each within 12 of the
// wanted one, so JPEG loss and scaling still pass. Alpha is ignored, and the invalid colour from
// posterColour always fails.
bool near(const QColor& c, const QColor& want) {
    return c.isValid() && std::abs(c.red() - want.red()) <= 12 && std::abs(c.green() - want.green()) <= 12 &&
           std::abs(c.blue() - want.blue()) <= 12;
}

// Files are replaced by renaming a new one over them: a rewritten file has a new inode.
ino_t inode(const QString& path) {
    struct stat st {};
    // A failed stat gives 0, so a missing file compares as inode 0.
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing poster shows up as empty
    // bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a fresh temporary folder, which serves as the trailer folder for both `files` and
// the view.
class PosterViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        files = Poster::Files(dir.path());
        view = std::make_unique<ZTPosterImageView>();
        // The alert hook records every message and answers with `confirm`, so a test sets
        // `confirm` before it does something that asks a question.
        view->setAlert([this](const QString&, const QString& message, bool) {
            alerts << message;
            return confirm;
        });
        view->setWorkingPath(dir.path());
        // Loading from an empty folder leaves the well empty, so a test's first picture is taken
        // without a question.
        view->loadFromWorkingPath();
    }
    QString picture(const char* name, const QColor& color, const QSize& size = QSize(60, 90)) {
        const QString path = dir.filePath(QLatin1String(name));
        // QImage::save picks the format from the file's extension, so "red.jpeg" is written as
        // JPEG and "blue.png" as PNG.
        solid(size, color).save(path);
        return path;
    }
    static std::unique_ptr<QMimeData> fileData(const QString& path) {
        // The data holds only a local file URL, as a file-manager drop would. Callers use get()
        // for the length of one statement, or release() when the clipboard takes ownership.
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(path)});
        return data;
    }
    // This polls with the event loop running and returns false after 20 s, so an ASSERT fails
    // instead of hanging.
    bool waitIdle() { return QTest::qWaitFor([this] { return !view->isBusy(); }, 20000); }
    // The colour in the middle of the picture area of the poster file.
    QColor posterColour() const {
        const QImage poster(files.posterPath());
        if (poster.isNull()) return QColor();
        // The colour is sampled at the centre of the picture area for the current poster type and
        // height, so the frame drawn around the picture is never measured.
        return poster.pixelColor(Poster::pictureArea(view->posterType(), poster.height()).center().toPoint());
    }
    QTemporaryDir dir;
    Poster::Files files;
    std::unique_ptr<ZTPosterImageView> view;
    QStringList alerts;
    bool confirm = true;
};

}  // namespace

TEST_F(PosterViewTest, APictureFileOrPictureDataBecomesTheTemplateAndThePoster) {
    ASSERT_TRUE(view->checkPasteboard(fileData(picture("red.jpeg", Qt::red)).get()));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    ASSERT_FALSE(view->image().isNull());
    // The template is stored as PNG even though the source picture was a JPEG.
    EXPECT_EQ(QImageReader(files.templatePath()).format(), "png");
    EXPECT_TRUE(near(posterColour(), Qt::red));
    EXPECT_EQ(files.readSettings().kind, "GeneralPoster");

    // Kind and stretch recompose and write the poster.
    view->setPosterType(QStringLiteral("DVDPoster"));
    // No wait follows the type change, so the poster file must already be rewritten at the DVD
    // frame's size when setPosterType returns.
    EXPECT_EQ(QImage(files.posterPath()).size(), Poster::frameImage("DVDPoster").size());
    view->setStretchMode(true);
    // The stored settings are read straight from the plist, which shows that both the kind and the
    // stretch mode were saved.
    const Value stored = Plist::readFile(files.settingsPath()).value;
    EXPECT_EQ(stored["posterType"].toString(), "DVDPoster");
    EXPECT_TRUE(stored["isStretch"].toBool());

    // Picture data from another program, without a file.
    QMimeData data;
    QByteArray png;
    {
        // The buffer's scope closes it before `png` is used.
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        solid({20, 20}, Qt::blue).save(&b, "PNG");
    }
    data.setData(QStringLiteral("image/png"), png);
    ASSERT_TRUE(view->checkPasteboard(&data));
    ASSERT_TRUE(waitIdle());
    // Data without a file has no source path, so the view points at the template it wrote.
    EXPECT_EQ(view->imagePath(), files.templatePath());
    // PNG is lossless, so the template pixel must be exactly blue.
    EXPECT_EQ(QImage(files.templatePath()).pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_TRUE(near(posterColour(), Qt::blue));
}

TEST_F(PosterViewTest, UnusablePicturesAreRefusedWithAMessageAndTheOldPosterStays) {
    ASSERT_TRUE(view->checkPasteboard(fileData(picture("first.png", Qt::green)).get()));
    ASSERT_TRUE(waitIdle());
    // The poster and template bytes are kept to prove that a refused picture leaves both
    // untouched.
    const QByteArray poster = readAll(files.posterPath()), templ = readAll(files.templatePath());
    ASSERT_FALSE(poster.isEmpty());
    const QImage shown = view->image();

    QFile broken(dir.filePath("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The file has a few leading bytes followed by text, so it is named as a picture but cannot be
    // decoded.
    broken.write("\xff\xd8\xff not really a photo");
    broken.close();
    QStringList refused;
    // The refusal signal is collected on its own so the test can check that it carries the same
    // message as the alert.
    QObject::connect(view.get(), &ZTPosterImageView::pictureRefused, [&](const QString& m) { refused << m; });
    ASSERT_TRUE(view->checkPasteboard(fileData(broken.fileName()).get()));
    ASSERT_TRUE(waitIdle());
    // The message names only the file's name, not its full path.
    EXPECT_EQ(refused, QStringList{ZTLocalizedString("PosterPictureUnreadable").arg("broken.jpg")});
    EXPECT_EQ(alerts, refused);
    EXPECT_EQ(readAll(files.posterPath()), poster);
    EXPECT_EQ(readAll(files.templatePath()), templ);
    EXPECT_EQ(view->image(), shown);

    // Files of other types are not taken at all.
    EXPECT_FALSE(view->checkPasteboard(fileData(dir.filePath("notes.txt")).get()));
    QMimeData nothing;
    nothing.setText(QStringLiteral("hello"));
    // Plain text with no URL and no image data is declined.
    EXPECT_FALSE(view->checkPasteboard(&nothing));

    // The template dropped onto its own trailer is read before it is replaced.
    ASSERT_TRUE(view->checkPasteboard(fileData(files.templatePath()).get()));
    ASSERT_TRUE(waitIdle());
    // Green here shows the dropped template was read before being overwritten; otherwise the
    // result could be a half-written or empty picture.
    EXPECT_EQ(QImage(files.templatePath()).pixelColor(5, 5), QColor(Qt::green));
    EXPECT_TRUE(near(posterColour(), Qt::green));
}

TEST_F(PosterViewTest, ADropOntoAPosterAsksFirstAndPastingWorksLikeADrop) {
    // The drop is sent only if the enter event was accepted and the view reports itself entered.
    // The lambda returns whether the drop was accepted.
    auto drop = [this](const QMimeData* data) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &enter);
        if (!enter.isAccepted() || !view->isEntered()) return false;
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
        return event.isAccepted();
    };
    const auto red = fileData(picture("red.png", Qt::red));
    ASSERT_TRUE(drop(red.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view->image().isNull(); }, 20000));
    EXPECT_TRUE(alerts.isEmpty()) << "an empty well takes a picture without asking";

    // From here the question about replacing the poster is answered no.
    confirm = false;
    const auto blue = fileData(picture("blue.png", Qt::blue));
    ASSERT_TRUE(drop(blue.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !alerts.isEmpty(); }, 20000));
    EXPECT_EQ(alerts, QStringList{ZTLocalizedString("AlreadyExistsPosterAlertMsg")});
    ASSERT_TRUE(waitIdle());
    // After the refused replacement, the poster still shows the first picture.
    EXPECT_TRUE(near(posterColour(), Qt::red));

    confirm = true;
    // The clipboard takes ownership of the released data.
    QApplication::clipboard()->setMimeData(fileData(picture("yellow.png", Qt::yellow)).release());
    QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
    // The count is checked without waiting, so the question must be asked during the key press
    // itself. With `confirm` true, the paste goes ahead.
    ASSERT_EQ(alerts.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([this] { return near(posterColour(), Qt::yellow); }, 20000));
}

TEST_F(PosterViewTest, StoredSettingsAndPictureComeBackWithoutBeingWritten) {
    // A tall narrow picture makes the round kind and stretch mode give a result that clearly
    // differs from the defaults.
    ASSERT_TRUE(view->checkPasteboard(fileData(picture("tall.png", Qt::red, QSize(40, 400))).get()));
    ASSERT_TRUE(waitIdle());
    view->setPosterType(QStringLiteral("iTunesRoundPoster"));
    view->setStretchMode(true);
    const QImage composed = view->image();
    const QByteArray settings = readAll(files.settingsPath()), poster = readAll(files.posterPath());
    // Inodes catch a rewrite by renaming even when the bytes come out the same.
    const ino_t settingsNode = inode(files.settingsPath()), posterNode = inode(files.posterPath());

    ZTPosterImageView again;
    QStringList told;
    again.setAlert([&](const QString&, const QString& m, bool) {
        told << m;
        return true;
    });
    again.setWorkingPath(dir.path());
    again.loadFromWorkingPath();
    // Type, stretch mode and path are checked before waiting, so they must be set as soon as
    // loading returns; only the picture arrives later.
    EXPECT_EQ(again.posterType(), "iTunesRoundPoster");
    EXPECT_TRUE(again.stretchMode());
    EXPECT_EQ(again.imagePath(), files.templatePath());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again.isBusy(); }, 20000));
    EXPECT_EQ(again.image(), composed);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(readAll(files.settingsPath()), settings);
    EXPECT_EQ(readAll(files.posterPath()), poster);
    EXPECT_EQ(inode(files.settingsPath()), settingsNode) << "nothing is written while the poster opens";
    EXPECT_EQ(inode(files.posterPath()), posterNode);

    // A damaged settings file gives the defaults and is set aside (never saved over
    // unread), the user is told, and the poster still comes back.
    QFile damaged(files.settingsPath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The plist is cut off in the middle, so it cannot be parsed.
    damaged.write("<plist><dict><key>posterType</key>");
    damaged.close();
    ZTPosterImageView third;
    third.setAlert([&](const QString&, const QString& m, bool) {
        told << m;
        return true;
    });
    third.setWorkingPath(dir.path());
    third.loadFromWorkingPath();
    EXPECT_EQ(third.posterType(), "GeneralPoster");
    // Waiting on both conditions covers the message and the picture arriving in either order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !third.isBusy() && !told.isEmpty(); }, 20000));
    EXPECT_FALSE(third.image().isNull());
    EXPECT_FALSE(QFile::exists(files.settingsPath()));
    // The damaged file is renamed with the ".unreadable" suffix and its contents are kept as they
    // were.
    EXPECT_EQ(readAll(files.settingsPath() + ".unreadable"), "<plist><dict><key>posterType</key>");
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("poster.plist.unreadable")) << told[0].toStdString();
}
