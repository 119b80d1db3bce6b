#include "app/LibraryInstance.h"
#include "tests/app/UsedLibrary.h"
#include "tests/support/MovieFixtures.h"
#include "platform/Plist.h"
#include "tests/support/TempHome.h"
#include "tests/support/UnwritableFolder.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a later start's claim on its own thread (it blocks until answered) while this
// thread's event loop lets the holder answer.
LibraryInstance::Claim claimWhileServing(LibraryInstance& later, const QStringList& files) {
    auto answer = std::async(std::launch::async, [&later, files] { return later.claim(files); });
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return answer.get();
}

// A lock file as QLockFile writes it: process, program, machine name, machine and boot ids.
void writeLockFile(const QString& folder, qint64 pid, const QString& host, const QByteArray& machineId,
                   const QByteArray& program = "Marquetide") {
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + LibraryInstance::lockFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::number(pid) + "\n" + program + "\n" + host.toUtf8() + "\n" + machineId + "\n" +
            QSysInfo::bootUniqueId() + "\n");
}

qint64 deadProcessId() {
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    gone.waitForFinished(10000);
    return gone.processId() ? gone.processId() : 999999;
}

}  // namespace

// The holder takes a later start's files (made absolute in the later start, which has
// its own working folder), however long it has held the library.
TEST(OneLibrary, LaterStartHandsItsFilesToTheHolderEvenWhenTheLockIsOld) {
    TempHome home;
    const QString library = home.file(QStringLiteral("Documents/Marquetide.mqlib"));
    LibraryInstance holder(library);
    ASSERT_EQ(holder.claim({}), LibraryInstance::Claim::Owner);
    const QString lockPath = library + QLatin1Char('/') + LibraryInstance::lockFileName();
    ASSERT_TRUE(QFileInfo::exists(lockPath));
    QFile lock(lockPath);
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    lock.close();

    QSignalSpy handed(&holder, &LibraryInstance::filesHandedOver);
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home.path()));
    LibraryInstance later(library);
    const LibraryInstance::Claim claim = claimWhileServing(later, {QStringLiteral("Videos/a.mov"), home.file(QStringLiteral("b.mp4"))});
    QDir::setCurrent(cwd);
    EXPECT_EQ(claim, LibraryInstance::Claim::HandedOver);
    ASSERT_EQ(handed.count(), 1);
    EXPECT_EQ(handed.at(0).at(0).toStringList(),
              (QStringList{home.file(QStringLiteral("Videos/a.mov")), home.file(QStringLiteral("b.mp4"))}));
    EXPECT_TRUE(QFileInfo::exists(lockPath));

    // With no files the later start only asks for the window.
    LibraryInstance bare(library);
    EXPECT_EQ(claimWhileServing(bare, {}), LibraryInstance::Claim::HandedOver);
    ASSERT_EQ(handed.count(), 2);
    EXPECT_TRUE(handed.at(1).at(0).toStringList().isEmpty());
}

// Who holds the lock decides, not its age: a process gone from this machine leaves it to
// the next start; another machine, or another user of this one, keeps it for as long as
// it runs (the later start refuses, naming the machine or the user, and leaves the lock
// file as it was).
TEST(OneLibrary, StaleLocksAreTakenOverAndForeignOnesRefused) {
    enum class Holder { DeadHere, OtherMachine, OtherUser };
    struct Case {
        const char* name;
        Holder holder;
        LibraryInstance::Claim expected;
        QString named;  // what the refusal names
    };
    const Case cases[] = {
        {"dead process on this machine", Holder::DeadHere, LibraryInstance::Claim::Owner, QString()},
        {"process on another machine", Holder::OtherMachine, LibraryInstance::Claim::HeldElsewhere,
         QStringLiteral("film-server.example")},
        {"another user's process on this machine", Holder::OtherUser, LibraryInstance::Claim::HeldElsewhere,
         QStringLiteral("nobody")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString library = home.file(QStringLiteral("Documents/Marquetide.mqlib"));
        const QString lockPath = library + QLatin1Char('/') + LibraryInstance::lockFileName();
        qint64 pid = 4242;
        switch (c.holder) {
        case Holder::DeadHere:
            writeLockFile(library, deadProcessId(), QSysInfo::machineHostName(), QSysInfo::machineUniqueId());
            break;
        case Holder::OtherMachine:
            writeLockFile(library, pid, QStringLiteral("film-server.example"), "0123456789abcdef0123456789abcdef");
            break;
        case Holder::OtherUser:
            // A live process here (this one stands in for it), its lock file owned by
            // another user, as when two users share a library folder.
            pid = QCoreApplication::applicationPid();
            writeLockFile(library, pid, QSysInfo::machineHostName(), QSysInfo::machineUniqueId(),
                          QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8());
            if (::chown(QFile::encodeName(lockPath).constData(), 65534, 65534) != 0) {
                std::printf("(skipped: only the superuser can give the lock file to another user)\n");
                continue;
            }
            break;
        }
        QFile before(lockPath);
        ASSERT_TRUE(before.open(QIODevice::ReadWrite));
        const QByteArray written = before.readAll();
        // Held for hours: on a shared drive no file lock crosses machines, and only the
        // lock's content speaks for the holder, however old the file is.
        ASSERT_TRUE(before.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600), QFileDevice::FileModificationTime));
        before.close();

        LibraryInstance later(library);
        later.setAnswerTimeout(2000);
        EXPECT_EQ(later.claim({}), c.expected);
        QFile after(lockPath);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        if (c.holder == Holder::DeadHere) {
            EXPECT_TRUE(after.readAll().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + "\n"));
        } else {
            EXPECT_EQ(after.readAll(), written);
            EXPECT_TRUE(later.refusal().contains(c.named)) << qPrintable(later.refusal());
            EXPECT_TRUE(later.refusal().contains(QString::number(pid))) << qPrintable(later.refusal());
        }
    }
}

