// The ways into a movie file tell the watcher when the main thread takes them, and only
// then: a worker's reading and a test's own reading under Allowed are not told.
#include "platform/MainThreadFiles.h"
#include "platform/media/FrameGrabber.h"
#include "platform/media/MediaFile.h"
#include "tests/support/MovieFixtures.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

QStringList told;

void remember(const char* wayIn, const QString& path) { told << QString::fromLatin1(wayIn) + QLatin1Char(' ') + path; }

class MainThreadFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        told.clear();
        MainThreadFiles::setWatcher(&remember);
    }
    void TearDown() override { MainThreadFiles::setWatcher(nullptr); }
};

TEST_F(MainThreadFilesTest, OnlyTheMainThreadsWaysInAreTold) {
    const QString movie = MovieFixtures::movMovie();
    const std::function<void()> ways[] = {
        [&] { EXPECT_NE(MediaFile::open(movie), nullptr); },
        [&] { EXPECT_TRUE(FrameGrabber(movie).isValid()); },
    };
    const QStringList names = {QStringLiteral("MediaFile::open ") + movie, QStringLiteral("FrameGrabber ") + movie};
    for (size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(names[int(i)].toStdString());
        told.clear();
        std::thread worker(ways[i]);
        worker.join();
        EXPECT_TRUE(told.isEmpty()) << "a worker's reading was told";
        {
            const MainThreadFiles::Allowed allowed;
            ways[i]();
        }
        EXPECT_TRUE(told.isEmpty()) << "an allowed reading was told";
        ways[i]();
        EXPECT_EQ(told, QStringList{names[int(i)]});
    }
}

}  // namespace
