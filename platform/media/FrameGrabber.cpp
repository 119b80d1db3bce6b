#include "FrameGrabber.h"

#include "MediaInternal.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

using namespace MediaInternal;

struct FrameGrabber::Impl {
    QString error;
    FormatPtr fmt;
    CodecPtr codec;
    int vs = -1;
    int32_t scale = 600;
    int64_t origin = 0;
    MediaTime duration;
    QSizeF natural;
    PacketPtr pkt{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    FramePtr kept{av_frame_alloc()};
    SwsContext* sws = nullptr;
    MediaTime last;

    ~Impl() { sws_freeContext(sws); }

    const AVStream* stream() const { return fmt->streams[vs]; }
    static int64_t ptsOf(const AVFrame* f) { return f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts; }

    void seekTo(int64_t ts) {
        if (av_seek_frame(fmt.get(), vs, ts, AVSEEK_FLAG_BACKWARD) < 0)
            avformat_seek_file(fmt.get(), vs, INT64_MIN, ts, ts, 0);
        avcodec_flush_buffers(codec.get());
    }

    // Positions the demuxer on the key frame closest to `target`. The index holds
    // decode times while seeking goes by display time, so the index only chooses the
    // side; the seek itself finds the key frame before (backward) or after (forward).
    void seekToNearestKeyFrame(int64_t target) {
        AVStream* st = fmt->streams[vs];
        // Some demuxers (Matroska) read their index on the first seek.
        seekTo(target);
        const int before = av_index_search_timestamp(st, target, AVSEEK_FLAG_BACKWARD);
        const int after = av_index_search_timestamp(st, target, 0);
        if (before >= 0 && after >= 0 && after != before) {
            const int64_t b = avformat_index_get_entry(st, before)->timestamp;
            const int64_t a = avformat_index_get_entry(st, after)->timestamp;
            if (a - target < target - b && av_seek_frame(fmt.get(), vs, target, 0) >= 0) {
                // (A refused forward seek leaves the backward position in place.)
                avcodec_flush_buffers(codec.get());
            }
        }
    }

    // Decodes forward from the current position. With `firstOnly` the first frame is
    // kept; otherwise the last frame whose time is at or before `target` (or the first
    // frame when every frame is later). Answers whether `kept` holds a frame;
    // *firstPts receives the time of the first frame decoded.
    bool decode(int64_t target, bool firstOnly, int64_t* firstPts) {
        bool have = false;
        bool first = true;
        bool drained = false;
        av_frame_unref(kept.get());
        while (!drained) {
            const int rc = av_read_frame(fmt.get(), pkt.get());
            if (rc < 0) {
                avcodec_send_packet(codec.get(), nullptr);
                drained = true;
            } else if (pkt->stream_index != vs) {
                av_packet_unref(pkt.get());
                continue;
            } else {
                int sent = avcodec_send_packet(codec.get(), pkt.get());
                if (sent == AVERROR(EAGAIN)) {
                    // The decoder wants its output taken first; it is taken below and
                    // this packet is lost only in the impossible case of a second refusal.
                    if (takeFrames(target, firstOnly, &have, &first, firstPts)) return true;
                    avcodec_send_packet(codec.get(), pkt.get());
                }
                av_packet_unref(pkt.get());
            }
            if (takeFrames(target, firstOnly, &have, &first, firstPts)) return true;
        }
        return have;
    }

    // Receives ready frames; true when the answer is settled.
    bool takeFrames(int64_t target, bool firstOnly, bool* have, bool* first, int64_t* firstPts) {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            const int64_t pts = ptsOf(frame.get());
            if (*first) {
                *first = false;
                if (firstPts) *firstPts = pts;
            }
            if (firstOnly || pts == AV_NOPTS_VALUE || pts <= target || !*have) {
                const bool later = pts != AV_NOPTS_VALUE && pts > target;
                av_frame_unref(kept.get());
                av_frame_move_ref(kept.get(), frame.get());
                *have = true;
                if (firstOnly || later) return true;
                continue;
            }
            av_frame_unref(frame.get());
            return true;
        }
        return false;
    }

