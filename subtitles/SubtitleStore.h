#pragma once
// The subtitle store of a movie project: one XML property list per language,
// "<project folder>/<language>.mqsubtitle", whose root dictionary maps the start
// frame of each entry ("%qi": plain signed decimal) to the entry
//   {startTime, endTime (frames, end inclusive), startTimeValue, endTimeValue (time
//    values in the movie's time scale), rating, content}
// Everything that reads or writes subtitles of a project goes through this module:
// the path (with the language checked, since it becomes a file name), reading,
// writing whole and atomically, the key format and order, and the conversion of a
// parsed file's seconds into frames.
//
// Writes go through one serial writer: each change reads the store, changes it and
// writes it back on one worker thread, in the order asked, with the folder and the
// language it was asked for; its result comes back on the main thread. A failed
// write keeps the old file and is reported.
#include "platform/Value.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace SubtitleStore {

inline const QString kExtension = QStringLiteral("mqsubtitle");

// A language can name a store file: not empty, not starting with ".", without "/"
// or NUL.
bool isValidLanguage(const QString& language);
// The store file of a language in a project folder; empty when the folder is empty,
// is not an existing folder, or the language is refused.
QString storePath(const QString& projectFolder, const QString& language);

enum class Status { Ok, Missing, Damaged, Refused };
struct ReadResult {
    Value store;  // the root dictionary; an empty dictionary unless Ok
    Status status = Status::Missing;
    bool ok() const { return status == Status::Ok; }
};
ReadResult readFile(const QString& path);
ReadResult read(const QString& projectFolder, const QString& language);

// Writes the whole store atomically (the old file stays whole on failure).
bool writeFile(const QString& path, const Value& store, QString* error = nullptr);

// A dictionary of the given entries, built in one pass: the entries are sorted once
// and handed over whole; of entries with the same key the last one given is kept.
// Filling a long dictionary key by key moves the entries after each new key, which
// grows with the square of their number (a 50,000-cue file).
Value dictFromEntries(ValueDict::Entries entries);

// The key of a start frame.
QString keyForFrame(int64_t frame);
// The keys in Finder order ("5" < "40" < "300").
QStringList orderedKeys(const Value& store);
// The entries in that order, as they stand.
Value orderedEntries(const Value& store);
// The languages that have a store: base names of "*.mqsubtitle" in the folder, each
// once, in Finder order.
QStringList languages(const QString& projectFolder);

// The frame a parsed time in seconds falls on at a frame rate: whole seconds and
// the fraction (in single precision) are scaled apart, the fraction a hundredth of a
// second late, and the result truncated: 1.98 s at 25 fps is frame 49.
int64_t frameForSeconds(float seconds, double fps);

// A store from a parsed subtitle file ("0", "1", ... of content, startTime, endTime
// in seconds, rating): entries are visited in file order; cues that start on the
// same frame are merged (the later one's fields, both texts on two lines).
// `timeValueForFrame` gives the time value stored for a frame. `lastFrame` (when not
// negative) is the movie's last frame: cues that start after it are left out (counted
// in `leftOut`), and a cue that runs past it ends on it.
Value storeFromParsed(const Value& parsed, double fps, const std::function<int64_t(int64_t frame)>& timeValueForFrame,
                      int64_t lastFrame = -1, int* leftOut = nullptr);

// ---- The serial writer ---------------------------------------------------------------

struct Change {
    enum class Action { Nothing, Write, Remove };
    Action action = Action::Nothing;
    Value store;  // for Write
    static Change nothing() { return {}; }
    static Change write(const Value& store) { return {Action::Write, store}; }
    static Change remove() { return {Action::Remove, Value()}; }
};

// Runs `change` on the writer thread with the store as it is on disk then, and does
// what it answers. `done` runs on the main thread with whether the change was
// carried out (a Nothing answer counts as done). A failed write or removal is also
// handed to the failure reporter, on the main thread.
void submit(const QString& projectFolder, const QString& language,
            std::function<Change(const ReadResult& current)> change, std::function<void(bool ok)> done = {});
// Convenience: replace the whole store.
void submitWrite(const QString& projectFolder, const QString& language, const Value& store,
                 std::function<void(bool ok)> done = {});
// Blocks until every submitted change has run (tests, shutdown).
void waitForWriter();

// Who tells the user about a failed write: (store path, reason). The program
// installs an alert; without one, failures only reach `done`.
using FailureReporter = std::function<void(const QString& path, const QString& reason)>;
void setFailureReporter(FailureReporter reporter);

}  // namespace SubtitleStore
