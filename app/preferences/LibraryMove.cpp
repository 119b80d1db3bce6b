#include "app/preferences/LibraryMove.h"

#include "app/LibraryInstance.h"
#include "platform/Plist.h"
#include "platform/SafeFile.h"
#include "platform/StandardPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace LibraryMove {

namespace {

QString clean(const QString& path) {
    return QDir::cleanPath(StandardPaths::expandTilde(path));
}

// The path's canonical form, or its cleaned form when it does not exist.
QString canonicalOrClean(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? clean(path) : canonical;
}

bool isSameOrBelow(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

fs::path toFs(const QString& path) {
    return fs::path(path.toStdString());
}

QString describe(const std::error_code& ec) {
    return QString::fromLocal8Bit(ec.message().c_str());
}

// The bytes a copy of `folder` takes: its files, links counted as themselves.
quint64 bytesIn(const QString& folder) {
    std::error_code ec;
    quint64 total = 0;
    for (fs::recursive_directory_iterator it(toFs(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError) && !it->is_symlink(sizeError)) total += it->file_size(sizeError);
    }
    return total;
}

// Less room than this left on a disk is no room: blocks, folders and the file
// system's own records take it.
constexpr quint64 kNearlyFull = 1 << 20;

// What the user is told when the copy does not fit: the destination's disk is full.
// The standard library turns a write that ran out of room into an input/output error,
// so room is measured, not read from the error.
QString diskFullText(const QString& folder, quint64 needed, quint64 available) {
    const QLocale locale;
    return QStringLiteral("%1: the disk is full (%2 needed, %3 free)")
        .arg(folder, locale.formattedDataSize(qint64(needed)), locale.formattedDataSize(qint64(available)));
}

// The room left for us on the disk holding `folder`; nothing known: the most there is.
quint64 availableBytes(const QString& folder) {
    std::error_code ec;
    const fs::space_info space = fs::space(toFs(folder), ec);
    return ec ? std::numeric_limits<quint64>::max() : quint64(space.available);
}

// Whether a copy into `folder` failed for want of room: the system said so, or the
// standard library's input/output error came with (almost) nothing left on the disk.
bool isOutOfRoom(const std::error_code& ec, const QString& folder) {
    if (ec == std::errc::no_space_on_device || ec.value() == EDQUOT) return true;
    return ec == std::errc::io_error && availableBytes(folder) < kNearlyFull;
}

// A new, empty folder beside `target`, named so that no scan takes it for a library.
QString makeSiblingFolder(const QString& target, const char* purpose, QString* error) {
    const QFileInfo info(target);
    const QString name = QStringLiteral(".%1.%2-%3")
                             .arg(info.fileName(), QString::fromLatin1(purpose),
                                  QUuid::createUuid().toString(QUuid::Id128).left(8));
    const QString path = info.absolutePath() + QLatin1Char('/') + name;
    if (!QDir().mkdir(path)) {
        *error = QStringLiteral("%1: cannot create a folder here").arg(info.absolutePath());
        return QString();
    }
    return path;
}

// Whether a folder can be made beside the new library: tried, not guessed from the
// permission bits, which say nothing for a read-only mount or a privileged user.
bool canCreateFolderIn(const QString& folder, const QString& name) {
    QString error;
    const QString probe = makeSiblingFolder(folder + QLatin1Char('/') + name, "probe", &error);
    if (probe.isEmpty()) return false;
    QDir().rmdir(probe);
    return true;
}

void removeQuietly(const QString& folder) {
    std::error_code ec;
    fs::remove_all(toFs(folder), ec);
}

// Rewrites the library file inside the copy. Paths are checked in the copy (`copyRoot`),
// which takes the new library's name only once everything here has succeeded.
Result rewriteLibraryFile(const Plan& plan, const QString& copyRoot) {
    Result result;
    const QString file = copyRoot + QLatin1Char('/') + libraryFileName();
    const Plist::ReadResult read = Plist::readFile(file, SafeFile::kLibraryLimit);
    if (read.fileMissing) {
        result.error = QStringLiteral("%1: the library file is missing").arg(plan.oldLibrary + QLatin1Char('/') + libraryFileName());
        return result;
    }
    if (!read.ok() || !read.value.isDict()) {
        result.error = read.error.isEmpty() ? QStringLiteral("%1: not a library file").arg(file) : read.error;
        return result;
    }
    Value library = read.value;
    const QStringList spellings{clean(plan.oldLibrary), canonicalOrClean(plan.oldLibrary)};
    const QString newRoot = clean(plan.newLibrary);
    // Where a path below the new library lies in the copy while it is being made.
    auto inCopy = [&](const QString& rewritten) {
        return copyRoot + clean(rewritten).mid(newRoot.size());
    };
    if (library.contains(QStringLiteral("Archive Path")))
        library.set(QStringLiteral("Archive Path"), Value(StandardPaths::abbreviateWithTilde(newRoot + QStringLiteral("/Data"))));
    const Value master = library.value(QStringLiteral("MasterList"));
    if (master.isDict()) {
        for (const QString& id : master.keys()) {
            Value record = master.value(id);
            if (!record.isDict()) continue;
            for (const QString& key : recordPathKeys()) {
                const QString stored = record.value(key).toString();
                if (stored.isEmpty()) continue;
                const QString moved = rewrittenPath(stored, spellings, newRoot);
                if (moved.isEmpty()) continue;
                // What existed in the old library must exist in the copy.
                if (QFileInfo::exists(clean(stored)) && !QFileInfo::exists(inCopy(moved))) {
                    result.error = QStringLiteral("%1: missing in the copy").arg(inCopy(moved));
                    return result;
                }
                record.set(key, Value(moved));
                ++result.rewritten;
            }
        }
    }
    QString error;
    if (!Plist::writeFile(file, library, &error)) {
        result.error = error;
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace

QString libraryFileName() {
    return QStringLiteral("Marquetide.plist");
}

QStringList recordPathKeys() {
    // A movie kept inside the library folder is copied with it, so its path moves too.
    return {QStringLiteral("ProjectPath"), QStringLiteral("ThumbPath"), QStringLiteral("MoviePath")};
}

Plan plan(const QString& oldLibrary, const QString& chosenFolder) {
    Plan p;
    p.oldLibrary = clean(oldLibrary);
    const QString name = QFileInfo(p.oldLibrary).fileName();
    const QFileInfo chosen(clean(chosenFolder));
    p.newLibrary = chosen.absoluteFilePath() + QLatin1Char('/') + name;
    if (!chosen.isDir()) {
        p.refusal = Refusal::DestinationMissing;
        return p;
    }
    const QString oldCanonical = canonicalOrClean(p.oldLibrary);
    const QString chosenCanonical = chosen.canonicalFilePath();
    const QString newCanonical = canonicalOrClean(chosenCanonical + QLatin1Char('/') + name);
    std::error_code ec;
    if (newCanonical == oldCanonical || fs::equivalent(toFs(p.newLibrary), toFs(p.oldLibrary), ec))
        p.refusal = Refusal::SameFolder;
    else if (isSameOrBelow(chosenCanonical, oldCanonical) || isSameOrBelow(newCanonical, oldCanonical))
        p.refusal = Refusal::InsideLibrary;
    else if (isSameOrBelow(oldCanonical, newCanonical))
        p.refusal = Refusal::ContainsLibrary;
    else if (!canCreateFolderIn(chosenCanonical, name))
        p.refusal = Refusal::NotWritable;
    p.destinationExists = QFileInfo::exists(p.newLibrary) || QFileInfo(p.newLibrary).isSymLink();
    return p;
}

QString rewrittenPath(const QString& path, const QStringList& oldLibrarySpellings, const QString& newLibrary) {
    const QString cleaned = clean(path);
    for (const QString& old : oldLibrarySpellings) {
        if (old.isEmpty() || !isSameOrBelow(cleaned, old)) continue;
        return StandardPaths::abbreviateWithTilde(clean(newLibrary) + cleaned.mid(old.size()));
    }
    return QString();
}

Result copyLibrary(const Plan& plan, bool replaceExisting) {
    Result result;
    if (plan.refusal != Refusal::None) {
        result.error = QStringLiteral("%1: refused").arg(plan.newLibrary);
        return result;
    }
    if (!QFileInfo(plan.oldLibrary).isDir()) {
        result.error = QStringLiteral("%1: the library folder does not exist").arg(plan.oldLibrary);
        return result;
    }
    if (QFileInfo::exists(plan.newLibrary) && !replaceExisting) {
        result.error = QStringLiteral("%1: already exists").arg(plan.newLibrary);
        return result;
    }
    // A copy that cannot fit is refused before it fills the disk.
    const QString destinationFolder = QFileInfo(plan.newLibrary).absolutePath();
    const quint64 needed = bytesIn(plan.oldLibrary);
    if (const quint64 available = availableBytes(destinationFolder); available < needed) {
        result.error = diskFullText(destinationFolder, needed, available);
        return result;
    }
    const QString copy = makeSiblingFolder(plan.newLibrary, "moving", &result.error);
    if (copy.isEmpty()) return result;
    std::error_code ec;
    // Symbolic links inside the library are copied as links, never followed.
    fs::copy(toFs(plan.oldLibrary), toFs(copy), fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        // The disk as the copy left it: full when the failure was for want of room.
        const bool full = isOutOfRoom(ec, destinationFolder);
        removeQuietly(copy);
        if (full)
            result.error = diskFullText(destinationFolder, needed, availableBytes(destinationFolder));
        else
            result.error = QStringLiteral("%1 → %2: %3").arg(plan.oldLibrary, plan.newLibrary, describe(ec));
        return result;
    }
    // The running program's lock stays with the old folder: in the new one it would name
    // a program that never opened it.
    QFile::remove(copy + QLatin1Char('/') + LibraryInstance::lockFileName());
    const Result rewrite = rewriteLibraryFile(plan, copy);
    if (!rewrite.ok) {
        removeQuietly(copy);
        return rewrite;
    }
    // The folder being replaced steps aside first, so a failure can put it back.
    QString aside;
    if (QFileInfo::exists(plan.newLibrary) || QFileInfo(plan.newLibrary).isSymLink()) {
        aside = QFileInfo(plan.newLibrary).absolutePath() + QStringLiteral("/.%1.replaced-%2")
                    .arg(QFileInfo(plan.newLibrary).fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8));
        fs::rename(toFs(plan.newLibrary), toFs(aside), ec);
        if (ec) {
            removeQuietly(copy);
            result.error = QStringLiteral("%1: %2").arg(plan.newLibrary, describe(ec));
            return result;
        }
    }
    fs::rename(toFs(copy), toFs(plan.newLibrary), ec);
    if (ec) {
        if (!aside.isEmpty()) {
            std::error_code back;
            fs::rename(toFs(aside), toFs(plan.newLibrary), back);
        }
        removeQuietly(copy);
        result.error = QStringLiteral("%1: %2").arg(plan.newLibrary, describe(ec));
        return result;
    }
    if (!aside.isEmpty()) removeQuietly(aside);
    result.ok = true;
    result.rewritten = rewrite.rewritten;
    return result;
}

Result removeLibrary(const QString& folder) {
    Result result;
    std::error_code ec;
    fs::remove_all(toFs(folder), ec);
    if (ec) result.error = QStringLiteral("%1: %2").arg(folder, describe(ec));
    else result.ok = true;
    return result;
}

}  // namespace LibraryMove
