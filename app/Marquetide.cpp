#include "Marquetide.h"

#include "AppController.h"
#include "FirstExposure.h"
#include "BrowserController.h"
#include "TerminationSignal.h"
#include "Workers.h"

#include <QApplication>
#include <QSessionManager>

Marquetide::Marquetide(int& argc, char** argv) : m_app(std::make_unique<QApplication>(argc, argv)) {
    QApplication::setApplicationName(QStringLiteral("Marquetide"));
    QApplication::setApplicationVersion(QStringLiteral(MQ_VERSION));
    // The main window's close button quits through the orderly quit itself.
    QApplication::setQuitOnLastWindowClosed(false);
    FirstExposure::reportWhenAsked();
}

Marquetide::~Marquetide() {
    // Every worker ends while the application object still stands: the objects that
    // own workers stop and join them as they go (the window and all it holds with the
    // browser controller), and the rest are waited for here.
    Workers::beginQuit();
    m_controller.reset();
    BrowserController::releaseDefaultController();
    Workers::waitForAll();
}

void Marquetide::MainMenu() {
    m_controller = std::make_unique<AppController>();
}

int Marquetide::run() {
    // From the very start: a SIGTERM during start-up waits in its pipe until the event
    // loop runs and then takes the orderly quit like any other.
    TerminationSignal::install([this] {
        if (m_controller)
            m_controller->quitAction();
        else
            m_terminateRequested = true;
    });
    AppController::initialize();
    MainMenu();
    m_controller->awakeFromNib();
    if (m_controller->isTerminated()) return 1;
    if (m_terminateRequested) m_controller->quitAction();

    AppController* controller = m_controller.get();
    // Every way out saves in the same order: the session ending takes the road of the
    // Quit command too.
    QObject::connect(m_app.get(), &QGuiApplication::commitDataRequest, m_app.get(), [controller](QSessionManager& manager) {
        if (!controller->isQuitting() && !controller->quitAction()) manager.cancel();
    });
    // Files named on the command line are handed over once the window is up.
    const QStringList files = QApplication::arguments().mid(1);
    if (!files.isEmpty()) controller->openFiles(files);
    // A quit already taken (SIGTERM while an alert above was open) ends here.
    if (controller->isQuitting()) return 0;
    return m_app->exec();
}
