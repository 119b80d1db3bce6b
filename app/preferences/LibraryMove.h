#pragma once
// Moving the library folder to another place, without widgets.
//
// The rules that keep the user's library safe:
//  - every refusal is decided before anything is written or removed, on canonical
//    paths (a symlink, "/./" or a trailing "/" name the same folder as the plain path);
//  - the library is copied into a temporary folder beside the destination, its file
//    rewritten there (every stored path below the old library, by prefix on normalised
//    paths, each rewritten path checked), and only a complete copy takes the
//    destination's name; a failure removes the partial copy and leaves both trees as
//    they were;
//  - a folder the user agreed to replace is first renamed aside and removed only once
//    the new library stands in its place.
// copyLibrary() and removeLibrary() do file work and run on a worker thread; they touch
// no defaults and no library in memory.
#include "platform/Value.h"

#include <QString>

namespace LibraryMove {

enum class Refusal {
    None,
    DestinationMissing,  // the chosen folder does not exist (a drive that went away)
    SameFolder,          // the library already lies in the chosen folder
    InsideLibrary,       // the chosen folder is the library or lies inside it
    ContainsLibrary,     // the new library folder would hold the old one
    NotWritable,         // nothing can be written in the chosen folder
};

struct Plan {
    QString oldLibrary;  // as the defaults name it, expanded
    QString newLibrary;  // chosen folder + the library's folder name
    Refusal refusal = Refusal::None;
    bool destinationExists = false;  // the user is asked before it is replaced
};

// Decides where the library goes when the user chose `chosenFolder`.
Plan plan(const QString& oldLibrary, const QString& chosenFolder);

// `path` (tilde form or absolute) rewritten from below `oldLibrary` to below
// `newLibrary`, in tilde form; empty when the path does not lie below the old library.
// `oldLibrary` may be given in several spellings (as stored and canonical).
QString rewrittenPath(const QString& path, const QStringList& oldLibrarySpellings, const QString& newLibrary);

// The keys of a movie record that hold paths kept below the library folder.
QStringList recordPathKeys();

struct Result {
    bool ok = false;
    QString error;      // what failed, naming the file and the reason
    int rewritten = 0;  // stored paths rewritten
};

// Copies the old library to the new place and rewrites its library file there; with
// `replaceExisting`, a folder already at the new place is replaced.
Result copyLibrary(const Plan& plan, bool replaceExisting);
// Removes a library folder and all it holds.
Result removeLibrary(const QString& folder);

// The library file's name inside a library folder.
QString libraryFileName();

}  // namespace LibraryMove
