// Every preset the software encoders write, checked with ffprobe: container, codecs,
// profile, picture size, duration, and no subtitle stream.
#include "converter/ExportPresets.h"
#include "tests/converter/JobFixture.h"
#include "tests/support/MovieFixtures.h"
#include "tests/platform_export/Probe.h"

#include <QJsonObject>

namespace {

// Adds nothing to JobFixture: it only gives these tests their own suite name.
class PresetOutput : public JobFixture {};

// Each case converts the same source with one preset index and reads the result back with ffprobe.
TEST_F(PresetOutput, EachPresetWritesItsFormat) {
    // 1280 × 720 so that every frame box scales it; one second keeps it quick.
    const QString source = MovieFixtures::make(
        QStringLiteral("hd720_1s.mp4"),
        {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=1", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=1", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
         "yuv420p", "-c:a", "aac", "-ac", "2"});
    struct Case {
        int index;
        const char* brand;  // major brand of the file
        const char* video;
        const char* profile;
        QSize size;
        const char* audio;
    };
    // Only indices 1 to 15 of the preset table have a case here; rows 22 to 28 are not converted
    // by this test.
    const Case cases[] = {
        {1, "M4V", "h264", "Main", {960, 540}, "aac"},
        {2, "M4V", "h264", "Main", {1280, 720}, "aac"},
        {3, "M4V", "h264", "Constrained Baseline", {640, 360}, "aac"},
        {4, "M4V", "h264", "Constrained Baseline", {320, 180}, "aac"},
        {7, "qt", "mjpeg", "Baseline", {848, 478}, "pcm_s16le"},
        {8, "isom", "h264", "High", {720, 406}, "aac"},
        {9, "isom", "h264", "High", {1280, 720}, "aac"},
        {10, "isom", "h264", "Main", {480, 270}, "aac"},
        {13, "qt", "h264", "Main", {640, 360}, "aac"},
        {14, "qt", "h264", "Main", {480, 270}, "aac"},
        {15, "qt", "h264", "Main", {320, 180}, "aac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Each case gets its own job list and output name, so the probe never reads an earlier
        // case's movie.
        const QString jobPath = writeJob(QStringLiteral("p%1.plist").arg(c.index), job(source, c.index));
        const QString dest = path(QStringLiteral("out/p%1.mov").arg(c.index));
        const Recorded r = run({jobPath, dest});
        // On failure the notification names are printed, to show how far the run got.
        ASSERT_EQ(r.outcome, MarquetideHelperAppDelegate::Outcome::Completed) << r.names().join(' ').toStdString();
        const QJsonObject p = Probe::movie(dest);
        // The brand is a four-character code, so "M4V" comes with a trailing blank; trimming lets
        // the cases list it without one.
        EXPECT_EQ(p["format"].toObject()["tags"].toObject()["major_brand"].toString().trimmed(), c.brand);
        const QJsonObject v = Probe::firstStream(p, "video");
        EXPECT_EQ(v["codec_name"].toString(), c.video);
        // Only h264 streams are checked for a profile; the mjpeg row's profile is never compared.
        if (QLatin1String(c.video) == QLatin1String("h264")) {
            EXPECT_EQ(v["profile"].toString(), c.profile);
        }
        EXPECT_EQ(QSize(v["width"].toInt(), v["height"].toInt()), c.size);
        EXPECT_EQ(Probe::firstStream(p, "audio")["codec_name"].toString(), c.audio);
        EXPECT_EQ(Probe::streamCount(p, "subtitle"), 0);
        // The source lasts one second; the 0.1 s margin allows for frame and audio packet rounding
        // at the ends.
        EXPECT_NEAR(Probe::duration(p), 1.0, 0.1);
    }
}

}  // namespace
