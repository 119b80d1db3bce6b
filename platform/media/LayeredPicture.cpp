/*
 * Checks for the "8BPS" signature, reads the picture size from the big-endian header, and decodes
 * the flattened picture with FFmpeg's PSD decoder into an RGBA QImage. decode() rejects input
 * whose header size is unreadable before any decoder is made, then sends the whole file as one
 * packet, drains the decoder for its single frame, and converts that frame's pixel format with
 * swscale at the same size.
 */
#include "platform/media/LayeredPicture.h"

#include "platform/media/MediaInternal.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstring>

namespace LayeredPicture {

namespace {
// Reads the four bytes at `at` as one unsigned big-endian number (bytes 00 00 01 00 give 256); the
// caller must make sure `at` + 4 is within `b`.
quint32 bigEndian32(const QByteArray& b, int at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}
}  // namespace

bool isLayeredPicture(const QByteArray& bytes) {
    return bytes.startsWith("8BPS");
}

QSize declaredSize(const QByteArray& bytes) {
    // "8BPS", version (2), reserved (6), channels (2), height (4), width (4).
    if (!isLayeredPicture(bytes) || bytes.size() < 22) return QSize();
    const quint32 height = bigEndian32(bytes, 14), width = bigEndian32(bytes, 18);
    // Values above 0x7fffffff would turn negative when cast to int below.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return QSize();
    return QSize(int(width), int(height));
}

QImage decode(const QByteArray& bytes) {
    using namespace MediaInternal;
    if (!initOnce()) return QImage();
    if (!declaredSize(bytes).isValid()) return QImage();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PSD);
    if (!codec) return QImage();
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context) return QImage();
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return QImage();
    // The decoder takes the whole file as one packet.
    PacketPtr packet(av_packet_alloc());
    if (!packet || av_new_packet(packet.get(), int(bytes.size())) < 0) return QImage();
    std::memcpy(packet->data, bytes.constData(), size_t(bytes.size()));
    FramePtr frame(av_frame_alloc());
    if (!frame || avcodec_send_packet(context.get(), packet.get()) < 0) return QImage();
    // The null packet starts draining, so the frame the decoder holds comes out at the receive
    // below.
    avcodec_send_packet(context.get(), nullptr);
    if (avcodec_receive_frame(context.get(), frame.get()) < 0) return QImage();
    const int w = frame->width, h = frame->height;
    if (w <= 0 || h <= 0) return QImage();
    // Same size in and out with point sampling: only the pixel format changes, with no resampling.
    SwsContext* sws = sws_getContext(w, h, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws) return QImage();
    // The scaler's SIMD paths may write past the end of a line: a buffer with room to
    // spare, copied out into an image of its own.
    const int stride = FFALIGN(w * 4, 64) + 64;
    QByteArray buffer(qsizetype(stride) * (h + 2) + 64, Qt::Uninitialized);
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(buffer.data()), nullptr, nullptr, nullptr};
    int dstStride[4] = {stride, 0, 0, 0};
    const int rows = sws_scale(sws, frame->data, frame->linesize, 0, h, dst, dstStride);
    sws_freeContext(sws);
    if (rows <= 0) return QImage();
    // copy() gives the image memory of its own, because `buffer` is freed on return.
    return QImage(reinterpret_cast<const uchar*>(buffer.constData()), w, h, stride, QImage::Format_RGBA8888).copy();
}

}  // namespace LayeredPicture
