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

}  // namespace

double SourceEnd::statedSeconds(const AVFormatContext* in, const QString& path) {
    double stated = 0;
    // A length read from the header; MP4's is left out (a fragmented file's is often a
    // placeholder, see SourceEnd.h), and its sample tables speak for it through the frame
    // count below.
    if (in->duration != AV_NOPTS_VALUE && in->duration > 0 &&
        in->duration_estimation_method == AVFMT_DURATION_FROM_STREAM && !isMovFamily(in))
        stated = in->duration / double(AV_TIME_BASE);
    // The frames a stream's header counts (AVI's stream length, MP4's sample table).
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* st = in->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        if (st->nb_frames > 0 && st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
            stated = std::max(stated, double(st->nb_frames) / av_q2d(st->avg_frame_rate));
    }
    if (formatIs(in, "asf") || formatIs(in, "asf_o")) stated = std::max(stated, asfPlaySeconds(path));
    return stated;
}

bool SourceEnd::endsInsidePacket(const AVFormatContext* in, const QString& path) {
    if (!formatIs(in, "mpeg")) return false;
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