// A holder on its way out takes no files (they would be lost with it): the later start
// waits, and takes the library once the holder has let go of it.
TEST(OneLibrary, HolderThatIsQuittingLeavesTheLibraryToTheLaterStart) {
    TempHome home;
    const QString library = home.file(QStringLiteral("Documents/Marquetide.mqlib"));
    // The holder answers from its own thread while this one waits as a later start does.
    QThread holderThread;
    auto* holder = new LibraryInstance(library);
    ASSERT_EQ(holder->claim({}), LibraryInstance::Claim::Owner);
    std::atomic_int asked{0};
    std::atomic_int handed{0};
    holder->setAccepting([&asked] {
        ++asked;
        return false;
    });
    QObject::connect(holder, &LibraryInstance::filesHandedOver, holder, [&handed] { ++handed; }, Qt::DirectConnection);
    holder->moveToThread(&holderThread);
    QObject::connect(&holderThread, &QThread::finished, holder, &QObject::deleteLater);
    holderThread.start();
    // The holder ends (its lock goes) once it has turned the later start away.
    std::thread ending([&] {
        while (asked.load() == 0) QThread::msleep(10);
        holderThread.quit();
    });
    LibraryInstance later(library);
    EXPECT_EQ(later.claim({QStringLiteral("/tmp/x.mov")}), LibraryInstance::Claim::Owner);
    ending.join();
    holderThread.wait();
    EXPECT_GE(asked.load(), 1);
    EXPECT_EQ(handed.load(), 0);
}

// ---- lock files that tell nothing, folders that take no lock -------------------------

namespace {

void writeRawLock(const QString& folder, const QByteArray& bytes) {
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + LibraryInstance::lockFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readLock(const QString& folder) {
    QFile f(folder + QLatin1Char('/') + LibraryInstance::lockFileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString lockPathIn(const QString& folder) {
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + LibraryInstance::lockFileName());
}

// What a crash or a power cut leaves, or what a disk error makes of a lock file: nothing
// in it says which program made it.
struct Unreadable {
    const char* name;
    QByteArray bytes;
};
const Unreadable kUnreadableLocks[] = {
    {"empty (a crash between making it and writing it)", QByteArray()},
    {"text that is no lock", QByteArray("garbage\nmore garbage\n")},
    {"binary garbage", QByteArray("\x00\xff\x13\x37\x00\x00\x01\xfe", 8)},
    {"no process", QByteArray("\nMarquetide\nsomewhere\n")},
};

struct ChildClaim {
    int claim = -1;
    QString refusal;
    bool ended = false;  // false: the claim did not end in time and its process was killed
};

// The claim of a later start made in a child process, so that one which never ends is
// killed when `watchdogMs` have passed instead of holding the test. `prepare` runs in
// the child first.
ChildClaim claimInChild(const QString& library, int answerTimeoutMs, const std::function<void()>& prepare = {},
                        int watchdogMs = 60000) {
    ZTLocalizedString("LibraryOpenNoAnswer");  // the texts are read before, not in the child
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (prepare) prepare();
        LibraryInstance later(library);
        later.setAnswerTimeout(answerTimeoutMs);
        const int claim = int(later.claim({}));
        const QByteArray said = QByteArray::number(claim) + "\n" + later.refusal().toUtf8();
        if (::write(fds[1], said.constData(), size_t(said.size())) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray said;
    char buffer[4096];
    QDeadlineTimer watchdog(watchdogMs);
    bool ended = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(qMax<qint64>(0, watchdog.remainingTime())));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) said.append(buffer, n);
        else if (n == 0 || errno != EINTR) {
            ended = n == 0;
            break;
        }
    }
    ::close(fds[0]);
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ChildClaim r;
    r.ended = ended && WIFEXITED(status);
    const qsizetype line = said.indexOf('\n');
    if (line < 0) return r;
    r.claim = said.left(line).toInt();
    r.refusal = QString::fromUtf8(said.mid(line + 1));
    return r;
}

// The claim of a start on a disk that takes no more bytes (as a full one): made in a
// child process whose files may not grow at all.
ChildClaim claimWhereNothingCanBeWritten(const QString& library) {
    return claimInChild(library, 2000, [] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
    });
}

}  // namespace

