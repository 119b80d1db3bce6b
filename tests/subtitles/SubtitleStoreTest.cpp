// The subtitle store: names, reading, whole atomic writes, key order, frames from
// seconds at the frame rates that show the float/double choices, and the one writer.
#include "tests/subtitles/SubtitleFiles.h"
#include "subtitles/SubtitleStore.h"
#include "subtitles/ZTSubTitle.h"

#include "platform/Plist.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// After the writer is idle, two event passes let results posted back to this thread, such as the
// done callbacks, be delivered before the checks; the second pass catches events posted during the
// first.
void waitForWriterAndResults() {
    SubtitleStore::waitForWriter();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A store is the language name plus ".mqsubtitle" in the folder. Empty, hidden, "..", slash or NUL
// names give an empty path, and so does a folder that is empty or does not exist; read answers
// such a folder with Refused.
TEST(SubtitleStore, LanguageNamesAndFoldersThatCannotHoldAStore) {
    QTemporaryDir dir;
    EXPECT_EQ(SubtitleStore::storePath(dir.path(), "English"), dir.filePath("English.mqsubtitle"));
    EXPECT_EQ(SubtitleStore::storePath(dir.path(), QString::fromUtf8("한국어")), dir.filePath(QString::fromUtf8("한국어.mqsubtitle")));
    for (const QString& bad : {QString(), QStringLiteral(".hidden"), QStringLiteral("../../etc/x"), QStringLiteral("a/b"),
                               QStringLiteral("Eng") + QChar(u'\0') + QStringLiteral("lish"), QStringLiteral("..")})
        EXPECT_TRUE(SubtitleStore::storePath(dir.path(), bad).isEmpty()) << bad.toStdString();
    // No folder (the working directory) and no such folder.
    EXPECT_TRUE(SubtitleStore::storePath(QString(), "English").isEmpty());
    EXPECT_TRUE(SubtitleStore::storePath(dir.filePath("gone"), "English").isEmpty());
    EXPECT_EQ(SubtitleStore::read(QString(), "English").status, SubtitleStore::Status::Refused);
}

TEST(SubtitleStore, ReadTellsMissingFromDamagedAndIgnoresEditorKeys) {
    QTemporaryDir dir;
    // No file is Missing, while a cut-off plist and a plist whose root is an array instead of a
    // dict are both Damaged.
    EXPECT_EQ(SubtitleStore::read(dir.path(), "English").status, SubtitleStore::Status::Missing);
    SubtitleFiles::write(dir, "French.mqsubtitle", "<plist><dict><key>1</key>");
    EXPECT_EQ(SubtitleStore::read(dir.path(), "French").status, SubtitleStore::Status::Damaged);
    SubtitleFiles::write(dir, "German.mqsubtitle", Plist::toXml(Value::array()));
    EXPECT_EQ(SubtitleStore::read(dir.path(), "German").status, SubtitleStore::Status::Damaged);

    Value store = Value::dict();
    for (const char* key : {"300", "5", "40"})
        store.set(key, Value::dict({{"startTime", Value::integer(QString(key).toLongLong())}, {"content", key},
                                    {"id", key}, {"order", 1}}));
    ASSERT_TRUE(SubtitleStore::writeFile(SubtitleStore::storePath(dir.path(), "English"), store));
    const SubtitleStore::ReadResult r = SubtitleStore::read(dir.path(), "English");
    ASSERT_TRUE(r.ok());
    // Keys sort as numbers: plain string order would give "300", "40", "5".
    EXPECT_EQ(SubtitleStore::orderedKeys(r.store), QStringList({"5", "40", "300"}));
    const Value entries = SubtitleStore::orderedEntries(r.store);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.at(2).value("content").toString(), "300");
    // Keys that are not plain numbers still sort the Finder way.
    Value odd = Value::dict({{"10", 1}, {"9", 1}, {"x2", 1}, {"x10", 1}, {"007", 1}});
    // Digit runs compare by value, so "007" (7) comes before "9", and "x2" before "x10"; other
    // text compares as text.
    EXPECT_EQ(SubtitleStore::orderedKeys(odd), QStringList({"007", "9", "10", "x2", "x10"}));
}

