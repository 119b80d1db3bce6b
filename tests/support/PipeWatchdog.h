#pragma once
// Named pipes put where a program expects a file of the user's: a reader that opens one
// waits until something writes to it, which is for ever. These helpers let a test of such
// a reader fail instead of hanging.
#include <QString>
#include <QStringList>

#include <functional>

namespace PipeWatchdog {

// Makes a named pipe at `path`; whether it was made.
bool makePipe(const QString& path);

// Whether a named pipe is at `path` itself (not a link to one).
bool isPipe(const QString& path);

// Runs `work` on this thread while a watchdog waits for it. Work not done long after any
// answer on a loaded machine is taken as held by one of `pipes`: they are then opened for
// writing and closed again, over and over until the work ends, which hands a reader held
// in opening one an empty file. Answers whether the work ended without that help.
bool endsWithoutAWriter(const QStringList& pipes, const std::function<void()>& work);

}  // namespace PipeWatchdog