// A lock file that says nothing of its holder, which no running program holds or answers
// for, is what a crash left: the next start takes the library over at once instead of
// waiting for an answer that cannot come and then refusing.
TEST(OneLibrary, LockThatTellsNothingAndThatNoProgramHoldsIsTakenOverAtOnce) {
    for (const Unreadable& c : kUnreadableLocks) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString library = home.file(QStringLiteral("Documents/Marquetide.mqlib"));
        writeRawLock(library, c.bytes);
        LibraryInstance later(library);
        const int answerTimeoutMs = 30000;
        later.setAnswerTimeout(answerTimeoutMs);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(later.claim({}), LibraryInstance::Claim::Owner) << qPrintable(later.refusal());
        // Not after waiting out the hand-over: nothing was asked that could take long.
        EXPECT_LT(clock.elapsed(), answerTimeoutMs / 2);
        EXPECT_TRUE(readLock(library).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + "\n"));
        EXPECT_FALSE(QFileInfo::exists(lockPathIn(library) + QStringLiteral(".rmlock")));
    }
}

// A running program whose lock file was emptied or damaged under it still holds the
// library: a later start hands its files over as ever.
TEST(OneLibrary, RunningProgramWhoseLockTellsNothingStillTakesTheFiles) {
    for (const Unreadable& c : kUnreadableLocks) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString library = home.file(QStringLiteral("Documents/Marquetide.mqlib"));
        LibraryInstance holder(library);
        ASSERT_EQ(holder.claim({}), LibraryInstance::Claim::Owner);
        writeRawLock(library, c.bytes);
        QSignalSpy handed(&holder, &LibraryInstance::filesHandedOver);
        LibraryInstance later(library);
        EXPECT_EQ(claimWhileServing(later, {home.file(QStringLiteral("a.mov"))}), LibraryInstance::Claim::HandedOver)
            << qPrintable(later.refusal());
        ASSERT_EQ(handed.count(), 1);
        EXPECT_EQ(handed.at(0).at(0).toStringList(), QStringList{home.file(QStringLiteral("a.mov"))});
        EXPECT_EQ(readLock(library), c.bytes);
    }
}

// Every refusal names the lock file, the one thing a user can remove once sure no other
// program has the library open; and none speaks of a "process 0".
TEST(OneLibrary, RefusalsNameTheLockFile) {
    enum class Holder { OtherMachine, SilentProgramHere, SilentProgramWithUnreadableLock };
    const struct {
        const char* name;
        Holder holder;
    } cases[] = {
        {"a program on another machine", Holder::OtherMachine},
        {"a program here that does not answer", Holder::SilentProgramHere},
        {"a program here that does not answer and whose lock tells nothing", Holder::SilentProgramWithUnreadableLock},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString library = home.file(QStringLiteral("Documents/Marquetide.mqlib"));
        const QString lockPath = library + QLatin1Char('/') + LibraryInstance::lockFileName();
        std::unique_ptr<QLockFile> held;
        int holdFd = -1;
        switch (c.holder) {
        case Holder::OtherMachine:
            writeLockFile(library, 4242, QStringLiteral("film-server.example"), "0123456789abcdef0123456789abcdef");
            break;
        case Holder::SilentProgramHere:
            // This process holds the lock and listens nowhere.
            QDir().mkpath(library);
            held = std::make_unique<QLockFile>(lockPath);
            ASSERT_TRUE(held->tryLock(0));
            break;
        case Holder::SilentProgramWithUnreadableLock:
            writeRawLock(library, "garbage");
            holdFd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(holdFd, 0);
            ASSERT_EQ(::flock(holdFd, LOCK_EX | LOCK_NB), 0);
            break;
        }
        LibraryInstance later(library);
        later.setAnswerTimeout(1000);
        const LibraryInstance::Claim claim = later.claim({});
        EXPECT_NE(claim, LibraryInstance::Claim::Owner);
        EXPECT_NE(claim, LibraryInstance::Claim::HandedOver);
        EXPECT_TRUE(later.refusal().contains(QDir::toNativeSeparators(lockPath))) << qPrintable(later.refusal());
        EXPECT_FALSE(later.refusal().contains(QStringLiteral("process 0"))) << qPrintable(later.refusal());
        EXPECT_TRUE(QFileInfo::exists(lockPath));
        if (holdFd >= 0) ::close(holdFd);
    }
}

// Where no lock can be made (a read-only folder, a folder that cannot be made, a disk
// that takes no more bytes) the library is not opened: without its lock a second
// program could open it too. The refusal names the folder, the lock file and the reason,
// and nothing is left behind.
TEST(OneLibrary, LibraryFolderWhereNoLockCanBeMadeIsRefused) {
    enum class Place { ReadOnlyFolder, FolderUnderReadOnlyParent, NoRoomToWrite };
    const struct {
        const char* name;
        Place place;
    } cases[] = {
        {"a read-only library folder", Place::ReadOnlyFolder},
        {"a library folder that cannot be made", Place::FolderUnderReadOnlyParent},
        {"a disk that takes no more bytes", Place::NoRoomToWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString library = home.file(QStringLiteral("Documents/Marquetide.mqlib"));
        std::optional<UnwritableFolder> unwritable;
        int claim = -1;
        QString refusal;
        if (c.place == Place::NoRoomToWrite) {
            ASSERT_TRUE(QDir().mkpath(library));
            const ChildClaim r = claimWhereNothingCanBeWritten(library);
            claim = r.claim;
            refusal = r.refusal;
        } else {
            unwritable.emplace(c.place == Place::ReadOnlyFolder ? library : home.file(QStringLiteral("Documents")));
            if (!unwritable->unwritable()) GTEST_SKIP() << "this file system lets the superuser write everywhere";
            LibraryInstance later(library);
            claim = int(later.claim({}));
            refusal = later.refusal();
        }
        EXPECT_EQ(claim, int(LibraryInstance::Claim::Unlockable));
        EXPECT_TRUE(refusal.contains(QDir::toNativeSeparators(library))) << qPrintable(refusal);
        EXPECT_TRUE(refusal.contains(lockPathIn(library))) << qPrintable(refusal);
        unwritable.reset();
        const QStringList left = QDir(library).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join(QLatin1Char(' ')));
    }
}

