#include "library/ImportQueue.h"

#include "platform/ThreadName.h"

#include <QThread>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

int ImportQueue::defaultWorkerCount() { return std::max(1, QThread::idealThreadCount()); }

int ImportQueue::run(const QStringList& paths, const ImportMovie::Target& target, int workers,
                     const Deliver& deliver) {
    const int n = int(paths.size());
    if (n == 0) return 0;
    if (workers <= 0) workers = defaultWorkerCount();
    workers = std::min(workers, n);
    // Work ahead of the delivered file is bounded: memory stays flat over long lists,
    // and a cancel throws little finished work away.
    const int window = workers * 2;
    // One decoder thread per file: a thumbnail is one key frame, which frame threads
    // only delay (their start-up and pipeline cost more than the frame itself); the
    // cores are used by reading files side by side instead.
    constexpr int decoderThreads = 1;

    std::vector<std::optional<ImportMovie::Result>> done(static_cast<size_t>(n));
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;       // the next file to start
    int delivered = 0;  // files handed over so far
    bool stop = false;

    auto work = [&] {
        for (;;) {
            int index;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || next >= n || next < delivered + window; });
                if (stop || next >= n) return;
                index = next++;
            }
            ImportMovie::Result result = ImportMovie::importFile(paths[index], target, decoderThreads);
            {
                std::lock_guard lock(mutex);
                done[size_t(index)] = std::move(result);
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i) threads.emplace_back([&work] { ThreadName::set("ImportQueue"); work(); });

    int count = 0;
    for (int i = 0; i < n; ++i) {
        ImportMovie::Result result;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return done[size_t(i)].has_value(); });
            result = std::move(*done[size_t(i)]);
            done[size_t(i)].reset();
            delivered = i + 1;
        }
        changed.notify_all();
        ++count;
        if (!deliver(std::move(result), i)) {
            std::lock_guard lock(mutex);
            stop = true;
            break;
        }
    }
    changed.notify_all();
    for (std::thread& t : threads) t.join();
    for (auto& slot : done)
        if (slot) ImportMovie::discard(*slot);
    return count;
}
