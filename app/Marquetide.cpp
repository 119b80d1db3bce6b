#include "app/Marquetide.h"

#include "app/AppController.h"
#include "app/BrowserController.h"
#include "platform/FirstExposure.h"
#include "platform/LazyLibraries.h"
#include "app/LibraryInstance.h"
#include "platform/TerminationSignal.h"
#include "platform/Workers.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSessionManager>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// How long the quit waits for workers that no object joins.
constexpr std::chrono::seconds kWorkersAtQuit{5};
// How long after a SIGTERM the last guard ends the process where nothing unsaved is lost,
// whether the main thread has not taken the signal up or its quit waits (else it waits up
// to TerminationSignal::LastGuard::kHeldLimit, and names what is lost).
constexpr std::chrono::seconds kSigtermNotTakenUp{10};
}  // namespace

Marquetide::Marquetide(int& argc, char** argv) : m_app(std::make_unique<QApplication>(argc, argv)) {
    QApplication::setApplicationName(QStringLiteral("Marquetide"));
    QApplication::setApplicationVersion(QStringLiteral(MQ_VERSION));
    // The desktop entry's name: the desktop ties the windows to the entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.marquetide.Marquetide"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/Marquetide.svg")));
    // The main window's close button quits through the orderly quit itself.
    QApplication::setQuitOnLastWindowClosed(false);
    FirstExposure::reportWhenAsked();
    // A library opened at its first use that has gone since the start (removed, or
    // replaced by another version): the user is told which, and the program goes on
    // without movies.
    LazyLibraries::setAlert([](const QString& text) {
        std::fprintf(stderr, "Marquetide: %s\n", qPrintable(text));
        ZTAlertWindow::runNotice(ZTLocalizedString("Alert"), text);
    });
}

Marquetide::~Marquetide() {
    // A SIGTERM bounds the quit too (a wait for a thread a sleeping drive holds may never
    // end): the last guard stays until the library is given back.
    // Every worker ends while the application object still stands: the objects that
    // own workers stop and join them as they go (the window and all it holds with the
    // browser controller), and the rest are waited for here.
    Workers::beginQuit();
    m_controller.reset();
    BrowserController::releaseDefaultController();
    // The library is written and the controller gone: a quit held from here on loses
    // nothing more than the files it names.
    if (m_lastGuard) m_lastGuard->takeStock();
    // The library is saved by now. A worker stuck in the file system (a picture or a
    // movie on a network mount that stopped answering) may never end, so the wait has
    // a limit.
    const int stuck = Workers::waitForAll(kWorkersAtQuit);
    // The library's lock goes last, once nothing can write the library any more.
    m_instance.reset();
    m_lastGuard.reset();
    if (stuck > 0) {
        // The workers still at work may wake at any moment and use the application
        // object, the thread pool, image plugins and what the static objects hold:
        // none of it may go while they run. The process ends here instead, without
        // running another destructor (the pool's own would wait for them again); the
        // system ends the stuck threads with it, a moment after the lock was given back.
        // Nothing is left to save: the library and the window state were written by the
        // quit.
        std::fprintf(stderr,
                     "Marquetide: %d worker(s) did not end within %d s of the quit (a file system that does not "
                     "answer?); the program ends without them\n",
                     stuck, int(kWorkersAtQuit.count()));
        std::fflush(stdout);
        std::_Exit(m_status);
    }
}

void Marquetide::MainMenu() {
    m_controller = std::make_unique<AppController>();
}

int Marquetide::run() {
    m_status = startAndRun();
    return m_status;
}

