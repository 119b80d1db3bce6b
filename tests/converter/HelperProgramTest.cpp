// The conversion program run the way the main program runs it: arguments, lines on
// standard output, the quit request on standard input, and the exit status.
#include "platform/HelperChannel.h"
#include "tests/converter/JobFixture.h"
#include "tests/support/MovieFixtures.h"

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

}  // namespace
