#include "platform/WorkerCall.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Runs the main thread's events until `quit` is called, failing the test instead of holding
// it when that does not come within a minute.
class EventWait {
public:
    EventWait() {
        m_bound.setSingleShot(true);
        QObject::connect(&m_bound, &QTimer::timeout, &m_loop, [this] {
            m_timedOut = true;
            m_loop.quit();
        });
    }
    void quit() { m_loop.quit(); }
    QObject& loop() { return m_loop; }
    // False when the minute passed first.
    bool exec() {
        m_timedOut = false;
        m_bound.start(1min);
        m_loop.exec();
        m_bound.stop();
        return !m_timedOut;
    }

private:
    QEventLoop m_loop;
    QTimer m_bound;
    bool m_timedOut = false;
};

struct Calls {
    int done = 0, noAnswer = 0, result = 0;
};

}  // namespace

// Work whose questions to its drive are answered gets its result, however long its own work
// on the answers takes: only the questions are timed.
TEST(WorkerCall, WorkWhoseQuestionsAreAnsweredGetsItsResult) {
    struct Row {
        const char* name;
        std::chrono::milliseconds limit;
        std::chrono::milliseconds workAfterTheAnswer;
    };
    const Row rows[] = {
        {"answers at once", 5s, 0ms},
        // The open question at the start is answered before the start can be slower than
        // the limit, on any machine; the work after it takes longer than the limit.
        {"works longer than the limit on its answers", 3s, 4s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QObject context;
        Calls calls;
        EventWait wait;
        Workers::runThenForDrive<int>(
            &context,
            [after = row.workAfterTheAnswer](Workers::DriveQuestions& drive) {
                drive.answered();
                std::this_thread::sleep_for(after);
                return 7;
            },
            row.limit,
            [&](int r) {
                ++calls.done;
                calls.result = r;
                wait.quit();
            },
            [&] {
                ++calls.noAnswer;
                wait.quit();
            });
        ASSERT_TRUE(wait.exec()) << "neither the result nor the want of an answer came";
        EXPECT_EQ(calls.done, 1);
        EXPECT_EQ(calls.result, 7);
        EXPECT_EQ(calls.noAnswer, 0);
    }
}

// A question that waits its limit is named once, and the work's result, when the drive
// answers at last, reaches no one; nor does anything reach a context that went first.
TEST(WorkerCall, AQuestionThatWaitsItsLimitIsNamedOnceAndTheLateResultIsDropped) {
    for (const bool contextGoesFirst : {false, true}) {
        SCOPED_TRACE(contextGoesFirst ? "the context goes before the drive answers" : "the context stays");
        auto* context = new QObject;
        Calls calls;
        EventWait wait;
        std::promise<void> answer;
        const std::shared_future<void> answered = answer.get_future().share();
        std::promise<QThread*> asking;
        std::future<QThread*> worker = asking.get_future();
        Workers::runThenForDrive<int>(
            context,
            [answered, asking = std::make_shared<std::promise<QThread*>>(std::move(asking))](
                Workers::DriveQuestions& drive) {
                drive.asking();  // the drive holds this question until the test answers
                asking->set_value(QThread::currentThread());
                answered.wait();
                drive.answered();
                return 7;
            },
            200ms,
            [&](int) {
                ++calls.done;
                wait.quit();
            },
            [&] {
                ++calls.noAnswer;
                wait.quit();
            });
        QThread* thread = worker.get();
        // The worker's thread goes (deleteLater) after its result was handed over, in order:
        // once it has gone, whatever the late result would reach has been reached.
        QObject::connect(thread, &QObject::destroyed, &wait.loop(), [&wait] { wait.quit(); });
        if (contextGoesFirst) {
            delete context;
            context = nullptr;
        } else {
            ASSERT_TRUE(wait.exec()) << "the question that waited past its limit was not named";
            EXPECT_EQ(calls.noAnswer, 1);
            EXPECT_EQ(calls.done, 0);
        }
        answer.set_value();
        ASSERT_TRUE(wait.exec()) << "the worker's thread did not end once its drive answered";
        EXPECT_EQ(calls.done, 0);
        EXPECT_EQ(calls.noAnswer, contextGoesFirst ? 0 : 1);
        delete context;
    }
}
