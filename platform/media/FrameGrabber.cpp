#include "platform/media/FrameGrabber.h"
#include "platform/HeapReturn.h"
#include "platform/MainThreadFiles.h"

#include "platform/media/MediaInternal.h"
#include "platform/media/PictureBuffers.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QScopeGuard>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace MediaInternal;

struct FrameGrabber::Impl : VideoSource {
    CodecPtr codec;
    QSizeF natural;
    PacketPtr pkt{newPacket()};
    FramePtr frame{newFrame()};
    FramePtr kept{newFrame()};
    FramePtr spare{newFrame()};
    SwsContext* sws = nullptr;
    int drawingThreads = 1;
    std::shared_ptr<PictureBuffers> pictureBuffers;  // where pictures are drawn, when given
    struct ScaleKey {
        int width, height, format, toWidth, toHeight;
        bool operator==(const ScaleKey&) const = default;
    } swsKey{};
    int rotation = 0;  // clockwise, to show the picture upright
    FramePtr candidate{newFrame()};
    MediaTime last;
    // A run (startRun / nextFrame): its current frame, and where its reading stands.
    FramePtr runFrame{newFrame()};
    bool runActive = false;
    bool runPeeked = false;   // runFrame was decoded by startRun and not answered yet
    bool runWaiting = false;  // packets before the first key frame are left out
    bool runDrained = false;
    int64_t runSkipBefore = AV_NOPTS_VALUE;  // frames no other frame needs that show before this are not decoded

    ~Impl() {
        if (sws) sws_freeContext(sws);  // never made where FFmpeg cannot be loaded
    }

    const AVStream* stream() const { return fmt->streams[vs]; }
    // A single picture: ends any run, and every frame is decoded again.
    void beginStill() {
        runActive = false;
        runSkipBefore = AV_NOPTS_VALUE;
        codec->skip_frame = AVDISCARD_DEFAULT;
    }
    // The kept frame as the answer, its time remembered for lastImageTime.
    QImage answerKept(const QSize& box) {
        const int64_t pts = ptsOf(kept.get());
        if (pts != AV_NOPTS_VALUE) last = MediaTime{streamToMovie(pts, stream(), origin, scale), scale};
        return toImage(kept.get(), box);
    }
    static int64_t ptsOf(const AVFrame* f) { return f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts; }

    void seekTo(int64_t ts) {
        if (av_seek_frame(fmt.get(), vs, ts, AVSEEK_FLAG_BACKWARD) < 0)
            avformat_seek_file(fmt.get(), vs, INT64_MIN, ts, ts, 0);
        avcodec_flush_buffers(codec.get());
    }

