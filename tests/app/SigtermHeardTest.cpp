// SIGTERM through the real program: heard whatever its threads wait for, and no file
// handed to it is lost without a word at its end.
#include "tests/app/RealProgram.h"
#include "app/LibraryInstance.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "platform/TerminationSignal.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/SleepyMount.h"
#include "tests/support/TempHome.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTHelperLaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTest>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The real program with its standard error kept for the test to read.
class HeardProgram {
public:
    // `shown`: a file the program writes once its window is drawn.
    explicit HeardProgram(const QStringList& arguments, const QString& shown = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!shown.isEmpty()) env.insert(QStringLiteral("MQ_FIRST_EXPOSED_FILE"), shown);
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(MQ_PROGRAM), arguments);
    }
    ~HeardProgram() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool started() { return m_process.waitForStarted(10000); }
    qint64 pid() const { return m_process.processId(); }
    // Waits while the program runs (at most `ms`) for `text` on its standard error.
    bool waitForError(const QByteArray& text, int ms = 60000) {
        QElapsedTimer clock;
        clock.start();
        while (!m_errors.contains(text) && m_process.state() == QProcess::Running && clock.elapsed() < ms) {
            m_process.waitForReadyRead(100);
            m_errors += m_process.readAllStandardError();
        }
        m_errors += m_process.readAllStandardError();
        return m_errors.contains(text);
    }
    bool finished(int ms = 60000) {
        const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
        m_errors += m_process.readAllStandardError();
        return ended;
    }
    QString errors() const { return QString::fromLocal8Bit(m_errors); }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_errors;
};

// The movies of a library file, as full paths (a record may keep its path from the home folder on).
QStringList moviePathsIn(const QString& libraryFile) {
    const Value master = Plist::readFile(libraryFile).value.value(QStringLiteral("MasterList"));
    QStringList paths;
    for (const QString& id : master.keys())
        paths << StandardPaths::expandTilde(master.value(id).value(QStringLiteral("MoviePath")).toString());
    return paths;
}

// The lines of `errors` that name `path`.
int linesNaming(const QString& errors, const QString& path) {
    return int(errors.split(QLatin1Char('\n')).filter(QLatin1Char(' ') + path).size());
}

// What each thread of process `pid` waits in, read from /proc: for a failure's message.
std::string threadsOf(qint64 pid) {
    std::string text;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto read = [&](const char* name) {
            QFile file(tasks + QLatin1Char('/') + tid + QLatin1Char('/') + QLatin1String(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toStdString() : std::string("?");
        };
        std::string state = read("status");
        const size_t at = state.find("State:");
        state = at == std::string::npos ? std::string("?") : state.substr(at, state.find('\n', at) - at);
        text += tid.toStdString() + ' ' + read("comm") + ' ' + state + " wchan " + read("wchan") + " syscall " +
                read("syscall") + '\n' + read("stack") + '\n';
    }
    return text;
}

bool holdsProjectFolder(const QString& dataFolder) {
    QDirIterator it(dataFolder, {QStringLiteral("*.mqprj")}, QDir::Dirs, QDirIterator::Subdirectories);
    return it.hasNext();
}

}  // namespace

