#include "platform/export/MovieExporter.h"

#include "platform/export/FrameOverlay.h"
#include "platform/export/SourceEnd.h"
#include "platform/LazyLibraries.h"
#include "platform/media/MediaInternal.h"
#include "platform/ThreadName.h"
#include "platform/media/MovieComposition.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

// The track's language, as the source movie names it, goes with the new track.
void copyLanguage(const AVStream* from, AVStream* to) {
    if (const AVDictionaryEntry* lang = av_dict_get(from->metadata, "language", nullptr, 0))
        av_dict_set(&to->metadata, "language", lang->value, 0);
}

QString avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
struct SwsDeleter {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct SwrDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

// Picture buffers for the frames handed to the encoder, used again and again: a new
// buffer per frame costs fresh pages from the system every time, and the first
// write into them (the scaler's) ran a third slower than into a warm buffer.
class FramePool {
public:
    ~FramePool() { av_buffer_pool_uninit(&m_pool); }
    // A writable frame of the size and format from the pool; false when out of memory.
    bool get(AVFrame* frame, int width, int height, AVPixelFormat format) {
        if (!m_pool || width != m_width || height != m_height || format != m_format) {
            av_buffer_pool_uninit(&m_pool);
            m_width = width;
            m_height = height;
            m_format = format;
            if (av_image_fill_linesizes(m_linesize, format, FFALIGN(width, 64)) < 0) return false;
            ptrdiff_t lines[4];
            for (int i = 0; i < 4; ++i) lines[i] = m_linesize[i];
            size_t planes[4] = {};
            if (av_image_fill_plane_sizes(planes, format, height, lines) < 0) return false;
            m_size = 0;
            for (size_t p : planes) m_size += p;
            m_pool = av_buffer_pool_init(m_size + 64, nullptr);
            if (!m_pool) return false;
        }
        frame->buf[0] = av_buffer_pool_get(m_pool);
        if (!frame->buf[0]) return false;
        uint8_t* base = reinterpret_cast<uint8_t*>(FFALIGN(reinterpret_cast<uintptr_t>(frame->buf[0]->data), 64));
        if (av_image_fill_pointers(frame->data, format, height, base, m_linesize) < 0) return false;
        for (int i = 0; i < 4; ++i) frame->linesize[i] = m_linesize[i];
        frame->width = width;
        frame->height = height;
        frame->format = format;
        return true;
    }

private:
    AVBufferPool* m_pool = nullptr;
    int m_width = 0, m_height = 0;
    AVPixelFormat m_format = AV_PIX_FMT_NONE;
    int m_linesize[4] = {};
    size_t m_size = 0;
};

// An output file being written. Until commit() the file is removed again when the
// writer goes away, whatever went wrong on the way.
class OutputFile {
public:
    ~OutputFile() { close(true); }
    AVFormatContext* ctx = nullptr;
    QString path;
    bool opened = false;

    // Finishes the file; false (with the reason) when the disk refused any of it.
    bool finish(QString* error) {
        int r = av_write_trailer(ctx);
        if (r < 0) {
            *error = QStringLiteral("could not finish the movie: %1").arg(avError(r));
            return false;
        }
        if (ctx->pb && ctx->pb->error < 0) {
            *error = QStringLiteral("could not write the movie: %1").arg(avError(ctx->pb->error));
            return false;
        }
        r = avio_closep(&ctx->pb);
        if (r < 0) {
            *error = QStringLiteral("could not close the movie: %1").arg(avError(r));
            return false;
        }
        close(false);
        return true;
    }

    void close(bool remove) {
        if (!ctx) return;
        if (ctx->pb) avio_closep(&ctx->pb);
        avformat_free_context(ctx);
        ctx = nullptr;
        if (remove && opened) QFile::remove(path);
    }
};

const char* muxerFor(const QString& container) {
    if (container == QLatin1String("mp4")) return "mp4";
    if (container == QLatin1String("m4v")) return "ipod";
    return "mov";
}

// A short queue between the decoding and the encoding thread.
struct Item {
    enum class Kind { Video, Audio, End, Error } kind = Kind::End;
    Frame frame;
    Packet packet;
    double seconds = 0;  // of a video frame, for the progress
    QString error;
};

class ItemQueue {
public:
    explicit ItemQueue(size_t capacity) : m_capacity(capacity) {}
    // False when the consumer stopped; the item is dropped then.
    bool push(Item item) {
        std::unique_lock lock(m_mutex);
        m_notFull.wait(lock, [&] { return m_stopped || m_items.size() < m_capacity; });
        if (m_stopped) return false;
        m_items.push_back(std::move(item));
        m_notEmpty.notify_one();
        return true;
    }
    Item pop() {
        std::unique_lock lock(m_mutex);
        m_notEmpty.wait(lock, [&] { return !m_items.empty(); });
        Item item = std::move(m_items.front());
        m_items.pop_front();
        m_notFull.notify_one();
        return item;
    }
    void stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_items.clear();
        m_notFull.notify_all();
    }
    bool stopped() const {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_notEmpty, m_notFull;
    std::deque<Item> m_items;
    size_t m_capacity;
    bool m_stopped = false;
};

struct Overlay {
    double start = 0, end = 0;
    FrameOverlay picture;
};

}  // namespace

struct MovieExporter::Impl {
    QString sourcePath;
    AVFormatContext* in = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    QSize natural;
    double duration = 0;
    ExportSettings settings;
    bool bt709 = false;
    std::vector<Overlay> overlays;
    std::vector<std::pair<QByteArray, QString>> metadata;
    std::vector<Chapter> chapters;
    std::function<bool(double)> progress;
    std::function<void()> endPhase;
    const std::atomic_bool* abortFlag = nullptr;
    // The spans to render, in `spanScale` units from the movie's start; empty: all of it.
    std::vector<int64_t> spanOffsets;
    std::vector<std::pair<int64_t, int64_t>> spans;
    int32_t spanScale = 0;

    ~Impl() {
        if (in) avformat_close_input(&in);  // never opened where FFmpeg cannot be loaded
    }

    bool aborted() const { return abortFlag && abortFlag->load(); }
    bool reportProgress(double fraction) {
        if (aborted()) return false;
        return !progress || progress(std::clamp(fraction, 0.0, 1.0));
    }
    int64_t startTime() const { return in->start_time == AV_NOPTS_VALUE ? 0 : in->start_time; }

    // What reading that stopped with `r` (av_read_frame's answer) after reaching
    // `reached` seconds says of the source: a failure when it did not end where it
    // should have, else Ok.
    Result judgeSourceEnd(int r, double reached) const;
    bool openOutput(OutputFile& out, const char* muxer, const QString& path, QString* error);
    void addChaptersAndMetadata(AVFormatContext* oc) const;
    bool writeHeader(OutputFile& out, QString* error);
    Result encode(const QString& path);
    Result copy(const QString& path);

