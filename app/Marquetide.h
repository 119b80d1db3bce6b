#pragma once
// The program: its application object and the controller its start-up runs through.
#include "platform/TerminationSignal.h"

#include <QStringList>

#include <memory>

class AppController;
class LibraryInstance;
class QApplication;

class Marquetide {
public:
    Marquetide(int& argc, char** argv);
    ~Marquetide();
    // Runs start-up and then the event loop; answers the exit status.
    int run();

private:
    // Start-up, then the event loop: run() without keeping the status.
    int startAndRun();
    // Makes the application's controller, as loading the main interface would.
    void MainMenu();
    // Files a later start handed over: the window comes forward and they are opened as
    // command-line files are (kept until this start has opened its own).
    void takeHandedOverFiles(const QStringList& files);
    // What ending now would lose, one line each (see TerminationSignal::LastGuard).
    QStringList unsavedWork() const;


    std::unique_ptr<QApplication> m_app;
    // Held from before the controller exists until after it is gone (the library saved).
    std::unique_ptr<LibraryInstance> m_instance;
    std::unique_ptr<AppController> m_controller;
    // Ends the process within its bound after a SIGTERM, whatever the main thread waits for.
    std::unique_ptr<TerminationSignal::LastGuard> m_lastGuard;
    QStringList m_handedOver;
    bool m_openingFiles = false;  // this start's own files have been opened
    bool m_terminateRequested = false;  // SIGTERM before the controller existed
    int m_status = 0;  // what run() answered: the status the process ends with
};