    QImage toImage(const AVFrame* f, const QSize& box) {
        if (f->width <= 0 || f->height <= 0) return {};
        QSizeF size = natural.isEmpty() ? QSizeF(f->width, f->height) : natural;
        if (box.isValid() && !box.isEmpty()) {
            const double s = std::min(box.width() / size.width(), box.height() / size.height());
            size = QSizeF(size.width() * s, size.height() * s);
        }
        const int w = std::max(1, int(std::lround(size.width())));
        const int h = std::max(1, int(std::lround(size.height())));
        sws = sws_getCachedContext(sws, f->width, f->height, AVPixelFormat(f->format), w, h, AV_PIX_FMT_RGB32,
                                   SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!sws) return {};
        // The colour matrix the picture was made with, as the ffmpeg tool applies it.
        const int cs = f->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(f->colorspace);
        const int* coeffs = sws_getCoefficients(cs);
        int* inv;
        int* table;
        int srcRange, dstRange, brightness, contrast, saturation;
        if (sws_getColorspaceDetails(sws, &inv, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation) >= 0) {
            srcRange = f->color_range == AVCOL_RANGE_JPEG ? 1 : srcRange;
            sws_setColorspaceDetails(sws, coeffs, srcRange, table, dstRange, brightness, contrast, saturation);
        }
        QImage img(w, h, QImage::Format_RGB32);
        if (img.isNull()) return {};
        uint8_t* dst[4] = {img.bits(), nullptr, nullptr, nullptr};
        int dstStride[4] = {int(img.bytesPerLine()), 0, 0, 0};
        sws_scale(sws, f->data, f->linesize, 0, f->height, dst, dstStride);
        return img;
    }
};

FrameGrabber::FrameGrabber(const QString& path, int decoderThreads) : d(std::make_unique<Impl>()) {
    QString message;
    d->fmt = openFormat(path, true, &message, nullptr);
    if (!d->fmt) {
        d->error = message;
        return;
    }
    d->vs = pickVideoStream(d->fmt.get());
    d->scale = timeScaleFor(d->fmt.get(), d->vs);
    d->origin = originOf(d->fmt.get());
    d->duration = durationOf(d->fmt.get(), d->scale, nullptr);
    d->last = MediaTime{0, d->scale};
    if (d->vs < 0) {
        d->error = QStringLiteral("The movie has no video.");
        return;
    }
    AVStream* st = d->fmt->streams[d->vs];
    d->natural = naturalSizeOf(st);
    for (unsigned i = 0; i < d->fmt->nb_streams; ++i)
        d->fmt->streams[i]->discard = int(i) == d->vs ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder) {
        d->error = QStringLiteral("The movie's video format cannot be decoded.");
        return;
    }
    d->codec.reset(avcodec_alloc_context3(decoder));
    if (!d->codec || avcodec_parameters_to_context(d->codec.get(), st->codecpar) < 0) {
        d->error = QStringLiteral("The movie's video could not be prepared for decoding.");
        d->codec.reset();
        return;
    }
    d->codec->pkt_timebase = st->time_base;
    d->codec->thread_count = std::max(0, decoderThreads);
    d->codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    const int rc = avcodec_open2(d->codec.get(), decoder, nullptr);
    if (rc < 0) {
        d->error = QStringLiteral("The movie's video could not be decoded (%1).").arg(errorText(rc));
        d->codec.reset();
    }
}

FrameGrabber::~FrameGrabber() = default;

bool FrameGrabber::isValid() const { return d->codec != nullptr; }
QString FrameGrabber::errorString() const { return d->error; }
int32_t FrameGrabber::timeScale() const { return d->scale; }
MediaTime FrameGrabber::duration() const { return d->duration; }
QSizeF FrameGrabber::naturalSize() const { return d->natural; }
MediaTime FrameGrabber::lastImageTime() const { return d->last; }

QImage FrameGrabber::imageAt(const MediaTime& time, Mode mode, const QSize& box) {
    if (!isValid()) return {};
    const AVStream* st = d->stream();
    const int64_t value = time.convertedTo(d->scale).value;
    const int64_t target = movieToStream(value, d->scale, st, d->origin);
    bool have = false;
    if (mode == Mode::KeyFrame) {
        d->seekToNearestKeyFrame(target);
        have = d->decode(target, true, nullptr);
    } else {
        // Seeking goes by decode order, so the key frame found may show after the
        // asked time (reordered frames just before it); then start further back.
        const int64_t second = av_rescale_q(1, AVRational{1, 1}, st->time_base);
        int64_t seekTs = target;
        for (int attempt = 0; attempt < 4; ++attempt) {
            int64_t firstPts = AV_NOPTS_VALUE;
            d->seekTo(seekTs);
            have = d->decode(target, false, &firstPts);
            if (!have || firstPts == AV_NOPTS_VALUE || firstPts <= target) break;
            const int64_t streamStart = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
            if (seekTs <= streamStart) break;
            seekTs = std::min(seekTs, firstPts) - second * (attempt + 1);
        }
    }
    if (!have) return {};
    const int64_t pts = Impl::ptsOf(d->kept.get());
    if (pts != AV_NOPTS_VALUE) d->last = MediaTime{streamToMovie(pts, st, d->origin, d->scale), d->scale};
    return d->toImage(d->kept.get(), box);
}
