#pragma once
// The main program's side of the conversion program: starting it for a job, hearing
// its notifications, and telling it to quit. The conversion program writes one
// notification per line to its standard output (HelperChannel's format); each line
// is posted here as a local notification with the line's name and object (no object
// when the line carries an empty one) and, as user info, {"helperRun": the run's
// number}, so a listener can tell the lines of one run from another's. The quit
// request travels the other way, as a `ZTREEL_HELPERQUIT` line on the program's
// standard input.
//
// Nothing here waits: starting returns before the program runs, quitting returns
// before it ends. Once a run was asked to quit, the lines it still sends are
// dropped; a run that has not ended five seconds after that is killed.
#include "platform/Value.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// Starts the conversion program with [source, destination] and returns at once.
void ZTLaunchHelper(const QString& source, const QString& destination);
// Asks every running conversion program to end; nothing happens when none runs.
void ZTQuitHelper();
// The hardware encoder's exporter is never installed here: 0.
int elgatoBuildNumber();
// The job's metadata: one "kQTMetaDataCommonKey..." entry per field of the movie
// record that is present (Keywords only when not empty); empty for a missing record.
Value ZTMetadataForMovie(const Value& record);

namespace ZTHelperLaunch {
using RunId = int64_t;

// The same as ZTLaunchHelper with another executable (tests use a stand-in script).
// Answers the new run's number (never 0), or 0 when the program cannot be started
// (not there, not executable). A program that fails to start, or ends without
// saying how the job ended and without being asked to quit, is reported as
// `ZTREEL_FAILEDCONVERT` with the source, always from the event loop, never from
// inside this call, so the export queue does not wait for ever.
RunId start(const QString& executable, const QString& source, const QString& destination);
// start() as a yes/no answer.
bool launch(const QString& executable, const QString& source, const QString& destination);
// Asks one run to end (see above); nothing for a run that has ended.
void quit(RunId run);
// Conversion programs started and not yet ended.
int runningCount();
bool isRunning(RunId run);
// The names after which the conversion program ends by itself.
QStringList endingNotifications();
// The run a notification came from (its "helperRun" user info); 0 for none.
RunId runOf(const Value& userInfo);
// Posted (object: none, user info as for the lines) when a run's program has ended.
inline const QString kRunEnded = QStringLiteral("MQHelperRunEnded");
// How long a run may take to end after the quit request before it is killed.
void setQuitGraceMilliseconds(int ms);
}
