#include "FolderScan.h"

#include "Collation.h"
#include "MediaFile.h"
#include "MediaFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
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

// One folder's visible entries in Finder order; false when the folder cannot be read.
bool listFolder(const fs::path& folder, QVector<Child>& out, const std::atomic<bool>& cancel) {
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::none, ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec || cancel.load(std::memory_order_relaxed)) break;
        const fs::path& p = it->path();
        const QString name = toQString(p.filename());
        if (name.startsWith(QLatin1Char('.'))) continue;
        std::error_code typeError;
        const fs::file_status st = it->symlink_status(typeError);
        out.push_back({name, p, typeError ? fs::file_type::unknown : st.type()});
    }
    std::sort(out.begin(), out.end(), [](const Child& a, const Child& b) { return Collation::finderLess(a.name, b.name); });
    return !ec;
}

const QSet<QString>& movieExtensions() {
    static const QSet<QString> set = [] {
        const QStringList list = MediaFormats::importableExtensions();
        return QSet<QString>(list.begin(), list.end());
    }();
    return set;
}

// A regular file (a link to one counts) with a movie extension that FFmpeg opens.
bool isOpenableMovie(const Child& c) {
    if (!movieExtensions().contains(QFileInfo(c.name).suffix().toLower())) return false;
    std::error_code ec;
    // Only regular files are opened: reading a named pipe or a device would block.
    if (!fs::is_regular_file(fs::status(c.path, ec)) || ec) return false;
    return MediaFile::open(toQString(c.path)) != nullptr;
}

qint64 sizeOf(const Child& c) {
    std::error_code ec;
    // A link to a file has the file's size; anything else but a regular file has none.
    if (c.type != fs::file_type::regular && !(c.type == fs::file_type::symlink && fs::is_regular_file(c.path, ec)))
        return -1;
    const auto size = fs::file_size(c.path, ec);
    return ec ? -1 : qint64(size);
}

}  // namespace

FolderScanResult scanFolder(const QString& folder, const FolderScanOptions& options, const std::atomic<bool>& cancel) {
    FolderScanResult result;
    result.folder = folder;
    QVector<Child> top;
    result.folderReadable = !folder.isEmpty() && listFolder(toPath(folder), top, cancel);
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
            if (!isFolder && isOpenableMovie(c)) result.entries.push_back({toQString(c.path), sizeOf(c), false});
        } else {
            result.entries.push_back({toQString(c.path), isFolder ? -1 : sizeOf(c), isFolder});
        }
        if (isFolder) {
            Level sub;
            if (listFolder(c.path, sub.children, cancel)) stack.push_back(std::move(sub));
            else ++result.unreadableFolders;
        }
    }
    if (cancel.load(std::memory_order_relaxed)) result.cancelled = true;
    if (options.moviesOnly && !result.cancelled)
        std::stable_sort(result.entries.begin(), result.entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
            return Collation::finderLess(QFileInfo(a.path).fileName(), QFileInfo(b.path).fileName());
        });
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
    QThreadPool::globalInstance()->start([shared, flag, folder, options, generation] {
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
