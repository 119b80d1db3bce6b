/*
 * Helpers for the playback tests: a wait that runs the Qt event loop until a condition holds or
 * time runs out, two measures over RGB32 pixels, a WAV reader that turns 16-bit integer or 32-bit
 * float samples into interleaved floats, and a level measure over those floats. The output of
 * readWav is the input of measureLevels, which applies a single-frequency filter to the left
 * channel and sums squares over both channels. twoToneMovie supplies a movie with known tones to
 * record and measure.
 */
#include "tests/platform_player/PlayerTestSupport.h"

#include "tests/support/MovieFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace PlayerTestSupport {

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        // When idle this blocks for up to 10 ms instead of spinning. The timeout is checked only
        // between rounds, so one extra wait and done() call can run past it.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

double meanDifference(const QImage& a0, const QImage& b0) {
    // 255 is the largest possible channel difference, so a missing picture or a size mismatch
    // always compares as worst.
    if (a0.isNull() || b0.isNull() || a0.size() != b0.size()) return 255.0;
    const QImage a = a0.convertToFormat(QImage::Format_RGB32);
    const QImage b = b0.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                   std::abs(qBlue(pa[x]) - qBlue(pb[x]));
    }
    // The sum is averaged over three channels per pixel. For example, a 2x1 pair with one channel
    // off by 30 gives 30/6 = 5.
    return sum / (3.0 * a.width() * a.height());
}



double meanLuma(const QImage& image0) {
    if (image0.isNull()) return 0;
    const QImage image = image0.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) sum += qGray(p[x]);
    }
    // qGray weights the three channels, so the mean stays within 0..255.
    return sum / (double(image.width()) * image.height());
}

WavData readWav(const QString& path) {
    WavData w;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return w;
    const QByteArray d = f.readAll();
    if (d.size() < 12 || !d.startsWith("RIFF")) return w;
    int format = 0, bits = 0;
    // Chunks start after the 12-byte RIFF header. Each chunk is a 4-byte id, a little-endian
    // 32-bit length, then its body.
    qsizetype pos = 12;
    while (pos + 8 <= d.size()) {
        const QByteArray id = d.mid(pos, 4);
        quint32 len = qFromLittleEndian<quint32>(d.constData() + pos + 4);
        const char* body = d.constData() + pos + 8;
        // A recorder that could not seek back leaves the length open.
        if (len == 0 || len == 0xffffffffu || pos + 8 + qsizetype(len) > d.size()) len = quint32(d.size() - pos - 8);
        if (id == "fmt ") {
            format = qFromLittleEndian<quint16>(body);
            w.channels = qFromLittleEndian<quint16>(body + 2);
            w.sampleRate = int(qFromLittleEndian<quint32>(body + 4));
            bits = qFromLittleEndian<quint16>(body + 14);
            // For the extensible header, the real format code is taken from offset 24 of the body,
            // provided the chunk is long enough.
            if (format == 0xfffe && len >= 26) format = qFromLittleEndian<quint16>(body + 24);
        } else if (id == "data") {
            // Samples are kept only for these two layouts. A data chunk met before fmt sees format
            // 0 and is skipped.
            if (format == 1 && bits == 16) {
                for (quint32 i = 0; i + 1 < len; i += 2) w.samples.push_back(qFromLittleEndian<qint16>(body + i) / 32768.0f);
            } else if (format == 3 && bits == 32) {
                for (quint32 i = 0; i + 3 < len; i += 4) {
                    quint32 u = qFromLittleEndian<quint32>(body + i);
                    float v;
                    // memcpy reinterprets the bits as a float without breaking aliasing rules.
                    std::memcpy(&v, &u, 4);
                    w.samples.push_back(v);
                }
            }
        }
        // Odd-length bodies carry one pad byte, so length 5 advances 8+5+1 = 14 bytes.
        pos += 8 + qsizetype(len) + (len & 1);
    }
    return w;
}

namespace {
// The floor makes silence come out as -180 dB instead of minus infinity.
double toDb(double v) { return 20.0 * std::log10(std::max(v, 1e-9)); }
// Amplitude of one frequency in a channel (Goertzel's single-bin transform).
double toneLevel(const WavData& w, int channel, size_t from, size_t to, double freq) {
    const double k = 2.0 * std::cos(2.0 * M_PI * freq / w.sampleRate);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < to; ++i) {
        const double s = w.samples[i * size_t(w.channels) + size_t(channel)] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    // Scaled by 2/N so the result is the tone's peak amplitude. For example, a 0.05 sine measures
    // about 0.05, which toDb turns into about -26 dB.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(to - from);
}
}

Levels measureLevels(const WavData& w, double fromSeconds, double toSeconds) {
    Levels l;
    if (w.channels < 1 || w.sampleRate <= 0) return l;
    const size_t frames = w.samples.size() / size_t(w.channels);
    // Seconds become frame indexes clamped to the frame count, so 0.5 s at 48000 Hz is frame
    // 24000.
    const size_t from = std::min(frames, size_t(fromSeconds * w.sampleRate));
    const size_t to = std::min(frames, size_t(toSeconds * w.sampleRate));
    if (to <= from) return l;
    l.low = toDb(toneLevel(w, 0, from, to, 60.0));
    l.high = toDb(toneLevel(w, 0, from, to, 8000.0));
    double sl = 0, sr = 0;
    for (size_t i = from; i < to; ++i) {
        const float a = w.samples[i * size_t(w.channels)];
        // A mono file uses its one channel for both sides.
        const float b = w.channels > 1 ? w.samples[i * size_t(w.channels) + 1] : a;
        sl += a * a;
        sr += b * b;
    }
    l.leftRms = toDb(std::sqrt(sl / double(to - from)));
    l.rightRms = toDb(std::sqrt(sr / double(to - from)));
    return l;
}

QString twoToneMovie() {
    // Both audio channels carry the same two tones at 0.05 each, with 16-bit PCM so that readWav
    // can parse the sound.
    return MovieFixtures::make(
        QStringLiteral("two_tones.mov"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=64x48:rate=25:duration=1.6"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"),
         QStringLiteral("aevalsrc=0.05*sin(2*PI*60*t)+0.05*sin(2*PI*8000*t)|0.05*sin(2*PI*60*t)+0.05*sin(2*PI*8000*t)"
                        ":s=48000:d=1.6"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
         QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
}
}
