// The export queue with scripts standing in for the conversion program: however the
// program ends (or fails to), the queue goes back to Start, says what happened, and
// its rows stay removable.
#include "tests/project/QueueFixture.h"
#include "tests/support/GuiWatchdog.h"
#include "tests/support/SilentMount.h"

#include <sys/stat.h>

namespace {

class ExportQueue : public QueueFixture {
protected:
    QString movie;
    void SetUp() override {
        QueueFixture::SetUp();
        movie = home.file("Holiday.mov");
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("movie bytes");
    }
    // How many times the stand-in was started (each start appends a line).
    int launches() const {
        QFile f(home.file("launches"));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return int(f.readAll().count('\n'));
    }
    QByteArray counted(const QByteArray& body) const {
        return "echo \"$1\" >> '" + QFile::encodeName(home.file("launches")) + "'\n" + body;
    }
};

// Each way the program can end badly: the queue is idle again with Start, the
// failure is said in an alert (after the notification, not inside it) and in the
// row, the job and its list stay, and the row can be removed.
TEST_F(ExportQueue, EveryFailureReturnsToStartWithAMessageAndARemovableRow) {
    struct Case {
        const char* what;
        QByteArray body;
        QString message;
        QString reason;  // said in the row's second line
    };
    const auto because = [](const QString& reason) { return ZTLocalizedString("ConvertFailedBecause").arg(reason); };
    const QString unreadable = ZTLocalizedString("SourceUnreadable").arg("1:02:05", "2:00:00");
    const QString noFolder = ZTLocalizedString("DestinationFolderUnusable").arg("/no/such-folder");
    const Case cases[] = {
        {"exits 3", "exit 3\n", ZTLocalizedString("ConvertFailedErr")},
        {"kills itself", "kill -9 $$\n", ZTLocalizedString("ConvertFailedErr")},
        {"reports a failure", "printf 'ZTREEL_FAILEDCONVERT\\t%s\\n' \"$1\"\nexit 1\n", ZTLocalizedString("ConvertFailedErr")},
        {"reports an invalid movie", "printf 'ZTREEL_INVALIDMOVIE\\tZTREEL_ERR_MOVOEPN-%s\\n' \"$1\"\nexit 1\n",
         ZTLocalizedString("MovieOpenError")},
        {"reports an unknown error code", "printf 'ZTREEL_INVALIDMOVIE\\tZTREEL_ERR_WHAT-%s\\n' \"$1\"\nexit 1\n",
         ZTLocalizedString("NoParameters")},
        {"reports a cancel", "printf 'ZTREEL_CANCELCONVERT\\t%s\\n' \"$1\"\nexit 2\n", QString()},
        {"reports a failure with its reason",
         "printf 'ZTREEL_FAILUREREASON\\tZTREEL_ERR_UNREADABLE-3725.900-7200.000\\n'\n"
         "printf 'ZTREEL_FAILEDCONVERT\\t%s\\n' \"$1\"\nexit 1\n",
         because(unreadable), unreadable},
        {"reports a folder it cannot use",
         "printf 'ZTREEL_FAILUREREASON\\tZTREEL_ERR_DESTFOLDER-/no/such-folder\\n'\n"
         "printf 'ZTREEL_FAILEDCONVERT\\t%s\\n' \"$1\"\nexit 1\n",
         because(noFolder), noFolder},
        {"reports a reason it does not know",
         "printf 'ZTREEL_FAILUREREASON\\tZTREEL_ERR_WHAT-1\\n'\n"
         "printf 'ZTREEL_FAILEDCONVERT\\t%s\\n' \"$1\"\nexit 1\n",
         ZTLocalizedString("ConvertFailedErr")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.clear();
        makeQueue(script("helper.sh", counted(c.body)));
        const QString job = addJob("Holiday.mov.plist", movie);
        ASSERT_EQ(queue->fileArray(), QStringList{job});
        EXPECT_EQ(buttonTitle(), ZTLocalizedString("Start"));
        pressButton();
        EXPECT_TRUE(queue->isProcessing());
        EXPECT_EQ(buttonTitle(), ZTLocalizedString("Stop"));
        EXPECT_FALSE(row(job)->cancelButton()->isEnabled());
        ASSERT_TRUE(waitUntil([&] { return idleAndSettled() && alerts.size() == (c.message.isEmpty() ? 0 : 1); }));
        pump(50);
        EXPECT_FALSE(queue->isProcessing());  // quitting now asks nothing
        EXPECT_EQ(buttonTitle(), ZTLocalizedString("Start"));
        EXPECT_TRUE(queue->jobControlButton()->isEnabled());
        EXPECT_EQ(alerts, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(queue->fileArray(), QStringList{job});
        EXPECT_TRUE(QFile::exists(job));
        ASSERT_TRUE(row(job));
        EXPECT_TRUE(row(job)->cancelButton()->isEnabled());
        if (!c.message.isEmpty())
            EXPECT_EQ(row(job)->nameField()->text(), ZTLocalizedString("Error") + " \"Holiday.mov\"");
        EXPECT_EQ(row(job)->remainTimeField()->text(), c.reason);
        EXPECT_TRUE(opened.isEmpty());
        // Removable, and removing a waiting job deletes its list.
        row(job)->cancelButton()->click();
        EXPECT_TRUE(queue->fileArray().isEmpty());
        EXPECT_FALSE(QFile::exists(job));
        EXPECT_EQ(queue->countField()->text(), ZTLocalizedString("TotalCount").arg(0));
        queue.reset();
    }
    EXPECT_EQ(launches(), int(std::size(cases)));
}

// A program that never ends and ignores the quit request: Stop goes idle at once,
// its late lines change nothing, it is killed after the grace period, and the
// marker written for it does not outlive it.
TEST_F(ExportQueue, StopGoesIdleAtOnceAndLateLinesChangeNothing) {
    makeQueue(script("helper.sh", counted("trap '' TERM\n"
                                          "while true; do printf 'ZTREEL_CONVERTING\\t40.000000-0:10\\n'; sleep 0.05; done\n")));
    const QString job = addJob("Holiday.mov.plist", movie);
    std::vector<double> values;
    NotificationCenter::defaultCenter().addObserver(&values, "BatchExportCellStatus", [&](const Notification& n) {
        values.push_back(n.object.value("value").toDouble());
    });
    pressButton();
    ASSERT_TRUE(waitUntil([&] { return queue->currentProcessingPercent() == 40; }));
    EXPECT_EQ(row(job)->nameField()->text(), ZTLocalizedString("WritingMov") + " \"Holiday.mov\"");
    EXPECT_EQ(row(job)->remainTimeField()->text(), ZTLocalizedString("Exporting").arg("0:10"));
    EXPECT_DOUBLE_EQ(row(job)->progressIndicator()->doubleValue(), 40.0);
    const QString marker = queue->runningMarker();
    EXPECT_EQ(marker, exportFolder + "/.Holiday.mql");
    // A job added meanwhile gets a row of its own; the running row keeps its state.
    const QString added = addJob("Later.mov.plist", movie);
    EXPECT_DOUBLE_EQ(row(job)->progressIndicator()->doubleValue(), 40.0);
    EXPECT_FALSE(row(job)->cancelButton()->isEnabled());
    EXPECT_TRUE(row(added)->cancelButton()->isEnabled());
    queue->removeJobItemAtIndex(1);
    EXPECT_FALSE(QFile::exists(added));

    QElapsedTimer clock;
    clock.start();
    pressButton();  // Stop
    EXPECT_LT(clock.elapsed(), 200);  // nothing waits for the program
    EXPECT_FALSE(queue->isProcessing());
    EXPECT_EQ(buttonTitle(), ZTLocalizedString("Start"));
    EXPECT_TRUE(row(job)->cancelButton()->isEnabled());
    // The courtesy marker, written on a worker (the export folder may lie on a drive that
    // does not answer).
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); }));
    const size_t heard = values.size();
    pump(150);
    EXPECT_EQ(values.size(), heard);  // lines still in the pipe are dropped
    EXPECT_FALSE(queue->isProcessing());
    EXPECT_EQ(queue->currentProcessingPercent(), 0);

    // Start while the stopped program has not ended yet: the new run waits for it.
    pressButton();
    EXPECT_EQ(queue->state(), BatchExportController::State::Waiting);
    EXPECT_EQ(launches(), 1);
    ASSERT_TRUE(waitUntil([&] { return launches() == 2; }));
    EXPECT_EQ(queue->state(), BatchExportController::State::Running);
    EXPECT_FALSE(QFile::exists(marker));  // removed before the new start
    pressButton();
    ASSERT_TRUE(waitUntil([&] { return idleAndSettled(); }));
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(marker); }));  // gone with the program
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(queue->fileArray(), QStringList{job});
    NotificationCenter::defaultCenter().removeObserver(&values);
}

