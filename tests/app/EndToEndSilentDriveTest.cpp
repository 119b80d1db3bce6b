// The real program with movies on a drive that stopped answering (a network share whose
// server went away): it keeps answering, and SIGTERM ends it in order.
#include "tests/app/RealProgram.h"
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