// A library folder that is a link leading nowhere (the drive it is on is not connected,
// or the folder was moved): the start says so, naming the link and where it leads, and
// makes nothing, neither a folder at the link's place nor one where it leads.
TEST(OneLibrary, LibraryFolderThatIsALinkLeadingNowhereIsRefusedSayingSo) {
    const struct {
        const char* name;
        const char* link;     // made in the home folder
        const char* library;  // the library folder the start is given, in the home folder
    } cases[] = {
        {"the library folder is the link", "Documents/Marquetide.mqlib", "Documents/Marquetide.mqlib"},
        {"a folder above it is the link", "Documents/Films", "Documents/Films/Marquetide.mqlib"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString link = home.file(QString::fromLatin1(c.link));
        const QString target = home.file(QStringLiteral("Drive/not connected"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
        ASSERT_TRUE(QFile::link(target, link));
        const QString library = home.file(QString::fromLatin1(c.library));
        LibraryInstance start(library);
        EXPECT_EQ(int(start.claim({})), int(LibraryInstance::Claim::Unlockable));
        EXPECT_TRUE(start.refusal().contains(QDir::toNativeSeparators(link))) << qPrintable(start.refusal());
        EXPECT_TRUE(start.refusal().contains(QDir::toNativeSeparators(target))) << qPrintable(start.refusal());
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("Drive"))));
    }
}

// ---- what stands at the lock's name and is no lock ------------------------------------

namespace {

// Things a user, a sync tool or a damaged disk may leave at the lock's name, none of them
// a lock this program made.
enum class Stranger { Pipe, LinkToZero, LinkToLockOfProgramGone, LinkToNowhere, Folder, Socket, GigabyteFile };

// Makes `stranger` at `path` (in `home`); answers how a refusal describes it, empty when it
// could not be made.
QString makeStranger(Stranger stranger, const QString& path, const TempHome& home) {
    const QByteArray name = QFile::encodeName(path);
    const auto linkTo = [&](const QString& target) {
        return ::symlink(QFile::encodeName(target).constData(), name.constData()) == 0
                   ? ZTLocalizedString("LockNameHoldsLink").arg(QDir::toNativeSeparators(target))
                   : QString();
    };
    switch (stranger) {
    case Stranger::Pipe: return ::mkfifo(name.constData(), 0644) == 0 ? ZTLocalizedString("LockNameHoldsPipe") : QString();
    case Stranger::LinkToZero: return linkTo(QStringLiteral("/dev/zero"));
    case Stranger::LinkToLockOfProgramGone: {
        // A lock as a program that is gone leaves it, in another folder: the link is not ours.
        const QString elsewhere = home.file(QStringLiteral("Elsewhere"));
        writeLockFile(elsewhere, deadProcessId(), QSysInfo::machineHostName(), QSysInfo::machineUniqueId());
        return linkTo(elsewhere + QLatin1Char('/') + LibraryInstance::lockFileName());
    }
    case Stranger::LinkToNowhere: return linkTo(home.file(QStringLiteral("Unmounted/.Marquetide.lock")));
    case Stranger::Folder: return QDir().mkdir(path) ? ZTLocalizedString("LockNameHoldsFolder") : QString();
    case Stranger::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof address.sun_path) return {};
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        return made ? ZTLocalizedString("LockNameHoldsSocket") : QString();
    }
    case Stranger::GigabyteFile: {
        // Sparse: it takes no room on the disk, but reading it gives a gigabyte of zeros.
        constexpr qint64 kBytes = qint64(1) << 30;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(kBytes)) return {};
        return ZTLocalizedString("LockNameHoldsLargeFile").arg(QLocale().toString(kBytes));
    }
    }
    return {};
}

// What is at `path`, as lstat and readlink tell it, without opening it.
std::string lookAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "nothing";
    return QStringLiteral("type %1, %2 bytes, %3")
        .arg(QString::number(st.st_mode & S_IFMT, 8), QString::number(st.st_size), QFileInfo(path).symLinkTarget())
        .toStdString();
}

const struct StrangerCase {
    const char* name;
    Stranger stranger;
    bool atGuard;  // at the name a start takes while it removes the lock of a program that is gone
} kStrangers[] = {
    {"a named pipe", Stranger::Pipe, false},
    {"a link to /dev/zero", Stranger::LinkToZero, false},
    {"a link to the lock of a program that is gone", Stranger::LinkToLockOfProgramGone, false},
    {"a link that leads nowhere", Stranger::LinkToNowhere, false},
    {"a folder", Stranger::Folder, false},
    {"a socket", Stranger::Socket, false},
    {"a sparse file of a gigabyte", Stranger::GigabyteFile, false},
    {"a named pipe at the removal guard's name, beside the lock of a program that is gone", Stranger::Pipe, true},
};

}  // namespace

