#include "platform/export/SourceEnd.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

bool formatIs(const AVFormatContext* in, const char* name) {
    return in->iformat && std::strcmp(in->iformat->name, name) == 0;
}

bool isMovFamily(const AVFormatContext* in) {
    return in->iformat && std::strncmp(in->iformat->name, "mov,", 4) == 0;
}

uint64_t le64(const char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | uint8_t(p[i]);
    return v;
}

// Windows Media files state their play time in the file properties of their header;
// FFmpeg drops it when the file is shorter than the header says, which is exactly the
// file that needs it. The header comes first and is small: its objects are walked
// within the first 256 KB.
double asfPlaySeconds(const QString& path) {
    static const char kHeader[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
    static const char kFileProperties[] = "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = file.read(256 * 1024);
    if (head.size() < 30 || std::memcmp(head.constData(), kHeader, 16) != 0) return 0;
    const qsizetype end = qsizetype(std::min<uint64_t>(le64(head.constData() + 16), uint64_t(head.size())));
    for (qsizetype at = 30; at + 24 <= end;) {
        const char* object = head.constData() + at;
        const uint64_t size = le64(object + 16);
        if (size < 24 || size > uint64_t(end - at)) return 0;
        if (std::memcmp(object, kFileProperties, 16) == 0) {
            if (size < 24 + 80) return 0;
            const char* body = object + 24;
            const uint64_t play = le64(body + 40);     // 100 ns units, preroll included
            const uint64_t preroll = le64(body + 56);  // milliseconds
            const uint32_t flags = uint32_t(le64(body + 64) & 0xffffffffu);
            if (flags & 1u) return 0;  // a broadcast states no length
            const double seconds = double(play) / 1e7 - double(preroll) / 1e3;
            return seconds > 0 ? seconds : 0;
        }
        at += qsizetype(size);
    }
    return 0;
}

// What the boxes of an MP4 or QuickTime file tell of its end. The top-level boxes are
// walked by their sizes, a few bytes read at each, without reading the media.
struct MovieBoxes {
    bool fragmented = false;  // the movie header announces fragments
    // The whole length a fragmented movie states: the furthest end its indexes of
    // fragments ('sidx') in front of the first fragment give (an index of the whole file
    // stands there; one of each fragment tells only that fragment's end), else its movie
    // extends header's ('mehd'); 0 without either.
    double statedSeconds = 0;
    // The file stops inside a box, or before the end of the bytes an index covers.
    bool stopsInside = false;
};

uint64_t bigEndian(const QByteArray& bytes, qsizetype at, int size) {
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | uint8_t(bytes.at(at + i));
    return v;
}

class BoxReader {
public:
    explicit BoxReader(const QString& path) : m_file(path) {
        // A few bytes at each box: unbuffered, a seek does not read ahead.
        if (m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) m_size = m_file.size();
    }
    qint64 size() const { return m_size; }
    QByteArray read(qint64 at, qint64 length) {
        if (at < 0 || at >= m_size || !m_file.seek(at)) return {};
        return m_file.read(std::min(length, m_size - at));
    }
    // The box at `at` (its type, where its body begins, where it ends), inside `end`;
    // false when there is none: no room for a header, or a size that cannot be.
    bool box(qint64 at, qint64 end, QByteArray* type, qint64* body, qint64* boxEnd, bool* pastEnd) {
        *pastEnd = false;
        const QByteArray h = read(at, 16);
        if (h.size() < 8) {
            *pastEnd = at < end;  // part of a header
            return false;
        }
        uint64_t size = bigEndian(h, 0, 4);
        qint64 header = 8;
        if (size == 1) {
            if (h.size() < 16) {
                *pastEnd = true;
                return false;
            }
            size = bigEndian(h, 8, 8);
            header = 16;
        } else if (size == 0) {
            size = uint64_t(end - at);  // up to the end
        }
        if (size < uint64_t(header)) return false;  // not a box: nothing more can be told
        *type = h.mid(4, 4);
        *body = at + header;
        if (size > uint64_t(end - at)) {
            *pastEnd = true;
            *boxEnd = end;
        } else {
            *boxEnd = at + qint64(size);
        }
        return true;
    }

private:
    QFile m_file;
    qint64 m_size = 0;
};

// The movie header's time scale, whether it announces fragments ('mvex'), and the length
// its movie extends header states in that scale (0 without one, or for a placeholder).
void readMovieHeader(BoxReader& reader, qint64 at, qint64 end, uint32_t* scale, bool* fragmented, uint64_t* length) {
    QByteArray type;
    qint64 body = 0, next = 0;
    bool pastEnd = false;
    while (at < end && reader.box(at, end, &type, &body, &next, &pastEnd) && !pastEnd) {
        if (type == "mvhd") {
            // Version and flags, two dates (32 or 64 bits each), then the time scale.
            const QByteArray b = reader.read(body, 24);
            const int offset = !b.isEmpty() && b.at(0) == 1 ? 20 : 12;
            if (b.size() >= offset + 4) *scale = uint32_t(bigEndian(b, offset, 4));
        } else if (type == "mvex") {
            *fragmented = true;
            QByteArray inner;
            qint64 innerBody = 0, innerNext = 0;
            for (qint64 i = body; i < next && reader.box(i, next, &inner, &innerBody, &innerNext, &pastEnd) && !pastEnd;
                 i = innerNext) {
                if (inner != "mehd") continue;
                const QByteArray b = reader.read(innerBody, 12);
                const int size = !b.isEmpty() && b.at(0) == 1 ? 8 : 4;
                if (b.size() < 4 + size) continue;
                const uint64_t value = bigEndian(b, 4, size);
                // An unknown length is written as all ones, or as 0.
                const bool unknown = value == (size == 8 ? ~uint64_t(0) : uint64_t(0xffffffffu));
                if (!unknown) *length = value;
            }
        }
        at = next;
    }
}

MovieBoxes readMovieBoxes(const QString& path) {
    MovieBoxes boxes;
    BoxReader reader(path);
    const qint64 end = reader.size();
    uint32_t scale = 0;
    uint64_t length = 0;
    double indexed = 0;
    bool inFragments = false;
    QByteArray type;
    qint64 body = 0, next = 0;
    bool pastEnd = false;
    // Enough for hours of one-second fragments with an index each.
    for (int count = 0, most = 200000; count < most && reader.box(next, end, &type, &body, &next, &pastEnd); ++count) {
        if (type == "moov" && !pastEnd) readMovieHeader(reader, body, next, &scale, &boxes.fragmented, &length);
        if (type == "moof") inFragments = true;
        if (type == "sidx" && !pastEnd) {
            // Version, flags, reference, time scale, earliest time and first offset (32 or
            // 64 bits each), two reserved bytes and the count; then 12 bytes a fragment:
            // its size in bytes (below the top bit) and its duration.
            const QByteArray b = reader.read(body, next - body);
            const int wide = !b.isEmpty() && b.at(0) == 1 ? 8 : 4;
            const qsizetype refs = 12 + 2 * wide + 4;
            if (b.size() < refs) continue;
            const uint64_t indexScale = bigEndian(b, 8, 4);
            uint64_t time = bigEndian(b, 12, wide);
            uint64_t covered = uint64_t(next) + bigEndian(b, 12 + wide, wide);
            const qsizetype references = qsizetype(bigEndian(b, refs - 2, 2));
            for (qsizetype i = 0; i < references && refs + 12 * (i + 1) <= b.size(); ++i) {
                covered += bigEndian(b, refs + 12 * i, 4) & 0x7fffffffu;
                time += bigEndian(b, refs + 12 * i + 4, 4);
            }
            if (covered > uint64_t(end)) boxes.stopsInside = true;
            if (indexScale > 0 && !inFragments) indexed = std::max(indexed, double(time) / double(indexScale));
        }
        if (pastEnd) boxes.stopsInside = true;
        if (pastEnd || next >= end) break;
    }
    if (indexed > 0) boxes.statedSeconds = indexed;
    else if (length > 0 && scale > 0) boxes.statedSeconds = double(length) / scale;
    return boxes;
}

// What an MP4 or QuickTime file that is not fragmented plays: from its start to the end
// of its longest stream, after the edit lists (FFmpeg's stream times and lengths, which
// its sample tables bound; what an edit list hides is not counted).
double presentedSeconds(const AVFormatContext* in) {
    const double start = in->start_time == AV_NOPTS_VALUE ? 0 : in->start_time / double(AV_TIME_BASE);
    double end = 0;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* st = in->streams[i];
        // A chapter track's samples are not read as packets.
        if ((st->disposition & AV_DISPOSITION_ATTACHED_PIC) || st->discard == AVDISCARD_ALL) continue;
        if (st->duration == AV_NOPTS_VALUE || st->duration <= 0) continue;
        const int64_t first = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        end = std::max(end, (first + st->duration) * av_q2d(st->time_base));
    }
    return std::max(0.0, end - start);
}