// Removing the running job stops it at once; its list is deleted only once the
// program that reads it has ended.
TEST_F(ExportQueue, RemovingTheRunningJobDeletesItsListAfterTheProgramEnds) {
    makeQueue(script("helper.sh", "trap '' TERM\nwhile true; do sleep 0.05; done\n"));
    const QString job = addJob("Holiday.mov.plist", movie);
    const QString other = addJob("Other.mov.plist", movie);
    pressButton();
    // Running once the drives of the movie and the export folder have answered.
    ASSERT_TRUE(waitUntil([&] { return queue->state() == BatchExportController::State::Running; }));
    queue->removeJobItemAtIndex(0);
    EXPECT_FALSE(queue->isProcessing());
    EXPECT_EQ(queue->fileArray(), QStringList{other});
    EXPECT_TRUE(QFile::exists(job));
    ASSERT_TRUE(waitUntil([&] { return idleAndSettled(); }));
    pump(20);
    EXPECT_FALSE(QFile::exists(job));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(queue->state(), BatchExportController::State::Idle);  // nothing started by itself
}

// Progress then completion, for two jobs: each is handed over, its list deleted and
// its row removed; the second starts after the delay; a movie whose paths hold
// "::" is converted exactly once.
TEST_F(ExportQueue, CompletionsRunTheQueueToItsEnd) {
    makeQueue(script("helper.sh", counted("printf 'ZTREEL_READINGMOVIE\\t100\\n'\n"
                                          "printf 'ZTREEL_CONVERTING\\t50.000000-0:01\\n'\n"
                                          "printf 'ZTREEL_ADDMETADATA\\t%s\\n' \"$1\"\n"
                                          "printf 'x' > \"$2\"\n"
                                          "printf 'ZTREEL_ENDOFCONVERT\\t%s::%s\\n' \"$1\" \"$2\"\n")));
    const QString oddMovie = home.file("A::B.avi");
    ASSERT_TRUE(QFile::copy(movie, oddMovie));
    const QString first = addJob("A::B.mov.plist", oddMovie);
    const QString second = addJob("Holiday.mov.plist", movie);
    addJob("Holiday.mov.plist", movie);  // announced twice: queued once
    EXPECT_EQ(queue->fileArray(), (QStringList{first, second}));
    std::vector<QString> messages;
    NotificationCenter::defaultCenter().addObserver(&messages, "BatchExportCellStatus", [&](const Notification& n) {
        messages.push_back(n.object.value("msg").toString());
    });
    pressButton();
    ASSERT_TRUE(waitUntil([&] { return queue->fileArray() == QStringList{second}; }));
    EXPECT_EQ(queue->state(), BatchExportController::State::Waiting);
    EXPECT_TRUE(queue->isProcessing());
    EXPECT_EQ(queue->countField()->text(), ZTLocalizedString("TotalCount").arg(1));
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(opened, QStringList{exportFolder + "/A::B.mov"});
    ASSERT_TRUE(waitUntil([&] { return idleAndSettled() && queue->fileArray().isEmpty(); }));
    EXPECT_EQ(opened, (QStringList{exportFolder + "/A::B.mov", exportFolder + "/Holiday.mov"}));
    EXPECT_EQ(launches(), 2);
    pump(200);
    EXPECT_EQ(launches(), 2);  // no job restarts after its completion
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(buttonTitle(), ZTLocalizedString("Start"));
    EXPECT_FALSE(queue->jobControlButton()->isEnabled());
    for (const char* key : {"ReadingMov", "WritingMov", "UpdateMeta"})
        EXPECT_NE(std::find(messages.begin(), messages.end(), ZTLocalizedString(key)), messages.end()) << key;
    NotificationCenter::defaultCenter().removeObserver(&messages);
}

