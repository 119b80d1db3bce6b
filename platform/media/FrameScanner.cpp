#include "platform/media/FrameScanner.h"

#include "platform/media/MediaInternal.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <QTransform>

#include <algorithm>

using namespace MediaInternal;

struct FrameScanner::Impl : VideoSource {
    CodecPtr codec;
    QSize size;
    int64_t seekAhead = 0;  // stream units
    PacketPtr pkt{newPacket()};
    FramePtr current{newFrame()};  // the last frame at or before the last time asked
    FramePtr next{newFrame()};     // the first decoded frame after it, when one came
    FramePtr scratch{newFrame()};
    bool haveCurrent = false;
    bool haveNext = false;
    bool ended = false;       // the decoder has given its last frame
    bool positioned = false;  // decoding has begun (from the start or after a seek)
    bool probed = false;      // packets were read without decoding: the next picture seeks
    int seeks = 0;
    SwsContext* sws = nullptr;
    SwsContext* colour = nullptr;
    int rotation = 0;

    ~Impl() {
        // Never made where FFmpeg cannot be loaded.
        if (sws) sws_freeContext(sws);
        if (colour) sws_freeContext(colour);
    }

    static int64_t ptsOf(const AVFrame* f) {
        return f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    }

    void restartAt(int64_t ts) {
        ++seeks;
        if (av_seek_frame(fmt.get(), vs, ts, AVSEEK_FLAG_BACKWARD) < 0)
            avformat_seek_file(fmt.get(), vs, INT64_MIN, ts, ts, 0);
        avcodec_flush_buffers(codec.get());
        av_frame_unref(current.get());
        av_frame_unref(next.get());
        haveCurrent = haveNext = ended = false;
        positioned = true;
        probed = false;
        drain = false;
    }

    // The next decoded frame into `scratch`; false at the end.
    bool decodeOne() {
        while (true) {
            const int got = avcodec_receive_frame(codec.get(), scratch.get());
            if (got == 0) return true;
            if (got == AVERROR_EOF || ended) {
                ended = true;
                return false;
            }
            const int rc = av_read_frame(fmt.get(), pkt.get());
            if (rc < 0) {
                avcodec_send_packet(codec.get(), nullptr);
                ended = true;
                // The frames still held by the decoder come now.
                if (avcodec_receive_frame(codec.get(), scratch.get()) == 0) {
                    ended = false;
                    // Drained state: keep receiving on the next calls.
                    drain = true;
                    return true;
                }
                return false;
            }
            if (pkt->stream_index == vs) avcodec_send_packet(codec.get(), pkt.get());
            av_packet_unref(pkt.get());
        }
    }
    bool drain = false;

    bool nextFrame() {
        if (drain) {
            if (avcodec_receive_frame(codec.get(), scratch.get()) == 0) return true;
            drain = false;
            ended = true;
            return false;
        }
        return decodeOne();
    }

    // Advances until `current` is the last frame at or before `target`.
    bool advanceTo(int64_t target) {
        if (haveNext && ptsOf(next.get()) <= target) {
            av_frame_unref(current.get());
            av_frame_move_ref(current.get(), next.get());
            haveCurrent = true;
            haveNext = false;
        }
        if (haveNext) return haveCurrent || takeNextAsFirst();
        while (nextFrame()) {
            const int64_t pts = ptsOf(scratch.get());
            if (pts != AV_NOPTS_VALUE && pts > target) {
                av_frame_move_ref(next.get(), scratch.get());
                haveNext = true;
                return haveCurrent || takeNextAsFirst();
            }
            av_frame_unref(current.get());
            av_frame_move_ref(current.get(), scratch.get());
            haveCurrent = true;
        }
        return haveCurrent;
    }

    // Every frame is later than the time: the first one is the one on screen.
    bool takeNextAsFirst() {
        av_frame_ref(current.get(), next.get());
        haveCurrent = true;
        return true;
    }

    QByteArray grey(const AVFrame* f) {
        if (f->width <= 0 || f->height <= 0) return {};
        sws = sws_getCachedContext(sws, f->width, f->height, AVPixelFormat(f->format), size.width(), size.height(),
                                   AV_PIX_FMT_GRAY8, SWS_AREA, nullptr, nullptr, nullptr);
        if (!sws) return {};
        int* inv;
        int* table;
        int srcRange, dstRange, brightness, contrast, saturation;
        if (sws_getColorspaceDetails(sws, &inv, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation) >= 0) {
            srcRange = f->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
            // Full-range output: black is 0 and white 255, so they differ by the whole scale.
            sws_setColorspaceDetails(sws, inv, srcRange, table, 1, brightness, contrast, saturation);
        }
        // Room to spare: the scaler writes whole blocks past the end of a row.
        const int stride = FFALIGN(size.width(), 64) + 64;
        QByteArray buffer(stride * (size.height() + 2), '\0');
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(buffer.data()), nullptr, nullptr, nullptr};
        int dstStride[4] = {stride, 0, 0, 0};
        if (sws_scale(sws, f->data, f->linesize, 0, f->height, dst, dstStride) <= 0) return {};
        QByteArray out(size.width() * size.height(), '\0');
        for (int y = 0; y < size.height(); ++y)
            std::copy_n(buffer.constData() + y * stride, size.width(), out.data() + y * size.width());
        return out;
    }
};

