/*
 * endsWithoutAWriter runs the work on the caller's thread while a second thread waits up to 30 s
 * on a condition variable for it to finish. If the work has not finished by then, that thread sets
 * released and opens every pipe for writing, once every 50 ms, until done is set under the mutex.
 * The return value tells whether that help was ever needed.
 */
#include "tests/support/PipeWatchdog.h"

#include <QFile>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr auto kWatchdog = std::chrono::seconds(30);
constexpr auto kReleaseAgain = std::chrono::milliseconds(50);

// A writer that comes and goes; opening fails at once while no reader is there.
void writeNothingTo(const QString& pipe) {
    // O_NONBLOCK makes this open fail at once when no reader is there, instead of blocking the
    // watchdog itself. A reader blocked in opening is released by this open and then sees end of
    // file when it is closed.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
}
}  // namespace

bool PipeWatchdog::makePipe(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool PipeWatchdog::isPipe(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool PipeWatchdog::endsWithoutAWriter(const QStringList& pipes, const std::function<void()>& work) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool released = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (ended.wait_for(lock, kWatchdog, [&] { return done; })) return;
        released = true;
        while (!done) {
            lock.unlock();
            for (const QString& pipe : pipes) writeNothingTo(pipe);
            lock.lock();
            ended.wait_for(lock, kReleaseAgain, [&] { return done; });
        }
    });
    work();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_all();
    watchdog.join();
    return !released;
}
