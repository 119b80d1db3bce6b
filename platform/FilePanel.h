#pragma once
// A file panel that never holds the window on a drive that stopped answering (a sleeping
// NAS mounted in the home folder, a share the user browsed earlier). Every file panel of the
// program is one of these, so none can forget what follows.
//
// Qt's widget panel touches the file system on the window's thread in two ways beside its
// start folder: as it is made it first goes to the folder it remembers (the folder the last
// panel of this run showed, else its settings' lastVisited) and reads the folders of its
// history; and as it goes its destructor waits for its look-up thread, which lists the
// folders it shows and can be held by one entry (the mount point of a sleeping share in the
// home folder). So:
// - it starts where DialogStart says, which also forgets the remembered folders whose drive
//   did not answer, and keeps the sidebar's shortcuts whose drive did not answer out of the
//   settings while it is made (they are put back right after, and again after Qt's own
//   save as it goes, which writes only the shortcuts it showed);
// - before it goes it is pointed at the home folder with an empty history, so the next panel
//   remembers only a folder that answered;
// - once closed it is hidden and destroyed only while its look-up thread waits for work:
//   while that thread is in the file system (a drive that sleeps) the panel is set aside,
//   counted as a worker so the quit knows, until the drive answers or the process ends
//   (also while the quit waits for its workers);
// - its file model is taken out before it is destroyed, as that can hand the look-up thread
//   work again, and goes on its own the same way.
#include "platform/DialogStart.h"

#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>

class FilePanel {
public:
    // A panel titled `caption` in `wanted` (see DialogStart::folder), `filter` its name
    // filter ("Movies (*.mov *.mp4)"). Made on the window's thread, which runs meanwhile.
    FilePanel(QWidget* parent, const QString& caption, const QString& wanted, const QString& filter = QString());
    // Lets the panel go as above; the window is never held.
    ~FilePanel();
    FilePanel(const FilePanel&) = delete;
    FilePanel& operator=(const FilePanel&) = delete;

    QFileDialog* operator->() const { return m_panel; }
    QFileDialog* panel() const { return m_panel; }
    int exec() { return m_panel->exec(); }

    // Qt's static panels as FilePanels: the chosen folder, the file name to save (`name`
    // proposed in `wanted`), the files to open; empty when cancelled.
    static QString existingFolder(QWidget* parent, const QString& caption, const QString& wanted);
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& wanted, const QString& name,
                                const QString& filter);
    static QStringList openFileNames(QWidget* parent, const QString& caption, const QString& wanted,
                                     const QString& filter);

    // How many closed panels are set aside now, their look-up thread held by a drive.
    static int setAside();

private:
    DialogStart::Start m_start;
    QFileDialog* m_panel;
    QList<int> m_before;  // the threads that ran before it was made (not its look-up thread)
};