    // The stages of encode(): the decoders, the encoders, and the run itself with a
    // decoding worker thread and the encoding loop on the calling thread.
    struct Encoding;
    class DecodingWorker;
    class EncodingLoop;
    [[nodiscard]] bool openDecoders(Encoding& enc, QString* error) const;
    [[nodiscard]] bool openVideoEncoder(Encoding& enc, QString* error) const;
    [[nodiscard]] bool openAudioEncoder(Encoding& enc, QString* error) const;
    Result runEncoding(Encoding& enc);
    Result closeMovie(OutputFile& out);
};

MovieExporter::MovieExporter() : d(std::make_unique<Impl>()) {}
MovieExporter::~MovieExporter() = default;

bool MovieExporter::open(const QString& path, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        avformat_close_input(&d->in);
        return false;
    };
    if (!MediaInternal::initOnce()) {
        if (error) *error = LazyLibraries::failure(LazyLibraries::Set::FFmpeg);
        return false;
    }
    avformat_close_input(&d->in);
    d->spans.clear();
    d->spanOffsets.clear();
    d->spanScale = 0;
    d->sourcePath = path;
    // A pipe, socket or device would hold the reader until a writer comes, which may be
    // never: only plain files are opened.
    if (!QFileInfo(path).isFile()) return fail(QStringLiteral("not a plain file: %1").arg(path));
    int r = avformat_open_input(&d->in, QFile::encodeName(path).constData(), nullptr, nullptr);
    if (r < 0) return fail(QStringLiteral("not a movie: %1").arg(avError(r)));
    r = avformat_find_stream_info(d->in, nullptr);
    if (r < 0) return fail(QStringLiteral("cannot read the movie: %1").arg(avError(r)));

    d->videoIndex = -1;
    for (unsigned i = 0; i < d->in->nb_streams; ++i) {
        const AVStream* st = d->in->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            st->codecpar->width > 0 && st->codecpar->height > 0 && avcodec_find_decoder(st->codecpar->codec_id)) {
            d->videoIndex = int(i);
            break;
        }
    }
    if (d->videoIndex < 0) return fail(QStringLiteral("the movie has no video track"));
    d->audioIndex = av_find_best_stream(d->in, AVMEDIA_TYPE_AUDIO, -1, d->videoIndex, nullptr, 0);
    if (d->audioIndex >= 0 && !avcodec_find_decoder(d->in->streams[d->audioIndex]->codecpar->codec_id))
        d->audioIndex = -1;

    AVStream* vst = d->in->streams[d->videoIndex];
    const AVRational sar = av_guess_sample_aspect_ratio(d->in, vst, nullptr);
    int w = vst->codecpar->width;
    if (sar.num > 0 && sar.den > 0 && sar.num != sar.den) w = int(std::lround(w * av_q2d(sar)));
    d->natural = QSize(w, vst->codecpar->height);
    if (d->in->duration != AV_NOPTS_VALUE && d->in->duration > 0)
        d->duration = d->in->duration / double(AV_TIME_BASE);
    else if (vst->duration != AV_NOPTS_VALUE)
        d->duration = vst->duration * av_q2d(vst->time_base);
    else
        d->duration = 0;
    return true;
}

bool MovieExporter::open(const MovieComposition& composition, QString* error) {
    if (composition.isEmpty()) {
        if (error) *error = QStringLiteral("the composition has no spans");
        if (d->in) avformat_close_input(&d->in);
        return false;
    }
    if (!open(composition.sourcePath(), error)) return false;
    d->spanScale = composition.timeScale();
    for (size_t i = 0; i < composition.spans().size(); ++i) {
        const CompositionSpan& span = composition.spans()[i];
        d->spans.emplace_back(span.start, span.end);
        d->spanOffsets.push_back(composition.spanOffset(i));
    }
    d->spanOffsets.push_back(composition.duration());
    d->duration = double(composition.duration()) / composition.timeScale();
    return true;
}

QSize MovieExporter::naturalSize() const { return d->natural; }

void MovieExporter::setQuietLogging() {
    if (MediaInternal::initOnce()) av_log_set_level(AV_LOG_ERROR);
}
double MovieExporter::durationSeconds() const { return d->duration; }

void MovieExporter::setSettings(const ExportSettings& settings) {
    d->settings = settings;
    d->overlays.clear();  // they were made for the previous picture size
    if (!d->in) return;
    const AVCodecParameters* par = d->in->streams[d->videoIndex]->codecpar;
    // Players take high-definition pictures without a colour tag as BT.709.
    d->bt709 = par->color_space == AVCOL_SPC_BT709 ||
               (par->color_space == AVCOL_SPC_UNSPECIFIED && outputSize().height() >= 720);
}

const ExportSettings& MovieExporter::settings() const { return d->settings; }
QSize MovieExporter::outputSize() const { return d->settings.outputSize(d->natural); }

void MovieExporter::addOverlay(double start, double end, const QImage& image) {
    if (!(end > start)) return;
    FrameOverlay picture(image, outputSize(), d->bt709, d->settings.videoCodec == QLatin1String("mjpeg"));
    if (picture.isEmpty()) return;  // a blank subtitle changes no pixel
    d->overlays.push_back({start, end, std::move(picture)});
}

size_t MovieExporter::overlayCount() const { return d->overlays.size(); }
void MovieExporter::setMetadata(std::vector<std::pair<QByteArray, QString>> entries) { d->metadata = std::move(entries); }
void MovieExporter::setChapters(std::vector<Chapter> chapters) { d->chapters = std::move(chapters); }
void MovieExporter::setProgressHandler(std::function<bool(double)> handler) { d->progress = std::move(handler); }
void MovieExporter::setEndPhaseHandler(std::function<void()> handler) { d->endPhase = std::move(handler); }
void MovieExporter::setAbortFlag(const std::atomic_bool* flag) { d->abortFlag = flag; }

MovieExporter::Result MovieExporter::exportTo(const QString& path) {
    if (!d->in) return {Status::Failed, QStringLiteral("no movie is open")};
    if (d->settings.hardware && !hardwareEncoderAvailable())
        return {Status::Failed, QStringLiteral("the hardware encoder is not available")};
    return d->encode(path);
}

