#include "project/BatchExportController.h"

#include "project/BatchExportViewItem.h"
#include "project/MovieCoverArt.h"
#include "platform/PathPresence.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"
#include "platform/WorkerCall.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTMovieFunctions.h"
#include "utilities/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace {
const QString kAddJob = QStringLiteral("ZTREEL_ADDJOB");
const QString kCellStatus = QStringLiteral("BatchExportCellStatus");
const QString kCellLock = QStringLiteral("BatchExportCellLock");
const QString kErrNoInfo = QStringLiteral("ZTREEL_ERR_NOINFOR");

bool isJobList(const QString& entry) { return entry.endsWith(QLatin1String("plist")); }
}  // namespace

BatchExportController::BatchExportController() : BatchExportController(Environment()) {}

BatchExportController::BatchExportController(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {
    if (m_env.helperExecutable.isEmpty()) m_env.helperExecutable = ZTHelperExecutablePath();
    if (!m_env.openFinishedMovie)
        m_env.openFinishedMovie = [](const QString& path) { ZTOpenWithDesktop(QUrl::fromLocalFile(path)); };
    if (!m_env.showAlert)
        m_env.showAlert = [](const QString& title, const QString& message) {
            ZTAlertWindow::runNotice(title, message);
        };
    if (!m_env.checkHelper) m_env.checkHelper = ZTCheckHelper;

    m_nextJobTimer.setSingleShot(true);
    connect(&m_nextJobTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::Waiting) startTranscoding();
    });

    NotificationCenter& center = NotificationCenter::defaultCenter();
    auto observe = [&](const char* name, void (BatchExportController::*handler)(const Notification&)) {
        center.addObserver(this, QString::fromLatin1(name), [this, handler](const Notification& n) { (this->*handler)(n); });
    };
    observe("ZTREEL_ADDJOB", &BatchExportController::addNewJob);
    observe("ZTREEL_READINGMOVIE", &BatchExportController::unwrappingProcess);
    observe("ZTREEL_CONVERTING", &BatchExportController::convertProcess);
    observe("ZTREEL_ENDOFCONVERT", &BatchExportController::completedConverting);
    observe("ZTREEL_FAILEDCONVERT", &BatchExportController::checkConvertError);
    observe("ZTREEL_INVALIDMOVIE", &BatchExportController::invalidMovieFile);
    observe("ZTREEL_CANCELCONVERT", &BatchExportController::cancelConverting);
    observe("ZTREEL_FAILUREREASON", &BatchExportController::failureReason);
    observe("ZTREEL_RENDERSUBTITLE", &BatchExportController::renderSubtitleProcess);
    observe("ZTREEL_ADDCHAPTER", &BatchExportController::addChapterProcess);
    observe("ZTREEL_ADDMETADATA", &BatchExportController::addMetaProcess);
    center.addObserver(this, ZTHelperLaunch::kRunEnded, [this](const Notification& n) { helperRunEnded(n); });
}

BatchExportController::~BatchExportController() {
    m_nextJobTimer.stop();
    if (m_run) ZTHelperLaunch::quit(m_run);
    NotificationCenter::defaultCenter().removeObserver(this);
    // No ZTUpdateKeyWindow from here: at exit the main window may already be gone. The
    // conversion panel that shows the queue posts it when it closes.
    // A view nobody took is ours to delete; the rows must not outlive us either way.
    if (mView && !mView->parent()) delete mView.data();
}

// ---------------------------------------------------------------------------
// The view.

QWidget* BatchExportController::view() {
    if (!mView) BatchExportView();
    return mView;
}

