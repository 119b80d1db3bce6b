#include "utilities/ZTNotifications.h"
#pragma once
// The conversation between the main program and the conversion program: the
// notification names, the error codes, the cancel marker, and the two ends of the
// channel as this program sees them: notifications go out as lines on standard
// output (HelperChannel's format), the quit request comes in on standard input.
#include <QString>

#include <functional>
#include <memory>

namespace ConversionProtocol {

// Notifications from the conversion program.
inline const QString READINGMOVIE = QStringLiteral("ZTREEL_READINGMOVIE");
inline const QString CONVERTING = QStringLiteral("ZTREEL_CONVERTING");
inline const QString RENDERSUBTITLE = QStringLiteral("ZTREEL_RENDERSUBTITLE");
inline const QString ADDMETADATA = QStringLiteral("ZTREEL_ADDMETADATA");
inline const QString ADDCHAPTER = QStringLiteral("ZTREEL_ADDCHAPTER");
inline const QString ENDOFCONVERT = QStringLiteral("ZTREEL_ENDOFCONVERT");
inline const QString FAILEDCONVERT = QStringLiteral("ZTREEL_FAILEDCONVERT");
inline const QString INVALIDMOVIE = QStringLiteral("ZTREEL_INVALIDMOVIE");
inline const QString CANCELCONVERT = QStringLiteral("ZTREEL_CANCELCONVERT");
// Why the job failed, when that is known: posted right before ZTREEL_FAILEDCONVERT, with
// "%@-%@" of a reason code below and its details. It ends nothing by itself; a main
// program that does not know it hears the failure as before.
inline const QString FAILUREREASON = QStringLiteral("ZTREEL_FAILUREREASON");
// To the conversion program.
inline const QString HELPERQUIT = ZTNotification::HelperQuit;

// Error codes of ZTREEL_INVALIDMOVIE, in the order they are tested.
inline const QString ERR_NOPARAMETERS = QStringLiteral("ZTREEL_ERR_NOPARAMETERS");
inline const QString ERR_FATAL = QStringLiteral("ZTREEL_ERR_FATAL");
inline const QString ERR_SOURCE = QStringLiteral("ZTREEL_ERR_SOURCE");
inline const QString ERR_NOINFOR = QStringLiteral("ZTREEL_ERR_NOINFOR");
inline const QString ERR_NOSETTING = QStringLiteral("ZTREEL_ERR_NOSETTING");
inline const QString ERR_MOVOEPN = QStringLiteral("ZTREEL_ERR_MOVOEPN");

// Reason codes of ZTREEL_FAILUREREASON, with their details.
// The source ended before its end, or could not be read on: "<reached>-<stated>", the
// seconds read and the length the source states ("%.3f"; a stated 0: it states none).
inline const QString ERR_ENDEDEARLY = QStringLiteral("ZTREEL_ERR_ENDEDEARLY");
inline const QString ERR_UNREADABLE = QStringLiteral("ZTREEL_ERR_UNREADABLE");
// A file stands where the destination's folder (or one above it) should be: its path.
inline const QString ERR_DESTISFILE = QStringLiteral("ZTREEL_ERR_DESTISFILE");
// The destination's folder cannot be made or written to: its path.
inline const QString ERR_DESTFOLDER = QStringLiteral("ZTREEL_ERR_DESTFOLDER");

// The empty marker file that asks for a cancel: "." + the destination's base name
// + ".mql", beside the destination (/Movies/Holiday.mov → /Movies/.Holiday.mql).
QString cancelMarkerPath(const QString& destination);

// "%@::%@" of the job path and the final destination.
QString completionObject(const QString& jobPath, const QString& destination);
// "%@-%@" of an error code and the job path ("" when there is none).
QString invalidObject(const QString& code, const QString& jobPath);
// "%@-%@" of a reason code and its details.
inline QString failureReasonObject(const QString& code, const QString& details) { return invalidObject(code, details); }
// "%@-%@" of the percentage ("%f") and the remaining time text of the progress.
QString progressObject(double fraction, double elapsedSeconds);

// Where notifications go: one call per notification, object "" for none.
using Post = std::function<void(const QString& name, const QString& object)>;
// Writes each notification as one line on standard output and flushes it, so the
// main program hears it at once. Safe to call from any thread.
Post standardOutputPost();

// Listens on standard input on a thread of its own and calls `onQuit` (on that
// thread) when the quit request arrives. Stops listening when destroyed.
class QuitListener {
public:
    explicit QuitListener(std::function<void()> onQuit);
    ~QuitListener();
    QuitListener(const QuitListener&) = delete;
    QuitListener& operator=(const QuitListener&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Makes the process end with its parent (the main program): the kernel sends
// SIGTERM when the parent goes away, and SIGTERM and SIGINT call `onTerminate`
// (from a signal handler: it must only set an atomic flag).
void endWithParent(void (*onTerminate)());

}  // namespace ConversionProtocol
