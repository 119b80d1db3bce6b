#include "library/BrowserDataSource.h"

#include "utilities/ZTNotifications.h"

#include "platform/AtomicFile.h"
#include "library/LibraryFiles.h"
#include "library/LibraryKeys.h"
#include "library/ProjectFolderSweep.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTSmallExtensions.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include <deque>
#include <optional>
#include <unordered_set>

namespace {

bool statFile(const QString& path, struct stat* st) { return ::stat(QFile::encodeName(path).constData(), st) == 0; }

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The reading start-up's check made, waiting for the store (see keepStartupRead).
struct StartupRead {
    QString path;
    struct stat file {};
    Plist::ReadResult read;
};
std::optional<StartupRead>& startupRead() {
    static std::optional<StartupRead> kept;
    return kept;
}

const void* identity(const Value& node) { return node.dictStorage(); }

Value sortedByName(const Value& nodes) { return ZTArrayExtension::sortedArray(nodes, LibraryKeys::Name); }

void postSplitViewUpdate() {
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateSubViewInSplitView);
}

// What reading the library took beyond the file's own word, each as the user is told
// it: the reader's choices and mends (`readerAltered`), and what the store works
// around as it shows the tree (a node list naming movies that are gone, which a shown
// node drops; a Parent naming no node, the node itself or a circle of folders, which
// the tree opens at the top level; two nodes of one ID, of which the first is the
// folder). A sound file answers nothing.
QStringList mendsIn(const Value& root, bool readerAltered) {
    QStringList found;
    if (readerAltered) found << ZTLocalizedString(QStringLiteral("LibraryMendRead"));
    const Value lib = root.value(LibraryKeys::Library);
    const Value master = root.value(LibraryKeys::MasterList);
    std::vector<Value> nodes;
    if (lib.isArray())
        for (const Value& node : *lib.arrayStorage())
            if (node.isDict()) nodes.push_back(node);

    // The records' IDs as a sorted list of their hashes. Looking each listed movie up
    // among the records themselves costs a large library a cache miss per step (a tenth
    // of its opening at 100,000 movies); the hashes lie together. Two IDs of one hash
    // (one chance in billions) only hide a missing movie from this check.
    std::vector<size_t> records;
    if (const ValueDict* all = master.dictStorage()) {
        records.reserve(all->size());
        for (const auto& [id, record] : *all)
            if (record.isDict()) records.push_back(qHash(id));
        std::sort(records.begin(), records.end());
    }
    bool sharedID = false, missingMovie = false, strayParent = false;
    std::unordered_map<QString, const void*> byID;
    for (const Value& node : nodes) {
        const Value id = node.value(LibraryKeys::ID);
        if (id.isString() && !byID.emplace(id.toString(), identity(node)).second) sharedID = true;
        const Value keyList = node.value(LibraryKeys::KeyList);
        if (missingMovie || !keyList.isArray()) continue;
        for (const Value& movie : *keyList.arrayStorage())
            if (movie.isString() && !std::binary_search(records.begin(), records.end(), qHash(movie.toString()))) {
                missingMovie = true;
                break;
            }
    }
    // Each node's folder as the tree finds it; then every chain of folders is followed
    // up once, and a chain that comes back to a node still being followed is a circle.
    std::unordered_map<const void*, const void*> up;
    for (const Value& node : nodes) {
        if (!node.contains(LibraryKeys::Parent)) continue;
        const Value parent = node.value(LibraryKeys::Parent);
        const auto it = parent.isString() ? byID.find(parent.toString()) : byID.end();
        if (it == byID.end() || it->second == identity(node)) strayParent = true;
        else up.emplace(identity(node), it->second);
    }
    enum : char { Unseen, Following, Done };
    std::unordered_map<const void*, char> state;
    for (const Value& node : nodes) {
        if (strayParent) break;
        std::vector<const void*> chain;
        const void* at = identity(node);
        while (at && state[at] == Unseen) {
            state[at] = Following;
            chain.push_back(at);
            const auto next = up.find(at);
            at = next == up.end() ? nullptr : next->second;
        }
        if (at && state[at] == Following) strayParent = true;
        for (const void* n : chain) state[n] = Done;
    }
    if (missingMovie) found << ZTLocalizedString(QStringLiteral("LibraryMendMissingMovie"));
    if (strayParent) found << ZTLocalizedString(QStringLiteral("LibraryMendParent"));
    if (sharedID) found << ZTLocalizedString(QStringLiteral("LibraryMendSharedID"));
    return found;
}

