#include "app/AppController.h"

#include "app/AppWindows.h"
#include "project/BatchExportController.h"
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "app/preferences/GeneralController.h"
#include "app/browsers/MediaBrowser.h"
#include "app/browsers/MovieBrowserController.h"
#include "library/windows/ImportManager.h"
#include "library/ProjectFolderSweep.h"
#include "app/content/HostedPanes.h"
#include "app/content/InfoInspector.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/MultipleInfoInspector.h"
#include "app/LeftoverSweep.h"
#include "app/LibraryInstance.h"
#include "platform/LibraryVersion.h"
#include "library/LibraryKeys.h"
#include "platform/media/MediaFile.h"
#include "library/windows/ZTCodecGuide.h"
#include "platform/media/MediaFormats.h"
#include "utilities/PlaybackDefaults.h"
#include "utilities/ZTHelperLaunch.h"
#include "utilities/ZTSmallExtensions.h"
#include "app/ZTUpdateCheck.h"
#include "platform/KeyedArchive.h"
#include "platform/LazyLibraries.h"
#include "project/MediaDropView.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTMovieFunctions.h"
#include "utilities/ZTNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/PathPresence.h"
#include "platform/WorkerCall.h"
#include "platform/Workers.h"
#include "utilities/SettingsKeys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextEdit>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <utility>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {
QString abbreviated(const QString& path) {
    return StandardPaths::abbreviateWithTilde(path);
}

Value colorLabels() {
    Value labels = Value::array();
    for (const char* name : {"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray"}) {
        const QString n = QString::fromLatin1(name);
        labels.append(Value::dict({{QStringLiteral("image"), n + QStringLiteral("Dot")}, {QStringLiteral("comment"), n}}));
    }
    return labels;
}

