#pragma once
// The orderly quit and the program's worker threads. Most workers belong to an object
// that stops and joins them when it goes; the ones that run on their own (the
// application's thread pool, a thread that deletes itself when done) are counted here
// instead. The quit first says it has begun, so no new work starts and running work
// stops at its next step, and then waits for every worker before the application
// object (and with it fonts, image formats and the event loop) goes away; a worker that
// does not end within a limit is left to end with the process, which then ends at once.
#include <chrono>
#include <functional>
#include <memory>

class QThreadPool;

namespace Workers {

// The program's thread pool, for its work on workers that may wait on a user's drive (a
// picture read, a folder listed). Not the application's global pool: Qt's own drawing on
// the window's thread waits for that one (a gradient filled, a picture scaled in parts),
// so work held there by a drive that stopped answering would hold the window. Lives for
// the process: a worker stuck in it is left to end with the process.
QThreadPool* pool();

// Counts one worker that no object joins, for as long as it lives. Made before the
// worker starts (so the quit cannot miss it) and handed to the worker, which drops it
// as its last step.
class Running {
public:
    Running();
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};
// A Running to hand to a worker's function object, which must be copyable.
std::shared_ptr<Running> running();

// Whether the orderly quit has begun: work that has not started does not start, and
// a worker stops between its steps.
bool quitHasBegun();
// Begins the orderly quit (once the quit can no longer be called off).
void beginQuit();
// Waits until every counted worker, the program's pool and the application's have ended, at
// most `limit`, and answers how many are still at work (0: all ended). Called by the
// quit on the main thread, after the objects that own workers are gone and before the
// application object goes. A worker may be stuck in the file system for good (a picture
// on a network mount that stopped answering), so the quit cannot wait without end.
int waitForAll(std::chrono::milliseconds limit);
// Some workers are let go only by the main thread (a closed file panel set aside until its
// look-up threads are free), which the quit's wait holds: waitForAll, on the main thread,
// calls `check` there between its looks at the count, a few times a second. Registered
// once, on the main thread, for the program's life.
void checkWhileWaiting(std::function<void()> check);
// Ends a quit without ending the process: the test programs quit one controller after
// another and go on with the next test as a fresh start.
void forgetQuit();

}  // namespace Workers