int Marquetide::startAndRun() {
    // From the very start: a SIGTERM during start-up waits in its pipe until the event
    // loop runs and then takes the orderly quit like any other.
    TerminationSignal::install([this] {
        if (m_controller) {
            m_controller->quitAction();
            // What the quit wrote is known to the guard at once: a quit held next (a
            // panel waiting for its look-up of a sleeping drive as it goes) ends within
            // the shorter bound when nothing else is unsaved.
            if (m_lastGuard) m_lastGuard->takeStock();
        } else {
            m_terminateRequested = true;
            // Before the controller exists the only loop is the alert of a library this
            // start may not open: the program ends with it.
            if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(1);
        }
    });
    // Files named on the command line are handed over once the window is up.
    const QStringList files = QApplication::arguments().mid(1);
    // One library, one program: before anything is written, this start either holds the
    // library or hands its files to the program that does.
    m_instance = std::make_unique<LibraryInstance>(ZTCurrentArchivePath());
    switch (m_instance->claim(files)) {
    case LibraryInstance::Claim::Owner:
        // Ahead of those later starts hand over, and named with them should the program end first.
        m_handedOver = files;
        break;
    case LibraryInstance::Claim::HandedOver: return 0;
    case LibraryInstance::Claim::HeldElsewhere:
    case LibraryInstance::Claim::NoAnswer:
    case LibraryInstance::Claim::Unlockable:
        std::fprintf(stderr, "Marquetide: %s\n", qPrintable(m_instance->refusal()));
        if (!m_terminateRequested) ZTAlertWindow::runNotice(ZTLocalizedString("Alert"), m_instance->refusal());
        return 1;
    }
    // A main thread held for good (a call into a drive that stopped answering) never takes
    // a SIGTERM up: the process then ends without it, at once where nothing is left
    // unsaved, else after naming what is lost, and gives the library back.
    const QByteArray lock = QFile::encodeName(ZTCurrentArchivePath() + QLatin1Char('/') + LibraryInstance::lockFileName());
    m_lastGuard = std::make_unique<TerminationSignal::LastGuard>(
        kSigtermNotTakenUp, [this] { return unsavedWork(); }, [lock] { ::unlink(lock.constData()); });
    QObject::connect(m_instance.get(), &LibraryInstance::filesHandedOver, m_instance.get(),
                     [this](const QStringList& handed) { takeHandedOverFiles(handed); });
    // A program on its way out takes nothing: the later start waits for the lock.
    m_instance->setAccepting([this] { return !m_controller || !(m_controller->isTerminated() || m_controller->isQuitting()); });
    AppController::initialize();
    MainMenu();
    m_controller->awakeFromNib();
    // A start-up refused ends with 1; a quit that came during it (SIGTERM while one of
    // its alerts was up) is a quit like any other.
    if (m_controller->isTerminated()) {
        const int status = m_controller->isQuitting() ? 0 : 1;
        // The files given to this start, and those later starts handed over meanwhile,
        // reach no library: the user hears which.
        m_controller->tellFilesNotImported(std::exchange(m_handedOver, {}));
        return status;
    }
    if (m_terminateRequested) m_controller->quitAction();

    AppController* controller = m_controller.get();
    // Every way out saves in the same order: the session ending takes the road of the
    // Quit command too.
    QObject::connect(m_app.get(), &QGuiApplication::commitDataRequest, m_app.get(), [controller](QSessionManager& manager) {
        if (!controller->isQuitting() && !controller->quitAction()) manager.cancel();
    });
    m_openingFiles = true;
    if (!m_handedOver.isEmpty()) controller->openFiles(std::exchange(m_handedOver, {}));
    // A quit already taken (SIGTERM while an alert above was open) ends here.
    if (controller->isQuitting()) return 0;
    return m_app->exec();
}

QStringList Marquetide::unsavedWork() const {
    // The files handed over before the window was up wait here; named as the quit names them.
    QStringList lines;
    for (const QString& file : m_handedOver)
        if (!file.isEmpty()) lines << ZTLocalizedString("FileNotImportedAtQuit").arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
    if (m_controller) lines << m_controller->unsavedWork();
    return lines;
}

void Marquetide::takeHandedOverFiles(const QStringList& files) {
    if (!m_controller) {
        m_handedOver << files;
        return;
    }
    if (BrowserController* browser = m_controller->browser(); browser && browser->isWindowBuilt()) {
        QWidget* window = browser->window();
        if (window->isMinimized()) window->showNormal();
        window->show();
        window->raise();
        window->activateWindow();
    }
    if (files.isEmpty()) return;
    if (m_openingFiles) m_controller->openFiles(files);
    else m_handedOver << files;
}
