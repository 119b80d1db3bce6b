#pragma once
// Where a file dialog starts. A dialog lists its start folder on the window's thread as it
// opens, so a folder on a drive that stopped answering (a sleeping NAS that holds the last
// import folder, a missing movie's folder, the export folder of the preferences) would hold
// the window until the drive wakes. The folder's drive is asked first, on a worker, while
// the window goes on drawing; the dialog starts there once the drive has answered, and in
// the home folder otherwise.
//
// Qt's widget panel also goes, as it is made, to the folder it remembers in its settings
// and reads the folders of its history there (on the window's thread too): those whose
// drive does not answer are forgotten first, asked together with the start folder.
#include <QString>

#include <chrono>

namespace DialogStart {

// How long a drive may take to answer before its dialog starts at home instead: far beyond
// a local disk on a busy machine, short enough not to keep the user waiting for the dialog.
constexpr std::chrono::milliseconds kAnswerLimit{1500};

// The folder for a dialog meant to start in `wanted`: `wanted` itself when its drive
// answered within `limit` (whatever it said of the folder: the dialog then finds its way
// as it always did), the home folder when it did not. An empty `wanted` (the dialog's own
// choice) is handed back as it is. The folders Qt's panels remember whose drive did not
// answer within `limit` are forgotten. Called on the window's thread; while the drive is asked
// the event loop runs (the user's input held back), so the window keeps drawing and a quit
// is heard.
QString folder(const QString& wanted, std::chrono::milliseconds limit = kAnswerLimit);

}  // namespace DialogStart
