// Removing nodes and movies, and adding movies to playlists, trailers and books.
#include "library/BrowserDataSource.h"

#include "library/LibraryFiles.h"
#include "library/LibraryKeys.h"
#include "library/NodeType.h"
#include "utilities/ZTFunctions.h"
#include "library/ZTItem.h"

#include <QFileInfo>
#include <QSet>

namespace {

QString idOf(const Value& node) { return node.value(LibraryKeys::ID).toString(); }

void removeAll(Value keyList, const QString& movieID) {
    while (keyList.removeValue(Value(movieID))) {
    }
}

// A trailer registration ends with the trailer folder; a folder that cannot be removed
// keeps the registration, so the trailer page is not orphaned.
void releaseTrailer(const Value& record) {
    ZTItem item(record);
    if (!record.isDict() || !item.isMovieTrailer()) return;
    LibraryFiles::removeDirectory(item.trailerPath());
    if (item.trailerPath().isEmpty() || !QFileInfo::exists(item.trailerPath())) item.setMovieTrailer(false);
}

}  // namespace

void BrowserDataSource::generateRecursiveData(const Value& nodes) {
    if (!nodes.isArray()) return;
    for (const Value& node : *nodes.arrayStorage()) {
        m_actionArray.append(node);
        generateRecursiveData(childrenOf(node));
    }
}

void BrowserDataSource::removeDocument() {
    endEditingField();
    if (!m_selectedItem.isDict()) return;
    // Smart folders, books and nodes of a kind this version does not know share one question.
    const char* title = "RemoveSmartFolder";
    const char* message = "RemoveSmartFoldertMsg";
    switch (nodeTypeOf(m_selectedItem).value_or(NodeType::SmartFolder)) {
    case NodeType::Project: title = "RemoveProject"; message = "RemoveProjectMsg"; break;
    case NodeType::Playlist: title = "RemovePlayList"; message = "RemovePlayListMsg"; break;
    case NodeType::Trailer: title = "RemoveMovieTrailer"; message = "RemoveMovieTrailerMsg"; break;
    case NodeType::Folder: title = "RemoveFolder"; message = "RemoveFolderMsg"; break;
    case NodeType::SmartFolder: case NodeType::Book: break;
    }
    const QString name = m_selectedItem.value(QStringLiteral("Name")).toString();
    const bool confirmed = runAlert({ZTLocalizedString(QLatin1String(title)).arg(name),
                                     ZTLocalizedString(QLatin1String(message)).arg(name),
                                     ZTLocalizedString(QStringLiteral("RemoveButton")), true});
    deleteItemAction(confirmed ? 1 : 0);
}

bool BrowserDataSource::removeNodeFromLibrary(const Value& node) {
    Value lib = m_libraryDictionary.value(LibraryKeys::Library);
    auto* nodes = lib.arrayStorage();
    if (!nodes) return false;
    // By identity: a second node that happens to be equal (or share the ID) stays.
    for (auto it = nodes->begin(); it != nodes->end(); ++it)
        if (it->sameObject(node)) {
            Value::noteMutation();
            nodes->erase(it);
            return true;
        }
    return false;
}

void BrowserDataSource::removeOwnedRecords(const Value& node, const Value& keptNodes) {
    QSet<QString> keptIDs;
    for (const Value& kept : *keptNodes.arrayStorage()) keptIDs.insert(idOf(kept));
    Value master = m_libraryDictionary.value(LibraryKeys::MasterList);
    for (const QString& movieID : node.value(LibraryKeys::KeyList).toStringList()) {
        const Value record = master.value(movieID);
        if (!record.isDict()) continue;
        // A movie listed here but owned by a node that stays in the library is that
        // node's movie: its record and project folder are left alone.
        const QString owner = record.value(QStringLiteral("PID")).toString();
        if (owner != idOf(node) && keptIDs.contains(owner)) continue;
        LibraryFiles::removeDirectory(ZTItem(record).projectPath());
        master.remove(movieID);
    }
}

void BrowserDataSource::deleteItemAction(int tag) {
    if (tag != 1 || !m_selectedItem.isDict()) return;
    const Value node = m_selectedItem;
    const Value parent = parentForItem(node);

    m_actionArray.clear();
    generateRecursiveData(childrenOf(node));
    Value descendants = Value::array();
    for (const Value& d : *m_actionArray.arrayStorage()) descendants.append(d);

    // The nodes that stay: their IDs protect the records and folders they own.
    QSet<const void*> leaving{node.dictStorage()};
    for (const Value& d : *descendants.arrayStorage()) leaving.insert(d.dictStorage());
    Value kept = Value::array();
    QSet<QString> keptIDs;
    const Value lib = m_libraryDictionary.value(LibraryKeys::Library);
    for (const Value& n : *lib.arrayStorage())
        if (n.isDict() && !leaving.contains(n.dictStorage())) {
            kept.append(n);
            keptIDs.insert(idOf(n));
        }
    auto removeNodeFolder = [&](const Value& n) {
        // Two nodes sharing an ID share a folder; it goes only with the last of them.
        if (!keptIDs.contains(idOf(n))) removeDirectory(LibraryFiles::nodeFolder(idOf(n)));
    };
    auto releaseTrailers = [&](const Value& n) {
        const Value master = m_libraryDictionary.value(LibraryKeys::MasterList);
        for (const QString& movieID : n.value(LibraryKeys::KeyList).toStringList()) releaseTrailer(master.value(movieID));
    };

    if (descendants.isEmpty()) {
        if (ownsMovies(nodeTypeOf(node))) removeOwnedRecords(node, kept);
        else if (nodeTypeOf(node) == NodeType::Trailer) releaseTrailers(node);
    } else {
        for (const Value& d : *descendants.arrayStorage()) {
            if (ownsMovies(nodeTypeOf(d))) removeOwnedRecords(d, kept);
            else if (nodeTypeOf(d) == NodeType::Trailer) releaseTrailers(d);
            removeNodeFolder(d);
            removeNodeFromLibrary(d);
        }
    }
    removeNodeFolder(node);
    removeNodeFromLibrary(node);
    loadLibrary();
    m_actionArray.clear();

    deselectAllItem();
    if (!parent.isNull()) selectItem(parent);
    else if (!m_libraryArray.isEmpty()) selectItem(m_libraryArray.at(0));
}