void BatchExportController::BatchExportView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("BatchExportView"));
    view->setAutoFillBackground(true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.09f, 0.09f, 0.09f));
    pal.setColor(QPalette::WindowText, Qt::white);
    view->setPalette(pal);

    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new QScrollArea(view);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(scroll);
    rows->setAutoFillBackground(true);
    rows->setPalette(pal);
    mRowsLayout = new QVBoxLayout(rows);
    mRowsLayout->setContentsMargins(0, 0, 0, 0);
    mRowsLayout->setSpacing(1);
    mRowsLayout->addStretch(1);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    mCountOfFileField = new QLabel(view);
    mCountOfFileField->setTextFormat(Qt::PlainText);
    mJobControlBtn = new QPushButton(view);
    mJobControlBtn->setObjectName(QStringLiteral("JobControlButton"));
    connect(mJobControlBtn, &QPushButton::clicked, this, [this] {
        if (m_state == State::Idle) startTranscoding();
        else stopAllJobs();
    });
    bar->addWidget(mCountOfFileField, 1);
    bar->addWidget(mJobControlBtn);
    layout->addLayout(bar);

    mView = view;
    setupUIComponents();
    syncRows();
    setFileArray(mFileArray);
}

void BatchExportController::setupUIComponents() {
    if (!mView) return;
    mCountOfFileField->clear();
    QPalette pal = mCountOfFileField->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    mCountOfFileField->setPalette(pal);
    mJobControlBtn->setText(ZTLocalizedString(isProcessing() ? "Stop" : "Start"));
    mJobControlBtn->setEnabled(isProcessing());
}

BatchExportViewItem* BatchExportController::rowForEntry(const QString& entry) const {
    const auto it = mRows.find(entry);
    return it == mRows.end() ? nullptr : it->second.data();
}

// The rows follow the queue: a row of an entry that stays is kept as it is (its bar
// and its remove button keep their state), new entries get new rows.
void BatchExportController::syncRows() {
    if (!mView || !mRowsLayout) return;
    for (auto it = mRows.begin(); it != mRows.end();) {
        if (!mFileArray.contains(it->first) || !it->second) {
            if (it->second) delete it->second.data();
            it = mRows.erase(it);
        } else {
            ++it;
        }
    }
    QWidget* parent = mRowsLayout->parentWidget();
    QPointer<BatchExportController> self(this);
    for (int i = 0; i < mFileArray.size(); ++i) {
        const QString& entry = mFileArray.at(i);
        BatchExportViewItem* row = rowForEntry(entry);
        if (!row) {
            row = new BatchExportViewItem(entry, parent);
            row->setRemoveHandler([self](const QString& e) {
                if (self) self->removeJobItemAtIndex(int(self->mFileArray.indexOf(e)));
            });
            mRows[entry] = row;
        }
        mRowsLayout->removeWidget(row);
        mRowsLayout->insertWidget(i, row);
        row->show();
    }
}

// ---------------------------------------------------------------------------
// The queue.

void BatchExportController::setFileArray(const QStringList& files) {
    mFileArray = files;
    syncRows();
    if (!mView) return;
    mCountOfFileField->setText(ZTLocalizedString("TotalCount").arg(mFileArray.size()));
    mJobControlBtn->setEnabled(isProcessing() || !mFileArray.isEmpty());
}

void BatchExportController::resetConvertValues() {
    if (mView) {
        mCountOfFileField->setText(ZTLocalizedString("TotalCount").arg(mFileArray.size()));
        mJobControlBtn->setText(ZTLocalizedString("Start"));
        mJobControlBtn->setEnabled(!mFileArray.isEmpty());
    }
    mCurrentProcessingValue = 0;
    notifyStatus();
}

void BatchExportController::notifyStatus() {
    if (mDelegate) mDelegate->updateBatchStatus(this);
}

void BatchExportController::addNewJob(const Notification& n) {
    const QString path = n.object.toString();
    if (path.isEmpty() || mFileArray.contains(path)) return;
    QStringList files = mFileArray;
    files.append(path);
    setFileArray(files);
    if (mDelegate) mDelegate->activeBatchWindow(this);
}

bool BatchExportController::checkValidFiles(const QString& path) {
    return QFileInfo(path).suffix().toLower() == QLatin1String("mkv");
}

void BatchExportController::setBatchItems(const QStringList& paths) { checkMKVFiles(paths); }

