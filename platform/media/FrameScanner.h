#pragma once
// Small grey pictures of a movie at ascending times, for comparing frames quickly:
// the scanner decodes forward and seeks only when the next time lies far ahead (or
// behind), so a walk through the whole movie decodes each frame about once. Each
// picture is reduced straight from the decoded frame to the asked size in full-range
// grey (black 0, white 255). One scanner per thread.
#include "platform/media/MediaTime.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class FrameScanner {
public:
    // `size` is the grey picture's size; `seekAhead` the distance (in seconds) beyond
    // which the scanner seeks instead of decoding its way there; `decoderThreads` 0 lets
    // the decoder use every core (give 1 when several scanners share the work).
    explicit FrameScanner(const QString& path, const QSize& size = QSize(64, 48), double seekAhead = 5.0,
                          int decoderThreads = 0);
    ~FrameScanner();
    FrameScanner(const FrameScanner&) = delete;
    FrameScanner& operator=(const FrameScanner&) = delete;

    bool isValid() const;
    QString errorString() const;
    int32_t timeScale() const;
    MediaTime duration() const;

    // The grey picture of the frame on screen at `time` (the last frame starting at or
    // before it; the first frame for earlier times), width x height bytes, rows without
    // padding. Empty when there is no such frame.
    QByteArray greyAt(const MediaTime& time);
    // The picture greyAt last answered for, in colour, drawn at `size` (upright). Null
    // before the first picture.
    QImage currentImage(const QSize& size);
    // Where decoding starts when the scanner seeks to `time`: the key frame at or
    // before it (the time itself when the movie cannot tell). The scanner seeks again
    // for the next picture.
    MediaTime keyFrameAtOrBefore(const MediaTime& time);
    // How many times the scanner sought (tests and benchmarks).
    int seekCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
