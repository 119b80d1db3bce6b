// Damaged and crafted job lists through the real conversion program, run as the
// main program runs it: each ends promptly with its error (or converts soundly), the
// program never crashes or hangs, and the job list is left byte for byte as it was.
#include "converter/ConversionJob.h"
#include "platform/HelperChannel.h"
#include "tests/converter/JobFixture.h"
#include "platform/media/MediaFile.h"
#include "tests/support/MovieFixtures.h"
#include "subtitles/SubtitleAttributes.h"

#include <QElapsedTimer>
#include <QFont>
#include <QProcess>

#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// 53 bytes: a dictionary whose only key is the UTF-16 text "é" followed by U+0000.
const QByteArray kNulKeyList("bplist00\xd1\x01\x02\x62\x00\xe9\x00\x00\x10\x01\x08\x0b\x10\x00\x00\x00\x00\x00\x00\x01\x01"
                             "\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                             "\x00\x12",
                             53);

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

class HostileJobList : public JobFixture {
protected:
    static constexpr int kQuick = 15;  // the web-small preset: quick at the fixtures' size

    struct Run {
        std::vector<HelperChannel::Message> messages;
        bool crashed = false;
        int exitCode = -1;
        qint64 elapsed = 0;
        // The processor time the program used: its own work, which a machine busy with
        // other work stretches far less than the time on the clock.
        qint64 processorMs = 0;
    };
    static qint64 childrenProcessorMs() {
        rusage used{};
        ::getrusage(RUSAGE_CHILDREN, &used);
        return qint64(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000 +
               (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
    }
    // Runs the program until it ends or `limit` ms have passed (then kills it: a program
    // that waits for ever ends there); `onMessage` may signal it.
    Run start(const QStringList& arguments, qint64 limit,
              const std::function<void(QProcess&, const HelperChannel::Message&)>& onMessage = {}) {
        Run run;
        const qint64 processorBefore = childrenProcessorMs();
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        p.start(QStringLiteral(MQ_HELPER_EXECUTABLE), arguments);
        EXPECT_TRUE(p.waitForStarted(10000));
        HelperChannel::LineReader reader;
        while (p.state() != QProcess::NotRunning && clock.elapsed() < limit) {
            p.waitForReadyRead(50);
            reader.feed(p.readAllStandardOutput());
            while (reader.hasMessage()) {
                run.messages.push_back(reader.takeMessage());
                if (onMessage) onMessage(p, run.messages.back());
            }
        }
        if (p.state() != QProcess::NotRunning) {
            ADD_FAILURE() << "still running after " << limit << " ms";
            p.kill();
        }
        p.waitForFinished(5000);
        run.elapsed = clock.elapsed();
        run.processorMs = childrenProcessorMs() - processorBefore;
        reader.feed(p.readAllStandardOutput());
        while (reader.hasMessage()) run.messages.push_back(reader.takeMessage());
        run.crashed = p.exitStatus() != QProcess::NormalExit;
        run.exitCode = run.crashed ? -1 : p.exitCode();
        return run;
    }

    static QByteArray deepXml(int depth) {
        QByteArray x("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n");
        for (int i = 0; i < depth; ++i) x += "<array>";
        for (int i = 0; i < depth; ++i) x += "</array>";
        return x + "</plist>\n";
    }

    void writeRaw(const QString& p, const QByteArray& bytes) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(HostileJobList, EndsPromptlyWithItsErrorAndLeavesTheListAsItWas) {
    const QString fifo = path("pipe.plist");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = path("zero.plist");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString huge = path("huge.plist");  // sparse: past the limit without using the disk
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(SafeFile::kJobListLimit + 1));
    }
    QByteArray binaryChain("bplist00");  // 100,000 arrays each holding the next
    {
        const int n = 100000;
        for (int i = 0; i < n; ++i) {
            binaryChain += '\xA1';
            for (int b = 3; b >= 0; --b) binaryChain += char(((i + 1) >> (8 * b)) & 0xFF);
        }
        binaryChain += QByteArray("\x10\x01", 2);
        const int table = int(binaryChain.size());
        for (int i = 0; i <= n; ++i) {
            const int off = 8 + 5 * i;
            for (int b = 3; b >= 0; --b) binaryChain += char((off >> (8 * b)) & 0xFF);
        }
        QByteArray trailer(6, '\0');
        trailer += char(4);
        trailer += char(4);
        for (quint64 v : {quint64(n + 1), quint64(0), quint64(table)})
            for (int b = 7; b >= 0; --b) trailer += char((v >> (8 * b)) & 0xFF);
        binaryChain += trailer;
    }

    struct Case {
        const char* name;
        QString path;
        QByteArray bytes;  // written to `path` unless empty
        const char* error;  // the code the program ends with
    };
    const Case cases[] = {
        {"a pipe", fifo, {}, "ZTREEL_ERR_NOINFOR"},
        {"a link to /dev/zero", zero, {}, "ZTREEL_ERR_NOINFOR"},
        {"larger than any job list", huge, {}, "ZTREEL_ERR_NOINFOR"},
        {"XML 50,000 levels deep", path("deep.plist"), deepXml(50000), "ZTREEL_ERR_NOINFOR"},
        {"binary 100,000 levels deep", path("chain.plist"), binaryChain, "ZTREEL_ERR_NOINFOR"},
        {"a list, not a job", path("list.plist"), Plist::toXml(Value::array({1, 2})), "ZTREEL_ERR_NOINFOR"},
        // Reads (the key ends at its NUL); the job names no export setting.
        {"UTF-16 key holding U+0000", path("nul.plist"), kNulKeyList, "ZTREEL_ERR_NOSETTING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.isEmpty()) writeRaw(c.path, c.bytes);
        const QByteArray before = c.path == fifo || c.path == zero || c.path == huge ? QByteArray() : contents(c.path);
        // Promptly is the processor time below; the bound ends a program held for good (by the
        // pipe), however busy the machine.
        const Run r = start({c.path, path("out/result.mov")}, 120000);
        EXPECT_FALSE(r.crashed);
        EXPECT_NE(r.exitCode, 0);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].name, "ZTREEL_INVALIDMOVIE");
        EXPECT_TRUE(r.messages[0].object.startsWith(QLatin1String(c.error))) << r.messages[0].object.toStdString();
        EXPECT_LT(r.processorMs, 10000) << "after " << r.elapsed << " ms";
        if (!before.isEmpty()) EXPECT_EQ(contents(c.path), before);
        EXPECT_FALSE(QFile::exists(path("out/result.mov")));
    }
    EXPECT_EQ(QFileInfo(huge).size(), SafeFile::kJobListLimit + 1);
}

