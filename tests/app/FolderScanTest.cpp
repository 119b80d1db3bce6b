// The folder listing behind the media and movie browsers: order, what is left out,
// what is never entered or opened, cancelling, and stale results.
#include "app/browsers/FolderScan.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/MainThreadCheck.h"
#include "tests/support/GuiWatchdog.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gradient.h"
#include "tests/support/SleepyMount.h"
#include "platform/Workers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

void writeFile(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QStringList relativePaths(const FolderScanResult& r, const QString& root) {
    QStringList out;
    for (const FolderEntry& e : r.entries) out << QDir(root).relativeFilePath(e.path);
    return out;
}

// Runs the scan on a thread without the right to read past permissions, so an
// unreadable folder stays unreadable even when the tests run as root.
FolderScanResult scanWithoutOverride(const QString& folder, const FolderScanOptions& options = {}) {
    FolderScanResult result;
    std::thread worker([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &header, data) == 0) {
            data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            syscall(SYS_capset, &header, data);  // this thread only
        }
        std::atomic<bool> cancel{false};
        result = scanFolder(folder, options, cancel);
    });
    worker.join();
    return result;
}

TEST(FolderScan, ListsEverythingDepthFirstInFinderOrderLeavingHiddenEntriesOut) {
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/Season/Episode 10.mp4", "0123456789");
    writeFile(root + "/Season/Episode 9.mp4", "abc");
    writeFile(root + "/Season/.DS_Store");
    writeFile(root + "/.hidden/inside.mp4");
    writeFile(root + "/alpha.txt", "");
    std::atomic<bool> cancel{false};
    const FolderScanResult r = scanFolder(root, {}, cancel);
    EXPECT_TRUE(r.folderReadable);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(relativePaths(r, root), (QStringList{"alpha.txt", "Season", "Season/Episode 9.mp4", "Season/Episode 10.mp4"}));
    ASSERT_EQ(r.entries.size(), 4);
    EXPECT_EQ(r.entries[0].size, 0);
    EXPECT_TRUE(r.entries[1].isFolder);
    EXPECT_EQ(r.entries[2].size, 3);
    EXPECT_EQ(r.entries[3].size, 10);
    EXPECT_TRUE(QFileInfo(r.entries[3].path).isAbsolute());
}

// A link back up the tree, a named pipe and a folder nobody may read: the scan ends,
// lists each of them once, enters none and opens none.
TEST(FolderScan, LoopsPipesAndUnreadableFoldersAreListedButNotEntered) {
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/Movies/a.mov");
    ASSERT_TRUE(QFile::link(root, root + "/Movies/loop"));
    ASSERT_TRUE(QFile::link(root + "/Movies/a.mov", root + "/Movies/b link.mov"));
    ASSERT_EQ(mkfifo(QFile::encodeName(root + "/Movies/pipe.mov").constData(), 0600), 0);
    writeFile(root + "/Movies/Locked/secret.mov");
    ASSERT_EQ(chmod(QFile::encodeName(root + "/Movies/Locked").constData(), 0), 0);

    const FolderScanResult all = scanWithoutOverride(root);
    chmod(QFile::encodeName(root + "/Movies/Locked").constData(), 0700);
    EXPECT_EQ(relativePaths(all, root), (QStringList{"Movies", "Movies/a.mov", "Movies/b link.mov", "Movies/Locked",
                                                     "Movies/loop", "Movies/pipe.mov"}));
    EXPECT_EQ(all.unreadableFolders, 1);
    ASSERT_EQ(all.entries.size(), 6);
    EXPECT_EQ(all.entries[2].size, 1);   // a link to a file has the file's size
    EXPECT_EQ(all.entries[4].size, -1);  // the loop link is not a file
    EXPECT_FALSE(all.entries[4].isFolder);
    EXPECT_EQ(all.entries[5].size, -1);  // the pipe is never opened

    const FolderScanResult missing = scanWithoutOverride(root + "/nothing here");
    EXPECT_FALSE(missing.folderReadable);
    EXPECT_TRUE(missing.entries.isEmpty());
}

// Only files FFmpeg opens as movies, by file name in Finder order; a pipe with a movie
// name would block a reader and is never opened.
TEST(FolderScan, MoviesOnlyKeepsFilesThatOpenAsMovies) {
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + "/Later");
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), root + "/Trip 10.mp4"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mkvMovie(), root + "/Later/Trip 9.mkv"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), root + "/.hidden.mov"));
    writeFile(root + "/broken.mp4", "not a movie at all");
    writeFile(root + "/notes.txt", "text");
    ASSERT_EQ(mkfifo(QFile::encodeName(root + "/pipe.mp4").constData(), 0600), 0);
    FolderScanOptions options;
    options.moviesOnly = true;
    std::atomic<bool> cancel{false};
    const FolderScanResult r = MainThreadCheck::directly([&] { return scanFolder(root, options, cancel); });
    EXPECT_EQ(relativePaths(r, root), (QStringList{"Later/Trip 9.mkv", "Trip 10.mp4"}));
    ASSERT_EQ(r.entries.size(), 2);
    EXPECT_EQ(r.entries[1].size, QFileInfo(MovieFixtures::mp4Movie()).size());

    // The walk alone without sizes: every movie-named regular file (the broken one too),
    // in the same order, none of them looked at.
    options.probeMovies = false;
    options.readSizes = false;
    const FolderScanResult names = MainThreadCheck::directly([&] { return scanFolder(root, options, cancel); });
    EXPECT_EQ(relativePaths(names, root), (QStringList{"broken.mp4", "Later/Trip 9.mkv", "Trip 10.mp4"}));
    for (const FolderEntry& e : names.entries) EXPECT_EQ(e.size, FolderEntry::kSizeNotRead);
}

