#pragma once
// The export queue: job lists announced by the project pane and the trailer publish
// (ZTREEL_ADDJOB) and Matroska movies dropped on the drop area wait in it as rows;
// Start runs them one after another through the conversion program, follows its
// progress, and finishes each completed job (cover art for the device presets, the
// hand-over to the video player, deletion of the job list, the next job 3 s later).
//
// The queue is a small state machine:
//   Idle      nothing runs; Start starts entry 0.
//   Running   one run of the conversion program for one remembered job, with the
//             destination and the cancel marker taken when it started. Only the
//             ending lines of that very run change the state; progress lines never do.
//   Finishing the job completed; the cover art is written on a worker thread.
//   Waiting   between two jobs (3 s), until the previous run has ended, or while the
//             drives of the job's movie and export folder are asked (on a worker: one
//             that does not answer in time ends the start with an alert).
// Stop goes idle at once whatever the conversion program does; what an earlier run
// still says is dropped (ZTHelperLaunch). Alerts are shown from the event loop,
// never inside the notification that caused them.
#include "platform/NotificationCenter.h"
#include "platform/Value.h"
#include "utilities/ZTHelperLaunch.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class BatchExportController;
class BatchExportViewItem;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

class BatchExportDelegate {
public:
    virtual ~BatchExportDelegate() = default;
    // The queue started or stopped processing, or its progress changed.
    virtual void updateBatchStatus(BatchExportController*) {}
    // A job was added to the queue.
    virtual void activeBatchWindow(BatchExportController*) {}
};

class BatchExportController : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Running, Finishing, Waiting };

    // What the queue needs from outside; tests put their own in place.
    struct Environment {
        // The conversion program (default: the one beside this program).
        QString helperExecutable;
        // Hands a finished movie to the desktop (default: its default video player).
        std::function<void(const QString& moviePath)> openFinishedMovie;
        // Shows an alert without Cancel (default: the shared alert window).
        std::function<void(const QString& title, const QString& message)> showAlert;
        // Whether the conversion program is in place (default: ZTCheckHelper).
        std::function<bool()> checkHelper;
        int nextJobDelayMs = 3000;
    };

    BatchExportController();
    explicit BatchExportController(Environment environment, QObject* parent = nullptr);
    ~BatchExportController() override;

    // What the queue uses from outside; its owner may put its own in place.
    Environment& environment() { return m_env; }

    // The queue's view: the rows, the Start/Stop button and the count. Made on first
    // use; owned by whoever it is put into (deleted with the controller otherwise).
    QWidget* view();

    // Kept, not owned.
    void setDelegate(BatchExportDelegate* delegate) { mDelegate = delegate; }
    BatchExportDelegate* delegate() const { return mDelegate; }

    bool isProcessing() const { return m_state != State::Idle; }
    int currentProcessingPercent() const { return mCurrentProcessingValue; }
    State state() const { return m_state; }

    QStringList fileArray() const { return mFileArray; }
    void setFileArray(const QStringList& files);
    // Dropped files: the Matroska movies among them are queued.
    void setBatchItems(const QStringList& paths);
    void checkMKVFiles(const QStringList& paths);
    // Whether a path names a Matroska movie (".mkv", any case).
    static bool checkValidFiles(const QString& path);

    void startTranscoding();
    void stopTranscoding();
    void stopAllJobs();  // the Stop button
    void startAllJobs();  // when idle, starts after the delay
    void removeJobItemAtIndex(int index);

    // "." + the path's base name + ".mql" in the path's folder, and in the export folder.
    static QString cancelFileNameForWeb(const QString& path);
    static QString cancelFileName(const QString& path);
    // The message of a conversion program's error code ("NoParameters" for unknown ones).
    static QString errorMessge(const QString& code);
    // The words for the reason the conversion program gave for a failure (the object of
    // ZTREEL_FAILUREREASON); empty for a reason it does not know.
    static QString failureReasonText(const QString& object);

    // Posts the row status of entry 0: the text splits at "-" into message and
    // remaining time.
    void updateCellStatus(double value, const QString& text);

    // What the running job remembered at its start (empty when idle).
    QString runningJob() const { return m_job; }
    QString runningDestination() const { return m_dest; }
    QString runningMarker() const { return m_marker; }

    // Widgets, for tests and the hosting window.
    QPushButton* jobControlButton() const { return mJobControlBtn; }
    QLabel* countField() const { return mCountOfFileField; }
    BatchExportViewItem* rowForEntry(const QString& entry) const;

private:
    void BatchExportView();  // builds the view
    void setupUIComponents();
    void resetConvertValues();
    void goIdle();  // any state → Idle: timer off, row unlocked, button "Start"
    void launchEntry0();
    void runHelper(const QString& job, const QString& destination, const QString& marker, const Value& info);
    void finishCompletedJob();
    void startFinishing(const QString& destination);
    void postLock(const QString& entry, bool enabled);
    void postStatus(const QString& entry, double value, const QString& msg, const QString& remain, bool withRemain,
                    const QString& reason = QString());
    void alertLater(const QString& message);
    void notifyStatus();
    void syncRows();

    // Observers.
    void addNewJob(const Notification& n);
    void unwrappingProcess(const Notification& n);
    void convertProcess(const Notification& n);
    void renderSubtitleProcess(const Notification& n);
    void addMetaProcess(const Notification& n);
    void addChapterProcess(const Notification& n);
    void completedConverting(const Notification& n);
    void cancelConverting(const Notification& n);
    void checkConvertError(const Notification& n);
    void invalidMovieFile(const Notification& n);
    void failureReason(const Notification& n);
    void helperRunEnded(const Notification& n);
    bool isFromRunningJob(const Notification& n) const;

    Environment m_env;
    BatchExportDelegate* mDelegate = nullptr;
    QStringList mFileArray;
    int mCurrentProcessingValue = 0;
    State m_state = State::Idle;

    // The running job, remembered at its start.
    ZTHelperLaunch::RunId m_run = 0;
    QString m_job;
    QString m_dest;
    QString m_marker;
    Value m_jobInfo;  // the job list as read at the start (null for a Matroska job)
    QString m_failureReason;  // what the running job's conversion program said of its failure
    bool m_stopAfterFinishing = false;
    bool m_startWhenFree = false;  // waiting for an earlier run to end
    // Runs told to quit, with what to clean up once their program has ended.
    struct Leftover {
        QString marker;
        QString jobListToDelete;
    };
    std::map<ZTHelperLaunch::RunId, Leftover> m_leftovers;

    QTimer m_nextJobTimer;
    // Counts the starts: the drives' answer to an earlier one, or its time running out, is dropped.
    quint64 m_launch = 0;
    // How long the drives of a job's movie and export folder may take to answer its start.
    static constexpr int kDriveAnswerMs = 3000;

    QPointer<QWidget> mView;
    QVBoxLayout* mRowsLayout = nullptr;
    QPushButton* mJobControlBtn = nullptr;
    QLabel* mCountOfFileField = nullptr;
    std::map<QString, QPointer<BatchExportViewItem>> mRows;
};
