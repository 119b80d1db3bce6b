#include "app/browsers/FolderScan.h"

#include "platform/Collation.h"
#include "platform/media/MediaFile.h"
#include "platform/media/MediaFormats.h"
#include "platform/Workers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

QString toQString(const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.native())); }
fs::path toPath(const QString& s) { return fs::path(QFile::encodeName(s).toStdString()); }

struct Child {
    QString name;
    fs::path path;
    fs::file_type type = fs::file_type::unknown;  // of the entry itself, links not followed
};

fs::file_type typeOf(unsigned char direntType) {
    switch (direntType) {
    case DT_REG: return fs::file_type::regular;
    case DT_DIR: return fs::file_type::directory;
    case DT_LNK: return fs::file_type::symlink;
    case DT_FIFO: return fs::file_type::fifo;
    case DT_SOCK: return fs::file_type::socket;
    case DT_CHR: return fs::file_type::character;
    case DT_BLK: return fs::file_type::block;
    default: return fs::file_type::none;  // the file system does not say
    }
}

// One folder's visible entries (in Finder order when `sorted`); false when the folder
// cannot be read. The type comes with the name from the folder itself; only where the
// file system leaves it out is the entry looked at (a folder of ten thousand movies
// then lists like the `find` tool, without a call per file).
bool listFolder(const fs::path& folder, QVector<Child>& out, const std::atomic<bool>& cancel, bool sorted = true) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    bool complete = true;
    for (;;) {
        if (cancel.load(std::memory_order_relaxed)) break;
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            complete = errno == 0;
            break;
        }
        if (entry->d_name[0] == '.') continue;  // hidden, and the folder itself and its parent
        fs::path p = folder / entry->d_name;
        fs::file_type type = typeOf(entry->d_type);
        if (type == fs::file_type::none) {
            std::error_code typeError;
            const fs::file_status st = fs::symlink_status(p, typeError);
            type = typeError ? fs::file_type::unknown : st.type();
        }
        out.push_back({QFile::decodeName(entry->d_name), std::move(p), type});
    }
    ::closedir(dir);
    if (sorted)
        std::sort(out.begin(), out.end(), [](const Child& a, const Child& b) { return Collation::finderLess(a.name, b.name); });
    return complete;
}

const QSet<QString>& movieExtensions() {
    static const QSet<QString> set = [] {
        const QStringList list = MediaFormats::importableExtensions();
        return QSet<QString>(list.begin(), list.end());
    }();
    return set;
}

// A regular file (a link to one counts) with a movie extension.
bool isMovieFile(const Child& c) {
    const int dot = int(c.name.lastIndexOf(QLatin1Char('.')));
    if (dot < 0 || !movieExtensions().contains(c.name.mid(dot + 1).toLower())) return false;
    if (c.type == fs::file_type::regular) return true;
    std::error_code ec;
    // Only regular files are ever opened: reading a named pipe or a device would block.
    return c.type == fs::file_type::symlink && fs::is_regular_file(fs::status(c.path, ec)) && !ec;
}

// A movie file that FFmpeg opens.
bool isOpenableMovie(const Child& c) { return isMovieFile(c) && MediaFile::open(toQString(c.path)) != nullptr; }

qint64 sizeOf(const Child& c) {
    std::error_code ec;
    // A link to a file has the file's size; anything else but a regular file has none.
    if (c.type != fs::file_type::regular && !(c.type == fs::file_type::symlink && fs::is_regular_file(c.path, ec)))
        return -1;
    const auto size = fs::file_size(c.path, ec);
    return ec ? -1 : qint64(size);
}

// By file name in Finder order, the same name by its folders' path. Each name is
// collated once (a sort key), which matters with ten thousand files.
void sortByFileName(QVector<FolderEntry>& entries) {
    struct Keyed {
        QByteArray name;
        QByteArray path;
        int index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(entries.size()));
    QHash<QString, QByteArray> folderKeys;
    for (int i = 0; i < entries.size(); ++i) {
        const QString& path = entries[i].path;
        const int slash = int(path.lastIndexOf(QLatin1Char('/')));
        const QString folder = path.left(slash);
        auto known = folderKeys.find(folder);
        if (known == folderKeys.end()) known = folderKeys.insert(folder, Collation::finderSortKey(folder));
        keyed.push_back({Collation::finderSortKey(path.mid(slash + 1)), *known, i});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (int c = a.name.compare(b.name)) return c < 0;
        if (int c = a.path.compare(b.path)) return c < 0;
        return a.index < b.index;
    });
    QVector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    for (const Keyed& k : keyed) sorted.push_back(std::move(entries[k.index]));
    entries = std::move(sorted);
}

}  // namespace

