#pragma once
// The main program's side of the conversion program: starting it for a job, hearing
// its notifications, and telling it to quit. The conversion program writes one
// notification per line to its standard output (HelperChannel's format); each line
// is posted here as a local notification with the line's name and object (no object
// when the line carries an empty one). The quit request travels the other way, as a
// `ZTREEL_HELPERQUIT` line on the program's standard input.
#include "Value.h"

#include <QString>
#include <QStringList>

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
// The same as ZTLaunchHelper with another executable (tests use a stand-in script).
// Answers false when the program could not be started; the failure is also reported
// as `ZTREEL_FAILEDCONVERT` with the source, so the export queue does not wait for ever.
bool launch(const QString& executable, const QString& source, const QString& destination);
// Conversion programs started and not yet ended.
int runningCount();
// The names after which the conversion program ends by itself.
QStringList endingNotifications();
}