TEST(SubtitleStore, LanguagesAreTheStoresInFinderOrder) {
    QTemporaryDir dir;
    for (const char* name : {"Language 10.mqsubtitle", "Language 9.mqsubtitle", "english.mqsubtitle",
                             "French.mqsubtitle", "notes.txt", "Chapters.plist"})
        SubtitleFiles::write(dir, name, Plist::toXml(Value::dict()));
    // Only .mqsubtitle files count, named without the extension; case is ignored ("english" before
    // "French") and numbers compare by value ("Language 9" before "Language 10").
    EXPECT_EQ(SubtitleStore::languages(dir.path()), QStringList({"english", "French", "Language 9", "Language 10"}));
    EXPECT_TRUE(SubtitleStore::languages(QString()).isEmpty());
}

// Frames from seconds: frame(s) = trunc(w·fps + fps·(r + 0.01)), r in single precision.
TEST(SubtitleStore, FramesFromSeconds) {
    struct Case {
        float seconds;
        double fps;
        int64_t frame;
    };
    // With w the whole seconds and r the fraction: 0.04 s at 23.976 is trunc(0 + 23.976·0.05) =
    // trunc(1.1988) = 1, where a plain product (0.959) would give 0; 2.5 s at 25 is trunc(50 +
    // 25·0.51) = 62. A frame rate of zero gives frame 0.
    const Case cases[] = {
        {1.0f, 25.0, 25},  {2.5f, 25.0, 62},   {1.98f, 25.0, 49},  {0.0f, 25.0, 0},     {2.0f, 25.0, 50},
        {1.0f, 29.97, 30}, {2.5f, 29.97, 75},  {0.99f, 29.97, 29}, {3600.0f, 29.97, 107892},
        {1.0f, 23.976, 24}, {1.98f, 23.976, 47}, {2.5f, 23.976, 60}, {0.04f, 23.976, 1},
        {1.0f, 0.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubtitleStore::frameForSeconds(c.seconds, c.fps), c.frame) << c.seconds << " s at " << c.fps;
}

// A cue shaped as the reader gives it: times as float values and a rating of zero.
Value parsedCue(const QString& text, float start, float end) {
    return Value::dict({{"content", text}, {"startTime", Value(start)}, {"endTime", Value(end)}, {"rating", 0}});
}

// A parsed file becomes a store whose keys are the start frames, all values integers;
// checked through the XML itself with xmllint.
TEST(SubtitleStore, ParsedFileBecomesAStoreOfFrames) {
    struct Rate {
        double fps;
        int32_t scale;
        std::vector<int64_t> starts;
        std::vector<int64_t> ends;
    };
    // An end frame is one before the frame of its end time: 2.5 s at 25 fps is frame 62, so the
    // end is 61; 3.0 s gives 75, so the end is 74.
    const Rate rates[] = {
        {25.0, 600, {25, 49, 62}, {61, 61, 74}},
        {29.97, 30000, {30, 59, 75}, {74, 74, 89}},
        {23.976, 24000, {24, 47, 60}, {59, 59, 71}},
    };
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    for (const Rate& rate : rates) {
        QTemporaryDir dir;
        Value parsed = Value::dict();
        parsed.set("0", parsedCue("One", 1.0f, 2.5f));
        parsed.set("1", parsedCue("Two", 1.98f, 2.5f));
        parsed.set("2", parsedCue("Three", 2.5f, 3.0f));
        // The frame after f, in units of scale per second, truncated: frame 25 at 25 fps with
        // scale 600 gives 26·600/25 = 624.
        const auto timeValue = [&](int64_t f) { return int64_t(double(f + 1) * rate.scale / rate.fps); };
        const Value store = SubtitleStore::storeFromParsed(parsed, rate.fps, timeValue);
        const QString path = SubtitleStore::storePath(dir.path(), "English");
        ASSERT_TRUE(SubtitleStore::writeFile(path, store));

        // Read back from disk so the keys and the integer types are checked as written, not only
        // in memory.
        const Plist::ReadResult back = Plist::readFile(path);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(SubtitleStore::orderedKeys(back.value).size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const QString key = QString::number(rate.starts[i]);
            const Value e = back.value.value(key);
            ASSERT_TRUE(e.isDict()) << rate.fps << " key " << key.toStdString();
            for (const char* k : {"startTime", "endTime", "startTimeValue", "endTimeValue", "rating"})
                EXPECT_TRUE(e.value(k).isInteger()) << k;
            EXPECT_EQ(e.value("startTime").toInt64(), rate.starts[i]);
            EXPECT_EQ(e.value("endTime").toInt64(), rate.ends[i]);
            EXPECT_EQ(e.value("startTimeValue").toInt64(), timeValue(rate.starts[i]));
            EXPECT_EQ(e.value("endTimeValue").toInt64(), timeValue(rate.ends[i]));
        }
        // Without xmllint the independent check is skipped; the checks above have already run.
        if (xmllint.isEmpty()) continue;
        // Independently: every key equals its entry's startTime, written as <integer>.
        QProcess p;
        // Counts the keys whose text equals the integer that follows the startTime key in the dict
        // right after them; "3" means every entry matches.
        p.start(xmllint, {"--xpath",
                          "count(/plist/dict/key[. = following-sibling::dict[1]/key[.='startTime']/"
                          "following-sibling::*[1][self::integer]])",
                          path});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), "3") << QString::fromUtf8(p.readAllStandardError()).toStdString();
    }
}

