#pragma once
// The volume of the desktop's default audio output, which the player drives instead of
// the movie's own volume when the user has chosen so. It talks to the sound server
// (PulseAudio, or PipeWire through its PulseAudio service); without one there is no
// default device: the volume reads 0.0 and setting it does nothing.
#include <cstdint>
#include <memory>
#include <optional>

class ZTAudioToolBox {
public:
    // The system mixer as the tool box sees it; replaceable so the rules above the
    // mixer can be exercised without a sound server.
    class Mixer {
    public:
        virtual ~Mixer() = default;
        // The default output device; 0 when there is none.
        virtual uint32_t defaultOutputDevice() = 0;
        // The device's master volume 0..1; nothing when it has none or asking failed.
        virtual std::optional<float> volume(uint32_t device) = 0;
        virtual bool canSetVolume(uint32_t device) = 0;
        virtual bool setVolume(uint32_t device, float volume) = 0;
        virtual bool canSetMute(uint32_t device) = 0;
        virtual bool setMute(uint32_t device, bool mute) = 0;
    };

    // The default output device's id (0 when there is none).
    static uint32_t defaultOutputDeviceID();
    // The master volume 0..1; 0.0 without a device, a volume, or a value in range.
    static float volume();
    // 0..1; below 0.001 mutes without touching the level; any other value sets the
    // level and unmutes. Values outside 0..1, or a mixer that refuses, change nothing.
    static void setVolume(float v);

    // The mixer in use: the sound server's unless one was set (tests).
    static void setMixer(std::unique_ptr<Mixer> mixer);
    static Mixer& mixer();
};