MovieExporter::Result MovieExporter::rewriteTo(const QString& path) {
    if (!d->in) return {Status::Failed, QStringLiteral("no movie is open")};
    const AVOutputFormat* mov = av_guess_format("mov", nullptr, nullptr);
    auto fits = [&](int index) {
        return index < 0 ||
               avformat_query_codec(mov, d->in->streams[index]->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 1;
    };
    // Spans are cut on frames, not on the key frames a copy could keep.
    bool copyable = d->spans.empty() && fits(d->videoIndex);
    for (unsigned i = 0; i < d->in->nb_streams; ++i)
        if (d->in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) copyable = copyable && fits(int(i));
    if (copyable) return d->copy(path);
    // Streams a QuickTime file cannot carry are encoded: H.264 at the source size
    // and AAC, the quality of the high-quality presets.
    ExportSettings flat;
    flat.container = QStringLiteral("mov");
    flat.profile = QStringLiteral("high");
    flat.quality = 20;
    d->settings = flat;
    d->overlays.clear();
    return d->encode(path);
}

bool MovieExporter::Impl::openOutput(OutputFile& out, const char* muxer, const QString& path, QString* error) {
    out.path = path;
    const QByteArray name = QFile::encodeName(path);
    int r = avformat_alloc_output_context2(&out.ctx, nullptr, muxer, name.constData());
    if (r < 0 || !out.ctx) {
        *error = QStringLiteral("cannot make the movie: %1").arg(avError(r));
        return false;
    }
    return true;
}

void MovieExporter::Impl::addChaptersAndMetadata(AVFormatContext* oc) const {
    for (const auto& [key, value] : metadata) av_dict_set(&oc->metadata, key.constData(), value.toUtf8().constData(), 0);
    if (chapters.empty()) return;
    // Chapter times travel in their own time scale and are given to the muxer in it,
    // so they land on the same second whatever time scale the new movie has. They
    // keep the order they were given in: the list is the user's.
    std::vector<Chapter> sorted = chapters;
    // The chapter track of a QuickTime file is text samples laid back to back from the
    // movie's start: a first chapter at 1:00 would be read as starting at 0:00. An
    // untitled lead-in fills the time before it, so every named chapter keeps its time.
    auto written = [](const Chapter& c) { return c.scale > 0 && c.start >= 0; };
    const auto first = std::find_if(sorted.begin(), sorted.end(), written);
    const bool atStart =
        std::any_of(sorted.begin(), sorted.end(), [&](const Chapter& c) { return written(c) && c.start == 0; });
    if (first != sorted.end() && !atStart) sorted.insert(sorted.begin(), Chapter{QString(), 0, first->scale});
    const int64_t end = std::llround(duration * 1000.0);
    for (size_t i = 0; i < sorted.size(); ++i) {
        const Chapter& c = sorted[i];
        if (c.scale <= 0 || c.start < 0) continue;
        auto* ch = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (!ch) return;
        ch->id = int64_t(oc->nb_chapters) + 1;
        ch->time_base = AVRational{1, c.scale};
        ch->start = c.start;
        const int64_t next = i + 1 < sorted.size()
                                 ? av_rescale_q(sorted[i + 1].start, AVRational{1, sorted[i + 1].scale}, ch->time_base)
                                 : av_rescale_q(end, AVRational{1, 1000}, ch->time_base);
        ch->end = std::max(ch->start, next);
        av_dict_set(&ch->metadata, "title", c.title.toUtf8().constData(), 0);
        if (av_dynarray_add_nofree(&oc->chapters, reinterpret_cast<int*>(&oc->nb_chapters), ch) < 0) {
            av_dict_free(&ch->metadata);
            av_free(ch);
            return;
        }
    }
}

bool MovieExporter::Impl::writeHeader(OutputFile& out, QString* error) {
    AVFormatContext* oc = out.ctx;
    addChaptersAndMetadata(oc);
    int r = avio_open(&oc->pb, QFile::encodeName(out.path).constData(), AVIO_FLAG_WRITE);
    if (r < 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(out.path, avError(r));
        return false;
    }
    out.opened = true;
    AVDictionary* opts = nullptr;
    // QuickTime metadata keys ('mdta'), as the QuickTime player reads them.
    av_dict_set(&opts, "movflags", settings.fastStart ? "use_metadata_tags+faststart" : "use_metadata_tags", 0);
    r = avformat_write_header(oc, &opts);
    av_dict_free(&opts);
    if (r < 0) {
        *error = QStringLiteral("cannot start the movie: %1").arg(avError(r));
        return false;
    }
    // The muxer adds its own "encoder" entry when the header is written; the movie's
    // metadata is read again when it is finished, so taking the entry out here keeps
    // a movie without metadata free of any.
    if (metadata.empty()) av_dict_set(&oc->metadata, "encoder", nullptr, 0);
    return true;
}

MovieExporter::Result MovieExporter::Impl::copy(const QString& path) {
    OutputFile out;
    Result res{Status::Failed, {}};
    if (!openOutput(out, "mov", path, &res.error)) return res;
    std::vector<int> map(in->nb_streams, -1);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* ist = in->streams[i];
        const bool wanted = int(i) == videoIndex || ist->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        if (!wanted) continue;
        AVStream* ost = avformat_new_stream(out.ctx, nullptr);
        if (!ost || avcodec_parameters_copy(ost->codecpar, ist->codecpar) < 0) {
            res.error = QStringLiteral("cannot copy the tracks");
            return res;
        }
        ost->codecpar->codec_tag = 0;
        ost->time_base = ist->time_base;
        ost->avg_frame_rate = ist->avg_frame_rate;
        ost->sample_aspect_ratio = ist->sample_aspect_ratio;
        copyLanguage(ist, ost);
        map[i] = ost->index;
    }
    if (!writeHeader(out, &res.error)) return res;
    if (!reportProgress(0)) return {Status::Cancelled, {}};

    Packet pkt(av_packet_alloc());
    const int64_t start = startTime();
    std::vector<int64_t> lastDts(in->nb_streams, AV_NOPTS_VALUE);
    SourceEnd::ReadClock clock(in);
    auto lastReport = std::chrono::steady_clock::now();
    for (;;) {
        int r = av_read_frame(in, pkt.get());
        if (r < 0) {
            Result judged = judgeSourceEnd(r, clock.reachedSeconds());
            if (!judged.ok()) return judged;
            break;
        }
        clock.see(pkt.get());
        const int si = pkt->stream_index;
        if (si < 0 || si >= int(map.size()) || map[si] < 0) {
            av_packet_unref(pkt.get());
            continue;
        }
        AVStream* ist = in->streams[si];
        AVStream* ost = out.ctx->streams[map[si]];
        const int64_t offset = av_rescale_q(start, AV_TIME_BASE_Q, ist->time_base);
        if (pkt->pts != AV_NOPTS_VALUE) pkt->pts -= offset;
        if (pkt->dts != AV_NOPTS_VALUE) pkt->dts -= offset;
        const double seconds = pkt->dts != AV_NOPTS_VALUE ? pkt->dts * av_q2d(ist->time_base) : -1;
        av_packet_rescale_ts(pkt.get(), ist->time_base, ost->time_base);
        // Some containers repeat a decoding time; the QuickTime muxer refuses that.
        if (pkt->dts != AV_NOPTS_VALUE && lastDts[si] != AV_NOPTS_VALUE && pkt->dts <= lastDts[si]) {
            pkt->dts = lastDts[si] + 1;
            if (pkt->pts != AV_NOPTS_VALUE && pkt->pts < pkt->dts) pkt->pts = pkt->dts;
        }
        if (pkt->dts != AV_NOPTS_VALUE) lastDts[si] = pkt->dts;
        pkt->stream_index = map[si];
        pkt->pos = -1;
        r = av_interleaved_write_frame(out.ctx, pkt.get());
        if (r < 0) {
            res.error = QStringLiteral("cannot write the movie: %1").arg(avError(r));
            return res;
        }
        const auto now = std::chrono::steady_clock::now();
        if (aborted()) return {Status::Cancelled, {}};
        if (now - lastReport > std::chrono::milliseconds(100) && seconds >= 0 && duration > 0) {
            lastReport = now;
            if (!reportProgress(seconds / duration)) return {Status::Cancelled, {}};
        }
    }
    return closeMovie(out);
}