void BatchExportController::checkMKVFiles(const QStringList& paths) {
    QStringList movies;
    for (const QString& path : paths)
        if (checkValidFiles(path) && !movies.contains(path)) movies << path;
    if (movies.isEmpty()) return;
    // A folder named like a movie would only fail later as an unreadable movie. Whether each
    // is a file is asked on workers: a drive that stopped answering must not hold the window.
    PathPresence::ask(movies, this, [this, movies](const QHash<QString, PathPresence::Found>& found) {
        QStringList files = mFileArray, silent;
        for (const QString& path : movies) {
            const PathPresence::Found f = found.value(path);
            if (!f.answered) silent << QFileInfo(path).fileName();
            else if (f.isFile && !files.contains(path)) files.append(path);
        }
        if (files != mFileArray) setFileArray(files);
        if (!silent.isEmpty()) alertLater(ZTLocalizedString("ConvertFilesNoAnswer").arg(silent.join(QLatin1Char('\n'))));
    });
}

QString BatchExportController::cancelFileNameForWeb(const QString& path) {
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral(".%1.mql").arg(info.completeBaseName()));
}

QString BatchExportController::cancelFileName(const QString& path) {
    const QString folder =
        StandardPaths::expandTilde(UserDefaults::standard().stringForKey(SettingsKey::MOVIEEXPORTLOCATION));
    return QDir(folder).filePath(QStringLiteral(".%1.mql").arg(QFileInfo(path).completeBaseName()));
}

QString BatchExportController::errorMessge(const QString& code) {
    static const std::pair<const char*, const char*> table[] = {
        {"ZTREEL_ERR_NOPARAMETERS", "NoParameters"}, {"ZTREEL_ERR_FATAL", "FatalError"},
        {"ZTREEL_ERR_SOURCE", "NoSourceError"},       {"ZTREEL_ERR_NOINFOR", "NoInformationError"},
        {"ZTREEL_ERR_NOSETTING", "NoExportingError"}, {"ZTREEL_ERR_MOVOEPN", "MovieOpenError"},
    };
    for (const auto& [c, key] : table)
        if (code == QLatin1String(c)) return ZTLocalizedString(key);
    return ZTLocalizedString("NoParameters");
}

QString BatchExportController::failureReasonText(const QString& object) {
    const QString code = object.section(QLatin1Char('-'), 0, 0);
    const QString details = object.section(QLatin1Char('-'), 1);
    if (code == QLatin1String("ZTREEL_ERR_ENDEDEARLY") || code == QLatin1String("ZTREEL_ERR_UNREADABLE")) {
        const bool early = code == QLatin1String("ZTREEL_ERR_ENDEDEARLY");
        const double reached = details.section(QLatin1Char('-'), 0, 0).toDouble();
        const double stated = details.section(QLatin1Char('-'), 1, 1).toDouble();
        // A second not read to its end was not reached.
        const QString at = ZTConvertSecsToString(float(std::floor(reached)), QStringLiteral("0:00"));
        if (stated > 0)
            return ZTLocalizedString(early ? "SourceEndedEarly" : "SourceUnreadable")
                .arg(at, ZTConvertSecsToString(float(stated), QStringLiteral("0:00")));
        return ZTLocalizedString(early ? "SourceEndedEarlyCut" : "SourceUnreadableAt").arg(at);
    }
    if (code == QLatin1String("ZTREEL_ERR_DESTISFILE")) return ZTLocalizedString("DestinationIsFile").arg(details);
    if (code == QLatin1String("ZTREEL_ERR_DESTFOLDER"))
        return ZTLocalizedString("DestinationFolderUnusable").arg(details);
    return {};
}

// ---------------------------------------------------------------------------
// Row notifications.

void BatchExportController::postLock(const QString& entry, bool enabled) {
    if (entry.isEmpty()) return;
    NotificationCenter::defaultCenter().postNotification(
        kCellLock, Value::dict({{QStringLiteral("fileName"), entry}, {QStringLiteral("isEnable"), enabled}}));
}

