/*
 * Checks MediaFormats against FFmpeg: the importable extensions come sorted and without repeats,
 * the file's content alone decides whether it can be opened and what type code it has, and the
 * component queries answer from FFmpeg.
 */
#include "platform/media/MediaFormats.h"
#include "tests/support/MovieFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(MediaFormats, ImportableExtensionsComeFromTheDemuxers) {
    const QStringList exts = MediaFormats::importableExtensions();
    for (const char* e : {"mov", "mp4", "m4v", "mkv", "webm", "avi", "wmv", "asf", "flv", "3gp", "mpg", "ts", "dv", "ogg", "mxf"})
        EXPECT_TRUE(exts.contains(QLatin1String(e))) << e;
    // Subtitles, text, still pictures and playlists are not movies.
    for (const char* e : {"txt", "srt", "ass", "sub", "jpg", "png", "gif", "m3u8", "mpd", "yuv", "nfo"})
        EXPECT_FALSE(exts.contains(QLatin1String(e))) << e;
    QStringList sorted = exts;
    sorted.sort();
    // The list must already be in sorted order.
    EXPECT_EQ(exts, sorted);
    QStringList unique = exts;
    // removeDuplicates answers how many it removed, so 0 means no extension is listed twice.
    EXPECT_EQ(unique.removeDuplicates(), 0);
}

TEST(MediaFormats, ContentDecidesCanOpenAndTypeCode) {
    QTemporaryDir dir;
    // The copies have no extensions, so only their content can decide; the file named m4v holds
    // the Matroska fixture.
    const QString clip = dir.filePath(QStringLiteral("clip"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), clip));
    const QString m4v = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mkvMovie(), m4v));
    const QString text = dir.filePath(QStringLiteral("notes"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Movie night notes\n");
    f.close();

    EXPECT_TRUE(MediaFormats::canOpen(clip));
    EXPECT_TRUE(MediaFormats::canOpen(m4v));
    EXPECT_FALSE(MediaFormats::canOpen(text));
    // A path that does not exist is answered false.
    EXPECT_FALSE(MediaFormats::canOpen(dir.filePath(QStringLiteral("absent"))));
    EXPECT_EQ(MediaFormats::typeCodeOfFile(clip), QStringLiteral("'MooV'"));
    EXPECT_EQ(MediaFormats::typeCodeOfFile(text), QString());
    EXPECT_EQ(MediaFormats::typeCodeOfFile(m4v), QString());  // Matroska has no movie type code
}

TEST(MediaFormats, OutsideComponentsAnsweredByFfmpeg) {
    EXPECT_TRUE(MediaFormats::canReadMatroska());
    EXPECT_TRUE(MediaFormats::canReadWindowsMedia());
    EXPECT_TRUE(MediaFormats::canReadMpeg4Part2());
    EXPECT_FALSE(MediaFormats::hasHardwareEncoder());
    EXPECT_FALSE(MediaFormats::hasDecoder("no-such-codec"));
}