MovieExporter::Result MovieExporter::Impl::judgeSourceEnd(int r, double reached) const {
    Result res{Status::Ok, {}};
    res.reachedSeconds = reached;
    const SourceEnd::Statement stated = SourceEnd::whatItStates(in, sourcePath);
    res.statedSeconds = stated.seconds;
    const bool whole = r == AVERROR_EOF;
    const bool shortOfIt = SourceEnd::fallsShort(reached, res.statedSeconds);
    const QString at = QString::number(reached, 'f', 3);
    if (!whole && (!shortOfIt || (in->pb && in->pb->error < 0))) {
        // The disk failed, or the movie is damaged where it should go on.
        res.status = Status::Failed;
        res.source = SourceRead::Unreadable;
        res.error = QStringLiteral("cannot read the movie after %1 s: %2").arg(at, avError(r));
    } else if (!whole || shortOfIt || stated.endsInside) {
        res.status = Status::Failed;
        res.source = SourceRead::EndedEarly;
        // An index of each fragment tells only that the file goes on: no length to name.
        if (res.statedSeconds <= reached) res.statedSeconds = 0;
        res.error = res.statedSeconds > 0
                        ? QStringLiteral("the movie ends at %1 s of the %2 s it states")
                              .arg(at, QString::number(res.statedSeconds, 'f', 3))
                        : QStringLiteral("the movie ends at %1 s, inside its last packet").arg(at);
    }
    return res;
}

// The last progress report, the end phase, and the movie closed.
MovieExporter::Result MovieExporter::Impl::closeMovie(OutputFile& out) {
    if (!reportProgress(1.0)) return {Status::Cancelled, {}};
    if (endPhase) endPhase();
    Result res{Status::Failed, {}};
    if (!out.finish(&res.error)) return res;
    return {Status::Ok, {}};
}

// What one encoding run opens: the decoders, the movie being written with its
// encoders, and the resampler and sample queue in front of the sound encoder. The
// members are freed in the reverse order of their declaration: the sound's parts
// first, then the video encoder, the movie file, and the decoders last.
struct MovieExporter::Impl::Encoding {
    QSize size;  // of the new movie's pictures
    CodecContext vdec;
    bool wantAudio = false;
    CodecContext adec;
    OutputFile out;
    CodecContext vec;
    bool capRate = false;  // frames beyond settings.maxFrameRate are dropped
    AVStream* ovs = nullptr;
    CodecContext aec;
    std::unique_ptr<SwrContext, SwrDeleter> swr;
    std::unique_ptr<AVAudioFifo, FifoDeleter> fifo;
    AVStream* oas = nullptr;
    // Set by the decoding side when the source did not end where it should have.
    Result sourceEnd{Status::Ok, {}};
};

// The decoding side of a run, on a thread of its own: reads the movie, decodes it,
// scales the pictures and blends the overlays into them, and encodes the sound; all of
// it goes to the encoding side through the queue. A failure is queued as an error item.
// It is made, used and freed on its thread.
class MovieExporter::Impl::DecodingWorker {
public:
    DecodingWorker(const Impl& impl, Encoding& enc, ItemQueue& queue);
    void run();

private:
    bool fail(const QString& why);
    bool emitVideo(AVFrame* f, int64_t pts, double seconds);
    bool showHeld();
    bool takeVideo(AVFrame* f);
    bool drainAudioEncoder();
    bool encodeAudio(bool flush);
    bool resample(const uint8_t** data, int count);
    bool padAudioTo(int64_t target);
    bool takeSpanAudio(AVFrame* f);
    bool takeAudio(AVFrame* f);
    bool decode(AVCodecContext* dec, const AVPacket* p, bool video);
    bool readPackets();
    bool renderSpans();
    bool renderSpan(size_t i);
    bool finishAudio();

    const Impl& m_impl;
    Encoding& m_enc;
    ItemQueue& m_queue;
    AVFormatContext* const m_in;
    const int64_t m_start;
    const AVRational m_vtb;
    const int m_frameSize;

    std::unique_ptr<SwsContext, SwsDeleter> m_sws;
    int m_swsW = 0, m_swsH = 0, m_swsFmt = -1;
    std::map<size_t, FrameOverlay::Planes> m_shown;  // overlays on screen, unpacked
    FramePool m_framePool;
    Frame m_frame;
    Packet m_pkt;
    Packet m_apkt;
    int64_t m_lastPts = AV_NOPTS_VALUE;
    int64_t m_lastSlot = -1;
    int64_t m_audioPts = -1;
    const int64_t m_startInVideo;

    // Rendering spans: where the current one lies in the source (video time base)
    // and where it begins in the result.
    const bool m_spanMode;
    const AVRational m_spanTb;
    int64_t m_vStart = 0, m_vEnd = 0, m_vOffset = 0;
    bool m_videoDone = false, m_audioDone = false, m_spanShown = false;
    Frame m_held;  // the last frame before the span's start
    SourceEnd::ReadClock m_clock;
    bool m_hasHeld = false;
    // The span's sound, cut to the sample at both ends.
    int64_t m_aStart = 0, m_aEnd = 0, m_aOffset = 0, m_nextSample = 0;  // input samples; m_aOffset output samples
    int m_aRate = 0;
};

// The encoding side of a run, on the calling thread: encodes the pictures the
// decoding worker queues and writes them and its sound into the movie.
class MovieExporter::Impl::EncodingLoop {
public:
    enum class End { Done, Failed, Cancelled };
    EncodingLoop(Impl& impl, Encoding& enc);
    // Until the worker's end, a failure or a cancel; the reason of a failure is in error().
    End run(ItemQueue& queue);
    // Encodes what the video encoder still holds.
    bool flushVideo();
    const QString& error() const { return m_error; }

private:
    bool writePacket(AVPacket* p, AVRational tb, AVStream* st);
    bool drainVideo();

    Impl& m_impl;
    Encoding& m_enc;
    Packet m_packet;
    QString m_error;
};

MovieExporter::Result MovieExporter::Impl::encode(const QString& path) {
    Result res{Status::Failed, {}};
    Encoding enc;
    enc.size = settings.outputSize(natural);
    if (enc.size.isEmpty()) return {Status::Failed, QStringLiteral("the movie has no picture size")};
    if (!openDecoders(enc, &res.error)) return res;
    if (!openOutput(enc.out, muxerFor(settings.container), path, &res.error)) return res;
    if (!openVideoEncoder(enc, &res.error)) return res;
    if (!openAudioEncoder(enc, &res.error)) return res;
    if (!writeHeader(enc.out, &res.error)) return res;
    if (!reportProgress(0)) return {Status::Cancelled, {}};
    return runEncoding(enc);
}