// Nothing at the lock's name is opened or read whole unless it can be a lock: a pipe, a
// device behind a link, a folder, a socket or a file larger than any lock is refused at
// once, named with what it is, and left as it is.
TEST(OneLibrary, WhatIsNoLockAtTheLocksNameIsRefusedAtOnceAndLeftAsItIs) {
    for (const StrangerCase& c : kStrangers) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString library = home.file(QStringLiteral("Documents/Marquetide.mqlib"));
        ASSERT_TRUE(QDir().mkpath(library));
        const QString lockPath = lockPathIn(library);
        const QString at = c.atGuard ? lockPath + QStringLiteral(".rmlock") : lockPath;
        if (c.atGuard) writeLockFile(library, deadProcessId(), QSysInfo::machineHostName(), QSysInfo::machineUniqueId());
        const QString what = makeStranger(c.stranger, at, home);
        ASSERT_FALSE(what.isEmpty());
        const std::string before = lookAt(at);
        const QByteArray lockBefore = c.atGuard ? readLock(library) : QByteArray();
        // However long an answer may take, none is waited for here.
        const ChildClaim r = claimInChild(library, 10 * 60 * 1000);
        if (!r.ended) {
            ADD_FAILURE() << "the claim did not end";
            continue;
        }
        EXPECT_EQ(r.claim, int(LibraryInstance::Claim::Unlockable)) << qPrintable(r.refusal);
        EXPECT_TRUE(r.refusal.contains(QDir::toNativeSeparators(library))) << qPrintable(r.refusal);
        EXPECT_TRUE(r.refusal.contains(QDir::toNativeSeparators(at))) << qPrintable(r.refusal);
        EXPECT_TRUE(r.refusal.contains(what)) << qPrintable(r.refusal);
        EXPECT_EQ(lookAt(at), before);
        if (c.atGuard) EXPECT_EQ(readLock(library), lockBefore);
    }
}

// The size of a file too large to be a lock is written as the user's language groups
// the digits of a number.
TEST(OneLibrary, TheSizeOfAFileAtTheLocksNameIsGroupedAsTheUsersLanguageDoes) {
    const QLocale was;
    const struct {
        QLocale locale;
        const char* size;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "1.073.741.824"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,073,741,824"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        QLocale::setDefault(c.locale);
        TempHome home;
        const QString library = home.file(QStringLiteral("Documents/Marquetide.mqlib"));
        ASSERT_TRUE(QDir().mkpath(library));
        ASSERT_FALSE(makeStranger(Stranger::GigabyteFile, lockPathIn(library), home).isEmpty());
        LibraryInstance start(library);
        EXPECT_EQ(int(start.claim({})), int(LibraryInstance::Claim::Unlockable));
        EXPECT_TRUE(start.refusal().contains(ZTLocalizedString("LockNameHoldsLargeFile").arg(QLatin1String(c.size))))
            << qPrintable(start.refusal());
    }
    QLocale::setDefault(was);
}

// The lock of a program that is gone cannot be taken over in a folder that cannot be
// written: the start says so at once, naming the folder and why, instead of waiting for
// an answer from the program that is gone.
TEST(OneLibrary, LockOfAProgramThatIsGoneInAFolderThatCannotBeWrittenIsRefusedAtOnce) {
    TempHome home;
    const QString library = home.file(QStringLiteral("Documents/Marquetide.mqlib"));
    const qint64 pid = deadProcessId();
    writeLockFile(library, pid, QSysInfo::machineHostName(), QSysInfo::machineUniqueId());
    const QByteArray written = readLock(library);
    UnwritableFolder unwritable(library);
    if (!unwritable.unwritable()) GTEST_SKIP() << "this file system lets the superuser write everywhere";
    ASSERT_NE(::access(QFile::encodeName(library).constData(), W_OK), 0);
    const QString why = QString::fromLocal8Bit(std::strerror(errno));

    const ChildClaim r = claimInChild(library, 10 * 60 * 1000);
    ASSERT_TRUE(r.ended) << "the claim did not end";
    EXPECT_EQ(r.claim, int(LibraryInstance::Claim::Unlockable));
    EXPECT_EQ(r.refusal, ZTLocalizedString("LibraryLockLeftInReadOnlyFolder")
                             .arg(QDir::toNativeSeparators(library), why, lockPathIn(library), QString::number(pid)));
    EXPECT_EQ(readLock(library), written);
}

// ---- the real program, two processes -----------------------------------------------

namespace {

class Program {
public:
    Program() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
    }
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool start(const QStringList& args, const QString& cwd = QString()) {
        if (!cwd.isEmpty()) m_process.setWorkingDirectory(cwd);
        m_process.start(QStringLiteral(MQ_PROGRAM), args);
        return m_process.waitForStarted(10000);
    }
    QProcess& process() { return m_process; }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Only while it runs: a process id of 0 would signal the test's own process group.
    void signal(int sig) {
        if (const qint64 pid = m_process.processId(); pid > 0) ::kill(pid_t(pid), sig);
    }
    // Ends the program as a session does and answers its exit status (-1: it did not end).
    int terminate() {
        signal(SIGTERM);
        if (!m_process.waitForFinished(30000) || m_process.exitStatus() != QProcess::NormalExit) return -1;
        return m_process.exitCode();
    }

private:
    QProcess m_process;
};

