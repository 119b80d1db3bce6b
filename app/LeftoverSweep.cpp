/*
 * Finds the places where interrupted writes may leave temporary or partial movie files, and
 * removes those files on a worker thread. named reads the raw paths from settings and standard
 * folders, and places cleans them, drops missing folders and adds destinations from leftover job
 * lists. sweep removes the files and stops once quitting has begun. start reads named on the
 * calling thread and runs the remaining steps off it.
 */
#include "app/LeftoverSweep.h"

#include "platform/AtomicFile.h"
#include "platform/LeftoverFiles.h"
#include "platform/Plist.h"
#include "platform/SafeFile.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"
#include "platform/WorkerCall.h"
#include "platform/Workers.h"
#include "utilities/ZTFunctions.h"
#include "utilities/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <vector>

namespace {

// Deeper than anything the library holds (Data/<node>/<movie>.mqprj/<folder>/...).
constexpr int kDeepest = 8;

// Walks the tree depth first with an explicit stack and returns the number of files removed. The
// root is depth 0, and a folder at kDeepest is still swept but not descended into.
int sweepTree(const QString& root) {
    int removed = 0;
    std::vector<std::pair<QString, int>> folders{{root, 0}};
    while (!folders.empty() && !Workers::quitHasBegun()) {
        const auto [folder, depth] = folders.back();
        folders.pop_back();
        removed += AtomicFile::removeStaleTemporariesIn(folder);
        if (depth >= kDeepest) continue;
        // A linked folder may lead anywhere (out of the library): it is not entered.
        const QFileInfoList below =
            QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo& sub : below) folders.emplace_back(sub.filePath(), depth + 1);
    }
    return removed;
}

}  // namespace

// Returns the library archive, app support and config trees, the export location from settings
// with the tilde expanded, and the support folder where job lists are kept.
LeftoverSweep::Named LeftoverSweep::named() {
    return {{ZTCurrentArchivePath(), StandardPaths::appSupportFolder(), StandardPaths::configFolder()},
            StandardPaths::expandTilde(UserDefaults::standard().stringForKey(SettingsKey::MOVIEEXPORTLOCATION)),
            StandardPaths::appSupportFolder()};
}

LeftoverSweep::Places LeftoverSweep::places() { return places(named()); }

LeftoverSweep::Places LeftoverSweep::places(const Named& named) {
    Places p;
    for (const QString& tree : named.trees) {
        // cleanPath makes spellings of the same folder compare equal, and folders that do not
        // exist are dropped.
        const QString clean = QDir::cleanPath(tree);
        if (QFileInfo(clean).isDir() && !p.trees.contains(clean)) p.trees << clean;
    }
    const auto addExport = [&p](const QString& folder) {
        const QString clean = QDir::cleanPath(folder);
        if (!folder.isEmpty() && QFileInfo(clean).isDir() && !p.exportFolders.contains(clean)) p.exportFolders << clean;
    };
    addExport(named.exportFolder);
    // The job lists of conversions that never ended name where their movies were going.
    const QFileInfoList lists = QDir(named.supportFolder).entryInfoList({QStringLiteral("*.plist")}, QDir::Files);
    for (const QFileInfo& list : lists) {
        // Each read is capped by kJobListLimit, and a list that cannot be read is skipped.
        const Plist::ReadResult job = Plist::readFile(list.filePath(), SafeFile::kJobListLimit);
        const QString dest = job.ok() ? job.value.value(QStringLiteral("dest")).toString() : QString();
        // absolutePath takes the folder that contains the destination file; for example,
        // "~/Movies/a.mov" gives the Movies folder in the home directory.
        if (!dest.isEmpty()) addExport(QFileInfo(StandardPaths::expandTilde(dest)).absolutePath());
    }
    return p;
}

int LeftoverSweep::sweep(const Places& places) {
    int removed = 0;
    // sweepTree checks for quitting on its own, and export folders are handled only after every
    // tree.
    for (const QString& tree : places.trees) removed += sweepTree(tree);
    for (const QString& folder : places.exportFolders) {
        if (Workers::quitHasBegun()) break;
        // Only files that pass isPartialMovieName are considered for removal.
        removed += LeftoverFiles::removeUnheld(folder, LeftoverFiles::isPartialMovieName);
    }
    return removed;
}

void LeftoverSweep::start() {
    // named is evaluated when the lambda is captured, so settings are read on the calling thread;
    // places and sweep run on the worker, and the count is discarded.
    Workers::runThen<int>(
        QCoreApplication::instance(), [named = named()] { return sweep(places(named)); }, [](int) {});
}
