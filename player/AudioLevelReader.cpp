/*
 * Computes per-band levels of a file's audio at a given time. Decoder opens the best audio stream
 * with FFmpeg, resamples each frame to planar float stereo at the source rate, and keeps a sliding
 * deque of recent samples together with the time of the first. levels() keeps decoding forward
 * from where the buffer stands, but seeks first when the time lies behind the buffer or more than
 * a second past its end. It then windows the kWindow samples ending at that time, transforms each
 * channel and turns each band's peak bin into a decibel level.
 */
#include "player/AudioLevelReader.h"

#include "platform/LazyLibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <complex>
#include <deque>

namespace {
constexpr int kWindow = 2048;          // samples analysed per refresh (~46 ms at 44.1 kHz)
constexpr double kLowest = 40.0;       // Hz, lower edge of the first band
constexpr double kHighest = 16000.0;   // Hz, upper edge of the last band
constexpr double kFloorDb = -60.0;     // a level of 0.0
constexpr double kReseekAhead = 1.0;   // seconds ahead still reached by decoding on

// In-place radix-2 transform; the size must be a power of two (kWindow is 2048), as both the
// reordering and the butterfly passes assume.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Bit-reversal permutation: j follows i with its bits reversed, e.g. with n = 8, i = 1 (001)
    // pairs with j = 4 (100); swapping only when i < j moves each pair once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Butterfly passes of length 2, 4, up to n; w steps through the len-th roots of unity by
    // repeated multiplication by wl instead of a cos and sin per element.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * M_PI / double(len);
        const std::complex<double> wl(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}
}