TEST(FolderScan, CancellingStopsTheWalk) {
    QTemporaryDir dir;
    for (int i = 0; i < 200; ++i) writeFile(dir.path() + QStringLiteral("/f%1").arg(i));
    std::atomic<bool> cancel{false};
    int seen = 0;
    FolderScanOptions options;
    options.visited = [&](const QString&) {
        if (++seen == 10) cancel = true;
    };
    const FolderScanResult r = scanFolder(dir.path(), options, cancel);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(seen, 10);
    EXPECT_LE(r.entries.size(), 10);
}

// Only the last scan started reaches the browser: an earlier one is dropped even when
// its result is already on its way, and a cancelled one delivers nothing.
TEST(FolderScan, ScannerDeliversOnlyTheLastScan) {
    QTemporaryDir first, second;
    writeFile(first.path() + "/one");
    writeFile(second.path() + "/two");
    writeFile(second.path() + "/three");
    FolderScanner scanner;
    QVector<FolderScanResult> got;
    QObject::connect(&scanner, &FolderScanner::finished, [&](const FolderScanResult& r) { got << r; });
    scanner.start(first.path());
    scanner.start(second.path());
    EXPECT_TRUE(scanner.isScanning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.isEmpty(); }, 10000));
    Workers::pool()->waitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].folder, second.path());
    EXPECT_EQ(got[0].entries.size(), 2);
    EXPECT_FALSE(scanner.isScanning());

    scanner.start(first.path());
    scanner.cancel();
    Workers::pool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), 1);
    EXPECT_FALSE(scanner.isScanning());
}

// A scanner destroyed while its worker runs: the worker ends without a receiver.
TEST(FolderScan, ScannerGoneBeforeItsWorkerEnds) {
    QTemporaryDir dir;
    for (int i = 0; i < 50; ++i) writeFile(dir.path() + QStringLiteral("/f%1").arg(i));
    auto scanner = std::make_unique<FolderScanner>();
    scanner->start(dir.path());
    scanner.reset();
    Workers::pool()->waitForDone();
    QCoreApplication::processEvents();
    SUCCEED();
}

}  // namespace

// Folders listed on a share that fell asleep, as many at once as the program's pool has
// threads, leave the window drawing: Qt fills a large gradient on the window's thread with
// the help of the application's own pool, which the listings must not hold.
TEST(FolderScan, ListingsHeldByASleepingShareLeaveTheWindowDrawing) {
    QTemporaryDir disk, share;
    writeFile(disk.path() + QStringLiteral("/Films/one.mov"));
    auto drive = std::make_unique<SleepyMount>(disk.path(), share.path());
    if (!drive->mounted()) GTEST_SKIP() << "no file system can be mounted here: " << drive->error();
    drive->sleep();
    std::vector<std::unique_ptr<FolderScanner>> scanners;
    for (int i = 0; i < Workers::pool()->maxThreadCount(); ++i) {
        scanners.push_back(std::make_unique<FolderScanner>());
        scanners.back()->start(share.path() + QStringLiteral("/Films"));
    }
    ASSERT_TRUE(drive->waitForHeldRequest(60000));
    {
        GuiWatchdog dog("ListingsHeldByASleepingShare");
        dog.onHeld(std::chrono::milliseconds(4000), [&] { drive->wake(); });
        dog.resetPauses();
        // The window's ground: a column of its gradient, as tall as a window.
        QImage column(1, 1200, QImage::Format_ARGB32_Premultiplied);
        column.fill(Qt::transparent);
        {
            QPainter painter(&column);
            Canvas canvas(painter, QSizeF(column.size()), false);
            Gradient(Qt::white, Qt::darkGray).drawInRect(canvas, QRectF(QPointF(0, 0), QSizeF(column.size())), 270);
        }
        EXPECT_LT(dog.longestPause().count(), 1000) << "the window's drawing waited for the share";
        EXPECT_NE(column.pixel(0, 0), column.pixel(0, column.height() - 1));
    }
    drive->wake();
    scanners.clear();
    Workers::pool()->waitForDone();
    drive.reset();
}