bool pathTaken(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT;
}

// A name in the library folder for the file as it was, visible to the user and taken
// by nothing yet: "<name> <date>.plist", then with " (2)", " (3)" … Empty when none is free.
QString freeKeptCopyPath(const QString& libraryPath, const QDateTime& when) {
    const QString folder = QFileInfo(libraryPath).absolutePath();
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    for (int n = 1; n <= 1000; ++n) {
        const QString label = n == 1 ? stamp : QStringLiteral("%1 (%2)").arg(stamp).arg(n);
        const QString path = folder + QLatin1Char('/') + ZTLocalizedString(QStringLiteral("LibraryKeptCopyName")).arg(label);
        if (!pathTaken(path)) return path;
    }
    return QString();
}

}  // namespace

BrowserDataSource::BrowserDataSource(AlertHook alert) : m_alert(std::move(alert)) {
    readLibrary();
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, ZTNotification::LabelUpdate, [this](const Notification& n) { assignLabel(n); });
    center.addObserver(this, ZTNotification::ChangedKeywordList,
                       [this](const Notification& n) { updateAllKeywords(n); });
    center.addObserver(this, ZTNotification::ChangedStudio, [this](const Notification& n) { updateAllStudios(n); });
    center.addObserver(this, ZTNotification::ChangedGenre, [this](const Notification& n) { updateAllGenre(n); });
}

BrowserDataSource::~BrowserDataSource() { NotificationCenter::defaultCenter().removeObserver(this); }

bool BrowserDataSource::runAlert(const AlertRequest& request) {
    // Without anyone to ask, nothing is confirmed.
    Q_ASSERT(m_alert);
    return m_alert ? m_alert(request) : false;
}

QString BrowserDataSource::libraryContentProblem(const Value& root) {
    if (!root.isDict()) return QStringLiteral("its contents are not a library");
    // A list of the wrong type would read as empty and the next save would write the
    // empty one over the user's: such a file is damaged, not empty.
    const Value lib = root.value(LibraryKeys::Library);
    const Value master = root.value(LibraryKeys::MasterList);
    const Value keywords = root.value(QStringLiteral("KeywordsList"));
    if (!lib.isNull() && !lib.isArray()) return QStringLiteral("its node list is damaged");
    if (!master.isNull() && !master.isDict()) return QStringLiteral("its movie list is damaged");
    if (!keywords.isNull() && !keywords.isDict()) return QStringLiteral("its keyword list is damaged");
    return QString();
}

void BrowserDataSource::keepStartupRead(const QString& path, Plist::ReadResult read) {
    // Only a reading of an existing file: a missing one is created after the check.
    StartupRead kept{path, {}, std::move(read)};
    if (kept.read.fileMissing || !statFile(path, &kept.file)) {
        startupRead().reset();
        return;
    }
    startupRead() = std::move(kept);
}

Plist::ReadResult BrowserDataSource::readLibraryFile() {
    // The reading is taken once, whatever becomes of it: a second store reads the file.
    std::optional<StartupRead> kept = std::move(startupRead());
    startupRead().reset();
    struct stat now {};
    if (kept && kept->path == m_libraryPath && statFile(m_libraryPath, &now) && sameFile(now, kept->file))
        return std::move(kept->read);
    kept.reset();  // a large library's tree is let go before the file is read again
    return Plist::readFile(m_libraryPath, SafeFile::kLibraryLimit);
}

