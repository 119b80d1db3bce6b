#include "platform/Workers.h"

#include <QThreadPool>

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Workers that do not end on their own (as ones stuck in a file system that stopped
// answering), one in the application's pool and one counted thread, hold the quit's wait
// only for its limit; it answers how many are still at work, and none once they ended.
TEST(Workers, TheQuitWaitsForWorkersAtMostItsLimitAndSaysHowManyAreLeft) {
    ASSERT_EQ(Workers::waitForAll(1min), 0);  // nothing left from before
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::promise<void> poolStarted, threadStarted;
    QThreadPool::globalInstance()->start([released, &poolStarted] {
        poolStarted.set_value();
        released.wait();
    });
    std::thread thread([released, &threadStarted, running = Workers::running()] {
        threadStarted.set_value();
        released.wait();
    });
    poolStarted.get_future().wait();
    threadStarted.get_future().wait();

    auto waited = std::async(std::launch::async, [] { return Workers::waitForAll(200ms); });
    // A watchdog: a wait that does not keep to its limit fails the test instead of holding it.
    const bool answered = waited.wait_for(1min) == std::future_status::ready;
    release.set_value();  // the workers end whatever the wait did
    thread.join();
    ASSERT_TRUE(answered) << "the wait did not end at its limit";
    EXPECT_EQ(waited.get(), 2);
    EXPECT_EQ(Workers::waitForAll(1min), 0);
}
