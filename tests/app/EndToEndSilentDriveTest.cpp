// The real program with movies on a drive that stopped answering (a network share whose
// server went away): it keeps answering, and SIGTERM ends it in order.
#include "tests/app/RealProgram.h"
#include "tests/app/VncScreen.h"
#include "app/LibraryInstance.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/SilentMount.h"
#include "tests/support/SleepyMount.h"
#include "tests/support/TempHome.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "utilities/ZTFunctions.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// A movie record as an import makes it, its project folder and picture on disk.
Value movieRecord(const QString& node, const QString& moviePath) {
    const QString id = ZTUUID();
    const QString project = ZTArchiveDataPath() + QLatin1Char('/') + node + QLatin1Char('/') + id + QStringLiteral(".mqprj");
    QDir().mkpath(project);
    const QString thumb = project + QLatin1Char('/') + id + QStringLiteral(".jpg");
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(thumb, "JPG");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return Value::dict({{QStringLiteral("ID"), id},
                        {QStringLiteral("PID"), node},
                        {QStringLiteral("Type"), 0},
                        {QStringLiteral("Name"), QFileInfo(moviePath).completeBaseName()},
                        {QStringLiteral("MoviePath"), moviePath},
                        {QStringLiteral("ProjectPath"), StandardPaths::abbreviateWithTilde(project)},
                        {QStringLiteral("ThumbPath"), StandardPaths::abbreviateWithTilde(thumb)},
                        {QStringLiteral("DateCreated"), Value(now)},
                        {QStringLiteral("DateModified"), Value(now)},
                        {QStringLiteral("Width"), 320},
                        {QStringLiteral("Height"), 240},
                        {QStringLiteral("Size"), 100000},
                        {QStringLiteral("Duration"), 3.0},
                        {QStringLiteral("Format"), QStringLiteral("H.264, AAC")},
                        {QStringLiteral("Rating"), 0},
                        {QStringLiteral("HasCaption"), false},
                        {QStringLiteral("SubtitleLang"), QString()},
                        {QStringLiteral("LastPlayedFrame"), 0},
                        {QStringLiteral("MovieLabel"), -1},
                        {QStringLiteral("MovieTrailer"), false},
                        {QStringLiteral("isHD"), false},
                        {QStringLiteral("Keywords"), QString()},
                        {QStringLiteral("Document"), Value::dict()}});
}

QStringList movieNamesOnDisk() {
    const Value master = Plist::readFile(ZTCurrentWorkingPath()).value.value(QStringLiteral("MasterList"));
    QStringList names;
    for (const QString& id : master.keys()) names << QFileInfo(master.value(id).value(QStringLiteral("MoviePath")).toString()).fileName();
    names.sort();
    return names;
}

// Writes a library of one project, "Holidays", holding a record for each movie file.
[[nodiscard]] bool writeLibraryOfOneProject(const QStringList& movies) {
    const QString node = ZTUUID();
    Value master = Value::dict();
    Value keys = Value::array();
    for (const QString& movie : movies) {
        const Value record = movieRecord(node, movie);
        master.set(record.value(QStringLiteral("ID")).toString(), record);
        keys.append(record.value(QStringLiteral("ID")));
    }
    Value library = ZTDefaultXML();
    library.set(QStringLiteral("Library"), Value::array({Value::dict({{QStringLiteral("ID"), node},
                                                                       {QStringLiteral("Type"), 0},
                                                                       {QStringLiteral("Name"), QStringLiteral("Holidays")},
                                                                       {QStringLiteral("KeyList"), keys},
                                                                       {QStringLiteral("Label"), -1},
                                                                       {QStringLiteral("Index"), 0}})}));
    library.set(QStringLiteral("MasterList"), master);
    return Plist::writeFile(ZTCurrentWorkingPath(), library);
}

}  // namespace

