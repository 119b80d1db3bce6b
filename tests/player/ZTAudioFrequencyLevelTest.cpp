/*
 * Checks per-channel frequency band levels against a stereo fixture with a 440 Hz tone on the left
 * and a 6 kHz tone on the right, which must raise band 3 on the left and band 6 on the right out
 * of eight. AudioLevelReader is tested directly at several times, reached both forwards and by
 * seeking back. ZTAudioFrequencyLevel is tested for its bar layout and show/hide toggle, and for
 * bar heights that follow a MoviePlayer's position. A file without sound is refused by the reader,
 * and with such a movie the meter's bars stay at their full 240 height.
 */
#include "player/AudioLevelReader.h"
#include "tests/support/MovieFixtures.h"
#include "platform/player/MoviePlayer.h"
#include "player/ZTAudioFrequencyLevel.h"
#include "tests/support/MainThreadCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// 440 Hz on the left, 6 kHz on the right, 2 s of each.
QString twoTones() {
    // MovieFixtures::make builds the named file from these ffmpeg arguments: two lavfi sine
    // sources merged into one stereo stream by amerge, then encoded as AAC at 160k.
    return MovieFixtures::make(
        QStringLiteral("tones_440_6000.m4a"),
        {"-f", "lavfi", "-i", "sine=frequency=440:duration=2:sample_rate=44100", "-f", "lavfi", "-i",
         "sine=frequency=6000:duration=2:sample_rate=44100", "-filter_complex", "[0:a][1:a]amerge=inputs=2[a]", "-map",
         "[a]", "-c:a", "aac", "-b:a", "160k"});
}

// Returns the band whose half-open range [edges[b], edges[b+1]) holds hz, or -1 if hz lies outside
// every band; edges must hold bands + 1 entries.
int bandOf(double hz, int bands, int rate) {
    const auto edges = AudioLevelReader::bandEdges(bands, rate);
    for (int b = 0; b < bands; ++b)
        if (hz >= edges[size_t(b)] && hz < edges[size_t(b) + 1]) return b;
    return -1;
}

// The loudest band of one channel, and by how much it leads the next loudest.
std::pair<int, float> loudest(const std::vector<float>& levels, int channel, int bands) {
    // The levels hold all of channel 0's bands and then channel 1's, so channel c starts at c *
    // bands.
    const auto first = levels.begin() + channel * bands;
    std::vector<float> ch(first, first + bands);
    // On a tie, max_element returns the lowest band.
    const int best = int(std::max_element(ch.begin(), ch.end()) - ch.begin());
    float second = 0;
    for (int b = 0; b < bands; ++b)
        if (b != best) second = std::max(second, ch[size_t(b)]);
    return {best, ch[size_t(best)] - second};
}

// Runs the Qt event loop, waiting at most 10 ms per pass, until done() holds; it returns false
// once timeoutMs has passed, so a load that never settles fails instead of hanging.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}
}

TEST(AudioLevelReader, EachChannelsToneRaisesItsOwnBand) {
    AudioLevelReader reader;
    ASSERT_TRUE(reader.open(twoTones()));
    ASSERT_EQ(reader.sampleRate(), 44100);
    const int bands = 8;
    const int low = bandOf(440, bands, 44100), high = bandOf(6000, bands, 44100);
    // At 8 bands and 44.1 kHz the band edges put 440 Hz in band 3 and 6 kHz in band 6; every check
    // below relies on this.
    ASSERT_EQ(low, 3);
    ASSERT_EQ(high, 6);
    // Forward in playback steps, then back and forward again by seeking: the same answer.
    for (double t : {0.5, 0.566, 0.633, 1.5, 0.4, 1.9}) {
        SCOPED_TRACE(t);
        const auto levels = reader.levels(t, bands);
        ASSERT_TRUE(levels.has_value());
        // Two channels of 8 bands each give 16 values.
        ASSERT_EQ(levels->size(), size_t(2 * bands));
        const auto [left, leftLead] = loudest(*levels, 0, bands);
        const auto [right, rightLead] = loudest(*levels, 1, bands);
        EXPECT_EQ(left, low);
        EXPECT_EQ(right, high);
        // The tones are at -18 dB: well up the 60 dB scale, far above the other bands.
        EXPECT_NEAR((*levels)[size_t(low)], 0.7, 0.08);
        EXPECT_GT(leftLead, 0.3f);
        EXPECT_GT(rightLead, 0.3f);
    }
    // 30 s lies past the end of the 2 s file and -1 s lies before its start; neither gives any
    // levels.
    EXPECT_FALSE(reader.levels(30.0, bands).has_value());
    EXPECT_FALSE(reader.levels(-1.0, bands).has_value());
}

