#pragma once
// What a converted movie looks like: container, picture size, video and audio
// encoding. The preset table fills these in for each device; custom settings travel
// inside a job list as data (toData/fromData), which is the format the settings
// dialog of the main program writes and the conversion program reads.
#include "platform/Value.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

struct ExportSettings {
    QString container = QStringLiteral("mov");   // "mov", "mp4" or "m4v"
    // The picture is fitted into this box with its aspect kept (never enlarged);
    // 0 × 0 keeps the source size.
    int maxWidth = 0;
    int maxHeight = 0;
    QString videoCodec = QStringLiteral("h264");  // "h264", "mpeg4" or "mjpeg"
    QString profile;                               // H.264: "baseline", "main", "high"
    QString level;                                 // H.264: "1.3", "3.0", "3.1", "4.0", "4.1"
    int quality = 20;        // H.264: constant rate factor; MPEG-4 and Motion JPEG: quantiser
    int videoBitRate = 0;    // kbit/s; when set it replaces the quality
    int maxBitRate = 0;      // kbit/s cap of the rate control, 0 = none
    int bufferSize = 0;      // kbit, the decoder buffer the cap is measured over
    double maxFrameRate = 0; // frames per second; faster sources drop frames; 0 = keep
    bool cabac = true;       // H.264 entropy coding; some early players decode CAVLC only
    QString speed = QStringLiteral("fast");        // x264 speed preset
    QString audioCodec = QStringLiteral("aac");    // "aac", "pcm_s16le" or "" (no sound)
    int audioBitRate = 160;  // kbit/s (AAC)
    int audioChannels = 2;
    int sampleRate = 48000;
    bool fastStart = false;  // index at the front, so a web page can play while loading
    bool hardware = false;   // wants the hardware encoder

    // The picture size for a source of the given (display) size: fitted into the
    // box, even numbers, at least 2 × 2.
    QSize outputSize(QSize source) const;

    Value toValue() const;
    static std::optional<ExportSettings> fromValue(const Value& v);
    // The settings as property-list bytes; nothing when the bytes are not settings
    // or name a container or codec this program cannot write.
    QByteArray toData() const;
    static std::optional<ExportSettings> fromData(const QByteArray& data);

    bool operator==(const ExportSettings&) const = default;
};
