#pragma once
// Converts one movie with the FFmpeg libraries: decode → scale → burn in overlays →
// encode → mux, with chapters and metadata written by the muxer in the same pass.
// Decoding and encoding run on two threads with a short queue between them, the
// decoders with frame threads and the scaler with slice threads.
//
// The exporter writes exactly the file it is given; on a failure or a cancel it
// removes that file again, so nothing half-written is left behind.
#include "platform/export/ExportSettings.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class MovieComposition;

class MovieExporter {
public:
    enum class Status { Ok, Failed, Cancelled };
    // How far the source was read: whole, or it stopped before its end. A source that
    // ended before the length it states (a copy or download that stopped part-way), or
    // that could not be read on, fails the run: the movie it would give is shorter.
    enum class SourceRead { Whole, EndedEarly, Unreadable };
    struct Result {
        Status status = Status::Failed;
        QString error;
        SourceRead source = SourceRead::Whole;
        double reachedSeconds = 0;  // how far the source was read, when it was not whole
        double statedSeconds = 0;   // the length it states; 0 when it states none
        bool ok() const { return status == Status::Ok; }
    };
    struct Chapter {
        QString title;
        int64_t start = 0;   // time value ...
        int32_t scale = 600; // ... in this many units per second
    };

    MovieExporter();
    ~MovieExporter();
    MovieExporter(const MovieExporter&) = delete;
    MovieExporter& operator=(const MovieExporter&) = delete;

    // Opens the source. False (with a reason) for a file that is not a movie, cannot
    // be read, or has no video.
    bool open(const QString& path, QString* error = nullptr);
    // Opens the composition's source; the export then renders only its spans, one
    // after the other on one continuous time line (sound trimmed to the sample).
    // False, as above, and for an empty composition.
    bool open(const MovieComposition& composition, QString* error = nullptr);
    QSize naturalSize() const;  // the picture as shown: pixel aspect applied
    double durationSeconds() const;  // of the composition when one is open
    // FFmpeg's own messages: errors only.
    static void setQuietLogging();

    void setSettings(const ExportSettings& settings);
    const ExportSettings& settings() const;
    QSize outputSize() const;  // of the current settings

    // A picture over the interval [start, end) in seconds from the movie's start.
    // The image covers the whole picture; set the settings first.
    void addOverlay(double start, double end, const QImage& image);
    size_t overlayCount() const;

    // Metadata entries in the order given; the muxer stores them as QuickTime
    // metadata keys ("com.apple.quicktime.…").
    void setMetadata(std::vector<std::pair<QByteArray, QString>> entries);
    void setChapters(std::vector<Chapter> chapters);

    // Called on the exporting thread with the fraction done (0…1); answer false to
    // cancel. The first call is made with 0 before any frame is written.
    void setProgressHandler(std::function<bool(double)> handler);
    // Called once after the last frame, before the file is finished and closed.
    void setEndPhaseHandler(std::function<void()> handler);
    // Checked between frames; setting it (from any thread) cancels the run.
    void setAbortFlag(const std::atomic_bool* flag);

    // Encodes the movie with the settings into `path`.
    Result exportTo(const QString& path);
    // Rewrites the movie into a self-contained QuickTime file at `path`: streams the
    // container can hold are copied, the others are encoded; subtitle and
    // attachment streams are left out. Chapters and metadata as set.
    Result rewriteTo(const QString& path);

    // The hardware encoder is not part of this platform.
    static bool hardwareEncoderAvailable() { return false; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
