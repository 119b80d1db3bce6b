#pragma once
// The ways into a user's files that wait on the file's drive: opening a movie for its
// facts, a player's or a frame grabber's open, a listing of a folder of movies, a
// presence question answered in place, a picture's read. A drive that stopped answering (a share asleep)
// holds any thread that asks it anything, so the main thread never takes one of them:
// each calls entering() as it starts. The program does nothing more with the call; a
// test build sets a watcher that fails the running test when the main thread enters one,
// so a new place that would hold the window is found by the suite, not by a user.
#include <QString>
#include <QStringList>

namespace MainThreadFiles {

// Whom the main thread's entries are told to: the way in ("MediaFile::open", ...) and
// the path asked.
using Watcher = void (*)(const char* wayIn, const QString& path);

// Called by each way in, on whatever thread it runs; the watcher hears the main thread's.
void entering(const char* wayIn, const QString& path);

// Sets the watcher (nullptr: none, as in the program).
void setWatcher(Watcher watcher);

// The folders of the program's own files (the library's folder with its pictures, the
// support folder): read on the main thread by design, as the library file itself is, so a
// way into a file inside one is not told. Asked on the main thread, only while a watcher
// is set.
using OwnFolders = QStringList (*)();
void setOwnFolders(OwnFolders folders);

// While one stands, the main thread's entries are not told: for a test's own reading of
// its fixtures, never for the program.
class Allowed {
public:
    Allowed();
    ~Allowed();
    Allowed(const Allowed&) = delete;
    Allowed& operator=(const Allowed&) = delete;
};

}  // namespace MainThreadFiles
