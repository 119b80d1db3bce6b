#include "platform/media/MediaFile.h"

#include "platform/media/MediaInternal.h"

#include "platform/LazyLibraries.h"
#include "platform/MainThreadFiles.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
}

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace MediaInternal {
bool isMovieDemuxer(const AVInputFormat* f);  // MediaFormats.cpp
}

using namespace MediaInternal;

// ---------------------------------------------------------------------------
// Shared rules

bool MediaInternal::initOnce() {
    if (!LazyLibraries::ready(LazyLibraries::Set::FFmpeg)) return false;
    static std::once_flag once;
    std::call_once(once, [] {
        // Broken and foreign files are routine for an importer; each failure reaches
        // the user through our own message, not as console noise. Leave a level a
        // program chose on purpose alone.
        if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_FATAL);
    });
    return true;
}

AVPacket* MediaInternal::newPacket() { return initOnce() ? av_packet_alloc() : nullptr; }
AVFrame* MediaInternal::newFrame() { return initOnce() ? av_frame_alloc() : nullptr; }

QString MediaInternal::errorText(int averror) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(averror, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

MediaInternal::CodecPtr MediaInternal::openVideoDecoder(const AVStream* st, int threads, QString* message) {
    const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder) {
        *message = QStringLiteral("The movie's video format cannot be decoded.");
        return nullptr;
    }
    CodecPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), st->codecpar) < 0) {
        *message = QStringLiteral("The movie's video could not be prepared for decoding.");
        return nullptr;
    }
    codec->pkt_timebase = st->time_base;
    codec->thread_count = std::max(0, threads);
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    const int rc = avcodec_open2(codec.get(), decoder, nullptr);
    if (rc < 0) {
        *message = QStringLiteral("The movie's video could not be decoded (%1).").arg(errorText(rc));
        return nullptr;
    }
    return codec;
}

bool MediaInternal::openVideoSource(const QString& path, VideoSource* source) {
    source->fmt = openFormat(path, true, &source->error, nullptr);
    if (!source->fmt) return false;
    source->vs = pickVideoStream(source->fmt.get());
    source->scale = timeScaleFor(source->fmt.get(), source->vs);
    source->origin = originOf(source->fmt.get());
    source->duration = durationOf(source->fmt.get(), source->scale, nullptr);
    if (source->vs < 0) {
        source->error = QStringLiteral("The movie has no video.");
        return false;
    }
    return true;
}

FormatPtr MediaInternal::openFormat(const QString& path, bool findStreamInfo, QString* message, MediaError* error) {
    auto fail = [&](MediaError e, const QString& text) {
        if (message) *message = text;
        if (error) *error = e;
        return FormatPtr();
    };
    if (!initOnce()) return fail(MediaError::Unreadable, LazyLibraries::failure(LazyLibraries::Set::FFmpeg));
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (path.isEmpty() || !info.exists())
        return fail(MediaError::NotFound, QStringLiteral("The file \u201c%1\u201d does not exist.").arg(name));
    if (info.isDir())
        return fail(MediaError::IsFolder, QStringLiteral("\u201c%1\u201d is a folder, not a movie file.").arg(name));
    // A pipe, socket or device named like a movie would block the reader (a pipe waits
    // for a writer that never comes) or never end: only plain files are read.
    if (!info.isFile())
        return fail(MediaError::Unreadable, QStringLiteral("\u201c%1\u201d is not a plain file.").arg(name));
    {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            return fail(MediaError::Unreadable, QStringLiteral("The file \u201c%1\u201d could not be read: %2.")
                                                    .arg(name, probe.errorString()));
    }
    if (info.size() == 0)
        return fail(MediaError::Empty, QStringLiteral("The file \u201c%1\u201d is empty.").arg(name));

    AVFormatContext* raw = nullptr;
    const QByteArray encoded = QFile::encodeName(path);
    // Only the file itself: a movie must not make us open other files or network
    // addresses it names (playlists, references, nested protocols).
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    int rc = avformat_open_input(&raw, encoded.constData(), nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0)
        return fail(MediaError::NotAMovie, QStringLiteral("\u201c%1\u201d is not a movie file that can be read (%2).")
                                               .arg(name, errorText(rc)));
    FormatPtr fmt(raw);
    if (!isMovieDemuxer(fmt->iformat))
        return fail(MediaError::NotAMovie, QStringLiteral("\u201c%1\u201d is not a movie file.").arg(name));
    if (findStreamInfo) {
        rc = avformat_find_stream_info(fmt.get(), nullptr);
        if (rc < 0)
            return fail(MediaError::NotAMovie, QStringLiteral("\u201c%1\u201d is damaged or not a movie file (%2).")
                                                   .arg(name, errorText(rc)));
    }
    if (fmt->nb_streams == 0)
        return fail(MediaError::NotAMovie, QStringLiteral("\u201c%1\u201d holds no video or sound.").arg(name));
    if (error) *error = MediaError::None;
    return fmt;
}

