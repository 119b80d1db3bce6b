// The playlist's resume file: one line "ID::time value", read back only when it is
// exactly that, written whole.
#include "player/PlaylistResume.h"

#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Each accepted row must also round-trip through format unchanged, so any text that parses is
// exactly the text format would write for it.
TEST(PlaylistResume, ReadsOnlyAWellFormedPosition) {
    const struct {
        const char* text;
        bool valid;
        const char* id;
        // The largest accepted value is the signed 64-bit maximum; one more is refused rather than
        // wrapped.
        long long value;
    } cases[] = {
        {"4F2A-11::54000", true, "4F2A-11", 54000},
        {"M1::0", true, "M1", 0},
        {"M1::9223372036854775807", true, "M1", 9223372036854775807LL},
        {"M1::9223372036854775808", false, "", 0},  // past 64 bits
        {"M1::-600", false, "", 0},
        {"M1::+600", false, "", 0},
        {"M1::12ab", false, "", 0},
        {"M1::600\n", false, "", 0},
        {"M1::", false, "", 0},
        {"::600", false, "", 0},
        {"M1:600", false, "", 0},
        {"M1::600::7", false, "", 0},
        {"", false, "", 0},
        {"garbage", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<PlaylistResume::Position> p = PlaylistResume::parse(QString::fromUtf8(c.text));
        // ASSERT ends the test on a mismatch, so an absent position is never dereferenced below.
        ASSERT_EQ(bool(p), c.valid);
        if (!p) continue;
        EXPECT_EQ(p->itemID, QString::fromUtf8(c.id));
        EXPECT_EQ(p->timeValue, c.value);
        // Formatting the parsed position must give back the input text exactly.
        EXPECT_EQ(PlaylistResume::format(*p), QString::fromUtf8(c.text)) << "written back the same";
    }
}

TEST(PlaylistResume, WritesWholeIntoAnExistingFolderOnly) {
    TempHome home;
    const QString folder = home.file("Data/L1");
    // QFile::exists is also true for a directory, so this also checks that the failed write did
    // not create the folder.
    EXPECT_FALSE(PlaylistResume::write(folder, {QStringLiteral("M2"), 54000})) << "no folder, no file";
    EXPECT_FALSE(QFile::exists(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(PlaylistResume::write(folder, {QStringLiteral("M2"), 54000}));
    QFile f(folder + QStringLiteral("/playlist.index"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds exactly the formatted line, with no trailing newline.
    EXPECT_EQ(f.readAll(), QByteArray("M2::54000"));
    f.close();
    ASSERT_TRUE(PlaylistResume::write(folder, {QStringLiteral("M3"), 1}));
    EXPECT_EQ(PlaylistResume::read(folder)->itemID, QStringLiteral("M3"));
    // Counting hidden files too catches any leftover from writing the file whole.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
    // A file far too large to be ours is not read.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A valid position followed by 100000 spaces must be refused on read.
    f.write(QByteArray("M3::1") + QByteArray(100000, ' '));
    f.close();
    EXPECT_FALSE(PlaylistResume::read(folder));
}