// The delay between two jobs ends with Stop, with the removal of the next job, and
// with the queue itself; nothing starts afterwards.
TEST_F(ExportQueue, TheDelayBeforeTheNextJobCanBeCancelled) {
    const QByteArray body = counted("printf 'x' > \"$2\"\nprintf 'ZTREEL_ENDOFCONVERT\\t%s::%s\\n' \"$1\" \"$2\"\n");
    for (const char* how : {"stop", "remove", "teardown"}) {
        SCOPED_TRACE(how);
        QFile::remove(home.file("launches"));
        makeQueue(script("helper.sh", body));
        addJob("One.mov.plist", movie);
        const QString next = addJob("Two.mov.plist", movie);
        pressButton();
        ASSERT_TRUE(waitUntil([&] { return queue->fileArray() == QStringList{next}; }));
        ASSERT_EQ(queue->state(), BatchExportController::State::Waiting);
        EXPECT_EQ(buttonTitle(), ZTLocalizedString("Stop"));
        if (QLatin1String(how) == QLatin1String("stop")) pressButton();
        if (QLatin1String(how) == QLatin1String("remove")) row(next)->cancelButton()->click();
        if (QLatin1String(how) == QLatin1String("teardown")) queue.reset();
        if (queue) {
            EXPECT_FALSE(queue->isProcessing());
            EXPECT_EQ(buttonTitle(), ZTLocalizedString("Start"));
        }
        pump(300);
        EXPECT_EQ(launches(), 1);
        EXPECT_EQ(QFileInfo::exists(next), QLatin1String(how) != QLatin1String("remove"));
        // The first job's movie, named after its source.
        EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"Holiday.mov"});
        QFile::remove(exportFolder + "/Holiday.mov");
        queue.reset();
    }
}

