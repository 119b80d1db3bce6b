#pragma once
// Temporary files a killed write leaves behind, and how to tell them from files in
// use. A writer holds its temporary file (an advisory lock on it) for as long as it
// writes; the lock goes with the process, so a file of our naming that nobody holds
// is a leftover of a write that never finished and may be removed. Names decide
// which files are ours, the lock whether one is still being written; nothing else
// is ever removed: no folder, no symbolic link, no other name.
#include <QLatin1String>
#include <QString>

#include <functional>

namespace LeftoverFiles {

// Every temporary name the programs make carries this marker: a user's own hidden
// files (".notes.old123", ".Marquetide.plist.backup") may look like leftovers in every
// other way, and a sweep removes no name without it.
inline constexpr QLatin1String kTemporaryMarker("marquetide-temp");

// Keeps a file marked as being written while the object lives. Creates the file
// (empty) when it is missing, so the writer may open it again by name and write
// into the same file; a file a sweep took as it was made is made again. Safe to use
// on any thread.
class WriteHold {
public:
    // A sweep takes a file only while it holds it, so after a few rounds of making
    // and holding a new file the sweep has passed it. A round that lost lets the sweep
    // run on first: on a busy machine the writer may be put aside between making the
    // file and holding it, round after round.
    static constexpr int kHoldAttempts = 256;

    explicit WriteHold(const QString& path);
    // Holds the file already open on `fd`. The hold keeps a descriptor of its own,
    // so the writer may close `fd` and still rename the file under the hold.
    explicit WriteHold(int fd);
    ~WriteHold();
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;
    bool isHeld() const { return m_held; }
    // Whether `path` still names this writer's file and no sweep can take it: held, or
    // on a file system that keeps no holds. A file is visible under its name a moment
    // before its writer holds it; a sweep in that moment may take it (hold it, remove
    // it). A writer that made the file itself checks this before using the name.
    bool keeps(const QString& path) const;

private:
    void hold();

    int m_fd = -1;
    bool m_held = false;
    bool m_unlockable = false;  // the file system refused the hold itself
};

// Removes the regular files directly in `folder` whose names `isOurs` accepts and
// that no running write holds. Answers how many were removed.
int removeUnheld(const QString& folder, const std::function<bool(const QString& name)>& isOurs);

// The conversion program's partial movie, ".<name>.mov.part", written beside the
// movie it becomes.
bool isPartialMovieName(const QString& name);

}  // namespace LeftoverFiles
