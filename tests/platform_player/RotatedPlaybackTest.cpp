// A phone movie with rotation metadata plays upright, at its turned size.
#include "platform/player/MoviePlayer.h"
#include "tests/platform_player/PlayerTestSupport.h"
#include "tests/support/WildMovieFixtures.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PlayerTestSupport;

TEST(RotatedPlayback, PicturesAreUprightAtTheTurnedSize) {
    MoviePlayer::setDefaultAudioOutput(QStringLiteral("null"));
    for (const int degrees : {90, 180, 270}) {
        SCOPED_TRACE(degrees);
        const QString path = WildMovieFixtures::rotated(degrees);
        const QSize upright = degrees == 180 ? QSize(320, 240) : QSize(240, 320);
        MoviePlayer player;
        ASSERT_TRUE(player.open(path));
        ASSERT_TRUE(waitUntil([&] { return player.loadState() != MoviePlayer::LoadState::Loading; }));
        ASSERT_TRUE(waitUntil([&] { return !player.currentFrame().isNull(); }));
        // The core reports the turned size in its own event, which may come after the first picture.
        EXPECT_TRUE(waitUntil([&] { return player.videoSize() == upright; })) << "size " << player.videoSize().width()
                                                                             << "x" << player.videoSize().height();
        // The ffmpeg tool turns the pictures by the same metadata.
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.png"));
        QProcess tool;
        tool.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                              QStringLiteral("-frames:v"), QStringLiteral("1"), first});
        ASSERT_TRUE(tool.waitForFinished(30000));
        const QImage picture = player.currentFrame();
        ASSERT_EQ(picture.size(), upright);
        EXPECT_LT(meanDifference(picture, QImage(first).convertToFormat(QImage::Format_RGB32)), 4.5);
    }
}
