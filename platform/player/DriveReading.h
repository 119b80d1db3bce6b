#pragma once
// Reads a movie's drive off the GUI thread: a drive that stopped answering (a share that
// fell asleep while its movies were in use) holds any thread that asks it anything, for
// minutes or for ever. The reading runs on a thread of its own, counted as a worker of
// the quit (Workers.h), and its answer comes back by a queued call on `context`'s thread,
// or never when `context` has gone by then. A thread the drive holds is left to end on
// its own; what it reads is its own. Nothing starts once the quit has begun (no answer).
// An open file is closed the same way (closeOffThread).
#include <QCoreApplication>
#include <QObject>

#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/WorkerCall.h"
#include "platform/Workers.h"

namespace DriveReading {

template <typename Result>
void read(QObject* context, std::function<Result()> reading, std::function<void(Result)> answer) {
    if (!context || !QCoreApplication::instance() || Workers::quitHasBegun()) return;
    Workers::runThen<Result>(context, std::move(reading), std::move(answer));
}

// Ends `object` (an open movie file) on a thread of its own, counted like a reading:
// closing a file asks its drive (a flush), which a drive that stopped answering holds.
template <typename T>
void closeOffThread(std::unique_ptr<T> object) {
    if (!object) return;
    // The worker owns it alone: with a copy kept here, a worker done first would leave the
    // closing to this thread.
    try {
        std::thread([held = std::move(object), running = Workers::running()]() mutable { held.reset(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: it ended here, with the function object.
    }
}

}  // namespace DriveReading