// Three of the library's movies lie on a share that takes requests and never answers
// them (a subtitle stands beside one of them there), one on the local disk. The program
// starts and draws them; a later start hands over a movie from the share and hears the
// program's answer; another hands over a local movie, which is imported; SIGTERM then
// ends the program with status 0 within the quit's bound, its library readable and its
// lock given back. Before, the first question to the share held the main thread for good:
// nothing was answered and SIGTERM was never taken up.
TEST(EndToEnd, MoviesOnADriveThatDoesNotAnswerLeaveTheProgramAnsweringAndSigtermEndsIt) {
    TempHome home;
    ASSERT_TRUE(quietDefaults());
    const QString share = home.file(QStringLiteral("NAS"));
    ASSERT_TRUE(QDir().mkpath(share));
    const QString local = home.file(QStringLiteral("Movies/Local.mov"));
    const QString secondLocal = home.file(QStringLiteral("Movies/Second.mp4"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(local).absolutePath()));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), local));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), secondLocal));

    // "Beach.srt" beside "Beach.mov" on the share: what the program would find there if it answered.
    ASSERT_TRUE(writeLibraryOfOneProject({share + QStringLiteral("/Beach.mov"), share + QStringLiteral("/Mountains.mp4"),
                                          share + QStringLiteral("/Series/Pilot.mkv"), local}));
    SilentMount mount(share);
    if (!mount.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << mount.error();

    RealProgram program({});
    ASSERT_TRUE(program.started());
    // The program has asked the share something that will never be answered.
    ASSERT_TRUE(mount.waitForRequest(60000));
    ASSERT_TRUE(program.running());

    // A later start hands over a movie from the share: the program answers that it took it.
    RealProgram handOver({share + QStringLiteral("/Holiday 2019.mov")});
    ASSERT_TRUE(handOver.started());
    ASSERT_TRUE(handOver.process().waitForFinished(60000));
    EXPECT_EQ(handOver.process().exitCode(), 0) << "the program did not answer the hand-over";
    // And another a local movie, which joins the library while the share stays silent.
    RealProgram second({secondLocal});
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.process().waitForFinished(60000));
    EXPECT_EQ(second.process().exitCode(), 0) << "the program did not answer the hand-over";
    EXPECT_TRUE(program.waitFor([] { return movieNamesOnDisk().contains(QStringLiteral("Second.mp4")); }))
        << movieNamesOnDisk().join(QStringLiteral(", ")).toStdString();

    ASSERT_TRUE(program.running());
    program.signal(SIGTERM);
    ASSERT_TRUE(program.process().waitForFinished(60000)) << "SIGTERM was not taken up";
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    const Plist::ReadResult saved = Plist::readFile(ZTCurrentWorkingPath());
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    EXPECT_EQ(movieNamesOnDisk(), (QStringList{QStringLiteral("Beach.mov"), QStringLiteral("Local.mov"),
                                               QStringLiteral("Mountains.mp4"), QStringLiteral("Pilot.mkv"),
                                               QStringLiteral("Second.mp4")}));
    EXPECT_FALSE(QFileInfo::exists(ZTCurrentArchivePath() + QLatin1Char('/') + LibraryInstance::lockFileName()));
}