struct AudioLevelReader::Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int rate = 0;
    // Decoded stereo samples and the time of the first one.
    std::deque<float> left, right;
    // -1 after a seek until the first decoded frame sets it; levels() skips its behind and
    // far-ahead checks while it is negative.
    double bufferStart = 0.0;
    bool atEnd = false;

    ~Decoder() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&swr);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Time just past the last buffered sample, e.g. 8192 samples from 10.0 s at 44100 Hz end at
    // about 10.186 s.
    double bufferEnd() const { return bufferStart + double(left.size()) / rate; }

    bool openFile(const QByteArray& path) {
        if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0) return false;
        if (avformat_find_stream_info(format, nullptr) < 0) return false;
        const AVCodec* dec = nullptr;
        // A file with no audio stream fails here, which is how open() reports no sound.
        stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &dec, 0);
        if (stream < 0 || !dec) return false;
        codec = avcodec_alloc_context3(dec);
        if (!codec) return false;
        if (avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0) return false;
        if (avcodec_open2(codec, dec, nullptr) < 0) return false;
        rate = codec->sample_rate;
        // Every time conversion divides by rate, so a stream without a positive rate is refused.
        if (rate <= 0) return false;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout in{};
        // A layout with unspecified order or no channel count is replaced by the default layout
        // for that count (at least one), so the resampler gets a usable input description.
        if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || codec->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&in, std::max(1, codec->ch_layout.nb_channels));
        else
            av_channel_layout_copy(&in, &codec->ch_layout);
        // Same rate in and out: only layout and sample format change, to planar float stereo,
        // which gives the two separate arrays append() writes into.
        const int r = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLTP, rate, &in, codec->sample_fmt, rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (r < 0 || swr_init(swr) < 0) return false;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        // Other streams are discarded so reading skips their packets.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (int(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;
        return packet && frame;
    }

    void seekTo(double seconds) {
        const AVStream* st = format->streams[stream];
        // Seconds go to microseconds and then to the stream's time base; the backward flag asks
        // for a point at or before the target.
        const int64_t ts = av_rescale_q(int64_t(std::max(0.0, seconds) * AV_TIME_BASE), AV_TIME_BASE_Q, st->time_base);
        av_seek_frame(format, stream, ts, AVSEEK_FLAG_BACKWARD);
        // Decoder and resampler are both emptied so no samples from before the seek are appended
        // at the new time.
        avcodec_flush_buffers(codec);
        swr_convert(swr, nullptr, 0, nullptr, 0);  // drop what the resampler held back
        left.clear();
        right.clear();
        atEnd = false;
        bufferStart = -1.0;  // set by the first decoded frame
    }

    void append(const AVFrame* f) {
        const AVStream* st = format->streams[stream];
        // Only the first frame into an empty buffer, or after a seek, sets its time; later frames
        // extend it by their sample count alone.
        if (left.empty() || bufferStart < 0) {
            const int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
            double t = pts != AV_NOPTS_VALUE ? double(pts) * av_q2d(st->time_base) : 0.0;
            // Times are measured from the stream's start_time, so a stream whose first packet is
            // at 1.5 s reports that sample as 0.
            if (st->start_time != AV_NOPTS_VALUE) t -= double(st->start_time) * av_q2d(st->time_base);
            bufferStart = std::max(0.0, t);
        }
        // An upper bound for this frame plus what the resampler holds; only the n samples actually
        // produced are kept.
        const int outMax = swr_get_out_samples(swr, f->nb_samples);
        if (outMax <= 0) return;
        std::vector<float> l(static_cast<size_t>(outMax)), r(static_cast<size_t>(outMax));
        uint8_t* out[2] = {reinterpret_cast<uint8_t*>(l.data()), reinterpret_cast<uint8_t*>(r.data())};
        const int n = swr_convert(swr, out, outMax, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        if (n <= 0) return;
        left.insert(left.end(), l.begin(), l.begin() + n);
        right.insert(right.end(), r.begin(), r.begin() + n);
        // Keep a few windows: enough to look back, never the whole sound.
        const size_t keep = size_t(kWindow) * 4;
        // Dropping from the front moves bufferStart on by the dropped duration, e.g. 1000 samples
        // at 44100 Hz adds about 22.7 ms.
        if (left.size() > keep) {
            const size_t drop = left.size() - keep;
            left.erase(left.begin(), left.begin() + long(drop));
            right.erase(right.begin(), right.begin() + long(drop));
            bufferStart += double(drop) / rate;
        }
    }

    // Decodes one more packet's worth; false at the end of the sound.
    bool decodeMore() {
        if (atEnd) return false;
        for (;;) {
            // A ready frame is taken first; otherwise packets are read until one yields a frame. A
            // failed read sends a null packet to start draining, after which receive ends with
            // AVERROR_EOF and sets atEnd.
            const int got = avcodec_receive_frame(codec, frame);
            if (got == 0) {
                append(frame);
                av_frame_unref(frame);
                return true;
            }
            if (got == AVERROR_EOF) {
                atEnd = true;
                return false;
            }
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                avcodec_send_packet(codec, nullptr);  // drain what the decoder holds
                continue;
            }
            // Packets of other streams are released without being decoded.
            if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }
};

AudioLevelReader::AudioLevelReader() = default;
AudioLevelReader::~AudioLevelReader() = default;

bool AudioLevelReader::open(const QString& path) {
    close();
    if (!LazyLibraries::ready(LazyLibraries::Set::FFmpeg)) return false;
    auto d = std::make_unique<Decoder>();
    // On failure d is destroyed here with whatever openFile allocated, and the reader stays closed
    // since close() already ran.
    if (!d->openFile(path.toLocal8Bit())) return false;
    // Leaves bufferStart at -1 so the first decoded frame sets it.
    d->seekTo(0.0);
    m_decoder = std::move(d);
    m_path = path;
    return true;
}

void AudioLevelReader::close() {
    m_decoder.reset();
    m_path.clear();
}

bool AudioLevelReader::isOpen() const {
    return m_decoder != nullptr;
}

int AudioLevelReader::sampleRate() const {
    return m_decoder ? m_decoder->rate : 0;
}