// The length the headers of a file of another kind state (see SourceEnd.h).
double headerSeconds(const AVFormatContext* in, const QString& path) {
    double stated = 0;
    // A length read from the header.
    if (in->duration != AV_NOPTS_VALUE && in->duration > 0 &&
        in->duration_estimation_method == AVFMT_DURATION_FROM_STREAM)
        stated = in->duration / double(AV_TIME_BASE);
    // The frames a stream's header counts (AVI's stream length).
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* st = in->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        if (st->nb_frames > 0 && st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
            stated = std::max(stated, double(st->nb_frames) / av_q2d(st->avg_frame_rate));
    }
    if (formatIs(in, "asf") || formatIs(in, "asf_o")) stated = std::max(stated, asfPlaySeconds(path));
    return stated;
}

// Whether an MPEG program stream's file ends inside its last pack.
bool endsInsideLastPack(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    const qint64 from = std::max<qint64>(0, size - 256 * 1024);
    if (!file.seek(from)) return false;
    const QByteArray tail = file.readAll();
    const auto byte = [&](qsizetype i) { return uint8_t(tail.at(i)); };
    // The last pack: its header, then packets that each state their length, up to the
    // end of the file when it is whole.
    qsizetype at = tail.lastIndexOf(QByteArray("\x00\x00\x01\xBA", 4));
    if (at < 0) return false;
    if (tail.size() - at < 5) return true;
    if ((byte(at + 4) & 0xC0) == 0x40) {  // MPEG-2
        if (tail.size() - at < 14) return true;
        at += 14 + (byte(at + 13) & 7);
    } else if ((byte(at + 4) & 0xF0) == 0x20) {  // MPEG-1
        at += 12;
    } else {
        return false;
    }
    while (at < tail.size()) {
        if (tail.size() - at < 4) return true;
        if (byte(at) != 0 || byte(at + 1) != 0 || byte(at + 2) != 1) return false;  // not a packet: cannot tell
        const uint8_t id = byte(at + 3);
        if (id == 0xB9) return false;  // the program's end code
        if (id < 0xBB) return false;
        if (tail.size() - at < 6) return true;
        at += 6 + ((qsizetype(byte(at + 4)) << 8) | byte(at + 5));
    }
    return at > tail.size();
}

}  // namespace