void BrowserDataSource::readLibrary() {
    // The file read here is the one written back: a library moved elsewhere during the
    // run must never be overwritten with this run's contents.
    m_libraryPath = ZTCurrentWorkingPath();
    // A save that was killed left its temporary copy beside the library, hidden and
    // as large as the library; nothing will ever use it.
    AtomicFile::removeStaleTemporaries(m_libraryPath);
    Plist::ReadResult r = readLibraryFile();
    if (r.fileMissing) {
        // Nothing to lose: start from the first contents; the next save creates the file.
        // Folders already in Data are not this library's.
        const QString data = QFileInfo(m_libraryPath).absolutePath() + QStringLiteral("/Data");
        m_libraryDictionary = ProjectFolderSweep::newLibrary(data);
        m_usable = true;
        m_written.valid = false;
        return;
    }
    QString problem = r.error;
    if (problem.isEmpty()) problem = libraryContentProblem(r.value);
    if (!problem.isEmpty()) {
        m_loadError = problem;
        m_usable = false;
        m_libraryDictionary = Value();
        runAlert({ZTLocalizedString(QStringLiteral("Alert")),
                  ZTLocalizedString(QStringLiteral("LibraryReadErr")).arg(m_libraryPath, problem), QString(), false});
        return;
    }
    m_libraryDictionary = r.value;
    // Keys filled in below are changes the file does not hold yet. What the reader
    // mended (a key named twice keeps one of its values, a value of no known kind is
    // left out) is not: the file is written as read with the user's next change, and
    // left as it stands until then. Before it is first written over, the file as it
    // was is kept beside it, so nothing the mending passed over is lost.
    noteFileCurrent(Value::mutationCount());
    m_mends = mendsIn(m_libraryDictionary, r.altered);
    if (!m_mends.isEmpty()) {
        m_copyPending = true;
        m_keptCopyPath = freeKeptCopyPath(m_libraryPath, QDateTime::currentDateTime());
    }
    if (!m_libraryDictionary.contains(LibraryKeys::Library)) m_libraryDictionary.set(LibraryKeys::Library, Value::array());
    if (!m_libraryDictionary.contains(LibraryKeys::MasterList)) m_libraryDictionary.set(LibraryKeys::MasterList, Value::dict());
    m_usable = true;
}

void BrowserDataSource::tellAboutMends() {
    if (m_mends.isEmpty() || m_toldAboutMends) return;
    m_toldAboutMends = true;
    runAlert({ZTLocalizedString(QStringLiteral("Alert")),
              ZTLocalizedString(QStringLiteral("LibraryMendedNotice"))
                  .arg(m_libraryPath, m_mends.join(QStringLiteral("; ")), QFileInfo(m_keptCopyPath).fileName()),
              QString(), false});
}

void BrowserDataSource::setLibraryDictionary(const Value& dict) {
    if (dict.isDict()) m_libraryDictionary = dict;
}

void BrowserDataSource::setLibraryArray(const Value& array) {
    m_libraryArray = array.isArray() ? array : Value::array();
    if (m_hooks.reloadData) m_hooks.reloadData();
}

// ---------------------------------------------------------------------------------
// Saving

Value BrowserDataSource::serialisableCopy() const {
    // The tree's Children live only in memory. Rather than strip them from the live
    // nodes (which would leave the source list without a tree until the next
    // rebuild), the file is written from a shallow copy: only the root and the node
    // records are copied, everything below them is shared and written as it is.
    // The copies are filled through their storage: they are new, so filling them is no
    // change to the library (Value::mutationCount stays).
    Value root = Value::dict();
    *root.dictStorage() = *m_libraryDictionary.dictStorage();
    const Value lib = m_libraryDictionary.value(LibraryKeys::Library);
    if (lib.isArray()) {
        Value nodes = Value::array();
        auto* out = nodes.arrayStorage();
        out->reserve(lib.size());
        for (const Value& node : *lib.arrayStorage()) {
            if (!node.isDict() || !node.contains(LibraryKeys::Children)) {
                out->push_back(node);
                continue;
            }
            Value copy = Value::dict();
            *copy.dictStorage() = *node.dictStorage();
            copy.dictStorage()->erase(LibraryKeys::Children);
            out->push_back(copy);
        }
        (*root.dictStorage())[LibraryKeys::Library] = nodes;
    }
    return root;
}

