#pragma once
// The program: its application object and the controller its start-up runs through.
#include <memory>

class AppController;
class QApplication;

class Marquetide {
public:
    Marquetide(int& argc, char** argv);
    ~Marquetide();
    // Runs start-up and then the event loop; answers the exit status.
    int run();

private:
    // Makes the application's controller, as loading the main interface would.
    void MainMenu();

    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<AppController> m_controller;
    bool m_terminateRequested = false;  // SIGTERM before the controller existed
};