void BrowserDataSource::deleteItemInLibrary(const QString& nodeID, const QString& movieID) {
    const Value lib = m_libraryDictionary.value(LibraryKeys::Library);
    if (!lib.isArray()) return;
    for (const Value& node : *lib.arrayStorage())
        if (node.value(LibraryKeys::ID).isString() && idOf(node) == nodeID) removeAll(node.value(LibraryKeys::KeyList), movieID);
}

void BrowserDataSource::removeMovieFromListingNode(const Value& node, const QString& movieID) {
    // Only a movie trailer holds trailer pages: leaving a playlist, smart folder or
    // book must not cost a movie its trailer.
    if (nodeTypeOf(node) == NodeType::Trailer) releaseTrailer(m_libraryDictionary.value(LibraryKeys::MasterList).value(movieID));
    removeAll(node.value(LibraryKeys::KeyList), movieID);
}

void BrowserDataSource::deleteItemsInSelectedItem(const QStringList& movieIDs) {
    const Value node = m_selectedItem;
    if (!node.isDict() || nodeTypeOf(node) == NodeType::Folder || movieIDs.isEmpty()) return;
    if (!runAlert({ZTLocalizedString(QStringLiteral("Alert")), ZTLocalizedString(QStringLiteral("RemoveItemMsg")),
                   QString(), true}))
        return;
    Value master = m_libraryDictionary.value(LibraryKeys::MasterList);
    if (nodeTypeOf(node) == NodeType::Project) {
        for (const QString& movieID : movieIDs) {
            const Value record = master.value(movieID);
            if (!record.isDict()) continue;
            deleteItemInLibrary(record.value(QStringLiteral("PID")).toString(), movieID);
            removeAll(node.value(LibraryKeys::KeyList), movieID);
            LibraryFiles::removeDirectory(ZTItem(record).projectPath());
            master.remove(movieID);
        }
    } else {
        const Value keyList = node.value(LibraryKeys::KeyList);
        for (const QString& movieID : movieIDs)
            if (keyList.containsValue(Value(movieID))) removeMovieFromListingNode(node, movieID);
    }
    // Project folders are already gone: the file must stop listing their movies now,
    // not at some later save.
    saveLibrary();
    deselectAllItem();
    selectItem(node);
}

void BrowserDataSource::addItems(const QStringList& movieIDs, const Value& node) {
    if (movieIDs.isEmpty() || !node.isDict()) return;
    Value node_ = node;
    if (!node_.contains(LibraryKeys::KeyList)) node_.set(LibraryKeys::KeyList, Value::array());
    Value keyList = node_.value(LibraryKeys::KeyList);
    for (const QString& movieID : movieIDs)
        if (!keyList.containsValue(Value(movieID))) keyList.append(Value(movieID));
}

void BrowserDataSource::addPlaylistItem(const QStringList& movieIDs, int index) {
    if (index >= 0) addItems(movieIDs, playlists().at(static_cast<size_t>(index)));
}

void BrowserDataSource::addMovieTrailerItem(const QStringList& movieIDs, int index) {
    if (index < 0) return;
    const Value node = movieTrailers().at(static_cast<size_t>(index));
    if (!node.isDict()) return;
    // The same rule as a drop on a trailer node: a movie registered in another trailer is
    // refused (two trailer nodes sharing one Trailer folder would delete each other's
    // work), and the movies added are registered.
    const Value master = m_libraryDictionary.value(LibraryKeys::MasterList);
    const Value keyList = node.value(LibraryKeys::KeyList);
    QStringList accepted;
    bool refused = false;
    for (const QString& movieID : movieIDs) {
        const Value record = master.value(movieID);
        if (!record.isDict() || accepted.contains(movieID)) continue;
        if (keyList.containsValue(Value(movieID))) continue;  // already in this trailer
        if (ZTItem(record).isMovieTrailer()) {
            refused = true;
            continue;
        }
        accepted << movieID;
    }
    addItems(accepted, node);
    for (const QString& movieID : accepted) ZTItem(master.value(movieID)).setMovieTrailer(true);
    if (refused) {
        if (m_hooks.showAlertWindowLater) m_hooks.showAlertWindowLater();
        else showAlertWindow();
    }
}

void BrowserDataSource::addMovieBookItem(const QStringList& movieIDs, int index) {
    if (index >= 0) addItems(movieIDs, movieBooks().at(static_cast<size_t>(index)));
}
