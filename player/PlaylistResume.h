#pragma once
// Where a playlist stood when its player was last closed: "playlist.index" in the
// playlist's own folder, one line of UTF-8 without a line end, "<movie ID>::<time
// value>" (the time value a signed 64-bit decimal in the movie's own time scale).
// The file is replaced whole and atomically at each close and read back when the
// playlist is opened again.
#include <QString>

#include <cstdint>
#include <optional>

namespace PlaylistResume {

inline const QString kFileName = QStringLiteral("playlist.index");

struct Position {
    QString itemID;
    int64_t timeValue = 0;
};

// The text of a position ("ID::value").
QString format(const Position& position);
// The position a text names: a non-empty ID without "::", "::", and a whole decimal
// number that is not negative. Anything else (no "::", garbage, a negative or
// overflowing number, a stray line end) names none, so playback starts from the
// beginning.
std::optional<Position> parse(const QString& text);

// Reads the file in `folder` (small and bounded); nothing when it is missing,
// unreadable or names no position.
std::optional<Position> read(const QString& folder);
// Writes the file in `folder` whole and atomically; false (nothing changed) when the
// folder does not exist or the write failed.
bool write(const QString& folder, const Position& position);

}  // namespace PlaylistResume