void BatchExportController::postStatus(const QString& entry, double value, const QString& msg, const QString& remain,
                                       bool withRemain, const QString& reason) {
    if (entry.isEmpty()) return;
    Value info = Value::dict({{QStringLiteral("fileName"), entry}, {QStringLiteral("value"), value}, {QStringLiteral("msg"), msg}});
    if (withRemain) info.set(QStringLiteral("remainTime"), remain);
    if (!reason.isEmpty()) info.set(QStringLiteral("reason"), reason);
    NotificationCenter::defaultCenter().postNotification(kCellStatus, info);
}

void BatchExportController::updateCellStatus(double value, const QString& text) {
    if (mFileArray.isEmpty()) return;
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() < 2) postStatus(mFileArray.first(), value, text, QString(), false);
    else postStatus(mFileArray.first(), value, parts.at(0), parts.at(1), true);
}

void BatchExportController::alertLater(const QString& message) {
    // Never inside the notification that caused it: a modal alert runs an event loop
    // in which the conversion program's end would be handled under the delivery.
    QTimer::singleShot(0, this, [this, message] { m_env.showAlert(ZTLocalizedString("Error"), message); });
}

// ---------------------------------------------------------------------------
// Starting and stopping.

void BatchExportController::startAllJobs() {
    if (m_state != State::Idle || mFileArray.isEmpty()) return;
    m_state = State::Waiting;
    if (mView) {
        mJobControlBtn->setText(ZTLocalizedString("Stop"));
        mJobControlBtn->setEnabled(true);
    }
    notifyStatus();
    m_nextJobTimer.start(m_env.nextJobDelayMs);
}

void BatchExportController::startTranscoding() {
    if (m_state == State::Running || m_state == State::Finishing) return;
    m_nextJobTimer.stop();
    if (mFileArray.isEmpty()) {
        goIdle();
        ZTQuitHelper();
        return;
    }
    if (ZTHelperLaunch::runningCount() > 0) {
        // An earlier run has not ended yet: two conversions must never run at once.
        m_state = State::Waiting;
        m_startWhenFree = true;
        if (mView) {
            mJobControlBtn->setText(ZTLocalizedString("Stop"));
            mJobControlBtn->setEnabled(true);
        }
        notifyStatus();
        return;
    }
    launchEntry0();
}

void BatchExportController::launchEntry0() {
    m_startWhenFree = false;
    const QString job = mFileArray.first();
    postLock(job, false);

    QString destination, marker, source = job;
    Value info;
    if (checkValidFiles(job)) {
        const QFileInfo movie(job);
        destination = movie.dir().filePath(movie.completeBaseName() + QStringLiteral(".mov"));
        marker = cancelFileNameForWeb(destination);
    } else {
        const Plist::ReadResult read = Plist::readFile(job);
        if (!read.ok() || !read.value.isDict()) {
            m_job = job;
            goIdle();
            postStatus(job, 0, ZTLocalizedString("Error"), QString(), false);
            alertLater(errorMessge(kErrNoInfo));
            return;
        }
        info = read.value;
        source = StandardPaths::expandTilde(info.value(QStringLiteral("source")).toString());
        const QString dest = info.value(QStringLiteral("dest")).toString();
        if (!dest.isEmpty()) {
            destination = StandardPaths::expandTilde(dest);
            marker = cancelFileNameForWeb(destination);
        } else {
            const QString folder =
                StandardPaths::expandTilde(UserDefaults::standard().stringForKey(SettingsKey::MOVIEEXPORTLOCATION));
            destination = QDir(folder).filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".mov"));
            marker = cancelFileName(source);
        }
    }
    // What stands in the movie's place, and a marker left from an earlier stop (it would
    // cancel this run at once), are asked on a worker: the movie or the export folder may
    // lie on a drive that stopped answering, which would hold the window. The queue waits
    // meanwhile (Stop stays at hand); a drive that does not answer in time ends the start.
    m_state = State::Waiting;
    if (mView) {
        mJobControlBtn->setText(ZTLocalizedString("Stop"));
        mJobControlBtn->setEnabled(true);
    }
    notifyStatus();
    const quint64 launch = ++m_launch;
    Workers::runThen<bool>(
        this,
        [source, marker] {
            // A pipe, socket or device in the movie's place would hold the conversion
            // program waiting for a writer: only a plain file is handed over (a missing one
            // is the program's to report).
            const QFileInfo movie(source);
            const bool plain = !movie.exists() || movie.isFile();
            if (QFileInfo::exists(marker)) QFile::remove(marker);
            return plain;
        },
        [this, launch, job, destination, marker, info](const bool& plain) {
            if (launch != m_launch || m_state != State::Waiting) return;  // stopped or timed out meanwhile
            ++m_launch;
            if (!plain) {
                m_job = job;
                goIdle();
                postStatus(job, 0, ZTLocalizedString("Error"), QString(), false);
                alertLater(errorMessge(QStringLiteral("ZTREEL_ERR_MOVOEPN")));
                return;
            }
            runHelper(job, destination, marker, info);
        });
    QTimer::singleShot(kDriveAnswerMs, this, [this, launch, job, source] {
        if (launch != m_launch || m_state != State::Waiting) return;
        ++m_launch;
        m_job = job;
        goIdle();
        postStatus(job, 0, ZTLocalizedString("Error"), QString(), false);
        alertLater(ZTLocalizedString("ConvertSourceNoAnswer").arg(QFileInfo(source).fileName()));
    });
}

