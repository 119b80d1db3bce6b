#pragma once
// Frame images of one movie. Each FrameGrabber owns its own demuxer and decoder (with
// FFmpeg's frame threads), so give every thread its own grabber; one grabber must not
// be used from two threads at once.
#include "platform/media/MediaTime.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

class PictureBuffers;

class FrameGrabber {
public:
    enum class Mode {
        Exact,    // the frame on screen at the time: back to the key frame, decode forward
        KeyFrame  // the key frame nearest the time: fast, for thumbnails
    };

    // decoderThreads 0 lets FFmpeg choose (one per core); drawingThreads share the
    // scaling of each picture (for a grabber whose pictures someone waits for).
    explicit FrameGrabber(const QString& path, int decoderThreads = 0, int drawingThreads = 1);
    ~FrameGrabber();
    FrameGrabber(const FrameGrabber&) = delete;
    FrameGrabber& operator=(const FrameGrabber&) = delete;

    bool isValid() const;
    QString errorString() const;
    int32_t timeScale() const;  // the same rule as MediaFile::timeScale()
    MediaTime duration() const;
    QSizeF naturalSize() const;

    // The frame at `time` in the movie's time scale (other scales are converted),
    // drawn at the natural size, or fitted into `box` keeping its proportions when
    // `box` is valid. A null image when the movie has no decodable video. Times
    // before the first frame give the first frame, times past the end the last one.
    QImage imageAt(const MediaTime& time, Mode mode = Mode::Exact, const QSize& box = QSize());
    // The movie's first frame, the one imageAt(0) answers, sooner: when the stream
    // begins with a key frame that shows before every frame decoded after it, that
    // picture alone is decoded and taken out at once, without waiting for the frames
    // the decoder holds back to reorder. Otherwise (or when that picture does not come
    // out whole) the same as imageAt(0). The grabber can be used on afterwards.
    QImage firstImage(const QSize& box = QSize());
    // Movie time of the frame the last imageAt or firstImage answered.
    MediaTime lastImageTime() const;

    // A stretch of the movie frame after frame, for a caller that keeps what it walks:
    // startRun() goes back to the key frame before `time`, so that the frame imageAt()
    // answers for `time` is among the frames that follow; nextFrame() decodes the next
    // frame in display order and answers its movie time (false at the end or when
    // nothing decodes); runImage() draws that frame as imageAt() would. imageAt()
    // ends a run. With `decodeFrom` (of a scale above 0), frames that show before it and
    // that no other frame is decoded from are left out (decoding them costs time).
    bool startRun(const MediaTime& time, const MediaTime& decodeFrom = MediaTime{0, 0});
    bool nextFrame(MediaTime* time);
    QImage runImage(const QSize& box = QSize());
    // The run's current frame, held to be drawn later (by this grabber): it keeps the
    // decoder's picture, about as many bytes as heldBytes() says, until the last copy
    // of it is dropped. Null when the run has no frame.
    struct HeldFrame;
    std::shared_ptr<HeldFrame> holdRunFrame();
    QImage heldImage(const HeldFrame& frame, const QSize& box = QSize());
    static qint64 heldBytes(const HeldFrame& frame);

    // Pictures are drawn into buffers of `buffers` from now on (which take them back
    // when the pictures go), rather than into fresh memory each.
    void setPictureBuffers(std::shared_ptr<PictureBuffers> buffers);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