void BrowserDataSource::noteFileCurrent(unsigned long long mutationCount) {
    struct stat st {};
    m_written.valid = statFile(m_libraryPath, &st);
    m_written.mutations = mutationCount;
    m_written.inode = st.st_ino;
    m_written.size = st.st_size;
    m_written.modifiedNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

bool BrowserDataSource::memoryWritten() const { return m_written.valid && Value::mutationCount() == m_written.mutations; }

bool BrowserDataSource::fileHoldsMemory() const {
    if (!memoryWritten()) return false;
    // A file replaced, removed or touched by anyone else is written again.
    struct stat st {};
    return statFile(m_libraryPath, &st) && st.st_ino == m_written.inode && st.st_size == m_written.size &&
           st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec == m_written.modifiedNs;
}

bool BrowserDataSource::keepFileAsRead(QString* error) {
    // Nothing there (or no file the library could have been read from): nothing to keep.
    if (!SafeFile::isRegularFile(m_libraryPath)) return true;
    // The name the user may have been told is taken only while it is free: an earlier
    // copy, or anything else of that name, is never written over.
    if (m_keptCopyPath.isEmpty() || pathTaken(m_keptCopyPath))
        m_keptCopyPath = freeKeptCopyPath(m_libraryPath, QDateTime::currentDateTime());
    QString why;
    QFile source(m_libraryPath);
    if (m_keptCopyPath.isEmpty()) why = QStringLiteral("no free name in the library folder");
    else if (!source.open(QIODevice::ReadOnly)) why = source.errorString();
    if (why.isEmpty()) {
        // Piece by piece: a large library is never held twice in memory.
        QByteArray piece(qsizetype(1) << 20, Qt::Uninitialized);
        const bool copied = AtomicFile::write(
            m_keptCopyPath,
            [&](const AtomicFile::Sink& sink) {
                for (;;) {
                    const qint64 n = source.read(piece.data(), piece.size());
                    if (n < 0) return false;
                    if (n == 0) return true;
                    if (!sink(piece.constData(), qsizetype(n))) return false;
                }
            },
            &why);
        if (copied) {
            // The copy carries the date the file had.
            QFile kept(m_keptCopyPath);
            if (kept.open(QIODevice::ReadWrite))
                kept.setFileTime(QFileInfo(m_libraryPath).lastModified(), QFileDevice::FileModificationTime);
            return true;
        }
        if (why.isEmpty()) why = source.errorString();
    }
    if (error)
        *error = ZTLocalizedString(QStringLiteral("LibraryKeepCopyErr")).arg(QFileInfo(m_keptCopyPath).fileName(), why);
    return false;
}

bool BrowserDataSource::writeLibrary(bool tell) {
    // Rewriting a file that already holds every byte costs seconds on a large library
    // (quitting one of 300,000 movies took 8 s) and changes nothing.
    if (fileHoldsMemory()) return true;
    QString error;
    // What reading the file mended or chose is written over it now: first the file as
    // it was goes beside it. Without that copy the library is not written.
    if (!m_copyPending || keepFileAsRead(&error)) {
        m_copyPending = false;
        const unsigned long long before = Value::mutationCount();
        if (Plist::writeFile(m_libraryPath, serialisableCopy(), &error)) {
            // Anything changed while writing may be missing from the file: the next save writes.
            if (Value::mutationCount() == before) noteFileCurrent(before);
            else m_written.valid = false;
            return true;
        }
    }
    m_written.valid = false;
    if (tell)
        runAlert({ZTLocalizedString(QStringLiteral("Alert")),
                  ZTLocalizedString(QStringLiteral("LibrarySaveErr")).arg(m_libraryPath, error), QString(), false});
    return false;
}

bool BrowserDataSource::saveLibrary() {
    if (!m_usable) {
        runAlert({ZTLocalizedString(QStringLiteral("Alert")),
                  ZTLocalizedString(QStringLiteral("LibrarySaveRefused")).arg(m_libraryPath), QString(), false});
        return false;
    }
    if (m_hooks.saveCurrentWorkspace) {
        // The library's changes reach the disk before the pane saves what it shows:
        // drawing a page's thumbnail may take a while, and a kill in that time must not
        // lose them. A failure here is told by the write below, which tries again.
        writeLibrary(false);
        m_hooks.saveCurrentWorkspace();
    }
    return writeLibrary();
}

bool BrowserDataSource::saveLibraryContents(bool tell) { return m_usable && writeLibrary(tell); }

void BrowserDataSource::loadLibrary() {
    if (m_usable) {
        if (m_hooks.saveCurrentWorkspace) m_hooks.saveCurrentWorkspace();
        writeLibrary();
    }
    rebuildTree();
}

// ---------------------------------------------------------------------------------
// The tree

void BrowserDataSource::repairInMemory(const std::function<void()>& repair) {
    const bool wasCurrent = m_written.valid && Value::mutationCount() == m_written.mutations;
    repair();
    if (wasCurrent) m_written.mutations = Value::mutationCount();
}

void BrowserDataSource::rebuildTree() {
    // The Children made here live only in memory and are never written: they leave a
    // file that held the library still holding it.
    repairInMemory([this] { buildTree(); });
}

void BrowserDataSource::buildTree() {
    m_parentOf.clear();
    std::vector<Value> nodes;
    const Value lib = m_libraryDictionary.value(LibraryKeys::Library);
    if (lib.isArray())
        for (const Value& node : *lib.arrayStorage())
            if (node.isDict()) nodes.push_back(node);

    // A Parent names the first node of that ID; a Parent that names no node, or the
    // node itself, cannot be used and the node is shown at the top level instead.
    std::unordered_map<QString, Value> byID;
    for (const Value& node : nodes) {
        const Value id = node.value(LibraryKeys::ID);
        if (id.isString()) byID.emplace(id.toString(), node);
    }
    std::unordered_map<const void*, std::vector<Value>> candidates;
    std::vector<Value> roots;
    for (const Value& node : nodes) {
        const Value parentID = node.value(LibraryKeys::Parent);
        auto it = parentID.isString() ? byID.find(parentID.toString()) : byID.end();
        if (it == byID.end() || it->second.sameObject(node)) roots.push_back(node);
        else candidates[identity(it->second)].push_back(node);
    }

    std::unordered_set<const void*> visited;
    Value top = Value::array();
    auto growFrom = [&](const Value& root) {
        visited.insert(identity(root));
        top.append(root);
        std::deque<Value> queue{root};
        while (!queue.empty()) {
            Value node = queue.front();
            queue.pop_front();
            Value children = Value::array();
            for (const Value& child : candidates[identity(node)]) {
                if (!visited.insert(identity(child)).second) continue;
                children.append(child);
                m_parentOf[identity(child)] = node;
                queue.push_back(child);
            }
            node.set(LibraryKeys::Children, sortedByName(children));
        }
    };
    for (const Value& root : roots) growFrom(root);
    // Whatever is left hangs in a cycle of Parents (or below one). Each cycle is
    // opened at its first node in library order, so every node stays in view.
    for (const Value& node : nodes)
        if (!visited.count(identity(node))) growFrom(node);

    setLibraryArray(sortedByName(top));
}

Value BrowserDataSource::parentForItem(const Value& node) const {
    auto it = m_parentOf.find(identity(node));
    return it == m_parentOf.end() ? Value() : it->second;
}

Value BrowserDataSource::childrenOf(const Value& node) const {
    const Value children = node.value(LibraryKeys::Children);
    return children.isArray() ? children : Value::array();
}

Value BrowserDataSource::siblingsOf(const Value& node) const {
    const Value parent = parentForItem(node);
    return parent.isNull() ? m_libraryArray : childrenOf(parent);
}

// The lists below are new arrays nobody else holds, filled through their storage:
// answering them changes nothing in the library (Value::mutationCount stays), so the
// menus that ask for them at start-up leave the file current.
Value BrowserDataSource::rootItems() const {
    Value out = Value::array();
    const Value lib = m_libraryDictionary.value(LibraryKeys::Library);
    if (lib.isArray())
        for (const Value& node : *lib.arrayStorage())
            if (node.isDict() && !m_parentOf.count(identity(node))) out.arrayStorage()->push_back(node);
    return out;
}

Value BrowserDataSource::nodesOfType(NodeType type) const {
    Value out = Value::array();
    const Value lib = m_libraryDictionary.value(LibraryKeys::Library);
    if (lib.isArray())
        for (const Value& node : *lib.arrayStorage())
            if (nodeTypeOf(node) == type) out.arrayStorage()->push_back(node);
    return sortedByName(out);
}

Value BrowserDataSource::playlists() const { return nodesOfType(NodeType::Playlist); }
Value BrowserDataSource::movieTrailers() const { return nodesOfType(NodeType::Trailer); }
Value BrowserDataSource::movieBooks() const { return nodesOfType(NodeType::Book); }

bool BrowserDataSource::checkExistItem(const Value& node) const {
    const Value lib = m_libraryDictionary.value(LibraryKeys::Library);
    if (!lib.isArray() || !node.isDict()) return false;
    for (const Value& n : *lib.arrayStorage())
        if (n.sameObject(node) || n == node) return true;
    return false;
}

bool BrowserDataSource::holds(const Value& node) const {
    const Value lib = m_libraryDictionary.value(LibraryKeys::Library);
    if (!lib.isArray() || !node.isDict()) return false;
    for (const Value& n : *lib.arrayStorage())
        if (n.sameObject(node)) return true;
    return false;
}

// ---------------------------------------------------------------------------------
// Selection

void BrowserDataSource::selectItem(const Value& node) {
    if (!node.isDict()) {
        deselectAllItem();
        return;
    }
    m_selectedItem = node;
    if (m_hooks.selectionDidChange) m_hooks.selectionDidChange(node);
    outlineViewSelectionDidChange();
}

void BrowserDataSource::deselectAllItem() {
    m_selectedItem = Value();
    if (m_hooks.selectionDidChange) m_hooks.selectionDidChange(Value());
    outlineViewSelectionDidChange();
}

QString BrowserDataSource::currentSelectedItemPath() const {
    if (m_selectedItem.isNull()) return QString();
    return LibraryFiles::nodeFolder(m_selectedItem.value(LibraryKeys::ID).toString());
}

QString BrowserDataSource::currentSelectedItemTitle() const {
    if (m_selectedItem.isNull()) return QStringLiteral("");
    return m_selectedItem.value(LibraryKeys::Name).toString();
}

// ---------------------------------------------------------------------------------
// Names

QString BrowserDataSource::generateUniqueItemInArray(const Value& siblings, const QString& base) {
    const size_t n = siblings.size();
    if (n == 0) return base;
    QSet<QString> taken;
    if (siblings.isArray())
        for (const Value& node : *siblings.arrayStorage()) {
            const Value name = node.value(LibraryKeys::Name);
            if (name.isString()) taken.insert(name.toString());
        }
    auto numbered = [&](size_t k) { return QStringLiteral("%1 (%2)").arg(base).arg(k); };
    if (!taken.contains(base)) return base;
    for (size_t k = 1; k < n; ++k)
        if (!taken.contains(numbered(k))) return numbered(k);
    return numbered(n);
}

QString BrowserDataSource::generateUntitledItemInArray(const Value& siblings, NodeType type) {
    const char* key = "UntitledMovieBook";  // also for a kind this version does not know
    switch (type) {
    case NodeType::Project: key = "UntitledProject"; break;
    case NodeType::Playlist: key = "UntitledPlayList"; break;
    case NodeType::Trailer: key = "UntitledMovieTrailer"; break;
    case NodeType::Folder: key = "UntitledFolder"; break;
    case NodeType::SmartFolder: key = "UntitledSmartFolder"; break;
    case NodeType::Book: break;
    }
    return generateUniqueItemInArray(siblings, ZTLocalizedString(QLatin1String(key)));
}

// ---------------------------------------------------------------------------------
// Creation

bool BrowserDataSource::createDirectory(const QString& path) { return LibraryFiles::createDirectory(path); }
bool BrowserDataSource::removeDirectory(const QString& path) { return LibraryFiles::removeDirectory(path); }

Value BrowserDataSource::newNode(NodeType type, const Value& siblings, const Value& folder) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Value node = Value::dict({{LibraryKeys::ID, Value(ZTUUID())},
                              {LibraryKeys::Type, nodeTypeValue(type)},
                              {LibraryKeys::Name, Value(generateUntitledItemInArray(siblings, type))},
                              {LibraryKeys::KeyList, Value::array()},
                              {QStringLiteral("DateCreated"), Value(now)},
                              {LibraryKeys::DateModified, Value(now)},
                              {QStringLiteral("Label"), Value(-1)},
                              {QStringLiteral("Index"), Value(0)}});
    if (!folder.isNull()) node.set(LibraryKeys::Parent, folder.value(LibraryKeys::ID));
    if (type == NodeType::SmartFolder) node.set(QStringLiteral("Filters"), Value::dict());
    m_libraryDictionary.value(LibraryKeys::Library).append(node);
    createDirectory(LibraryFiles::nodeFolder(node.value(LibraryKeys::ID).toString()));
    loadLibrary();
    return node;
}