void BatchExportController::runHelper(const QString& job, const QString& destination, const QString& marker,
                                      const Value& info) {
    m_job = job;
    m_dest = destination;
    m_marker = marker;
    m_jobInfo = info;
    m_state = State::Running;
    mCurrentProcessingValue = 0;
    notifyStatus();
    m_run = ZTHelperLaunch::start(m_env.helperExecutable, job, destination);
    if (!m_run) {
        goIdle();
        postStatus(job, 0, ZTLocalizedString("Error"), QString(), false);
        alertLater(ZTLocalizedString(m_env.checkHelper() ? "ConvertFailedErr" : "InvalidMarquetide"));
    }
}

void BatchExportController::goIdle() {
    m_nextJobTimer.stop();
    ++m_launch;  // a start still asking its drives is dropped
    m_startWhenFree = false;
    const QString entry = !m_job.isEmpty() ? m_job : (mFileArray.isEmpty() ? QString() : mFileArray.first());
    m_state = State::Idle;
    m_run = 0;
    m_job.clear();
    m_dest.clear();
    m_marker.clear();
    m_jobInfo = Value();
    m_failureReason.clear();
    m_stopAfterFinishing = false;
    // The row can be removed again whatever ended the job.
    if (mFileArray.contains(entry)) {
        postLock(entry, true);
        postStatus(entry, 0, QString(), QString(), false);
    }
    resetConvertValues();
}

void BatchExportController::stopTranscoding() {
    switch (m_state) {
    case State::Idle:
        return;
    case State::Waiting:
        goIdle();
        return;
    case State::Finishing:
        // The movie is complete; its cover is being written. The job is finished
        // as usual, but nothing starts after it.
        m_stopAfterFinishing = true;
        return;
    case State::Running:
        break;
    }
    // The marker is a courtesy: the quit request ends the run in any case, and the
    // marker is removed again once the program has ended. It lies in the export folder,
    // maybe on a drive that stopped answering: written on a worker.
    if (!m_marker.isEmpty()) {
        const QString marker = m_marker;
        Workers::runThen<bool>(
            this,
            [marker] {
                if (!QDir().mkpath(QFileInfo(marker).absolutePath())) return false;
                QFile f(marker);
                return f.open(QIODevice::WriteOnly);
            },
            [](const bool&) {});
    }
    if (m_run) {
        m_leftovers[m_run] = {m_marker, QString()};
        ZTHelperLaunch::quit(m_run);
    }
    goIdle();
}

void BatchExportController::stopAllJobs() {
    stopTranscoding();
    ZTQuitHelper();
}

