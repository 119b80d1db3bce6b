#include "AppController.h"

#include "BatchExportController.h"
#include "BrowserController.h"
#include "KeyedArchive.h"
#include "MediaDropView.h"
#include "Plist.h"
#include "StandardPaths.h"
#include "UserDefaults.h"
#include "ZTAlertWindow.h"
#include "ZTDefaultLists.h"
#include "ZTFunctions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QVersionNumber>
#include <QWidget>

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

// Creates the folder (with the folders above it) unless something is at its path.
void makeFolder(const QString& path) {
    if (!QFileInfo::exists(path)) QDir().mkpath(path);
}

void writeWhenMissing(const QString& path, const Value& contents) {
    if (!QFileInfo::exists(path)) Plist::writeFile(path, contents);
}
}

bool ZTVersionSatisfies(int builtMajor, int builtMinor, int runningMajor, int runningMinor) {
    return runningMajor == builtMajor && runningMinor >= builtMinor;
}

bool ZTCheckSystemVersion() {
    const QVersionNumber qt = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
    const unsigned av = avformat_version();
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
        {QString::fromLatin1(ZTArchivePathKey), abbreviated(ZTDefaultArchivePath())},
        {QStringLiteral("LASTSAVEDLIBWIDTH"), 185.0f},
        {QStringLiteral("LASTSAVEDMIBWIDTH"), 225.0f},
        {QStringLiteral("LASTSAVEDVIEWMODE"), 0},
        {QStringLiteral("LASTSAVEDTHUMBVALUE"), 0.0f},
        {QStringLiteral("TURNONSPLITVIEWMODE"), true},
        {QStringLiteral("MOVIEIMPORTLOCATION"), home},
        {QStringLiteral("TURNONTOOLTIP"), true},
        {QStringLiteral("ColorLabel"), colorLabels()},
        {QStringLiteral("MOVIESEARCHLOCATION"), Value(QStringList{movies})},
        {QStringLiteral("MOVIEEXPORTLOCATION"), abbreviated(StandardPaths::desktopFolder())},
        {QStringLiteral("MOVIEDEFAULTVOLUME"), 1.0f},
        {QStringLiteral("MOVIEDEFAULTSEEKTIME"), 10},
        {QStringLiteral("MOVIEPLAYFULLSCREEN"), false},
        {QStringLiteral("FULLSCREENLOCATION"), 0},
        {QStringLiteral("ZTUSEAUTOUPDATE"), true},
        {QStringLiteral("ZTLATESTUPDATEDATE"), QDateTime::currentDateTimeUtc()},
        {QStringLiteral("USEAPPLEMEDIAKEYS"), true},
        {QStringLiteral("ZTSUBTITLELANG"), QStringLiteral("English")},
        {QStringLiteral("ZTSUBTITLEENCODING"), QStringLiteral("UTF-8")},
        {QStringLiteral("ZTSUBTITLEFONT"), QStringLiteral("HelveticaNeue-Bold")},
        {QStringLiteral("ZTSUBTITLEFONTSIZE"), 24.0f},
        {QStringLiteral("ZTSUBTITLEFONTCOLOR"), white},
        {QStringLiteral("ZTSUBTITLESHADOWCLR"), black},
        {QStringLiteral("ZTSUBTITLEOFFSET"), 1.5f},
        {QStringLiteral("ZTSUBTITLEBLUR"), 4.0f},
        {QStringLiteral("ZTSUBTITLEMARGINY"), 10.0f},
        {QStringLiteral("ZTSUBTITLEALIGNMENT"), 0},
        {QStringLiteral("ZTSUBTITLEDURATION"), 5},
        {QStringLiteral("ZTDEFAULTSTUDIO"), Value(ZTDefaultStudioList())},
        {QStringLiteral("ZTDEFAULTGENRE"), Value(ZTDefaultGenreList())},
        {QStringLiteral("ZTDEFAULTVIDEOKIND"), Value(ZTDefaultVideoKindList())},
        {QStringLiteral("ZTDEFAULTRATEDKIND"), Value(ZTDefaultRatedList())},
        {QStringLiteral("USELASTSAVEDFRAME"), true},
        {QStringLiteral("EXPORTPRESETORDER"), 1},
        {QStringLiteral("UPDATESYSTEMSOUND"), false},
        {QStringLiteral("MQDATEFORMAT"), ZTSupportedDateFormat().value(0)},
        {QStringLiteral("MOVIESEARCHAREA"),
         Value::array({Value::dict({{QStringLiteral("Name"), QStringLiteral("Movies")}, {QStringLiteral("Path"), movies}})})},
        {QStringLiteral("ZTPRINTSUMMARY"), true},
        {QStringLiteral("ZTPRINTTIME"), true},
        {QStringLiteral("ZTPRINTINDENTLEVEL"), 1},
        {QStringLiteral("ZTPRINTFONTNAME"), QStringLiteral("Georgia-Bold")},
        {QStringLiteral("ZTPRINTFONTSIZE"), 13.0f},
        {QStringLiteral("ZTAUTOPLAY"), true},
        {QStringLiteral("ZTAUTOADDITUNES"), true},
        {QStringLiteral("ZTSHOWGUIDE"), true},
        {QStringLiteral("ZTBOOKIMPORTLOCATION"), home},
        {QStringLiteral("ZTBOOKDEFAULTPARAGRAPHS"), ZTBookDefaultParagraphStyles()},
    });
}

int AppController::initialize() {
    UserDefaults& defaults = UserDefaults::standard();
    const int written = defaults.setMissingDefaults(userDefaultsTable());
    // Every default becomes a stored value at the first start.
    if (written > 0) defaults.synchronize();
    return written;
}

AppController::AppController(Environment environment)
    : m_env(std::move(environment)),
      m_dropView(std::make_unique<MediaDropView>()),
      m_batchExportController(std::make_unique<BatchExportController>()) {
    if (!m_env.runAlert)
        m_env.runAlert = [](const QString& title, const QString& message) {
            ZTAlertWindow* alert = ZTAlertWindow::defaultController();
            alert->setShowCancel(false);
            alert->runAlertWindow(title, message);
            return alert->returnValue();
        };
    if (!m_env.checkSystemVersion) m_env.checkSystemVersion = ZTCheckSystemVersion;
    if (!m_env.checkHelper) m_env.checkHelper = ZTCheckHelper;
    if (!m_env.showMainWindow) m_env.showMainWindow = [this] { m_browser->showWindow(); };

    makeFoldersAndFirstFiles();
    m_browser = BrowserController::defaultController();
}

AppController::~AppController() = default;

void AppController::makeFoldersAndFirstFiles() {
    const QString library = ZTCurrentArchivePath();
    m_libraryPath = ZTCurrentWorkingPath();

    ZTMakeAppSupportFolder();
    ZTMakeTempFolder();
    makeFolder(library);
    makeFolder(ZTArchiveDataPath());

    // A library file that exists but cannot be read is the user's library all the
    // same: it is reported and never replaced by an empty one.
    const Plist::ReadResult current = Plist::readFile(m_libraryPath, SafeFile::kLibraryLimit);
    if (current.fileMissing) Plist::writeFile(m_libraryPath, ZTDefaultXML());
    else if (!current.ok()) m_libraryProblem = current.error;
    else if (!current.value.isDict()) m_libraryProblem = QStringLiteral("not a library file");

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
    m_env.showMainWindow();
}

void AppController::refuseToRun(const QString& messageKey, const QString& message) {
    m_env.runAlert(ZTLocalizedString("Alert"), messageKey.isEmpty() ? message : ZTLocalizedString(messageKey));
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
