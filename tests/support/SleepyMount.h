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
// The drive is served by a process of its own, forked once it is mounted, as a real
// share is: a test program killed while its threads wait on the sleeping drive (a
// freeze the suite's time limit ends) can still end, because the serving process sees
// its test go, ends, and so ends every request still waiting, and unmounts the drive.
#include <QByteArray>
#include <QString>

#include <atomic>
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
    // Waits at most `ms` until a request waits unanswered on the sleeping drive.
    bool waitForHeldRequest(int ms) const;
    // Requests answered so far.
    int answered() const { return m_shared ? m_shared->answered.load() : 0; }

private:
    // What the test and the serving process both see (memory shared across the fork).
    struct Shared {
        std::atomic_bool asleep{false};
        std::atomic_bool stopping{false};
        std::atomic_bool holdsRequest{false};  // a request waits unanswered while asleep
        std::atomic<pid_t> trap{0};
        std::atomic<int> answered{0};
    };
    static_assert(std::atomic_bool::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free &&
                      std::atomic<int>::is_always_lock_free,
                  "the shared state is used by two processes");

    // The serving process: closes what it does not serve and serves until told to stop
    // or until its test is gone.
    [[noreturn]] void serveInChild();
    // Whether the test process has ended or is being killed.
    bool testIsEnding() const;
    void serve();
    void handle(const char* request, size_t length);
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
    // The request the trap took and holds until the drive wakes (the serving process's own).
    std::vector<char> m_trapped;
    // Node ids and the real paths they stand for; open files by handle (the serving process's own).
    std::map<uint64_t, std::string> m_paths;
    std::map<std::string, uint64_t> m_ids;
    uint64_t m_nextId = 2;
    std::map<uint64_t, int> m_handles;
    uint64_t m_nextHandle = 1;
};
