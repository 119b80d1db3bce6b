#include "platform/HeapReturn.h"
#include "platform/LargePages.h"
#include "app/Marquetide.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "platform/TerminationSignal.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"
#include "utilities/SettingsKeys.h"

#include <QFileInfo>

namespace {
// The size of the library file start-up is about to read, found before the application
// object exists. The settings file is only read here: a damaged one is set aside and
// reported by the settings themselves later, as ever.
long long libraryFileBytes() {
    const Plist::ReadResult settings = Plist::readFile(UserDefaults::standard().filePath());
    const QString stored = settings.ok() ? settings.value.value(SettingsKey::ArchivePath).toString() : QString();
    // As ZTCurrentArchivePath() answers once the settings are loaded.
    const QString folder = stored.trimmed().isEmpty() ? ZTDefaultArchivePath() : StandardPaths::expandTilde(stored);
    return QFileInfo(folder + QStringLiteral("/Marquetide.plist")).size();
}
}  // namespace

int main(int argc, char** argv) {
    // A large library is built in memory at start-up: ask for large pages (see LargePages.h).
    LargePages::restartWithLargePagesIfUseful(argv, libraryFileBytes());
    // Before anything else, and before the first thread (each thread inherits the blocked
    // signal, so none that a drive holds can swallow it): a SIGTERM while the window system
    // and the library are being set up waits for the orderly quit instead of killing the
    // program half-started.
    TerminationSignal::catchEarly();
    // Before the first thread: every movie decoded, played or drawn frees large blocks.
    HeapReturn::install();
    Marquetide program(argc, argv);
    return program.run();
}
