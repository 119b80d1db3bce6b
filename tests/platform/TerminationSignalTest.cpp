#include "platform/TerminationSignal.h"
#include "platform/Value.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
bool pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
}  // namespace

// A SIGTERM that comes while the program is still starting (caught, no callback yet) is
// neither lost nor fatal: it reaches the callback once one is installed, and later
// signals reach it one call each. Sent to the process, as from outside.
TEST(TerminationSignal, AnEarlySignalWaitsForTheCallbackAndEachLaterOneArrives) {
    TerminationSignal::catchEarly();
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);  // would end the test program with the default action
    int calls = 0;
    TerminationSignal::install([&calls] { ++calls; });
    EXPECT_TRUE(pumpUntil([&] { return calls == 1; }));
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    EXPECT_TRUE(pumpUntil([&] { return calls == 2; }));
    // Installing again replaces the callback; the pipe and its watcher stay one.
    int second = 0;
    TerminationSignal::install([&second] { ++second; });
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    EXPECT_TRUE(pumpUntil([&] { return second == 1; }));
    EXPECT_EQ(calls, 2);
    TerminationSignal::install({});
}

namespace {
const char kGuardChild[] = "MQ_LAST_GUARD_CHILD";
}  // namespace

// Run only as the child of the test below: a program whose main thread is held for
// good (here in reading its standard input, as a call into a drive that stopped
// answering holds it) when SIGTERM comes, or, in the "quit" modes, once it has taken
// SIGTERM up (its quit waits, as for a thread such a drive holds). The mode says what it
// holds: "clean" nothing, "unsaved" work its own check reports, "changed" a change made
// after its last idle moment, which that moment's answer cannot know of; "quit" a change
// its quit made and then told the guard of, "quit-changed" one it did not.
TEST(TerminationSignalChild, MainThreadHeldWhenSigtermComes) {
    const QByteArray mode = qgetenv(kGuardChild);
    if (mode.isEmpty()) GTEST_SKIP() << "run by TerminationSignal.AMainThreadHeldForGoodEndsTheProgramOnlyWithNothingUnsaved";
    const bool inQuit = mode.startsWith("quit");
    const auto hold = [] {
        char byte = 0;
        while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
        }
    };
    // "lost" and "quit-changed" hold their work past the guard's second bound.
    TerminationSignal::LastGuard guard(
        std::chrono::seconds(2),
        [&mode] {
            return mode == "unsaved" || mode == "lost" ? QStringList{QStringLiteral("the edits of the open book")} : QStringList();
        },
        [] { std::fprintf(stderr, "CHILD: last step\n"); },
        mode == "lost" || mode == "quit-changed" ? std::chrono::seconds(4) : std::chrono::seconds(600));
    bool takenUp = false;
    TerminationSignal::install([&] {
        takenUp = true;
        std::fprintf(stderr, "CHILD: taken up\n");
        if (!inQuit) return;
        // The quit writes what it holds (a change), then waits for good.
        Value::array().append(Value(1));
        if (mode == "quit") guard.takeStock();
        hold();
    });
    // One idle moment of the event loop, as the program has many before it is held.
    bool idled = false;
    QTimer::singleShot(0, [&idled] { idled = true; });
    while (!idled) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (mode == "changed") Value::array().append(Value(1));
    std::fprintf(stderr, "CHILD: ready\n");
    if (inQuit) {
        while (!takenUp) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ADD_FAILURE() << "the quit was not held";
    }
    hold();
    // Let go: the event loop takes the signal up and the program ends in order.
    EXPECT_TRUE(pumpUntil([&] { return takenUp; }));
    TerminationSignal::install({});
}

// The last guard: a SIGTERM ends the program within its bound whatever the main thread
// waits for, before it took the signal up or in the quit after: when nothing unsaved is
// lost that way at once (status 0, said on standard error, the last step run), and
// otherwise after saying what it holds and waiting for it until the main thread is free
// again and quits in order itself, or until the second bound: then the program ends with
// status 1, naming what is lost (a held program is killed next, losing the same).
TEST(TerminationSignal, AMainThreadHeldForGoodEndsTheProgramOnlyWithNothingUnsaved) {
    struct Case {
        const char* mode;
        // What the guard says first, and after it: the line naming what is held, or (empty)
        // that nothing is.
        const char* held;
        const char* named;
        // -1: the program waits until the test lets its main thread go.
        int status;
    };
    const char* notTakenUp = "SIGTERM was not taken up within 2 s";
    const char* quitHeld = "the quit did not end within 2 s of SIGTERM";
    const Case cases[] = {
        {"clean", notTakenUp, "", 0},
        {"unsaved", notTakenUp, "Marquetide:   the edits of the open book\n", -1},
        {"changed", notTakenUp, "Marquetide:   the changes the main thread made after it was last idle\n", -1},
        {"lost", notTakenUp, "Marquetide:   the edits of the open book\n", 1},
        {"quit", quitHeld, "", 0},
        {"quit-changed", quitHeld, "Marquetide:   the changes the main thread made after it was last idle\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const QByteArray mode(c.mode);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kGuardChild), QString::fromLatin1(c.mode));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=TerminationSignalChild.MainThreadHeldWhenSigtermComes")});
        ASSERT_TRUE(child.waitForStarted(30000));
        QByteArray errors;
        const auto waitForError = [&](const QByteArray& text) {
            QElapsedTimer clock;
            clock.start();
            while (!errors.contains(text) && child.state() == QProcess::Running && clock.elapsed() < 60000) {
                child.waitForReadyRead(100);
                errors += child.readAllStandardError();
            }
            errors += child.readAllStandardError();
            return errors.contains(text);
        };
        ASSERT_TRUE(waitForError("CHILD: ready")) << errors.constData();
        ::kill(pid_t(child.processId()), SIGTERM);
        ASSERT_TRUE(waitForError(c.held)) << errors.constData();
        ASSERT_TRUE(waitForError(*c.named ? "; it holds unsaved work, so the program keeps waiting for it"
                                          : "; nothing is unsaved, so the program ends without it"))
            << errors.constData();
        if (*c.named) {
            ASSERT_TRUE(waitForError(c.named)) << errors.constData();
        }
        EXPECT_EQ(errors.contains("CHILD: taken up"), mode.startsWith("quit")) << errors.constData();
        if (c.status >= 0) {
            // Perhaps ended already while its lines were read.
            ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(60000)) << "the held program did not end";
            errors += child.readAllStandardError();
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), c.status);
            if (c.status == 1) {
                EXPECT_TRUE(errors.contains(QByteArray("the program ends without it, and this is lost:\n") + c.named))
                    << errors.constData();
            }
            EXPECT_TRUE(errors.contains("CHILD: last step")) << errors.constData();
            continue;
        }
        EXPECT_EQ(child.state(), QProcess::Running);
        child.write("x");
        child.closeWriteChannel();
        ASSERT_TRUE(child.waitForFinished(60000));
        errors += child.readAllStandardError();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << errors.constData() << child.readAllStandardOutput().constData();
        EXPECT_TRUE(errors.contains("CHILD: taken up")) << errors.constData();
        EXPECT_FALSE(errors.contains("CHILD: last step")) << errors.constData();
    }
}
