// Picture files that a user's data names but that are no files: a pipe in the place of a
// poster (or a picture on a network mount that stopped answering). No reader may wait for
// it, the grid shows its fallback picture, and the quit does not wait for a reader that
// is held in the file system.
#include "platform/SafeImageReader.h"
#include "views/ImageBrowserView.h"
#include "views/ThumbnailCache.h"
#include "views/ZTTransitionImageView.h"
#include "platform/Workers.h"
#include "tests/support/SilentMount.h"
#include "tests/support/MainThreadCheck.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// How long a test waits before it takes a reader as held for ever: far beyond any
// answer on a loaded machine; the test fails then, instead of hanging.
constexpr auto kWatchdog = std::chrono::seconds(30);

QString makePipe(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

// Lets a reader held in opening the pipe go: a writer that comes and goes at once gives
// it an empty file.
void releasePipe(const QString& path) {
    for (int i = 0; i < 100; ++i) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Runs `read` on a thread of its own; whether it came back before the watchdog. A read
// held by the pipe is let go afterwards, so the test ends either way.
bool returnsWithoutAWriter(const QString& pipe, const std::function<QImage()>& read, QImage* out) {
    std::packaged_task<QImage()> task(read);
    std::future<QImage> result = task.get_future();
    std::thread reader(std::move(task));
    const bool returned = result.wait_for(kWatchdog) == std::future_status::ready;
    if (!returned) releasePipe(pipe);
    reader.join();
    *out = result.get();
    return returned;
}

TEST(PictureFiles, EveryPictureReaderRefusesAPipeWithoutWaiting) {
    QTemporaryDir dir;
    const QString pipe = makePipe(dir, QStringLiteral("poster.png"));
    ASSERT_FALSE(pipe.isEmpty());
    struct Reader {
        const char* name;
        std::function<QImage(const QString&)> read;
    };
    const Reader readers[] = {
        {"thumbnail cache", [](const QString& p) { return MainThreadCheck::directly([&] { return ThumbnailCache::decodeImageFile(p, 128); }); }},
        {"slide show", [](const QString& p) { return MainThreadCheck::directly([&] { return ZTTransitionImageView::thumbnailPicture(p, 128); }); }},
        {"picture reader", [](const QString& p) { return MainThreadCheck::directly([&] { return SafeImageReader::readImage(p); }); }},
    };
    for (const Reader& r : readers) {
        QImage img;
        EXPECT_TRUE(returnsWithoutAWriter(pipe, [&] { return r.read(pipe); }, &img)) << r.name << " waited for a writer";
        EXPECT_TRUE(img.isNull()) << r.name;
    }
    // A real picture under the same kind of name is read, by its suffix as before.
    const QString real = dir.filePath(QStringLiteral("real.png"));
    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(real));
    for (const Reader& r : readers) {
        const QImage img = r.read(real);
        ASSERT_FALSE(img.isNull()) << r.name;
        EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2), QColor(Qt::red)) << r.name;
    }
    // A regular file reads as a reader given the path reads it: the suffix goes first,
    // the contents decide without one.
    const QString named[] = {QStringLiteral("plain.png"), QStringLiteral("upper.PNG"), QStringLiteral("no suffix"),
                             QStringLiteral("png under a jpg name.jpg"), QStringLiteral("bitmap.bmp")};
    for (const QString& name : named) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(real, path));
        if (name.endsWith(QLatin1String(".bmp"))) ASSERT_TRUE(picture.save(path, "BMP"));
        QImageReader byPath(path);
        const MainThreadFiles::Allowed direct;
        SafeImageReader safe(path);
        EXPECT_TRUE(safe.isOpen()) << name.toStdString();
        EXPECT_EQ(safe.size(), byPath.size()) << name.toStdString();
        const QImage a = byPath.read(), b = safe.read();
        EXPECT_EQ(b.isNull(), a.isNull()) << name.toStdString();
        EXPECT_EQ(b.size(), a.size()) << name.toStdString();
    }
    const MainThreadFiles::Allowed direct;
    EXPECT_FALSE(SafeImageReader(pipe).isOpen());
    EXPECT_FALSE(SafeImageReader(dir.path()).isOpen());
    EXPECT_FALSE(SafeImageReader(QString()).isOpen());
}

class OnePictureModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : paths.size(); }
    QVariant data(const QModelIndex& i, int role) const override {
        switch (role) {
        case Qt::DisplayRole: return QStringLiteral("Movie %1").arg(i.row());
        case ImageBrowserRole::ImageUID: return paths.value(i.row());
        case ImageBrowserRole::ImageVersion: return 1u;
        }
        return {};
    }
    QStringList paths;
};

// Tells what each cell was drawn with.
class RecordingCell : public ImageBrowserCellPainter {
public:
    void paint(QPainter&, const ImageBrowserCell& cell, const ImageBrowserView&) const override {
        if (cell.index.row() == 0 && cell.ready && cell.fallback && onFallback) onFallback();
    }
    std::function<void()> onFallback;
};

