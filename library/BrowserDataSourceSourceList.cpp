// What the source list asks of the library: the movies a selected node shows, the
// path above it, drops onto the list and the validation of the library commands.
#include "library/BrowserDataSource.h"

#include "platform/Collation.h"
#include "library/ImportManagerInterface.h"
#include "library/ItemsDataSourceInterface.h"
#include "library/LibraryFiles.h"
#include "library/LibraryKeys.h"
#include "library/NodeType.h"
#include "platform/NotificationCenter.h"
#include "platform/StandardPaths.h"
#include "utilities/ZTFunctions.h"
#include "library/ZTItem.h"
#include "utilities/ZTNotifications.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

QString idOf(const Value& node) { return node.value(LibraryKeys::ID).toString(); }

Value keyListOf(Value node) {
    Value list = node.value(LibraryKeys::KeyList);
    if (!list.isArray()) {
        list = Value::array();
        node.set(LibraryKeys::KeyList, list);
    }
    return list;
}

void post(const char* name) { NotificationCenter::defaultCenter().postNotification(QLatin1String(name)); }

}  // namespace

bool BrowserDataSource::isImporting() const { return m_importManager && m_importManager->isImporting(); }

Value BrowserDataSource::nodeWithID(const QString& id) const {
    const Value lib = m_libraryDictionary.value(LibraryKeys::Library);
    if (!lib.isArray() || id.isEmpty()) return Value();
    for (const Value& node : *lib.arrayStorage())
        if (node.isDict() && node.value(LibraryKeys::ID).isString() && idOf(node) == id) return node;
    return Value();
}

// ---------------------------------------------------------------------------------
// Selection

BrowserDataSource::NodeItems BrowserDataSource::itemsOfNode(const Value& node) const {
    NodeItems out;
    if (!node.isDict()) return out;
    const Value master = m_libraryDictionary.value(LibraryKeys::MasterList);
    // The names the items are sorted by, worked out once per item.
    std::vector<std::pair<QString, ZTItem>> named;
    QSet<QString> seen;
    QSet<QString> missing;
    auto take = [&](const Value& keyList) {
        if (!keyList.isArray()) return;
        for (const Value& idValue : *keyList.arrayStorage()) {
            const QString id = idValue.toString();
            const Value record = master.isDict() ? master.value(id) : Value();
            if (!record.isDict()) {
                if (idValue.isString() && !missing.contains(id)) {
                    missing.insert(id);
                    out.missing << id;
                }
                continue;
            }
            // A movie listed by several nodes of a folder is shown once.
            if (seen.contains(id)) continue;
            seen.insert(id);
            ZTItem item(record);
            named.emplace_back(item.name(), item);
        }
    };
    Value descendants = Value::array();
    std::function<void(const Value&)> gather = [&](const Value& nodes) {
        if (!nodes.isArray()) return;
        for (const Value& n : *nodes.arrayStorage()) {
            descendants.append(n);
            gather(childrenOf(n));
        }
    };
    gather(childrenOf(node));
    if (descendants.isEmpty()) {
        take(node.value(LibraryKeys::KeyList));
    } else {
        for (const Value& d : *descendants.arrayStorage()) take(d.value(LibraryKeys::KeyList));
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return Collation::finderCompare(a.first, b.first) < 0; });
    out.items.reserve(static_cast<qsizetype>(named.size()));
    for (auto& [name, item] : named) out.items.append(item);
    return out;
}

QStringList BrowserDataSource::generatePathItem(const Value& node) const {
    QStringList path;
    if (!node.isDict()) return path;
    path << node.value(LibraryKeys::Name).toString();
    int guard = 0;
    for (Value up = parentForItem(node); !up.isNull() && guard < 10000; up = parentForItem(up), ++guard)
        path.prepend(up.value(LibraryKeys::Name).toString());
    return path;
}

void BrowserDataSource::outlineViewSelectionDidChange() {
    const Value node = m_selectedItem;
    if (!node.isDict()) {
        if (m_hooks.showLabel) m_hooks.showLabel(-1);
        if (m_itemsDataSource) m_itemsDataSource->setItemArray({});
        return;
    }
    post(ZTNotification::ForceExpandSplitView);
    if (m_hooks.showLabel) {
        const Value label = node.value(QStringLiteral("Label"));
        m_hooks.showLabel(label.isNumber() ? label.toInt() : -1);
    }
    // The picker's report may have reselected or removed nothing, but it runs user
    // code: hand over what is selected now.
    if (!m_selectedItem.sameObject(node)) return;
    NodeItems items = itemsOfNode(node);
    if (m_itemsDataSource) {
        m_itemsDataSource->setItemPathArray(generatePathItem(node));
        m_itemsDataSource->setItemArray(items.items);
    }
    // A node cleans itself of movies whose records are gone. Nobody changed anything:
    // the file keeps its list until the library is written for a change of the user's.
    if (!items.missing.isEmpty()) {
        Value keyList = node.value(LibraryKeys::KeyList);
        if (keyList.isArray()) {
            const QSet<QString> gone(items.missing.begin(), items.missing.end());
            repairInMemory([&] {
                auto* ids = keyList.arrayStorage();
                Value::noteMutation();
                ids->erase(std::remove_if(ids->begin(), ids->end(),
                                          [&](const Value& v) { return v.isString() && gone.contains(v.toString()); }),
                           ids->end());
            });
        }
    }
    // The grid takes the keyboard, unless the user is working in the source list (a
    // click or the arrow keys there): Delete then removes the node, arrows move on.
    if (m_itemsDataSource && !(m_hooks.sourceListHasFocus && m_hooks.sourceListHasFocus()))
        m_itemsDataSource->focusImageBrowser();
}

