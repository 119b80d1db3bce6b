/*
 * Drives ZTAudioToolBox's static volume functions through a replaceable mixer. The fixture
 * installs a FakeMixer before each test and removes it afterwards, keeping a raw pointer so the
 * test can inspect the device, level, mute state and write count. The tests cover muting by a
 * near-zero level while keeping the stored level, unmuting by a real level, and refusing
 * out-of-range or NaN values and unsettable or missing devices. They also check that bad or
 * missing volumes read as zero. The last test runs with no mixer installed.
 */
#include "player/ZTAudioToolBox.h"

#include <gtest/gtest.h>

#include <map>

namespace {
// A mixer with one device whose volume and mute can be watched.
struct FakeMixer : ZTAudioToolBox::Mixer {
    // The fake answers only for this ID; setting it to 0 makes the toolbox see no output device.
    uint32_t device = 3;
    // Each flag turns off reading the volume, setting values, or having the volume calls succeed.
    bool hasVolume = true, settable = true, fails = false;
    float level = 0.25f;
    bool muted = false;
    // Counts every setVolume and setMute call, whether it succeeds or not.
    int writes = 0;
    uint32_t defaultOutputDevice() override { return device; }
    std::optional<float> volume(uint32_t d) override {
        if (d != device || !hasVolume || fails) return std::nullopt;
        return level;
    }
    bool canSetVolume(uint32_t d) override { return d == device && hasVolume && settable; }
    // The device argument is ignored here; only canSetVolume checks it.
    bool setVolume(uint32_t, float v) override {
        ++writes;
        if (fails) return false;
        level = v;
        return true;
    }
    bool canSetMute(uint32_t d) override { return d == device && settable; }
    bool setMute(uint32_t, bool m) override {
        ++writes;
        muted = m;
        return true;
    }
};

class ToolBoxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto m = std::make_unique<FakeMixer>();
        // The raw pointer stays valid while the toolbox owns the mixer, until TearDown replaces it
        // with nullptr.
        mixer = m.get();
        ZTAudioToolBox::setMixer(std::move(m));
    }
    void TearDown() override { ZTAudioToolBox::setMixer(nullptr); }
    FakeMixer* mixer = nullptr;
};
}

TEST_F(ToolBoxFixture, MuteKeepsTheLevelAndALevelUnmutes) {
    // A level of 0.0005 counts as silence: the toolbox mutes and leaves the stored 0.25 alone.
    ZTAudioToolBox::setVolume(0.0005f);
    EXPECT_TRUE(mixer->muted);
    EXPECT_FLOAT_EQ(mixer->level, 0.25f);
    ZTAudioToolBox::setVolume(0.5f);
    EXPECT_FALSE(mixer->muted);
    EXPECT_FLOAT_EQ(mixer->level, 0.5f);
    EXPECT_FLOAT_EQ(ZTAudioToolBox::volume(), 0.5f);
    EXPECT_EQ(ZTAudioToolBox::defaultOutputDeviceID(), 3u);
}

TEST_F(ToolBoxFixture, RefusedValuesAndDevicesChangeNothing) {
    // Values above 1, below 0 and NaN are refused before they reach the mixer.
    for (float v : {1.2f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) ZTAudioToolBox::setVolume(v);
    EXPECT_EQ(mixer->writes, 0);

    // With settable false, neither the volume nor the mute state may be written.
    mixer->settable = false;
    ZTAudioToolBox::setVolume(0.7f);
    ZTAudioToolBox::setVolume(0.0f);
    EXPECT_EQ(mixer->writes, 0);

    // A failed level change does not unmute.
    mixer->settable = true;
    mixer->muted = true;
    mixer->fails = true;
    ZTAudioToolBox::setVolume(0.7f);
    EXPECT_TRUE(mixer->muted);
    // With fails set, the fake cannot report a level, so volume() falls back to 0.
    EXPECT_FLOAT_EQ(ZTAudioToolBox::volume(), 0.0f);

    // Device 0 means no device: nothing is written and the volume reads 0.
    mixer->device = 0;
    mixer->fails = false;
    mixer->writes = 0;
    ZTAudioToolBox::setVolume(0.7f);
    EXPECT_EQ(mixer->writes, 0);
    EXPECT_FLOAT_EQ(ZTAudioToolBox::volume(), 0.0f);
}

TEST_F(ToolBoxFixture, VolumeOutsideTheRangeReadsZero) {
    // A mixer level outside 0..1 is reported as 0, not clamped.
    for (float v : {1.5f, -0.2f}) {
        mixer->level = v;
        EXPECT_FLOAT_EQ(ZTAudioToolBox::volume(), 0.0f) << v;
    }
    // A device without a volume control reads 0 whatever its level.
    mixer->hasVolume = false;
    mixer->level = 0.4f;
    EXPECT_FLOAT_EQ(ZTAudioToolBox::volume(), 0.0f);
}

TEST(ZTAudioToolBoxSystem, WithoutASoundServerThereIsNoDevice) {
    // The build machine runs no sound server; a desktop does. Either way the answers
    // are consistent and nothing hangs.
    ZTAudioToolBox::setMixer(nullptr);
    const uint32_t device = ZTAudioToolBox::defaultOutputDeviceID();
    const float v = ZTAudioToolBox::volume();
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    // Whatever the machine offers, a device ID of 0 must come with a volume of 0.
    if (device == 0) EXPECT_FLOAT_EQ(v, 0.0f);
}