TEST(SubtitleStore, SameFrameCuesMergeInFileOrderAndCuesPastTheEndAreLeftOut) {
    Value parsed = Value::dict();
    // Eleven cues; "2" and "10" start on the same frame: file order puts "2" first,
    // which a plain string order ("10" < "2") would not.
    for (int i = 0; i < 11; ++i) parsed.set(QString::number(i), parsedCue(QStringLiteral("cue %1").arg(i), 10.0f + i, 10.5f + i));
    // 50.0 s at 25 fps is frame 1250, and 50.01 s is trunc(1250 + 25·0.02) = 1250 as well.
    parsed.set("2", parsedCue("second", 50.0f, 51.0f));
    parsed.set("10", parsedCue("tenth", 50.01f, 52.0f));
    // Damaged entries are skipped.
    parsed.set("11", Value::dict({{"content", "no times"}}));
    // A cue that starts after the end is left out; one that runs past it ends on the last frame.
    parsed.set("12", parsedCue("absurd", 3.0e8f, 3.1e8f));
    parsed.set("13", parsedCue("past the end", 80.0f, 81.0f));
    parsed.set("14", parsedCue("runs past the end", 79.0f, 90.0f));
    // Frame 1999 is the last one of 80 s at 25 fps. The empty function leaves out the time values.
    const Value store = SubtitleStore::storeFromParsed(parsed, 25.0, {}, /*lastFrame=*/1999);
    const Value merged = store.value("1250");
    ASSERT_TRUE(merged.isDict()) << store;
    EXPECT_EQ(merged.value("content").toString(), "second\ntenth");
    // The later cue ends at 52 s, frame 1300, so its end frame is 1299.
    EXPECT_EQ(merged.value("endTime").toInt64(), 1299);  // the later cue's fields
    // The cue at 80 s would start at frame 2000, after the last frame, so it is left out and takes
    // no key.
    EXPECT_FALSE(store.contains("1999")) << store;
    EXPECT_FALSE(store.contains("2000")) << store;
    const Value clamped = store.value("1975");
    ASSERT_TRUE(clamped.isDict()) << store;
    EXPECT_EQ(clamped.value("content").toString(), "runs past the end");
    EXPECT_EQ(clamped.value("endTime").toInt64(), 1999);
    // The eleven numbered cues give ten keys once "2" and "10" share one, and the cue running past
    // the end makes eleven. The cue without times and the two that start after the end add none.
    EXPECT_EQ(store.size(), 11u);
}