template <typename Condition>
bool waitFor(Condition condition, int ms = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QThread::msleep(50);
    }
    return true;
}

void quietDefaults() {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(QStringLiteral("ZTSHOWGUIDE"), false);
    defaults.setBool(QStringLiteral("ZTUSEAUTOUPDATE"), false);
    ASSERT_TRUE(defaults.synchronize());
}

// The program is up, holds the library and listens for later starts.
bool holdsTheLibrary() {
    return QFileInfo::exists(ZTCurrentArchivePath() + QLatin1Char('/') + LibraryInstance::lockFileName()) &&
           QFileInfo::exists(LibraryInstance::serverName(ZTCurrentArchivePath())) &&
           QFileInfo::exists(ZTCurrentWorkingPath());
}

// A movie's thumbnail is written once its record is made.
bool someMovieImported() {
    QDirIterator it(ZTArchiveDataPath(), {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext();
}

QStringList moviesInLibrary() {
    QStringList names;
    const Value master = Plist::readFile(ZTCurrentWorkingPath()).value.value(QStringLiteral("MasterList"));
    for (const QString& key : master.keys()) names << QFileInfo(master.value(key).value(QStringLiteral("MoviePath")).toString()).fileName();
    return names;
}

}  // namespace

// A second start with a movie (named relative to its own working folder) hands it to the
// running program and ends with status 0; the running program imports it.
TEST(OneLibrary, SecondProgramHandsItsMovieToTheRunningOne) {
    TempHome home;
    quietDefaults();
    const QString movies = home.file(QStringLiteral("Videos"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), movies + QStringLiteral("/Handed over.mov")));

    Program first;
    ASSERT_TRUE(first.start({}));
    ASSERT_TRUE(waitFor([&] { return holdsTheLibrary() || !first.running(); }));
    ASSERT_TRUE(first.running());

    Program second;
    ASSERT_TRUE(second.start({QStringLiteral("Handed over.mov")}, movies));
    ASSERT_TRUE(second.process().waitForFinished(60000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0) << second.process().readAllStandardError().constData();
    EXPECT_TRUE(first.running());

    ASSERT_TRUE(waitFor([&] { return someMovieImported() || !first.running(); }));
    EXPECT_EQ(first.terminate(), 0);
    EXPECT_EQ(moviesInLibrary(), QStringList{QStringLiteral("Handed over.mov")});
    EXPECT_FALSE(QFileInfo::exists(ZTCurrentArchivePath() + QLatin1Char('/') + LibraryInstance::lockFileName()));
}

// A start that stops at its question about a library folder without its file still holds
// the library, so a later start hands its movie over to it and ends with 0. When that
// start then ends without a library (here: the session ends while the question is up),
// neither that movie nor the one on its own command line reaches a library: the start
// names each on the error output, one a line, and makes nothing in the library folder.
TEST(OneLibrary, MoviesHandedToAStartThatEndsAtItsQuestionAreNamed) {
    TempHome home;
    quietDefaults();
    const UsedLibrary used;
    const QString own = home.file(QStringLiteral("Videos/On the command line.mov"));
    const QString handed = home.file(QStringLiteral("Videos/Handed over.mp4"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), own));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), handed));
    const Tree before = treeOf(ZTCurrentArchivePath());

    Program first;
    const QString shown = home.file(QStringLiteral("first-window"));
    QProcessEnvironment env = first.process().processEnvironment();
    env.insert(QStringLiteral("MQ_FIRST_EXPOSED_FILE"), shown);
    first.process().setProcessEnvironment(env);
    ASSERT_TRUE(first.start({own}));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(shown).size() > 0 || !first.running(); })) << "the question never came up";
    ASSERT_TRUE(first.running());

    Program second;
    ASSERT_TRUE(second.start({handed}));
    ASSERT_TRUE(second.process().waitForFinished(60000));
    EXPECT_EQ(second.process().exitCode(), 0) << second.process().readAllStandardError().constData();

    EXPECT_EQ(first.terminate(), 0);
    const QString said = QString::fromLocal8Bit(first.process().readAllStandardError());
    for (const QString& path : {own, handed})
        EXPECT_EQ(said.split(QLatin1Char('\n')).filter(path).size(), 1) << qPrintable(path) << " in:\n" << qPrintable(said);
    EXPECT_EQ(treeOf(ZTCurrentArchivePath()), before);
}