int MediaInternal::pickVideoStream(const AVFormatContext* fmt) {
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

int32_t MediaInternal::timeScaleFor(const AVFormatContext* fmt, int videoStream) {
    // A fixed rule, not a guess from frame rates: times stored under one scale must
    // mean the same instant every time the movie is opened, in either program.
    constexpr int32_t fallback = 600;
    if (videoStream < 0) return fallback;
    const AVRational tb = fmt->streams[videoStream]->time_base;
    if (tb.num == 1 && tb.den > 0 && tb.den <= INT32_MAX) return tb.den;
    return fallback;
}

int64_t MediaInternal::originOf(const AVFormatContext* fmt) {
    return fmt->start_time == AV_NOPTS_VALUE ? 0 : fmt->start_time;
}

int64_t MediaInternal::streamToMovie(int64_t ts, const AVStream* st, int64_t origin, int32_t scale) {
    const int64_t originInStream = av_rescale_q(origin, AV_TIME_BASE_Q, st->time_base);
    return av_rescale_q_rnd(ts - originInStream, st->time_base, AVRational{1, scale},
                            AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t MediaInternal::movieToStream(int64_t value, int32_t scale, const AVStream* st, int64_t origin) {
    const int64_t originInStream = av_rescale_q(origin, AV_TIME_BASE_Q, st->time_base);
    return av_rescale_q_rnd(value, AVRational{1, scale}, st->time_base,
                            AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX)) + originInStream;
}

namespace {

// Where the last packet the demuxer's index knows ends, in AV_TIME_BASE units, and the
// stream it belongs to.
int64_t indexedEnd(const AVFormatContext* fmt, int* stream) {
    int64_t end = AV_NOPTS_VALUE;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        AVStream* st = fmt->streams[i];
        const int n = avformat_index_get_entries_count(st);
        if (n <= 0 || (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        const AVIndexEntry* last = avformat_index_get_entry(st, n - 1);
        int64_t length = n > 1 ? last->timestamp - avformat_index_get_entry(st, n - 2)->timestamp : 0;
        length = std::max<int64_t>(0, length);
        const int64_t e = av_rescale_q(last->timestamp + length, st->time_base, AV_TIME_BASE_Q);
        if (end == AV_NOPTS_VALUE || e > end) {
            end = e;
            *stream = int(i);
        }
    }
    return end;
}

// Reads from the last packet the index knows to the end of the file: where the last
// packet of any stream ends, in AV_TIME_BASE units.
int64_t readEnd(AVFormatContext* fmt, int stream) {
    AVStream* st = fmt->streams[stream];
    const int n = avformat_index_get_entries_count(st);
    if (n <= 0 || av_seek_frame(fmt, stream, avformat_index_get_entry(st, n - 1)->timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        return AV_NOPTS_VALUE;
    int64_t end = AV_NOPTS_VALUE;
    PacketPtr pkt(av_packet_alloc());
    while (pkt && av_read_frame(fmt, pkt.get()) >= 0) {
        const AVStream* ps = fmt->streams[pkt->stream_index];
        const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        if (ts != AV_NOPTS_VALUE && !(ps->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            const int64_t e = av_rescale_q(ts + std::max<int64_t>(0, pkt->duration), ps->time_base, AV_TIME_BASE_Q);
            if (end == AV_NOPTS_VALUE || e > end) end = e;
        }
        av_packet_unref(pkt.get());
    }
    return end;
}

}  // namespace

MediaTime MediaInternal::durationOf(AVFormatContext* fmt, int32_t scale, bool* known) {
    if (fmt->duration == AV_NOPTS_VALUE || fmt->duration <= 0) {
        if (known) *known = false;
        return MediaTime{0, scale};
    }
    int64_t duration = fmt->duration;
    // Fragmented MP4 from cameras and streams may carry a length in its header that is
    // a placeholder (all ones) or the whole broadcast's: when the header reaches far
    // beyond the packets, the packets' span is the movie's length. The MP4 demuxer
    // indexes every packet it has seen, so only the last fragments need reading.
    int stream = -1;
    const int64_t indexed = std::strncmp(fmt->iformat->name, "mov,", 4) == 0 ? indexedEnd(fmt, &stream) : AV_NOPTS_VALUE;
    if (indexed != AV_NOPTS_VALUE) {
        const int64_t span = indexed - originOf(fmt);
        if (span > 0 && duration - span > std::max<int64_t>(2 * AV_TIME_BASE, span / 2)) {
            const int64_t end = readEnd(fmt, stream);
            if (end != AV_NOPTS_VALUE && end - originOf(fmt) > 0 && end - originOf(fmt) < duration)
                duration = end - originOf(fmt);
        }
    }
    if (known) *known = true;
    return MediaTime{av_rescale_q_rnd(duration, AV_TIME_BASE_Q, AVRational{1, scale}, AV_ROUND_NEAR_INF), scale};
}

int MediaInternal::rotationOf(const AVStream* st) {
    double counterClockwise = 0.0;
    if (const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
        counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    } else if (const AVDictionaryEntry* tag = av_dict_get(st->metadata, "rotate", nullptr, 0)) {
        // The tag counts clockwise.
        char* end = nullptr;
        const double clockwise = std::strtod(tag->value, &end);
        if (end != tag->value) counterClockwise = -clockwise;
    }
    return quarterTurnOf(counterClockwise);
}

int MediaInternal::quarterTurnOf(double counterClockwise) {
    if (!std::isfinite(counterClockwise)) return 0;
    // Phones write quarter turns; anything else is drawn at the nearest one, as players do.
    const long quarters = std::lround(-counterClockwise / 90.0);
    return int(((quarters % 4) + 4) % 4) * 90;
}

QSizeF MediaInternal::naturalSizeOf(const AVStream* st) {
    const AVCodecParameters* p = st->codecpar;
    if (p->width <= 0 || p->height <= 0) return QSizeF();
    AVRational sar = st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio : p->sample_aspect_ratio;
    double w = p->width;
    // Real pixels are at most a few times wider than high; a damaged header's ratio
    // of thousands would make pictures no memory can hold, so such pixels count square.
    if (sar.num > 0 && sar.den > 0 && av_cmp_q(sar, AVRational{16, 1}) <= 0 && av_cmp_q(sar, AVRational{1, 16}) >= 0)
        w = w * sar.num / sar.den;
    const int rotation = rotationOf(st);
    if (rotation == 90 || rotation == 270) return QSizeF(p->height, w);
    return QSizeF(w, p->height);
}

// ---------------------------------------------------------------------------
// Format summaries

namespace {

// The names people know codecs by; FFmpeg's long name for the rest.
QString codecDisplayName(AVCodecID id) {
    switch (id) {
    case AV_CODEC_ID_H264: return QStringLiteral("H.264");
    case AV_CODEC_ID_HEVC: return QStringLiteral("HEVC");
    case AV_CODEC_ID_MPEG4: return QStringLiteral("MPEG-4 Video");
    case AV_CODEC_ID_MPEG1VIDEO: return QStringLiteral("MPEG-1 Video");
    case AV_CODEC_ID_MPEG2VIDEO: return QStringLiteral("MPEG-2 Video");
    case AV_CODEC_ID_MJPEG: return QStringLiteral("Photo - JPEG");
    case AV_CODEC_ID_PNG: return QStringLiteral("PNG");
    case AV_CODEC_ID_PRORES: return QStringLiteral("Apple ProRes");
    case AV_CODEC_ID_DVVIDEO: return QStringLiteral("DV");
    case AV_CODEC_ID_WMV1: return QStringLiteral("Windows Media Video 7");
    case AV_CODEC_ID_WMV2: return QStringLiteral("Windows Media Video 8");
    case AV_CODEC_ID_WMV3: return QStringLiteral("Windows Media Video 9");
    case AV_CODEC_ID_VC1: return QStringLiteral("VC-1");
    case AV_CODEC_ID_VP8: return QStringLiteral("VP8");
    case AV_CODEC_ID_VP9: return QStringLiteral("VP9");
    case AV_CODEC_ID_AV1: return QStringLiteral("AV1");
    case AV_CODEC_ID_THEORA: return QStringLiteral("Theora");
    case AV_CODEC_ID_H263: return QStringLiteral("H.263");
    case AV_CODEC_ID_FLV1: return QStringLiteral("Sorenson H.263");
    case AV_CODEC_ID_SVQ3: return QStringLiteral("Sorenson Video 3");
    case AV_CODEC_ID_AAC: return QStringLiteral("AAC");
    case AV_CODEC_ID_MP3: return QStringLiteral("MPEG Layer 3");
    case AV_CODEC_ID_MP2: return QStringLiteral("MPEG Layer 2");
    case AV_CODEC_ID_AC3: return QStringLiteral("AC3");
    case AV_CODEC_ID_EAC3: return QStringLiteral("Enhanced AC3");
    case AV_CODEC_ID_DTS: return QStringLiteral("DTS");
    case AV_CODEC_ID_ALAC: return QStringLiteral("Apple Lossless");
    case AV_CODEC_ID_FLAC: return QStringLiteral("FLAC");
    case AV_CODEC_ID_OPUS: return QStringLiteral("Opus");
    case AV_CODEC_ID_VORBIS: return QStringLiteral("Vorbis");
    case AV_CODEC_ID_WMAV1: return QStringLiteral("Windows Media Audio 1");
    case AV_CODEC_ID_WMAV2: return QStringLiteral("Windows Media Audio 2");
    case AV_CODEC_ID_WMAPRO: return QStringLiteral("Windows Media Audio 9 Professional");
    default: break;
    }
    if (const AVCodecDescriptor* d = avcodec_descriptor_get(id)) {
        if (d->long_name) return QString::fromUtf8(d->long_name);
        return QString::fromUtf8(d->name);
    }
    return QStringLiteral("Unknown");
}

bool isPcm(AVCodecID id) { return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT; }

QString channelText(const AVChannelLayout& layout) {
    if (layout.nb_channels == 1) return QStringLiteral("Mono");
    if (layout.nb_channels == 2) return QStringLiteral("Stereo (L R)");
    char buf[128] = {0};
    if (av_channel_layout_describe(&layout, buf, sizeof buf) > 0 && layout.order != AV_CHANNEL_ORDER_UNSPEC)
        return QString::fromUtf8(buf);
    return QStringLiteral("%1 channels").arg(layout.nb_channels);
}

MediaTrack describe(const AVStream* st) {
    MediaTrack t;
    t.streamIndex = st->index;
    const AVCodecParameters* p = st->codecpar;
    switch (p->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) {
            // A cover picture is not a track of the movie's picture.
            t.kind = MediaTrack::Kind::Other;
            t.mediaType = QStringLiteral("data");
            break;
        }
        t.kind = MediaTrack::Kind::Video;
        t.mediaType = QStringLiteral("vide");
        t.formatSummary = codecDisplayName(p->codec_id);
        if (p->width > 0 && p->height > 0)
            t.formatSummary += QStringLiteral(", %1 x %2").arg(p->width).arg(p->height);
        break;
    case AVMEDIA_TYPE_AUDIO: {
        t.kind = MediaTrack::Kind::Audio;
        t.mediaType = QStringLiteral("soun");
        t.formatSummary = isPcm(p->codec_id) ? QStringLiteral("Linear PCM") : codecDisplayName(p->codec_id);
        if (p->ch_layout.nb_channels > 0) t.formatSummary += QStringLiteral(", ") + channelText(p->ch_layout);
        if (p->sample_rate > 0)
            // "44.1 kHz", "48 kHz": no trailing zeros (the dot of "44.100" reads as a thousands separator).
            t.formatSummary += QStringLiteral(", %1 kHz").arg(QString::number(p->sample_rate / 1000.0, 'g', 6));
        break;
    }
    case AVMEDIA_TYPE_SUBTITLE:
        t.kind = MediaTrack::Kind::Subtitle;
        t.mediaType = QStringLiteral("sbtl");
        switch (p->codec_id) {
        case AV_CODEC_ID_ASS:
        case AV_CODEC_ID_SSA: t.formatSummary = QStringLiteral("SSA Text Subtitle"); break;
        case AV_CODEC_ID_MOV_TEXT:
        case AV_CODEC_ID_SUBRIP:
        case AV_CODEC_ID_TEXT:
        case AV_CODEC_ID_WEBVTT: t.formatSummary = QStringLiteral("Text Subtitle"); break;
        default: t.formatSummary = codecDisplayName(p->codec_id);
        }
        break;
    default:
        // Data, timecode and attachment streams have nothing to show.
        t.kind = MediaTrack::Kind::Other;
        t.mediaType = QStringLiteral("data");
        break;
    }
    return t;
}

struct KeyTags {
    const char* key;
    const char* tags[3];
};
// The plain tag comes first: it is what the MOV/MP4 and Matroska muxers write and
// what every demuxer maps its own atoms to; the QuickTime metadata names follow for
// movies that carry the keys in that form.
constexpr KeyTags kKeyTags[] = {
    {"name", {"title", "com.apple.quicktime.title", "com.apple.quicktime.displayname"}},
    {"arts", {"artist", "com.apple.quicktime.artist", nullptr}},
    {"albm", {"album", "com.apple.quicktime.album", nullptr}},
    {"auth", {"author", "com.apple.quicktime.author", nullptr}},
    {"cmmt", {"comment", "com.apple.quicktime.comment", nullptr}},
    {"cprt", {"copyright", "com.apple.quicktime.copyright", nullptr}},
    {"desc", {"description", "com.apple.quicktime.description", nullptr}},
    {"dtor", {"director", "com.apple.quicktime.director", nullptr}},
    {"genr", {"genre", "com.apple.quicktime.genre", nullptr}},
    {"info", {"information", "com.apple.quicktime.information", nullptr}},
    {"keyw", {"keywords", "com.apple.quicktime.keywords", nullptr}},
    {"prod", {"producer", "com.apple.quicktime.producer", nullptr}},
};

const KeyTags* findKey(const QString& key) {
    for (const KeyTags& k : kKeyTags)
        if (key == QLatin1String(k.key)) return &k;
    return nullptr;
}

std::optional<QString> validUtf8(const char* text) {
    if (!text || !*text) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString s = decoder(QByteArrayView(text));
    if (decoder.hasError() || s.isEmpty()) return std::nullopt;
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// MediaFile

struct MediaFile::Impl {
    QString path;
    FormatPtr fmt;
    int videoStream = -1;
    int32_t scale = 600;
    int64_t origin = 0;
    bool durationKnown = false;
    MediaTime duration;
    int64_t dataSize = 0;
    std::vector<MediaTrack> tracks;
    std::vector<MediaChapter> chapters;
};

MediaFile::MediaFile(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
MediaFile::~MediaFile() = default;

std::unique_ptr<MediaFile> MediaFile::open(const QString& path, QString* message, MediaError* error) {
    MainThreadFiles::entering("MediaFile::open", path);
    FormatPtr fmt = openFormat(path, true, message, error);
    if (!fmt) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->videoStream = pickVideoStream(fmt.get());
    impl->scale = timeScaleFor(fmt.get(), impl->videoStream);
    impl->origin = originOf(fmt.get());
    impl->duration = durationOf(fmt.get(), impl->scale, &impl->durationKnown);
    impl->dataSize = fmt->pb ? avio_size(fmt->pb) : -1;
    if (impl->dataSize < 0) impl->dataSize = QFileInfo(path).size();
    for (unsigned i = 0; i < fmt->nb_streams; ++i) impl->tracks.push_back(describe(fmt->streams[i]));
    for (unsigned i = 0; i < fmt->nb_chapters; ++i) {
        const AVChapter* ch = fmt->chapters[i];
        MediaChapter c;
        if (const AVDictionaryEntry* e = av_dict_get(ch->metadata, "title", nullptr, 0))
            c.name = validUtf8(e->value).value_or(QString());
        const int64_t start = av_rescale_q(ch->start, ch->time_base, AV_TIME_BASE_Q) - impl->origin;
        c.start = MediaTime{std::max<int64_t>(0, av_rescale_q_rnd(start, AV_TIME_BASE_Q, AVRational{1, impl->scale},
                                                                   AV_ROUND_NEAR_INF)),
                            impl->scale};
        impl->chapters.push_back(c);
    }
    std::stable_sort(impl->chapters.begin(), impl->chapters.end(),
                     [](const MediaChapter& a, const MediaChapter& b) { return a.start.value < b.start.value; });
    impl->fmt = std::move(fmt);
    return std::unique_ptr<MediaFile>(new MediaFile(std::move(impl)));
}

QString MediaFile::path() const { return d->path; }
QString MediaFile::fileName() const { return QFileInfo(d->path).fileName(); }
QString MediaFile::containerName() const { return QString::fromUtf8(d->fmt->iformat->name); }
int32_t MediaFile::timeScale() const { return d->scale; }
bool MediaFile::hasDuration() const { return d->durationKnown; }
MediaTime MediaFile::duration() const { return d->duration; }
bool MediaFile::hasVideo() const { return d->videoStream >= 0; }
bool MediaFile::hasAudio() const {
    return std::any_of(d->tracks.begin(), d->tracks.end(),
                       [](const MediaTrack& t) { return t.kind == MediaTrack::Kind::Audio; });
}
QSizeF MediaFile::naturalSize() const {
    return d->videoStream < 0 ? QSizeF() : naturalSizeOf(d->fmt->streams[d->videoStream]);
}
int64_t MediaFile::dataSize() const { return d->dataSize; }
int MediaFile::videoStreamIndex() const { return d->videoStream; }

double MediaFile::nominalFrameRate() const {
    if (d->videoStream < 0) return 0.0;
    const AVStream* st = d->fmt->streams[d->videoStream];
    AVRational r = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
    return r.num > 0 && r.den > 0 ? av_q2d(r) : 0.0;
}

const std::vector<MediaTrack>& MediaFile::tracks() const { return d->tracks; }

QString MediaFile::formatString() const {
    QString s;
    for (const MediaTrack& t : d->tracks)
        if (!t.formatSummary.isEmpty()) s += t.formatSummary + QLatin1Char(' ');
    return s;
}

std::optional<QString> MediaFile::metadata(const QString& key) const {
    const KeyTags* k = findKey(key);
    if (!k) return std::nullopt;
    for (const char* tag : k->tags) {
        if (!tag) break;
        // Case-insensitive, so Matroska's upper-case TITLE and MP4's title both match.
        if (const AVDictionaryEntry* e = av_dict_get(d->fmt->metadata, tag, nullptr, 0)) {
            if (auto v = validUtf8(e->value)) return v;
        }
    }
    return std::nullopt;
}

QStringList MediaFile::tagNamesForKey(const QString& key) {
    QStringList names;
    if (const KeyTags* k = findKey(key))
        for (const char* tag : k->tags)
            if (tag) names << QString::fromLatin1(tag);
    return names;
}

QStringList MediaFile::metadataKeys() {
    QStringList keys;
    for (const KeyTags& k : kKeyTags) keys << QString::fromLatin1(k.key);
    return keys;
}

const std::vector<MediaChapter>& MediaFile::chapters() const { return d->chapters; }

namespace {
// The frame times of an MP4 or QuickTime picture track from its sample table, which
// opening the file has read already, instead of reading every packet of the file
// (seconds for a movie of an hour). The table gives each frame's decoding time; the
// presentation times are those shifted by the reorder delay when the frames are
// evenly spaced, which the first packets read confirm. False (and `times` of no use)
// whenever anything is less plain: the packets are read then.
enum class TableTimes { Read, NotUsable, NotUsableAfterReading };
TableTimes frameTimesFromSampleTable(AVFormatContext* fmt, int vs, int64_t origin, int32_t scale, std::vector<int64_t>& times) {
    constexpr TableTimes no = TableTimes::NotUsable;
    const char* demuxer = fmt->iformat ? fmt->iformat->name : "";
    AVStream* st = fmt->streams[vs];
    const int count = avformat_index_get_entries_count(st);
    // Every sample in the table (a fragmented file's table grows as it is read).
    if (!std::strstr(demuxer, "mov") || count < 2 || st->nb_frames != count) return no;
    std::vector<int64_t> dts;
    dts.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(st, i);
        if (!e) return no;
        if (e->flags & AVINDEX_DISCARD_FRAME) continue;
        dts.push_back(e->timestamp);
    }
    if (dts.size() < 2) return no;
    const int64_t step = dts[1] - dts[0];
    if (step <= 0) return no;
    for (size_t i = 1; i < dts.size(); ++i)
        if (dts[i] - dts[i - 1] != step) return no;
    // The first packets' presentation times give the delay; they must then be exactly
    // the first of the shifted times.
    const size_t probe = std::min<size_t>(dts.size(), 120);
    std::vector<int64_t> first;
    PacketPtr pkt(av_packet_alloc());
    while (first.size() < probe && av_read_frame(fmt, pkt.get()) >= 0) {
        if (pkt->stream_index == vs && !(pkt->flags & AV_PKT_FLAG_DISCARD)) {
            if (pkt->pts == AV_NOPTS_VALUE) return TableTimes::NotUsableAfterReading;
            first.push_back(pkt->pts);
        }
        av_packet_unref(pkt.get());
    }
    if (first.size() < probe) return TableTimes::NotUsableAfterReading;
    std::sort(first.begin(), first.end());
    const int64_t shift = first.front() - dts.front();
    // Frames near the end of the packets read may still be missing pictures shown
    // before them; half of them is far past any reorder depth.
    for (size_t i = 0; i < probe / 2; ++i)
        if (first[i] != dts[i] + shift) return TableTimes::NotUsableAfterReading;
    times.clear();
    times.reserve(dts.size());
    for (int64_t t : dts) times.push_back(MediaInternal::streamToMovie(t + shift, st, origin, scale));
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return TableTimes::Read;
}
}  // namespace

std::vector<int64_t> MediaFile::videoFrameTimes(const std::atomic_bool* cancel) const {
    std::vector<int64_t> times;
    if (d->videoStream < 0) return times;
    // A second demuxer keeps this callable from any thread while the movie is in use.
    FormatPtr fmt = openFormat(d->path, true, nullptr, nullptr);
    if (!fmt || int(fmt->nb_streams) <= d->videoStream) return times;
    const int vs = d->videoStream;
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        fmt->streams[i]->discard = int(i) == vs ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream* st = fmt->streams[vs];
    if (cancel && cancel->load(std::memory_order_relaxed)) return {};
    // The sample table first: an MP4 or QuickTime movie's frames without reading it.
    switch (frameTimesFromSampleTable(fmt.get(), vs, d->origin, d->scale, times)) {
    case TableTimes::Read: return times;
    case TableTimes::NotUsable: break;
    case TableTimes::NotUsableAfterReading:
        // From the start again, on a demuxer of its own.
        fmt = openFormat(d->path, true, nullptr, nullptr);
        if (!fmt || int(fmt->nb_streams) <= vs) return {};
        for (unsigned i = 0; i < fmt->nb_streams; ++i)
            fmt->streams[i]->discard = int(i) == vs ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        st = fmt->streams[vs];
        break;
    }
    times.clear();
    PacketPtr pkt(av_packet_alloc());
    while (av_read_frame(fmt.get(), pkt.get()) >= 0) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return {};
        if (pkt->stream_index == vs && !(pkt->flags & AV_PKT_FLAG_DISCARD)) {
            const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            if (ts != AV_NOPTS_VALUE) times.push_back(streamToMovie(ts, st, d->origin, d->scale));
        }
        av_packet_unref(pkt.get());
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}
