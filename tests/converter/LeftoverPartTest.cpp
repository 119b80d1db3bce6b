// Partial movies that killed runs left in the export folder are removed before the
// next run writes there; anything else in the folder stays.
#include "tests/converter/JobFixture.h"
#include "platform/LeftoverFiles.h"
#include "tests/support/MovieFixtures.h"

#include <memory>

namespace {

using Outcome = MarquetideHelperAppDelegate::Outcome;

// The Movies folder gets three true leftovers and eight look-alikes, each breaking the leftover
// pattern of a leading dot, a name, then ".mov.part" in one way: no dot, no name, another suffix,
// an added suffix, upper case, or no ".part". It also gets a folder and a link that match the
// pattern, and a part another run holds. After the run, only the three leftovers may be gone.
TEST_F(JobFixture, RunRemovesPartialMoviesOfKilledRunsOnly) {
    ASSERT_TRUE(QDir().mkpath(path("Movies/.Folder.mov.part")));
    const QString outside = path("outside.mov");
    // The file lies outside Movies, so removing the link's target, and not the link, would show as
    // its loss.
    QFile(outside).open(QIODevice::WriteOnly);
    auto make = [this](const QString& name) {
        QFile f(path("Movies/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a movie");
    };
    const QStringList leftovers = {".Old.mov.part", ".Holiday.mov.part", ".Two words - 1.mov.part"};
    const QStringList lookAlikes = {"Old.mov.part",       ".mov.part",     ".notes.part",   ".Old.mov.part.bak",
                                    ".Old.mov.partial",   ".Old.mp4.part", ".Old.mov.PART", "Holiday.mov"};
    for (const QString& name : leftovers + lookAlikes) make(name);
    ASSERT_TRUE(QFile::link(outside, path("Movies/.Link.mov.part")));
    // Another run writing into the same folder right now.
    const auto running = std::make_unique<LeftoverFiles::WriteHold>(path("Movies/.Busy.mov.part"));
    ASSERT_TRUE(running->isHeld());

    const QString jobPath = writeJob("job.plist", job(MovieFixtures::mp4Movie(), 15));
    const Recorded r = run({jobPath, path("Movies/Holiday.mov")});
    ASSERT_EQ(r.outcome, Outcome::Completed);
    // "Holiday.mov", one of the look-alikes, already exists, so the free-name choice moves the
    // result to "Holiday - 1.mov".
    EXPECT_EQ(r.destination, path("Movies/Holiday - 1.mov"));

    QStringList expected = lookAlikes;
    expected << ".Busy.mov.part" << ".Link.mov.part" << "Holiday - 1.mov";
    expected.sort();
    QStringList left = files("Movies");
    left.sort();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(QFileInfo(path("Movies/.Folder.mov.part")).isDir());
    EXPECT_TRUE(QFile::exists(outside));
}

}  // namespace
