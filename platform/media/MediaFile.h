#pragma once
// One movie file opened for reading its facts: duration, size, tracks, metadata and
// chapters. Frame images come from FrameGrabber, which opens the file on its own so
// that every thread decodes with its own decoder.
//
// Time scale rule (shared by both programs, because time values are stored): a movie's
// time scale is the time base of its first video stream that is not a cover picture,
// when that time base is 1/N with N fitting a positive 32-bit integer; in every other
// case (no video, a time base like 1001/30000, N too large) it is 600. Time 0 is the
// container's start time, the way the player counts time, so a frame's movie time is
// its presentation time minus the container's start (libmpv counts the same way with
// its default start-time rebasing, so player times map one to one).
#include "platform/media/MediaTime.h"

#include <QSizeF>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

struct MediaTrack {
    enum class Kind { Video, Audio, Subtitle, Other };
    Kind kind = Kind::Other;
    int streamIndex = -1;
    // The four-letter media type the way movies name it: "vide", "soun", "sbtl", "data".
    QString mediaType;
    // "H.264, 320 x 240", "AAC, Stereo (L R), 44.100 kHz", "Text Subtitle"... Empty for
    // tracks that have none (data, timecode, cover pictures). Composed from the stream's
    // codec and parameters only, so it is the same on every run.
    QString formatSummary;
};

struct MediaChapter {
    QString name;
    MediaTime start;
};

enum class MediaError { None, NotFound, IsFolder, Unreadable, Empty, NotAMovie };

class MediaFile {
public:
    // Opens and inspects the file; on failure answers nullptr and, when asked, a
    // sentence for the user in *message and the kind of failure in *error.
    static std::unique_ptr<MediaFile> open(const QString& path, QString* message = nullptr,
                                           MediaError* error = nullptr);
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    QString path() const;
    QString fileName() const;  // last path component
    QString containerName() const;  // FFmpeg's demuxer name ("mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm"...)

    int32_t timeScale() const;
    bool hasDuration() const;
    MediaTime duration() const;  // {0, timeScale()} when unknown
    bool hasVideo() const;
    bool hasAudio() const;
    // Display size of the picture: coded width times the pixel aspect ratio, coded
    // height. Empty without video.
    QSizeF naturalSize() const;
    int64_t dataSize() const;  // bytes of the file
    double nominalFrameRate() const;  // frames per second, 0 when unknown
    int videoStreamIndex() const;     // -1 without video

    const std::vector<MediaTrack>& tracks() const;
    // Every track's summary followed by one space, tracks without one left out.
    QString formatString() const;

    // The container's metadata for a four-character key ('name', 'arts', 'albm',
    // 'auth', 'cmmt', 'cprt', 'desc', 'dtor', 'genr', 'info', 'keyw', 'prod').
    // Nothing when absent, empty or not valid UTF-8; an unknown key answers nothing.
    std::optional<QString> metadata(const QString& key) const;
    // The container tag names a key is read from, first one first. Writers use the
    // first name so that a written movie reads back (MOV/MP4 muxers keep every key
    // only with movflags "use_metadata_tags").
    static QStringList tagNamesForKey(const QString& key);
    static QStringList metadataKeys();

    const std::vector<MediaChapter>& chapters() const;

    // Presentation times of every video frame in the movie's time scale, ascending.
    // An MP4 or QuickTime movie of evenly spaced frames is answered from its sample
    // table; anything else reads the whole video stream (no decoding), which takes a
    // while on long movies. `cancel` may stop it early (the answer is then empty).
    // Safe to call from any thread.
    std::vector<int64_t> videoFrameTimes(const std::atomic_bool* cancel = nullptr) const;

    struct Impl;

private:
    explicit MediaFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
