#pragma once
// Shared by the media sources only: FFmpeg ownership and the rules every part of the
// layer must apply the same way (which stream is "the video", the time scale, time 0).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include "platform/media/MediaFile.h"

#include <QString>

namespace MediaInternal {

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;

struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// Whether FFmpeg's libraries can be used (see platform/LazyLibraries.h): every way into
// FFmpeg asks first and fails as for an unreadable file when they cannot. The first time
// they can, quiets FFmpeg's console chatter about broken files once per process;
// failures are reported to the user by the callers instead.
[[nodiscard]] bool initOnce();
// av_packet_alloc() and av_frame_alloc(), or nullptr when FFmpeg cannot be used.
AVPacket* newPacket();
AVFrame* newFrame();

// Opens and probes the file; nullptr with a user-facing message on failure.
FormatPtr openFormat(const QString& path, bool findStreamInfo, QString* message, MediaError* error);

// The first video stream that is not a cover picture, or -1.
int pickVideoStream(const AVFormatContext* fmt);
// The movie's time scale (see MediaFile.h for the rule).
int32_t timeScaleFor(const AVFormatContext* fmt, int videoStream);
// Movie time 0 in AV_TIME_BASE units: the container's start time.
int64_t originOf(const AVFormatContext* fmt);
// Stream timestamp ↔ movie time in `scale`.
int64_t streamToMovie(int64_t ts, const AVStream* st, int64_t origin, int32_t scale);
int64_t movieToStream(int64_t value, int32_t scale, const AVStream* st, int64_t origin);
// The movie's length; for a header that claims far more than its packets hold, their
// span (which may read the last part of the file).
MediaTime durationOf(AVFormatContext* fmt, int32_t scale, bool* known);
// How far the picture is turned clockwise to be seen upright: 0, 90, 180 or 270, from
// the display matrix (or the older "rotate" tag) rounded to a quarter turn.
int rotationOf(const AVStream* st);
// The nearest quarter turn (0, 90, 180 or 270 degrees clockwise) to a display matrix's
// counter-clockwise angle.
int quarterTurnOf(double counterClockwise);
// The picture as seen: coded width times the pixel aspect ratio by coded height,
// width and height exchanged for a quarter turn.
QSizeF naturalSizeOf(const AVStream* st);

// A movie opened for reading its pictures: the format, its video stream and the
// movie's time rules. The frame readers keep one each.
struct VideoSource {
    QString error;
    FormatPtr fmt;
    int vs = -1;
    int32_t scale = 600;
    int64_t origin = 0;
    MediaTime duration;
};
// Fills `source` from the file; false with source->error set when the file cannot be
// opened or has no video (the facts read before that stay filled).
bool openVideoSource(const QString& path, VideoSource* source);

QString errorText(int averror);
// An opened video decoder for the stream, with `threads` frame and slice threads (0:
// one per core); nullptr with a sentence for the user in *message when it cannot be.
CodecPtr openVideoDecoder(const AVStream* st, int threads, QString* message);
}
