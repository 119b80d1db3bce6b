#include "app/LibraryInstance.h"
#include "tests/support/MovieFixtures.h"
#include "platform/Plist.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <atomic>
#include <future>
#include <thread>
#include <gtest/gtest.h>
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
    void signal(int sig) { ::kill(pid_t(m_process.processId()), sig); }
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