// A pipe named as a poster in the grid: the cell shows the fallback picture, and the
// grid with its cache goes at once.
TEST(PictureFiles, APipeInTheGridShowsTheFallbackAndTheGridGoesAtOnce) {
    QTemporaryDir dir;
    const QString pipe = makePipe(dir, QStringLiteral("poster.jpg"));
    ASSERT_FALSE(pipe.isEmpty());
    OnePictureModel model;
    model.paths << pipe;
    auto view = std::make_unique<ImageBrowserView>();
    auto cell = std::make_shared<RecordingCell>();
    view->setCellPainter(cell);
    view->setFallbackImage(QImage(16, 16, QImage::Format_RGB32));
    view->resize(400, 300);
    view->setModel(&model);
    QEventLoop loop;
    bool fallbackShown = false;
    cell->onFallback = [&] {
        fallbackShown = true;
        loop.quit();
    };
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
    watchdog.start(std::chrono::milliseconds(kWatchdog));
    view->show();
    view->viewport()->update();
    loop.exec();
    EXPECT_TRUE(fallbackShown) << "the grid still waits for the pipe";
    if (!fallbackShown) releasePipe(pipe);
    // The grid (and the cache it owns) goes without waiting for anything.
    std::promise<void> gone;
    std::future<void> goneFuture = gone.get_future();
    std::thread guard([&] {
        if (goneFuture.wait_for(kWatchdog) != std::future_status::ready) {
            ADD_FAILURE() << "the grid's cache waited for its reader";
            releasePipe(pipe);
        }
    });
    view.reset();
    gone.set_value();
    guard.join();
}

// A reader held in the file system (a network mount that stopped answering) cannot be
// joined: the cache's end waits for it only a moment, and what the reader does when it
// comes back reaches nothing that went with the cache.
TEST(PictureFiles, TheCacheGoesWhileAReaderIsHeldInTheFileSystem) {
    struct Stall {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool released = false;
        bool returned = false;
    };
    auto stall = std::make_shared<Stall>();
    auto cache = std::make_unique<ThumbnailCache>();
    cache->setDecoder([stall](const QString&, int) {
        std::unique_lock lock(stall->mutex);
        stall->entered = true;
        stall->changed.notify_all();
        stall->changed.wait(lock, [&] { return stall->released; });
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::green);
        stall->returned = true;
        stall->changed.notify_all();
        return img;
    });
    int delivered = 0;
    QObject::connect(cache.get(), &ThumbnailCache::imageReady, [&delivered] { ++delivered; });
    cache->setWanted({{QStringLiteral("/mnt/stalled/poster.jpg"), 1, 128},
                      {QStringLiteral("/mnt/stalled/other.jpg"), 1, 128}});
    {
        std::unique_lock lock(stall->mutex);
        ASSERT_TRUE(stall->changed.wait_for(lock, kWatchdog, [&] { return stall->entered; }));
    }
    // The cache goes on the main thread; a guard lets the reader go if that waits too long.
    std::promise<void> gone;
    std::future<void> goneFuture = gone.get_future();
    bool guardFired = false;
    std::thread guard([&] {
        if (goneFuture.wait_for(kWatchdog) != std::future_status::ready) {
            guardFired = true;
            std::lock_guard lock(stall->mutex);
            stall->released = true;
            stall->changed.notify_all();
        }
    });
    cache.reset();
    gone.set_value();
    guard.join();
    EXPECT_FALSE(guardFired) << "the cache waited for its held reader";
    // The reader comes back later: its picture is dropped, and it takes no other request.
    {
        std::unique_lock lock(stall->mutex);
        stall->released = true;
        stall->changed.notify_all();
        ASSERT_TRUE(stall->changed.wait_for(lock, kWatchdog, [&] { return stall->returned; }));
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

// Posters on a drive that stopped answering hold the decoders that read them; the other
// posters still come (a held decoder no longer counts among those at work), and the
// quit's bounded wait counts the held ones.
TEST(PictureFiles, PostersOnADriveThatDoesNotAnswerHoldNoOtherPoster) {
    QTemporaryDir dir;
    const QString share = dir.filePath("Share");
    ASSERT_TRUE(QDir().mkpath(share));
    const QString local = dir.filePath("local.png");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(local));
    SilentMount mount(share);
    if (!mount.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << mount.error();
    auto cache = std::make_unique<ThumbnailCache>();
    QStringList ready;
    QObject::connect(cache.get(), &ThumbnailCache::imageReady, [&ready](const QString& path) { ready << path; });
    cache->setWanted({{share + "/a.jpg", 1, 128}, {share + "/b.jpg", 1, 128}, {share + "/c.jpg", 1, 128}, {local, 1, 128}});
    ASSERT_TRUE(mount.waitForRequest(60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ready.contains(local); }, 120000)) << "the local poster waited behind the held ones";
    EXPECT_FALSE(cache->image(local, 1, 128).image.isNull());
    EXPECT_GE(Workers::waitForAll(std::chrono::milliseconds(0)), 1);
}

}  // namespace
