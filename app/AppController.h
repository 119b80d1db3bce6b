#pragma once
// The application's controller: the three stages of start-up.
//  1. initialize(): every user-defaults key gets its first value unless the user
//     already has one;
//  2. the constructor: the support folders are made where missing, the library file is
//     read, and the main window's controller is created;
//  3. awakeFromNib(): the interface is set up, the libraries the program runs on, the
//     conversion program and the library file are checked (a failed check shows an
//     alert and ends the program), the library folder and its first files are made
//     where missing, and the main window is shown. A start that ends makes nothing in
//     the library folder.
#include "project/BatchExportController.h"
#include "project/MediaDropView.h"
#include "platform/Value.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>

class BrowserController;
class ConversionPanel;
class ZTUpdateChecker;
class ZTUpdateWindow;

// Whether the running Qt and FFmpeg libraries serve the versions the program was
// built for: the same major version, and no older minor version.
bool ZTCheckSystemVersion();
// One version against the one built for, as (major, minor) pairs.
bool ZTVersionSatisfies(int builtMajor, int builtMinor, int runningMajor, int runningMinor);

class AppController : public QObject, public BatchExportDelegate, public MediaDropDelegate {
    Q_OBJECT
public:
    // What start-up needs from outside; tests put their own in place.
    struct Environment {
        // Shows an alert without a Cancel button; answers its return value.
        std::function<bool(const QString& title, const QString& message)> runAlert;
        std::function<bool()> checkSystemVersion;
        std::function<bool()> checkHelper;
        // Shows the main window (BrowserController by default).
        std::function<void()> showMainWindow;
        // Shows an alert with Cancel (empty titles: the usual OK / Cancel); answers OK.
        std::function<bool(const QString& title, const QString& message, const QString& okTitle,
                           const QString& cancelTitle)>
            runConfirm;
        // The same, for a question whose OK leaves everything as it is and whose Cancel
        // changes something: Escape answers OK. Unset, it is runConfirm when that was given.
        std::function<bool(const QString& title, const QString& message, const QString& okTitle,
                           const QString& cancelTitle)>
            runCautiousConfirm;
        // Opens an address in the user's browser or mail program.
        std::function<void(const QUrl&)> openUrl;
        // Ends the event loop with the status.
        std::function<void(int status)> exitApp;
        // Starts the program that starts this one again once it has ended; answers
        // whether it started.
        std::function<bool()> startRelaunchWaiter;
        // Runs the update window modally; answers whether Download was chosen.
        std::function<bool(ZTUpdateWindow*)> runUpdateWindow;
        // Whether Matroska movies can be read (for the drop area).
        std::function<bool()> canReadMatroska;
    };

    // The user-defaults keys with their first values.
    static Value userDefaultsTable();
    // Writes every key of the table the user's defaults lack; answers how many.
    static int initialize();

    explicit AppController(Environment environment = {});
    ~AppController() override;

    void awakeFromNib();
    void setupUI();
    // How long after the main window shows the start's sweep of the project folders killed
    // imports left begins: long enough for the window to have drawn itself, even on a
    // busy machine.
    static constexpr int kSweepAfterShownMs = 1000;

    // Set when a start-up check failed: the program ends instead of running.
    bool isTerminated() const { return m_terminated; }
    void terminate();

    // A problem with the library file found at start (empty when none).
    QString libraryProblem() const { return m_libraryProblem; }

    QString versionInformation() const;
    QString buildVersion() const;
    bool isMovieImporting() const;

    // ---- quitting and relaunching ----
    // Who asked for the quit: the user (the menu, the close button), or the session (its
    // end, SIGTERM), when nobody may be there to answer an alert.
    enum class QuitFrom { Session, User };
    // The orderly quit every road takes (menu, close button, session end, SIGTERM):
    // asks while a conversion runs, stops the jobs and waits for the conversion
    // program, saves the library (asking Quit anyway / Cancel when that fails), then
    // the window state, names the handed-over files it leaves unimported, tells the
    // conversion program to quit and waits for it (bounded), writes the defaults and
    // ends. False when the user cancelled. While the start-up is still under way (one
    // of its alerts up), or after it was refused, it only ends the program.
    bool quitAction(QuitFrom from = QuitFrom::Session);
    bool isQuitting() const { return m_quitting; }
    // Window state only (the library stays as it is on disk), then a new start. Stays
    // (with an alert) when the new start cannot be arranged.
    bool relaunchAction();
    // After the library folder was moved the library in memory is stale: quitting no
    // longer writes it.
    void markLibraryStale() { m_libraryStale = true; }
    bool isLibraryStale() const { return m_libraryStale; }
    // How long quitting waits for conversion programs to end.
    void setHelperWaitMilliseconds(int ms) { m_helperWaitMs = ms; }
    // What ending the process at once would lose, one line each: library changes the
    // library file does not hold yet, settings not written, a conversion or an import under
    // way, the edits of an open trailer or book, text typed into a field and not yet taken,
    // and each handed-over file not in the library. A pane that only shows or plays a movie
    // loses nothing. Quick, and asks no drive anything: the last guard of SIGTERM asks it
    // each time the event loop is about to wait (TerminationSignal::LastGuard).
    QStringList unsavedWork() const;
    bool nothingUnsaved() const { return unsavedWork().isEmpty(); }
    // The handed-over files not in the library yet: waiting for their drives, for an
    // import's end or the codec guide, or in the running import (its files not taken).
    QStringList handedOverFilesNotImported() const;

