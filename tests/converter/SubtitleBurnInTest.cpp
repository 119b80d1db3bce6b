/*
 * Tests addSubtitleTrack, which draws the subtitles of a BurnInRequest into a MovieExporter as
 * overlays and reports progress through a callback. The fixture opens the MOV fixture, and run()
 * passes each test's request to addSubtitleTrack with a callback that records every posted (name,
 * object) pair and an optional cancel check. Most tests compare the recorded posts and
 * exporter.overlayCount() with what the request should give. The last test exports the movie and
 * compares gray frames with the source to check where and when the text appears.
 */
#include "converter/SubtitleBurnIn.h"

#include "platform/export/MovieExporter.h"
#include "tests/support/MovieFixtures.h"
#include "tests/platform_export/Probe.h"
#include "subtitles/SubtitleAttributes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Posted = std::vector<std::pair<QString, QString>>;

// Start and end are in units of the request's time scale, so at scale 600 the span 0..600 covers
// the first second.
Value entry(const QString& content, long long start, long long end) {
    return Value::dict({{"content", content}, {"startTimeValue", start}, {"endTimeValue", end}});
}

// The archived attributes are a bold 24-pixel font, white text, a black shadow and centered
// alignment; the gate cases remove or damage parts of them.
QByteArray archivedAttributes() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(24);
    Shadow shadow;
    shadow.color = Qt::black;
    shadow.offset = QSizeF(1.5, -1.5);
    shadow.blurRadius = 4;
    ParagraphStyle style;
    style.alignment = TextAlignment::Center;
    return SubtitleAttributes::archive(SubtitleAttributes::make(font, Qt::white, shadow, style));
}

// The baseline request passes every gate: margin 10, font size 24, usable attributes, and duration
// 1800 at scale 600, which is 3 s and matches three one-second entries. jobPath is echoed back in
// the second post.
BurnInRequest request(const Value& subtitles) {
    BurnInRequest r;
    r.subtitles = subtitles;
    r.margin = 10;
    r.fontSize = 24;
    r.attributes = Value(archivedAttributes());
    r.movieSize = QSize(320, 240);
    r.timeScale = 600;
    r.durationValue = 1800;
    r.jobPath = QStringLiteral("/tmp/job.plist");
    return r;
}

class SubtitleBurnInTest : public ::testing::Test {
protected:
    // Every test starts from the opened MOV fixture with default export settings; the ASSERT ends
    // the test if the movie cannot be opened.
    void SetUp() override {
        MovieExporter::setQuietLogging();
        ASSERT_TRUE(exporter.open(MovieFixtures::movMovie()));
        exporter.setSettings(ExportSettings());
    }

    // By default the cancel check never cancels; the callback only appends, so posts stay in the
    // order they were made.
    bool run(const BurnInRequest& r, std::function<bool()> cancel = [] { return false; }) {
        return addSubtitleTrack(
            exporter, r, [this](const QString& n, const QString& o) { posted.emplace_back(n, o); }, cancel);
    }

    MovieExporter exporter;
    Posted posted;
};

}  // namespace

TEST_F(SubtitleBurnInTest, PostsProgressPerSubtitleFromTheFirstEqualEntry) {
    struct Case {
        const char* what;
        Value list;
        QStringList percentages;
    } cases[] = {
        {"three entries",
         Value::array({entry("One", 0, 600), entry("Two", 600, 1200), entry("Three", 1200, 1800)}),
         {"33", "66", "100"}},
        {"an entry repeated", Value::array({entry("One", 0, 600), entry("Two", 600, 1200), entry("One", 0, 600)}),
         {"33", "66", "33"}},
        {"one entry", Value::array({entry("Only", 0, 600)}), {"100"}},
    };
    for (const Case& c : cases) {
        posted.clear();
        // Each case expects only its own entries in overlayCount, so this relies on setSettings
        // clearing the previous case's overlays.
        exporter.setSettings(ExportSettings());
        EXPECT_TRUE(run(request(c.list))) << c.what;
        // Every run first posts CONVERTING 0 and then the job path, followed by one percentage per
        // entry. Each percentage comes from the first equal entry's position and is truncated:
        // 1*100/3 = 33 and 2*100/3 = 66. A repeated "One" therefore reports 33 again.
        Posted expected = {{"ZTREEL_CONVERTING", "0"}, {"ZTREEL_RENDERSUBTITLE", "/tmp/job.plist"}};
        for (const QString& p : c.percentages) expected.emplace_back("ZTREEL_RENDERSUBTITLE", p);
        EXPECT_EQ(posted, expected) << c.what;
        EXPECT_EQ(exporter.overlayCount(), size_t(c.list.size())) << c.what;
    }
}

