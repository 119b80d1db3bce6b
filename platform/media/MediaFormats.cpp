#include "platform/media/MediaFormats.h"

#include "platform/media/MediaInternal.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <set>

namespace MediaInternal {
bool isMovieDemuxer(const AVInputFormat* f);
}

namespace {

bool nameIs(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (std::strcmp(name, n) == 0) return true;
    return false;
}

// Demuxers that FFmpeg would happily use on a file but that never hold a movie:
// subtitles, text art, still images, metadata, and the playlist/script formats that
// would make FFmpeg open other files or addresses named inside the file.
bool isRefusedDemuxer(const char* name) {
    const size_t len = std::strlen(name);
    if (len > 5 && std::strcmp(name + len - 5, "_pipe") == 0) return true;
    return nameIs(name, {"image2", "image2pipe", "alias_pix", "gif", "ico", "tty", "bin", "adf", "idf", "xbin",
                         "aqtitle", "ass", "jacosub", "lrc", "microdvd", "mpl2", "mpsub", "pjs", "realtext",
                         "sami", "scc", "srt", "stl", "subviewer", "subviewer1", "sup", "vobsub", "vplayer",
                         "webvtt", "mcc", "tedcaptions", "ffmetadata", "concat", "hls", "dash", "sdp", "rtsp",
                         "rtp", "data", "libopenmpt", "rawvideo", "v210", "v210x", "bitpacked"});
}

// A demuxer holds movies when a muxer of the same name writes video by default (a
// cover picture, as in MP3 or FLAC, does not count). FFmpeg gives no media kinds for
// demuxers; its muxers' defaults are the closest statement of what a format carries.
const AVOutputFormat* videoMuxerFor(const char* demuxerName) {
    const QList<QByteArray> names = QByteArray(demuxerName).split(',');
    for (const QByteArray& n : names) {
        const AVOutputFormat* m = av_guess_format(n.constData(), nullptr, nullptr);
        if (m && std::strcmp(m->name, n.constData()) == 0 && m->video_codec != AV_CODEC_ID_NONE &&
            m->video_codec != AV_CODEC_ID_PNG)
            return m;
    }
    return nullptr;
}

void addExtensions(std::set<QString>& out, const char* list) {
    if (!list) return;
    for (const QByteArray& e : QByteArray(list).split(','))
        if (!e.trimmed().isEmpty()) out.insert(QString::fromLatin1(e.trimmed()).toLower());
}

QByteArray headOf(const QString& path, int size) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(size);
}

}  // namespace

bool MediaInternal::isMovieDemuxer(const AVInputFormat* f) { return f && !isRefusedDemuxer(f->name); }

QStringList MediaFormats::importableExtensions() {
    static const QStringList list = [] {
        std::set<QString> exts;
        if (!MediaInternal::initOnce()) return QStringList();
        void* it = nullptr;
        while (const AVInputFormat* f = av_demuxer_iterate(&it)) {
            if (isRefusedDemuxer(f->name) || (f->flags & AVFMT_NOFILE)) continue;
            const AVOutputFormat* muxer = videoMuxerFor(f->name);
            if (!muxer) continue;
            // Demuxers that recognise files by content alone name no extensions;
            // their muxer's are the ones such files carry.
            addExtensions(exts, f->extensions ? f->extensions : muxer->extensions);
        }
        return QStringList(exts.begin(), exts.end());
    }();
    return list;
}

bool MediaFormats::canOpen(const QString& path) {
    return MediaInternal::openFormat(path, false, nullptr, nullptr) != nullptr;
}

QString MediaFormats::typeCodeOfFile(const QString& path) {
    if (!MediaInternal::initOnce()) return {};
    QFileInfo info(path);
    if (!info.isFile() || info.size() == 0) return {};
    QByteArray head = headOf(path, 4096);
    if (head.isEmpty()) return {};
    const int size = int(head.size());
    head.append(QByteArray(AVPROBE_PADDING_SIZE, '\0'));
    AVProbeData pd{};
    pd.filename = "";  // content only: the point is to recognise files without an extension
    pd.buf = reinterpret_cast<unsigned char*>(head.data());
    pd.buf_size = size;
    int score = 0;
    const AVInputFormat* f = av_probe_input_format3(&pd, 1, &score);
    if (!f || score < AVPROBE_SCORE_MAX / 2) return {};
    const char* n = f->name;
    if (std::strncmp(n, "mov,", 4) == 0) {
        // The ftyp brand tells the flavours of the ISO family apart.
        if (size >= 12 && head.mid(4, 4) == "ftyp") {
            const QByteArray brand = head.mid(8, 4);
            if (brand.startsWith("M4V")) return QStringLiteral("'M4V '");
            if (brand.startsWith("3g")) return QStringLiteral("'3gpp'");
        }
        return QStringLiteral("'MooV'");
    }
    if (nameIs(n, {"flv", "live_flv"})) return QStringLiteral("'MFLV'");
    if (nameIs(n, {"avi"})) return QStringLiteral("'VfW '");
    if (nameIs(n, {"flic"})) return QStringLiteral("'FLC '");
    return {};
}

bool MediaFormats::hasDemuxer(const char* name) { return av_find_input_format(name) != nullptr; }
bool MediaFormats::hasDecoder(const char* name) { return avcodec_find_decoder_by_name(name) != nullptr; }

namespace {
// Decoders are asked for by codec, not by name: a build may name its decoder of a
// codec differently.
bool decodes(std::initializer_list<AVCodecID> codecs) {
    for (const AVCodecID id : codecs)
        if (!avcodec_find_decoder(id)) return false;
    return true;
}
}  // namespace

bool MediaFormats::canReadMatroska() { return hasDemuxer("matroska") && decodes({AV_CODEC_ID_H264, AV_CODEC_ID_AC3}); }
bool MediaFormats::canReadWindowsMedia() {
    return hasDemuxer("asf") && decodes({AV_CODEC_ID_WMV1, AV_CODEC_ID_WMV2, AV_CODEC_ID_WMV3, AV_CODEC_ID_WMAV2});
}
bool MediaFormats::canReadMpeg4Part2() { return hasDemuxer("avi") && decodes({AV_CODEC_ID_MPEG4}); }
