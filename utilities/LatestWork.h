#pragma once
// Slow work (reading and decoding a picture) done on a worker thread for an object of
// the main thread that only ever wants the answer to its latest question. An answer to
// an older question, or one arriving after the object is gone, is thrown away.
//
// Nothing on the main thread waits for the work: neither asking again nor destroying
// the object blocks while a job runs, so the job must never use the object; what it
// returns runs on the main thread and may use the object there. Jobs of one
// LatestWork run one after another, never side by side (a job that writes a file is
// never overtaken by a newer one), and a job already outdated when its turn comes is
// skipped.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class LatestWork {
public:
    // What runs on the main thread with the job's answer.
    using Answer = std::function<void()>;
    // The job: runs on a worker thread and returns what to do with its answer.
    using Job = std::function<Answer()>;

    // The answers are for `owner`: none runs once it is destroyed.
    explicit LatestWork(QObject* owner);
    ~LatestWork();
    LatestWork(const LatestWork&) = delete;
    LatestWork& operator=(const LatestWork&) = delete;

    // Starts `job`; the answer of any job started before is thrown away.
    void start(Job job);
    // Throws away the answer of the job under way (a question no longer asked).
    void cancel();
    // A job was started and neither its answer has run nor was it cancelled.
    bool isBusy() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    QPointer<QObject> m_owner;
};