TEST(AudioLevelReader, FilesWithoutSoundAreRefused) {
    AudioLevelReader reader;
    EXPECT_FALSE(reader.open(MovieFixtures::silentMovie()));
    EXPECT_FALSE(reader.open(QStringLiteral("/nonexistent/movie.mov")));
    // After the failed opens the reader stays closed, and levels then returns nothing.
    EXPECT_FALSE(reader.isOpen());
    EXPECT_FALSE(reader.levels(1.0, 8).has_value());
}

TEST(ZTAudioFrequencyLevel, BarsAreLaidOutForBothChannels) {
    ZTAudioFrequencyLevel meter;
    ASSERT_EQ(ZTAudioFrequencyLevel::numberOfBands(), 8);
    EXPECT_EQ(meter.layer()->size(), QSize(616, 240));
    const auto& bars = meter.frequencyLayers();
    ASSERT_EQ(bars.size(), 16u);
    for (size_t i = 0; i < bars.size(); ++i) {
        // Bar i sits at x 23 + 38i and is 30 wide and 240 high; the second eight bars, for the
        // right channel, are mirrored.
        EXPECT_EQ(bars[i].position, QPointF(23 + 38 * double(i), 0)) << i;
        EXPECT_EQ(bars[i].bounds, QRectF(0, 0, 30, 240)) << i;
        EXPECT_EQ(bars[i].mirrored, i >= 8) << i;
    }
    // The layer starts hidden; toggleFreqLevels(1) starts the meter and shows it, and
    // toggleFreqLevels(0) stops it and hides it again.
    EXPECT_FALSE(meter.layer()->isVisible());
    meter.toggleFreqLevels(1);
    EXPECT_TRUE(meter.isRunning());
    EXPECT_FALSE(meter.layer()->isHidden());
    meter.toggleFreqLevels(0);
    EXPECT_FALSE(meter.isRunning());
    EXPECT_TRUE(meter.layer()->isHidden());
}

TEST(ZTAudioFrequencyLevel, BarsFollowThePlayersPosition) {
    MoviePlayer player;
    player.setAudioOutput(QStringLiteral("null"));
    ASSERT_TRUE(MainThreadCheck::directly([&] { return player.open(twoTones()); }));
    // Loading runs asynchronously, so the test waits for it to leave Loading and then requires
    // success.
    ASSERT_TRUE(waitUntil([&] { return player.loadState() != MoviePlayer::LoadState::Loading; }));
    ASSERT_TRUE(player.isLoaded());
    player.seek(1.0);

    auto meter = ZTAudioFrequencyLevel::levelsWithMovie(&player);
    // One tick reads the levels at the player's 1.0 s position and sets the bar heights.
    meter->levelTimerMethod();
    const auto& bars = meter->frequencyLayers();
    // Bars are indexed channel * 8 + band, in the same order as the levels.
    auto height = [&](int channel, int band) { return bars[size_t(channel * 8 + band)].bounds.height(); };
    // 0.7 of the 240-point bar, within the same 0.08 margin as the reader test.
    EXPECT_NEAR(height(0, 3), 240 * 0.7, 240 * 0.08);
    EXPECT_LT(height(0, 6), height(0, 3) - 60);
    EXPECT_NEAR(height(1, 6), 240 * 0.7, 240 * 0.08);
    EXPECT_LT(height(1, 3), height(1, 6) - 60);

    // The host owns a placed container; the meter may go first.
    QWidget host;
    meter->layer()->setParent(&host);
    // The meter is reset while host still holds its layer, so this checks destruction in that
    // order.
    meter.reset();
}

TEST(ZTAudioFrequencyLevel, MovieWithoutSoundKeepsTheBars) {
    MoviePlayer player;
    player.setAudioOutput(QStringLiteral("null"));
    ASSERT_TRUE(MainThreadCheck::directly([&] { return player.open(MovieFixtures::silentMovie()); }));
    ASSERT_TRUE(waitUntil([&] { return player.loadState() != MoviePlayer::LoadState::Loading; }));
    ZTAudioFrequencyLevel meter;
    meter.setMovie(&player);
    meter.levelTimerMethod();
    // A movie without sound gives no levels, and every bar keeps the full 240 height.
    for (const auto& bar : meter.frequencyLayers()) EXPECT_EQ(bar.bounds.height(), 240.0);
    meter.setMovie(nullptr);
    // A tick with no movie set must also pass without trouble.
    meter.levelTimerMethod();
}