    // Back to the beginning. Streams without an index (MPEG-TS and -PS: their timestamps
    // may jump, so they are positioned by a search) can land past the first key frame
    // when sought by time; they read on from byte 0 themselves.
    void seekToStart(int64_t streamStart) {
        if ((fmt->iformat->flags & AVFMT_TS_DISCONT) && av_seek_frame(fmt.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0) {
            avcodec_flush_buffers(codec.get());
            return;
        }
        seekTo(streamStart);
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

    // Decodes forward from the current position. With `firstOnly` the first sound frame
    // is kept; otherwise the last frame whose time is at or before `target` (or the first
    // frame when every frame is later). Answers whether `kept` holds a frame;
    // *firstPts receives the time of the first frame decoded.
    //
    // After a seek the demuxer may stand on a frame that needs earlier ones (streams
    // without an index, like MPEG-TS, are positioned by a guess): decoded from there the
    // picture is grey or smeared. With `needKey` packets before the first key frame are
    // left out; *noKey then tells that the stream marked none, so the caller can read
    // again without the rule.
    bool decode(int64_t target, bool firstOnly, int64_t* firstPts, bool needKey, bool* noKey) {
        State state;
        state.firstOnly = firstOnly;
        state.target = target;
        state.firstPts = firstPts;
        bool waiting = needKey;
        bool skipped = false;
        bool drained = false;
        av_frame_unref(kept.get());
        av_frame_unref(spare.get());
        while (!drained) {
            const int rc = av_read_frame(fmt.get(), pkt.get());
            if (rc == AVERROR(EAGAIN)) continue;
            if (rc < 0) {
                avcodec_send_packet(codec.get(), nullptr);
                drained = true;
            } else if (pkt->stream_index != vs) {
                av_packet_unref(pkt.get());
                continue;
            } else if (waiting && !(pkt->flags & AV_PKT_FLAG_KEY)) {
                skipped = true;
                av_packet_unref(pkt.get());
                continue;
            } else {
                waiting = false;
                // A packet the decoder refuses (damaged, or parameters that only come
                // with a later key frame) is passed over; the next ones may decode.
                int sent = avcodec_send_packet(codec.get(), pkt.get());
                if (sent == AVERROR(EAGAIN)) {
                    // The decoder wants its output taken first; it is taken below and
                    // this packet is lost only in the impossible case of a second refusal.
                    if (takeFrames(state)) return true;
                    avcodec_send_packet(codec.get(), pkt.get());
                }
                av_packet_unref(pkt.get());
            }
            if (takeFrames(state)) return true;
        }
        if (noKey) *noKey = waiting && skipped;
        if (!state.have && spare->buf[0]) {
            // Only damaged pictures came: the best there is.
            av_frame_move_ref(kept.get(), spare.get());
            state.have = true;
        }
        return state.have;
    }

    // The next frame of a run in display order; false at the end.
    bool receiveRun(AVFrame* out) {
        for (;;) {
            const int r = avcodec_receive_frame(codec.get(), out);
            if (r == 0) return true;
            if (r != AVERROR(EAGAIN) || runDrained) return false;
            const int rc = av_read_frame(fmt.get(), pkt.get());
            if (rc == AVERROR(EAGAIN)) continue;
            if (rc < 0) {
                avcodec_send_packet(codec.get(), nullptr);
                runDrained = true;
                continue;
            }
            // A packet the decoder refuses is passed over, as in decode().
            if (pkt->stream_index == vs && !(runWaiting && !(pkt->flags & AV_PKT_FLAG_KEY))) {
                runWaiting = false;
                const bool skip = runSkipBefore != AV_NOPTS_VALUE && pkt->pts != AV_NOPTS_VALUE && pkt->pts < runSkipBefore;
                codec->skip_frame = skip ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
                avcodec_send_packet(codec.get(), pkt.get());
            }
            av_packet_unref(pkt.get());
        }
    }

    // Positions a run with `seek` and decodes its first frame into runFrame.
    template <typename Seek>
    bool beginRun(Seek seek, bool needKey) {
        seek();
        runWaiting = needKey;
        runDrained = false;
        av_frame_unref(runFrame.get());
        return receiveRun(runFrame.get());
    }

    struct State {
        bool firstOnly = false;
        int64_t target = 0;
        int64_t* firstPts = nullptr;
        bool have = false;
        bool first = true;
        int damaged = 0;
    };

    // A frame the decoder made with parts missing (references it never had).
    static bool isDamaged(const AVFrame* f) { return (f->flags & AV_FRAME_FLAG_CORRUPT) || f->decode_error_flags; }

    // Receives ready frames; true when the answer is settled.
    bool takeFrames(State& s) {
        // How many damaged frames a thumbnail passes over looking for a sound one.
        constexpr int kDamagedLimit = 50;
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            const int64_t pts = ptsOf(frame.get());
            if (s.first) {
                s.first = false;
                if (s.firstPts) *s.firstPts = pts;
            }
            if (s.firstOnly) {
                if (isDamaged(frame.get()) && ++s.damaged <= kDamagedLimit) {
                    if (!spare->buf[0]) av_frame_move_ref(spare.get(), frame.get());
                    av_frame_unref(frame.get());
                    continue;
                }
                av_frame_move_ref(kept.get(), frame.get());
                s.have = true;
                return true;
            }
            if (pts == AV_NOPTS_VALUE || pts <= s.target || !s.have) {
                const bool later = pts != AV_NOPTS_VALUE && pts > s.target;
                av_frame_unref(kept.get());
                av_frame_move_ref(kept.get(), frame.get());
                s.have = true;
                if (later) return true;
                continue;
            }
            av_frame_unref(frame.get());
            return true;
        }
        return false;
    }

    // Seeks with `seek`, then decodes from the first key frame on. `fromStart` tells that
    // the seek goes to the beginning: a stream that marks no key frame at all is then
    // read again without waiting for one.
    template <typename Seek>
    bool seekAndDecode(Seek seek, int64_t target, bool firstOnly, int64_t* firstPts, bool fromStart) {
        bool noKey = false;
        seek();
        if (decode(target, firstOnly, firstPts, true, &noKey)) return true;
        if (!noKey || !fromStart) return false;
        seek();
        return decode(target, firstOnly, firstPts, false, nullptr);
    }

    QImage toImage(const AVFrame* f, const QSize& box) {
        if (f->width <= 0 || f->height <= 0) return {};
        // The frame is scaled as coded and turned afterwards.
        const bool quarter = rotation == 90 || rotation == 270;
        QSizeF size = natural;
        const AVCodecParameters* par = stream()->codecpar;
        if (natural.isEmpty() || f->width != par->width || f->height != par->height) {
            // The container claims another size than the pictures have (a damaged header
            // would have a tiny picture blown up to its claim): the frame's own size.
            double fw = f->width;
            const AVRational sar = f->sample_aspect_ratio;
            if (sar.num > 0 && sar.den > 0 && av_cmp_q(sar, AVRational{16, 1}) <= 0 && av_cmp_q(sar, AVRational{1, 16}) >= 0)
                fw = fw * sar.num / sar.den;
            size = quarter ? QSizeF(f->height, fw) : QSizeF(fw, f->height);
        }
        if (box.isValid() && !box.isEmpty()) size = fitted(size, QSizeF(box));
        // Real movies stay within 8K; a larger picture would only cost memory and time.
        constexpr double kLargest = 8192;
        if (size.width() > kLargest || size.height() > kLargest) size = fitted(size, QSizeF(kLargest, kLargest));
        const int w = std::max(1, int(std::lround(size.width())));
        const int h = std::max(1, int(std::lround(size.height())));
        const int sw = quarter ? h : w;
        const int sh = quarter ? w : h;
        if (!scalerFor(f, sw, sh)) return {};
        // The colour matrix the picture was made with, as the ffmpeg tool applies it. The
        // decoder copies these numbers from the stream, where any value can stand: they
        // are read as the integers they are, never as enumerators.
        const int space = enumValue(&f->colorspace);
        const int cs = space == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : space;
        const int* coeffs = sws_getCoefficients(cs);
        int* inv;
        int* table;
        int srcRange, dstRange, brightness, contrast, saturation;
        if (sws_getColorspaceDetails(sws, &inv, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation) >= 0) {
            srcRange = enumValue(&f->color_range) == AVCOL_RANGE_JPEG ? 1 : srcRange;
            sws_setColorspaceDetails(sws, coeffs, srcRange, table, dstRange, brightness, contrast, saturation);
        }
        // The scaler's SIMD paths write whole blocks of pixels, past the end of a line
        // and of the last row when the width is not a multiple of their block: it gets
        // a buffer with room to spare, and the image shows only the picture in it.
        const int stride = FFALIGN(sw * 4, 64) + 64;
        const size_t bytes = size_t(stride) * size_t(sh + 2) + 64;
        QImage img;
        uint8_t* buffer = nullptr;
        if (pictureBuffers) {
            buffer = static_cast<uint8_t*>(PictureBuffers::take(pictureBuffers, bytes));
            if (!buffer) return {};
            img = PictureBuffers::image(pictureBuffers, buffer, bytes, sw, sh, stride);
        } else {
            buffer = static_cast<uint8_t*>(av_mallocz(bytes));
            if (!buffer) return {};
            img = QImage(buffer, sw, sh, stride, QImage::Format_RGB32, [](void* p) { av_free(p); }, buffer);
            if (img.isNull()) {
                av_free(buffer);
                return {};
            }
        }
        // The frame API lets the scaler share the rows out among its threads; the
        // buffer stays the image's.
        FramePtr to(av_frame_alloc());
        if (!to) return {};
        to->width = sw;
        to->height = sh;
        to->format = AV_PIX_FMT_RGB32;
        to->data[0] = buffer;
        to->linesize[0] = stride;
        to->buf[0] = av_buffer_create(buffer, bytes, [](void*, uint8_t*) {}, nullptr, 0);
        if (!to->buf[0] || sws_scale_frame(sws, to.get(), f) < 0) return {};
        if (rotation != 0) return img.transformed(QTransform().rotate(rotation));
        return img;
    }

    // The scaler from the frame's size and format to `width` x `height`, made anew
    // when either changes.
    bool scalerFor(const AVFrame* f, int width, int height) {
        const ScaleKey key{f->width, f->height, f->format, width, height};
        if (sws && key == swsKey) return true;
        sws_freeContext(sws);
        sws = sws_alloc_context();
        if (!sws) return false;
        av_opt_set_int(sws, "srcw", f->width, 0);
        av_opt_set_int(sws, "srch", f->height, 0);
        av_opt_set_int(sws, "src_format", f->format, 0);
        av_opt_set_int(sws, "dstw", width, 0);
        av_opt_set_int(sws, "dsth", height, 0);
        av_opt_set_int(sws, "dst_format", AV_PIX_FMT_RGB32, 0);
        av_opt_set_int(sws, "sws_flags", SWS_BICUBIC, 0);
        av_opt_set_int(sws, "threads", drawingThreads, 0);
        if (sws_init_context(sws, nullptr, nullptr) < 0) {
            sws_freeContext(sws);
            sws = nullptr;
            return false;
        }
        swsKey = key;
        return true;
    }

    template <typename Enum>
    static int enumValue(const Enum* field) {
        static_assert(sizeof(Enum) == sizeof(int));
        int value;
        std::memcpy(&value, field, sizeof value);
        return value;
    }

    static QSizeF fitted(const QSizeF& size, const QSizeF& box) {
        const double s = std::min(box.width() / size.width(), box.height() / size.height());
        return QSizeF(size.width() * s, size.height() * s);
    }
};

FrameGrabber::FrameGrabber(const QString& path, int decoderThreads, int drawingThreads) : d(std::make_unique<Impl>()) {
    MainThreadFiles::entering("FrameGrabber", path);
    // A decoder opening takes the memory the last one freed: not given back meanwhile.
    HeapReturn::movieOpening();
    const auto openingEnds = qScopeGuard([] { HeapReturn::movieOpened(); });
    d->drawingThreads = std::max(1, drawingThreads);
    const bool opened = openVideoSource(path, d.get());
    if (d->fmt) d->last = MediaTime{0, d->scale};
    if (!opened) return;
    AVStream* st = d->fmt->streams[d->vs];
    d->natural = naturalSizeOf(st);
    d->rotation = rotationOf(st);
    for (unsigned i = 0; i < d->fmt->nb_streams; ++i)
        d->fmt->streams[i]->discard = int(i) == d->vs ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    d->codec = openVideoDecoder(st, decoderThreads, &d->error);
}

FrameGrabber::~FrameGrabber() {
    d.reset();
    // Its pictures and decoder are freed: the heaps give them back once nothing opens.
    HeapReturn::movieClosed();
}

bool FrameGrabber::isValid() const { return d->codec != nullptr; }
QString FrameGrabber::errorString() const { return d->error; }
int32_t FrameGrabber::timeScale() const { return d->scale; }
MediaTime FrameGrabber::duration() const { return d->duration; }
QSizeF FrameGrabber::naturalSize() const { return d->natural; }
MediaTime FrameGrabber::lastImageTime() const { return d->last; }

QImage FrameGrabber::imageAt(const MediaTime& time, Mode mode, const QSize& box) {
    if (!isValid()) return {};
    d->beginStill();
    const AVStream* st = d->stream();
    const int64_t value = time.convertedTo(d->scale).value;
    const int64_t target = movieToStream(value, d->scale, st, d->origin);
    // Streams without an index (MPEG-TS, MPEG-PS) are positioned by a guess that may land
    // after the key frame wanted, or after the last one: then further back, and at
    // worst from the beginning.
    const int64_t second = av_rescale_q(1, AVRational{1, 1}, st->time_base);
    const int64_t streamStart = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    auto fromStart = [&](int64_t goal, bool firstOnly) {
        return d->seekAndDecode([&] { d->seekToStart(streamStart); }, goal, firstOnly, nullptr, true);
    };
    bool have = false;
    if (mode == Mode::KeyFrame) {
        int64_t found = AV_NOPTS_VALUE;
        have = d->seekAndDecode([&] { d->seekToNearestKeyFrame(target); }, target, true, &found, false);
        if (have && found != AV_NOPTS_VALUE && found > target) {
            // The key frame after the time: either the nearer one, or the first after the
            // seek's guess in a stream without an index, where the one before the time
            // may be nearer. That one is looked for further and further back.
            av_frame_unref(d->candidate.get());
            av_frame_move_ref(d->candidate.get(), d->kept.get());
            bool better = false;
            for (int64_t back = second; back <= 16 * second; back *= 2) {
                const int64_t from = std::max(streamStart, target - back);
                int64_t before = AV_NOPTS_VALUE;
                const auto seek = [&] { from == streamStart ? d->seekToStart(streamStart) : d->seekTo(from); };
                if (d->seekAndDecode(seek, target, true, &before, false) &&
                    before != AV_NOPTS_VALUE && before <= target) {
                    better = target - before <= found - target;
                    break;
                }
                if (from == streamStart) break;
            }
            if (!better) {
                av_frame_unref(d->kept.get());
                av_frame_move_ref(d->kept.get(), d->candidate.get());
            }
            av_frame_unref(d->candidate.get());
        }
        for (int64_t back = second; !have && target - back > streamStart && back <= 8 * second; back *= 2)
            have = d->seekAndDecode([&] { d->seekTo(target - back); }, target, true, nullptr, false);
        if (!have) have = fromStart(streamStart, true);
    } else {
        // Seeking goes by decode order, so the key frame found may show after the
        // asked time (reordered frames just before it); then start further back.
        int64_t seekTs = target;
        bool early = false;  // the frames decoded begin at or before the time
        for (int attempt = 0; attempt < 4 && seekTs > streamStart; ++attempt) {
            int64_t firstPts = AV_NOPTS_VALUE;
            have = d->seekAndDecode([&] { d->seekTo(seekTs); }, target, false, &firstPts, false);
            early = have && (firstPts == AV_NOPTS_VALUE || firstPts <= target);
            if (early) break;
            seekTs = std::min(seekTs, have ? firstPts : seekTs) - second * (attempt + 1);
        }
        if (!early) have = fromStart(target, false);
    }
    if (!have) return {};
    return d->answerKept(box);
}

QImage FrameGrabber::firstImage(const QSize& box) {
    if (!isValid()) return {};
    d->beginStill();
    const AVStream* st = d->stream();
    const int64_t target = movieToStream(0, d->scale, st, d->origin);
    const int64_t streamStart = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    // The first key frame is the answer only when it shows at or after the movie's start
    // and every picture near it in decode order shows later (no leading pictures of an
    // open GOP, no edit that begins the movie past it). Reading packets costs little;
    // the pictures the decoder would hold back for reordering are well within this many.
    constexpr int kLookAhead = 32;
    d->seekToStart(streamStart);
    PacketPtr key{newPacket()};
    bool found = false, alone = true;
    for (int later = 0; alone && later < kLookAhead;) {
        const int rc = av_read_frame(d->fmt.get(), d->pkt.get());
        if (rc == AVERROR(EAGAIN)) continue;
        if (rc < 0) break;
        if (d->pkt->stream_index == d->vs) {
            if (!found) {
                // Packets before the first key frame would be left out by imageAt too, but
                // then the stream may mark none: leave such a stream to imageAt.
                if (!(d->pkt->flags & AV_PKT_FLAG_KEY) || d->pkt->pts == AV_NOPTS_VALUE || d->pkt->pts < target)
                    alone = false;
                else {
                    av_packet_move_ref(key.get(), d->pkt.get());
                    found = true;
                }
            } else {
                alone = d->pkt->pts != AV_NOPTS_VALUE && d->pkt->pts > key->pts;
                ++later;
            }
        }
        av_packet_unref(d->pkt.get());
    }
    if (found && alone) {
        // That one picture, then the decoder is drained so it comes out at once.
        const bool sent = avcodec_send_packet(d->codec.get(), key.get()) >= 0 &&
                          avcodec_send_packet(d->codec.get(), nullptr) >= 0;
        av_frame_unref(d->kept.get());
        const bool have = sent && avcodec_receive_frame(d->codec.get(), d->kept.get()) == 0;
        // A drained decoder takes packets again only after a flush.
        avcodec_flush_buffers(d->codec.get());
        if (have && !Impl::isDamaged(d->kept.get()) && Impl::ptsOf(d->kept.get()) == key->pts)
            return d->answerKept(box);
        av_frame_unref(d->kept.get());
    }
    return imageAt(MediaTime{0, d->scale}, Mode::Exact, box);
}

// The same choice of key frame as imageAt's exact mode: the seek goes by decode order,
// so when the first frame decoded shows after the time the run starts further back,
// and at worst from the beginning.
bool FrameGrabber::startRun(const MediaTime& time, const MediaTime& decodeFrom) {
    if (!isValid()) return false;
    d->runActive = d->runPeeked = false;
    const AVStream* st = d->stream();
    const int64_t target = movieToStream(time.convertedTo(d->scale).value, d->scale, st, d->origin);
    d->runSkipBefore = decodeFrom.scale > 0
                           ? std::min(target, movieToStream(decodeFrom.convertedTo(d->scale).value, d->scale, st, d->origin))
                           : AV_NOPTS_VALUE;
    const int64_t second = av_rescale_q(1, AVRational{1, 1}, st->time_base);
    const int64_t streamStart = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    int64_t seekTs = target;
    for (int attempt = 0; attempt < 4 && seekTs > streamStart; ++attempt) {
        const bool have = d->beginRun([&] { d->seekTo(seekTs); }, true);
        const int64_t first = have ? Impl::ptsOf(d->runFrame.get()) : AV_NOPTS_VALUE;
        if (have && (first == AV_NOPTS_VALUE || first <= target)) {
            d->runActive = d->runPeeked = true;
            return true;
        }
        seekTs = std::min(seekTs, have ? first : seekTs) - second * (attempt + 1);
    }
    const auto fromStart = [&] { d->seekToStart(streamStart); };
    // A stream that marks no key frame at all is read without waiting for one.
    const bool have = d->beginRun(fromStart, true) || d->beginRun(fromStart, false);
    d->runActive = d->runPeeked = have;
    return have;
}

bool FrameGrabber::nextFrame(MediaTime* time) {
    if (!d->runActive) return false;
    if (d->runPeeked) {
        d->runPeeked = false;
    } else {
        av_frame_unref(d->runFrame.get());
        if (!d->receiveRun(d->runFrame.get())) {
            d->runActive = false;
            return false;
        }
    }
    const int64_t pts = Impl::ptsOf(d->runFrame.get());
    // A frame without a time is answered with a time of scale 0.
    *time = pts == AV_NOPTS_VALUE ? MediaTime{0, 0}
                                  : MediaTime{streamToMovie(pts, d->stream(), d->origin, d->scale), d->scale};
    return true;
}

QImage FrameGrabber::runImage(const QSize& box) {
    if (!d->runActive || !d->runFrame->buf[0]) return {};
    return d->toImage(d->runFrame.get(), box);
}

void FrameGrabber::setPictureBuffers(std::shared_ptr<PictureBuffers> buffers) { d->pictureBuffers = std::move(buffers); }

struct FrameGrabber::HeldFrame {
    FramePtr frame;
};

std::shared_ptr<FrameGrabber::HeldFrame> FrameGrabber::holdRunFrame() {
    if (!d->runActive || !d->runFrame->buf[0]) return nullptr;
    auto held = std::make_shared<HeldFrame>();
    held->frame.reset(av_frame_clone(d->runFrame.get()));
    if (!held->frame) return nullptr;
    return held;
}

QImage FrameGrabber::heldImage(const HeldFrame& frame, const QSize& box) {
    if (!isValid() || !frame.frame) return {};
    return d->toImage(frame.frame.get(), box);
}

qint64 FrameGrabber::heldBytes(const HeldFrame& frame) {
    const AVFrame* f = frame.frame.get();
    if (!f) return 0;
    const int size = av_image_get_buffer_size(AVPixelFormat(f->format), f->width, f->height, 1);
    return size > 0 ? size : qint64(f->width) * f->height * 4;
}
