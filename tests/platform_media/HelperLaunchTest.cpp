#include "platform/HelperChannel.h"
#include "platform/NotificationCenter.h"
#include "utilities/ZTHelperLaunch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A stand-in conversion program: a shell script.
QString script(const QTemporaryDir& dir, const QByteArray& body) {
    const QString path = dir.filePath(QStringLiteral("helper.sh"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

struct Recorder {
    std::vector<std::pair<QString, Value>> seen;
    Recorder() {
        NotificationCenter::defaultCenter().addObserver(this, QString(), [this](const Notification& n) {
            if (n.name.startsWith(QStringLiteral("ZTREEL_")) || n.name == QStringLiteral("ARGS"))
                seen.emplace_back(n.name, n.object);
        });
    }
    ~Recorder() { NotificationCenter::defaultCenter().removeObserver(this); }
    QStringList names() const {
        QStringList n;
        for (const auto& s : seen) n << s.first;
        return n;
    }
};

bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace

// Lines from the program become notifications; the quit line ends it and no failure
// is made up for a program we asked to quit.
TEST(HelperLaunch, NotificationsInAndQuitOut) {
    QTemporaryDir dir;
    const QString helper = script(dir, "printf 'ARGS\\t%s|%s\\n' \"$1\" \"$2\"\n"
                                       "printf 'ZTREEL_READINGMOVIE\\t50.000000\\n'\n"
                                       "printf 'ZTREEL_CONVERTING\\t\\n'\n"
                                       "printf 'ZTREEL_CONVERTING\\t12.5-1:05\\n'\n"
                                       "while read -r line; do\n"
                                       "  case \"$line\" in ZTREEL_HELPERQUIT*) exit 0;; esac\n"
                                       "done\n");
    Recorder rec;
    const QString job = dir.filePath(QStringLiteral("job one.plist"));
    ASSERT_TRUE(ZTHelperLaunch::launch(helper, job, QStringLiteral("/Movies/Holiday - 1.mov")));
    EXPECT_EQ(ZTHelperLaunch::runningCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return rec.seen.size() >= 4; }));
    EXPECT_EQ(rec.names(), (QStringList{"ARGS", "ZTREEL_READINGMOVIE", "ZTREEL_CONVERTING", "ZTREEL_CONVERTING"}));
    EXPECT_EQ(rec.seen[0].second.toString(), job + QStringLiteral("|/Movies/Holiday - 1.mov"));
    EXPECT_TRUE(rec.seen[2].second.isNull());  // an empty object arrives as none
    EXPECT_EQ(rec.seen[3].second.toString(), QStringLiteral("12.5-1:05"));

    ZTQuitHelper();
    ASSERT_TRUE(waitUntil([] { return ZTHelperLaunch::runningCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.seen.size(), 4u);
    ZTQuitHelper();  // none running: no effect
}

// A program that cannot start, or dies without saying how the job ended, is reported
// as a failed conversion of its job; one that ended properly is not.
TEST(HelperLaunch, SilentEndsBecomeFailures) {
    QTemporaryDir dir;
    struct Case {
        const char* body;
        QStringList expected;
    };
    const Case cases[] = {
        {"exit 3\n", {"ZTREEL_FAILEDCONVERT"}},
        {"kill -9 $$\n", {"ZTREEL_FAILEDCONVERT"}},
        {"printf 'ZTREEL_ENDOFCONVERT\\t/j.plist::/m.mov\\n'\n", {"ZTREEL_ENDOFCONVERT"}},
        {"printf 'ZTREEL_INVALIDMOVIE\\tZTREEL_ERR_SOURCE-/j-1.plist\\n'\n", {"ZTREEL_INVALIDMOVIE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Recorder rec;
        ASSERT_TRUE(ZTHelperLaunch::launch(script(dir, c.body), QStringLiteral("/j.plist"), QStringLiteral("/m.mov")));
        ASSERT_TRUE(waitUntil([] { return ZTHelperLaunch::runningCount() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(rec.names(), c.expected);
        if (c.expected.first() == QLatin1String("ZTREEL_FAILEDCONVERT")) {
            EXPECT_EQ(rec.seen[0].second.toString(), QStringLiteral("/j.plist"));
        }
    }
    Recorder rec;
    EXPECT_FALSE(ZTHelperLaunch::launch(dir.filePath(QStringLiteral("missing")), QStringLiteral("/j.plist"), QStringLiteral("/m.mov")));
    // Reported from the event loop, never from inside the start: the caller may be
    // halfway through changing its state.
    EXPECT_TRUE(rec.names().isEmpty());
    EXPECT_EQ(ZTHelperLaunch::runningCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return !rec.seen.empty(); }));
    EXPECT_EQ(rec.names(), QStringList{"ZTREEL_FAILEDCONVERT"});
}

// Each line carries the number of the run it came from; once a run is told to
// quit, what it still says is dropped, and a run that ignores the request is killed
// after the grace period. Neither the start nor the quit waits for the program.
TEST(HelperLaunch, RunsAreToldApartAndQuitNeverWaits) {
    QTemporaryDir dir;
    // Keeps talking and never reads its input: only the kill ends it.
    const QString stubborn = script(dir, "trap '' TERM\n"
                                         "while true; do printf 'ZTREEL_CONVERTING\\t10.0-1:00\\n'; sleep 0.05; done\n");
    ZTHelperLaunch::setQuitGraceMilliseconds(300);
    std::vector<ZTHelperLaunch::RunId> lineRuns;
    std::vector<ZTHelperLaunch::RunId> ended;
    NotificationCenter::defaultCenter().addObserver(&lineRuns, QStringLiteral("ZTREEL_CONVERTING"), [&](const Notification& n) {
        lineRuns.push_back(ZTHelperLaunch::runOf(n.userInfo));
    });
    NotificationCenter::defaultCenter().addObserver(&ended, ZTHelperLaunch::kRunEnded, [&](const Notification& n) {
        ended.push_back(ZTHelperLaunch::runOf(n.userInfo));
    });
    QElapsedTimer clock;
    clock.start();
    const ZTHelperLaunch::RunId run = ZTHelperLaunch::start(stubborn, QStringLiteral("/j.plist"), QStringLiteral("/m.mov"));
    ASSERT_NE(run, 0);
    EXPECT_TRUE(ZTHelperLaunch::isRunning(run));
    ASSERT_TRUE(waitUntil([&] { return lineRuns.size() >= 2; }));
    EXPECT_EQ(lineRuns.front(), run);
    clock.restart();
    ZTHelperLaunch::quit(run);
    EXPECT_LT(clock.elapsed(), 200);
    const size_t heard = lineRuns.size();
    ASSERT_TRUE(waitUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<ZTHelperLaunch::RunId>{run});
    EXPECT_EQ(lineRuns.size(), heard);
    EXPECT_FALSE(ZTHelperLaunch::isRunning(run));
    NotificationCenter::defaultCenter().removeObserver(&lineRuns);
    NotificationCenter::defaultCenter().removeObserver(&ended);
    ZTHelperLaunch::setQuitGraceMilliseconds(5000);
}

TEST(HelperLaunch, MetadataForMovie) {
    const Value only = Value::dict({{"Name", "Holiday"}, {"Keywords", ""}, {"Rating", 3}});
    EXPECT_EQ(ZTMetadataForMovie(only), Value::dict({{"kQTMetaDataCommonKeyDisplayName", "Holiday"}}));
    const Value full = Value::dict({{"Artist", "a"}, {"Album", "b"}, {"Author", "c"}, {"Comment", "d"},
                                    {"Copyright", "e"}, {"Description", "f"}, {"Director", "g"}, {"Genre", "h"},
                                    {"Information", "i"}, {"Keywords", "j"}, {"Name", "k"}, {"Producer", "l"}});
    const Value meta = ZTMetadataForMovie(full);
    EXPECT_EQ(meta.size(), 12u);
    EXPECT_EQ(meta["kQTMetaDataCommonKeyKeywords"].toString(), QStringLiteral("j"));
    EXPECT_EQ(meta["kQTMetaDataCommonKeyProducer"].toString(), QStringLiteral("l"));
    EXPECT_TRUE(ZTMetadataForMovie(Value()).isDict());
    EXPECT_TRUE(ZTMetadataForMovie(Value()).isEmpty());
    EXPECT_EQ(elgatoBuildNumber(), 0);
}
