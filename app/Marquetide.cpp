#include "Marquetide.h"

#include "AppController.h"
#include "TerminationSignal.h"

#include <QApplication>
#include <QSessionManager>

Marquetide::Marquetide(int& argc, char** argv) : m_app(std::make_unique<QApplication>(argc, argv)) {
    QApplication::setApplicationName(QStringLiteral("Marquetide"));
    QApplication::setApplicationVersion(QStringLiteral(MQ_VERSION));
    // The main window's close button quits through the orderly quit itself.
    QApplication::setQuitOnLastWindowClosed(false);
}

Marquetide::~Marquetide() {
    m_controller.reset();
}

void Marquetide::MainMenu() {
    m_controller = std::make_unique<AppController>();
}

int Marquetide::run() {
    AppController::initialize();
    MainMenu();
    m_controller->awakeFromNib();
    if (m_controller->isTerminated()) return 1;

    AppController* controller = m_controller.get();
    // Every way out saves in the same order: the session ending and SIGTERM take the
    // road of the Quit command.
    TerminationSignal::install([controller] { controller->quitAction(); });
    QObject::connect(m_app.get(), &QGuiApplication::commitDataRequest, m_app.get(), [controller](QSessionManager& manager) {
        if (!controller->isQuitting() && !controller->quitAction()) manager.cancel();
    });
    // Files named on the command line are handed over once the window is up.
    const QStringList files = QApplication::arguments().mid(1);
    if (!files.isEmpty()) controller->openFiles(files);
    return m_app->exec();
}
