#pragma once
// What one job list asks of the conversion program, read from the list alone (no
// file or movie is touched), so that everything a damaged or crafted list can say is
// judged in one place: numbers are held to the ranges drawing can take, texts to
// the lengths the editor allows.
#include "platform/export/ExportSettings.h"
#include "platform/media/MovieComposition.h"
#include "platform/Value.h"

#include <QString>

struct ConversionJob {
    // Far beyond any movie's picture, yet small enough for integer geometry.
    static constexpr float kMaxMargin = 10000.0f;
    static constexpr float kMaxFontSize = 1000.0f;

    QString error;  // the error code when the list cannot be used, else empty
    ExportSettings settings;
    QString source;          // the movie, "~" expanded
    float marginValue = 0;   // 0 to kMaxMargin; 0 when missing or not a number
    float fontSize = 0;      // 0 to kMaxFontSize; 0 when missing or not a number
    Value fontAttributes;    // as stored; null when absent
    Value subtitles;         // the list; null when the job has none
    Value meta;              // a dictionary or null
    Value chapters;          // an array or null
    // A trailer job: the spans of the source to convert, one after the other, in the
    // job's time scale. Empty for a whole-movie job.
    MovieComposition edit;

    static ConversionJob read(const Value& job);
};

// A number from a job list held to [0, max]: NaN and negatives are 0 (nothing to
// draw), infinity is `max`.
float clampedJobNumber(const Value& v, float max);