Value BrowserDataSource::addRootItem(NodeType type) {
    if (!m_usable) return Value();
    return newNode(type, m_libraryArray, Value());
}

Value BrowserDataSource::addChildItem(NodeType type, const Value& folder) {
    if (!m_usable || !holds(folder) || !folder.value(LibraryKeys::ID).isString()) return Value();
    Value node = newNode(type, childrenOf(folder), folder);
    if (m_hooks.expandItem) m_hooks.expandItem(folder);
    return node;
}

Value BrowserDataSource::createDocument(NodeType type) {
    endEditingField();
    if (!m_usable) {
        runAlert({ZTLocalizedString(QStringLiteral("Alert")),
                  ZTLocalizedString(QStringLiteral("LibrarySaveRefused")).arg(m_libraryPath), QString(), false});
        return Value();
    }
    Value node;
    const Value selected = m_selectedItem;
    if (selected.isDict() && nodeTypeOrProject(selected) == NodeType::Folder) {
        node = addChildItem(type, selected);
    } else if (selected.isDict() && nodeTypeOrProject(parentForItem(selected)) == NodeType::Folder) {
        node = addChildItem(type, parentForItem(selected));
    }
    if (node.isNull()) node = addRootItem(type);
    if (node.isNull()) return node;
    selectItem(node);
    highlitNameAction();
    return node;
}