void BrowserDataSource::updateSelectedItem(const Value& node) {
    if (!holds(node)) return;
    if (m_hooks.reloadItem) m_hooks.reloadItem(node);
    deselectAllItem();
    selectItem(node);
}

// ---------------------------------------------------------------------------------
// Drops

QStringList BrowserDataSource::foldersAmong(const Drop& drop) {
    // Which paths are folders is known once their drives answered; until then, and for a
    // drive that does not answer, none is.
    QStringList folders;
    if (drop.found)
        for (const QString& p : drop.paths)
            if (drop.found->value(p).isDir) folders << p;
    return folders;
}

bool BrowserDataSource::validateDrop(const Drop& drop) {
    endEditingField();
    if (m_itemsDataSource && m_itemsDataSource->isEditingMode()) m_itemsDataSource->stopEditing();
    if ((m_itemsDataSource && m_itemsDataSource->isEditingMode()) || isImporting()) return false;
    const Value target = drop.target;
    if (!target.isNull() && !holds(target)) return false;

    switch (drop.kind) {
    case DragKind::Node: {
        const Value dragged = m_draggedItem;
        if (!holds(dragged)) return false;
        if (target.isNull()) return !parentForItem(dragged).isNull();
        if (nodeTypeOrProject(target) != NodeType::Folder || target.sameObject(dragged)) return false;
        if (parentForItem(dragged).sameObject(target)) return false;
        for (Value up = parentForItem(target); !up.isNull(); up = parentForItem(up))
            if (up.sameObject(dragged)) return false;
        return true;
    }
    case DragKind::Media: {
        if (target.isNull() || drop.media.isEmpty()) return false;
        const NodeType type = nodeTypeOrProject(target);
        if (type != NodeType::Project && type != NodeType::Playlist && type != NodeType::Trailer && type != NodeType::Book) return false;
        const Value first = drop.media.at(0);
        if (nodeTypeOrProject(first) != type) return true;
        return first.value(QStringLiteral("PID")).toString() != idOf(target);
    }
    case DragKind::Files: {
        if (drop.paths.isEmpty()) return false;
        if (!target.isNull() && nodeTypeOrProject(target) == NodeType::Project) return true;
        if (!target.isNull() && nodeTypeOrProject(target) != NodeType::Folder) return false;
        // Folder nodes and the top level make projects from folders: plain files dropped
        // there would import nothing.
        return !foldersAmong(drop).isEmpty();
    }
    case DragKind::None: break;
    }
    return false;
}

bool BrowserDataSource::moveMovieToProject(const Value& record, const Value& project) {
    // Only a project folder of this library moves, and only to a place inside it
    // named by usable IDs: a damaged ProjectPath must not pull a user's folder in.
    const QString movieID = record.value(LibraryKeys::ID).toString();
    const QString projectID = idOf(project);
    if (!LibraryFiles::isUsableID(movieID) || !LibraryFiles::isUsableID(projectID)) return false;
    ZTItem item(record);
    const QString from = item.projectPath();
    if (from.isEmpty() || !LibraryFiles::liesInDataFolder(from) || !QFileInfo(from).isDir()) return false;
    const QString folder = LibraryFiles::nodeFolder(projectID);
    const QString to = QStringLiteral("%1/%2.mqprj").arg(folder, movieID);
    if (QFileInfo::exists(to)) return false;
    LibraryFiles::createDirectory(folder);
    if (!QDir().rename(from, to)) return false;

    const QString thumbName = QFileInfo(item.thumbPath()).fileName();
    Value r = record;
    r.set(QStringLiteral("PID"), Value(projectID));
    if (!thumbName.isEmpty())
        r.set(QStringLiteral("ThumbPath"), Value(StandardPaths::abbreviateWithTilde(QStringLiteral("%1/%2").arg(to, thumbName))));
    r.set(QStringLiteral("ProjectPath"), Value(StandardPaths::abbreviateWithTilde(to)));
    r.set(LibraryKeys::DateModified, Value(QDateTime::currentDateTimeUtc()));
    keyListOf(project).append(Value(movieID));
    return true;
}

