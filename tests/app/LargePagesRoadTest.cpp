#include "TempHome.h"
#include "UserDefaults.h"
#include "ZTFunctions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>

namespace {

// Whether the running program's heap is marked for large pages (VmFlags "hg"), after
// it has started and made its library.
bool heapAsksForLargePages(const QByteArray& tunables) {
    QFile::remove(ZTCurrentWorkingPath());  // made again once the program is up
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(tunables));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(MQ_PROGRAM), {});
    EXPECT_TRUE(program.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(ZTCurrentWorkingPath()) && clock.elapsed() < 30000 && program.state() == QProcess::Running)
        QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(ZTCurrentWorkingPath())) << "the program made its library";

    bool marked = false;
    QFile maps(QStringLiteral("/proc/%1/smaps").arg(program.processId()));
    if (maps.open(QIODevice::ReadOnly)) {
        bool inHeap = false;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            if (line.endsWith("[heap]")) inHeap = true;
            else if (inHeap && line.startsWith("VmFlags:")) {
                marked = marked || line.contains(" hg");
                inHeap = false;
            }
        }
    }
    ::kill(pid_t(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    return marked;
}

}  // namespace

// Where the kernel gives large pages on request, the real program asks for them for its
// heap from its first line, whatever other C library settings it was started with,
// unless the user said it must not; it then runs and quits as ever.
TEST(LargePagesRoad, TheProgramsHeapAsksForLargePagesUnlessTheUserSaidNo) {
    TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(QStringLiteral("ZTSHOWGUIDE"), false);
    defaults.setBool(QStringLiteral("ZTUSEAUTOUPDATE"), false);
    ASSERT_TRUE(defaults.synchronize());
    QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    const bool onRequest = mode.open(QIODevice::ReadOnly) && mode.readAll().contains("[madvise]");

    EXPECT_EQ(heapAsksForLargePages("glibc.malloc.tcache_count=7"), onRequest);
    EXPECT_FALSE(heapAsksForLargePages("glibc.malloc.hugetlb=0"));
}
