#pragma once
// A picture laid over video frames before they are encoded (burnt-in subtitles).
// The picture arrives as an image with straight alpha; only its visible part is
// kept, converted once to the frames' YUV with its own alpha and stored packed, so
// that a long list of subtitles costs little memory and each frame only blends the
// band the picture covers.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>

struct AVFrame;

class FrameOverlay {
public:
    struct Planes {
        QRect box;          // in frame pixels, even position and size
        QByteArray y, a;    // box.width() × box.height()
        QByteArray u, v, ca;  // half width × half height; ca = chroma alpha
        bool isEmpty() const { return box.isEmpty(); }
    };

    FrameOverlay() = default;
    // `image` covers the whole picture (any size: it is scaled to `frameSize`).
    // bt709 picks the colour matrix, fullRange the 0–255 levels of Motion JPEG.
    FrameOverlay(const QImage& image, QSize frameSize, bool bt709, bool fullRange);

    bool isEmpty() const { return m_box.isEmpty(); }
    QRect box() const { return m_box; }
    Planes unpack() const;

    // Blends into a planar 4:2:0 frame of the size given at construction.
    static void blend(const Planes& p, AVFrame* frame);

private:
    QRect m_box;
    QByteArray m_packed;
};