void BrowserDataSource::removeItemInOldLibrary(const Value& entries, const Value& target) {
    if (!entries.isArray()) return;
    const Value lib = m_libraryDictionary.value(LibraryKeys::Library);
    for (const Value& entry : *entries.arrayStorage()) {
        const QString movieID = entry.value(LibraryKeys::ID).toString();
        const QString owner = entry.value(QStringLiteral("PID")).toString();
        for (const Value& node : *lib.arrayStorage()) {
            if (!node.isDict() || node.sameObject(target) || idOf(node) != owner) continue;
            Value keyList = node.value(LibraryKeys::KeyList);
            while (keyList.isArray() && keyList.removeValue(Value(movieID))) {
            }
        }
    }
}

bool BrowserDataSource::acceptDrop(const Drop& drop) {
    if (!validateDrop(drop)) return false;
    Value target = drop.target;
    switch (drop.kind) {
    case DragKind::Node: {
        const Value dragged = m_draggedItem;
        m_actionArray.clear();
        if (!checkExistItem(dragged)) return false;
        if (target.isNull()) arrangeItemAtIndex(dragged);
        else arrangeItemAtIndex(dragged, target);
        return true;
    }
    case DragKind::Media: {
        const Value master = m_libraryDictionary.value(LibraryKeys::MasterList);
        const NodeType type = nodeTypeOrProject(target);
        Value keyList = keyListOf(target);
        // Only movies this library knows are taken.
        std::vector<Value> records;
        QSet<QString> taken;
        for (const Value& entry : *drop.media.arrayStorage()) {
            const QString id = entry.value(LibraryKeys::ID).toString();
            const Value record = master.isDict() ? master.value(id) : Value();
            if (!record.isDict() || taken.contains(id) || keyList.containsValue(Value(id))) continue;
            taken.insert(id);
            records.push_back(record);
        }
        if (type == NodeType::Project) {
            if (records.empty()) return true;
            // Open panes write into the project folders: they store their state
            // before the folders move, not afterwards into folders that are gone.
            if (m_hooks.saveCurrentWorkspace) m_hooks.saveCurrentWorkspace();
            Value moved = Value::array();
            for (const Value& record : records) {
                const QString oldOwner = record.value(QStringLiteral("PID")).toString();
                if (!moveMovieToProject(record, target)) continue;
                moved.append(Value::dict({{LibraryKeys::ID, record.value(LibraryKeys::ID)}, {QStringLiteral("PID"), Value(oldOwner)}}));
            }
            if (moved.isEmpty()) return true;
            removeItemInOldLibrary(moved, target);
            // The folders have moved on disk: the file must say so now, or a crash
            // before the next save leaves every record pointing at the old folders.
            if (m_usable) writeLibrary();
            if (m_selectedItem.isDict()) updateSelectedItem(m_selectedItem);
            return true;
        }
        if (type == NodeType::Playlist || type == NodeType::Book) {
            for (const Value& record : records) keyList.append(record.value(LibraryKeys::ID));
            return true;
        }
        if (type == NodeType::Trailer) {
            Value added = Value::array();
            bool refused = false;
            for (const Value& record : records) {
                if (ZTItem(record).isMovieTrailer()) {
                    refused = true;
                    continue;
                }
                keyList.append(record.value(LibraryKeys::ID));
                added.append(record.value(LibraryKeys::ID));
            }
            // The movies appended travel with the notification: the content pane's
            // selection may have been cleared by the drag by now.
            if (!added.isEmpty())
                NotificationCenter::defaultCenter().postNotification(ZTNotification::RegisteredTrailerItem, added);
            if (refused) {
                if (m_hooks.showAlertWindowLater) m_hooks.showAlertWindowLater();
                else showAlertWindow();
            }
            return true;
        }
        return false;
    }
    case DragKind::Files: {
        if (!m_importManager) return false;
        // Into a project every path goes, asked about on workers first; the import searches
        // the folders among them.
        if (!target.isNull() && nodeTypeOrProject(target) == NodeType::Project)
            return m_importManager->importWhenAnswered(target, drop.paths);
        return m_importManager->startFolderImport(foldersAmong(drop), target);
    }
    case DragKind::None: break;
    }
    return false;
}

// ---------------------------------------------------------------------------------
// Menu validation

bool BrowserDataSource::validateMenuItem(const QString& action) const {
    if (action == QLatin1String("createDocument")) return true;
    if (!m_selectedItem.isDict()) return false;
    const NodeType type = nodeTypeOrProject(m_selectedItem);
    if (action == QLatin1String("editSmartFolderAction")) return type == NodeType::SmartFolder;
    if (action == QLatin1String("importAction")) return type == NodeType::Project || type == NodeType::Folder;
    return action == QLatin1String("renameAction") || action == QLatin1String("removeDocument") ||
           action == QLatin1String("exportAction") || action == QLatin1String("controlSmartComponentAction");
}

void BrowserDataSource::showAlertWindow() {
    runAlert({ZTLocalizedString(QStringLiteral("Alert")), ZTLocalizedString(QStringLiteral("TrailerMoveErr")), QString(), false});
}
