#pragma once
// SIGTERM (the session ending, `kill`, a service manager) turned into a call on the
// main thread's event loop, so the program can quit in order instead of dying with
// unsaved work. The signal handler only writes a byte into a pipe; everything else
// happens on the main thread.
#include <chrono>
#include <functional>
#include <memory>

namespace TerminationSignal {
// Catches SIGTERM from now on, before there is an application object: a signal that
// arrives before install() waits in the pipe and is delivered once install() has run.
// Call it first thing in main(), so start-up is never cut short by the default action.
void catchEarly();
// Installs the handler (catching early if not done yet); `onTerminate` runs on the main
// thread's event loop for each SIGTERM. Installing again replaces the callback.
void install(std::function<void()> onTerminate);

// The last resort for a main thread held for good (a call into a file system whose
// drive stopped answering never returns): its event loop never takes up the SIGTERM,
// and the process would stay until it is killed. While a LastGuard lives, a SIGTERM
// that the main thread has not taken up within `limit` ends the process from the
// guard's own thread, with status 0, after saying so on standard error, but only when
// nothing unsaved is lost that way: `nothingUnsaved` is asked on the main thread each
// time its event loop is about to wait (it must be quick and touch no file), and its
// last answer counts only while no array or dictionary has changed since
// (Value::mutationCount). Otherwise the process says that it keeps waiting, and waits
// for the main thread. `lastStep` runs on the guard's thread just before the end (it
// may only do what is safe there, such as removing a lock file). Made on the main
// thread, after install(); the destructor stops and joins the guard's thread.
class LastGuard {
public:
    LastGuard(std::chrono::milliseconds limit, std::function<bool()> nothingUnsaved, std::function<void()> lastStep = {});
    ~LastGuard();
    LastGuard(const LastGuard&) = delete;
    LastGuard& operator=(const LastGuard&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
}