    // ---- update check ----
    // By hand: always answers; `done` runs once the check has ended (the date of the
    // last check is then up to date).
    void checkUpdateAction(std::function<void()> done = {});
    void startVersionCheck(bool byHand, std::function<void()> done = {});  // at start: silent unless there is news
    bool isCheckUpdating() const;
    ZTUpdateChecker* updateChecker() const { return m_updateChecker; }

    // ---- about, help, feedback ----
    void openAbout();
    void openHelpAction();
    void sendFeedbackAction();
    static QUrl feedbackUrl();
    // The help document: the installed one, else one written into the temporary folder.
    static QString helpDocumentPath();

    // ---- the conversion panel and the export queue's reports ----
    void openBatchExport();
    void openMKV();
    ConversionPanel* conversionPanel();
    void updateBatchStatus(BatchExportController* controller) override;
    void activeBatchWindow(BatchExportController* controller) override;
    void didDraggedItem(MediaDropView* view) override;
    // " 37%" while a job runs, nothing at 0 and 100.
    static QString badgeLabel(int percent);
    QString currentBadge() const { return m_badge; }

    // Files handed to the program (command line, desktop entry, a later start): movies,
    // Matroska ones among them, go to the import; those that come while an import runs
    // wait for its end, in the order they came. Anything else is named in an alert as not
    // opened, with its reason. What the files are is asked on workers (a drive that stopped
    // answering must not hold the window): the files are taken once answered, still in the
    // order they came, and a file whose drive did not answer in time is named.
    void openFiles(const QStringList& paths);
    // Handed-over files not taken yet: their drives have not answered, or they wait for
    // the running import's end.
    bool hasHandedOverFilesWaiting() const { return !m_handOvers.empty() || !m_waitingMovies.isEmpty(); }
    // Files handed to the program that never reach the library because the program ends
    // first (a start refused or left at its question, a quit while they waited): each is
    // named on the error output, one a line, and in an alert unless the session is
    // ending the program.
    void tellFilesNotImported(const QStringList& paths);

    BrowserController* browser() const { return m_browser; }
    BatchExportController* batchExportController() const { return m_batchExportController.get(); }
    MediaDropView* dropView() const { return m_dropView.get(); }

private:
    // Reads the library file, or finds out why it is not there.
    void readLibraryFile();
    // The library file is missing from a folder that holds the rest of the user's library:
    // asks whether to quit (the default) or to start a new library there. False when the
    // start ends.
    bool startNewLibraryBesideData();
    void makeFoldersAndFirstFiles();
    // Shows the alert (the message key's text, or `message` as it stands) and ends.
    void refuseToRun(const QString& messageKey, const QString& message = QString());

    Environment m_env;
    std::unique_ptr<MediaDropView> m_dropView;
    std::unique_ptr<BatchExportController> m_batchExportController;
    BrowserController* m_browser = nullptr;
    QString m_libraryPath;
    QString m_libraryProblem;
    // No library file at its path; made by the start when it goes on.
    bool m_libraryFileMissing = false;
    // ... while its folder holds the rest of the user's library.
    bool m_libraryFileLost = false;
    // ... because a link on the way to it leads nowhere (a drive that is not mounted).
    QString m_linkToNothing;
    // The library file read names some node or movie.
    bool m_libraryListsSomething = false;
    bool m_terminated = false;
    bool m_quitting = false;
    // From construction until the start-up (awakeFromNib) has returned.
    bool m_startingUp = true;
    bool m_libraryStale = false;
    bool m_checkUpdateByManually = false;
    int m_helperWaitMs = 7000;
    QString m_badge;
    ZTUpdateChecker* m_updateChecker = nullptr;
    QPointer<ConversionPanel> m_panel;
    QPointer<QWidget> m_aboutWindow;

    void waitForHelpers();
    // The quit while the start-up is still under way, that is while one of its alerts
    // waits for the user (the session ending): the window and its library are not
    // built to be saved (that would read the library again and stack its alert on this
    // one); nothing has changed yet, so the program ends with every file as it is.
    bool endWhileStarting();
    void commitOpenInspectors();
    void toggleConversionPanel(bool batch);
    void wireBrowser();

    // Imports handed-over movies into the selected project, else the first project, else
    // a new one. False when the library cannot take them.
    bool importHandedOverMovies(const QStringList& movies, bool joinSelection = false);
    // The movies that waited for an import's end.
    void importWaitingMovies();
    // Names the files not opened, each line with its reason.
    void tellFilesNotOpened(const QStringList& lines);
    // Handed-over movies waiting for the running import's end, in the order they came.
    QStringList m_waitingMovies;

    // Files handed over whose drives are being asked what they are, in the order they came.
    struct HandOver;
    std::deque<std::shared_ptr<HandOver>> m_handOvers;
    // What only opening a file tells (that it can be read, that a Matroska movie opens),
    // asked on a worker for the files the drives answered for.
    void checkOpening(const std::shared_ptr<HandOver>& handOver);
    // Takes the hand-overs that are answered, up to the first that is not.
    void openAnsweredFiles();
    void openFoundFiles(const HandOver& handOver);
    // Handed-over files waiting for the first start's codec guide to close.
    QStringList m_waitingForGuide;
    // Files handed over once the quit had begun: the quit names them with its own, or at
    // once when it has named those already.
    void leaveAtQuit(const QStringList& paths);
    // The user called the quit off at one of its questions: false.
    bool cancelQuit();
    QStringList m_leftAtQuit;
    bool m_toldAtQuit = false;
    // The running import is one of handed-over files (its files not taken are named at the
    // end); and the last one was, for the selection of the next.
    bool m_handOverImporting = false;
    bool m_lastImportHandedOver = false;
    QuitFrom m_quitFrom = QuitFrom::Session;
    // The quit's alert naming the files it leaves is up.
    bool m_tellingAtQuit = false;
};
