#pragma once
// A movie made of spans of one source movie, played one after the other: the edit
// movie of a trailer. FFmpeg cannot write a movie that only refers to another file's
// media, so the composition is kept as the list of spans itself; the player plays it
// through an mpv EDL and the exporter renders it span by span.
//
// Every time is in the source's time scale, so the composition's duration is the exact
// sum of the spans' lengths and a span's place in the composition is the exact sum of
// the lengths before it.
#include "platform/media/MediaTime.h"

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <vector>

struct CompositionSpan {
    int64_t start = 0;  // first time of the span in the source
    int64_t end = 0;    // end of the span in the source (not included)
    int64_t length() const { return end - start; }
    bool operator==(const CompositionSpan& o) const { return start == o.start && end == o.end; }
};

class MovieComposition {
public:
    MovieComposition() = default;
    // Spans that are empty or reversed are left out.
    MovieComposition(const QString& sourcePath, int32_t timeScale, const std::vector<CompositionSpan>& spans);

    QString sourcePath() const { return m_source; }
    int32_t timeScale() const { return m_scale; }
    const std::vector<CompositionSpan>& spans() const { return m_spans; }
    bool isEmpty() const { return m_spans.empty(); }

    // The sum of the spans' lengths.
    int64_t duration() const { return m_duration; }
    MediaTime durationTime() const { return MediaTime{m_duration, m_scale}; }
    // Where span `index` begins in the composition.
    int64_t spanOffset(size_t index) const;

    struct Position {
        int span = -1;       // -1 outside the composition
        int64_t source = 0;  // the source time shown there
    };
    // The span and source time of a composition time. The end of the composition maps
    // to the end of the last span.
    Position sourcePosition(int64_t editTime) const;
    // The composition time at which a source time is shown inside span `span`; -1 when
    // the time lies outside that span.
    int64_t editTime(int span, int64_t sourceTime) const;

    // The composition's frame times from the source's frame times (ascending, source
    // scale): the frames in each span's [start, end), shifted to where the span begins.
    // A span that starts between two frames begins with the first frame that begins in
    // it, as the player plays it, placed at the span's first instant; a span inside one
    // frame holds that frame.
    std::vector<int64_t> mappedFrameTimes(const std::vector<int64_t>& sourceFrameTimes) const;

    // The composition as an mpv EDL: "edl://" followed by one
    // "%<bytes>%<path>,<start>,<length>" entry per span, seconds with nine decimals.
    // The length-prefixed form keeps paths with commas, semicolons or line breaks whole.
    QString toMpvEdl() const;

private:
    QString m_source;
    int32_t m_scale = 600;
    std::vector<CompositionSpan> m_spans;
    std::vector<int64_t> m_offsets;
    int64_t m_duration = 0;
};
