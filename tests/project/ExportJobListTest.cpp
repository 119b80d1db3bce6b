/*
 * Tests ExportJobList, which turns a project's export request into a job dictionary (projectJob)
 * and, through exportAction, writes that job as a plist in the app support folder and posts
 * ZTREEL_ADDJOB with its path. A fixture gives each test a temporary home with a project folder.
 * It seeds the subtitle defaults the job copies and records every announced path. The tests check
 * which fields a full job carries and which optional parts are left out. They also cover how
 * preset settings and the hardware check can stop a job, how job file names stay unique, and the
 * helpers for names and subtitle order.
 */
#include "project/ExportJobList.h"

#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "subtitles/SubtitleAttributes.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary home, so job lists from one test never meet another's; the
// observer added in SetUp captures this and is removed again in TearDown.
class ExportJobListTest : public ::testing::Test {
protected:
    TempHome home;
    QString project = home.file("Project.mqprj");
    // The object of each ZTREEL_ADDJOB notification, in posting order; tests compare these to the
    // paths exportAction returns.
    std::vector<Value> announced;

    void SetUp() override {
        QDir().mkpath(project);
        // These defaults reappear in the job as marginValue and fontSize, and as the style used
        // when a request brings no font attributes.
        UserDefaults::standard().setFloat("ZTSUBTITLEMARGINY", 10.0f);
        UserDefaults::standard().setFloat("ZTSUBTITLEFONTSIZE", 24.0f);
        UserDefaults::standard().setString("ZTSUBTITLEFONT", "DejaVuSans-Bold");
        NotificationCenter::defaultCenter().addObserver(this, "ZTREEL_ADDJOB",
                                                        [this](const Notification& n) { announced.push_back(n.object); });
    }
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(this); }

    ExportJobList::ProjectExport request(int index) const {
        ExportJobList::ProjectExport r;
        // The tilde is expanded against the temporary home, so the job's source is
        // home.file("Movies/a.b.mkv"); the two dots check that only the last extension is
        // replaced.
        r.record = Value::dict({{"MoviePath", "~/Movies/a.b.mkv"}, {"ProjectPath", project}});
        r.exportIndex = index;
        r.fontAttributes = QByteArray("attributes");
        return r;
    }
};

TEST_F(ExportJobListTest, WritesTheJobAndAnnouncesIt) {
    Value store = Value::dict();
    // The keys sort as text to "300", "40", "5" but by startTime to 5, 40, 300, so the expected
    // order below shows the store is ordered by number.
    for (const char* key : {"300", "5", "40"})
        store.set(key, Value::dict({{"content", QString::fromLatin1(key)}, {"startTime", QString(key).toLongLong()}}));
    ASSERT_TRUE(Plist::writeFile(project + "/English.mqsubtitle", store));

    ExportJobList::ProjectExport r = request(13);
    r.record.set("Genre", "Drama");
    // An empty Keywords value is dropped, leaving Genre as the only meta entry.
    r.record.set("Keywords", "");
    r.record.set("hasArtCover", true);
    r.record.set("ThumbPath", "~/thumb.jpg");
    r.subtitleExport = true;
    r.subtitleLanguage = "English";
    r.chapterExportEnabled = true;
    r.chapterExport = true;
    r.chapters = Value::array({Value::dict({{"title", "One"}, {"time", 0}, {"image", "1.png"}})});

    const QString path = ExportJobList::exportAction(r);
    // Only ".mkv" gives way: "a.b.mkv" becomes "a.b.mov.plist" in the app support folder.
    EXPECT_EQ(path, ZTDefaultAppSupportFolder() + "/a.b.mov.plist");
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].toString(), path);

    const Plist::ReadResult read = Plist::readFile(path);
    ASSERT_TRUE(read.ok());
    const Value job = read.value;
    EXPECT_EQ(job["source"].toString(), home.file("Movies/a.b.mkv"));
    EXPECT_TRUE(job["exportIndex"].isInteger());
    EXPECT_EQ(job["exportIndex"].toInt(), 13);
    // With no exportSetting callback the job gets neither a destination nor settings.
    EXPECT_FALSE(job.contains("dest"));
    EXPECT_FALSE(job.contains("setting"));
    QStringList order;
    for (size_t i = 0; i < job["subtitles"].size(); ++i) order << job["subtitles"].at(i)["content"].toString();
    EXPECT_EQ(order, QStringList({"5", "40", "300"}));
    EXPECT_EQ(job["language"].toString(), "English");
    EXPECT_EQ(job["chapters"], r.chapters);
    EXPECT_EQ(job["meta"], Value::dict({{"kQTMetaDataCommonKeyGenre", "Drama"}}));
    // Stored as a real, though the default was set from a float of 10.
    EXPECT_TRUE(job["marginValue"].isReal());
    EXPECT_DOUBLE_EQ(job["marginValue"].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(job["fontSize"].toDouble(), 24.0);
    EXPECT_EQ(job["fontAttributes"].toData(), QByteArray("attributes"));
    EXPECT_EQ(job["artCoverPath"].toString(), home.file("thumb.jpg"));
    EXPECT_FALSE(job.contains("ForWeb"));
}

