#pragma once
// SIGTERM (the session ending, `kill`, a service manager) turned into a call on the
// main thread's event loop, so the program can quit in order instead of dying with
// unsaved work.
//
// The signal is blocked in every thread and taken on a thread of its own: a process's
// signal goes to any one thread that does not block it, and a thread waiting on a drive
// that stopped answering takes it and keeps waiting, so a handler it was given to never
// ran. The signal's thread tells the main thread (a byte in a pipe its event loop
// watches) and the last guard.
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace TerminationSignal {
// Blocks SIGTERM in the calling thread, and so in every thread it makes from then on, and
// takes it on a thread of its own from now on, before there is an application object: a
// signal that arrives before install() waits in the pipe and is delivered once install()
// has run. Call it in main() before anything makes a thread. A process started by the
// program gets SIGTERM as any program expects it (see restoreForChild).
void catchEarly();
// Installs the callback (catching early if not done yet); `onTerminate` runs on the main
// thread's event loop for each SIGTERM. Installing again replaces the callback.
void install(std::function<void()> onTerminate);
// In a child process between its fork and its exec: SIGTERM unblocked with its default
// action, as the started program expects it (the blocked mask would be inherited through
// the exec, and the conversion program would never end on SIGTERM). Async-signal-safe.
// A fork() runs it by itself; a QProcess, which starts its child without fork(), is given
// it as its child-process modifier.
void restoreForChild();

// The last resort for a main thread held for good (a call into a file system whose
// drive stopped answering never returns), before it takes the SIGTERM up or in the quit
// after (a wait for a thread held by such a drive): the process would stay until it is
// killed (with SIGKILL, losing everything). While a LastGuard lives, a SIGTERM ends the
// process from the guard's own thread `limit` after it came when nothing unsaved is lost
// that way: status 0, said on standard error. Otherwise the guard names on standard error
// what the main thread holds, waits for it until `heldLimit` after the signal, and then
// ends the process all the same with status 1, naming each thing lost, one a line. A quit
// that ends in order first destroys the guard.
//
// `unsaved` is asked on the main thread each time its event loop is about to wait (it
// must be quick and touch no file), and by takeStock(); it answers one line for each thing
// ending then would lose (empty: nothing). Its last answer counts only while no array or
// dictionary has changed since (Value::mutationCount): a change after it is named as lost too.
// `lastStep` runs just before the end (on a thread of its own, given at most a moment: a
// lock file on a drive that stopped answering is left for the next start to take over).
// Made on the main thread, after install(); the destructor stops and joins the guard's
// thread.
class LastGuard {
public:
    static constexpr std::chrono::seconds kHeldLimit{30};

    LastGuard(std::chrono::milliseconds limit, std::function<QStringList()> unsaved,
              std::function<void()> lastStep = {}, std::chrono::milliseconds heldLimit = kHeldLimit);
    ~LastGuard();
    // On the main thread, where the quit has just written what it holds: `unsaved` answers
    // now, so a quit held after it (no idle moment since) is known to lose nothing more.
    void takeStock();
    LastGuard(const LastGuard&) = delete;
    LastGuard& operator=(const LastGuard&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
}
