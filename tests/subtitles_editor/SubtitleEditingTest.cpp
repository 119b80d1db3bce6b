// The editing operations against store files on disk: each one runs through the
// store's writer and the file is read back as a property list. Frame arithmetic and
// split points at 25, 29.97 and 60 frames per second.
#include "subtitles/editor/SubtitleEditing.h"
#include "subtitles/SubtitleStore.h"

#include "platform/Plist.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace SubtitleEditing;

namespace {

// Builds one entry the way a store file holds it: frame numbers under startTime/endTime and the
// clock's time values beside them. At the default 25 fps in scale 600 a frame is 24 units long, so
// frame 10 gets time value 240 and frame 40 gets 960.
Value entry(int64_t startFrame, int64_t endFrame, const QString& text, int scale = 600, double fps = 25.0) {
    const FrameClock clock{fps, scale};
    return Value::dict({{"startTime", Value::integer(startFrame)},
                        {"startTimeValue", Value::integer(clock.timeAt(startFrame))},
                        {"endTime", Value::integer(endFrame)},
                        {"endTimeValue", Value::integer(clock.timeAt(endFrame))},
                        {"rating", Value(0)},
                        {"content", Value(text)}});
}

// A project folder with an "English" store of three entries at frames 10, 50 and 100
// (texts "one", "two", "three"), plus "5" under a key that is not its start frame.
struct Project {
    QTemporaryDir dir;
    // Every Project has its own temporary folder, so each case starts from the same three entries
    // and sees no other case's writes.
    QString path() const { return SubtitleStore::storePath(dir.path(), "English"); }
    Project() {
        Value store = Value::dict();
        store.set("10", entry(10, 40, "one"));
        store.set("50", entry(50, 90, "two"));
        store.set("100", entry(100, 140, "three"));
        // A failed write is reported in the case that builds the Project, instead of turning up
        // later as a confusing key mismatch.
        EXPECT_TRUE(SubtitleStore::writeFile(path(), store));
    }
    // Reads the file back as a plain property list, without the store's reader, so each check sees
    // exactly what the writer put on disk.
    Value disk() const { return Plist::readFile(path()).value; }
    // Runs an operation through the writer; answers its outcome.
    Outcome run(std::function<Outcome(const SubtitleStore::ReadResult&)> op) {
        // The lambda is copied into submit, so the Outcome sits behind a shared pointer; that way
        // run can read what the operation set after the writer has called it.
        auto outcome = std::make_shared<Outcome>();
        SubtitleStore::submit(dir.path(), "English", [op, outcome](const SubtitleStore::ReadResult& r) {
            *outcome = op(r);
            // The operation's change is handed back to submit as what to write. The refused cases
            // expect the file to stay as it was.
            return outcome->change;
        });
        // The outcome is read only after the writer has finished. The event loop then runs once so
        // that anything queued for the main thread is handled first.
        SubtitleStore::waitForWriter();
        QCoreApplication::processEvents();
        return *outcome;
    }
    // Looks the entry up as listEntries presents it, matching on "id". When no entry has that id,
    // as after its start has moved, it answers an empty Value.
    Value listed(const QString& id) const {
        Value list = listEntries(disk());
        for (size_t i = 0; i < list.size(); ++i)
            if (list.at(i)["id"].toString() == id) return list.at(i);
        return Value();
    }
};

// Each case gets a fresh Project and runs its operation through the writer. It then compares the
// alert key, the key order on disk and, when there is one, the case's own check.
TEST(SubtitleEditing, OperationsAgainstTheStoreOnDisk) {
    // These two lengths straddle the text limit: the cases below expect 2048 characters to be kept
    // whole and 2049 to be cut to 2047.
    const QString long2048(2048, QLatin1Char('x'));
    const QString long2049(2049, QLatin1Char('y'));
    struct Case {
        const char* name;
        std::function<Outcome(Project&, const SubtitleStore::ReadResult&)> op;
        QString alert;
        QStringList keys;  // in Finder order afterwards
        std::function<void(const Value& disk)> check;
    };
    const Case cases[] = {
        {"merge of consecutive rows",
         [](Project&, const auto& r) { return mergeEntries(r, {"10", "50", "100"}); }, "", {"10"},
         [](const Value& d) {
             // A merge joins the contents with newlines. It takes the first entry's start and the
             // last entry's end, and stores no "id" field.
             EXPECT_EQ(d["10"]["content"].toString(), "one\ntwo\nthree");
             EXPECT_EQ(d["10"]["startTime"].toInt64(), 10);
             EXPECT_EQ(d["10"]["endTime"].toInt64(), 140);
             EXPECT_FALSE(d["10"].contains("id"));
         }},
        {"merge over 2048 characters is refused",
         [&](Project& p, const auto&) {
             // This case rewrites the file first, putting 2048 characters in "two" so that merging
             // it with "one" passes the limit. It reads the file again because the ReadResult it
             // was handed predates the rewrite.
             Value s = p.disk();
             Value e = s["50"];
             e.set("content", Value(long2048));
             s.set("50", e);
             EXPECT_TRUE(SubtitleStore::writeFile(p.path(), s));
             return mergeEntries(SubtitleStore::readFile(p.path()), {"10", "50"});
         },
         "SubtitleMergeErr", {"10", "50", "100"}, nullptr},
        {"merge whose first entry is gone writes nothing",
         [](Project&, const auto& r) { return mergeEntries(r, {"7", "50", "100"}); }, "SubtitleMergeGoneErr",
         {"10", "50", "100"}, nullptr},
        {"edit keeps 2048 characters whole",
         [&](Project& p, const auto& r) { return saveEdit(r, {p.listed("50"), long2048, {}, {}}); }, "",
         {"10", "50", "100"}, [&](const Value& d) { EXPECT_EQ(d["50"]["content"].toString(), long2048); }},
        {"edit cuts 2049 characters to 2047",
         [&](Project& p, const auto& r) { return saveEdit(r, {p.listed("50"), long2049, {}, {}}); }, "",
         {"10", "50", "100"}, [&](const Value& d) { EXPECT_EQ(d["50"]["content"].toString(), long2049.left(2047)); }},
        {"a start moved onto another entry is refused",
         [](Project& p, const auto& r) { return saveEdit(r, {p.listed("50"), "two", {true, 100, 2400}, {}}); },
         "SubtitleDupErr", {"10", "50", "100"},
         [](const Value& d) { EXPECT_EQ(d["100"]["content"].toString(), "three"); }},
        {"a start moved to a free frame re-files the entry",
         [](Project& p, const auto& r) { return saveEdit(r, {p.listed("50"), "two!", {true, 60, 1440}, {}}); }, "",
         {"10", "60", "100"},
         [](const Value& d) {
             // The entry is filed again under key "60". Its end frame 90 is kept, and its start
             // time value is 1440, which is 60 frames × 24.
             EXPECT_EQ(d["60"]["content"].toString(), "two!");
             EXPECT_EQ(d["60"]["endTime"].toInt64(), 90);
             EXPECT_EQ(d["60"]["startTimeValue"].toInt64(), 1440);
         }},
        {"add on an occupied frame is refused",
         [](Project&, const auto& r) { return addEntry(r, {true, 50, 1200}, {true, 55, 1320}, "new"); },
         "SubtitleDupErr", {"10", "50", "100"}, [](const Value& d) { EXPECT_EQ(d["50"]["content"].toString(), "two"); }},
        {"add without an out mark is refused",
         [](Project&, const auto& r) { return addEntry(r, {true, 200, 4800}, {}, "new"); }, "SubtitleAddErrMsg",
         {"10", "50", "100"}, nullptr},
        {"add on a free frame",
         [](Project&, const auto& r) { return addEntry(r, {true, 200, 4800}, {true, 220, 5280}, "new"); }, "",
         {"10", "50", "100", "200"},
         [](const Value& d) {
             // The out mark's time value is stored as given, and a new entry starts with rating 0.
             EXPECT_EQ(d["200"]["endTimeValue"].toInt64(), 5280);
             EXPECT_EQ(d["200"]["rating"].toInt(), 0);
         }},
        {"delete by key, also when the key is not the start frame",
         [](Project& p, const auto&) {
             Value s = p.disk();
             // Key "5" holds an entry whose startTime is 7, so the deletion has to go by key
             // rather than by start frame.
             s.set("5", entry(7, 9, "odd key"));
             EXPECT_TRUE(SubtitleStore::writeFile(p.path(), s));
             return deleteEntries(SubtitleStore::readFile(p.path()), {"5", "50"});
         },
         "", {"10", "100"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        // The Project is passed along so that cases which rewrite the file before operating can
        // reach it.
        const Outcome o = p.run([&](const SubtitleStore::ReadResult& r) { return c.op(p, r); });
        EXPECT_EQ(o.alertKey, c.alert);
        // The expected lists are in numeric order; sorted as strings, "100" would come before
        // "50".
        EXPECT_EQ(SubtitleStore::orderedKeys(p.disk()), c.keys);
        if (c.check) c.check(p.disk());
    }
}

TEST(SubtitleEditing, NextAfterAStartMovingEditDoesNotWriteTheEntryTwice) {
    Project p;
    // The first save moves "two" from 50 to 60; a second save of the same entry made
    // from the list as it was before would write it back under 50.
    const Value before = p.listed("50");
    // The first save moves the start to frame 60, whose time value is 1440 (60 × 24).
    EXPECT_TRUE(p.run([&](const auto& r) { return saveEdit(r, {before, "two", {true, 60, 1440}, {}}); }).alertKey.isEmpty());
    // Reloaded from the store, as the editor does after every save, the entry is "60".
    const Value reloaded = p.listed("60");
    ASSERT_TRUE(reloaded.isDict());
    // An edit made from the reloaded entry keeps the key "60" and writes no second copy of the
    // entry.
    p.run([&](const auto& r) { return saveEdit(r, {reloaded, "two again", {}, {}}); });
    EXPECT_EQ(SubtitleStore::orderedKeys(p.disk()), (QStringList{"10", "60", "100"}));
    // The stale entry writes nothing: its key is gone.
    p.run([&](const auto& r) { return saveEdit(r, {before, "stale", {}, {}}); });
    EXPECT_EQ(SubtitleStore::orderedKeys(p.disk()), (QStringList{"10", "60", "100"}));
    // The stale edit's text "stale" must not have replaced the second save's text.
    EXPECT_EQ(p.disk()["60"]["content"].toString(), "two again");
}

TEST(SubtitleEditing, TextIsCutOnACharacterBoundary) {
    // Each emoji takes two UTF-16 units, so the text is 2046 + 4 = 2050 units long. A cut at 2047
    // would end on a high surrogate, so limitedText drops that unit too and leaves 2046.
    QString text(2046, QLatin1Char('a'));
    text += QString::fromUtf8("😀😀");  // units 2046..2049: the 2047th unit is a high surrogate
    ASSERT_EQ(text.size(), 2050);
    const QString cut = limitedText(text);
    EXPECT_EQ(cut.size(), 2046);
    EXPECT_FALSE(cut.back().isHighSurrogate());
    // Exactly 2048 units are left as they are.
    EXPECT_EQ(limitedText(QString(2048, 'z')).size(), 2048);
}

TEST(SubtitleEditing, ChangeRuleOfAnEdit) {
    const Value e = [] {
        Value v = entry(50, 90, "two");
        v.set("id", Value("50"));
        return v;
    }();
    // At 25 fps in 600 these come to s = 1200 (frame 50) and en = 2160 (frame 90). Adding or
    // taking 24 moves a mark by one frame.
    const int64_t s = e["startTimeValue"].toInt64(), en = e["endTimeValue"].toInt64();
    struct Case {
        const char* name;
        PendingEdit edit;
        bool changes;
    };
    const Case cases[] = {
        {"nothing", {e, "two", {}, {}}, false},
        {"text", {e, "two.", {}, {}}, true},
        {"in on the same place", {e, "two", {true, 50, s}, {}}, false},
        {"in moved", {e, "two", {true, 51, s + 24}, {}}, true},
        {"out moved", {e, "two", {}, {true, 91, en + 24}}, true},
        {"both the same", {e, "two", {true, 50, s}, {true, 90, en}}, false},
        {"both, out moved", {e, "two", {true, 50, s}, {true, 89, en - 24}}, true},
    };
    // A mark placed on the frame the entry already has counts as no change; only text that differs
    // or a mark on another frame does.
    for (const Case& c : cases) EXPECT_EQ(holdsChange(c.edit), c.changes) << c.name;
}

TEST(SubtitleEditing, ConsecutiveRows) {
    // Row order does not matter; a gap, as in 0 and 2, breaks the run. One row counts as
    // consecutive and no rows do not.
    EXPECT_TRUE(areConsecutive({3, 1, 2}));
    EXPECT_FALSE(areConsecutive({0, 2}));
    EXPECT_TRUE(areConsecutive({4}));
    EXPECT_FALSE(areConsecutive({}));
}

TEST(SubtitleEditing, FramesStepExactlyOneAtATime) {
    struct Case {
        const char* name;
        double fps;
        int32_t scale;
    };
    const Case cases[] = {
        {"25 fps in 600", 25.0, 600},
        {"29.97 fps in 30000", 30000.0 / 1001.0, 30000},
        {"29.97 fps in Matroska's 1000", 30000.0 / 1001.0, 1000},
        {"60 fps in Matroska's 1000", 60.0, 1000},
        {"25 fps in AVI's 25", 25.0, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameClock clock{c.fps, c.scale};
        int64_t t = 0;
        // The walk starts at time 0 and steps with nextFrameTime for 400 frames. At 29.97 fps a
        // frame lasts 1001 units in 30000 but about 33.37 units in 1000, so frame lengths there
        // vary; every step must still round-trip through frameAt and timeAt.
        for (int64_t frame = 0; frame < 400; ++frame) {
            ASSERT_EQ(clock.frameAt(t), frame);
            ASSERT_EQ(clock.timeAt(frame), t);
            // The last unit before a frame's start still belongs to the frame before it.
            if (t > 0) ASSERT_EQ(clock.frameAt(t - 1), frame - 1);
            const int64_t next = clock.nextFrameTime(t);
            ASSERT_EQ(clock.previousFrameTime(next), t);
            // Stepping back from inside a frame lands on its start first.
            if (next - t > 1) ASSERT_EQ(clock.previousFrameTime(t + 1), t);
            t = next;
        }
    }
    // No clock: no frames, no division.
    const FrameClock none{0.0, 0};
    // A clock with zero fps and zero scale answers frame 0 and time 0 for anything, and its time
    // code is all zeros.
    EXPECT_EQ(none.frameAt(1000), 0);
    EXPECT_EQ(none.timeAt(10), 0);
    EXPECT_EQ(timeCode(1000, none, true), "00:00:00:00");
}

TEST(SubtitleEditing, TimeCodes) {
    EXPECT_EQ(timeCode(0, {25.0, 600}, true), "00:00:00:00");
    // 900 units in 600 are 1.5 s. The half second at 25 fps is 12.5 frames, printed as 12.
    EXPECT_EQ(timeCode(900, {25.0, 600}, true), "00:00:01:12");
    EXPECT_EQ(timeCode(900, {25.0, 600}, false), "00:00:01");
    // Days are folded into the hours.
    EXPECT_EQ(timeCode(int64_t(25) * 3600 * 600, {25.0, 600}, true), "25:00:00:00");
}

TEST(SubtitleEditing, SplitAtWholeSeconds) {
    struct Case {
        const char* name;
        double fps;
        int32_t scale;
    };
    const Case cases[] = {
        {"25 fps", 25.0, 600},
        {"29.97 fps", 30000.0 / 1001.0, 30000},
        {"60 fps, Matroska", 60.0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameClock clock{c.fps, c.scale};
        // An entry from 0.5 s to 3.5 s, split at 2 s.
        const int64_t start = c.scale / 2, end = c.scale * 7 / 2, point = clock.timeAt(clock.frameAt(2 * c.scale));
        ASSERT_TRUE(canSplit(start, end, c.scale));
        ASSERT_TRUE(isSplitPointInside(point, start, end, clock));
        const SplitPoints p = splitPoints(start, end, point, clock);
        ASSERT_TRUE(p.isComplete());
        EXPECT_EQ(p.secondIn.frame, clock.frameAt(point));
        // The first half ends on the frame just before the second starts.
        EXPECT_EQ(p.firstOut.frame, p.secondIn.frame - 1);
        // The first half ends one time unit before the second half begins, so the two never share
        // a unit.
        EXPECT_EQ(p.firstOut.timeValue, p.secondIn.timeValue - 1);
        EXPECT_EQ(p.secondOut.timeValue, end);
        // One frame from either end is not inside.
        EXPECT_FALSE(isSplitPointInside(clock.timeAt(clock.frameAt(start) + 1), start, end, clock));
    }
    // Half a second within one second cannot be split, whatever the size of the values.
    EXPECT_FALSE(canSplit(600, 900, 600));
    const int64_t big = int64_t(1) << 33;  // past 32 bits, at scale 90000 about 26 hours
    // big and big + 90000 are one full second apart at this scale, so a second boundary lies
    // between them. big + 10 to big + 20 covers just 10 units.
    EXPECT_TRUE(canSplit(big, big + 90000, 90000));
    EXPECT_FALSE(canSplit(big + 10, big + 20, 90000));
}

TEST(SubtitleEditing, SplitIsWrittenAndRefusedOnAnOccupiedFrame) {
    const FrameClock clock{25.0, 600};
    {
        Project p;
        // "one" spans frames 10 to 40 and is split at frame 25. The first half keeps key "10" and
        // ends at frame 24; the second half is filed under "25" with the same text.
        const SplitPoints pts = splitPoints(clock.timeAt(10), clock.timeAt(40), clock.timeAt(25), clock);
        const Outcome o = p.run([&](const auto& r) { return saveSplit(r, "10", pts); });
        EXPECT_TRUE(o.alertKey.isEmpty());
        const Value d = p.disk();
        EXPECT_EQ(SubtitleStore::orderedKeys(d), (QStringList{"10", "25", "50", "100"}));
        EXPECT_EQ(d["10"]["endTime"].toInt64(), 24);
        EXPECT_EQ(d["25"]["startTime"].toInt64(), 25);
        EXPECT_EQ(d["25"]["endTime"].toInt64(), 40);
        EXPECT_EQ(d["25"]["content"].toString(), "one");
    }
    {
        Project p;
        // An entry spanning 10..120 split at 50, where "two" already starts.
        const SplitPoints pts = splitPoints(clock.timeAt(10), clock.timeAt(120), clock.timeAt(50), clock);
        const Outcome o = p.run([&](const auto& r) { return saveSplit(r, "10", pts); });
        EXPECT_EQ(o.alertKey, "SubtitleDupErr");
        EXPECT_EQ(p.disk()["50"]["content"].toString(), "two");
        // The refused split writes nothing, so "10" keeps the end frame 40 that the Project gave
        // it.
        EXPECT_EQ(p.disk()["10"]["endTime"].toInt64(), 40);
    }
}

}  // namespace
