#include "tests/app/RealProgram.h"
#include "tests/app/UsedLibrary.h"
#include "app/LibraryInstance.h"
#include "platform/StandardPaths.h"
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
#include <QSysInfo>
#include <QThread>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

namespace {

// What a start the program refuses says, and how it ends: it runs until its first window
// (the alert that refuses) is up, then the session ends it (SIGTERM).
struct Refused {
    bool shown = false;
    int status = -1;
    QString said;
};
Refused refusedStart(const QString& program) {
    const QString shown = QDir::homePath() + QStringLiteral("/first-window");
    QFile::remove(shown);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MQ_FIRST_EXPOSED_FILE"), shown);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, {});
    Refused out;
    if (!process.waitForStarted(10000)) return out;
    QElapsedTimer clock;
    clock.start();
    while (QFileInfo(shown).size() == 0 && clock.elapsed() < 60000 && process.state() == QProcess::Running)
        process.waitForFinished(50);
    out.shown = QFileInfo(shown).size() > 0;
    if (process.state() == QProcess::Running) ::kill(pid_t(process.processId()), SIGTERM);
    if (process.waitForFinished(30000) || process.state() == QProcess::NotRunning)
        out.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    out.said = QString::fromLocal8Bit(process.readAllStandardError());
    return out;
}

}  // namespace

// A start the program refuses (it stops at the question about a library folder without
// its file, or at any refusal: a damaged library, a link that leads nowhere, a library
// held elsewhere, a lock it cannot use, the conversion program missing) writes nothing
// of the user's settings: the settings file stays as it was, byte for byte and with its
// time, and a first start that is refused makes none. Each says why on the error output,
// as in its alert.
TEST(StartupRoad, ARefusedStartLeavesTheSettingsAsTheyWereAndSaysWhy) {
    enum class Kind { Question, QuestionFirstStart, FileLinkToNowhere, FolderLinkToNowhere, Damaged, OtherMachine, Pipe, NoHelper };
    const struct {
        const char* what;
        Kind kind;
    } cases[] = {
        {"the question of a library folder without its file", Kind::Question},
        {"the same question at a first start, before any settings", Kind::QuestionFirstStart},
        {"a library file that is a link leading nowhere", Kind::FileLinkToNowhere},
        {"a library folder that is a link leading nowhere", Kind::FolderLinkToNowhere},
        {"a damaged library file", Kind::Damaged},
        {"a library held on another machine", Kind::OtherMachine},
        {"a named pipe at the lock's name", Kind::Pipe},
        {"the conversion program missing", Kind::NoHelper},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        // The settings an earlier version left: the user's choices, not every key this
        // version seeds.
        UserDefaults::standard().setInteger(QStringLiteral("MOVIEDEFAULTSEEKTIME"), 30);
        ASSERT_TRUE(quietDefaults());
        const QString settings = UserDefaults::standard().filePath();
        QString program = QStringLiteral(MQ_PROGRAM);
        QString says;
        switch (c.kind) {
        case Kind::Question:
        case Kind::QuestionFirstStart: {
            const UsedLibrary used;
            says = ZTLocalizedString("LibraryFileMissing").arg(ZTCurrentArchivePath(), ZTCurrentWorkingPath());
            if (c.kind == Kind::QuestionFirstStart) ASSERT_TRUE(QDir(StandardPaths::configFolder()).removeRecursively());
            break;
        }
        case Kind::FileLinkToNowhere:
            ASSERT_TRUE(QDir().mkpath(ZTCurrentArchivePath()));
            ASSERT_TRUE(QFile::link(home.file(QStringLiteral("media/Films/Marquetide.plist")), ZTCurrentWorkingPath()));
            says = LibraryInstance::unreachableText(ZTCurrentArchivePath(), ZTCurrentWorkingPath());
            break;
        case Kind::FolderLinkToNowhere:
            ASSERT_TRUE(QDir().mkpath(QFileInfo(ZTCurrentArchivePath()).path()));
            ASSERT_TRUE(QFile::link(home.file(QStringLiteral("media/Films/Marquetide.mqlib")), ZTCurrentArchivePath()));
            says = LibraryInstance::unreachableText(ZTCurrentArchivePath(), ZTCurrentArchivePath());
            break;
        case Kind::Damaged: {
            ASSERT_TRUE(QDir().mkpath(ZTCurrentArchivePath()));
            QFile f(ZTCurrentWorkingPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<?xml version=\"1.0\"?><plist><dict><key>Library</key>");
            says = ZTLocalizedString("DamagedLibraryErr").section(QStringLiteral("%2"), 0, 0).arg(ZTCurrentWorkingPath());
            break;
        }
        case Kind::OtherMachine: {
            ASSERT_TRUE(QDir().mkpath(ZTCurrentArchivePath()));
            QFile lock(ZTCurrentArchivePath() + QLatin1Char('/') + LibraryInstance::lockFileName());
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write("4242\nMarquetide\nfilm-server.example\n0123456789abcdef0123456789abcdef\n" + QSysInfo::bootUniqueId() + "\n");
            says = QStringLiteral("film-server.example");
            break;
        }
        case Kind::Pipe: {
            ASSERT_TRUE(QDir().mkpath(ZTCurrentArchivePath()));
            const QString lock = ZTCurrentArchivePath() + QLatin1Char('/') + LibraryInstance::lockFileName();
            ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0644), 0);
            says = lock;
            break;
        }
        case Kind::NoHelper: {
            // The program alone in a folder, without the conversion program beside it.
            program = home.file(QStringLiteral("bin/Marquetide"));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(program).path()));
            ASSERT_TRUE(QFile::copy(QStringLiteral(MQ_PROGRAM), program));
            ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(QStringLiteral(MQ_PROGRAM))));
            says = ZTLocalizedString("InvalidMarquetide");
            break;
        }
        }
        // The file's time is set back an hour: a write, even of the same bytes, shows.
        QDateTime written;
        if (QFileInfo::exists(settings)) {
            QFile f(settings);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
            f.close();
            written = QFileInfo(settings).lastModified();
        }
        const Tree before = treeOf(StandardPaths::configFolder());

        const Refused start = refusedStart(program);
        EXPECT_TRUE(start.shown) << "no alert came up: " << qPrintable(start.said);
        EXPECT_NE(start.status, -1) << "the program did not end normally";
        EXPECT_EQ(treeOf(StandardPaths::configFolder()), before);
        if (written.isValid()) EXPECT_EQ(QFileInfo(settings).lastModified(), written);
        EXPECT_EQ(QFileInfo::exists(StandardPaths::configFolder()), c.kind != Kind::QuestionFirstStart);
        EXPECT_TRUE(start.said.contains(says)) << "not said: " << qPrintable(says) << "\nsaid: " << qPrintable(start.said);
    }
}