// Starts at the same moment, each with a movie (a Matroska one among them), while the
// program runs or together with its own start and the movie on its command line: the
// program that holds the library imports every one of them, those that came during
// another's import once it has ended, and refuses none.
TEST(OneLibrary, StartsTogetherEachHandTheirMovieToTheOneThatHoldsTheLibrary) {
    const QStringList names{QStringLiteral("Arrival.mov"), QStringLiteral("Beach.mp4"), QStringLiteral("Canal.mkv"),
                            QStringLiteral("Dunes.mov")};
    for (const bool firstIsUp : {true, false}) {
        SCOPED_TRACE(firstIsUp ? "later starts while the program runs" : "all started together");
        TempHome home;
        quietDefaults();
        const QStringList fixtures{MovieFixtures::movMovie(), MovieFixtures::mp4Movie(), MovieFixtures::mkvMovie(),
                                   MovieFixtures::movMovie()};
        for (int i = 0; i < names.size(); ++i)
            ASSERT_TRUE(QFile::copy(fixtures[i], home.file(QStringLiteral("Videos/") + names[i])));
        auto movie = [&](int i) { return QStringList{home.file(QStringLiteral("Videos/") + names[i])}; };

        // While it runs, the first start has no movie of its own; together, it has the first.
        std::vector<std::unique_ptr<Program>> starts;
        starts.push_back(std::make_unique<Program>());
        ASSERT_TRUE(starts.back()->start(firstIsUp ? QStringList() : movie(0)));
        if (firstIsUp) {
            ASSERT_TRUE(waitFor([&] { return holdsTheLibrary() || !starts.front()->running(); }));
            ASSERT_TRUE(starts.front()->running());
        }
        for (int i = firstIsUp ? 0 : 1; i < names.size(); ++i) {
            starts.push_back(std::make_unique<Program>());
            ASSERT_TRUE(starts.back()->start(movie(i)));
        }
        // Every start but the holder hands its movie over and ends with 0.
        const auto running = [&] {
            QCoreApplication::processEvents();  // the processes' ends are told through the event loop
            return std::count_if(starts.begin(), starts.end(), [](const auto& p) { return p->running(); });
        };
        ASSERT_TRUE(waitFor([&] { return running() <= 1; }));
        ASSERT_EQ(running(), 1);
        Program* holder = nullptr;
        for (const auto& p : starts) {
            if (p->running()) {
                holder = p.get();
                continue;
            }
            EXPECT_EQ(p->process().exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->process().exitCode(), 0) << p->process().readAllStandardError().constData();
        }
        const auto allImported = [&] {
            QStringList in = moviesInLibrary();
            in.sort();
            return in == names || !holder->running();
        };
        ASSERT_TRUE(waitFor(allImported)) << moviesInLibrary().join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(holder->terminate(), 0);
        // No file was refused: a refusal is told on the error output as in its alert.
        const QByteArray said = holder->process().readAllStandardError();
        const QString refusal = ZTLocalizedString("OpenFileIgnored").section(QStringLiteral("%1"), 0, 0).trimmed();
        EXPECT_FALSE(QString::fromUtf8(said).contains(refusal)) << said.constData();
        QStringList in = moviesInLibrary();
        in.sort();
        EXPECT_EQ(in, names);
    }
}

// A holder killed outright leaves its lock and its socket behind: the next start takes
// the library over and imports its movie.
TEST(OneLibrary, LockOfAKilledProgramIsTakenOver) {
    TempHome home;
    quietDefaults();
    const QString movie = home.file(QStringLiteral("Videos/After the crash.mov"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), movie));

    Program first;
    ASSERT_TRUE(first.start({}));
    ASSERT_TRUE(waitFor([&] { return holdsTheLibrary() || !first.running(); }));
    first.signal(SIGKILL);
    ASSERT_TRUE(first.process().waitForFinished(10000));
    ASSERT_TRUE(holdsTheLibrary());  // the lock file and the socket stay behind

    Program next;
    ASSERT_TRUE(next.start({movie}));
    ASSERT_TRUE(waitFor([&] { return someMovieImported() || !next.running(); }));
    EXPECT_EQ(next.terminate(), 0);
    EXPECT_EQ(moviesInLibrary(), QStringList{QStringLiteral("After the crash.mov")});
}

// A library held on another machine: the program says so and quits without writing
// anything (no library file, no defaults).
TEST(OneLibrary, LibraryHeldOnAnotherMachineIsLeftAlone) {
    TempHome home;
    const QString library = ZTCurrentArchivePath();
    writeLockFile(library, 4242, QStringLiteral("film-server.example"), "0123456789abcdef0123456789abcdef");

    Program program;
    ASSERT_TRUE(program.start({}));
    QByteArray said;
    ASSERT_TRUE(waitFor([&] {
        said += program.process().readAllStandardError();
        program.process().waitForReadyRead(50);
        return said.contains("film-server.example") || !program.running();
    }));
    // The alert stays until the user (here: the session's end) closes it.
    program.terminate();
    said += program.process().readAllStandardError();
    EXPECT_TRUE(said.contains("film-server.example")) << said.constData();
    EXPECT_EQ(program.process().exitCode(), 1);
    EXPECT_EQ(QDir(library).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{LibraryInstance::lockFileName()});
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral(".config/Marquetide"))));
}

// A crash or a power cut left the lock file empty, or a disk error made garbage of it:
// the program starts as ever, at once, and holds the library.
TEST(OneLibrary, ProgramStartsOverALockFileThatTellsNothing) {
    for (const QByteArray& bytes : {QByteArray(), QByteArray("garbage\n")}) {
        SCOPED_TRACE(bytes.constData());
        TempHome home;
        quietDefaults();
        writeRawLock(ZTCurrentArchivePath(), bytes);
        Program program;
        ASSERT_TRUE(program.start({}));
        const QByteArray mine = QByteArray::number(program.process().processId()) + "\n";
        ASSERT_TRUE(waitFor([&] {
            return (holdsTheLibrary() && readLock(ZTCurrentArchivePath()).startsWith(mine)) || !program.running();
        }));
        EXPECT_TRUE(program.running()) << program.process().readAllStandardError().constData();
        EXPECT_EQ(program.terminate(), 0);
    }
}