bool MovieExporter::Impl::openDecoders(Encoding& enc, QString* error) const {
    // The video as every reader of the movie opens it, with as many threads as it likes.
    enc.vdec.reset(MediaInternal::openVideoDecoder(in->streams[videoIndex], 0, error).release());
    if (!enc.vdec) return false;

    enc.wantAudio = audioIndex >= 0 && !settings.audioCodec.isEmpty();
    if (!enc.wantAudio) return true;
    AVStream* ast = in->streams[audioIndex];
    const AVCodec* c = avcodec_find_decoder(ast->codecpar->codec_id);
    if (!c) {
        *error = QStringLiteral("no decoder for the sound");
        return false;
    }
    enc.adec.reset(avcodec_alloc_context3(c));
    int r = enc.adec ? avcodec_parameters_to_context(enc.adec.get(), ast->codecpar) : AVERROR(ENOMEM);
    if (r >= 0) {
        enc.adec->pkt_timebase = ast->time_base;
        r = avcodec_open2(enc.adec.get(), c, nullptr);
    }
    if (r < 0) {
        *error = QStringLiteral("cannot decode the sound: %1").arg(avError(r));
        return false;
    }
    if (enc.adec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&enc.adec->ch_layout, enc.adec->ch_layout.nb_channels);
    return true;
}

bool MovieExporter::Impl::openVideoEncoder(Encoding& enc, QString* error) const {
    AVFormatContext* oc = enc.out.ctx;
    AVStream* vst = in->streams[videoIndex];
    const bool mjpeg = settings.videoCodec == QLatin1String("mjpeg");
    const AVCodec* venc = settings.videoCodec == QLatin1String("h264") ? avcodec_find_encoder_by_name("libx264")
                          : mjpeg ? avcodec_find_encoder(AV_CODEC_ID_MJPEG)
                                  : avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!venc) {
        *error = QStringLiteral("no encoder for %1").arg(settings.videoCodec);
        return false;
    }
    enc.vec.reset(avcodec_alloc_context3(venc));
    AVCodecContext* vec = enc.vec.get();
    vec->width = enc.size.width();
    vec->height = enc.size.height();
    vec->pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    vec->color_range = mjpeg ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    vec->sample_aspect_ratio = AVRational{1, 1};
    vec->colorspace = enc.vdec->colorspace;
    vec->color_primaries = enc.vdec->color_primaries;
    vec->color_trc = enc.vdec->color_trc;
    AVRational rate = av_guess_frame_rate(in, vst, nullptr);
    if (rate.num <= 0 || rate.den <= 0) rate = AVRational{25, 1};
    enc.capRate = settings.maxFrameRate > 0 && av_q2d(rate) > settings.maxFrameRate * 1.01;
    if (enc.capRate) rate = av_d2q(settings.maxFrameRate, 1001000);
    vec->framerate = rate;
    // The source's own time base keeps every frame's time exact (variable rates too).
    vec->time_base = vst->time_base;
    if (vec->time_base.num <= 0 || vec->time_base.den <= 0) vec->time_base = av_inv_q(rate);
    vec->thread_count = 0;
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) vec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* vopts = nullptr;
    if (settings.videoCodec == QLatin1String("h264")) {
        av_dict_set(&vopts, "preset", settings.speed.toUtf8().constData(), 0);
        if (!settings.profile.isEmpty()) av_dict_set(&vopts, "profile", settings.profile.toUtf8().constData(), 0);
        if (!settings.level.isEmpty()) av_dict_set(&vopts, "level", settings.level.toUtf8().constData(), 0);
        if (!settings.cabac) av_dict_set(&vopts, "coder", "cavlc", 0);
        if (settings.videoBitRate > 0)
            vec->bit_rate = int64_t(settings.videoBitRate) * 1000;
        else
            av_dict_set_int(&vopts, "crf", settings.quality, 0);
    } else if (settings.videoBitRate > 0) {
        vec->bit_rate = int64_t(settings.videoBitRate) * 1000;
    } else {
        vec->flags |= AV_CODEC_FLAG_QSCALE;
        vec->global_quality = FF_QP2LAMBDA * std::max(1, settings.quality);
    }
    if (settings.maxBitRate > 0) {
        vec->rc_max_rate = int64_t(settings.maxBitRate) * 1000;
        vec->rc_buffer_size = int(std::max(settings.bufferSize, settings.maxBitRate) * 1000);
    }
    const int r = avcodec_open2(vec, venc, &vopts);
    av_dict_free(&vopts);
    if (r < 0) {
        *error = QStringLiteral("cannot start the video encoder: %1").arg(avError(r));
        return false;
    }
    enc.ovs = avformat_new_stream(oc, nullptr);
    avcodec_parameters_from_context(enc.ovs->codecpar, vec);
    enc.ovs->time_base = vec->time_base;
    enc.ovs->avg_frame_rate = rate;
    copyLanguage(vst, enc.ovs);
    return true;
}

// The sound encoder and the resampler in front of it.
bool MovieExporter::Impl::openAudioEncoder(Encoding& enc, QString* error) const {
    if (!enc.wantAudio) return true;
    AVFormatContext* oc = enc.out.ctx;
    const AVCodec* c = avcodec_find_encoder(settings.audioCodec == QLatin1String("aac") ? AV_CODEC_ID_AAC
                                                                                         : AV_CODEC_ID_PCM_S16LE);
    if (!c) {
        *error = QStringLiteral("no encoder for %1").arg(settings.audioCodec);
        return false;
    }
    enc.aec.reset(avcodec_alloc_context3(c));
    AVCodecContext* aec = enc.aec.get();
    AVCodecContext* adec = enc.adec.get();
    aec->sample_rate = settings.sampleRate;
    av_channel_layout_default(&aec->ch_layout, std::min(settings.audioChannels, adec->ch_layout.nb_channels));
    aec->sample_fmt = c->sample_fmts ? c->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (settings.audioCodec == QLatin1String("aac")) aec->bit_rate = int64_t(settings.audioBitRate) * 1000;
    aec->time_base = AVRational{1, aec->sample_rate};
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) aec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(aec, c, nullptr);
    if (r < 0) {
        *error = QStringLiteral("cannot start the sound encoder: %1").arg(avError(r));
        return false;
    }
    SwrContext* s = nullptr;
    r = swr_alloc_set_opts2(&s, &aec->ch_layout, aec->sample_fmt, aec->sample_rate, &adec->ch_layout,
                            adec->sample_fmt, adec->sample_rate, 0, nullptr);
    enc.swr.reset(s);
    if (r < 0 || (r = swr_init(s)) < 0) {
        *error = QStringLiteral("cannot convert the sound: %1").arg(avError(r));
        return false;
    }
    enc.fifo.reset(av_audio_fifo_alloc(aec->sample_fmt, aec->ch_layout.nb_channels, 4096));
    enc.oas = avformat_new_stream(oc, nullptr);
    avcodec_parameters_from_context(enc.oas->codecpar, aec);
    enc.oas->time_base = aec->time_base;
    copyLanguage(in->streams[audioIndex], enc.oas);
    return true;
}

