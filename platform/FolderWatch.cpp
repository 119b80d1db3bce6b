/*
 * Watches folders with inotify on a detached thread that shares a State with the FolderWatch
 * through a shared_ptr. addPath queues each new folder under the mutex and writes the eventfd. The
 * thread adds the watches, polls both descriptors and posts directoryChanged through the link to
 * the owner's thread. The destructor lets go of the link, sets stop and wakes the thread, which
 * returns at its next turn; the descriptors close when the last holder of State drops it.
 */
#include "platform/FolderWatch.h"

#include "platform/ThreadName.h"
#include "platform/WorkerCall.h"

#include <QFile>

#include <cerrno>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

struct FolderWatch::State {
    std::mutex mutex;
    std::deque<QString> toAdd;  // under mutex
    bool stop = false;          // under mutex
    Workers::OwnerLink<FolderWatch> link;  // changes heard, to the watch while it lives
    int wake = -1;               // an eventfd: something to add, or stop
    int notify = -1;             // the thread's own inotify descriptor

    explicit State(FolderWatch* owner) : link(owner) {}
    ~State()
    {
        if (wake >= 0)
            ::close(wake);
        if (notify >= 0)
            ::close(notify);
    }

    void run()
    {
        std::unordered_map<int, QString> watched;
        // Room for many events per read, aligned so each inotify_event can be read in place.
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            std::deque<QString> adding;
            {
                const std::lock_guard lock(mutex);
                if (stop)
                    return;
                // The queue is taken out under the lock, so the slow inotify_add_watch calls below
                // never hold it and addPath never waits on them.
                adding.swap(toAdd);
            }
            for (const QString& folder : adding) {
                // May wait as long as the folder's drive does.
                const int wd = ::inotify_add_watch(notify, QFile::encodeName(folder).constData(),
                                                   IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                                       IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
                if (wd < 0)
                    continue;
                watched[wd] = folder;
                // A change between the owner's last look at the folder and this moment left
                // no trace: the owner looks once more, now that every later change is heard.
                link.post([folder](FolderWatch* watch) { emit watch->directoryChanged(folder); });
            }
            pollfd p[2] = {{wake, POLLIN, 0}, {notify, POLLIN, 0}};
            // EINTR just runs the loop again; any other poll failure ends the thread.
            if (::poll(p, 2, -1) < 0 && errno != EINTR)
                return;
            // One read resets the eventfd counter however many writes woke the thread; the queue
            // and stop are checked again at the top of the loop.
            if (p[0].revents & POLLIN) {
                eventfd_t ignored;
                ::eventfd_read(wake, &ignored);
            }
            if (!(p[1].revents & POLLIN))
                continue;
            // The descriptor is nonblocking: with nothing to read, n is negative and the loop
            // below is skipped.
            const ssize_t n = ::read(notify, buffer, sizeof buffer);
            // A set, so a burst of events in one folder becomes one signal.
            QSet<QString> changed;
            for (ssize_t at = 0; n > 0 && at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // IN_IGNORED arrives when a watch ends (its folder removed or unmounted): the
                // folder is still reported once, then forgotten.
                if (const auto w = watched.find(e->wd); w != watched.end()) {
                    changed.insert(w->second);
                    if (e->mask & IN_IGNORED)
                        watched.erase(w);
                }
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
            for (const QString& folder : changed)
                link.post([folder](FolderWatch* watch) { emit watch->directoryChanged(folder); });
        }
    }
};

FolderWatch::FolderWatch(QObject* parent) : QObject(parent), m_state(std::make_shared<State>(this)) {}

FolderWatch::~FolderWatch()
{
    m_state->link.letGo();
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->stop = true;
    }
    if (m_state->wake >= 0)
        ::eventfd_write(m_state->wake, 1);
}

void FolderWatch::addPath(const QString& folder)
{
    if (folder.isEmpty() || m_added.contains(folder))
        return;
    m_added.insert(folder);
    State& s = *m_state;
    if (s.wake < 0) {
        // The thread starts with the first folder, and never once the quit has begun.
        if (Workers::quitHasBegun())
            return;
        s.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        s.notify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (s.wake < 0 || s.notify < 0)
            return;
        // The thread holds its own reference to State, so State outlives the watch; the value from
        // Workers::running() is held until the thread returns.
        std::thread([state = m_state, running = Workers::running()] {
            ThreadName::set("FolderWatch");
            state->run();
        }).detach();
    }
    {
        const std::lock_guard lock(s.mutex);
        s.toAdd.push_back(folder);
    }
    ::eventfd_write(s.wake, 1);
}