// A pipe named as the movie would hold the program waiting for a writer that never
// comes: whichever way the job names it, the program ends promptly with the movie's
// error and writes nothing.
TEST_F(HostileJobList, APipeAsTheMovieEndsPromptlyWithTheMoviesError) {
    const QString pipe = path("pipe.mov");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString pipeMkv = path("pipe.mkv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeMkv).constData(), 0600), 0);
    Value trailer = job(pipe, kQuick);
    trailer.set(QStringLiteral("timeScale"), 600);
    trailer.set(QStringLiteral("spans"), Value::array({Value::dict({{"start", 0}, {"end", 600}})}));
    struct Case {
        const char* name;
        QString argument;
    };
    const Case cases[] = {
        {"the whole movie", writeJob("whole.plist", job(pipe, kQuick))},
        {"a trailer's spans", writeJob("spans.plist", trailer)},
        {"a Matroska movie", pipeMkv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run r = start({c.argument, path("out/result.mov")}, 120000);  // ends a program the pipe holds
        EXPECT_FALSE(r.crashed);
        EXPECT_NE(r.exitCode, 0);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].name, "ZTREEL_INVALIDMOVIE");
        EXPECT_TRUE(r.messages[0].object.startsWith(QLatin1String("ZTREEL_ERR_MOVOEPN"))) << r.messages[0].object.toStdString();
        EXPECT_LT(r.processorMs, 10000) << "after " << r.elapsed << " ms";
        EXPECT_FALSE(QFile::exists(path("out/result.mov")));
    }
}

// Numbers from a job list are held to what drawing can take.
TEST(ConversionJob, MarginsAndFontSizesAreClamped) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Value given;
        float margin;
        float font;
    } cases[] = {
        {20.0, 20.0f, 20.0f},
        {1e30, ConversionJob::kMaxMargin, ConversionJob::kMaxFontSize},
        {inf, ConversionJob::kMaxMargin, ConversionJob::kMaxFontSize},
        {-inf, 0, 0},
        {nan, 0, 0},
        {-5, 0, 0},
        {"20", 0, 0},
        {Value(), 0, 0},
    };
    for (const Case& c : cases) {
        Value job = Value::dict({{"source", "/nowhere.mov"}, {"exportIndex", 15}});
        job.set(QStringLiteral("marginValue"), c.given);
        job.set(QStringLiteral("fontSize"), c.given);
        const ConversionJob read = ConversionJob::read(job);
        ASSERT_TRUE(read.error.isEmpty());
        EXPECT_EQ(read.marginValue, c.margin) << c.given;
        EXPECT_EQ(read.fontSize, c.font) << c.given;
    }
    EXPECT_EQ(ConversionJob::read(Value::array()).error, "ZTREEL_ERR_NOINFOR");
    EXPECT_EQ(ConversionJob::read(Value::dict({{"exportIndex", 18}})).error, "ZTREEL_ERR_NOSETTING");
}

