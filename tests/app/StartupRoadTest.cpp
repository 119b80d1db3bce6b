#include "tests/app/RealProgram.h"
#include "tests/app/UsedLibrary.h"
#include "platform/LargePages.h"
#include "platform/Plist.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Writes the empty library, padded to the given size, where the program reads it.
void writeLibrary(qint64 libraryBytes) {
    QDir().mkpath(ZTCurrentArchivePath());
    QFile::remove(ZTCurrentWorkingPath());
    EXPECT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), ZTDefaultXML()));
    QFile library(ZTCurrentWorkingPath());
    EXPECT_TRUE(library.open(QIODevice::ReadWrite));
    QByteArray text = library.readAll();
    const qsizetype end = text.lastIndexOf("</plist>");
    if (libraryBytes > text.size()) text.insert(end, QByteArray(libraryBytes - text.size(), '\n'));
    library.seek(0);
    library.write(text);
}

// Runs the real program until its first window is up, calls `look` with its process id,
// then quits it by SIGTERM (which must end it normally).
void whileTheWindowIsUp(const QByteArray& tunables, const std::function<void(qint64)>& look) {
    const QString shown = QDir::homePath() + QStringLiteral("/first-window");
    QFile::remove(shown);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(tunables));
    env.insert(QStringLiteral("MQ_FIRST_EXPOSED_FILE"), shown);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(MQ_PROGRAM), {});
    EXPECT_TRUE(program.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    while (QFileInfo(shown).size() == 0 && clock.elapsed() < 60000 && program.state() == QProcess::Running)
        QThread::msleep(50);
    EXPECT_GT(QFileInfo(shown).size(), 0) << "the program showed its window";
    look(program.processId());
    ::kill(pid_t(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

QByteArray readProc(qint64 pid, const char* file) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether the running program's heap is marked for large pages (VmFlags "hg"), once its
// first window is up, with a library file of the given size.
bool heapAsksForLargePages(const QByteArray& tunables, qint64 libraryBytes) {
    writeLibrary(libraryBytes);
    bool marked = false;
    whileTheWindowIsUp(tunables, [&](qint64 pid) {
        bool inHeap = false;
        for (const QByteArray& line : readProc(pid, "smaps").split('\n')) {
            if (line.endsWith("[heap]")) inHeap = true;
            else if (inHeap && line.startsWith("VmFlags:")) {
                marked = marked || line.contains(" hg");
                inHeap = false;
            }
        }
    });
    return marked;
}

}  // namespace

// Where the kernel gives large pages on request, the real program with a large library
// asks for them for its heap from its first line, whatever other C library settings it
// was started with, unless the user said it must not; with a small library it does not
// start a second time for them. It then runs and quits as ever.
TEST(StartupRoad, TheProgramsHeapAsksForLargePagesUnlessTheUserSaidNo) {
    TempHome home;
    ASSERT_TRUE(quietDefaults());
    QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    const bool onRequest = mode.open(QIODevice::ReadOnly) && mode.readAll().contains("[madvise]");

    const qint64 large = LargePages::kWorthFromBytes;
    EXPECT_EQ(heapAsksForLargePages("glibc.malloc.tcache_count=7", large), onRequest);
    EXPECT_FALSE(heapAsksForLargePages("glibc.malloc.hugetlb=0", large));
    EXPECT_FALSE(heapAsksForLargePages("glibc.malloc.tcache_count=7", 0));
}

// The player's libraries (libmpv and the sound server's client, with the eighty libraries
// they bring) are loaded when a movie is first played, and FFmpeg's (about a hundred with
// theirs) when a movie is first read, not before the first window: start-up's check of
// FFmpeg's version reads the version from the library's file.
TEST(StartupRoad, TheFirstWindowComesUpWithoutThePlayersLibraries) {
    TempHome home;
    ASSERT_TRUE(quietDefaults());
    writeLibrary(0);
    QByteArray maps;
    whileTheWindowIsUp("glibc.malloc.hugetlb=0", [&](qint64 pid) { maps = readProc(pid, "maps"); });
    ASSERT_FALSE(maps.isEmpty());
    EXPECT_TRUE(maps.contains("libQt6Widgets")) << "the maps were read";
    EXPECT_FALSE(maps.contains("/libmpv.so"));
    EXPECT_FALSE(maps.contains("/libpulse.so"));
    for (const char* ffmpeg : {"/libavformat.so", "/libavcodec.so", "/libavutil.so", "/libswscale.so", "/libswresample.so"})
        EXPECT_FALSE(maps.contains(ffmpeg)) << ffmpeg;
}

// With a damaged library the program's first window is its alert, which waits for the
// user; the session then ends (SIGTERM). The program ends promptly and normally, and the
// library folder stays exactly as it was: the quit neither reads the library again (a
// second alert would keep the program up for ever) nor writes anything.
TEST(StartupRoad, SigtermWhileTheDamagedLibraryAlertIsUpEndsTheProgramAndKeepsTheFile) {
    TempHome home;
    ASSERT_TRUE(quietDefaults());
    // The user's library, cut short (a power cut while it was copied).
    QDir().mkpath(ZTArchiveDataPath());
    Value lib = ZTDefaultXML();
    lib["Library"].append(Value::dict({{"ID", "P"}, {"Type", 0}, {"Name", "Films"}, {"KeyList", Value::array()}}));
    const QByteArray whole = Plist::toXml(lib);
    const QByteArray damaged = whole.left(whole.size() / 2);
    {
        QFile f(ZTCurrentWorkingPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    // The other first files of a library that has been opened before.
    ASSERT_TRUE(Plist::writeFile(ZTCurrentMetadataPath(), Value::dict()));
    ASSERT_TRUE(Plist::writeFile(ZTCurrentParagraphStylesPath(), Value::dict()));
    const auto folder = [] {
        return QDir(ZTCurrentArchivePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(", ").toStdString();
    };
    const std::string before = folder();
    bool stillUp = false;
    whileTheWindowIsUp("glibc.malloc.hugetlb=0", [&](qint64 pid) { stillUp = ::kill(pid_t(pid), 0) == 0; });
    EXPECT_TRUE(stillUp) << "the alert waited for the user";
    QFile library(ZTCurrentWorkingPath());
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    EXPECT_EQ(library.readAll(), damaged);
    EXPECT_EQ(folder(), before);
}

// A library folder that holds the user's movies' folders and pictures but no library file
// (moved away, or a link to a drive that is not mounted): the program's first window is
// its alert, which waits for the user; the session then ends (SIGTERM). The program ends
// normally, and nothing in the library folder was made, removed or written: no empty
// library over the link, no picture swept away.
TEST(StartupRoad, SigtermWhileTheMissingLibraryFileAlertIsUpKeepsEverything) {
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to a drive not mounted" : "the library file moved away");
        TempHome home;
        ASSERT_TRUE(quietDefaults());
        const UsedLibrary used;
        if (link) ASSERT_TRUE(QFile::link(QDir::homePath() + QStringLiteral("/media/Films/Marquetide.plist"), ZTCurrentWorkingPath()));
        const Tree before = treeOf(ZTCurrentArchivePath());
        bool stillUp = false;
        whileTheWindowIsUp("glibc.malloc.hugetlb=0", [&](qint64 pid) { stillUp = ::kill(pid_t(pid), 0) == 0; });
        EXPECT_TRUE(stillUp) << "the alert waited for the user";
        EXPECT_EQ(treeOf(ZTCurrentArchivePath()), before);
        EXPECT_EQ(used.thumbnailsLeft(), used.thumbnails.size());
    }
}
