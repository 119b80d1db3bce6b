/*
 * Works out a movie's upright-turning filter and shown picture size, either by opening it with
 * FFmpeg (read) or by walking a few MP4/QuickTime header boxes straight from the file
 * (readQuickly). readQuickly checks for ftyp, finds moov, the optional mvhd and the one video
 * trak, combines the track and movie matrices, and takes the coded size from the first sample
 * description. It returns false on anything it cannot settle, and readFast then falls back to read
 * without stream probing. The box helpers share one QFile and only read inside the [pos, limit)
 * range they are given, so a search never leaves its parent box.
 */
#include "platform/player/MovieHeader.h"

#include "platform/media/MediaInternal.h"
#include "platform/MainThreadFiles.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cmath>
#include <cstdint>
#include <utility>

// Any other value, 0 included, gives an empty string, and then no rotation filter goes into the
// chain.
QString MovieHeader::rotationFilter(int degrees) {
    if (degrees == 90) return QStringLiteral("@mqrotate:lavfi-transpose=dir=clock");
    if (degrees == 180) return QStringLiteral("@mqrotate:lavfi=[hflip,vflip]");
    if (degrees == 270) return QStringLiteral("@mqrotate:lavfi-transpose=dir=cclock");
    return {};
}

HeaderFacts MovieHeader::read(const QString& path, bool readStreams) {
    MainThreadFiles::entering("MovieHeader::read", path);
    HeaderFacts facts;
    if (!MediaInternal::initOnce()) return facts;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0) return facts;
    int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    facts.rotationFilter = rotationFilter(index >= 0 ? MediaInternal::rotationOf(fmt->streams[index]) : 0);
    // Streams are probed only when asked and only when the header gave no width; the best video
    // stream is picked again because probing may change the choice.
    if (readStreams && index >= 0 && fmt->streams[index]->codecpar->width <= 0 &&
        avformat_find_stream_info(fmt, nullptr) >= 0)
        index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A cover picture stored as a video stream gives no size, so displaySize stays empty.
    if (index >= 0 && !(fmt->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        const AVStream* st = fmt->streams[index];
        int w = st->codecpar->width, h = st->codecpar->height;
        AVRational sar = st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio : st->codecpar->sample_aspect_ratio;
        if (sar.num > 0 && sar.den > 0) {
            // A side is only ever stretched, never shrunk: 720x576 with 16:15 gives 768x576, while
            // 8:9 gives 720x648.
            if (sar.num > sar.den) w = int(int64_t(w) * sar.num / sar.den);
            if (sar.den > sar.num) h = int(int64_t(h) * sar.den / sar.num);
        }
        const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
        if (matrix) {
            // Folding by 180 makes -90 and 270 both land on 90, so a quarter turn either way swaps
            // the sides, and 180 does not.
            const double angle = std::abs(std::fmod(av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix)), 180.0));
            if (angle > 45.0 && angle < 135.0) std::swap(w, h);
        }
        if (w > 0 && h > 0) facts.displaySize = QSize(w, h);
    }
    avformat_close_input(&fmt);
    return facts;
}

namespace {

struct Box {
    quint64 payload = 0;  // where its contents start
    quint64 end = 0;
    QByteArray type;
};

// The box at `pos` inside [pos, limit); false when no whole box is there.
bool boxAt(QFile& f, quint64 pos, quint64 limit, Box& box) {
    // A box needs at least its 8-byte head inside the limit.
    if (pos + 8 > limit || !f.seek(qint64(pos))) return false;
    const QByteArray head = f.read(8);
    if (head.size() != 8) return false;
    quint64 size = qFromBigEndian<quint32>(head.constData());
    quint64 headSize = 8;
    // Size 1 means a 64-bit size follows the type, making the head 16 bytes.
    if (size == 1) {
        const QByteArray large = f.read(8);
        if (large.size() != 8) return false;
        size = qFromBigEndian<quint64>(large.constData());
        headSize = 16;
    } else if (size == 0) {
        size = limit - pos;  // to the end
    }
    // A size smaller than its own head, or running past the limit, is refused; a box at 100 with
    // size 0 and limit 500 ends at 500.
    if (size < headSize || size > limit - pos) return false;
    box = {pos + headSize, pos + size, head.mid(4, 4)};
    return true;
}

// The first box of `type` among those in [from, to).
bool child(QFile& f, quint64 from, quint64 to, const char* type, Box& out) {
    Box b;
    // The count cap ends the scan even when boxes keep parsing, for example inside a corrupt file.
    for (int n = 0; n < 4096 && boxAt(f, from, to, b); ++n) {
        if (b.type == type) {
            out = b;
            return true;
        }
        from = b.end;
    }
    return false;
}

QByteArray bytesAt(QFile& f, quint64 pos, qint64 length) {
    if (!f.seek(qint64(pos))) return {};
    QByteArray bytes = f.read(length);
    // A short read gives an empty array, which every caller treats as failure.
    return bytes.size() == length ? bytes : QByteArray();
}

// A 3x3 matrix of a movie or track header (columns 16.16, 16.16 and 2.30).
bool matrixAt(QFile& f, quint64 pos, int32_t m[9]) {
    const QByteArray bytes = bytesAt(f, pos, 36);
    if (bytes.isEmpty()) return false;
    for (int i = 0; i < 9; ++i) m[i] = qFromBigEndian<qint32>(bytes.constData() + 4 * i);
    return true;
}

}  // namespace

