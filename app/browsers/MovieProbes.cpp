#include "app/browsers/MovieProbes.h"

#include "platform/ThreadName.h"
#include "platform/Workers.h"
#include "platform/media/MediaFile.h"

#include <QFile>
#include <QThread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <system_error>
#include <thread>

namespace {
std::atomic<int> g_workersAlive{0};
}  // namespace

// What one round's workers and the main thread share, under its mutex. The workers own it
// jointly with the prober: a worker held by a drive that does not answer outlives both.
struct MovieProbes::Round {
    std::mutex mutex;
    // Whom answers go to; null once the round was stopped. The prober clears it (under the
    // mutex) before it goes, so a worker that sees it may post to it.
    MovieProbes* owner = nullptr;
    QStringList paths;
    std::vector<char> claimed;   // taken by a worker
    std::deque<int> wanted;      // on screen: taken first
    int cursor = 0;              // below it, every file is taken
    bool stopped = false;
    std::vector<MovieProbeAnswer> pending;  // answered, not yet delivered
    bool deliveryQueued = false;
    int delivered = 0;
};

std::function<void(const QString&)>& MovieProbes::probingHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

MovieProbes::MovieProbes(QObject* parent) : QObject(parent) {}

int MovieProbes::workersAlive() { return g_workersAlive.load(); }

MovieProbes::~MovieProbes() { stop(); }

void MovieProbes::start(const QStringList& paths, const QVector<int>& wanted, int threads) {
    stop();
    m_paths = paths;
    m_answered = 0;
    auto round = std::make_shared<Round>();
    round->paths = paths;
    round->claimed.assign(size_t(paths.size()), 0);
    round->owner = this;
    m_round = round;
    if (paths.isEmpty()) return;
    m_running = true;
    // Before any worker runs: set afterwards, the workers would already have taken the
    // first files of the list, and on a busy machine many more.
    setWanted(wanted);
    // A few workers: opening a movie is mostly reading its header, and the thumbnails
    // of the rows on screen are decoded on other threads at the same time.
    if (threads <= 0) threads = std::clamp(QThread::idealThreadCount() / 2, 2, 4);
    threads = std::min(threads, int(paths.size()));
    // Counted for the quit before they start, so it cannot miss one; never joined (see the
    // header): one stuck in a file lives on with the round it shares.
    for (int i = 0; i < threads; ++i) {
        try {
            ++g_workersAlive;
            std::thread([round, running = Workers::running()] {
                ThreadName::set("MovieProbe");
                work(round);
                --g_workersAlive;
            }).detach();
        } catch (const std::system_error&) {
            --g_workersAlive;  // fewer workers; with none, the files are never answered
        }
    }
}

void MovieProbes::stop() {
    if (m_round) {
        std::lock_guard<std::mutex> lock(m_round->mutex);
        m_round->stopped = true;
        m_round->owner = nullptr;
    }
    m_round.reset();
    m_running = false;
}

void MovieProbes::setWanted(const QVector<int>& ids) {
    if (!m_round || !m_running) return;
    std::lock_guard<std::mutex> lock(m_round->mutex);
    m_round->wanted.clear();
    for (int id : ids)
        if (id >= 0 && size_t(id) < m_round->claimed.size() && !m_round->claimed[size_t(id)]) m_round->wanted.push_back(id);
    std::sort(m_round->wanted.begin(), m_round->wanted.end());
}

void MovieProbes::work(const std::shared_ptr<Round>& round) {
    // Below the window's own thread: on a busy machine the window keeps answering
    // while thousands of files are opened.
    ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 4);
    for (;;) {
        int id = -1;
        QString path;
        {
            std::lock_guard<std::mutex> lock(round->mutex);
            if (round->stopped || Workers::quitHasBegun()) return;
            while (!round->wanted.empty() && id < 0) {
                const int w = round->wanted.front();
                round->wanted.pop_front();
                if (!round->claimed[size_t(w)]) id = w;
            }
            if (id < 0) {
                while (round->cursor < round->paths.size() && round->claimed[size_t(round->cursor)]) ++round->cursor;
                if (round->cursor >= round->paths.size()) return;
                id = round->cursor++;
            }
            round->claimed[size_t(id)] = 1;
            path = round->paths[id];
        }
        if (probingHook()) probingHook()(path);
        {
            // Stopped while it took the file: nothing more is opened for the round.
            std::lock_guard<std::mutex> lock(round->mutex);
            if (round->stopped) return;
        }
        const MovieProbeAnswer answer = probe(path, id);
        std::lock_guard<std::mutex> lock(round->mutex);
        if (round->stopped) return;
        round->pending.push_back(answer);
        if (!round->deliveryQueued) {
            round->deliveryQueued = true;
            // Not stopped: the owner is alive while this thread holds the mutex. A call it
            // has not run when it goes is dropped with it.
            MovieProbes* owner = round->owner;
            QMetaObject::invokeMethod(owner, [owner, round] { owner->deliver(round); }, Qt::QueuedConnection);
        }
    }
}

void MovieProbes::deliver(const std::shared_ptr<Round>& round) {
    if (round != m_round) return;  // a stopped round
    std::vector<MovieProbeAnswer> answers;
    {
        std::lock_guard<std::mutex> lock(round->mutex);
        answers.swap(round->pending);
        round->deliveryQueued = false;
        round->delivered += int(answers.size());
    }
    m_answered = round->delivered;
    const bool done = round->delivered >= round->paths.size();
    // Every file is answered: the workers have nothing left and are ending by themselves.
    if (done) m_running = false;
    emit answered(QVector<MovieProbeAnswer>(answers.begin(), answers.end()));
    if (done && round == m_round) emit finished();
}

MovieProbeAnswer MovieProbes::probe(const QString& path, int id) {
    MovieProbeAnswer answer;
    answer.id = id;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) answer.size = qint64(st.st_size);
    const std::unique_ptr<MediaFile> media = MediaFile::open(path);
    answer.opens = media != nullptr;
    if (media && media->hasDuration()) {
        const MediaTime d = media->duration();
        if (d.scale > 0) answer.durationMs = qint64(double(d.value) * 1000.0 / double(d.scale) + 0.5);
    }
    return answer;
}