// The library lives on a network share. The program runs and imports a local movie handed
// over by a later start. Then the share falls asleep at the first request of the program's
// main thread once another movie is handed over (the main thread writes the library). SIGTERM
// then: the main thread waits in the share for good and cannot take it up, so the last
// guard, told by the signal's own thread, ends the program within its bounds, naming what
// is lost (the last movie, which the library file does not hold) and giving the status
// that says whether anything was. Before, the signal was handed to the main thread
// waiting in the share, no handler ran, nothing was said, and the process stayed until it
// was killed.
TEST(EndToEnd, SigtermIsHeardWhileTheMainThreadWaitsOnTheLibrarysSilentDrive) {
    TempHome home;
    const QString source = home.file(QStringLiteral("NAS-disk"));
    const QString share = home.file(QStringLiteral("NAS"));
    ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/Marquetide")));
    ASSERT_TRUE(QDir().mkpath(share));
    const QString library = share + QStringLiteral("/Marquetide");
    // What the share holds, read from its own disk: the test asks the share nothing.
    const QString libraryOnDisk = source + QStringLiteral("/Marquetide/Marquetide.plist");
    UserDefaults::standard().setString(QString::fromLatin1(SettingsKey::ArchivePath), library);
    ASSERT_TRUE(quietDefaults());
    ASSERT_TRUE(Plist::writeFile(libraryOnDisk, ZTDefaultXML()));
    // Movies to hand over, as many as the test needs (see below).
    QStringList movies;
    for (const char* name : {"First", "Second", "Third", "Fourth"}) {
        const QString movie = home.file(QStringLiteral("Movies/%1.mov").arg(QLatin1String(name)));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(movie).absolutePath()));
        ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), movie));
        movies << movie;
    }
    SleepyMount mount(source, share);
    if (!mount.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << mount.error();

    const QString shown = home.file(QStringLiteral("shown"));
    HeardProgram program({}, shown);
    ASSERT_TRUE(program.started());
    // Its library read from the share and its window drawn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(shown) || program.process().state() != QProcess::Running; }, 60000));
    ASSERT_TRUE(QFileInfo::exists(shown)) << program.errors().toStdString();
    const auto handOver = [](const QString& movie) {
        RealProgram later({movie});
        return later.started() && later.process().waitForFinished(60000) && later.process().exitCode() == 0;
    };
    ASSERT_TRUE(handOver(movies.first())) << "not handed over";
    ASSERT_TRUE(QTest::qWaitFor([&] { return moviePathsIn(libraryOnDisk).contains(movies.first()); }, 60000));
    // Taken (the later start reads the library's lock on the share, which must answer it):
    // the share falls asleep at the main thread's next request, the write of the library
    // with the movie. On a busy machine that write may be done before the test could set
    // the share to fall asleep: another movie is handed over then.
    QStringList handed{movies.first()};
    for (const QString& movie : movies.mid(1)) {
        ASSERT_TRUE(handOver(movie)) << "not handed over";
        handed << movie;
        mount.trapThread(pid_t(program.pid()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return mount.asleep() || moviePathsIn(libraryOnDisk).contains(movie); }, 60000))
            << "the main thread never asked the share";
        if (mount.asleep()) break;
    }
    ASSERT_TRUE(mount.asleep()) << "the library was written each time before the share could fall asleep";

    ::kill(pid_t(program.pid()), SIGTERM);
    ASSERT_TRUE(program.waitForError("SIGTERM was not taken up within")) << "SIGTERM was not heard: "
                                                                           << program.errors().toStdString();
    const bool lost = program.errors().contains(QStringLiteral("it holds unsaved work"));
    if (lost) {
        ASSERT_TRUE(program.waitForError("the program ends without it, and this is lost:")) << program.errors().toStdString();
    }
    // The main thread's request was taken by the share's server before it fell asleep: the
    // kernel lets the process go only once it is answered.
    mount.wake();
    ASSERT_TRUE(program.finished()) << program.errors().toStdString() << "\nits threads:\n" << threadsOf(program.pid())
                                    << "the share answered " << mount.answered() << " requests";
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), lost ? 1 : 0) << program.errors().toStdString();
    // Each handed-over movie is in the library file, or named among what is lost, once. (The
    // write the main thread was held in may still reach the share when it wakes: a movie
    // named as lost may then be in the file after all.)
    const QString errors = program.errors();
    const QString named = lost ? errors.mid(errors.indexOf(QStringLiteral("this is lost:"))) : QString();
    for (const QString& movie : handed) {
        const int lines = linesNaming(named, movie);
        EXPECT_LE(lines, 1) << qPrintable(movie) << '\n' << errors.toStdString();
        EXPECT_TRUE(lines == 1 || moviePathsIn(libraryOnDisk).contains(movie)) << qPrintable(movie) << '\n'
                                                                               << errors.toStdString();
    }
    // The library is given back: its lock is gone, or a lock of a process that is gone,
    // which the next start takes over.
    const QString lock = library + QLatin1Char('/') + LibraryInstance::lockFileName();
    QLockFile next(lock);
    EXPECT_TRUE(!QFileInfo::exists(lock) || next.tryLock(0)) << "the library was not given back";
}