// Edges form a geometric series, so each band spans the same pitch ratio: 4 bands at 44100 Hz have
// a top of 16000 Hz, a ratio of 400^(1/4) ≈ 4.47 and edges near 40, 179, 800, 3578 and 16000 Hz.
std::vector<double> AudioLevelReader::bandEdges(int bands, int sampleRate) {
    std::vector<double> edges;
    if (bands <= 0 || sampleRate <= 0) return edges;
    const double top = std::min(kHighest, sampleRate / 2.0);
    const double ratio = std::pow(top / kLowest, 1.0 / bands);
    for (int i = 0; i <= bands; ++i) edges.push_back(kLowest * std::pow(ratio, i));
    return edges;
}

std::optional<std::vector<float>> AudioLevelReader::levels(double seconds, int bands) {
    // Negative, NaN or infinite times and a band count of zero or less give nothing.
    if (!m_decoder || bands <= 0 || !std::isfinite(seconds) || seconds < 0) return std::nullopt;
    Decoder& d = *m_decoder;
    const double windowSeconds = double(kWindow) / d.rate;
    const double from = std::max(0.0, seconds - windowSeconds);
    // Going back, or far ahead, starts decoding afresh just before the window.
    const bool behind = d.bufferStart >= 0 && !d.left.empty() && from < d.bufferStart - 1e-6;
    const bool farAhead = d.bufferStart >= 0 && seconds > d.bufferEnd() + kReseekAhead;
    // Seeks 0.05 s before the window's first sample; seekTo clamps a negative target to 0.
    if (behind || farAhead) d.seekTo(from - 0.05);
    while (d.left.empty() || d.bufferEnd() < seconds) {
        if (!d.decodeMore()) break;
    }
    // Up to one window past the last decoded sample still gives levels, from a window ending at
    // that last sample.
    if (d.left.empty() || seconds > d.bufferEnd() + windowSeconds) return std::nullopt;

    // The window ends at `seconds` (or at the end of the sound); missing samples are silence.
    const long endIndex = std::min<long>(long(d.left.size()), long(std::lround((seconds - d.bufferStart) * d.rate)));
    const long startIndex = endIndex - kWindow;
    std::vector<double> window(kWindow);
    double windowSum = 0.0;
    for (int i = 0; i < kWindow; ++i) {
        // Hann window; its sum, 1023.5 for 2048 points, later divides the peak so a full-scale
        // sine reads amplitude 1.
        window[size_t(i)] = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (kWindow - 1));
        windowSum += window[size_t(i)];
    }
    const std::vector<double> edges = bandEdges(bands, d.rate);
    std::vector<float> result;
    result.reserve(size_t(bands) * 2);
    // Left channel's bands first, then right's, giving twice bands values.
    for (const std::deque<float>* channel : {&d.left, &d.right}) {
        std::vector<std::complex<double>> x(kWindow);
        for (int i = 0; i < kWindow; ++i) {
            const long s = startIndex + i;
            const double v = (s >= 0 && s < long(channel->size())) ? double((*channel)[size_t(s)]) : 0.0;
            x[size_t(i)] = v * window[size_t(i)];
        }
        fft(x);
        for (int b = 0; b < bands; ++b) {
            // Each bin spans rate/kWindow Hz, about 21.5 Hz at 44100 Hz, so a 40–179 Hz band
            // covers bins 2 to 8; bin 0 is never read and no bin past kWindow/2 is.
            const int lo = std::max(1, int(std::ceil(edges[size_t(b)] * kWindow / d.rate)));
            const int hi = std::min(kWindow / 2, std::max(lo + 1, int(std::ceil(edges[size_t(b) + 1] * kWindow / d.rate))));
            double peak = 0.0;
            for (int k = lo; k < hi; ++k) peak = std::max(peak, std::abs(x[size_t(k)]));
            // The amplitude of a tone in that band (1.0 at full scale).
            const double amplitude = 2.0 * peak / windowSum;
            // Levels are linear in decibels: -60 dB or less gives 0, 0 dB gives 1, and -20 dB
            // (amplitude 0.1) gives about 0.67.
            const double db = amplitude > 0 ? 20.0 * std::log10(amplitude) : kFloorDb;
            result.push_back(float(std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0)));
        }
    }
    return result;
}
