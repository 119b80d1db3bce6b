#include "Marquetide.h"

#include "AppController.h"

#include <QApplication>

Marquetide::Marquetide(int& argc, char** argv) : m_app(std::make_unique<QApplication>(argc, argv)) {
    QApplication::setApplicationName(QStringLiteral("Marquetide"));
    QApplication::setApplicationVersion(QStringLiteral(MQ_VERSION));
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
    return m_app->exec();
}
