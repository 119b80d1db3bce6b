// The conversion program run the way the main program runs it: arguments, lines on
// standard output, the quit request on standard input, and the exit status.
#include "platform/HelperChannel.h"
#include "tests/converter/JobFixture.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/WildMovieFixtures.h"
#include "tests/platform_export/Probe.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {

class HelperProgram : public JobFixture {
protected:
    struct Run {
        std::vector<HelperChannel::Message> messages;
        int exitCode = -1;
    };
    // Starts the program; `onMessage` may write to its input. Waits for its end.
    Run start(const QStringList& arguments,
              const std::function<void(QProcess&, const HelperChannel::Message&)>& onMessage = {}) {
        Run run;
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(MQ_HELPER_EXECUTABLE), arguments);
        EXPECT_TRUE(p.waitForStarted(10000));
        HelperChannel::LineReader reader;
        QElapsedTimer clock;
        clock.start();
        while (p.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
            p.waitForReadyRead(100);
            reader.feed(p.readAllStandardOutput());
            while (reader.hasMessage()) {
                run.messages.push_back(reader.takeMessage());
                if (onMessage) onMessage(p, run.messages.back());
            }
        }
        p.waitForFinished(10000);
        reader.feed(p.readAllStandardOutput());
        while (reader.hasMessage()) run.messages.push_back(reader.takeMessage());
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return run;
    }
};

TEST_F(HelperProgram, ReportsOnItsStandardOutput) {
    Run r = start({path("only-one.plist")});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], (HelperChannel::Message{"ZTREEL_INVALIDMOVIE", "ZTREEL_ERR_NOPARAMETERS-"}));
    EXPECT_NE(r.exitCode, 0);

    const QString jobPath = writeJob("job.plist", job(MovieFixtures::mp4Movie(), 15));
    r = start({jobPath, path("out/result.mov")});
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.back(), (HelperChannel::Message{"ZTREEL_ENDOFCONVERT", jobPath + "::" + path("out/result.mov")}));
    EXPECT_TRUE(QFile::exists(path("out/result.mov")));
}

// A quit request ends the job at once and silently: no completion, cancellation or
// failure is reported, and nothing is left in the destination folder. When the job's
// cancel marker was written just before the quit (the user cancelled, then quit), the
// helper may take the marker first and report the cancellation; either way the job
// ends unfinished and the marker goes with it.
TEST_F(HelperProgram, QuitRequestOnItsInputEndsItSilently) {
    const QString jobPath = writeJob("job.plist", job(MovieFixtures::hdMovie(), 2));
    const QString marker = path("out/.result.mql");
    for (const bool cancelledFirst : {false, true}) {
        SCOPED_TRACE(cancelledFirst ? "cancel marker, then quit" : "quit alone");
        bool asked = false;
        Run r = start({jobPath, path("out/result.mov")}, [&](QProcess& p, const HelperChannel::Message& m) {
            if (!asked && m.name == "ZTREEL_CONVERTING" && m.object.contains('-')) {
                if (cancelledFirst) {
                    QFile f(marker);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    f.close();
                }
                p.write(HelperChannel::encode("ZTREEL_HELPERQUIT"));
                asked = true;
            }
        });
        ASSERT_TRUE(asked);
        for (const auto& m : r.messages) {
            EXPECT_NE(m.name, "ZTREEL_ENDOFCONVERT");
            EXPECT_NE(m.name, "ZTREEL_FAILEDCONVERT");
            if (!cancelledFirst) EXPECT_NE(m.name, "ZTREEL_CANCELCONVERT");
        }
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(files("out"), QStringList());
    }
}

// A program killed in the middle of the export leaves nothing under the movie's
// name: the movie is written under a hidden temporary name until it is complete.
TEST_F(HelperProgram, KilledMidExportLeavesNoMovieUnderItsName) {
    const QString jobPath = writeJob("job.plist", job(MovieFixtures::hdMovie(), 2));
    bool killed = false, completed = false;
    start({jobPath, path("out/result.mov")}, [&](QProcess& p, const HelperChannel::Message& m) {
        if (m.name == "ZTREEL_ENDOFCONVERT") completed = true;
        if (!killed && m.name == "ZTREEL_CONVERTING" && m.object.contains('-')) {
            killed = true;
            p.kill();
            p.waitForFinished(5000);
        }
    });
    ASSERT_TRUE(killed);
    ASSERT_FALSE(completed);
    EXPECT_FALSE(QFile::exists(path("out/result.mov")));
    // The killed run's partial movie is all it left...
    EXPECT_EQ(files("out"), QStringList({".result.mov.part"}));
    // ... and a later run of the job is not disturbed by it.
    const auto again = start({jobPath, path("out/result.mov")});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(files("out"), QStringList({"result.mov"}));
    // Killed again, then a run to another name: the leftover goes all the same.
    killed = false;
    start({jobPath, path("out/second.mov")}, [&](QProcess& p, const HelperChannel::Message& m) {
        if (!killed && m.name == "ZTREEL_CONVERTING" && m.object.contains('-')) {
            killed = true;
            p.kill();
            p.waitForFinished(5000);
        }
    });
    ASSERT_TRUE(killed);
    ASSERT_EQ(files("out"), QStringList({".second.mov.part", "result.mov"}));
    const auto third = start({writeJob("quick.plist", job(MovieFixtures::mp4Movie(), 15)), path("out/third.mov")});
    EXPECT_EQ(third.exitCode, 0);
    EXPECT_EQ(files("out"), QStringList({"result.mov", "third.mov"}));
}