TEST_F(ExportJobListTest, OptionalPartsStayOutWhenNotWanted) {
    struct Case {
        const char* what;
        std::function<void(ExportJobList::ProjectExport&)> change;
        QStringList absent;
    };
    // Each case starts from a fresh request(1), changes one thing and names the keys that must
    // then be missing; the second case sets chapterExport alone, showing chapterExportEnabled is
    // needed too.
    const std::vector<Case> cases = {
        {"chapter export on, no chapters",
         [](auto& r) { r.chapterExportEnabled = r.chapterExport = true; r.chapters = Value::array(); },
         {"chapters"}},
        {"chapter export on but disabled",
         [](auto& r) { r.chapterExport = true; r.chapters = Value::array({Value::dict({{"time", 0}})}); },
         {"chapters"}},
        {"subtitles of a missing store", [](auto& r) { r.subtitleExport = true; r.subtitleLanguage = "French"; },
         {"subtitles", "language"}},
        {"no art cover", [](auto& r) { r.record.set("hasArtCover", false); }, {"artCoverPath"}},
        {"a language that names a file outside the project",
         [](auto& r) {
             // A real store beside the project folder: the language must not reach it.
             const QString outside = QFileInfo(r.record["ProjectPath"].toString()).dir().filePath("Escape.mqsubtitle");
             Plist::writeFile(outside, Value::dict({{"1", Value::dict({{"content", "outside"}})}}));
             r.subtitleExport = true;
             // Joined onto the project path, "../Escape" would name the store written just above;
             // the job must still carry neither subtitles nor language.
             r.subtitleLanguage = "../Escape";
         },
         {"subtitles", "language"}},
    };
    for (const Case& c : cases) {
        ExportJobList::ProjectExport r = request(1);
        c.change(r);
        const Value job = ExportJobList::projectJob(r);
        ASSERT_TRUE(job.isDict()) << c.what;
        for (const QString& key : c.absent) EXPECT_FALSE(job.contains(key)) << c.what << " " << key.toStdString();
        EXPECT_EQ(job["meta"], Value::dict()) << c.what;  // always there, empty here
    }
}

TEST_F(ExportJobListTest, CustomAndHardwarePresets) {
    ExportJobList::ProjectExport r = request(19);
    // The callback gets the export index; a returned value goes into the job as "setting" together
    // with subtype and manufacturer codes that differ by index (19 and 18 give different
    // subtypes).
    r.exportSetting = [](int) { return std::optional<QByteArray>(QByteArray("settings")); };
    Value job = ExportJobList::projectJob(r);
    EXPECT_EQ(job["subtype"].toInt64(), 1299148630);       // 'MooV'
    EXPECT_EQ(job["manufacturer"].toInt64(), 1634758764);  // 'appl'
    EXPECT_TRUE(job["subtype"].isInteger());
    EXPECT_EQ(job["setting"].toData(), QByteArray("settings"));
    r.exportIndex = 18;
    EXPECT_EQ(ExportJobList::projectJob(r)["subtype"].toInt64(), 0x6D706734);  // 'mpg4'

    // A cancelled dialog, or the hardware encoder missing: no job, no file, no word.
    r.exportSetting = [](int) { return std::optional<QByteArray>(); };
    // An empty optional from the callback makes exportAction return an empty path, write no file
    // and post nothing.
    EXPECT_TRUE(ExportJobList::exportAction(r).isEmpty());
    // For index 24 the outcome rests on hardwareEncoderAvailable: unset or returning false gives
    // no job, returning true gives one.
    r = request(24);
    EXPECT_TRUE(ExportJobList::exportAction(r).isEmpty());
    r.hardwareEncoderAvailable = [] { return false; };
    EXPECT_TRUE(ExportJobList::exportAction(r).isEmpty());
    r.hardwareEncoderAvailable = [] { return true; };
    EXPECT_FALSE(ExportJobList::projectJob(r).isNull());
    EXPECT_EQ(announced.size(), 0u);
    EXPECT_FALSE(QFile::exists(ZTDefaultAppSupportFolder() + "/a.b.mov.plist"));

    // Without a settings dialog the job goes without settings.
    r = request(18);
    job = ExportJobList::projectJob(r);
    EXPECT_FALSE(job.contains("setting") || job.contains("subtype") || job.contains("manufacturer"));
}