void BatchExportController::removeJobItemAtIndex(int index) {
    if (index < 0 || index >= mFileArray.size()) return;
    const QString entry = mFileArray.at(index);
    if (entry == m_job && m_state == State::Finishing) return;  // it completes by itself
    if (entry == m_job && m_state == State::Running) {
        const ZTHelperLaunch::RunId run = m_run;
        stopTranscoding();
        QStringList files = mFileArray;
        files.removeAt(index);
        setFileArray(files);
        // The job list goes once the program that reads it has ended.
        if (isJobList(entry)) {
            if (ZTHelperLaunch::isRunning(run)) m_leftovers[run].jobListToDelete = entry;
            else QFile::remove(entry);
        }
        return;
    }
    if (index == 0 && m_state == State::Waiting) goIdle();
    if (isJobList(entry)) QFile::remove(entry);
    QStringList files = mFileArray;
    files.removeAt(index);
    setFileArray(files);
    if (m_state == State::Idle) resetConvertValues();
}

// ---------------------------------------------------------------------------
// What the conversion program says.

bool BatchExportController::isFromRunningJob(const Notification& n) const {
    return m_state == State::Running && m_run != 0 && ZTHelperLaunch::runOf(n.userInfo) == m_run;
}

void BatchExportController::unwrappingProcess(const Notification& n) {
    if (!isFromRunningJob(n)) return;
    const double value = n.object.toString().toDouble();
    mCurrentProcessingValue = int(value);
    postStatus(m_job, value, ZTLocalizedString("ReadingMov"), QString(), false);
    notifyStatus();
}

void BatchExportController::convertProcess(const Notification& n) {
    if (!isFromRunningJob(n)) return;
    const QStringList parts = n.object.toString().split(QLatin1Char('-'));
    if (parts.size() == 2) {
        const double value = parts.at(0).toDouble();
        postStatus(m_job, value, ZTLocalizedString("WritingMov"), parts.at(1), true);
        mCurrentProcessingValue = int(value);
    }
    notifyStatus();
}

void BatchExportController::renderSubtitleProcess(const Notification& n) {
    if (!isFromRunningJob(n)) return;
    const QString object = n.object.toString();
    postStatus(m_job, object.size() > 3 ? 0.0 : object.toDouble(), ZTLocalizedString("RenderSub"), QString(), false);
}

void BatchExportController::addMetaProcess(const Notification& n) {
    if (isFromRunningJob(n)) postStatus(m_job, 100, ZTLocalizedString("UpdateMeta"), QString(), false);
}

void BatchExportController::addChapterProcess(const Notification& n) {
    if (isFromRunningJob(n)) postStatus(m_job, 100, ZTLocalizedString("UpdateChapter"), QString(), false);
}

void BatchExportController::cancelConverting(const Notification& n) {
    if (!isFromRunningJob(n)) return;
    goIdle();
}

void BatchExportController::failureReason(const Notification& n) {
    if (isFromRunningJob(n)) m_failureReason = failureReasonText(n.object.toString());
}

void BatchExportController::checkConvertError(const Notification& n) {
    if (!isFromRunningJob(n)) return;
    const QString job = m_job;
    const QString reason = m_failureReason;
    goIdle();
    if (reason.isEmpty()) {
        postStatus(job, 0, ZTLocalizedString("Error"), QString(), false);
        alertLater(ZTLocalizedString(m_env.checkHelper() ? "ConvertFailedErr" : "InvalidMarquetide"));
        return;
    }
    // The row keeps saying why until the job runs again.
    std::fprintf(stderr, "Marquetide: %s was not converted: %s\n", qPrintable(job), qPrintable(reason));
    postStatus(job, 0, ZTLocalizedString("Error"), QString(), false, reason);
    alertLater(ZTLocalizedString("ConvertFailedBecause").arg(reason));
}

void BatchExportController::invalidMovieFile(const Notification& n) {
    if (!isFromRunningJob(n)) return;
    const QString job = m_job;
    const QString code = n.object.toString().section(QLatin1Char('-'), 0, 0);
    goIdle();
    postStatus(job, 0, ZTLocalizedString("Error"), QString(), false);
    alertLater(errorMessge(code));
}