// A movie cut part-way converts only up to its cut: the job fails, saying so before the
// failure (how far the movie was read, of the length it states), and leaves no shorter
// movie behind; the same movies whole convert to their full length. A Matroska movie
// dropped on the queue is judged the same way.
TEST_F(HelperProgram, SourceCutShortFailsSayingWhereItEnded) {
    const auto endedEarly = [](const Run& r) -> QStringList {
        if (r.messages.size() < 2) return {};
        return {r.messages[r.messages.size() - 2].name, r.messages[r.messages.size() - 2].object.section('-', 0, 0),
                r.messages.back().name};
    };
    const auto seconds = [](const Run& r, int part) {
        return r.messages[r.messages.size() - 2].object.section('-', part, part).toDouble();
    };
    for (const QString& format : WildMovieFixtures::tenSecondFormats()) {
        SCOPED_TRACE(format.toStdString());
        const QString out = "out-" + format;
        const QString cutJob = writeJob("cut-" + format + ".plist", job(WildMovieFixtures::tenSecondsCutInHalf(format), 15));
        Run r = start({cutJob, path(out + "/cut.mov")});
        EXPECT_EQ(endedEarly(r), QStringList({"ZTREEL_FAILUREREASON", "ZTREEL_ERR_ENDEDEARLY", "ZTREEL_FAILEDCONVERT"}));
        ASSERT_GE(r.messages.size(), 2u);
        EXPECT_EQ(r.messages.back().object, cutJob);
        EXPECT_GT(seconds(r, 1), 3.0);
        EXPECT_LT(seconds(r, 1), 7.0);
        // An MPEG program stream states no length.
        EXPECT_NEAR(seconds(r, 2), format == "mpg" ? 0.0 : 10.0, 0.2);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(files(out), QStringList());

        const QString wholeJob = writeJob("whole-" + format + ".plist", job(WildMovieFixtures::tenSeconds(format), 15));
        r = start({wholeJob, path(out + "/whole.mov")});
        EXPECT_EQ(r.exitCode, 0);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_EQ(r.messages.back().name, "ZTREEL_ENDOFCONVERT");
        EXPECT_NEAR(Probe::duration(Probe::movie(path(out + "/whole.mov"))), 10.0, 0.3);
    }
    const QString movie = path("dropped.mkv");
    ASSERT_TRUE(QFile::copy(WildMovieFixtures::tenSecondsCutInHalf("mkv"), movie));
    const Run r = start({movie, path("dropped.mov")});
    EXPECT_EQ(endedEarly(r), QStringList({"ZTREEL_FAILUREREASON", "ZTREEL_ERR_ENDEDEARLY", "ZTREEL_FAILEDCONVERT"}));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(QDir(dir.path()).entryList({"*.mov", ".*.part"}, QDir::Files | QDir::Hidden), QStringList());
}

// Whole MP4 and QuickTime movies (trimmed without re-encoding, fragmented, with B-frames,
// a variable frame rate, sound longer than the picture) convert to the length they play,
// beside cut ones that state their length and fail saying where they ended.
TEST_F(HelperProgram, TrimmedAndFragmentedMoviesConvertWholeBesideCutOnes) {
    int n = 0;
    for (const auto& movie : WildMovieFixtures::wholeMp4AndQuickTime()) {
        SCOPED_TRACE(movie.what);
        const QString result = path(QStringLiteral("out/whole-%1.mov").arg(++n));
        const Run r = start({writeJob(QStringLiteral("whole-%1.plist").arg(n), job(movie.path, 15)), result});
        EXPECT_EQ(r.exitCode, 0);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_EQ(r.messages.back().name, "ZTREEL_ENDOFCONVERT");
        EXPECT_NEAR(Probe::duration(Probe::movie(result)), movie.seconds, 0.3);
    }
    for (const auto& movie : WildMovieFixtures::cutMovies()) {
        if (movie.stated <= 0) continue;
        SCOPED_TRACE(movie.what);
        const QString jobPath = writeJob(QStringLiteral("cut-%1.plist").arg(++n), job(movie.path, 15));
        const Run r = start({jobPath, path("cut/cut.mov")});
        ASSERT_GE(r.messages.size(), 2u);
        const HelperChannel::Message& reason = r.messages[r.messages.size() - 2];
        EXPECT_EQ(reason.name, "ZTREEL_FAILUREREASON");
        EXPECT_EQ(reason.object.section('-', 0, 0), "ZTREEL_ERR_ENDEDEARLY");
        EXPECT_NEAR(reason.object.section('-', 2, 2).toDouble(), movie.stated, 0.2);
        EXPECT_EQ(r.messages.back(), (HelperChannel::Message{"ZTREEL_FAILEDCONVERT", jobPath}));
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(files("cut"), QStringList());
    }
}

// A destination whose folder is a file (or lies under one) ends the job saying which
// file stands in the way.
TEST_F(HelperProgram, DestinationFolderThatIsAFileIsNamed) {
    QFile blocker(path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString jobPath = writeJob("job.plist", job(MovieFixtures::mp4Movie(), 15));
    for (const QString& dest : {path("blocker/out.mov"), path("blocker/sub/out.mov")}) {
        SCOPED_TRACE(dest.toStdString());
        const Run r = start({jobPath, dest});
        ASSERT_GE(r.messages.size(), 2u);
        EXPECT_EQ(r.messages[r.messages.size() - 2],
                  (HelperChannel::Message{"ZTREEL_FAILUREREASON", "ZTREEL_ERR_DESTISFILE-" + path("blocker")}));
        EXPECT_EQ(r.messages.back(), (HelperChannel::Message{"ZTREEL_FAILEDCONVERT", jobPath}));
        EXPECT_NE(r.exitCode, 0);
    }
}

}  // namespace
