#pragma once
// A movie project's chapter list and its files, without any widget: the rules the
// project pane's chapter tab follows, kept here so each one can be tested alone.
//
// On disk: <project>/Chapters/Chapters.plist = {"chapters": [{"title", "time", "image"}]},
// sorted by "time", plus one "<time>.jpg" per chapter. "time" is a 64-bit count of the
// movie's own time-scale units (never seconds); "image" is the JPEG's path with the home
// folder written "~".
//
// A file that cannot be read as such a list is never overwritten: it is first moved
// aside as "Chapters.plist.damaged" (the next free "... n.damaged" when one is there),
// and only its sound entries are taken over.
#include "platform/Value.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace ProjectChapters {

inline const QString kListName = QStringLiteral("Chapters.plist");

// A sound entry: a dictionary with an integer "time" (not negative) and a string "title".
bool isValidEntry(const Value& entry);

struct LoadResult {
    enum class Status { Ok, Missing, Damaged };
    Status status = Status::Missing;
    Value chapters = Value::array();  // the sound entries, sorted by time
    QString keptAside;                // where a damaged file was moved; empty otherwise
};
// Reads the list of a chapter folder. A damaged file is moved aside before anything
// else happens to it.
LoadResult load(const QString& chapterFolder);
// Writes the whole list atomically.
[[nodiscard]] bool save(const QString& chapterFolder, const Value& chapters, QString* error);

// "<folder>/<time>.jpg": the only file a chapter owns.
QString imagePath(const QString& chapterFolder, int64_t time);
// A new entry for a picture written at `time`.
Value makeEntry(const QString& title, int64_t time, const QString& chapterFolder);

bool containsTime(const Value& chapters, int64_t time);
std::vector<int64_t> times(const Value& chapters);
// Inserts the entry where its time keeps the list sorted (after entries of the same
// time) and answers its row.
int insertSorted(Value& chapters, const Value& entry);
// A new array holding the entries sorted by time (stable).
Value sorted(const Value& chapters);

// Removes the entries at `rows` and deletes their pictures: each one's own
// "<folder>/<time>.jpg", never the stored "image" path (which a hand-edited list could
// point anywhere), and only when no remaining entry has the same time.
void removeRows(Value& chapters, std::vector<int> rows, const QString& chapterFolder);

// The points of "a chapter every `seconds`": start + k * step for k = 1, 2, ... while
// before `maxValue` (the movie's end starts no chapter), with step = seconds * timeScale in 64 bits. Empty for a step that
// is not positive; at most kMaxIntervalPoints points (a runaway count is refused).
constexpr int64_t kMaxIntervalPoints = 100000;
int64_t intervalStep(int seconds, int32_t timeScale);
std::vector<int64_t> intervalPoints(int64_t start, int64_t maxValue, int seconds, int32_t timeScale);

}  // namespace ProjectChapters
