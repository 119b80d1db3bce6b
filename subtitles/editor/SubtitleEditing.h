#pragma once
// The rules of the subtitle editor, apart from its window: the frame arithmetic of a
// movie, the time codes, the text limit, and each editing operation as a change of a
// store as it stands on disk. The window runs the operations through the store's
// serial writer (SubtitleStore::submit), which hands each one the store read just
// before, and writes what it answers.
//
// Every operation refuses rather than destroys: an entry is never stored under a key
// that another entry already holds, and an operation whose entry is gone from the
// store writes nothing.
#include "subtitles/SubtitleStore.h"
#include "platform/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace SubtitleEditing {

// ---- Frames and time codes --------------------------------------------------------

// A movie's frame arithmetic: frames of `fps` per second, time values of `timeScale`
// units per second. A frame starts at the first time value that truncates to it
// (with the same small margin the movie view's time codes use, so a frame's own
// start never reads as the frame before it at rates such as 29.97).
struct FrameClock {
    double fps = 0.0;
    int32_t timeScale = 0;

    bool isValid() const;
    // The frame a time value falls in (0 without a valid clock or for values <= 0).
    int64_t frameAt(int64_t timeValue) const;
    // The first time value of a frame (0 for frames <= 0).
    int64_t timeAt(int64_t frame) const;
    // The first time value of the frame after / before the one `timeValue` falls in
    // (the frame's own start when stepping back from inside it).
    int64_t nextFrameTime(int64_t timeValue) const;
    int64_t previousFrameTime(int64_t timeValue) const;
    // Units per frame, as a real (0 without a valid clock).
    double frameDuration() const;
};

// The time code of a time value, "hh:mm:ss" with ":ff" appended when asked: the movie
// view's own formatter, so the editor and the player always agree. Whole days are
// folded into the hours (a 25-hour time reads 25:00:00), and a time scale of 0 reads
// as zero.
QString timeCode(int64_t timeValue, const FrameClock& clock, bool withFrame);

// ---- Text ---------------------------------------------------------------------------

inline constexpr int kMaxTextLength = 2048;
// A saved text is kept whole up to 2048 characters; a longer one is cut to its first
// 2047, never inside a character (a surrogate pair is dropped whole).
QString limitedText(const QString& text);

// ---- Entries -------------------------------------------------------------------------

// A mark of the edit pane: set or not, a frame and a time value.
struct Mark {
    bool set = false;
    int64_t frame = 0;
    int64_t timeValue = 0;
};

// The entry as the store keeps it: the editor's own keys ("id", "order") and the
// printing flag left out.
Value storedEntry(const Value& entry);

// The entries of a store in list order, each a copy with "id" (its key) and "order"
// (1-based).
Value listEntries(const Value& store);

// An edit of one entry: the in-memory entry (with "id"), the text view's text and the
// two marks.
struct PendingEdit {
    Value entry;
    QString text;
    Mark in, out;
};
// Whether the edit changes anything: another text, or marks that move the entry.
bool holdsChange(const PendingEdit& edit);

// What an operation found. `alertKey` names the refusal shown to the user (empty when
// there is none); `key` is the key the entry was stored under.
struct Outcome {
    SubtitleStore::Change change;
    QString alertKey;
    QString key;
};

// Saves an edit: with the in mark set the entry moves to the in frame's key (refused
// with "SubtitleDupErr" when another entry holds it); else the text and the out mark
// are stored under the entry's own key. Nothing when the store is empty or the entry
// is gone from it.
Outcome saveEdit(const SubtitleStore::ReadResult& current, const PendingEdit& edit);
// A new entry from the two marks and a text ("SubtitleDupErr" when its frame is taken;
// nothing when the store does not exist).
Outcome addEntry(const SubtitleStore::ReadResult& current, const Mark& in, const Mark& out, const QString& text);
// Removes the entries of those keys.
Outcome deleteEntries(const SubtitleStore::ReadResult& current, const QStringList& ids);
// Merges the entries of those keys (in list order) into the first: texts joined by
// line feeds, the end of the last. Refused with "SubtitleMergeErr" when the text would
// pass 2048 characters, with "SubtitleMergeGoneErr" when the first entry is gone.
Outcome mergeEntries(const SubtitleStore::ReadResult& current, const QStringList& ids);
// Whether rows (in any order) form one run without gaps.
bool areConsecutive(QList<int> rows);

// ---- Split ---------------------------------------------------------------------------

struct SplitPoints {
    Mark firstIn, firstOut, secondIn, secondOut;
    bool isComplete() const;
};
// Whether an entry spans at least one whole-second boundary ("SubtitleSplitDurErr"
// otherwise), on the full 64-bit values.
bool canSplit(int64_t startTimeValue, int64_t endTimeValue, int32_t timeScale);
// Whether a split point lies more than one frame inside the span.
bool isSplitPointInside(int64_t point, int64_t start, int64_t end, const FrameClock& clock);
// The two halves of the span [start, end] split at `point`: the second half starts
// with the frame the point falls in, the first ends with the last time value of the
// frame before it. Frames come from the frame arithmetic, not from seeking the movie.
SplitPoints splitPoints(int64_t start, int64_t end, int64_t point, const FrameClock& clock);
// Cuts the entry of `id` at the points: it keeps its key and start and ends at the
// first half's end; the second half is a new entry under its start frame's key
// (refused with "SubtitleDupErr" when another entry holds it).
Outcome saveSplit(const SubtitleStore::ReadResult& current, const QString& id, const SplitPoints& points);

}  // namespace SubtitleEditing