void BatchExportController::completedConverting(const Notification& n) {
    if (!isFromRunningJob(n)) return;
    // "<job>::<destination>": the job is known, so whatever follows it is the
    // destination, even when either path holds "::" itself.
    const QString object = n.object.toString();
    const QString prefix = m_job + QStringLiteral("::");
    if (!object.startsWith(prefix) || object.size() == prefix.size()) {
        std::fprintf(stderr, "Marquetide: completion of another job ignored: %s\n", qPrintable(object));
        return;  // the run's end sets the queue idle with a failure
    }
    ZTHelperLaunch::quit(m_run);
    m_run = 0;
    startFinishing(object.mid(prefix.size()));
}

void BatchExportController::startFinishing(const QString& destination) {
    m_state = State::Finishing;
    m_dest = destination;
    QString cover;
    if (m_jobInfo.isDict()) {
        const QString art = m_jobInfo.value(QStringLiteral("artCoverPath")).toString();
        const int index = m_jobInfo.value(QStringLiteral("exportIndex")).toInt();
        // The test of the extension is case-sensitive, as the project pane writes it.
        if (!art.isEmpty() && QFileInfo(art).suffix() == QLatin1String("jpg") && index >= 1 && index < 5)
            cover = StandardPaths::expandTilde(art);
    }
    if (cover.isEmpty()) {
        QTimer::singleShot(0, this, [this] { finishCompletedJob(); });
        return;
    }
    postStatus(m_job, 100, ZTLocalizedString("UpdateMeta"), QString(), false);
    // Rewriting a movie takes as long as copying it, and the export folder may lie on a
    // drive that stops answering: on a worker nothing joins. The rewrite goes to a copy
    // renamed over the movie at its end, so a quit that leaves it behind loses nothing.
    Workers::runThen<bool>(
        this, [destination, cover] { return MovieCoverArt::addMovieJPEGArtworkMetaData(destination, cover); },
        [this](const bool&) { finishCompletedJob(); });
}

void BatchExportController::finishCompletedJob() {
    if (m_state != State::Finishing) return;
    const QString job = m_job;
    const QString destination = m_dest;
    const bool stop = m_stopAfterFinishing;
    QStringList files = mFileArray;
    if (files.removeOne(job)) setFileArray(files);
    if (isJobList(job)) {
        if (UserDefaults::standard().boolForKey(SettingsKey::ZTAUTOADDITUNES)) m_env.openFinishedMovie(destination);
        QFile::remove(job);
    }
    m_job.clear();
    if (mFileArray.isEmpty() || stop) {
        goIdle();
        return;
    }
    m_state = State::Waiting;
    m_dest.clear();
    m_marker.clear();
    m_jobInfo = Value();
    mCurrentProcessingValue = 0;
    notifyStatus();
    m_nextJobTimer.start(m_env.nextJobDelayMs);
}

void BatchExportController::helperRunEnded(const Notification& n) {
    const ZTHelperLaunch::RunId run = ZTHelperLaunch::runOf(n.userInfo);
    const auto left = m_leftovers.find(run);
    if (left != m_leftovers.end()) {
        // Only now can nothing read the marker or the job list any more. The marker lies in
        // the export folder: removed on a worker.
        if (const QString marker = left->second.marker; !marker.isEmpty())
            Workers::runThen<bool>(
                this, [marker] { return !QFileInfo::exists(marker) || QFile::remove(marker); }, [](const bool&) {});
        if (!left->second.jobListToDelete.isEmpty() && !mFileArray.contains(left->second.jobListToDelete))
            QFile::remove(left->second.jobListToDelete);
        m_leftovers.erase(left);
    }
    if (m_state == State::Running && run == m_run) {
        // The run ended without a line that ends the job (or with one we could not
        // take): the job failed.
        const QString job = m_job;
        goIdle();
        postStatus(job, 0, ZTLocalizedString("Error"), QString(), false);
        alertLater(ZTLocalizedString(m_env.checkHelper() ? "ConvertFailedErr" : "InvalidMarquetide"));
        return;
    }
    if (m_state == State::Waiting && m_startWhenFree && ZTHelperLaunch::runningCount() == 0) {
        if (mFileArray.isEmpty()) goIdle();
        else launchEntry0();
    }
}