// Many cues on one frame join in one pass: the text grows in place, not by a copy of
// everything before at each cue.
TEST(SubtitleStore, ManyCuesOnOneFrameJoinInFileOrder) {
    Value parsed = Value::dict();
    // All 2000 cues start at 1.0 s, frame 25. Joined in string order, "999" would come last rather
    // than "1999".
    for (int i = 0; i < 2000; ++i) parsed.set(QString::number(i), parsedCue(QStringLiteral("line %1").arg(i), 1.0f, 2.0f));
    const Value store = SubtitleStore::storeFromParsed(parsed, 25.0, {}, /*lastFrame=*/1999);
    ASSERT_EQ(store.size(), 1u);
    const QStringList lines = store.value("25").value("content").toString().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2000);
    EXPECT_EQ(lines.first(), "line 0");
    EXPECT_EQ(lines.last(), "line 1999");
}

// Each change gets the store as left by the change before, copies it instead of changing what it
// was given, and adds its own key. Forty keys at the end show that no change was lost, and the
// sorted done order shows the callbacks ran in the order of submission.
TEST(SubtitleStore, OneWriterKeepsEveryChangeInOrder) {
    QTemporaryDir dir;
    std::vector<int> doneOrder;
    for (int i = 0; i < 40; ++i) {
        SubtitleStore::submit(
            dir.path(), "English",
            [i](const SubtitleStore::ReadResult& current) {
                Value store = current.store.deepCopy();
                store.set(QString::number(i), Value::dict({{"content", QString::number(i)}}));
                return SubtitleStore::Change::write(store);
            },
            [&doneOrder, i](bool ok) {
                EXPECT_TRUE(ok);
                // The callbacks hold doneOrder by reference, so they must all have run before the
                // test returns; waitForWriterAndResults sees to that.
                doneOrder.push_back(i);
            });
    }
    // A change asked for another language goes to that language's store, whatever is
    // asked after it.
    SubtitleStore::submitWrite(dir.path(), "French", Value::dict({{"1", Value::dict({{"content", "fr"}})}}));
    waitForWriterAndResults();
    EXPECT_EQ(SubtitleStore::read(dir.path(), "English").store.size(), 40u);
    EXPECT_EQ(SubtitleStore::read(dir.path(), "French").store.size(), 1u);
    ASSERT_EQ(doneOrder.size(), 40u);
    EXPECT_TRUE(std::is_sorted(doneOrder.begin(), doneOrder.end()));
}

TEST(SubtitleStore, FailedWriteIntoAFolderInThePlaceOfTheFile) {
    QTemporaryDir dir;
    // A folder where the store file should be: the write cannot replace it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Blocked.mqsubtitle"));
    QStringList reported;
    // The reporter holds reported by reference, so it is set back to an empty function before the
    // list goes out of scope.
    SubtitleStore::setFailureReporter([&](const QString& path, const QString&) { reported << path; });
    // Starts true, so a false result proves the callback ran and reported the failure.
    bool result = true;
    SubtitleStore::submitWrite(dir.path(), "Blocked", Value::dict(), [&](bool ok) { result = ok; });
    bool refused = true;
    // "../escape" is refused by the name rules of storePath, yet it still reports false to its
    // callback and to the failure reporter.
    SubtitleStore::submitWrite(dir.path(), "../escape", Value::dict(), [&](bool ok) { refused = ok; });
    waitForWriterAndResults();
    SubtitleStore::setFailureReporter({});
    EXPECT_FALSE(result);
    EXPECT_FALSE(refused);
    ASSERT_EQ(reported.size(), 2);
    EXPECT_TRUE(QFileInfo(dir.filePath("Blocked.mqsubtitle")).isDir());
    // Nothing was written in the folder above the store folder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(dir.path()).dir().filePath("escape.mqsubtitle")));

    // A good store stays whole when a later write of the same language fails.
    ASSERT_TRUE(SubtitleStore::writeFile(SubtitleStore::storePath(dir.path(), "English"), Value::dict({{"1", 1}})));
    // A store whose root is an array is not written, and the file written before it still reads
    // with its one entry.
    EXPECT_FALSE(SubtitleStore::writeFile(SubtitleStore::storePath(dir.path(), "English"), Value::array()));
    EXPECT_EQ(SubtitleStore::read(dir.path(), "English").store.size(), 1u);
}

}  // namespace