// Exporting the same movie again while its first job waits makes a second job
// list; neither replaces the other, so both exports are converted.
TEST_F(ExportJobListTest, ASecondExportOfTheSameMovieGetsItsOwnJobList) {
    // While earlier lists exist, each new export of the same movie takes the next " - n" suffix
    // before ".mov.plist"; after the first list is deleted, the plain name is used again.
    const QString first = ExportJobList::exportAction(request(13));
    const QString second = ExportJobList::exportAction(request(2));
    const QString third = ExportJobList::exportAction(request(4));
    EXPECT_EQ(first, ZTDefaultAppSupportFolder() + "/a.b.mov.plist");
    EXPECT_EQ(second, ZTDefaultAppSupportFolder() + "/a.b - 1.mov.plist");
    EXPECT_EQ(third, ZTDefaultAppSupportFolder() + "/a.b - 2.mov.plist");
    EXPECT_EQ(Plist::readFile(first).value["exportIndex"].toInt(), 13);
    EXPECT_EQ(Plist::readFile(second).value["exportIndex"].toInt(), 2);
    ASSERT_EQ(announced.size(), 3u);
    EXPECT_EQ(announced[1].toString(), second);
    // Once the first is done (its list deleted), its name is free again.
    QFile::remove(first);
    EXPECT_EQ(ExportJobList::exportAction(request(3)), first);
}

TEST_F(ExportJobListTest, FileNamesAndStoreOrder) {
    EXPECT_EQ(ExportJobList::jobFileName("/x/Holiday.avi"), "Holiday.mov.plist");
    EXPECT_EQ(ExportJobList::jobFileName("/x/a.b.mkv"), "a.b.mov.plist");
    EXPECT_EQ(ExportJobList::jobFileName("/x/plain"), "plain.mov.plist");
    // Truncated plist XML: orderedSubtitles gives an empty result for it, just as for a store that
    // does not exist.
    QFile damaged(project + "/Bad.mqsubtitle");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<plist><dict>");
    damaged.close();
    EXPECT_TRUE(ExportJobList::orderedSubtitles(project + "/Bad.mqsubtitle").isEmpty());
    EXPECT_TRUE(ExportJobList::orderedSubtitles(project + "/None.mqsubtitle").isEmpty());
}

}  // namespace

// Without the movie view's attributes the job carries the user's subtitle style, so
// its subtitles are never burnt in as plain small black text.
TEST_F(ExportJobListTest, JobWithoutViewAttributesCarriesTheUsersStyle) {
    ExportJobList::ProjectExport r = request(1);
    // With the attributes cleared, projectJob falls back to the defaults from SetUp, so the
    // decoded font has size 24 and a colour is present.
    r.fontAttributes.clear();
    const Value job = ExportJobList::projectJob(r);
    const Value attributes = SubtitleAttributes::fromStored(job["fontAttributes"]);
    ASSERT_TRUE(attributes.isDict());
    ASSERT_TRUE(SubtitleAttributes::font(attributes).has_value());
    EXPECT_DOUBLE_EQ(SubtitleAttributes::fontSize(*SubtitleAttributes::font(attributes)), 24.0);
    EXPECT_TRUE(SubtitleAttributes::color(attributes).has_value());
}
