// Rendering a composition: three spans of a movie whose frames carry their number and
// whose sound carries its sample number come out one after the other, each with its
// own first and last frame and exactly its own samples, as the ffmpeg tool's concat of
// the same spans gives them.
#include "platform/export/ExportSettings.h"
#include "platform/media/MovieComposition.h"
#include "platform/export/MovieExporter.h"
#include "tests/support/MovieFixtures.h"
#include "tests/platform_export/Probe.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kRate = 48000;

// 10 fps, 8 s: frame N has the grey level 3N; H.264 with a key frame every 2 s and
// B-frames, so spans begin between key frames. Mono 16-bit sound whose samples
// count up (sample n holds 3n, wrapping), stored as it is.
QString numberedMovie() {
    return MovieFixtures::make(
        QStringLiteral("composition_numbered.mov"),
        {"-f", "lavfi", "-i", "color=c=black:s=64x48:r=10:d=8,format=gray,geq=lum='3*N'", "-f", "lavfi", "-i",
         "aevalsrc='(mod(3*n,65536)-32768)/32768':s=48000:d=8", "-c:v", "libx264", "-qp", "0", "-g", "20", "-bf", "2",
         "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le"});
}

// The number of every frame of a movie, in order.
std::vector<int> frameNumbers(const QStringList& input, const QStringList& filter = {}) {
    const QByteArray raw = Probe::ffmpegOutput(input + filter +
                                               QStringList{"-fps_mode", "passthrough", "-s", "8x6", "-pix_fmt", "gray", "-f", "rawvideo", "-"});
    std::vector<int> numbers;
    for (qsizetype at = 0; at + 48 <= raw.size(); at += 48) {
        int sum = 0;
        for (int i = 0; i < 48; ++i) sum += uint8_t(raw[at + i]);
        numbers.push_back(int(std::lround(sum / 48.0 / 3.0)));
    }
    return numbers;
}

QByteArray samples(const QString& path) {
    return Probe::ffmpegOutput({"-i", path, "-vn", "-ac", "1", "-ar", QString::number(kRate), "-f", "s16le", "-"});
}

TEST(CompositionExport, RendersEachSpanExactlyAsTheToolsConcatDoes) {
    const QString movie = numberedMovie();
    const int32_t S = 600;
    const auto frame = [](int n) { return int64_t(n) * 60; };  // 10 fps at 600
    // Frames 12-29, 55-69 and 3-7: out of order, each starting off its key frame.
    const std::vector<CompositionSpan> spans = {{frame(12), frame(30)}, {frame(55), frame(70)}, {frame(3), frame(8)}};
    const MovieComposition edit(movie, S, spans);

    MovieExporter e;
    QString error;
    ASSERT_TRUE(e.open(edit, &error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(e.durationSeconds(), 3.8);
    ExportSettings settings;
    settings.quality = 0;
    settings.speed = QStringLiteral("ultrafast");
    settings.audioCodec = QStringLiteral("pcm_s16le");
    settings.audioChannels = 1;
    settings.sampleRate = kRate;
    e.setSettings(settings);
    std::vector<double> fractions;
    e.setProgressHandler([&](double f) {
        fractions.push_back(f);
        return true;
    });
    QTemporaryDir dir;
    const QString out = dir.filePath("edit.mov");
    const MovieExporter::Result r = e.exportTo(out);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(fractions.back(), 1.0);

    // The pictures: 18 + 15 + 5 frames, the numbers of each span in order.
    std::vector<int> expected;
    for (const auto& [first, end] : {std::pair{12, 30}, std::pair{55, 70}, std::pair{3, 8}})
        for (int n = first; n < end; ++n) expected.push_back(n);
    const std::vector<int> rendered = frameNumbers({"-i", out});
    EXPECT_EQ(rendered, expected);
    const std::vector<int> reference = frameNumbers(
        {"-ss", "1.2", "-t", "1.8", "-i", movie, "-ss", "5.5", "-t", "1.5", "-i", movie, "-ss", "0.3", "-t", "0.5", "-i",
         movie},
        {"-filter_complex", "[0:v][1:v][2:v]concat=n=3:v=1:a=0"});
    EXPECT_EQ(rendered, reference);
    const QJsonObject probe = Probe::movie(out);
    const QJsonObject video = Probe::firstStream(probe, "video");
    EXPECT_EQ(video["nb_frames"].toString().toInt(), 38);
    // Continuous times: the last frame starts at 3.7 s.
    EXPECT_NEAR(video["duration"].toString().toDouble(), 3.8, 0.101);

    // The sound: exactly the samples of each span, one after the other.
    const QByteArray source = samples(movie);
    ASSERT_EQ(source.size(), 8 * kRate * 2);
    QByteArray wanted;
    for (const CompositionSpan& span : spans)
        wanted += source.mid(span.start * kRate / S * 2, (span.end - span.start) * kRate / S * 2);
    const QByteArray sound = samples(out);
    EXPECT_EQ(sound.size(), wanted.size());
    EXPECT_TRUE(sound == wanted);
}

TEST(CompositionExport, SpansBeyondTheMovieAndEmptyCompositions) {
    const QString movie = numberedMovie();
    MovieExporter e;
    QString error;
    EXPECT_FALSE(e.open(MovieComposition(movie, 600, {}), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(e.open(MovieComposition(QStringLiteral("/nonexistent.mov"), 600, {{0, 600}}), &error));

    // A span between two frames shows the frame on screen at its start; a span past
    // the end holds the last picture, and its sound is silence of its own length.
    const MovieComposition edit(movie, 600, {{610, 640}, {4740, 4800}, {6000, 6300}});
    ASSERT_TRUE(e.open(edit, &error)) << error.toStdString();
    ExportSettings settings;
    settings.quality = 0;
    settings.speed = QStringLiteral("ultrafast");
    settings.audioCodec = QStringLiteral("pcm_s16le");
    settings.audioChannels = 1;
    e.setSettings(settings);
    QTemporaryDir dir;
    const QString out = dir.filePath("edges.mov");
    const MovieExporter::Result r = e.exportTo(out);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(frameNumbers({"-i", out}), (std::vector<int>{10, 79, 79}));
    const QByteArray sound = samples(out);
    EXPECT_EQ(sound.size(), (30 + 60 + 300) * kRate / 600 * 2);
    EXPECT_EQ(sound.right(300 * kRate / 600 * 2), QByteArray(300 * kRate / 600 * 2, '\0'));
}

}  // namespace
