#include "utilities/LatestWork.h"

#include "platform/MainThread.h"
#include "platform/Workers.h"

#include <QThreadPool>

#include <atomic>
#include <mutex>

struct LatestWork::State {
    // The latest question; read by the workers, so atomic.
    std::atomic<quint64> asked{0};
    // The question whose answer ran or was cancelled; main thread only.
    quint64 settled = 0;
    // Held while a job runs, so the jobs of one owner never overlap.
    std::mutex running;
};

LatestWork::LatestWork(QObject* owner) : m_state(std::make_shared<State>()), m_owner(owner) {}

LatestWork::~LatestWork() { cancel(); }

void LatestWork::start(Job job) {
    const quint64 question = ++m_state->asked;
    std::shared_ptr<State> state = m_state;
    QPointer<QObject> owner = m_owner;
    // The program's pool: the quit waits for it before the application object goes, so
    // no answer is posted to an event loop that is gone.
    Workers::pool()->start([state, question, owner, job = std::move(job)] {
        Answer answer;
        {
            const std::lock_guard<std::mutex> lock(state->running);
            if (state->asked.load() != question) return;
            answer = job();
        }
        MainThread::post([state, question, owner, answer = std::move(answer)] {
            if (!owner || state->asked.load() != question) return;
            state->settled = question;
            if (answer) answer();
        });
    });
}

void LatestWork::cancel() {
    m_state->settled = ++m_state->asked;
}

bool LatestWork::isBusy() const { return m_state->settled != m_state->asked.load(); }