// ---------------------------------------------------------------------------------
// Renaming and moving

void BrowserDataSource::renameAction() { highlitNameAction(); }

void BrowserDataSource::highlitNameAction() {
    if (m_hooks.beginRenaming && m_selectedItem.isDict()) m_hooks.beginRenaming(m_selectedItem);
    postSplitViewUpdate();
}

void BrowserDataSource::outlineViewSetObjectValue(const QString& text, Value node, bool reselect) {
    if (!node.isDict()) return;
    if (text != node.value(LibraryKeys::Name).toString() && !text.isEmpty() && text != QStringLiteral(" ")) {
        node.set(LibraryKeys::Name, Value(generateUniqueItemInArray(siblingsOf(node), text)));
        node.set(LibraryKeys::DateModified, Value(QDateTime::currentDateTimeUtc()));
        loadLibrary();
    }
    if (!reselect) return;
    deselectAllItem();
    selectItem(node);
}

void BrowserDataSource::arrangeItemAtIndex(Value node, const Value& folder) {
    // A node moved into itself, into one of its own descendants or into a folder it
    // is already in would make a cycle of Parents or rename it against itself.
    if (!holds(node) || !holds(folder) || node.sameObject(folder)) return;
    if (nodeTypeOrProject(folder) != NodeType::Folder || !folder.value(LibraryKeys::ID).isString()) return;
    if (parentForItem(node).sameObject(folder)) return;
    for (Value up = parentForItem(folder); !up.isNull(); up = parentForItem(up))
        if (up.sameObject(node)) return;

    node.set(LibraryKeys::Parent, folder.value(LibraryKeys::ID));
    node.set(LibraryKeys::DateModified, Value(QDateTime::currentDateTimeUtc()));
    node.set(LibraryKeys::Name, Value(generateUniqueItemInArray(childrenOf(folder), node.value(LibraryKeys::Name).toString())));
    loadLibrary();
    if (m_hooks.expandItem) m_hooks.expandItem(folder);
    selectItem(node);
    postSplitViewUpdate();
}