bool MovieHeader::readQuickly(const QString& path, HeaderFacts& facts) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const quint64 fileSize = quint64(f.size());
    Box ftyp, moov, mvhd;
    if (!boxAt(f, 0, fileSize, ftyp) || ftyp.type != "ftyp" || !child(f, 0, fileSize, "moov", moov)) return false;
    // The movie's matrix applies after the track's (identity without one).
    int32_t movie[9] = {1 << 16, 0, 0, 0, 1 << 16, 0, 0, 0, 1 << 30};
    if (child(f, moov.payload, moov.end, "mvhd", mvhd)) {
        const QByteArray version = bytesAt(f, mvhd.payload, 1);
        // Version 1 of mvhd has 64-bit times, which pushes the matrix from 36 to 48 bytes into the
        // payload.
        if (version.isEmpty() || !matrixAt(f, mvhd.payload + (version[0] == 1 ? 48 : 36), movie)) return false;
    }
    int pictureTracks = 0;
    int32_t track[9] = {};
    quint32 trackW = 0, trackH = 0;
    Box trak, stsd;
    for (quint64 pos = moov.payload; child(f, pos, moov.end, "trak", trak); pos = trak.end) {
        Box mdia, hdlr, tkhd, minf, stbl;
        if (!child(f, trak.payload, trak.end, "mdia", mdia) || !child(f, mdia.payload, mdia.end, "hdlr", hdlr)) continue;
        // The handler type sits after version, flags and a 4-byte field; only picture tracks go
        // on.
        if (bytesAt(f, hdlr.payload + 8, 4) != "vide") continue;
        // Which of several FFmpeg takes is its own choice.
        if (++pictureTracks > 1) return false;
        if (!child(f, trak.payload, trak.end, "tkhd", tkhd) || !child(f, mdia.payload, mdia.end, "minf", minf) ||
            !child(f, minf.payload, minf.end, "stbl", stbl) || !child(f, stbl.payload, stbl.end, "stsd", stsd))
            return false;
        const QByteArray version = bytesAt(f, tkhd.payload, 1);
        if (version.isEmpty()) return false;
        // Version 1 of tkhd has 64-bit times, so the matrix is at 52 instead of 40; width and
        // height in 16.16 follow it at +36.
        const quint64 at = tkhd.payload + (version[0] == 1 ? 52 : 40);
        const QByteArray size = bytesAt(f, at + 36, 8);
        if (size.isEmpty() || !matrixAt(f, at, track)) return false;
        // The shift drops the fraction, keeping whole pixels.
        trackW = qFromBigEndian<quint32>(size.constData()) >> 16;
        trackH = qFromBigEndian<quint32>(size.constData() + 4) >> 16;
    }
    if (pictureTracks != 1) return false;
    // The first sample description: the coded picture size, and square pixels.
    Box entry, pasp;
    // The first 8 bytes of stsd are version, flags and entry count.
    if (!boxAt(f, stsd.payload + 8, stsd.end, entry)) return false;
    const QByteArray dims = bytesAt(f, entry.payload + 24, 4);
    if (dims.isEmpty()) return false;
    const int w = qFromBigEndian<quint16>(dims.constData()), h = qFromBigEndian<quint16>(dims.constData() + 2);
    if (w <= 0 || h <= 0) return false;
    // The pixel-shape box is looked for after the sample entry's 78 fixed bytes.
    if (child(f, entry.payload + 78, entry.end, "pasp", pasp)) {
        const QByteArray spacing = bytesAt(f, pasp.payload, 8);
        if (spacing.isEmpty()) return false;
        const quint32 across = qFromBigEndian<quint32>(spacing.constData()), down = qFromBigEndian<quint32>(spacing.constData() + 4);
        // A shape of 0 is no shape to FFmpeg.
        if (across && down && across != down) return false;
    }
    // A track size other than the pictures' stretches them; FFmpeg works out that shape.
    if ((trackW || trackH) && (int(trackW) != w || int(trackH) != h)) return false;
    // The track's matrix times the movie's, as FFmpeg combines them.
    int32_t m[9] = {};
    const int shift[3] = {16, 16, 30};
    bool identity = true;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            int64_t v = 0;
            // Shifting by the fraction bits of track column e leaves each sum in the fixed-point
            // format of column j, so m has the layout of either input.
            for (int e = 0; e < 3; ++e) v += (int64_t(track[i * 3 + e]) * movie[e * 3 + j]) >> shift[e];
            m[i * 3 + j] = int32_t(v);
            // An identity matrix holds 1.0 as 1<<16 in the first two diagonal places and as 1<<30
            // in the last.
            identity = identity && v == (i == j ? (i == 2 ? 1 << 30 : 1 << 16) : 0);
        }
    const double counterClockwise = identity ? 0.0 : av_display_rotation_get(m);
    // A matrix that yields no finite angle is left to FFmpeg.
    if (!std::isfinite(counterClockwise)) return false;
    // Facts are written only here, after every check, so a false return leaves the caller's facts
    // as they were.
    facts = HeaderFacts();
    facts.rotationFilter = rotationFilter(MediaInternal::quarterTurnOf(counterClockwise));
    facts.displaySize = QSize(w, h);
    const double angle = std::abs(std::fmod(counterClockwise, 180.0));
    if (angle > 45.0 && angle < 135.0) facts.displaySize.transpose();
    return true;
}

HeaderFacts MovieHeader::readFast(const QString& path) {
    MainThreadFiles::entering("MovieHeader::readFast", path);
    HeaderFacts facts;
    // The fallback does not probe streams, so it does not decode.
    return readQuickly(path, facts) ? facts : read(path, false);
}