// Each case breaks a single precondition. The burn-in is then skipped, yet run still returns true,
// cancel is never asked, only CONVERTING 0 is posted and no overlay is added.
TEST_F(SubtitleBurnInTest, GateSkipsTheBurnIn) {
    const Value list = Value::array({entry("One", 0, 600)});
    struct Case {
        const char* what;
        std::function<void(BurnInRequest&)> change;
    } cases[] = {
        {"margin 0", [](BurnInRequest& r) { r.margin = 0; }},
        {"negative margin", [](BurnInRequest& r) { r.margin = -3; }},
        {"font size 0", [](BurnInRequest& r) { r.fontSize = 0; }},
        {"no attributes", [](BurnInRequest& r) { r.attributes = Value(); }},
        {"damaged attributes", [](BurnInRequest& r) { r.attributes = Value(QByteArray("<plist>")); }},
        // An archive without a font would draw small black unstyled text.
        {"empty attribute dictionary", [](BurnInRequest& r) { r.attributes = Value(SubtitleAttributes::archive(Value::dict())); }},
        {"attributes without a font",
         [](BurnInRequest& r) {
             // The font is removed and the rest re-archived, so only the missing font trips the
             // gate.
             Value d = SubtitleAttributes::unarchive(r.attributes.toData());
             d.remove(SubtitleAttributes::NSFontAttributeName);
             r.attributes = Value(SubtitleAttributes::archive(d));
         }},
        {"an empty archive", [](BurnInRequest& r) { r.attributes = Value(QByteArray()); }},
        {"no subtitles", [](BurnInRequest& r) { r.subtitles = Value(); }},
        {"empty list", [](BurnInRequest& r) { r.subtitles = Value::array(); }},
        {"no time scale", [](BurnInRequest& r) { r.timeScale = 0; }},
    };
    for (const Case& c : cases) {
        posted.clear();
        BurnInRequest r = request(list);
        c.change(r);
        bool asked = false;
        // The lambda records the call and also cancels, so any call to it at all shows up as a
        // failure.
        EXPECT_TRUE(run(r, [&] { return asked = true; })) << c.what;
        EXPECT_FALSE(asked) << c.what;
        EXPECT_EQ(posted, (Posted{{"ZTREEL_CONVERTING", "0"}})) << c.what;
        EXPECT_EQ(exporter.overlayCount(), 0u) << c.what;
    }
}

TEST_F(SubtitleBurnInTest, AttributesAsADictionaryAndEntriesWithoutText) {
    // The second entry has no content key, the third ends at 900 before its start at 1200, and the
    // fourth is a single space.
    BurnInRequest r = request(Value::array({entry("Shown", 0, 600), Value::dict({{"startTimeValue", 600},
                                                                               {"endTimeValue", 1200}}),
                                            entry("Backwards", 1200, 900), entry(" ", 0, 1800)}));
    // Attributes passed as an already unarchived dictionary are accepted just like archived bytes.
    r.attributes = SubtitleAttributes::unarchive(archivedAttributes());
    EXPECT_TRUE(run(r));
    // Only the first entry leaves something to see: no text, an end before the start
    // and a blank change no pixel, yet each is counted.
    EXPECT_EQ(exporter.overlayCount(), 1u);
    EXPECT_EQ(posted.back(), (std::pair<QString, QString>{"ZTREEL_RENDERSUBTITLE", "100"}));
    // Six posts: CONVERTING, the job path, then 25, 50, 75 and 100 for the four entries.
    EXPECT_EQ(posted.size(), 6u);
}

// Cancel returns true on its second call. The first image is made, the check before the second
// image stops the run, so run returns false with one overlay and posts that end at 33.
TEST_F(SubtitleBurnInTest, CancelIsAskedBeforeEachImage) {
    int asked = 0;
    const bool finished =
        run(request(Value::array({entry("One", 0, 600), entry("Two", 600, 1200), entry("Three", 1200, 1800)})),
            [&] { return ++asked == 2; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(exporter.overlayCount(), 1u);
    EXPECT_EQ(posted, (Posted{{"ZTREEL_CONVERTING", "0"},
                              {"ZTREEL_RENDERSUBTITLE", "/tmp/job.plist"},
                              {"ZTREEL_RENDERSUBTITLE", "33"}}));
}

TEST_F(SubtitleBurnInTest, SubtitleShowsInTheBottomBandForExactlyItsTimeSpan) {
    // Time scale 1000: the subtitle runs from 1.0 s to 2.0 s of the 3 s movie.
    BurnInRequest r = request(Value::array({entry("Burnt in", 1000, 2000)}));
    // At scale 1000 the values are milliseconds, so the subtitle covers 1.0 s to 2.0 s of a 3 s
    // movie.
    r.timeScale = 1000;
    r.durationValue = 3000;
    ASSERT_TRUE(run(r));
    ASSERT_EQ(exporter.overlayCount(), 1u);

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("burnt.mov"));
    const MovieExporter::Result result = exporter.exportTo(out);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();

    const QSize size(320, 240);
    struct Moment {
        double seconds;
        bool subtitle;
    } moments[] = {{0.5, false}, {0.96, false}, {1.04, true}, {1.5, true}, {1.96, true}, {2.04, false}, {2.5, false}};
    for (const Moment& m : moments) {
        const QByteArray source = Probe::grayFrame(MovieFixtures::movMovie(), m.seconds, size);
        const QByteArray burnt = Probe::grayFrame(out, m.seconds, size);
        // A gray frame has one byte per pixel, so a 320 by 240 frame has 76800 bytes.
        ASSERT_EQ(burnt.size(), 320 * 240) << m.seconds;
        // Above the subtitle band only the encoder's noise differs.
        EXPECT_LT(Probe::difference(source, burnt, size, 0, 180), 1.5) << m.seconds;
        // 190 to 232 is the band near the bottom of the 240-pixel-high frame where the text is
        // drawn. It must differ by more than 3.0 while the subtitle shows and by less than 1.5
        // otherwise.
        const double band = Probe::difference(source, burnt, size, 190, 232);
        if (m.subtitle) {
            EXPECT_GT(band, 3.0) << m.seconds;
        } else {
            EXPECT_LT(band, 1.5) << m.seconds;
        }
    }
}
