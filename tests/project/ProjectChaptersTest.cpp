// The chapter list's rules without any widget: interval points in 64 bits, the
// damaged-list guard, sorted insertion and the removal of pictures.
#include "platform/Plist.h"
#include "project/ProjectChapters.h"
#include "platform/StandardPaths.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ProjectChapters;

TEST(ProjectChapters, IntervalPointsAreCountedIn64Bits) {
    struct Case {
        const char* what;
        int64_t max;
        int seconds;
        int32_t scale;
        std::vector<int64_t> expected;
    };
    const Case cases[] = {
        // A point at the very end would begin a chapter the movie has no time for.
        {"10 minutes at 600, every 60 s: none at the end", 360000, 60, 600,
         {36000, 72000, 108000, 144000, 180000, 216000, 252000, 288000, 324000}},
        {"10 minutes and a tick, every 60 s", 360001, 60, 600,
         {36000, 72000, 108000, 144000, 180000, 216000, 252000, 288000, 324000, 360000}},
        {"90 s, every 90 s: none (the end itself)", 54000, 90, 600, {}},
        {"90 s, every 45 s: the middle only", 54000, 45, 600, {27000}},
        {"90 s, every 100 s: none", 54000, 100, 600, {}},
        // 300 x 10,000,000 does not fit in 32 bits: a wrapped step was negative and never ended.
        {"scale 10,000,000, 10 minutes, every 300 s", 6000000000LL, 300, 10000000, {3000000000LL}},
        {"scale 10,000,000, 15 minutes, every 300 s", 9000000000LL, 300, 10000000, {3000000000LL, 6000000000LL}},
        {"scale 10,000,000, 3 s, every 300 s: none", 30000000, 300, 10000000, {}},
        {"a step of 0 s: none", 1000, 0, 600, {}},
        {"a negative scale: none", 1000, 60, -5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(intervalPoints(0, c.max, c.seconds, c.scale), c.expected);
    }
    // A runaway count (a scale of 1 over a huge duration) is refused, not written out.
    EXPECT_TRUE(intervalPoints(0, kMaxIntervalPoints * 2 * 2, 2, 1).empty());
    EXPECT_EQ(intervalStep(300, 10000000), 3000000000LL);
}

TEST(ProjectChapters, ADamagedListIsMovedAsideAndOnlySoundEntriesAreTaken) {
    TempHome home;
    const QString folder = home.file(QStringLiteral("Project/Chapters"));
    QDir().mkpath(folder);
    const QString list = QDir(folder).filePath(kListName);
    const Value good = Value::dict({{"title", "One"}, {"time", 600}, {"image", "~/x.jpg"}});
    struct Case {
        const char* what;
        QByteArray bytes;  // written as the list; empty: write `value` as a plist
        Value value;
        LoadResult::Status status;
        size_t entries;
    };
    const Case cases[] = {
        {"sound", {}, Value::dict({{"chapters", Value::array({good})}}), LoadResult::Status::Ok, 1},
        {"not a property list", "garbage <<<", Value(), LoadResult::Status::Damaged, 0},
        {"root is an array", {}, Value::array({good}), LoadResult::Status::Damaged, 0},
        {"chapters is a string", {}, Value::dict({{"chapters", "x"}}), LoadResult::Status::Damaged, 0},
        {"one entry without a time", {},
         Value::dict({{"chapters", Value::array({good, Value::dict({{"title", "Two"}})})}}), LoadResult::Status::Damaged, 1},
        {"a time that is text", {},
         Value::dict({{"chapters", Value::array({Value::dict({{"title", "T"}, {"time", "600"}})})}}),
         LoadResult::Status::Damaged, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : QDir(folder).entryList(QDir::Files)) QFile::remove(QDir(folder).filePath(f));
        QByteArray written = c.bytes;
        if (written.isEmpty()) written = Plist::toXml(c.value);
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(written);
        f.close();
        const LoadResult r = load(folder);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.chapters.size(), c.entries);
        if (c.status == LoadResult::Status::Damaged) {
            // Kept aside byte for byte; the list's own name is free for a sound list.
            ASSERT_EQ(r.keptAside, list + QStringLiteral(".damaged"));
            QFile aside(r.keptAside);
            ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
            EXPECT_EQ(aside.readAll(), written);
            EXPECT_FALSE(QFileInfo::exists(list));
        } else {
            EXPECT_TRUE(r.keptAside.isEmpty());
        }
    }
    // A second damaged file does not replace the first one kept aside.
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("second");
    f.close();
    EXPECT_EQ(load(folder).keptAside, list + QStringLiteral(" 2.damaged"));
    EXPECT_EQ(load(folder).status, LoadResult::Status::Missing);
}

TEST(ProjectChapters, RemovingDeletesOnlyTheChaptersOwnUnsharedPicture) {
    TempHome home;
    const QString folder = home.file(QStringLiteral("Project/Chapters"));
    QDir().mkpath(folder);
    // A file outside the chapter folder that a crafted "image" path names.
    const QString outside = home.file(QStringLiteral("precious.jpg"));
    for (const QString& p : {outside, imagePath(folder, 100), imagePath(folder, 200), imagePath(folder, 300)}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("jpg");
    }
    Value chapters = Value::array();
    Value crafted = makeEntry(QStringLiteral("Crafted"), 100, folder);
    crafted.set(QStringLiteral("image"), Value(StandardPaths::abbreviateWithTilde(outside)));
    insertSorted(chapters, makeEntry(QStringLiteral("C"), 300, folder));
    insertSorted(chapters, crafted);
    insertSorted(chapters, makeEntry(QStringLiteral("B1"), 200, folder));
    EXPECT_EQ(insertSorted(chapters, makeEntry(QStringLiteral("B2"), 200, folder)), 2);  // after its equal
    ASSERT_EQ(times(chapters), (std::vector<int64_t>{100, 200, 200, 300}));

    removeRows(chapters, {0, 1}, folder);  // the crafted entry and one of the two at 200
    EXPECT_EQ(times(chapters), (std::vector<int64_t>{200, 300}));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(imagePath(folder, 100)));
    EXPECT_TRUE(QFileInfo::exists(imagePath(folder, 200)));  // still used by B2
    removeRows(chapters, {0}, folder);
    EXPECT_FALSE(QFileInfo::exists(imagePath(folder, 200)));
    EXPECT_TRUE(QFileInfo::exists(imagePath(folder, 300)));
}
