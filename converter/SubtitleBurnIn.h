#pragma once
#include "platform/Value.h"
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
class MovieExporter;
struct BurnInRequest {
    Value subtitles;       // the job's list: dicts with "content", "startTimeValue", "endTimeValue"
    double margin = 0;
    double fontSize = 0;
    Value attributes;      // the job's text attribute dictionary, as stored in the job list
    QSize movieSize;       // natural size
    int32_t timeScale = 600;
    int64_t durationValue = 0;  // whole movie, in timeScale units
    QString jobPath;
};
// Draws every subtitle with the display view's burn-in rules and lays each image over the
// exporter's frames for exactly its time span (exporter settings must be set first). Posts
// ZTREEL_CONVERTING "0", ZTREEL_RENDERSUBTITLE (job path, then percentages) through `post`.
// `cancelRequested` is asked before each image (it deals with the cancel marker and posts
// ZTREEL_CANCELCONVERT itself); answers false when it said yes, true otherwise.
bool addSubtitleTrack(MovieExporter& exporter, const BurnInRequest& request,
                      const std::function<void(const QString& name, const QString& object)>& post,
                      const std::function<bool()>& cancelRequested);