// Decodes on a worker thread and encodes on this one. The worker is joined on every
// way out, before anything it uses goes.
MovieExporter::Result MovieExporter::Impl::runEncoding(Encoding& enc) {
    ItemQueue queue(8);
    EncodingLoop loop(*this, enc);
    std::thread decoder([&] { ThreadName::set("ExportDecoder"); DecodingWorker(*this, enc, queue).run(); });
    const EncodingLoop::End end = loop.run(queue);
    queue.stop();
    decoder.join();
    if (end == EncodingLoop::End::Cancelled || aborted()) return {Status::Cancelled, {}};
    if (end == EncodingLoop::End::Failed && !enc.sourceEnd.ok()) return enc.sourceEnd;
    if (end == EncodingLoop::End::Failed) return {Status::Failed, loop.error()};
    // What the video encoder still holds, then the movie closed.
    if (!loop.flushVideo()) return {Status::Failed, loop.error()};
    return closeMovie(enc.out);
}

MovieExporter::Impl::DecodingWorker::DecodingWorker(const Impl& impl, Encoding& enc, ItemQueue& queue)
    : m_impl(impl),
      m_enc(enc),
      m_queue(queue),
      m_in(impl.in),
      m_start(impl.startTime()),
      m_vtb(impl.in->streams[impl.videoIndex]->time_base),
      m_frameSize(enc.aec && enc.aec->frame_size > 0 ? enc.aec->frame_size : 1024),
      m_frame(av_frame_alloc()),
      m_pkt(av_packet_alloc()),
      m_apkt(av_packet_alloc()),
      m_startInVideo(av_rescale_q(m_start, AV_TIME_BASE_Q, m_vtb)),
      m_spanMode(!impl.spans.empty()),
      m_spanTb{1, std::max(1, impl.spanScale)},
      m_held(av_frame_alloc()),
      m_clock(impl.in) {}

bool MovieExporter::Impl::DecodingWorker::fail(const QString& why) {
    Item item;
    item.kind = Item::Kind::Error;
    item.error = why;
    m_queue.push(std::move(item));
    return false;
}

bool MovieExporter::Impl::DecodingWorker::emitVideo(AVFrame* f, int64_t pts, double seconds) {
    const std::vector<Overlay>& overlays = m_impl.overlays;
    const QSize size = m_enc.size;
    AVCodecContext* vec = m_enc.vec.get();
    if (m_enc.capRate) {
        const int64_t slot = std::llround(seconds * m_impl.settings.maxFrameRate);
        if (slot <= m_lastSlot) return true;  // a frame beyond the rate cap
        m_lastSlot = slot;
    }
    if (m_lastPts != AV_NOPTS_VALUE && pts <= m_lastPts) pts = m_lastPts + 1;
    m_lastPts = pts;

    for (auto it = m_shown.begin(); it != m_shown.end();) {
        const Overlay& o = overlays[it->first];
        it = (seconds < o.start || seconds >= o.end) ? m_shown.erase(it) : std::next(it);
    }
    for (size_t i = 0; i < overlays.size(); ++i)
        if (seconds >= overlays[i].start && seconds < overlays[i].end && !m_shown.count(i))
            m_shown.emplace(i, overlays[i].picture.unpack());

    Frame outFrame(av_frame_alloc());
    const bool same = f->width == size.width() && f->height == size.height() && f->format == vec->pix_fmt;
    if (same) {
        if (m_shown.empty()) {
            av_frame_ref(outFrame.get(), f);
        } else {
            // The decoder keeps using its frames as references: blend into a copy.
            if (!m_framePool.get(outFrame.get(), f->width, f->height, vec->pix_fmt) ||
                av_frame_copy(outFrame.get(), f) < 0)
                return fail(QStringLiteral("out of memory"));
            av_frame_copy_props(outFrame.get(), f);
        }
    } else {
        if (!m_sws || m_swsW != f->width || m_swsH != f->height || m_swsFmt != f->format) {
            SwsContext* c = sws_alloc_context();
            av_opt_set_int(c, "srcw", f->width, 0);
            av_opt_set_int(c, "srch", f->height, 0);
            av_opt_set_int(c, "src_format", f->format, 0);
            av_opt_set_int(c, "dstw", size.width(), 0);
            av_opt_set_int(c, "dsth", size.height(), 0);
            av_opt_set_int(c, "dst_format", vec->pix_fmt, 0);
            av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0);
            av_opt_set_int(c, "threads", 1, 0);
            if (sws_init_context(c, nullptr, nullptr) < 0) {
                sws_freeContext(c);
                return fail(QStringLiteral("cannot scale the picture"));
            }
            m_sws.reset(c);
            m_swsW = f->width;
            m_swsH = f->height;
            m_swsFmt = f->format;
        }
        if (!m_framePool.get(outFrame.get(), size.width(), size.height(), vec->pix_fmt))
            return fail(QStringLiteral("out of memory"));
        const int sr = sws_scale_frame(m_sws.get(), outFrame.get(), f);
        if (sr < 0) return fail(QStringLiteral("cannot scale the picture: %1").arg(avError(sr)));
        av_frame_copy_props(outFrame.get(), f);
    }
    for (const auto& [index, planes] : m_shown) FrameOverlay::blend(planes, outFrame.get());
    outFrame->pts = av_rescale_q(pts, m_vtb, vec->time_base);
    outFrame->pict_type = AV_PICTURE_TYPE_NONE;
    outFrame->sample_aspect_ratio = AVRational{1, 1};
    Item item;
    item.kind = Item::Kind::Video;
    item.frame = std::move(outFrame);
    item.seconds = seconds;
    return m_queue.push(std::move(item));
}

// A span that starts between two frames begins with the frame shown at its
// start, as the player shows it.
bool MovieExporter::Impl::DecodingWorker::showHeld() {
    if (m_spanShown || !m_hasHeld) return true;
    m_spanShown = true;
    m_hasHeld = false;
    const bool ok = emitVideo(m_held.get(), m_vOffset, m_vOffset * av_q2d(m_vtb));
    av_frame_unref(m_held.get());
    return ok;
}

bool MovieExporter::Impl::DecodingWorker::takeVideo(AVFrame* f) {
    int64_t ts = f->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = f->pts;
    if (ts == AV_NOPTS_VALUE)
        ts = m_lastPts == AV_NOPTS_VALUE ? m_startInVideo : m_lastPts + av_rescale_q(1, av_inv_q(m_enc.vec->framerate), m_vtb);
    if (!m_spanMode)
        return emitVideo(f, std::max<int64_t>(0, ts - m_startInVideo), (ts - m_startInVideo) * av_q2d(m_vtb));
    if (m_videoDone) return true;
    if (ts < m_vStart) {
        av_frame_unref(m_held.get());
        m_hasHeld = av_frame_ref(m_held.get(), f) >= 0;
        return true;
    }
    if (ts >= m_vEnd) {
        m_videoDone = true;
        return showHeld();
    }
    if (ts > m_vStart && !showHeld()) return false;
    m_spanShown = true;
    const int64_t pts = m_vOffset + (ts - m_vStart);
    return emitVideo(f, pts, pts * av_q2d(m_vtb));
}

