// Folders watched for changes: a change is heard on the owner's thread, and a folder on a
// share that fell asleep never holds the owner, neither as it is added nor as the watch goes.
#include "platform/FolderWatch.h"
#include "tests/support/SleepyMount.h"
#include "tests/support/TempHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

TEST(FolderWatch, AChangeInAWatchedFolderIsHeardOnTheOwnersThread) {
    TempHome home;
    const QString folder = home.file(QStringLiteral("Movies"));
    ASSERT_TRUE(QDir().mkpath(folder));
    FolderWatch watch;
    QStringList heard;
    bool onOwnersThread = true;
    QObject::connect(&watch, &FolderWatch::directoryChanged, [&](const QString& f) {
        heard << f;
        onOwnersThread = onOwnersThread && QThread::currentThread() == watch.thread();
    });
    watch.addPath(folder);
    watch.addPath(folder);
    EXPECT_EQ(watch.directories().size(), 1);
    // The watch is added on its thread: keep making files until one is heard.
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; heard.isEmpty() && clock.elapsed() < 20000; ++n) {
        QFile file(folder + QStringLiteral("/new-%1.mov").arg(n));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        QTest::qWait(50);
    }
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.first(), folder);
    EXPECT_TRUE(onOwnersThread);
}

// The folder's drive answered a moment ago, then fell asleep: the watch is added without
// the owner asking it anything, and the watch goes without waiting for its thread, which
// the drive holds until it wakes.
TEST(FolderWatch, AFolderOnASleepingShareHoldsNeitherTheAddNorTheEnd) {
    TempHome home;
    const QString disk = home.file(QStringLiteral("disk"));
    const QString share = home.file(QStringLiteral("share"));
    ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/Series")));
    ASSERT_TRUE(QDir().mkpath(share));
    SleepyMount drive(disk, share);
    if (!drive.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << drive.error();
    // Whatever this thread asks the share puts it to sleep, unanswered.
    drive.trapThread(pid_t(gettid()));
    drive.sleep();
    const int answeredBefore = drive.answered();
    {
        FolderWatch watch;
        watch.addPath(share + QStringLiteral("/Series"));
        EXPECT_TRUE(drive.waitForHeldRequest(20000)) << "the watch's thread did not ask the share";
    }
    // Neither the add nor the end asked the share anything on this thread.
    EXPECT_EQ(drive.answered(), answeredBefore);
    drive.wake();
}
