// Work for the main thread done on workers: one job at a time, only the latest answer.
#include "utilities/LatestWork.h"
#include "platform/Workers.h"

#include <QCoreApplication>
#include <QObject>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
// Lets every job finish, then every answer land.
void settle() {
    Workers::pool()->waitForDone();
    QCoreApplication::processEvents();
}
}  // namespace

TEST(LatestWork, OnlyTheLatestAnswerRunsAndJobsNeverOverlap) {
    enum class Then { Nothing, Cancel, DeleteOwner };
    struct Case {
        const char* what;
        int jobs;
        Then then;
        QList<int> answers;  // the answers that ran, in order
    } cases[] = {
        {"one job", 1, Then::Nothing, {0}},
        {"several at once", 6, Then::Nothing, {5}},
        {"cancelled", 3, Then::Cancel, {}},
        {"owner gone", 3, Then::DeleteOwner, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* owner = new QObject;
        auto* work = new LatestWork(owner);
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
        QList<int> answers;
        for (int i = 0; i < c.jobs; ++i)
            work->start([i, &inside, &overlapped, &answers]() -> LatestWork::Answer {
                if (inside.fetch_add(1) != 0) overlapped = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));  // gives a second job room to start
                inside.fetch_sub(1);
                return [i, &answers] { answers << i; };
            });
        EXPECT_TRUE(work->isBusy());
        if (c.then == Then::Cancel) work->cancel();
        if (c.then == Then::DeleteOwner) delete owner;
        settle();
        EXPECT_FALSE(overlapped.load());
        EXPECT_EQ(answers, c.answers);
        if (c.then != Then::DeleteOwner) EXPECT_FALSE(work->isBusy());
        delete work;
        if (c.then != Then::DeleteOwner) delete owner;
    }
}
