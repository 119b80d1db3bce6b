#pragma once
// Whether a movie whose packets ran out was read whole: a copy or download that
// stopped part-way still opens and reads up to its cut, and only what the file says of
// itself (the length its header states, the size of its last packet) tells it from a
// shorter movie.
#include <QString>

#include <cstdint>

struct AVFormatContext;
struct AVPacket;

namespace SourceEnd {

// The length the file states, in seconds from the movie's start; 0 when it states none
// worth trusting (a length FFmpeg estimated, measured from the packets it found, or a
// fragmented MP4 header's, which is often a placeholder or a whole broadcast's).
double statedSeconds(const AVFormatContext* in, const QString& path);

// Whether an MPEG program stream's file ends inside its last pack, as a cut one does;
// false for other formats and whenever the end cannot be told apart.
bool endsInsidePacket(const AVFormatContext* in, const QString& path);

// Whether reading that reached `reachedSeconds` fell short of a stated length by more
// than a whole movie's rounding: a second, or a few frames of the slowest films.
bool fallsShort(double reachedSeconds, double statedSeconds);

// How far the packets read so far reach, in seconds from the movie's start.
class ReadClock {
public:
    explicit ReadClock(const AVFormatContext* in);
    // Before the packet's times are changed for the writer.
    void see(const AVPacket* packet);
    double reachedSeconds() const { return m_reached; }

private:
    const AVFormatContext* m_in;
    int64_t m_start;
    double m_reached = 0;
};

}  // namespace SourceEnd