// startAllJobs starts the queue after the delay, and only from idle.
TEST_F(ExportQueue, StartAllJobsStartsAfterTheDelay) {
    makeQueue(script("helper.sh", counted("printf 'x' > \"$2\"\nprintf 'ZTREEL_ENDOFCONVERT\\t%s::%s\\n' \"$1\" \"$2\"\n")));
    queue->startAllJobs();  // nothing queued: stays idle
    EXPECT_FALSE(queue->isProcessing());
    addJob("Holiday.mov.plist", movie);
    queue->startAllJobs();
    EXPECT_EQ(queue->state(), BatchExportController::State::Waiting);
    EXPECT_TRUE(queue->isProcessing());
    EXPECT_EQ(launches(), 0);
    ASSERT_TRUE(waitUntil([&] { return idleAndSettled() && queue->fileArray().isEmpty(); }));
    EXPECT_EQ(launches(), 1);
}

// A stale marker from an earlier Stop is removed before a start, for every kind of
// job; a job list that cannot be read is reported instead of leaving the queue
// converting; a program that cannot be started is reported too.
TEST_F(ExportQueue, StartRemovesStaleMarkersAndReportsWhatCannotStart) {
    const QString mkv = home.file("Clip.MKV");
    ASSERT_TRUE(QFile::copy(movie, mkv));
    makeQueue(script("helper.sh", counted("printf 'x' > \"$2\"\nprintf 'ZTREEL_ENDOFCONVERT\\t%s::%s\\n' \"$1\" \"$2\"\n")));
    queue->setBatchItems({mkv});
    ASSERT_TRUE(waitUntil([&] { return queue->fileArray().size() == 1; }));
    QFile marker(home.file(".Clip.mql"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    pressButton();
    ASSERT_TRUE(waitUntil([&] { return idleAndSettled() && queue->fileArray().isEmpty(); }));
    EXPECT_FALSE(QFile::exists(marker.fileName()));
    EXPECT_TRUE(QFile::exists(home.file("Clip.mov")));
    EXPECT_TRUE(QFile::exists(mkv));     // a Matroska movie is never touched
    EXPECT_TRUE(opened.isEmpty());        // nor handed over

    const QString broken = QDir(ZTDefaultAppSupportFolder()).filePath("Broken.mov.plist");
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("<plist><dict><key>source");
    b.close();
    NotificationCenter::defaultCenter().postNotification("ZTREEL_ADDJOB", Value(broken));
    pressButton();
    EXPECT_FALSE(queue->isProcessing());
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.first(), ZTLocalizedString("NoInformationError"));
    EXPECT_TRUE(row(broken)->cancelButton()->isEnabled());
    queue->removeJobItemAtIndex(0);

    queue.reset();
    alerts.clear();
    makeQueue(home.file("no-such-program"));
    const QString job = addJob("Holiday.mov.plist", movie);
    pressButton();
    // Once the drives of the movie and the export folder have answered (on a worker).
    EXPECT_TRUE(waitUntil([&] { return !queue->isProcessing(); }));
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    pump(50);
    EXPECT_EQ(alerts, QStringList{ZTLocalizedString("ConvertFailedErr")});
    EXPECT_TRUE(row(job)->cancelButton()->isEnabled());
}

// A pipe where the movie should be would hold the conversion program forever waiting
// for a writer: the queue refuses it before starting anything, with the movie's error.
TEST_F(ExportQueue, APipeInTheMoviesPlaceIsRefusedBeforeTheProgramStarts) {
    makeQueue(script("helper.sh", counted("exit 0\n")));
    const QString pipe = home.file("Pipe.mov");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString job = addJob("Pipe.mov.plist", pipe);
    pressButton();
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.first(), ZTLocalizedString("MovieOpenError"));
    EXPECT_TRUE(idleAndSettled());
    EXPECT_EQ(launches(), 0);
    EXPECT_TRUE(row(job)->cancelButton()->isEnabled());
}

