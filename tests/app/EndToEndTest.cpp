#include "Plist.h"
#include "TempHome.h"
#include "UserDefaults.h"
#include "ZTFunctions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>

// The real program in a child process, ended by SIGTERM as a session or a service
// manager ends it: it quits in order, saving the library and the window state.
TEST(EndToEnd, SigtermSavesTheLibraryAndTheWindowState) {
    TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(QStringLiteral("ZTSHOWGUIDE"), false);
    defaults.setBool(QStringLiteral("ZTUSEAUTOUPDATE"), false);
    ASSERT_TRUE(defaults.synchronize());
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