// Whether nothing at all is at `path`, not even a link that leads nowhere.
bool nothingAt(const QString& path) {
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

// Creates the folder (with the folders above it) unless something is at its path.
void makeFolder(const QString& path) {
    if (nothingAt(path)) QDir().mkpath(path);
}

void writeWhenMissing(const QString& path, const Value& contents) {
    if (nothingAt(path)) Plist::writeFile(path, contents);
}

// What the user is told, also on the error output, where a start from a terminal or the
// session's log shows it at once (before an alert that waits for an answer).
void sayOnErrorOutput(const QString& text) {
    std::fprintf(stderr, "Marquetide: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// What a desktop or a drive leaves in any folder, besides hidden files: a Windows
// desktop's picture caches (a stream of one shows as a file of its own on some drives),
// folder settings, wastebasket and drive index; a Mac's folder icon; the folder a Linux
// file system keeps at a drive's top (a library folder may be a whole drive). Windows
// names its files without regard to case.
bool leftByADesktop(const QString& name) {
    static const char* const windows[] = {"Thumbs.db", "Thumbs.db:encryptable", "ehthumbs.db", "ehthumbs_vista.db",
                                          "desktop.ini", "$RECYCLE.BIN", "System Volume Information"};
    static const char* const exact[] = {"Icon\r", "lost+found"};
    return std::any_of(std::begin(windows), std::end(windows),
                       [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; }) ||
           std::any_of(std::begin(exact), std::end(exact), [&name](const char* n) { return name == QLatin1String(n); });
}

// Whether the library folder holds what the user's library leaves there besides its
// file: its movies' folders in Data, or its other files. A folder without them (or no
// folder) is a new library's. Hidden entries in Data, and the other files a desktop
// leaves there, are the desktop's (a file manager's view settings), not the library's.
bool holdsLibraryData(const QString& folder) {
    const QDir::Filters entries = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    const QStringList inData = QDir(folder + QStringLiteral("/Data")).entryList(entries);
    if (std::any_of(inData.begin(), inData.end(), [](const QString& n) { return !leftByADesktop(n); })) return true;
    const QStringList others{QFileInfo(ZTCurrentMetadataPath()).fileName(), QFileInfo(ZTCurrentParagraphStylesPath()).fileName(),
                             ZTLocalizedString("LibraryKeptCopyName").arg(QStringLiteral("*"))};
    return !QDir(folder).entryList(others, entries | QDir::Hidden).isEmpty();
}

// Whether a library names any node or movie.
bool listsAnything(const Value& library) {
    return !library.value(LibraryKeys::Library).isEmpty() || !library.value(LibraryKeys::MasterList).isEmpty();
}
}

bool ZTVersionSatisfies(int builtMajor, int builtMinor, int runningMajor, int runningMinor) {
    return runningMajor == builtMajor && runningMinor >= builtMinor;
}

namespace {
// The version of the libavformat this program runs with. FFmpeg's libraries are loaded at
// their first use, after the first window (they bring about a hundred others): the
// version is read from the file the loader will open where that is certain, and asked of
// the library itself otherwise.
unsigned runningAvformatVersion() {
    const QVersionNumber installed = LibraryVersion::ofInstalled(
        QByteArrayLiteral("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)), QByteArrayLiteral("Lavf"),
        LIBAVFORMAT_VERSION_MAJOR);
    if (installed.isNull()) return avformat_version();
    return AV_VERSION_INT(installed.majorVersion(), installed.minorVersion(), installed.microVersion());
}
}  // namespace

bool ZTCheckSystemVersion() {
    const QVersionNumber qt = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
    const unsigned av = runningAvformatVersion();
    return ZTVersionSatisfies(QT_VERSION_MAJOR, QT_VERSION_MINOR, qt.majorVersion(), qt.minorVersion()) &&
           ZTVersionSatisfies(LIBAVFORMAT_VERSION_MAJOR, LIBAVFORMAT_VERSION_MINOR, int(AV_VERSION_MAJOR(av)),
                              int(AV_VERSION_MINOR(av)));
}

Value AppController::userDefaultsTable() {
    const QString home = StandardPaths::home();
    const QString movies = abbreviated(StandardPaths::moviesFolder());
    const QByteArray white = KeyedArchive::archiveColor(QColor(255, 255, 255), QString::fromLatin1(KeyedArchive::CalibratedWhite));
    const QByteArray black = KeyedArchive::archiveColor(QColor(0, 0, 0), QString::fromLatin1(KeyedArchive::CalibratedWhite));
    return Value::dict({
        {SettingsKey::ArchivePath, abbreviated(ZTDefaultArchivePath())},
        {SettingsKey::LASTSAVEDLIBWIDTH, 185.0f},
        {SettingsKey::LASTSAVEDMIBWIDTH, 225.0f},
        {SettingsKey::LASTSAVEDVIEWMODE, 0},
        {SettingsKey::LASTSAVEDTHUMBVALUE, 0.0f},
        {SettingsKey::TURNONSPLITVIEWMODE, true},
        {SettingsKey::MOVIEIMPORTLOCATION, home},
        {SettingsKey::TURNONTOOLTIP, true},
        {SettingsKey::ColorLabel, colorLabels()},
        {SettingsKey::MOVIESEARCHLOCATION, Value(QStringList{movies})},
        {SettingsKey::MOVIEEXPORTLOCATION, abbreviated(StandardPaths::desktopFolder())},
        {SettingsKey::MOVIEDEFAULTVOLUME, PlaybackDefaults::kShippedVolume},
        {SettingsKey::MOVIEDEFAULTSEEKTIME, PlaybackDefaults::kShippedSeekSeconds},
        {SettingsKey::MOVIEPLAYFULLSCREEN, false},
        {SettingsKey::FULLSCREENLOCATION, 0},
        {SettingsKey::ZTUSEAUTOUPDATE, true},
        {SettingsKey::ZTLATESTUPDATEDATE, QDateTime::currentDateTimeUtc()},
        {SettingsKey::USEAPPLEMEDIAKEYS, true},
        {SettingsKey::ZTSUBTITLELANG, QString::fromLatin1(PlaybackDefaults::kShippedSubtitleLanguage)},
        {SettingsKey::ZTSUBTITLEENCODING, QString::fromLatin1(PlaybackDefaults::kShippedSubtitleEncoding)},
        {SettingsKey::ZTSUBTITLEFONT, QStringLiteral("HelveticaNeue-Bold")},
        {SettingsKey::ZTSUBTITLEFONTSIZE, 24.0f},
        {SettingsKey::ZTSUBTITLEFONTCOLOR, white},
        {SettingsKey::ZTSUBTITLESHADOWCLR, black},
        {SettingsKey::ZTSUBTITLEOFFSET, 1.5f},
        {SettingsKey::ZTSUBTITLEBLUR, 4.0f},
        {SettingsKey::ZTSUBTITLEMARGINY, 10.0f},
        {SettingsKey::ZTSUBTITLEALIGNMENT, 0},
        {SettingsKey::ZTSUBTITLEDURATION, 5},
        {SettingsKey::ZTDEFAULTSTUDIO, Value(ZTDefaultStudioList())},
        {SettingsKey::ZTDEFAULTGENRE, Value(ZTDefaultGenreList())},
        {SettingsKey::ZTDEFAULTVIDEOKIND, Value(ZTDefaultVideoKindList())},
        {SettingsKey::ZTDEFAULTRATEDKIND, Value(ZTDefaultRatedList())},
        {SettingsKey::USELASTSAVEDFRAME, true},
        {SettingsKey::EXPORTPRESETORDER, 1},
        {SettingsKey::UPDATESYSTEMSOUND, false},
        {SettingsKey::MQDATEFORMAT, ZTSupportedDateFormat().value(0)},
        {SettingsKey::MOVIESEARCHAREA,
         Value::array({Value::dict({{QStringLiteral("Name"), QStringLiteral("Movies")}, {QStringLiteral("Path"), movies}})})},
        {SettingsKey::ZTPRINTSUMMARY, true},
        {SettingsKey::ZTPRINTTIME, true},
        {SettingsKey::ZTPRINTINDENTLEVEL, 1},
        {SettingsKey::ZTPRINTFONTNAME, QStringLiteral("Georgia-Bold")},
        {SettingsKey::ZTPRINTFONTSIZE, 13.0f},
        {SettingsKey::ZTAUTOPLAY, true},
        {SettingsKey::ZTAUTOADDITUNES, true},
        {SettingsKey::ZTSHOWGUIDE, true},
        {SettingsKey::ZTBOOKIMPORTLOCATION, home},
        {SettingsKey::ZTBOOKDEFAULTPARAGRAPHS, ZTBookDefaultParagraphStyles()},
    });
}

int AppController::initialize() {
    // Every default becomes a stored value at the first start, once the start goes on
    // (see awakeFromNib): a start that is refused leaves the settings file as it was.
    return UserDefaults::standard().setMissingDefaults(userDefaultsTable());
}

struct AppController::HandOver {
    QStringList paths;  // absolute
    QHash<QString, PathPresence::Found> found;
    // What the check on a worker found among the files the drives answered for.
    QSet<QString> unreadable, opened;
    bool checked = false;  // the check answered within its time
    bool ready = false;
    // It came while an import of handed-over movies ran or others were on their way: its
    // movies join what those select, though its drive answered after the import ended.
    bool joinsSelection = false;
};

AppController::AppController(Environment environment)
    : m_env(std::move(environment)),
      m_dropView(std::make_unique<MediaDropView>()),
      m_batchExportController(std::make_unique<BatchExportController>()) {
    // Nothing of the start reaches the settings file until the start goes on.
    UserDefaults::standard().holdWrites();
    if (!m_env.runAlert)
        m_env.runAlert = [](const QString& title, const QString& message) {
            return ZTAlertWindow::runNotice(title, message);
        };
    if (!m_env.checkSystemVersion) m_env.checkSystemVersion = ZTCheckSystemVersion;
    if (!m_env.checkHelper) m_env.checkHelper = ZTCheckHelper;
    if (!m_env.showMainWindow) m_env.showMainWindow = [this] { m_browser->showWindow(); };
    if (!m_env.runCautiousConfirm)
        m_env.runCautiousConfirm = m_env.runConfirm ? m_env.runConfirm
                                                    : [](const QString& title, const QString& message, const QString& ok,
                                                         const QString& cancel) {
                                                          return ZTAlertWindow::runQuestion(title, message, true, ok, cancel, true);
                                                      };
    if (!m_env.runConfirm)
        m_env.runConfirm = [](const QString& title, const QString& message, const QString& ok, const QString& cancel) {
            return ZTAlertWindow::runQuestion(title, message, true, ok, cancel);
        };
    if (!m_env.openUrl) m_env.openUrl = [](const QUrl& url) { ZTOpenWithDesktop(url); };
    // Help, feedback, the file manager, a finished movie: when the desktop has no program
    // for it, the user hears so (after the current event, not inside a process's signal).
    ZTDesktopOpenFailedHandler() = [this](const QString& target) {
        QTimer::singleShot(0, this, [this, target] {
            m_env.runAlert(ZTLocalizedString("Alert"), ZTLocalizedString("DesktopCannotOpen").arg(target));
        });
    };
    if (!m_env.exitApp) m_env.exitApp = [](int status) { QCoreApplication::exit(status); };
    if (!m_env.startRelaunchWaiter)
        m_env.startRelaunchWaiter = [] {
            const QStringList cmd =
                Relaunch::relaunchCommand(QCoreApplication::applicationFilePath(), QCoreApplication::applicationPid());
            return QProcess::startDetached(cmd.first(), cmd.mid(1));
        };
    if (!m_env.runUpdateWindow) m_env.runUpdateWindow = [](ZTUpdateWindow* w) { return w->exec() == QDialog::Accepted; };
    if (!m_env.canReadMatroska) m_env.canReadMatroska = [] { return MediaFormats::canReadMatroska(); };
    m_updateChecker = new ZTUpdateChecker(this);
    // The queue reports and hands finished movies over the way this controller does,
    // so whoever answers this controller's alerts and addresses answers the queue's.
    BatchExportController::Environment& queue = m_batchExportController->environment();
    queue.showAlert = [this](const QString& title, const QString& message) { m_env.runAlert(title, message); };
    queue.openFinishedMovie = [this](const QString& path) { m_env.openUrl(QUrl::fromLocalFile(path)); };
    queue.checkHelper = [this] { return m_env.checkHelper(); };

    readLibraryFile();
    m_browser = BrowserController::defaultController();
    wireBrowser();
}

void AppController::wireBrowser() {
    BrowserController::Hooks& h = m_browser->hooks();
    h.quit = [this] { quitAction(QuitFrom::User); };
    h.openBatchExport = [this] { openBatchExport(); };
    h.openMKV = [this] { openMKV(); };
    h.about = [this] { openAbout(); };
    h.help = [this] { openHelpAction(); };
    h.feedback = [this] { sendFeedbackAction(); };
    h.checkUpdate = [this] { checkUpdateAction(); };
    h.openMediaBrowser = [this] { MediaBrowser::mediaController(m_browser->mainWindow())->showWindow(); };
    h.openMovieBrowser = [this] { MovieBrowserController::movieController(m_browser->mainWindow())->showWindow(); };
    GeneralController::Environment& general = GeneralController::environment();
    general.checkUpdate = [this](std::function<void()> done) { checkUpdateAction(std::move(done)); };
    general.relaunch = [this] { return relaunchAction(); };
    general.isMovieImporting = [this] { return isMovieImporting(); };
    general.saveAllLibraryData = [this] { return m_browser->saveLibraryAction(); };
    general.libraryMoved = [this] { markLibraryStale(); };
}

AppController::~AppController() {
    if (UserDefaults::standard().writesHeld()) UserDefaults::standard().releaseWrites(false);
    ZTDesktopOpenFailedHandler() = nullptr;
    if (m_browser && BrowserController::defaultController() == m_browser) m_browser->hooks() = {};
    GeneralController::environment() = {};
    if (m_panel) {
        // The drop area belongs to this controller, not to the panel it was shown in.
        m_dropView->setParent(nullptr);
        delete m_panel;
    }
}

void AppController::readLibraryFile() {
    m_libraryPath = ZTCurrentWorkingPath();
    // The program's own folders, outside the library.
    ZTMakeAppSupportFolder();
    ZTMakeTempFolder();

    // A library file that exists but cannot be read is the user's library all the
    // same: it is reported and never replaced by an empty one.
    Plist::ReadResult current = Plist::readFile(m_libraryPath, SafeFile::kLibraryLimit);
    if (current.fileMissing) {
        m_libraryFileMissing = true;
        // Nor is a link to a drive that is not mounted, or a folder that holds the rest of
        // the user's library, a new library.
        m_linkToNothing = SafeFile::linkLeadingNowhere(m_libraryPath);
        m_libraryFileLost = m_linkToNothing.isEmpty() && holdsLibraryData(ZTCurrentArchivePath());
    } else if (!current.ok()) {
        m_libraryProblem = current.error;
    } else {
        m_libraryProblem = BrowserDataSource::libraryContentProblem(current.value);
        m_libraryListsSomething = listsAnything(current.value);
    }
    // The library store opens the same file next: a large library is parsed once.
    if (m_libraryProblem.isEmpty()) BrowserDataSource::keepStartupRead(m_libraryPath, std::move(current));
}

bool AppController::startNewLibraryBesideData() {
    const QString message = ZTLocalizedString("LibraryFileMissing").arg(ZTCurrentArchivePath(), m_libraryPath);
    sayOnErrorOutput(message);  // also where a start from a terminal waits for the answer
    const bool quit = m_env.runCautiousConfirm(ZTLocalizedString("Alert"), message, ZTLocalizedString("QuitMarquetide"),
                                               ZTLocalizedString("StartNewLibrary"));
    // A quit that came while the question waited (the session ending) has ended the
    // program: the alert was not answered.
    if (m_quitting) return false;
    if (quit) {
        terminate();
        return false;
    }
    return true;
}

void AppController::makeFoldersAndFirstFiles() {
    makeFolder(ZTCurrentArchivePath());
    makeFolder(ZTArchiveDataPath());
    // A new library beside the folders of one whose file is elsewhere lists them as not its own.
    if (m_libraryFileMissing) writeWhenMissing(m_libraryPath, ProjectFolderSweep::newLibrary(ZTArchiveDataPath()));
    writeWhenMissing(ZTCurrentMetadataPath(), Value::dict({{QStringLiteral("studio"), Value(ZTDefaultStudioList())},
                                                           {QStringLiteral("genre"), Value(ZTDefaultGenreList())},
                                                           {QStringLiteral("videoKind"), Value(ZTDefaultVideoKindList())}}));
    writeWhenMissing(ZTCurrentParagraphStylesPath(), Value::dict({{QStringLiteral("styles"), ZTBookDefaultParagraphStyles()}}));
}

void AppController::setupUI() {
    m_dropView->setHUDMode(true);
    m_dropView->setDelegate(this);
    m_batchExportController->setDelegate(this);
}

void AppController::awakeFromNib() {
    // Until the window is up, a quit ends the program instead (see endWhileStarting).
    struct Started {
        bool& starting;
        ~Started() {
            starting = false;
            // A start that ends here writes nothing of the settings it held.
            if (UserDefaults::standard().writesHeld()) UserDefaults::standard().releaseWrites(false);
        }
    } started{m_startingUp};
    setupUI();
    if (!m_env.checkSystemVersion()) {
        refuseToRun(QStringLiteral("InvalidMacOS"));
        return;
    }
    if (!m_env.checkHelper()) {
        refuseToRun(QStringLiteral("InvalidMarquetide"));
        return;
    }
    if (!m_libraryProblem.isEmpty()) {
        refuseToRun(QString(), ZTLocalizedString("DamagedLibraryErr").arg(m_libraryPath, m_libraryProblem));
        return;
    }
    if (!m_linkToNothing.isEmpty()) {
        // Whatever it leads to is out of reach, not gone: no new library is offered.
        refuseToRun(QString(), LibraryInstance::unreachableText(ZTCurrentArchivePath(), m_linkToNothing));
        return;
    }
    if (m_libraryFileLost && !startNewLibraryBesideData()) return;
    // Only a start that goes on writes the settings, and makes anything in the library folder.
    UserDefaults::standard().releaseWrites(true);
    makeFoldersAndFirstFiles();
    m_env.showMainWindow();
    // A quit that came while the window's start asked the user something has ended
    // the program: nothing more starts.
    if (m_quitting) return;
    // What killed runs left behind goes, away from the main thread.
    LeftoverSweep::start();
    // The sweep of the project folders killed imports left. Only a library read from its
    // file with nodes or movies names the folders of its movies: one made at this start,
    // or read without any, names none of them, and its folder may hold those of a library
    // whose file is elsewhere. Nothing is swept there.
    // The sweep gathers every name the library holds on this thread: once the window is
    // drawn, not between its showing and its first paint.
    if (m_libraryListsSomething)
        QTimer::singleShot(kSweepAfterShownMs, this, [this] {
            if (!m_quitting && m_browser && m_browser->isWindowBuilt())
                m_browser->importManager()->sweepOrphanedProjectFolders();
        });
    if (UserDefaults::standard().boolForKey(SettingsKey::ZTUSEAUTOUPDATE)) startVersionCheck(false);
}

void AppController::refuseToRun(const QString& messageKey, const QString& message) {
    const QString text = messageKey.isEmpty() ? message : ZTLocalizedString(messageKey);
    sayOnErrorOutput(text);  // also where a start from a terminal is refused
    m_env.runAlert(ZTLocalizedString("Alert"), text);
    // The alert has no Cancel button: whatever ends it, the program cannot go on.
    terminate();
}

void AppController::terminate() {
    m_terminated = true;
    // Before the event loop runs (start-up) the program simply does not enter it;
    // exiting now would also end every modal loop started later.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(1);
}

QString AppController::versionInformation() const {
    return QStringLiteral(MQ_VERSION);
}

QString AppController::buildVersion() const {
    return ZTLocalizedString("BuildNumber");
}

bool AppController::isMovieImporting() const {
    if (!m_browser || !m_batchExportController) return false;
    return m_browser->isImporting() || m_batchExportController->isProcessing();
}

// ---- quitting ---------------------------------------------------------------------

void AppController::waitForHelpers() {
    // The conversion program ends on its own once told; it is killed after its grace
    // period. Until then it may still be writing, so the program waits (bounded).
    QElapsedTimer clock;
    clock.start();
    while (ZTHelperLaunch::runningCount() > 0 && clock.elapsed() < m_helperWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
}

// An inspector left open holds what the user typed but has not confirmed; quitting keeps
// it as OK would, so it reaches the library before the library is written.
void AppController::commitOpenInspectors() {
    if (InfoInspector* one = InfoInspector::existingController(); one && one->isVisible()) one->saveAction(1);
    if (MultipleInfoInspector* several = MultipleInfoInspector::existingController(); several && several->isVisible())
        several->saveAction(1);
}

bool AppController::endWhileStarting() {
    m_quitting = true;
    m_terminated = true;
    Workers::beginQuit();
    // Ends the alert's own loop (and any below it); the start-up then returns.
    m_env.exitApp(0);
    return true;
}

bool AppController::quitAction(QuitFrom from) {
    if (m_quitting) {
        // The session ends while the quit names the files it leaves: the alert goes, and
        // the quit goes on.
        if (m_tellingAtQuit) m_env.exitApp(0);
        return false;
    }
    m_quitFrom = from;
    if (m_startingUp || m_terminated) return endWhileStarting();
    m_quitting = true;
    commitOpenInspectors();
    if (m_batchExportController->isProcessing()) {
        if (!m_env.runConfirm(ZTLocalizedString("Alert"), ZTLocalizedString("ProcessingTranscoding"), QString(), QString())) {
            return cancelQuit();
        }
        m_batchExportController->stopAllJobs();
        ZTQuitHelper();
        waitForHelpers();
    }
    // An import stops after the files in work, which join the library before it is
    // written; its thread is gone before anything of the application goes. The handed-over
    // files it had not taken are named below.
    m_browser->importManager()->stopImport();
    if (m_libraryStale) {
        // The library was moved: the copy in memory must not overwrite the moved file.
        m_browser->saveUIInformation();
    } else if (!m_browser->saveLibraryAction()) {
        if (!m_env.runConfirm(ZTLocalizedString("Alert"), ZTLocalizedString("QuitAfterSaveErr"),
                              ZTLocalizedString("QuitAnyway"), QString())) {
            return cancelQuit();
        }
    }
    // From here the quit is not called off: no new work starts.
    Workers::beginQuit();
    // What was handed over and never reaches the library (still waiting, its drive still
    // being asked, left by the stopped import, or come since the quit began): the user
    // hears which.
    QStringList left = handedOverFilesNotImported() + std::exchange(m_leftAtQuit, {});
    m_waitingForGuide.clear();
    m_waitingMovies.clear();
    m_handOvers.clear();
    m_handOverImporting = false;
    m_toldAtQuit = true;
    tellFilesNotImported(left);
    ZTQuitHelper();
    waitForHelpers();
    UserDefaults::standard().synchronize();
    m_env.exitApp(0);
    return true;
}

bool AppController::cancelQuit() {
    m_quitting = false;
    // What was handed over meanwhile is opened after all.
    if (!m_leftAtQuit.isEmpty()) openFiles(std::exchange(m_leftAtQuit, {}));
    return false;
}

bool AppController::relaunchAction() {
    m_browser->saveUIInformation();
    ZTQuitHelper();
    waitForHelpers();
    UserDefaults::standard().synchronize();
    if (!m_env.startRelaunchWaiter()) {
        m_env.runAlert(ZTLocalizedString("Alert"), ZTLocalizedString("RelaunchErr"));
        return false;
    }
    m_quitting = true;
    m_env.exitApp(0);
    return true;
}

// ---- update check -----------------------------------------------------------------

bool AppController::isCheckUpdating() const {
    return m_updateChecker->isChecking();
}

void AppController::checkUpdateAction(std::function<void()> done) {
    if (isCheckUpdating()) {
        if (done) done();
        return;
    }
    startVersionCheck(true, std::move(done));
}

void AppController::startVersionCheck(bool byHand, std::function<void()> done) {
    if (isCheckUpdating()) return;
    m_checkUpdateByManually = byHand;
    const QString local = versionInformation();
    m_updateChecker->start(local, [this, local, done = std::move(done)](const ZTUpdateChecker::Result& r) {
        const bool byHand = m_checkUpdateByManually;
        m_checkUpdateByManually = false;
        using O = ZTUpdateChecker::Outcome;
        // Whoever waits for the check hears of its end before any window it opens.
        if (r.outcome == O::Newer || r.outcome == O::UpToDate)
            UserDefaults::standard().setObject(SettingsKey::ZTLATESTUPDATEDATE, Value(QDateTime::currentDateTimeUtc()));
        if (done) done();
        if (r.outcome == O::Newer) {
            ZTUpdateWindow window(m_browser && m_browser->isWindowBuilt() ? m_browser->window() : nullptr);
            window.setContents(r.remoteVersion, r.releaseNotes);
            if (m_env.runUpdateWindow(&window)) m_env.openUrl(QUrl(QString::fromLatin1(ZTUpdateCheck::ProductAddress)));
            NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateKeyWindow);
        } else if (r.outcome == O::UpToDate) {
            if (byHand) m_env.runAlert(ZTLocalizedString("Uptodate"), ZTLocalizedString("UpToDate").arg(local));
        } else if (byHand) {
            // No address, no answer, no document: a check asked for by hand says so.
            m_env.runAlert(ZTLocalizedString("Alert"), ZTLocalizedString("UpdateCheckFailed"));
        }
    });
}

// ---- about, help, feedback ------------------------------------------------------------

void AppController::openAbout() {
    if (m_aboutWindow && m_aboutWindow->isVisible()) return;
    auto* about = new ZTAboutWindow(versionInformation(), buildVersion(),
                                    m_browser && m_browser->isWindowBuilt() ? m_browser->window() : nullptr);
    about->setAttribute(Qt::WA_DeleteOnClose);
    m_aboutWindow = about;
    QObject::connect(about, &QDialog::finished, [] {
        NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateKeyWindow);
    });
    about->open();
}

QString AppController::helpDocumentPath() {
    const QString name = QStringLiteral("Marquetide Help.pdf");
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/marquetide/") + name;
    if (QFileInfo::exists(installed)) return QFileInfo(installed).canonicalFilePath();
    // No document beside the program: the help text is written as a PDF once.
    const QString made = ZTDefaultTempFolder() + QLatin1Char('/') + name;
    QPdfWriter pdf(made);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setTitle(ZTLocalizedString("MarquetideHelp"));
    QTextDocument doc;
    doc.setPlainText(ZTLocalizedString("HelpText"));
    QPainter painter(&pdf);
    if (!painter.isActive()) return QString();
    doc.setPageSize(QSizeF(pdf.width(), pdf.height()));
    QFont f = doc.defaultFont();
    f.setPointSizeF(11);
    doc.setDefaultFont(f);
    doc.drawContents(&painter);
    painter.end();
    return made;
}

void AppController::openHelpAction() {
    const QString path = helpDocumentPath();
    if (path.isEmpty()) return;
    m_env.openUrl(QUrl::fromLocalFile(path));
}

QUrl AppController::feedbackUrl() {
    const QByteArray subject = QUrl::toPercentEncoding(QStringLiteral("[Marquetide Feedback]"));
    const QByteArray body = QUrl::toPercentEncoding(QStringLiteral("We read all feedback carefully. Thanks again."));
    return QUrl::fromEncoded("mailto:support@marquetide.org?subject=" + subject + "&body=" + body, QUrl::StrictMode);
}

void AppController::sendFeedbackAction() {
    m_env.openUrl(feedbackUrl());
}

// ---- conversion panel ---------------------------------------------------------------

ConversionPanel* AppController::conversionPanel() {
    if (!m_panel) {
        // Owned here, not by the main window: it holds the drop area, which this
        // controller owns and must outlive the panel.
        m_panel = new ConversionPanel(nullptr);
        if (m_browser && m_browser->isWindowBuilt()) m_panel->setHostWindow(m_browser->window());
        // The queue and the drop area themselves, in place of the panel's stand-ins.
        m_panel->setBatchExportView(m_batchExportController->view());
        m_panel->setDragView(m_dropView.get());
    }
    return m_panel;
}

void AppController::toggleConversionPanel(bool batch) {
    ConversionPanel* panel = conversionPanel();
    const auto wanted = batch ? ConversionPanel::Mode::BatchExport : ConversionPanel::Mode::Drag;
    const bool visible = panel->isVisible() && !panel->isFading();
    if (visible && panel->mode() == wanted) {
        panel->fadeOut();
        return;
    }
    if (batch) panel->changeToBatchExportView();
    else panel->changeToDragView();
    if (!visible) panel->fadeIn();
}

void AppController::openBatchExport() {
    toggleConversionPanel(true);
}

void AppController::openMKV() {
    toggleConversionPanel(false);
}

QString AppController::badgeLabel(int percent) {
    if (percent == 0 || percent == 100) return QString();
    return QStringLiteral(" %1%").arg(percent);
}

void AppController::updateBatchStatus(BatchExportController* controller) {
    if (!controller) return;
    m_badge = badgeLabel(controller->currentProcessingPercent());
    // No dock here: the progress shows in the titles of the main window and the panel.
    if (m_browser && m_browser->isWindowBuilt())
        m_browser->window()->setWindowTitle(ZTLocalizedString("AppName") + m_badge);
    if (m_panel && m_panel->mode() == ConversionPanel::Mode::BatchExport)
        m_panel->setWindowTitle(ZTLocalizedString("BatchExport") + m_badge);
}

QStringList AppController::unsavedWork() const {
    // Diagnostics on standard error, as the guard's own lines are.
    QStringList lines = handedOverFilesNotImported();
    for (QString& line : lines) line = ZTLocalizedString("FileNotImportedAtQuit").arg(QDir::toNativeSeparators(line));
    if (!m_browser) return lines;
    if (m_batchExportController && m_batchExportController->isProcessing()) lines << QStringLiteral("the conversion under way");
    if (m_browser->isImporting()) lines << QStringLiteral("the import under way");
    if (UserDefaults::standard().hasUnsavedChanges()) lines << QStringLiteral("settings not yet written");
    // A project or playlist pane shows and plays what the library holds; a trailer or a
    // book counts while it holds an edit not yet written.
    if (const ItemsDataSource* items = m_browser->itemsDataSource()) {
        const HostedPane* pane = items->openPane();
        if (pane && pane->holdsUnwrittenEdits())
            lines << (dynamic_cast<const BookPane*>(pane) ? QStringLiteral("the edits of the open book")
                                                          : QStringLiteral("the edits of the open trailer"));
    }
    // Text typed into a field and not yet taken (an inspector's, a rename's). A file panel's
    // own fields are not the user's work (a path typed into its name field): nothing is lost
    // with the panel.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && qobject_cast<const QFileDialog*>(focus->window())) focus = nullptr;
    const auto* line = qobject_cast<const QLineEdit*>(focus);
    const auto* text = qobject_cast<const QTextEdit*>(focus);
    const auto* plain = qobject_cast<const QPlainTextEdit*>(focus);
    if ((line && line->isModified()) || (text && text->document()->isModified()) ||
        (plain && plain->document()->isModified()))
        lines << QStringLiteral("text typed into a field and not yet taken");
    const BrowserDataSource* source = m_browser->isWindowBuilt() ? m_browser->dataSource() : nullptr;
    if (source && source->isLibraryUsable() && !m_libraryStale && !source->memoryWritten())
        lines << QStringLiteral("library changes not yet written to %1").arg(QDir::toNativeSeparators(m_libraryPath));
    return lines;
}

QStringList AppController::handedOverFilesNotImported() const {
    QStringList files = m_waitingForGuide;
    for (const std::shared_ptr<HandOver>& handOver : m_handOvers) files << handOver->paths;
    files << m_waitingMovies;
    if (m_handOverImporting && m_browser) files << m_browser->importManager()->filesNotImported();
    return files;
}

void AppController::activeBatchWindow(BatchExportController* controller) {
    if (!controller) return;
    if (!m_panel || !m_panel->isVisible()) openBatchExport();
}

void AppController::didDraggedItem(MediaDropView* view) {
    if (!view) return;
    if (m_env.canReadMatroska()) {
        m_batchExportController->setBatchItems(view->draggedFiles());
        view->cleanUpItems();
        conversionPanel()->changeToBatchExportView();
        return;
    }
    m_env.runAlert(ZTLocalizedString("Alert"), ZTLocalizedString("PerianErrMsg"));
    if (m_panel) m_panel->hide();
}

// ---- files handed to the program ----------------------------------------------------

namespace {
// One line of the alert about files not opened: the file's name and why.
QString notOpenedLine(const QString& path, const char* reasonKey) {
    return ZTLocalizedString("OpenFileReason").arg(QFileInfo(path).fileName(), ZTLocalizedString(reasonKey));
}
}  // namespace


namespace {
// How long one question of the check to a file's drive (may it be read, does the Matroska
// movie open) may wait before the files count as lying on a drive that does not answer:
// far beyond what a local file takes on a busy machine.
constexpr std::chrono::milliseconds kOpeningQuestionLimit{10000};

bool isMatroska(const QString& path) { return QFileInfo(path).suffix().compare(QLatin1String("mkv"), Qt::CaseInsensitive) == 0; }
}  // namespace

void AppController::openFiles(const QStringList& paths) {
    // Files that come once the quit has begun (or waited for a question the quit ended)
    // are not imported: the library is being written and the program is going. They are
    // named.
    if (m_quitting || Workers::quitHasBegun()) {
        leaveAtQuit(paths);
        return;
    }
    // The codec guide of a first start comes first; the files' answer (one alert at most)
    // follows it rather than stacking over it.
    if (ZTCodecGuide* guide = m_browser ? m_browser->codecGuide() : nullptr; guide && guide->isPending()) {
        // They wait with those that came before them; a quit meanwhile names them.
        if (m_waitingForGuide.isEmpty())
            connect(guide, &ZTCodecGuide::guideClosed, this, [this] { openFiles(std::exchange(m_waitingForGuide, {})); },
                    Qt::SingleShotConnection);
        m_waitingForGuide << paths;
        return;
    }
    // Nothing here asks a drive anything: one that stopped answering (a network share whose
    // server went away) would hold the window for good. The drives are asked on workers.
    auto handOver = std::make_shared<HandOver>();
    for (const QString& p : paths)
        if (!p.isEmpty()) handOver->paths << QFileInfo(p).absoluteFilePath();
    if (handOver->paths.isEmpty()) return;
    handOver->joinsSelection = (m_handOverImporting && m_browser && m_browser->isImporting()) || !m_handOvers.empty() ||
                               !m_waitingMovies.isEmpty();
    m_handOvers.push_back(handOver);
    PathPresence::ask(handOver->paths, this, [this, handOver](const QHash<QString, PathPresence::Found>& found) {
        handOver->found = found;
        checkOpening(handOver);
    });
}

void AppController::checkOpening(const std::shared_ptr<HandOver>& handOver) {
    QStringList files;
    for (const QString& p : handOver->paths)
        if (const PathPresence::Found f = handOver->found.value(p); f.answered && f.isFile) files << p;
    if (files.isEmpty() || m_quitting || Workers::quitHasBegun()) {
        handOver->checked = handOver->ready = true;
        openAnsweredFiles();
        return;
    }
    QPointer<AppController> self(this);
    const auto take = [self, handOver](bool checked, const QSet<QString>& unreadable, const QSet<QString>& opened) {
        if (!self || handOver->ready) return;
        handOver->checked = checked;
        handOver->unreadable = unreadable;
        handOver->opened = opened;
        handOver->ready = true;
        self->openAnsweredFiles();
    };
    // A drive that answered what a file is may still hold the one who opens it: the files
    // are then named once a question has waited its limit, and the worker is left to the
    // quit's bound. Only the questions are timed: the check has a thread of its own (a pool
    // busy with pictures of a sleeping share would hold it back), and the decoders it opens
    // at their first use are opened before it asks.
    struct Opened {
        bool checked = false;  // false: the quit began first
        QSet<QString> unreadable, opened;
    };
    const bool matroska = m_env.canReadMatroska();
    Workers::runThenForDrive<Opened>(
        this,
        [files, matroska](Workers::DriveQuestions& drive) {
            drive.answered();
            Opened out;
            if (matroska) LazyLibraries::ready(LazyLibraries::Set::FFmpeg);
            for (const QString& p : files) {
                if (Workers::quitHasBegun()) return out;
                drive.asking();
                if (::access(QFile::encodeName(p).constData(), R_OK) != 0) out.unreadable << p;
                else if (matroska && isMatroska(p) && MediaFile::open(p)) out.opened << p;
                drive.answered();
            }
            out.checked = true;
            return out;
        },
        kOpeningQuestionLimit,
        [take](Opened out) {
            if (out.checked) take(true, out.unreadable, out.opened);
        },
        [take] { take(false, {}, {}); });
}

void AppController::openAnsweredFiles() {
    while (!m_handOvers.empty() && m_handOvers.front()->ready) {
        const std::shared_ptr<HandOver> handOver = m_handOvers.front();
        m_handOvers.pop_front();
        openFoundFiles(*handOver);
    }
}

void AppController::openFoundFiles(const HandOver& handOver) {
    if (m_quitting || Workers::quitHasBegun()) {
        leaveAtQuit(handOver.paths);
        return;
    }
    QStringList movies, refused;
    auto refuse = [&refused](const QString& path, const char* reasonKey) { refused << notOpenedLine(path, reasonKey); };
    const QStringList importable = ImportManager::checkQuickTimeFormatList();
    for (const QString& p : handOver.paths) {
        const PathPresence::Found f = handOver.found.value(p);
        const QString ext = QFileInfo(p).suffix().toLower();
        if (!f.answered) refuse(p, "OpenFileNoAnswer");
        else if (!f.exists) refuse(p, "OpenFileMissing");
        // A folder's movies are imported, as the folder node's import finds them.
        else if (f.isDir) movies << p;
        else if (!f.isFile) refuse(p, "OpenFileUnreadable");
        else if (!handOver.checked) refuse(p, "OpenFileNoAnswer");
        else if (handOver.unreadable.contains(p)) refuse(p, "OpenFileUnreadable");
        else if (ext == QLatin1String("mkv")) {
            // A Matroska movie is imported like any other (the conversion queue takes what
            // is dropped on the converter's drop area). One the media layer cannot open is
            // named here, with the reason.
            if (!m_env.canReadMatroska()) refuse(p, "OpenFileNoMatroska");
            else if (!handOver.opened.contains(p)) refuse(p, "OpenFileNotAMovie");
            else movies << p;
        } else if (importable.contains(ext, Qt::CaseInsensitive)) movies << p;
        else refuse(p, "OpenFileUnknownType");
    }
    if (!movies.isEmpty()) {
        ImportManager* import = m_browser->importManager();
        if (import->isImporting() || !m_waitingMovies.isEmpty()) {
            // Files that come while an import runs (later starts at the same moment, the
            // command line's files with a later start's) wait for its end, behind those
            // that came before them.
            if (m_waitingMovies.isEmpty())
                import->whenIdle([self = QPointer<AppController>(this)] {
                    if (self) self->importWaitingMovies();
                });
            m_waitingMovies << movies;
        } else if (!importHandedOverMovies(movies, handOver.joinsSelection && m_lastImportHandedOver)) {
            for (const QString& p : movies) refuse(p, "OpenFileNotImported");
        }
    }
    // Told after the files answered with these are taken too: the alert waits for the user
    // in an event loop of its own.
    if (!refused.isEmpty()) QTimer::singleShot(0, this, [this, refused] { tellFilesNotOpened(refused); });
}

bool AppController::importHandedOverMovies(const QStringList& movies, bool joinSelection) {
    BrowserDataSource* source = m_browser->dataSource();
    // Into the selected project; else the first project; else a new one.
    Value target = source->selectedItem();
    if (!target.isDict() || nodeTypeOrProject(target) != NodeType::Project) {
        target = Value();
        const Value nodes = source->libraryDictionary().value(LibraryKeys::Library);
        for (size_t i = 0; i < nodes.size() && target.isNull(); ++i)
            if (nodeTypeOrProject(nodes.at(i)) == NodeType::Project) target = nodes.at(i);
    }
    if (target.isNull()) target = source->createDocument(NodeType::Project);
    ImportManager* import = m_browser->importManager();
    const bool started = !target.isNull() && import->startFileImport(target, movies, joinSelection);
    m_lastImportHandedOver = started;
    if (started) {
        m_handOverImporting = true;
        // Queued before anything waiting for this import's end: its files are in the
        // library or named in its results by then.
        import->whenIdle([self = QPointer<AppController>(this)] {
            if (self) self->m_handOverImporting = false;
        });
    }
    return started;
}

void AppController::importWaitingMovies() {
    const QStringList movies = std::exchange(m_waitingMovies, {});
    if (movies.isEmpty()) return;
    // Files still waiting when the quit came are not imported: the library is written.
    if (m_quitting || Workers::quitHasBegun()) {
        leaveAtQuit(movies);
        return;
    }
    // They came while the last hand-over was imported: all of them end up selected, as
    // the movies of one hand-over are.
    if (importHandedOverMovies(movies, m_lastImportHandedOver)) return;
    QStringList refused;
    for (const QString& p : movies) refused << notOpenedLine(p, "OpenFileNotImported");
    tellFilesNotOpened(refused);
}

void AppController::tellFilesNotImported(const QStringList& paths) {
    QStringList files;
    for (const QString& p : paths)
        if (!p.isEmpty()) files << QDir::toNativeSeparators(QFileInfo(p).absoluteFilePath());
    if (files.isEmpty()) return;
    for (const QString& file : files) sayOnErrorOutput(ZTLocalizedString("FileNotImportedAtQuit").arg(file));
    // Nobody may be there to answer an alert when the session ends the program.
    if (m_quitting && m_quitFrom != QuitFrom::User) return;
    m_tellingAtQuit = true;
    const QString message = ZTLocalizedString("FilesNotImportedAtQuit").arg(files.join(QLatin1Char('\n')));
    m_env.runAlert(ZTLocalizedString("Alert"), message);
    m_tellingAtQuit = false;
}

void AppController::leaveAtQuit(const QStringList& paths) {
    // A start that ends (refused, or quit during its questions) names nothing of its own.
    if (!m_toldAtQuit && !m_terminated) {
        m_leftAtQuit << paths;
        return;
    }
    // The quit has named its files already, and may be past any alert: standard error only.
    const QuitFrom from = std::exchange(m_quitFrom, QuitFrom::Session);
    tellFilesNotImported(paths);
    m_quitFrom = from;
}

void AppController::tellFilesNotOpened(const QStringList& lines) {
    if (lines.isEmpty()) return;
    const QString message = ZTLocalizedString("OpenFileIgnored").arg(lines.join(QLatin1Char('\n')));
    sayOnErrorOutput(message);  // also where a start from a terminal named them
    m_env.runAlert(ZTLocalizedString("Alert"), message);
}