FrameScanner::FrameScanner(const QString& path, const QSize& size, double seekAhead, int decoderThreads)
    : d(std::make_unique<Impl>()) {
    d->size = size.isValid() && !size.isEmpty() ? size : QSize(64, 48);
    if (!openVideoSource(path, d.get())) return;
    AVStream* st = d->fmt->streams[d->vs];
    d->rotation = rotationOf(st);
    d->seekAhead = av_rescale_q(int64_t(std::max(0.0, seekAhead) * 1000.0), AVRational{1, 1000}, st->time_base);
    for (unsigned i = 0; i < d->fmt->nb_streams; ++i)
        d->fmt->streams[i]->discard = int(i) == d->vs ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    d->codec = openVideoDecoder(st, decoderThreads, &d->error);
}

FrameScanner::~FrameScanner() = default;

bool FrameScanner::isValid() const { return d->codec != nullptr; }
QString FrameScanner::errorString() const { return d->error; }
int32_t FrameScanner::timeScale() const { return d->scale; }
MediaTime FrameScanner::duration() const { return d->duration; }
int FrameScanner::seekCount() const { return d->seeks; }

QByteArray FrameScanner::greyAt(const MediaTime& time) {
    if (!isValid()) return {};
    const AVStream* st = d->fmt->streams[d->vs];
    const int64_t target = movieToStream(time.convertedTo(d->scale).value, d->scale, st, d->origin);
    const int64_t here = d->haveCurrent ? Impl::ptsOf(d->current.get()) : AV_NOPTS_VALUE;
    const bool behind = d->haveCurrent && here != AV_NOPTS_VALUE && target < here;
    const bool farAhead = d->haveCurrent && here != AV_NOPTS_VALUE && target - here > d->seekAhead;
    if (!d->positioned) {
        // The first picture: from the beginning when the time is near it, else by a seek.
        const int64_t streamStart = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        if (d->probed || target - streamStart > d->seekAhead) d->restartAt(target);
        else d->positioned = true;
    } else if (behind || farAhead || (d->ended && !d->haveNext && target < here)) {
        d->restartAt(target);
    }
    if (!d->advanceTo(target)) return {};
    return d->grey(d->current.get());
}

MediaTime FrameScanner::keyFrameAtOrBefore(const MediaTime& time) {
    if (!isValid()) return time;
    const AVStream* st = d->fmt->streams[d->vs];
    d->restartAt(movieToStream(time.convertedTo(d->scale).value, d->scale, st, d->origin));
    int64_t ts = AV_NOPTS_VALUE;
    while (av_read_frame(d->fmt.get(), d->pkt.get()) >= 0) {
        const bool video = d->pkt->stream_index == d->vs;
        if (video) ts = d->pkt->pts != AV_NOPTS_VALUE ? d->pkt->pts : d->pkt->dts;
        av_packet_unref(d->pkt.get());
        if (video) break;
    }
    // What was read here is not decoded: the next picture starts with a seek of its own.
    d->positioned = false;
    d->probed = true;
    if (ts == AV_NOPTS_VALUE) return time;
    return MediaTime{streamToMovie(ts, st, d->origin, d->scale), d->scale}.convertedTo(time.scale);
}

QImage FrameScanner::currentImage(const QSize& size) {
    if (!d->haveCurrent || size.isEmpty()) return {};
    const AVFrame* f = d->current.get();
    if (f->width <= 0 || f->height <= 0) return {};
    // Scaled as coded, turned afterwards.
    const bool quarter = d->rotation == 90 || d->rotation == 270;
    const int w = quarter ? size.height() : size.width();
    const int h = quarter ? size.width() : size.height();
    d->colour = sws_getCachedContext(d->colour, f->width, f->height, AVPixelFormat(f->format), w, h, AV_PIX_FMT_RGB32,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!d->colour) return {};
    // Room to spare: the scaler writes whole blocks past the end of a row.
    const int stride = FFALIGN(w * 4, 64) + 64;
    QByteArray buffer(stride * (h + 2), '\0');
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(buffer.data()), nullptr, nullptr, nullptr};
    int dstStride[4] = {stride, 0, 0, 0};
    if (sws_scale(d->colour, f->data, f->linesize, 0, f->height, dst, dstStride) <= 0) return {};
    QImage img = QImage(reinterpret_cast<const uchar*>(buffer.constData()), w, h, stride, QImage::Format_RGB32).copy();
    if (d->rotation != 0) img = img.transformed(QTransform().rotate(d->rotation));
    return img;
}