// The share served the movies the program shows, then falls asleep while the program runs
// (a NAS that sleeps mid-session): a later start hands over a movie from the share and
// hears the program's answer, another a local movie, which is imported; SIGTERM then ends
// the program with status 0 within the quit's bound, every record kept and the lock gone.
TEST(EndToEnd, AShareThatFallsAsleepWhileItsMoviesAreShownLeavesTheProgramAnsweringAndSigtermEndsIt) {
    TempHome home;
    ASSERT_TRUE(quietDefaults());
    UserDefaults::standard().setInteger(QStringLiteral("LASTSELECTEDINDEX"), 0);
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    const QString disk = home.file(QStringLiteral("NAS-disk"));
    const QString share = home.file(QStringLiteral("NAS"));
    ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/Series")));
    ASSERT_TRUE(QDir().mkpath(share));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), disk + QStringLiteral("/Beach.mov")));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), disk + QStringLiteral("/Series/Pilot.mp4")));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mkvMovie(), disk + QStringLiteral("/Later.mkv")));
    const QString local = home.file(QStringLiteral("Movies/Local.mov"));
    const QString secondLocal = home.file(QStringLiteral("Movies/Second.mp4"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(local).absolutePath()));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), local));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), secondLocal));

    ASSERT_TRUE(writeLibraryOfOneProject({share + QStringLiteral("/Beach.mov"), share + QStringLiteral("/Series/Pilot.mp4"), local}));
    SleepyMount drive(disk, share);
    if (!drive.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << drive.error();

    RealProgram program({});
    ASSERT_TRUE(program.started());
    // The program shows the share's movies: it has asked the share about them.
    ASSERT_TRUE(program.waitFor([&] { return drive.answered() > 4; }));
    drive.sleep();

    RealProgram handOver({share + QStringLiteral("/Later.mkv")});
    ASSERT_TRUE(handOver.started());
    ASSERT_TRUE(handOver.process().waitForFinished(60000));
    EXPECT_EQ(handOver.process().exitCode(), 0) << "the program did not answer the hand-over";
    RealProgram second({secondLocal});
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.process().waitForFinished(60000));
    EXPECT_EQ(second.process().exitCode(), 0) << "the program did not answer the hand-over";
    EXPECT_TRUE(program.waitFor([] { return movieNamesOnDisk().contains(QStringLiteral("Second.mp4")); }))
        << movieNamesOnDisk().join(QStringLiteral(", ")).toStdString();

    ASSERT_TRUE(program.running());
    program.signal(SIGTERM);
    // The quit's bound is 5 s; the margin is for a loaded machine.
    ASSERT_TRUE(program.process().waitForFinished(20000)) << "SIGTERM was not taken up";
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    const Plist::ReadResult saved = Plist::readFile(ZTCurrentWorkingPath());
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    EXPECT_EQ(movieNamesOnDisk(), (QStringList{QStringLiteral("Beach.mov"), QStringLiteral("Local.mov"),
                                               QStringLiteral("Pilot.mp4"), QStringLiteral("Second.mp4")}));
    EXPECT_FALSE(QFileInfo::exists(ZTCurrentArchivePath() + QLatin1Char('/') + LibraryInstance::lockFileName()));
}

// The program imports movies handed over from a share, which falls asleep while the import
// reads them: SIGTERM ends the program with status 0 within the quit's bound, the movies
// imported by then in its library with their project folders. Before, the quit waited for
// the import's thread, which waited on the share: the last guard ended it 30 s later with
// status 1.
TEST(EndToEnd, SigtermWhileAnImportWaitsOnASleepingShareEndsTheProgramInOrder) {
    TempHome home;
    ASSERT_TRUE(quietDefaults());
    const QString disk = home.file(QStringLiteral("NAS-disk"));
    const QString share = home.file(QStringLiteral("NAS"));
    ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/Batch")));
    ASSERT_TRUE(QDir().mkpath(share));
    QStringList handed;
    for (int k = 0; k < 200; ++k) {
        const QString name = QStringLiteral("/Batch/Copy%1.mp4").arg(k, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), disk + name));
        handed << share + name;
    }
    ASSERT_TRUE(QDir().mkpath(ZTArchiveDataPath()));
    ASSERT_TRUE(writeLibraryOfOneProject({}));
    SleepyMount drive(disk, share);
    if (!drive.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << drive.error();
    const auto projectFolders = [] {
        QStringList found;
        QDirIterator it(ZTArchiveDataPath(), {QStringLiteral("*.mqprj")}, QDir::Dirs, QDirIterator::Subdirectories);
        while (it.hasNext()) found << QFileInfo(it.next()).absoluteFilePath();
        return found;
    };

    RealProgram program(handed);
    ASSERT_TRUE(program.started());
    // The import has begun: the share falls asleep under it.
    ASSERT_TRUE(program.waitFor([&] { return !projectFolders().isEmpty(); }));
    drive.sleep();
    ASSERT_TRUE(drive.waitForHeldRequest(60000)) << "the import never asked the sleeping share";
    ASSERT_TRUE(program.running());

    program.signal(SIGTERM);
    // The quit's last step gives the lock back. Its bound is 5 s; the margin is for a
    // loaded machine, and well short of the last guard's 30 s.
    const QString lock = ZTCurrentArchivePath() + QLatin1Char('/') + LibraryInstance::lockFileName();
    QElapsedTimer clock;
    clock.start();
    while (QFileInfo::exists(lock) && clock.elapsed() < 20000) QThread::msleep(20);
    EXPECT_FALSE(QFileInfo::exists(lock)) << "the quit waited for the share";
    // A file the held import opened on the share is closed as the process ends, which
    // the kernel makes it wait out until the share answers.
    drive.wake();
    ASSERT_TRUE(program.process().waitForFinished(60000));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    const Plist::ReadResult saved = Plist::readFile(ZTCurrentWorkingPath());
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    const Value master = saved.value.value(QStringLiteral("MasterList"));
    EXPECT_LT(master.size(), size_t(handed.size())) << "the share's sleep held nothing";
    for (const QString& id : master.keys()) {
        const QString project = StandardPaths::expandTilde(master.value(id).value(QStringLiteral("ProjectPath")).toString());
        EXPECT_TRUE(QFileInfo(project).isDir()) << project.toStdString();
    }
}

