#pragma once
// What the core needs to know of a movie before it loads it:
// - the filter that turns its pictures upright by the rotation metadata (display
//   matrix), empty when it has none. The core's software renderer cannot turn pictures
//   itself (it fails an assertion on a rotated movie), so the core is told to leave
//   rotation alone and this filter does it;
// - the size the core will show its pictures at: the coded size stretched by the pixel
//   aspect ratio, turned by the rotation. Empty when the header does not say.
#include <QSize>
#include <QString>

struct HeaderFacts {
    QString rotationFilter;
    QSize displaySize;
    bool operator==(const HeaderFacts& o) const { return rotationFilter == o.rotationFilter && displaySize == o.displaySize; }
};

namespace MovieHeader {
// One read of the file's header with FFmpeg. For an MP4 or QuickTime file that reads
// every track's sample table (hundreds of thousands of entries in a movie of an hour).
// With `readStreams` the streams are read until the size is known when the header does
// not give it (which decodes).
HeaderFacts read(const QString& path, bool readStreams);
// The same facts for an MP4 or QuickTime file from its few header boxes (file type,
// movie and track headers, the picture track's first sample description), without its
// sample tables. False when the file is of another kind or anything in its header
// leaves room for doubt (several picture tracks, a pixel shape, a track size other
// than the pictures'): read() then decides.
bool readQuickly(const QString& path, HeaderFacts& facts);
// readQuickly(), else read().
HeaderFacts readFast(const QString& path);
// The filter for a clockwise turn of 0, 90, 180 or 270 degrees.
QString rotationFilter(int degrees);
}
