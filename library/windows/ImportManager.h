#pragma once
// Import of movie files into the library, for the source list's data source: file
// import (a list of movies into one existing node) and folder import (each chosen
// folder becomes a new project node holding its movies).
//
// The files are read on an import thread (several at a time, see ImportQueue) behind a
// window-modal progress sheet with a Cancel button. Every change of the library and
// of the windows happens on the main thread, in the order of the files: records join
// the MasterList and the node's KeyList one movie at a time, and the progress shows
// the file just handled. Cancel takes effect between two files; what was imported so
// far stays. A file in work on a drive that stopped answering holds its thread: Cancel
// then ends the import without it after a moment, and the quit leaves it behind.
//
// A file that cannot be imported (unreadable, not a movie, no video, no picture, a
// thumbnail that cannot be saved) leaves nothing on disk and is listed with its
// reason in the import result window shown at the end.
//
// Everything public here is called on the main thread.
#include "library/ImportManagerInterface.h"
#include "library/ImportMovie.h"
#include "platform/Value.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class BrowserDataSource;
class ImportProgressSheet;
class QObject;
class QTimer;
class QWidget;

class ImportManager : public ImportManagerInterface {
public:
    // What the windows around the import answer. Every hook is optional.
    struct Hooks {
        // The open panel: files and folders (file import) or folders only (folder
        // import), of the given extensions, starting in `startFolder`. Answers the
        // chosen paths, or nothing when the user cancelled.
        std::function<QStringList(bool foldersOnly, const QStringList& types, const QString& startFolder)> choosePaths;
        // The content pane ends its editing and clears its selection.
        std::function<void()> stopEditing;
        // The window the progress sheet belongs to (the source list's window).
        std::function<QWidget*()> sheetWindow;
        // Shows the results of an import with failures: a list of {"status", "path",
        // "error"} dictionaries and the name of the project. The default shows the
        // import result window.
        std::function<void(const Value& results, const QString& projectTitle)> showImportResult;
        // Tells the user why an import cannot start. The default is the shared alert.
        std::function<void(const QString& title, const QString& message)> alert;
    };

    explicit ImportManager(BrowserDataSource& source);
    // Stops a running import after the file in work (see stopImport()), and puts the
    // movies it handed over into the library.
    ~ImportManager() override;
    ImportManager(const ImportManager&) = delete;
    ImportManager& operator=(const ImportManager&) = delete;

    Hooks& hooks() { return m_hooks; }

    // The import command: an open panel, then a file import into the selected project,
    // playlist or trailer node, or a folder import under the selected folder node.
    void importAction() override;
    // Files dropped on the content pane: the movies among them (a folder's found through
    // it) are imported into the node selected now, once listed on workers; the files whose
    // drive did not answer are named as not imported, and nothing else happens without a
    // movie among them.
    void importFromSource(const QStringList& paths) override;
    // Whether dropped files are still being listed, or wait with their movies for a
    // running import's end (see importFromSource()).
    bool isListingDrops() const { return m_dropsInWork > 0; }

    // The two imports the source list's drops start. A chosen folder in `paths`
    // contributes its movie files, searched through. Both answer false, and start nothing,
    // while another import runs, when the library cannot be written, or when the
    // target cannot hold movies.
    bool startFileImport(const Value& node, const QStringList& paths) override;
    // The same; `joinSelection`: what it imports is selected together with what the last
    // file import into the same node selected (files handed over in the same instant,
    // imported one batch after another, end up selected as one hand-over's).
    bool startFileImport(const Value& node, const QStringList& paths, bool joinSelection);
    bool startFolderImport(const QStringList& folders, const Value& parent = Value()) override;
    bool importWhenAnswered(const Value& node, const QStringList& paths) override;

    // The extensions the open panels and the folder import accept.
    static QStringList checkQuickTimeFormatList();

    void showImportProgress();
    void hideImportProgress();
    // The status line and the bar after the file `name` (without extension), the
    // `index`-th (1-based) of `count`.
    void updateImportProgress(const QString& name, int index, int count);
    // Cancel: the import stops after the file in work. One whose thread has not ended
    // kCancelWait later and whose files' drive does not answer within as long ends
    // without it: a drive that stopped answering holds the file in work.
    void cancelImportAction();
    // Cancels a running import and waits for its thread: the files it handed over join
    // the library now (without the windows an import ends with), the rest are removed. A
    // thread whose files' drive does not answer within kStopWait is left behind with the
    // file it holds. For the quit, before the library is written.
    void stopImport();
    static constexpr std::chrono::milliseconds kCancelWait{1000};
    static constexpr std::chrono::milliseconds kStopWait{500};
    // The quit waits for a stopped import's thread at most this long, as it waits for any
    // worker: a file in work that does not come (a drive that answers other questions but
    // never delivers it) is left to the thread, which is left behind, counted.
    static constexpr std::chrono::milliseconds kQuitWait{5000};
    // The files of the running file import (a folder's movies once it has been searched
    // through) that the library file does not hold: not yet taken, taken without success,
    // or taken but not yet written. Empty again once an import has ended and shown its
    // results; a stopped import's stay.
    QStringList filesNotImported() const;
    // Selects the node the last folder import made, once the sheet is gone.
    void updateImportedItems();
    // Runs `fn` once no import runs: soon when none does, else after the running import
    // has ended (its sheet gone, its movies written, its node selected), in the order
    // given. An import that starts before then puts the rest off to its own end. Nothing
    // runs while the manager is being closed, nor once it has gone.
    void whenIdle(std::function<void()> fn);