namespace {
// Whether a thread of process `pid` named `name` waits in a call other than a lock's (a
// file system's: the look-up of a drive that does not answer).
bool threadWaitsInACall(qint64 pid, const QByteArray& name) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        const QByteArray named = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
        if (named.isEmpty() || !name.startsWith(named)) continue;  // a name is cut to 15 bytes
        QFile syscall(tasks + QLatin1Char('/') + tid + QStringLiteral("/syscall"));
        if (!syscall.open(QIODevice::ReadOnly)) continue;
        const QByteArray number = syscall.readAll().split(' ').value(0).trimmed();
        // 202: futex, where an idle thread waits; "running": not in a call at all.
        if (!number.isEmpty() && number != "202" && number != "running") return true;
    }
    return false;
}

// Each thread of process `pid` with the call it waits in, for a message.
QByteArray threadsOf(qint64 pid) {
    QByteArray out;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        QFile syscall(tasks + QLatin1Char('/') + tid + QStringLiteral("/syscall"));
        if (comm.open(QIODevice::ReadOnly) && syscall.open(QIODevice::ReadOnly))
            out += tid.toLatin1() + ' ' + comm.readAll().trimmed() + ": " + syscall.readAll().split(' ').value(0).trimmed() + '\n';
    }
    return out;
}
}  // namespace