SourceEnd::Statement SourceEnd::whatItStates(const AVFormatContext* in, const QString& path) {
    if (isMovFamily(in)) {
        // The length it plays, which a trim without re-encoding makes shorter than the
        // media it keeps; a fragmented file's headers are trusted only where it shows its
        // cut. Its boxes are walked once for both answers.
        const MovieBoxes boxes = readMovieBoxes(path);
        if (!boxes.fragmented) return {presentedSeconds(in), false};
        if (!boxes.stopsInside) return {};
        return {boxes.statedSeconds, boxes.statedSeconds > 0};
    }
    return {headerSeconds(in, path), formatIs(in, "mpeg") && endsInsideLastPack(path)};
}

bool SourceEnd::fallsShort(double reachedSeconds, double statedSeconds) {
    return statedSeconds > 0 && statedSeconds - reachedSeconds > 1.0;
}

SourceEnd::ReadClock::ReadClock(const AVFormatContext* in)
    : m_in(in), m_start(in->start_time == AV_NOPTS_VALUE ? 0 : in->start_time) {}

void SourceEnd::ReadClock::see(const AVPacket* packet) {
    if (packet->stream_index < 0 || unsigned(packet->stream_index) >= m_in->nb_streams) return;
    const AVStream* st = m_in->streams[packet->stream_index];
    if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) return;
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (ts == AV_NOPTS_VALUE) return;
    const double end = (ts + std::max<int64_t>(0, packet->duration)) * av_q2d(st->time_base);
    m_reached = std::max(m_reached, end - m_start / double(AV_TIME_BASE));
}
