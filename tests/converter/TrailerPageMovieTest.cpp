// The movie of a published trailer page: a trailer job's new cut replaces the movie the
// page embeds by name, while every other job keeps existing files and takes a free name.
#include "tests/converter/JobFixture.h"
#include "tests/support/MovieFixtures.h"

#include <QFile>

namespace {

using Outcome = MarquetideHelperAppDelegate::Outcome;

class TrailerPageMovie : public JobFixture {};

// Each case writes "the older cut" into site/trailer.mov and then runs a ForWeb job whose dest is
// that same file.
TEST_F(TrailerPageMovie, OnlyATrailerJobReplacesTheMovieOfItsPage) {
    struct Case {
        const char* what;
        bool trailer;
        const char* written;
        QStringList files;
    };
    const Case cases[] = {
        {"trailer cut", true, "site/trailer.mov", {"trailer.mov"}},
        {"whole movie", false, "site/trailer - 1.mov", {"trailer - 1.mov", "trailer.mov"}},
    };
    for (const Case& c : cases) {
        // The site folder is cleared for every case, so the listing below shows only what this
        // case left.
        QDir(path("site")).removeRecursively();
        QDir().mkpath(path("site"));
        QFile old(path("site/trailer.mov"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the older cut");
        old.close();
        Value j = job(MovieFixtures::mp4Movie(), 15);
        j.set(QStringLiteral("dest"), path("site/trailer.mov"));
        j.set(QStringLiteral("ForWeb"), true);
        if (c.trailer) {
            // Spans together with a time scale make the job a trailer: one span 0..600 at scale
            // 600 is a one-second cut.
            j.set(QStringLiteral("spans"), Value::array({Value::dict({{"start", Value::integer(0)}, {"end", Value::integer(600)}})}));
            j.set(QStringLiteral("timeScale"), Value::integer(600));
        }
        const Recorded r = run({writeJob("web.plist", j), path("site/trailer.mov")});
        ASSERT_EQ(r.outcome, Outcome::Completed) << c.what;
        EXPECT_EQ(r.destination, path(QLatin1String(c.written))) << c.what;
        // A trailer overwrites trailer.mov, leaving only that file. A whole movie leaves it
        // untouched and writes "trailer - 1.mov" beside it.
        EXPECT_EQ(QDir(path("site")).entryList(QDir::Files | QDir::Hidden), c.files) << c.what;
        QFile written(path(QLatin1String(c.written)));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_GT(written.size(), 1000) << c.what;
        QFile kept(path("site/trailer.mov"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The old contents survive exactly when the job is not a trailer.
        EXPECT_EQ(kept.readAll() == "the older cut", !c.trailer) << c.what;
    }
}

}  // namespace