// Absurd numbers, damaged font attributes and enormous texts still make a movie, in
// seconds rather than minutes.
TEST_F(HostileJobList, AbsurdSubtitleSettingsStillConvertPromptly) {
    const QString movie = MovieFixtures::mp4Movie();
    const int32_t scale = MediaFile::open(movie)->timeScale();
    Shadow shadow;
    shadow.color = Qt::black;
    shadow.blurRadius = 3;
    const Value good = SubtitleAttributes::archive(SubtitleAttributes::make(QFont(QStringLiteral("DejaVu Sans")), Qt::white, shadow));
    const Value subtitles = Value::array(
        {Value::dict({{"content", QString(100000, QLatin1Char('W'))}, {"startTimeValue", 0}, {"endTimeValue", scale}}),
         Value::dict({{"content", QStringLiteral("short")}, {"startTimeValue", scale}, {"endTimeValue", 2 * scale}})});
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Value margin;
        Value fontSize;
        Value attributes;
    } cases[] = {
        {"margin 1e30", 1e30, 24.0, good},
        {"margin infinity", inf, 24.0, good},
        {"margin NaN, font size 1e30", nan, 1e30, good},
        {"attributes holding the U+0000 key", 20.0, 24.0, Value(kNulKeyList)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value j = job(movie, kQuick);
        j.set(QStringLiteral("marginValue"), c.margin);
        j.set(QStringLiteral("fontSize"), c.fontSize);
        j.set(QStringLiteral("fontAttributes"), c.attributes);
        j.set(QStringLiteral("subtitles"), subtitles);
        const QString jobPath = writeJob("absurd.plist", j);
        const QByteArray before = contents(jobPath);
        const Run r = start({jobPath, path("out/absurd.mov")}, 60000);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, 0);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_EQ(r.messages.back().name, "ZTREEL_ENDOFCONVERT");
        EXPECT_EQ(contents(jobPath), before);
        QFile::remove(path("out/absurd.mov"));
    }
}

// A quit (SIGTERM, as when the main program goes) is honoured between the drawings
// of subtitles and while one is drawn: texts are bounded, so no drawing lasts long.
TEST_F(HostileJobList, QuitIsHonouredDuringLongSubtitleDrawing) {
    const QString movie = MovieFixtures::mp4Movie();
    Value list = Value::array();
    list.append(Value::dict({{"content", QString(10 << 20, QLatin1Char('x'))}, {"startTimeValue", 0}, {"endTimeValue", 10}}));
    for (int i = 0; i < 400; ++i)
        list.append(Value::dict({{"content", QString(5000, QChar(0x6620 + i % 50))}, {"startTimeValue", i}, {"endTimeValue", i + 1}}));
    Value j = job(movie, kQuick);
    j.set(QStringLiteral("fontAttributes"),
          SubtitleAttributes::archive(SubtitleAttributes::make(QFont(QStringLiteral("DejaVu Sans")), Qt::white, Shadow{Qt::black, {2, -2}, 3})));
    j.set(QStringLiteral("subtitles"), list);
    const QString jobPath = writeJob("long.plist", j);

    for (const char* when : {"as drawing starts", "between drawings"}) {
        SCOPED_TRACE(when);
        const bool atStart = std::string(when) == "as drawing starts";
        QElapsedTimer sinceQuit;
        // The bound only ends a helper that never gets there: a busy machine is slow to draw.
        Run r = start({jobPath, path("out/long.mov")}, 120000, [&](QProcess& p, const HelperChannel::Message& m) {
            if (sinceQuit.isValid() || m.name != "ZTREEL_RENDERSUBTITLE") return;
            if (atStart ? m.object == jobPath : m.object == QLatin1String("1")) {
                ::kill(pid_t(p.processId()), SIGTERM);
                sinceQuit.start();
            }
        });
        ASSERT_TRUE(sinceQuit.isValid());
        // Honoured, the helper ends within a fraction of a second (seconds on a busy machine);
        // not honoured, the job goes on drawing for most of a minute.
        EXPECT_LT(sinceQuit.elapsed(), 20000);
        EXPECT_NE(r.exitCode, 0);
        for (const auto& m : r.messages) EXPECT_NE(m.name, "ZTREEL_ENDOFCONVERT");
        EXPECT_EQ(files("out"), QStringList());
    }
}

}  // namespace
