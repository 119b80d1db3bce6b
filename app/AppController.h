#pragma once
// The application's controller: the three stages of start-up.
//  1. initialize(): every user-defaults key gets its first value unless the user
//     already has one;
//  2. the constructor: the support and library folders and the first library files
//     are made where missing, and the main window's controller is created;
//  3. awakeFromNib(): the interface is set up, the libraries the program runs on and
//     the conversion program are checked (a failed check shows an alert and ends the
//     program), and the main window is shown.
#include "BatchExportController.h"
#include "MediaDropView.h"
#include "Value.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class BrowserController;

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
    };

    // The user-defaults keys with their first values.
    static Value userDefaultsTable();
    // Writes every key of the table the user's defaults lack; answers how many.
    static int initialize();

    explicit AppController(Environment environment = {});
    ~AppController() override;

    void awakeFromNib();
    void setupUI();

    // Set when a start-up check failed: the program ends instead of running.
    bool isTerminated() const { return m_terminated; }
    void terminate();

    // A problem with the library file found at start (empty when none).
    QString libraryProblem() const { return m_libraryProblem; }

    QString versionInformation() const;
    QString buildVersion() const;
    bool isMovieImporting() const;

    BrowserController* browser() const { return m_browser; }
    BatchExportController* batchExportController() const { return m_batchExportController.get(); }
    MediaDropView* dropView() const { return m_dropView.get(); }

private:
    void makeFoldersAndFirstFiles();
    // Shows the alert (the message key's text, or `message` as it stands) and ends.
    void refuseToRun(const QString& messageKey, const QString& message = QString());

    Environment m_env;
    std::unique_ptr<MediaDropView> m_dropView;
    std::unique_ptr<BatchExportController> m_batchExportController;
    BrowserController* m_browser = nullptr;
    QString m_libraryPath;
    QString m_libraryProblem;
    bool m_terminated = false;
};