bool MovieExporter::Impl::DecodingWorker::drainAudioEncoder() {
    for (;;) {
        const int e = avcodec_receive_packet(m_enc.aec.get(), m_apkt.get());
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return true;
        if (e < 0) return fail(QStringLiteral("cannot encode the sound: %1").arg(avError(e)));
        Item item;
        item.kind = Item::Kind::Audio;
        item.packet.reset(av_packet_clone(m_apkt.get()));
        av_packet_unref(m_apkt.get());
        if (!m_queue.push(std::move(item))) return false;
    }
}

bool MovieExporter::Impl::DecodingWorker::encodeAudio(bool flush) {
    AVCodecContext* aec = m_enc.aec.get();
    AVAudioFifo* fifo = m_enc.fifo.get();
    while (av_audio_fifo_size(fifo) >= m_frameSize || (flush && av_audio_fifo_size(fifo) > 0)) {
        const int n = std::min(m_frameSize, av_audio_fifo_size(fifo));
        Frame af(av_frame_alloc());
        af->nb_samples = n;
        af->format = aec->sample_fmt;
        av_channel_layout_copy(&af->ch_layout, &aec->ch_layout);
        af->sample_rate = aec->sample_rate;
        if (av_frame_get_buffer(af.get(), 0) < 0) return fail(QStringLiteral("out of memory"));
        av_audio_fifo_read(fifo, reinterpret_cast<void**>(af->data), n);
        af->pts = m_audioPts;
        m_audioPts += n;
        const int e = avcodec_send_frame(aec, af.get());
        if (e < 0) return fail(QStringLiteral("cannot encode the sound: %1").arg(avError(e)));
        if (!drainAudioEncoder()) return false;
    }
    if (flush) {
        avcodec_send_frame(aec, nullptr);
        return drainAudioEncoder();
    }
    return true;
}

// Converts `count` samples at `data` and queues them for the encoder.
bool MovieExporter::Impl::DecodingWorker::resample(const uint8_t** data, int count) {
    const AVCodecContext* aec = m_enc.aec.get();
    const int maxOut = swr_get_out_samples(m_enc.swr.get(), count);
    if (maxOut <= 0) return true;
    uint8_t** buf = nullptr;
    int linesize = 0;
    if (av_samples_alloc_array_and_samples(&buf, &linesize, aec->ch_layout.nb_channels, maxOut, aec->sample_fmt,
                                           0) < 0)
        return fail(QStringLiteral("out of memory"));
    const int got = swr_convert(m_enc.swr.get(), buf, maxOut, data, count);
    if (got > 0) av_audio_fifo_write(m_enc.fifo.get(), reinterpret_cast<void**>(buf), got);
    av_freep(&buf[0]);
    av_freep(&buf);
    if (got < 0) return fail(QStringLiteral("cannot convert the sound: %1").arg(avError(got)));
    return encodeAudio(false);
}

// Silence up to output sample `target`, where the source has no sound: the
// sound of every span stays under its pictures.
bool MovieExporter::Impl::DecodingWorker::padAudioTo(int64_t target) {
    const AVCodecContext* aec = m_enc.aec.get();
    const int64_t made =
        m_audioPts + av_audio_fifo_size(m_enc.fifo.get()) + swr_get_delay(m_enc.swr.get(), aec->sample_rate);
    int64_t missing = target - made;
    while (missing > 0) {
        const int n = int(std::min<int64_t>(missing, 4096));
        uint8_t** buf = nullptr;
        int linesize = 0;
        if (av_samples_alloc_array_and_samples(&buf, &linesize, aec->ch_layout.nb_channels, n, aec->sample_fmt, 0) < 0)
            return fail(QStringLiteral("out of memory"));
        av_samples_set_silence(buf, 0, n, aec->ch_layout.nb_channels, aec->sample_fmt);
        av_audio_fifo_write(m_enc.fifo.get(), reinterpret_cast<void**>(buf), n);
        av_freep(&buf[0]);
        av_freep(&buf);
        missing -= n;
        if (!encodeAudio(false)) return false;
    }
    return true;
}

bool MovieExporter::Impl::DecodingWorker::takeSpanAudio(AVFrame* f) {
    if (m_audioDone || f->nb_samples <= 0) return true;
    const AVStream* ast = m_in->streams[m_impl.audioIndex];
    const AVRational inTb{1, m_aRate};
    int64_t first = m_nextSample;
    if (f->best_effort_timestamp != AV_NOPTS_VALUE)
        first = av_rescale_q(f->best_effort_timestamp - av_rescale_q(m_start, AV_TIME_BASE_Q, ast->time_base),
                             ast->time_base, inTb);
    m_nextSample = first + f->nb_samples;
    if (first >= m_aEnd) {
        m_audioDone = true;
        return true;
    }
    if (m_nextSample >= m_aEnd) m_audioDone = true;
    const int64_t skip = std::max<int64_t>(0, m_aStart - first);
    const int64_t take = std::min<int64_t>(f->nb_samples, m_aEnd - first) - skip;
    if (take <= 0) return true;
    if (!padAudioTo(m_aOffset + av_rescale_q(first + skip - m_aStart, inTb, AVRational{1, m_enc.aec->sample_rate})))
        return false;
    const bool planar = av_sample_fmt_is_planar(AVSampleFormat(f->format));
    const int channels = f->ch_layout.nb_channels;
    const int64_t step = int64_t(av_get_bytes_per_sample(AVSampleFormat(f->format))) * (planar ? 1 : channels);
    std::vector<const uint8_t*> data(planar ? channels : 1);
    for (size_t c = 0; c < data.size(); ++c) data[c] = f->extended_data[c] + skip * step;
    return resample(data.data(), int(take));
}

bool MovieExporter::Impl::DecodingWorker::takeAudio(AVFrame* f) {
    if (m_spanMode) return takeSpanAudio(f);
    if (m_audioPts < 0) {
        // The sound starts where the movie says it does, measured from the
        // same origin as the picture.
        const AVStream* ast = m_in->streams[m_impl.audioIndex];
        int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) ts = av_rescale_q(m_start, AV_TIME_BASE_Q, ast->time_base);
        const double offset = (ts - av_rescale_q(m_start, AV_TIME_BASE_Q, ast->time_base)) * av_q2d(ast->time_base);
        m_audioPts = std::max<int64_t>(0, std::llround(offset * m_enc.aec->sample_rate));
    }
    return resample(const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
}

bool MovieExporter::Impl::DecodingWorker::decode(AVCodecContext* dec, const AVPacket* p, bool video) {
    int e = avcodec_send_packet(dec, p);
    // A damaged packet loses a frame, not the whole movie.
    if (e < 0 && e != AVERROR(EAGAIN) && e != AVERROR_EOF && e != AVERROR_INVALIDDATA)
        return fail(QStringLiteral("cannot decode the movie: %1").arg(avError(e)));
    for (;;) {
        e = avcodec_receive_frame(dec, m_frame.get());
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return true;
        if (e < 0) {
            if (e == AVERROR_INVALIDDATA) continue;
            return fail(QStringLiteral("cannot decode the movie: %1").arg(avError(e)));
        }
        const bool ok = video ? takeVideo(m_frame.get()) : takeAudio(m_frame.get());
        av_frame_unref(m_frame.get());
        if (!ok) return false;
    }
}

