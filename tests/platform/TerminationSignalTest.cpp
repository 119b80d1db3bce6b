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
// answering holds it) when SIGTERM comes. The mode says what it holds: "clean" nothing,
// "unsaved" work its own check reports, "changed" a change made after its last idle
// moment, which that moment's answer cannot know of.
TEST(TerminationSignalChild, MainThreadHeldWhenSigtermComes) {
    const QByteArray mode = qgetenv(kGuardChild);
    if (mode.isEmpty()) GTEST_SKIP() << "run by TerminationSignal.AMainThreadHeldForGoodEndsTheProgramOnlyWithNothingUnsaved";
    bool takenUp = false;
    TerminationSignal::install([&takenUp] {
        takenUp = true;
        std::fprintf(stderr, "CHILD: taken up\n");
    });
    // "lost" holds its work past the guard's second bound.
    TerminationSignal::LastGuard guard(
        std::chrono::seconds(2),
        [&mode] {
            return mode == "unsaved" || mode == "lost" ? QStringList{QStringLiteral("the edits of the open book")} : QStringList();
        },
        [] { std::fprintf(stderr, "CHILD: last step\n"); }, mode == "lost" ? std::chrono::seconds(4) : std::chrono::seconds(600));
    // One idle moment of the event loop, as the program has many before it is held.
    bool idled = false;
    QTimer::singleShot(0, [&idled] { idled = true; });
    while (!idled) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (mode == "changed") Value::array().append(Value(1));
    std::fprintf(stderr, "CHILD: held\n");
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
    // Let go: the event loop takes the signal up and the program ends in order.
    EXPECT_TRUE(pumpUntil([&] { return takenUp; }));
    TerminationSignal::install({});
}

// The last guard: a SIGTERM that a held main thread never takes up ends the program
// when nothing unsaved is lost that way (status 0, said on standard error, the last
// step run), and otherwise leaves it waiting, saying what it holds, until the main thread
// is free again and quits in order itself, or until the second bound: then the program
// ends with status 1, naming what is lost (a held program is killed next, losing the same).
TEST(TerminationSignal, AMainThreadHeldForGoodEndsTheProgramOnlyWithNothingUnsaved) {
    for (const char* mode : {"clean", "unsaved", "changed", "lost"}) {
        SCOPED_TRACE(mode);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kGuardChild), QString::fromLatin1(mode));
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
        ASSERT_TRUE(waitForError("CHILD: held")) << errors.constData();
        ::kill(pid_t(child.processId()), SIGTERM);
        if (QByteArray(mode) == "clean") {
            ASSERT_TRUE(child.waitForFinished(60000)) << "the held program did not end";
            errors += child.readAllStandardError();
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 0);
            EXPECT_TRUE(errors.contains("nothing is unsaved, so the program ends without it")) << errors.constData();
            EXPECT_TRUE(errors.contains("CHILD: last step")) << errors.constData();
            EXPECT_FALSE(errors.contains("CHILD: taken up")) << errors.constData();
            continue;
        }
        ASSERT_TRUE(waitForError("so the program keeps waiting for it")) << errors.constData();
        if (QByteArray(mode) == "lost") {
            ASSERT_TRUE(child.waitForFinished(60000)) << "the held program did not end at the second bound";
            errors += child.readAllStandardError();
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 1);
            EXPECT_TRUE(errors.contains("the program ends without it, and this is lost:\nMarquetide:   the edits of the open book\n"))
                << errors.constData();
            EXPECT_TRUE(errors.contains("CHILD: last step")) << errors.constData();
            continue;
        }
        EXPECT_TRUE(errors.contains(QByteArray(mode) == "changed" ? "the changes the main thread made after it was last idle"
                                                                 : "Marquetide:   the edits of the open book"))
            << errors.constData();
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
