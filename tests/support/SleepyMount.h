#pragma once
// A network share that serves a real folder, then falls asleep while it is in use (a NAS
// that sleeps, a server that drops off the network): a file system mounted over
// /dev/fuse that answers every request from `source` until sleep(), and from then on
// reads nothing, so every stat, open and read on it waits, exactly as on such a share.
// wake() answers again, the waiting requests first. Nothing is cached by the kernel
// (entry and attribute timeouts 0, direct reads), so a sleeping drive holds every
// question, even one asked before. Mounting takes /dev/fuse and the right to mount; a
// test where that fails skips with error().
//
// A thread may be named as the trap: its first request puts the drive to sleep before
// it is answered, so the moment the drive falls silent is the moment that thread asks.
//
// A thread may be watched (a test's main thread, whose window must never wait on the
// drive): the sleeping drive then takes in every request, as a real share's server does,
// holds it, and answers them in order once it wakes; each one the watched thread made
// while the drive slept is counted, so a test learns that the window asked the sleeping
// drive whatever the machine's speed. As with a real server, a process one of whose
// threads waits for a request taken in cannot end until the drive wakes or goes.
//
// Reads of file contents may be made late (a share that answers every question about its
// files at once but delivers their bytes slowly, or not at all for now): each is
// answered a set delay after it came, while every other request is answered at once.
//
// The drive is served by a process of its own, forked once it is mounted, as a real
// share is: a test program killed while its threads wait on the sleeping drive (a
// freeze the suite's time limit ends) can still end, because the serving process sees
// its test go, ends, and so ends every request still waiting, and unmounts the drive.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

class SleepyMount {
public:
    SleepyMount(const QString& source, const QString& folder);
    // Closing the device ends every request still waiting (with an error), so the mount
    // can go and the threads held in it come back.
    ~SleepyMount();
    SleepyMount(const SleepyMount&) = delete;
    SleepyMount& operator=(const SleepyMount&) = delete;

    bool mounted() const { return m_serving; }
    const char* error() const { return m_error; }

    void sleep();
    void wake();
    bool asleep() const { return m_shared && m_shared->asleep.load(); }
    // The first request of thread `tid` (of any process) puts the drive to sleep.
    void trapThread(pid_t tid) {
        if (m_shared) m_shared->trap.store(tid);
    }
    // From now on the requests thread `tid` (of any process; 0 for none) makes of the
    // sleeping drive are counted, from 0.
    void watchThread(pid_t tid);
    // How many requests the watched thread made of the sleeping drive since
    // watchThread(), and the first of them ("LOOKUP <path>").
    int watchedRequests() const { return m_shared ? m_shared->watchedAsked.load() : 0; }
    std::string firstWatchedRequest() const;
    // Waits at most `ms` until a request waits unanswered on the sleeping drive.
    bool waitForHeldRequest(int ms) const;
    // Requests answered so far.
    int answered() const { return m_shared ? m_shared->answered.load() : 0; }
    // From now on every read of a file's contents is answered `delay` after it came, also
    // those waiting now (0: at once); every other request is still answered at once. Reads
    // taken in while the drive sleeps are answered as it wakes, as before.
    void delayReads(std::chrono::milliseconds delay);
    // Reads of file contents that wait for their late answer now.
    int lateReads() const { return m_shared ? m_shared->lateReads.load() : 0; }

private:
    // What the test and the serving process both see (memory shared across the fork).
    struct Shared {
        std::atomic_bool asleep{false};
        std::atomic_bool stopping{false};
        std::atomic_bool holdsRequest{false};  // a request waits unanswered while asleep
        std::atomic<pid_t> trap{0};
        std::atomic<int> answered{0};
        std::atomic<pid_t> watched{0};
        std::atomic<int> watchedAsked{0};
        char firstWatched[512] = {};  // written once, before watchedAsked leaves 0
        std::atomic<long long> readDelayMs{0};
        std::atomic<int> lateReads{0};
    };
    static_assert(std::atomic_bool::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free &&
                      std::atomic<int>::is_always_lock_free &&
                      std::atomic<long long>::is_always_lock_free,
                  "the shared state is used by two processes");

    // The serving process: closes what it does not serve and serves until told to stop
    // or until its test is gone.
    [[noreturn]] void serveInChild();
    // Whether the test process has ended or is being killed.
    bool testIsEnding() const;
    void serve();
    void handle(const char* request, size_t length);
    // Takes in a request that came while the drive sleeps: held to be answered on waking.
    void hold(const char* request, size_t length);
    void reply(uint64_t unique, int error, const void* data = nullptr, size_t size = 0);
    uint64_t node(const std::string& path);
    std::string pathOf(uint64_t id);

    QByteArray m_folder;
    std::string m_source;
    int m_fd = -1;
    int m_wakePipe[2] = {-1, -1};
    int m_lifeline[2] = {-1, -1};  // its write end is the test's alone: it closes as the test goes
    bool m_mounted = false;
    bool m_serving = false;
    const char* m_error = "";
    Shared* m_shared = nullptr;
    pid_t m_server = -1;
    pid_t m_test = -1;
    // The requests taken in while asleep, answered in order once the drive wakes (the
    // serving process's own).
    std::deque<std::vector<char>> m_held;
    // The reads answered late, with the moment each came, in that order (the serving
    // process's own).
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::vector<char>>> m_late;
    // Node ids and the real paths they stand for; open files by handle (the serving process's own).
    std::map<uint64_t, std::string> m_paths;
    std::map<std::string, uint64_t> m_ids;
    uint64_t m_nextId = 2;
    std::map<uint64_t, int> m_handles;
    uint64_t m_nextHandle = 1;
};