// Dropped files: only Matroska movies (any case) that are files, each once.
TEST_F(ExportQueue, DroppedFilesQueueOnlyMatroskaMovies) {
    makeQueue(script("helper.sh", "exit 0\n"));
    const QString upper = home.file("Movie.MKV");
    const QString lower = home.file("movie.mkv");
    for (const QString& p : {upper, lower}) ASSERT_TRUE(QFile::copy(movie, p));
    QDir().mkpath(home.file("Folder.mkv"));
    queue->setBatchItems({upper, lower, movie, home.file("Folder.mkv"), home.file("gone.mkv"), upper});
    // What each is, is asked on workers: the queue takes them once the drives answered.
    ASSERT_TRUE(waitUntil([&] { return !queue->fileArray().isEmpty(); }));
    EXPECT_EQ(queue->fileArray(), (QStringList{upper, lower}));
    EXPECT_EQ(row(upper)->iconName(), "qt_mkv");
    EXPECT_EQ(row(upper)->nameField()->text(), "Movie.MKV");
    EXPECT_FALSE(row(upper)->sizeField()->text().isEmpty());
    EXPECT_EQ(queue->countField()->text(), ZTLocalizedString("TotalCount").arg(2));
    EXPECT_TRUE(queue->jobControlButton()->isEnabled());
}

// Matroska movies dropped from a drive that stopped answering (a network share whose
// server went away) never hold the window (a timer on it keeps firing, else a watchdog
// ends the test program): a local movie dropped with them is queued, and they are named
// in one alert once their drive has had its time.
TEST_F(ExportQueue, DroppedMoviesFromADriveThatDoesNotAnswerHoldNothing) {
    makeQueue(script("helper.sh", "exit 0\n"));
    const QString local = home.file("Local.mkv");
    ASSERT_TRUE(QFile::copy(movie, local));
    const QString share = home.file("NAS");
    ASSERT_TRUE(QDir().mkpath(share));
    SilentMount mount(share);
    if (!mount.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << mount.error();
    GuiWatchdog watchdog("movies dropped from a silent share");
    queue->setBatchItems({share + "/Concert.mkv", local, share + "/Opera.MKV"});
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_GT(watchdog.beats(), 0);
    EXPECT_EQ(queue->fileArray(), QStringList{local});
    EXPECT_EQ(alerts, QStringList{ZTLocalizedString("ConvertFilesNoAnswer").arg("Concert.mkv\nOpera.MKV")});
}

TEST(ExportQueueNames, MarkersAndErrorMessages) {
    TempHome home;
    UserDefaults::standard().setString("MOVIEEXPORTLOCATION", "~/Out");
    EXPECT_EQ(BatchExportController::cancelFileNameForWeb("/a/b/Holiday.2010.mov"), "/a/b/.Holiday.2010.mql");
    EXPECT_EQ(BatchExportController::cancelFileName("/m/Holiday.avi"), home.file("Out/.Holiday.mql"));
    EXPECT_EQ(BatchExportController::errorMessge("ZTREEL_ERR_SOURCE"), ZTLocalizedString("NoSourceError"));
    EXPECT_EQ(BatchExportController::errorMessge("junk"), ZTLocalizedString("NoParameters"));
    EXPECT_TRUE(BatchExportController::checkValidFiles("/x/a.MkV"));
    EXPECT_FALSE(BatchExportController::checkValidFiles("/x/a.mkv.mov"));
}

}  // namespace