    bool isImporting() const override { return m_isImporting; }
    void setIsImporting(bool importing) { m_isImporting = importing; }

    // Files read at once (0: one per core). For measurements; the default suits use.
    void setWorkerCount(int workers) { m_workers = workers; }

    // The movies an import hands over are written to the library file as they come, in
    // batches: a movie waits at most this long (ms) for the write, longer only on a
    // library whose write takes more than a twentieth of it, so the writes never take
    // more of the main thread than that. The end of every import writes at once.
    static constexpr int kSaveInterval = 3000;
    // 0: every movie is written as it joins. For tests; the default suits use.
    void setSaveInterval(int ms) { m_saveInterval = ms; }

    // Removes, on a worker, the project folders an import killed before the library's
    // write left behind (see ProjectFolderSweep): for the start, once the library is
    // read. An import that starts stops it first (its own folders are not named by a
    // record yet), and it runs again once that import has ended.
    void sweepOrphanedProjectFolders();
    bool isSweeping() const { return m_sweepRunning.load(); }

    ImportProgressSheet* progressSheet() const;
    // The results of the last finished import, as handed to showImportResult.
    Value lastResults() const { return m_lastResults; }

private:
    struct FileJob;
    struct FolderJob;
    // What an import's thread shares with the manager; the thread may outlive it.
    struct Run;
    // The import threads' work. They reach the manager only through `run`'s link, which
    // the manager lets go as it stops waiting for them.
    static void importMovie(ImportManager* self, Run& run, const FileJob& job,
                            const std::shared_ptr<QStringList>& imported);
    static void importMovieFromFolder(ImportManager* self, Run& run, const FolderJob& job,
                                      const std::shared_ptr<QStringList>& titles);
    bool canStart();
    // Whether `node` is a node of the library that holds movies (a project, playlist or
    // trailer), with an ID its folder can be named by.
    bool takesMovies(const Value& node) const;
    // Starts `body` on the import thread; `endStep` is the import's last step on the main
    // thread (`abandoned`: the thread did not get there).
    void launch(std::function<void(Run&)> body, std::function<void(bool abandoned)> endStep);
    // Runs the running import's last step, once.
    void endImport(bool abandoned);
    // Ends the running import without waiting for its thread any longer (after Cancel).
    void abandonImport();
    // Waits for the cancelled import's thread while the drives of its files answer, at most
    // kQuitWait, and lets it go.
    void letImportGo();
    // The folders of the files the running import has not taken yet.
    QStringList foldersInWork() const;
    // After Cancel, while `run` is still at work: see cancelImportAction().
    void checkCancelled(const std::weak_ptr<Run>& run);
    // Runs fn on the main thread after everything handed over before it; dropped when
    // the manager is gone.
    void onMain(std::function<void()> fn);
    void commit(ImportMovie::Result& result, Value node, bool nodeInLibrary);
    // A movie joined the library: written now or within the save interval.
    void noteImported();
    bool saveImported(bool tell);
    // The import's last step: what it added is written at once. False when the write failed.
    bool writeImported();
    // Once the sheet is gone: a failed write is tried again and told, and the sweep an
    // import stopped runs again.
    void afterImport(bool written);
    // The waiting whenIdle() work, after everything handed to the main thread so far.
    void runWhenIdleSoon();
    void stopSweep();
    void finish(const QString& projectTitle);
    // Shows the node again, its movies `imported` selected.
    void updateSelectedItem(const Value& node, const QStringList& imported, bool joinSelection);
    // Names the files whose drive did not answer as not imported, in one alert.
    void tellNotAnswered(const QStringList& paths);
    // Folders stand for their movie files, searched through.
    static QStringList expandFolders(const QStringList& paths);

    BrowserDataSource& m_source;
    Hooks m_hooks;
    std::unique_ptr<QObject> m_context;
    QPointer<ImportProgressSheet> m_sheet;
    std::thread m_thread;
    std::shared_ptr<Run> m_run;  // the last import's
    std::function<void(bool)> m_endStep;  // the running import's last step
    QStringList m_importPaths;  // the files or folders the last import was given
    bool m_isImporting = false;
    bool m_closing = false;  // being destroyed: no windows, no selection
    Value m_importItem;  // the node to select once the sheet is gone (null: none)
    Value m_results = Value::array();
    Value m_lastResults = Value::array();
    // See filesNotImported(): the files not taken (or taken without success), and those
    // taken with the change count after they joined the library.
    QStringList m_notImported;
    std::vector<std::pair<QString, unsigned long long>> m_takenAt;
    // What the last file import selected, and in which node.
    QStringList m_lastSelected;
    QString m_lastSelectedNode;
    int m_workers = 0;
    int m_dropsInWork = 0;  // see isListingDrops()
    int m_saveInterval = kSaveInterval;
    QTimer* m_saveTimer = nullptr;  // owned by m_context
    QElapsedTimer m_unsavedSince;   // invalid while the file holds every movie handed over
    qint64 m_lastWriteMs = 0;
    std::thread m_sweepThread;
    std::atomic_bool m_stopSweep{false};
    std::atomic_bool m_sweepRunning{false};
    std::atomic_bool m_sweepStopped{false};  // the last sweep ended before its end
    bool m_sweepAgain = false;
    std::vector<std::function<void()>> m_whenIdle;
};
