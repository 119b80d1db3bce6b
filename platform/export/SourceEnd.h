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

// What a file says of itself that tells a whole movie from a cut one.
struct Statement {
    // The length it states, in seconds from the movie's start; 0 when it states none
    // worth trusting (a length FFmpeg estimated, measured from the packets it found). An
    // MP4 or QuickTime movie states the length it plays, after its edit lists: a trim
    // without re-encoding keeps media before its start that the movie never shows. A
    // fragmented one's headers are often a placeholder or a whole broadcast's: only the
    // length its fragment index or movie extends header states counts, and only when
    // the file shows its cut (it stops inside a box or short of the bytes its index
    // covers).
    double seconds = 0;
    // Whether the file ends inside its last packet, as a cut one does: an MPEG program
    // stream inside its last pack, a fragmented MP4 that states its length inside a box
    // or short of its index. False for other files and whenever the end cannot be told
    // apart: a pack, or a fragment that no index goes beyond, ending where the file ends.
    bool endsInside = false;
};
Statement whatItStates(const AVFormatContext* in, const QString& path);

// Whether reading that reached `reachedSeconds` fell short of a stated length by more
// than a whole movie's rounding: a second, or a few frames of the slowest films.
bool fallsShort(double reachedSeconds, double statedSeconds);

// How far the packets read so far reach, in seconds from the movie's start, as the movie
// plays: what an edit list hides lies before the start (its times are negative).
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
