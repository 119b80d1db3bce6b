#pragma once
// What killed runs left behind, removed once at start-up. A write that was killed
// leaves its hidden temporary file (".<name>.marquetide-temp-XXXXXX") beside the file
// it was for, and a killed conversion its partial movie (".<name>.mov.part") in the
// export folder; nothing of ours ever uses them again. Only files of exactly our naming
// that no running write holds are removed: nothing else (a user's own hidden files
// stay, however much they look like leftovers), no folder, no link, nothing below a
// linked folder.
#include <QStringList>

namespace LeftoverSweep {

struct Places {
    QStringList trees;          // swept with every folder below them (they are all ours)
    QStringList exportFolders;  // swept of partial movies only (the user's folders)
};

// Where this user's places are, as the settings name them: the library, the support and
// settings folders, and the export folder. Reads the defaults: main thread.
struct Named {
    QStringList trees;
    QString exportFolder;
    QString supportFolder;  // where the job lists of killed conversions lie
};
Named named();
// The places named that are folders now: the trees, and the export folders the conversion
// queue knows (the default one, and the destinations of the job lists a killed run left).
// Asks the drives, and an export folder may lie on a drive that does not answer: a worker.
Places places(const Named& named);
// places(named()): the thread that reads the defaults.
Places places();
// Sweeps the places; stops early once the quit has begun. Answers how many files were
// removed. Any thread.
int sweep(const Places& places);
// Sweeps this user's places on a thread of its own, counted for the quit (one held by a
// drive that does not answer is left behind); only the settings are read here.
void start();

}  // namespace LeftoverSweep
