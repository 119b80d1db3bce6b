#include "platform/TerminationSignal.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>
#include <gtest/gtest.h>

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
// signals reach it one call each.
TEST(TerminationSignal, AnEarlySignalWaitsForTheCallbackAndEachLaterOneArrives) {
    TerminationSignal::catchEarly();
    ASSERT_EQ(std::raise(SIGTERM), 0);  // would end the test program with the default action
    int calls = 0;
    TerminationSignal::install([&calls] { ++calls; });
    EXPECT_TRUE(pumpUntil([&] { return calls == 1; }));
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(pumpUntil([&] { return calls == 2; }));
    // Installing again replaces the callback; the pipe and its watcher stay one.
    int second = 0;
    TerminationSignal::install([&second] { ++second; });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(pumpUntil([&] { return second == 1; }));
    EXPECT_EQ(calls, 2);
    TerminationSignal::install({});
}