FolderScanResult scanFolder(const QString& folder, const FolderScanOptions& options, const std::atomic<bool>& cancel) {
    FolderScanResult result;
    result.folder = folder;
    QVector<Child> top;
    // Movies are sorted by file name at the end, whatever folder they are in: the
    // folders need no order of their own.
    const bool sortFolders = !options.moviesOnly;
    result.folderReadable = !folder.isEmpty() && listFolder(toPath(folder), top, cancel, sortFolders);
    if (!result.folderReadable) return result;

    // Depth first with an explicit stack of the folders still being walked, each with
    // its sorted entries and the position reached.
    struct Level {
        QVector<Child> children;
        int next = 0;
    };
    QVector<Level> stack;
    stack.push_back({std::move(top), 0});
    while (!stack.isEmpty()) {
        if (cancel.load(std::memory_order_relaxed)) {
            result.cancelled = true;
            break;
        }
        Level& level = stack.last();
        if (level.next >= level.children.size()) {
            stack.removeLast();
            continue;
        }
        const Child c = level.children[level.next++];
        if (options.visited) options.visited(toQString(c.path));
        const bool isFolder = c.type == fs::file_type::directory;
        if (options.moviesOnly) {
            if (!isFolder && (options.probeMovies ? isOpenableMovie(c) : isMovieFile(c)))
                result.entries.push_back({toQString(c.path), options.readSizes ? sizeOf(c) : FolderEntry::kSizeNotRead, false});
        } else {
            result.entries.push_back({toQString(c.path), isFolder ? -1 : sizeOf(c), isFolder});
        }
        if (isFolder) {
            Level sub;
            if (listFolder(c.path, sub.children, cancel, sortFolders)) stack.push_back(std::move(sub));
            else ++result.unreadableFolders;
        }
    }
    if (cancel.load(std::memory_order_relaxed)) result.cancelled = true;
    if (options.moviesOnly && !result.cancelled) sortByFileName(result.entries);
    return result;
}

// What the worker and the scanner share: the scanner may be gone when the worker ends,
// so the worker posts its result only while holding the lock and seeing the scanner.
struct FolderScanner::Shared {
    QMutex mutex;
    FolderScanner* owner = nullptr;
};

FolderScanner::FolderScanner(QObject* parent) : QObject(parent), m_shared(std::make_shared<Shared>()) {
    m_shared->owner = this;
}

FolderScanner::~FolderScanner() {
    cancel();
    QMutexLocker lock(&m_shared->mutex);
    m_shared->owner = nullptr;
}

void FolderScanner::start(const QString& folder, const FolderScanOptions& options) {
    cancel();
    m_scanning = true;
    const quint64 generation = ++m_generation;
    auto flag = std::make_shared<std::atomic<bool>>(false);
    m_cancel = flag;
    std::shared_ptr<Shared> shared = m_shared;
    Workers::pool()->start([shared, flag, folder, options, generation] {
        FolderScanResult result = scanFolder(folder, options, *flag);
        QMutexLocker lock(&shared->mutex);
        if (!shared->owner || flag->load()) return;
        FolderScanner* owner = shared->owner;
        QMetaObject::invokeMethod(
            owner, [owner, generation, result = std::move(result)] { owner->deliver(generation, result); },
            Qt::QueuedConnection);
    });
}

void FolderScanner::cancel() {
    if (m_cancel) m_cancel->store(true);
    m_cancel.reset();
    m_scanning = false;
}

void FolderScanner::deliver(quint64 generation, const FolderScanResult& result) {
    // A result queued just before a newer scan started or the scan was cancelled.
    if (generation != m_generation || !m_scanning) return;
    m_scanning = false;
    m_cancel.reset();
    emit finished(result);
}
