/*
 * Opens the libraries of each set on the first ask and keeps the answer per set, under one mutex
 * shared by all sets. The call that first finds a set failing posts its text to the main thread,
 * where the function given to setAlert shows it, or it goes to standard error. Built without
 * MQ_LAZY_LOADING, openAll has nothing to open, so every set is ready.
 */
#include "platform/LazyLibraries.h"

#include "platform/MainThread.h"

#include <QByteArray>

#include <cstddef>
#include <cstdio>
#include <mutex>

#ifdef MQ_LAZY_LOADING
extern "C" {
extern const char* const mq_lazy_sonames[];
int mq_lazy_open(std::size_t library, char* reason, std::size_t size);
}
#endif

namespace {

struct State {
    bool asked = false;
    QString failure;
};

std::mutex& guard() {
    static std::mutex m;
    return m;
}

State& stateOf(LazyLibraries::Set set) {
    // One entry per Set member, indexed by the enum's value; all three live for the whole run.
    static State states[3];
    return states[int(set)];
}

std::function<void(const QString&)>& alert() {
    static std::function<void(const QString&)> show;
    return show;
}

#ifdef MQ_LAZY_LOADING
// The libraries of a set, by the start of their sonames; the ones they need come with them.
bool belongsTo(LazyLibraries::Set set, const QByteArray& soname) {
    switch (set) {
    case LazyLibraries::Set::FFmpeg: return soname.startsWith("libav") || soname.startsWith("libsw");
    case LazyLibraries::Set::Player: return soname.startsWith("libmpv.");
    case LazyLibraries::Set::SoundServer: return soname.startsWith("libpulse");
    }
    return false;
}
#endif

QString consequence(LazyLibraries::Set set) {
    switch (set) {
    case LazyLibraries::Set::FFmpeg: return QStringLiteral("Movies cannot be read until Marquetide is started again.");
    case LazyLibraries::Set::Player: return QStringLiteral("Movies cannot be played until Marquetide is started again.");
    case LazyLibraries::Set::SoundServer:
        return QStringLiteral("The output volume cannot be set until Marquetide is started again.");
    }
    return {};
}

// The first library of the set that cannot be opened, as the alert's text; empty when all open.
QString openAll(LazyLibraries::Set set) {
#ifdef MQ_LAZY_LOADING
    // The table ends at a null pointer, and position i is the index mq_lazy_open takes.
    for (std::size_t i = 0; mq_lazy_sonames[i]; ++i) {
        const QByteArray soname(mq_lazy_sonames[i]);
        if (!belongsTo(set, soname)) continue;
        char reason[512] = {};
        // A zero answer counts as failure; the zero-filled buffer reads as an empty reason when
        // nothing is written into it.
        if (!mq_lazy_open(i, reason, sizeof reason))
            return QStringLiteral("%1 cannot be loaded: %2. %3")
                .arg(QString::fromLatin1(soname), QString::fromLocal8Bit(reason), consequence(set));
    }
#else
    (void)set;
#endif
    return {};
}

}  // namespace

bool LazyLibraries::ready(Set set) {
    QString posted;
    {
        std::lock_guard<std::mutex> lock(guard());
        State& state = stateOf(set);
        // `asked` is set before opening, so a failed set is never retried and later calls only
        // repeat the stored answer. Other callers wait on the lock while the first one opens.
        if (state.asked) return state.failure.isEmpty();
        state.asked = true;
        state.failure = openAll(set);
        if (state.failure.isEmpty()) return true;
        posted = state.failure;
    }
    // Only the call that first found the failure gets here, so the alert shows once per set.
    // alert() is read when the task runs, so an alert set after the failure still shows it.
    MainThread::post([posted] {
        if (alert()) alert()(posted);
        else std::fprintf(stderr, "Marquetide: %s\n", qPrintable(posted));
    });
    return false;
}

QString LazyLibraries::failure(Set set) {
    std::lock_guard<std::mutex> lock(guard());
    return stateOf(set).failure;
}

void LazyLibraries::setAlert(std::function<void(const QString&)> show) {
    alert() = std::move(show);
}