// Many movies handed over in one later start; SIGTERM as soon as their import has begun.
// The quit stops the import after the files in work; every other movie is named on
// standard error, one line each, and none is both imported and named. Before, the
// movies the stopped import had not reached were neither imported nor named.
TEST(EndToEnd, EveryHandedOverMovieIsImportedOrNamedWhenSigtermStopsItsImport) {
    TempHome home;
    ASSERT_TRUE(quietDefaults());
    QStringList movies;
    for (int i = 1; i <= 40; ++i) {
        const QString movie = home.file(QStringLiteral("Movies/Movie %1.mp4").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(movie).absolutePath()));
        ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), movie));
        movies << movie;
    }
    HeardProgram program({});
    ASSERT_TRUE(program.started());
    const QString lock = ZTCurrentArchivePath() + QLatin1Char('/') + LibraryInstance::lockFileName();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(lock) && QFileInfo::exists(ZTCurrentParagraphStylesPath()); },
                                60000));
    RealProgram later(movies);
    ASSERT_TRUE(later.started());
    ASSERT_TRUE(QTest::qWaitFor([&] { return holdsProjectFolder(ZTArchiveDataPath()); }, 60000));
    ::kill(pid_t(program.pid()), SIGTERM);
    ASSERT_TRUE(program.finished()) << program.errors().toStdString();
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0) << program.errors().toStdString();
    const QStringList imported = moviePathsIn(ZTCurrentWorkingPath());
    int named = 0;
    for (const QString& movie : movies) {
        const int lines = linesNaming(program.errors(), movie);
        named += lines;
        EXPECT_EQ(lines, imported.contains(movie) ? 0 : 1) << qPrintable(movie) << '\n' << program.errors().toStdString();
    }
    std::printf("%d imported, %d named\n", int(imported.size()), named);
    EXPECT_FALSE(QFileInfo::exists(lock));
}

namespace {
// The processes whose parent is this one and whose program is `name`.
QList<pid_t> childrenNamed(const QByteArray& name) {
    QList<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number) continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> lines = status.readAll().split('\n');
        QByteArray program, parent;
        for (const QByteArray& line : lines) {
            if (line.startsWith("Name:")) program = line.mid(5).trimmed();
            if (line.startsWith("PPid:")) parent = line.mid(5).trimmed();
        }
        if (program == name && parent.toLongLong() == ::getpid()) found << pid;
    }
    return found;
}
}  // namespace

// The program blocks SIGTERM in all its threads; what it starts does not inherit that.
// A conversion program started as the program starts it (here a stand-in that only
// waits) ends on SIGTERM. With the blocked signal inherited it never would.
TEST(TerminationSignal, AProgramStartedForAConversionEndsOnSigterm) {
    TerminationSignal::catchEarly();
    ASSERT_EQ(childrenNamed("sleep").size(), 0);
    const ZTHelperLaunch::RunId run = ZTHelperLaunch::start(QStringLiteral("/bin/sleep"), QStringLiteral("600"), QStringLiteral("1"));
    ASSERT_NE(run, 0);
    QList<pid_t> children;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(children = childrenNamed("sleep")).isEmpty(); }, 30000));
    ASSERT_EQ(::kill(children.first(), SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ZTHelperLaunch::isRunning(run); }, 30000)) << "it did not end on SIGTERM";
    if (ZTHelperLaunch::isRunning(run)) ::kill(children.first(), SIGKILL);
}
