#pragma once
// Frequency levels of a movie's sound at a given time, for the level meter: the audio
// is decoded with FFmpeg, mixed to stereo, and a short window ending at that time is
// split into bands spaced evenly in pitch (40 Hz to 16 kHz, or half the sample rate
// when that is lower). A level is the band's strongest component on a 60 dB scale:
// 0.0 for silence, 1.0 for a full-scale tone.
//
// Reading forward in small steps (as playback does) continues the decoding; a jump
// seeks. Not thread-safe: one reader per meter.
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AudioLevelReader {
public:
    AudioLevelReader();
    ~AudioLevelReader();
    AudioLevelReader(const AudioLevelReader&) = delete;
    AudioLevelReader& operator=(const AudioLevelReader&) = delete;

    // False when the file cannot be read or has no sound.
    bool open(const QString& path);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    int sampleRate() const;

    // Levels 0..1 for channel 0's bands, then channel 1's; nothing when the reader is
    // not open or the time lies outside the sound.
    std::optional<std::vector<float>> levels(double seconds, int bands);

    // The lower edges of `bands` bands for a sample rate, plus the upper edge of the last.
    static std::vector<double> bandEdges(int bands, int sampleRate);

private:
    struct Decoder;
    std::unique_ptr<Decoder> m_decoder;
    QString m_path;
};