// A library folder nothing can be written in: the program says which folder, which lock
// file and why, and quits without opening the library or writing anything.
TEST(OneLibrary, ProgramRefusesALibraryFolderItCannotLock) {
    TempHome home;
    const QString library = ZTCurrentArchivePath();
    UnwritableFolder unwritable(library);
    if (!unwritable.unwritable()) GTEST_SKIP() << "this file system lets the superuser write everywhere";

    Program program;
    ASSERT_TRUE(program.start({}));
    QByteArray said;
    const QByteArray lockPath = lockPathIn(library).toUtf8();
    ASSERT_TRUE(waitFor([&] {
        said += program.process().readAllStandardError();
        program.process().waitForReadyRead(50);
        return said.contains(lockPath) || !program.running();
    }));
    // The alert stays until the user (here: the session's end) closes it.
    program.terminate();
    said += program.process().readAllStandardError();
    EXPECT_TRUE(said.contains(lockPath)) << said.constData();
    EXPECT_EQ(program.process().exitCode(), 1);
    EXPECT_TRUE(QDir(library).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral(".config/Marquetide"))));
}

// A lock the program cannot use for what stands at its name, or for a folder that cannot
// be written under a dead program's lock: the start says why at once, naming the lock
// file, answers SIGTERM while it says so, and ends with status 1 leaving everything as it
// was.
TEST(OneLibrary, ProgramRefusesAtOnceALockItCannotUseAndSaysWhy) {
    const struct {
        const char* name;
        std::optional<Stranger> stranger;  // none: the lock of a program that is gone, in a read-only folder
    } cases[] = {
        {"a named pipe", Stranger::Pipe},
        {"a link to /dev/zero", Stranger::LinkToZero},
        {"a folder", Stranger::Folder},
        {"a sparse file of a gigabyte", Stranger::GigabyteFile},
        {"the lock of a program that is gone in a folder that cannot be written", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString library = ZTCurrentArchivePath();
        ASSERT_TRUE(QDir().mkpath(library));
        const QString lockPath = lockPathIn(library);
        QString why;
        std::optional<UnwritableFolder> unwritable;
        if (c.stranger) {
            why = makeStranger(*c.stranger, lockPath, home);
        } else {
            const qint64 pid = deadProcessId();
            writeLockFile(library, pid, QSysInfo::machineHostName(), QSysInfo::machineUniqueId());
            unwritable.emplace(library);
            if (!unwritable->unwritable()) {
                std::printf("(skipped: this file system lets the superuser write everywhere)\n");
                continue;
            }
            ASSERT_NE(::access(QFile::encodeName(library).constData(), W_OK), 0);
            why = ZTLocalizedString("LibraryLockLeftInReadOnlyFolder")
                      .arg(QDir::toNativeSeparators(library), QString::fromLocal8Bit(std::strerror(errno)), lockPath,
                           QString::number(pid));
        }
        ASSERT_FALSE(why.isEmpty());
        const std::string before = lookAt(lockPath);

        Program program;
        ASSERT_TRUE(program.start({}));
        QByteArray said;
        if (!waitFor([&] {
                said += program.process().readAllStandardError();
                program.process().waitForReadyRead(50);
                return said.contains(lockPath.toLocal8Bit()) || !program.running();
            })) {
            ADD_FAILURE() << "the program said nothing of the lock file: " << said.constData();
            continue;
        }
        // The alert stays until the user (here: the session's end) closes it.
        EXPECT_EQ(program.terminate(), 1);
        said += program.process().readAllStandardError();
        EXPECT_TRUE(said.contains(why.toLocal8Bit())) << said.constData();
        EXPECT_EQ(lookAt(lockPath), before);
        EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral(".config/Marquetide"))));
    }
}

// Copies started at the same moment over an empty lock left by a crash: one of them takes
// the library, every other hands over to it and ends with status 0.
TEST(OneLibrary, CopiesStartedTogetherOverAnEmptyLockEndWithOneHolder) {
    TempHome home;
    quietDefaults();
    const QString library = ZTCurrentArchivePath();
    writeRawLock(library, QByteArray());
    QFile lock(lockPathIn(library));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    lock.close();

    std::vector<std::unique_ptr<Program>> copies;
    for (int i = 0; i < 3; ++i) {
        copies.push_back(std::make_unique<Program>());
        ASSERT_TRUE(copies.back()->start({}));
    }
    const auto stillRunning = [&] {
        QCoreApplication::processEvents();  // the processes' ends are told through the event loop
        return std::count_if(copies.begin(), copies.end(), [](const auto& p) { return p->running(); });
    };
    ASSERT_TRUE(waitFor([&] { return stillRunning() <= 1; }));
    ASSERT_EQ(stillRunning(), 1);
    for (const auto& p : copies) {
        if (p->running()) {
            const QByteArray mine = QByteArray::number(p->process().processId()) + "\n";
            ASSERT_TRUE(waitFor([&] { return (holdsTheLibrary() && readLock(library).startsWith(mine)) || !p->running(); }));
            EXPECT_EQ(p->terminate(), 0);
        } else {
            EXPECT_EQ(p->process().exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->process().exitCode(), 0) << p->process().readAllStandardError().constData();
        }
    }
}