void BrowserDataSource::arrangeItemAtIndex(Value node) {
    if (holds(node)) {
        node.remove(LibraryKeys::Parent);
        node.set(LibraryKeys::DateModified, Value(QDateTime::currentDateTimeUtc()));
        Value others = Value::array();
        for (const Value& top : *m_libraryArray.arrayStorage())
            if (!top.sameObject(node)) others.append(top);
        node.set(LibraryKeys::Name, Value(generateUniqueItemInArray(others, node.value(LibraryKeys::Name).toString())));
        loadLibrary();
        selectItem(node);
    }
    postSplitViewUpdate();
}

float BrowserDataSource::convertTimeValueToFloat(const Value& attributes) {
    const Value has = attributes.value(QStringLiteral("QTMovieHasDurationAttribute"));
    const Value duration = attributes.value(QStringLiteral("QTMovieDurationAttribute"));
    if (!has.toBool() || !duration.isDict()) return 0.0f;
    const long long value = duration.value(QStringLiteral("timeValue")).toInt64();
    long long scale = duration.value(QStringLiteral("timeScale")).toInt64();
    if (scale == 0) scale = 60;
    // The one quotient that does not fit (and traps) is hardly a movie's duration.
    if (scale == -1 && value == INT64_MIN) return 0.0f;
    return static_cast<float>(value / scale);
}

void BrowserDataSource::endEditingField() {
    if (m_hooks.endEditing) m_hooks.endEditing();
}