// Movies on a share mounted at ~/NAS, which falls asleep while the program runs. The
// Import Movies panel opens (by its keys, on a screen of the test's own) at the home
// folder, and its look-up of the folder's entries waits on the share. SIGTERM then: the
// main thread takes it up, the panel's loop ends, and the panel's going waits for its
// look-up thread. The quit is then held for good on the main thread as it gives the
// library's lock back (a preloaded library holds that removal, as a drive that stopped
// answering would), so only the last guard can end it: the program ends within the bound a
// SIGTERM has (nothing unsaved: 10 s, said so), the guard gives the lock back, and every
// record is kept. Before, nothing bounded a quit once the signal was taken up: no end, no
// word, the lock left.
TEST(EndToEnd, SigtermWithTheImportPanelUpOverASleepingShareEndsTheProgramWithinItsBound) {
    TempHome home;
    ASSERT_TRUE(quietDefaults());
    const QString disk = home.file(QStringLiteral("NAS-disk"));
    const QString share = home.file(QStringLiteral("NAS"));
    ASSERT_TRUE(QDir().mkpath(disk));
    ASSERT_TRUE(QDir().mkpath(share));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), disk + QStringLiteral("/Beach.mov")));
    const QString local = home.file(QStringLiteral("Movies/Local.mov"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(local).absolutePath()));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), local));
    ASSERT_TRUE(writeLibraryOfOneProject({share + QStringLiteral("/Beach.mov"), local}));
    SleepyMount drive(disk, share);
    if (!drive.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << drive.error();
    VncScreen screen;

    const QString shown = home.file(QStringLiteral("shown"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    screen.addTo(env);
    env.insert(QStringLiteral("MQ_FIRST_EXPOSED_FILE"), shown);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MQ_HOLD_UNLINK_LIBRARY));
    env.insert(QStringLiteral("MQ_HOLD_UNLINK"), QLatin1Char('/') + LibraryInstance::lockFileName());
    // A sanitized program's runtime asks to be loaded first.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    program.setProcessEnvironment(env);
    // Started from the desktop: in the home folder, where a panel with no folder of its own opens.
    program.setWorkingDirectory(QDir::homePath());
    program.start(QStringLiteral(MQ_PROGRAM), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    const auto runs = [&] { return program.state() == QProcess::Running; };
    QByteArray errors;
    const auto waitFor = [&](const std::function<bool()>& state) {
        QElapsedTimer clock;
        clock.start();
        while (!state() && runs() && clock.elapsed() < 60000) {
            program.waitForReadyRead(20);
            errors += program.readAllStandardError();
        }
        return state();
    };
    // The window is drawn, and the share has answered the program about its movie.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(shown) && drive.answered() > 2; })) << errors.constData();
    ASSERT_TRUE(screen.connect(60000)) << "the program's screen did not answer";
    drive.sleep();

    // A new folder (Ctrl+Shift+N), selected as it is made, to import into (Ctrl+Shift+I): the
    // panel is up once its look-up thread waits on the share. The import key is pressed
    // again while the new folder is still on its way.
    screen.press('N', {VncScreen::kControl, VncScreen::kShift});
    bool panelUp = false;
    for (int tries = 0; tries < 30 && !panelUp && runs(); ++tries) {
        screen.press('I', {VncScreen::kControl, VncScreen::kShift});
        QElapsedTimer clock;
        clock.start();
        while (!(panelUp = threadWaitsInACall(program.processId(), "QFileInfoGatherer")) && runs() && clock.elapsed() < 2000)
            QThread::msleep(20);
    }
    ASSERT_TRUE(panelUp) << "the Import Movies panel did not open over the share (process " << program.processId() << "):\n"
                         << threadsOf(program.processId()).constData() << errors.constData();
    ASSERT_TRUE(drive.waitForHeldRequest(60000));

    ::kill(pid_t(program.processId()), SIGTERM);
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    const bool ended = waitFor([&] { return !runs(); }) || program.waitForFinished(1000);
    const double seconds = double(sinceSignal.elapsed()) / 1000;
    errors += program.readAllStandardError();
    std::printf("ended %.1f s after SIGTERM\n", seconds);
    if (!ended) {
        program.kill();
        drive.wake();
        program.waitForFinished(60000);
    }
    ASSERT_TRUE(ended) << "the program did not end: " << errors.constData();
    // Ended by the guard 10 s after the signal: not by anything sooner, and within a margin
    // no busy machine takes (the bound for unsaved work is 30 s).
    EXPECT_GE(seconds, 9.0) << errors.constData();
    EXPECT_LT(seconds, 25.0) << errors.constData();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << errors.constData();
    EXPECT_TRUE(errors.contains("the quit did not end within 10 s of SIGTERM (it waits, perhaps for a drive that does not "
                                "answer); nothing is unsaved, so the program ends without it"))
        << errors.constData();
    EXPECT_FALSE(QFileInfo::exists(ZTCurrentArchivePath() + QLatin1Char('/') + LibraryInstance::lockFileName()));
    const Plist::ReadResult saved = Plist::readFile(ZTCurrentWorkingPath());
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    EXPECT_EQ(movieNamesOnDisk(), (QStringList{QStringLiteral("Beach.mov"), QStringLiteral("Local.mov")}));
}
