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
// drive does not answer are forgotten first, asked together with the start folder. It also
// looks up its sidebar's shortcuts there, which are the user's own and which other Qt
// programs show too: those whose drive does not answer are only kept out of the settings
// while the panel is made (see Start), and put back.
#include <QString>
#include <QStringList>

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

// A Qt panel about to be made: its folder as folder() answers it, and the sidebar's
// shortcuts whose drive did not answer with it, kept out of the settings from now until
// putBack(). Made on the window's thread right before the panel, and put back right after it
// was made: the settings lack them only while the panel reads them.
struct Start {
    QString folder;
    QStringList shortcuts;  // the settings' shortcuts as they were
    QStringList keptOut;    // those of them kept out
};
Start start(const QString& wanted, std::chrono::milliseconds limit = kAnswerLimit);

// Puts the shortcuts `start` kept out back in the settings, each after the one it followed,
// unless they are there already. Qt's panel, as it goes, writes the shortcuts it shows,
// without those kept out of it: then call with `only`, the shortcuts the settings held right
// before, so that one the user took away meanwhile (in another panel) stays away.
void putBack(const Start& start);
void putBack(const Start& start, const QStringList& only);
// The shortcuts the settings hold now.
QStringList shortcuts();

}  // namespace DialogStart
