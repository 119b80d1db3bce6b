#pragma once
// Helpers shared by the playback tests: waiting on the event loop, comparing
// pictures and measuring recorded sound.
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace PlayerTestSupport {
// Runs the event loop until `done` answers true; false after `timeoutMs`. The bound is
// generous: the first player of a test process also loads libmpv and the libraries it
// brings (at its first call, not at the process's start), seconds on a loaded machine.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000);
// Mean absolute difference of the colour channels of two pictures (255 when the
// sizes differ or one is missing).
double meanDifference(const QImage& a, const QImage& b);
double meanLuma(const QImage& image);


struct WavData {
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples;  // interleaved, -1..1
};
WavData readWav(const QString& path);  // 16-bit PCM or 32-bit float WAV

struct Levels {
    double low = 0, high = 0;           // dB of the 60 Hz and the 8 kHz tone, left channel
    double leftRms = 0, rightRms = 0;   // dB
};
Levels measureLevels(const WavData& wav, double fromSeconds, double toSeconds);

// A small movie whose sound is a 60 Hz and an 8 kHz tone at once (1.6 s, 48 kHz
// stereo PCM), so bass and treble can be measured apart.
QString twoToneMovie();
}