// Reads and decodes until the current span is done or the movie ends; false
// when the run stops (the reason is queued).
bool MovieExporter::Impl::DecodingWorker::readPackets() {
    while (!(m_videoDone && m_audioDone)) {
        if (m_queue.stopped()) return false;
        if (m_impl.aborted()) return fail(QStringLiteral("cancelled"));
        const int e = av_read_frame(m_in, m_pkt.get());
        if (e < 0) {
            // The movie must end where it says it does: a cut one would give a shorter
            // movie under the look of a whole one.
            Result judged = m_impl.judgeSourceEnd(e, m_clock.reachedSeconds());
            if (judged.ok()) break;
            m_enc.sourceEnd = judged;
            return fail(judged.error);
        }
        m_clock.see(m_pkt.get());
        bool ok = true;
        if (m_pkt->stream_index == m_impl.videoIndex && !m_videoDone)
            ok = decode(m_enc.vdec.get(), m_pkt.get(), true);
        else if (m_enc.wantAudio && m_pkt->stream_index == m_impl.audioIndex && !m_audioDone)
            ok = decode(m_enc.adec.get(), m_pkt.get(), false);
        av_packet_unref(m_pkt.get());
        if (!ok) return false;
    }
    return true;
}

// Read, decode, scale, blend; encodes the sound too. Ends with the end item on the
// queue, or with the reason it stopped there.
void MovieExporter::Impl::DecodingWorker::run() {
    if (!m_spanMode) {
        if (!readPackets()) return;
        if (!decode(m_enc.vdec.get(), nullptr, true)) return;
    } else if (!renderSpans()) {
        return;
    }
    if (m_enc.wantAudio && !finishAudio()) return;
    m_queue.push(Item{});  // the end
}

bool MovieExporter::Impl::DecodingWorker::renderSpans() {
    if (m_enc.wantAudio) {
        m_audioPts = 0;
        m_aRate = m_enc.adec->sample_rate > 0 ? m_enc.adec->sample_rate : m_enc.aec->sample_rate;
    }
    for (size_t i = 0; i < m_impl.spans.size(); ++i)
        if (!renderSpan(i)) return false;
    return true;
}

bool MovieExporter::Impl::DecodingWorker::renderSpan(size_t i) {
    const auto& spans = m_impl.spans;
    const auto& spanOffsets = m_impl.spanOffsets;
    const bool wantAudio = m_enc.wantAudio;
    m_vStart = m_startInVideo + av_rescale_q(spans[i].first, m_spanTb, m_vtb);
    m_vEnd = m_startInVideo + av_rescale_q(spans[i].second, m_spanTb, m_vtb);
    m_vOffset = av_rescale_q(spanOffsets[i], m_spanTb, m_vtb);
    m_videoDone = false;
    m_audioDone = !wantAudio;
    m_spanShown = false;
    m_hasHeld = false;
    av_frame_unref(m_held.get());
    if (wantAudio) {
        m_aStart = av_rescale_q(spans[i].first, m_spanTb, AVRational{1, m_aRate});
        m_aEnd = av_rescale_q(spans[i].second, m_spanTb, AVRational{1, m_aRate});
        m_aOffset = av_rescale_q(spanOffsets[i], m_spanTb, AVRational{1, m_enc.aec->sample_rate});
        m_nextSample = m_aStart;
    }
    // Back to the key frame at or before the span; what lies before its
    // start is decoded and dropped.
    if (av_seek_frame(m_in, m_impl.videoIndex, m_vStart, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(m_in, m_impl.videoIndex, INT64_MIN, m_vStart, m_vStart, 0) < 0)
        return fail(QStringLiteral("cannot find a place in the movie"));
    avcodec_flush_buffers(m_enc.vdec.get());
    if (wantAudio) avcodec_flush_buffers(m_enc.adec.get());
    if (!readPackets()) return false;
    if (!(m_videoDone && m_audioDone)) {
        // The movie ended inside the span: what the decoders still hold is in it.
        if (!m_videoDone && !decode(m_enc.vdec.get(), nullptr, true)) return false;
        if (!m_audioDone && !decode(m_enc.adec.get(), nullptr, false)) return false;
    }
    if (!showHeld()) return false;
    if (wantAudio && !padAudioTo(av_rescale_q(spanOffsets[i + 1], m_spanTb, AVRational{1, m_enc.aec->sample_rate})))
        return false;
    return true;
}

bool MovieExporter::Impl::DecodingWorker::finishAudio() {
    if (!m_spanMode && !decode(m_enc.adec.get(), nullptr, false)) return false;
    // Whatever the resampler still holds (no input drains it), then the encoder's tail.
    if (m_audioPts >= 0) {
        if (!resample(nullptr, 0)) return false;
        if (!encodeAudio(true)) return false;
    }
    return true;
}

MovieExporter::Impl::EncodingLoop::EncodingLoop(Impl& impl, Encoding& enc)
    : m_impl(impl), m_enc(enc), m_packet(av_packet_alloc()) {}

bool MovieExporter::Impl::EncodingLoop::writePacket(AVPacket* p, AVRational tb, AVStream* st) {
    p->stream_index = st->index;
    av_packet_rescale_ts(p, tb, st->time_base);
    const int e = av_interleaved_write_frame(m_enc.out.ctx, p);
    if (e < 0) {
        m_error = QStringLiteral("cannot write the movie: %1").arg(avError(e));
        return false;
    }
    return true;
}

bool MovieExporter::Impl::EncodingLoop::drainVideo() {
    for (;;) {
        const int e = avcodec_receive_packet(m_enc.vec.get(), m_packet.get());
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return true;
        if (e < 0) {
            m_error = QStringLiteral("cannot encode the video: %1").arg(avError(e));
            return false;
        }
        if (!writePacket(m_packet.get(), m_enc.vec->time_base, m_enc.ovs)) return false;
    }
}

bool MovieExporter::Impl::EncodingLoop::flushVideo() {
    avcodec_send_frame(m_enc.vec.get(), nullptr);
    return drainVideo();
}

MovieExporter::Impl::EncodingLoop::End MovieExporter::Impl::EncodingLoop::run(ItemQueue& queue) {
    auto lastReport = std::chrono::steady_clock::now();
    for (;;) {
        Item item = queue.pop();
        if (item.kind == Item::Kind::End) return End::Done;
        if (item.kind == Item::Kind::Error) {
            m_error = item.error;
            return End::Failed;
        }
        if (item.kind == Item::Kind::Audio) {
            if (!writePacket(item.packet.get(), m_enc.aec->time_base, m_enc.oas)) return End::Failed;
            continue;
        }
        const int e = avcodec_send_frame(m_enc.vec.get(), item.frame.get());
        if (e < 0) {
            m_error = QStringLiteral("cannot encode the video: %1").arg(avError(e));
            return End::Failed;
        }
        if (!drainVideo()) return End::Failed;
        if (m_impl.aborted()) return End::Cancelled;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport > std::chrono::milliseconds(100)) {
            lastReport = now;
            if (!m_impl.reportProgress(m_impl.duration > 0 ? item.seconds / m_impl.duration : 0)) return End::Cancelled;
        }
    }
}
