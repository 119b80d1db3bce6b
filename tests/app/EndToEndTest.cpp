#include "tests/app/RealProgram.h"
#include "app/LibraryInstance.h"
#include "tests/support/MovieFixtures.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "tests/support/SilentMount.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

// The real program in a child process, ended by SIGTERM as a session or a service
// manager ends it: it quits in order, saving the library and the window state.
TEST(EndToEnd, SigtermSavesTheLibraryAndTheWindowState) {
    TempHome home;
    ASSERT_TRUE(quietDefaults());
    QDir().mkpath(ZTArchiveDataPath());
    Plist::writeFile(ZTCurrentWorkingPath(), ZTDefaultXML());
    // A mark the program's own save does not write.
    QFile lib(ZTCurrentWorkingPath());
    ASSERT_TRUE(lib.open(QIODevice::ReadOnly));
    QByteArray bytes = lib.readAll();
    lib.close();
    bytes.replace("<plist version=\"1.0\">", "<plist version=\"1.0\"><!-- mark -->");
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lib.write(bytes);
    lib.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(MQ_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The window is up once the source list has given the empty library its first project
    // and saved it (the mark is gone); then the file is marked again, so only the quit's
    // own save can clear it.
    QElapsedTimer clock;
    clock.start();
    auto marked = [&] {
        QFile f(ZTCurrentWorkingPath());
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("<!-- mark -->");
    };
    while (marked() && clock.elapsed() < 30000 && program.state() == QProcess::Running) QThread::msleep(50);
    ASSERT_FALSE(marked());
    QThread::msleep(300);
    ASSERT_TRUE(lib.open(QIODevice::ReadOnly));
    bytes = lib.readAll();
    lib.close();
    bytes.replace("<plist version=\"1.0\">", "<plist version=\"1.0\"><!-- mark -->");
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lib.write(bytes);
    lib.close();
    ASSERT_TRUE(marked());
    ASSERT_EQ(program.state(), QProcess::Running);
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    ASSERT_TRUE(lib.open(QIODevice::ReadOnly));
    EXPECT_FALSE(lib.readAll().contains("<!-- mark -->"));  // the library was saved
    UserDefaults& defaults = UserDefaults::standard();
    defaults.reload();
    EXPECT_EQ(defaults.dataForKey(QStringLiteral("WINDOWFRAME")).size(), 16);
    EXPECT_TRUE(defaults.hasUserValue(QStringLiteral("LASTSAVEDLIBWIDTH")));
}

// A first start in an empty home: the program makes its library and shows the codec
// guide in a modal loop. SIGTERM then still takes the orderly quit (status 0, the
// library and the window's frame saved), not the default action (status 143).
TEST(EndToEnd, SigtermOnTheFirstStartWithTheGuideOpenQuitsInOrder) {
    TempHome home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(MQ_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(ZTCurrentWorkingPath()) && clock.elapsed() < 30000 && program.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(ZTCurrentWorkingPath()));
    QThread::msleep(1500);  // the guide opens half a second after the window
    ASSERT_EQ(program.state(), QProcess::Running);
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    UserDefaults::standard().reload();
    EXPECT_EQ(UserDefaults::standard().dataForKey(QStringLiteral("WINDOWFRAME")).size(), 16);
    EXPECT_TRUE(Plist::readFile(ZTCurrentWorkingPath()).error.isEmpty());
}

// The program started with a movie on its command line, as a file manager starts it,
// and ended by SIGTERM at each moment of the movie's import: while the codec guide of a
// first start holds the import back, while the movie is being read, and once its
// project folder is being filled. Each time the quit is orderly (status 0; before, the
// import's thread went on into the image formats while the application object was
// being destroyed and the program died of signal 11), the library reads, and every
// movie in it is whole: nothing half-made stays on disk.
TEST(EndToEnd, SigtermAtEachMomentOfAnImportQuitsInOrderWithWholeRecords) {
    const QStringList picture{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2"};
    const struct Kind {
        const char* name;
        QString movie;
    } kinds[] = {
        {"WebM", MovieFixtures::make("quit.webm", picture + QStringList{"-c:v", "libvpx", "-b:v", "200k"})},
        {"AVI", MovieFixtures::make("quit.avi", picture + QStringList{"-c:v", "mpeg4"})},
        {"MPEG-PS", MovieFixtures::make("quit.mpg", picture + QStringList{"-c:v", "mpeg2video"})},
        {"ASF", MovieFixtures::make("quit.asf", picture + QStringList{"-c:v", "wmv2"})},
    };
    enum class Moment { GuideUp, Reading, ProjectFolder };
    const struct When {
        const char* name;
        Moment moment;
    } moments[] = {{"the guide is up", Moment::GuideUp},
                   {"the movie is being read", Moment::Reading},
                   {"its project folder is being filled", Moment::ProjectFolder}};
    const auto projectFolders = [] {
        QStringList found;
        QDirIterator it(ZTArchiveDataPath(), {"*.mqprj"}, QDir::Dirs | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) found << QFileInfo(it.next()).absoluteFilePath();
        return found;
    };
    for (const Kind& kind : kinds) {
        ASSERT_FALSE(kind.movie.isEmpty()) << kind.name;
        for (const When& when : moments) {
            SCOPED_TRACE(std::string(kind.name) + ", " + when.name);
            TempHome home;
            if (when.moment != Moment::GuideUp) {
                ASSERT_TRUE(quietDefaults());
            }
            QProcess program;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            program.setProcessEnvironment(env);
            program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            program.start(QStringLiteral(MQ_PROGRAM), {kind.movie});
            ASSERT_TRUE(program.waitForStarted(10000));
            QElapsedTimer clock;
            clock.start();
            const auto waitFor = [&](const std::function<bool()>& state) {
                while (!state() && clock.elapsed() < 60000 && program.state() == QProcess::Running) QThread::msleep(5);
                return state();
            };
            // The library file is made as the window comes up; the files follow at once.
            ASSERT_TRUE(waitFor([] { return QFile::exists(ZTCurrentWorkingPath()); }));
            if (when.moment == Moment::GuideUp) QThread::msleep(1500);  // the guide opens half a second after the window
            if (when.moment == Moment::ProjectFolder) {
                // Made just before the thumbnail is written into it.
                ASSERT_TRUE(waitFor([&] { return !projectFolders().isEmpty(); }));
            }
            ASSERT_EQ(program.state(), QProcess::Running);
            ::kill(pid_t(program.processId()), SIGTERM);
            ASSERT_TRUE(program.waitForFinished(30000));
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.exitCode(), 0);

            const Plist::ReadResult library = Plist::readFile(ZTCurrentWorkingPath());
            ASSERT_TRUE(library.ok()) << library.error.toStdString();
            const Value master = library.value.value("MasterList");
            QStringList known;
            for (const QString& id : master.keys()) {
                const Value record = master.value(id);
                const QString project = StandardPaths::expandTilde(record.value("ProjectPath").toString());
                known << QFileInfo(project).absoluteFilePath();
                EXPECT_TRUE(QFileInfo(project).isDir()) << project.toStdString();
                EXPECT_GT(QFileInfo(StandardPaths::expandTilde(record.value("ThumbPath").toString())).size(), 0);
            }
            // No project folder the library does not know of, and no temporary file in one.
            for (const QString& folder : projectFolders()) {
                EXPECT_TRUE(known.contains(folder)) << folder.toStdString();
                EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")).isEmpty());
            }
            if (when.moment == Moment::ProjectFolder) EXPECT_EQ(master.keys().size(), 1);
        }
    }
}

// A worker stuck in a file system that stopped answering (here the start's sweep of
// leftovers, which walks into a folder of the library that is such a mount) does not
// hold the quit: the library is saved, the quit waits for the workers a bounded time, and
// the program ends with status 0, its library lock given back.
TEST(EndToEnd, SigtermEndsTheProgramWhileAWorkerIsStuckOnAMountThatDoesNotAnswer) {
    TempHome home;
    ASSERT_TRUE(quietDefaults());
    const QString share = ZTArchiveDataPath() + QStringLiteral("/Network share");
    ASSERT_TRUE(QDir().mkpath(share));
    // The library's own file: a folder holding the rest of a library without it is not
    // opened at all.
    ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), ZTDefaultXML()));
    SilentMount mount(share);
    if (!mount.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << mount.error();

    RealProgram program({});
    ASSERT_TRUE(program.started());
    // A thread of the program asked the mount something and waits for the answer.
    ASSERT_TRUE(mount.waitForRequest(60000));
    ASSERT_TRUE(program.running());
    program.signal(SIGTERM);
    ASSERT_TRUE(program.process().waitForFinished(60000)) << "the quit waits for the stuck worker";
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(Plist::readFile(ZTCurrentWorkingPath()).ok());
    EXPECT_FALSE(QFileInfo::exists(ZTCurrentArchivePath() + QLatin1Char('/') + LibraryInstance::lockFileName()));
}
