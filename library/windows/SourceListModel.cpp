/*
 * Exposes the store's node tree to Qt's item views as a one-column model whose internal pointers
 * are the addresses of the node dictionaries' storage. takeSnapshot walks the library array into a
 * map from each such address to the node, its parent's address, its row and the name, label and
 * type last shown. index, parent and rowCount read the live tree but answer only for nodes in that
 * snapshot. refresh compares a new snapshot with the current one and either redraws rows whose
 * shown values changed or moves persistent indexes to their nodes' new places. Renames come back
 * through setData and drags leave through mimeData.
 */
#include "library/windows/SourceListModel.h"

#include "library/BrowserDataSource.h"
#include "library/DragTypes.h"
#include "library/LibraryKeys.h"
#include "utilities/ZTDefaultLists.h"
#include "views/ZTProImageAndLabelCell.h"

#include <QColor>
#include <QMimeData>

namespace {

// A node's identity is its dictionary storage address: Values returning the same dictStorage map
// to the same row, and a node rebuilt in new storage becomes a new row.
const void* identity(const Value& node) { return node.dictStorage(); }

int labelOf(const Value& node) {
    const Value label = node.value(QStringLiteral("Label"));
    if (!label.isNumber()) return -1;
    const int n = label.toInt();
    // Non-numeric labels and numbers outside 0 to 6 count as no label: 7 gives -1, as does a
    // missing Label.
    return n >= 0 && n <= 6 ? n : -1;
}

}  // namespace

SourceListModel::SourceListModel(BrowserDataSource& source, QObject* parent) : QAbstractItemModel(parent), m_source(source) {
    // Until refresh is called, the model answers for the tree as it was at construction.
    m_entries = takeSnapshot();
}

// Every listed type but SmartFolder returns its own image; SmartFolder breaks out to the same
// default an unlisted value reaches.
QString SourceListModel::imageNameForType(NodeType type) {
    switch (type) {
    case NodeType::Project: return QStringLiteral("18x18_project");
    case NodeType::Playlist: return QStringLiteral("18x18_playList");
    case NodeType::Trailer: return QStringLiteral("18x18_movieTrailer");
    case NodeType::Folder: return QStringLiteral("18x18_folder");
    case NodeType::Book: return QStringLiteral("18x18_moviebook");
    case NodeType::SmartFolder: break;
    }
    return QStringLiteral("18x18_smartFolder");
}

// Caches what the row shows, so refresh can tell whether a row needs redrawing.
void SourceListModel::describe(Entry& e) {
    e.name = e.node.value(LibraryKeys::Name).toString();
    e.label = labelOf(e.node);
    e.type = nodeTypeOrProject(e.node);
}

SourceListModel::Snapshot SourceListModel::takeSnapshot() const {
    Snapshot out;
    std::function<void(const Value&, const void*)> walk = [&](const Value& nodes, const void* parent) {
        if (!nodes.isArray()) return;
        int row = 0;
        for (const Value& node : *nodes.arrayStorage()) {
            // Elements that are not dictionaries get no entry and use up no row number.
            if (!node.isDict()) continue;
            Entry e;
            e.node = node;
            e.parent = parent;
            e.row = row++;
            describe(e);
            // emplace keeps the first entry if the same storage appears twice in the tree.
            out.emplace(identity(node), e);
            // Children are walked with this node's identity as their parent; a non-array Children
            // value ends the recursion there.
            walk(node.value(LibraryKeys::Children), identity(node));
        }
    };
    walk(m_source.libraryArray(), nullptr);
    return out;
}

Value SourceListModel::childrenOf(const void* parent) const {
    // A null parent means the top level; an unknown parent or a non-array Children gives an empty
    // array, so such rows have no children.
    if (!parent) return m_source.libraryArray();
    auto it = m_entries.find(parent);
    if (it == m_entries.end()) return Value::array();
    const Value children = it->second.node.value(LibraryKeys::Children);
    return children.isArray() ? children : Value::array();
}

Value SourceListModel::nodeForIndex(const QModelIndex& index) const {
    // Indexes of another model are refused, since their internal pointers are not keys in this
    // map.
    if (!index.isValid() || index.model() != this) return Value();
    auto it = m_entries.find(index.internalPointer());
    return it == m_entries.end() ? Value() : it->second.node;
}

QModelIndex SourceListModel::indexForNode(const Value& node) const {
    if (!node.isDict()) return QModelIndex();
    auto it = m_entries.find(identity(node));
    if (it == m_entries.end()) return QModelIndex();
    // The row is the snapshot's, so after the tree changes indexForNode is current only once
    // refresh has run.
    return createIndex(it->second.row, 0, const_cast<void*>(it->first));
}

void SourceListModel::refresh() {
    // m_refreshing blocks re-entry from a view reacting to the signals emitted below.
    if (m_refreshing) return;
    m_refreshing = true;
    Snapshot next = takeSnapshot();
    // The tree counts as unchanged only if both snapshots hold the same nodes, each under the same
    // parent at the same row; a label change keeps it, a move to another parent does not.
    bool sameTree = next.size() == m_entries.size();
    for (auto it = next.begin(); sameTree && it != next.end(); ++it) {
        auto old = m_entries.find(it->first);
        sameTree = old != m_entries.end() && old->second.parent == it->second.parent && old->second.row == it->second.row;
    }
    if (sameTree) {
        // Names, labels or icons at most: the rows that show something else are redrawn.
        std::vector<QModelIndex> changed;
        for (auto& [key, e] : next) {
            const Entry& old = m_entries.at(key);
            if (old.name != e.name || old.label != e.label || old.type != e.type)
                changed.push_back(createIndex(e.row, 0, const_cast<void*>(key)));
        }
        // Keep the old snapshot's values alive until the views are told.
        Snapshot previous = std::move(m_entries);
        m_entries = std::move(next);
        // Each changed row gets its own dataChanged, so views keep their selection, expansion and
        // any open editor.
        for (const QModelIndex& index : changed) emit dataChanged(index, index);
        m_refreshing = false;
        return;
    }
    emit layoutAboutToBeChanged();
    // The old records stay alive (and their addresses unused) until every persistent
    // index has been moved to its node's new place or dropped.
    Snapshot previous = std::move(m_entries);
    m_entries = std::move(next);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    // Each persistent index is remapped by node identity to its node's new row; one whose node is
    // gone maps to an invalid index, which drops it.
    for (const QModelIndex& index : from) {
        auto it = m_entries.find(index.internalPointer());
        to << (it == m_entries.end() ? QModelIndex() : createIndex(it->second.row, index.column(), const_cast<void*>(it->first)));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged();
    m_refreshing = false;
}

void SourceListModel::refreshNode(const Value& node) {
    // Only the cached name, label and type are updated; the row's position is not reread, so a
    // moved node needs refresh.
    auto it = m_entries.find(identity(node));
    if (it == m_entries.end()) return;
    describe(it->second);
    const QModelIndex index = createIndex(it->second.row, 0, const_cast<void*>(it->first));
    emit dataChanged(index, index);
}

QModelIndex SourceListModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return QModelIndex();
    // Reads the live children array but returns an index only for a node present in the snapshot,
    // so nodes added since the last refresh stay hidden.
    const Value children = childrenOf(parent.isValid() ? parent.internalPointer() : nullptr);
    if (static_cast<size_t>(row) >= children.size()) return QModelIndex();
    const Value node = children.at(static_cast<size_t>(row));
    if (!m_entries.count(identity(node))) return QModelIndex();
    return createIndex(row, 0, const_cast<void*>(identity(node)));
}

QModelIndex SourceListModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return QModelIndex();
    auto it = m_entries.find(child.internalPointer());
    // Top-level entries have a null parent and yield the root; the parent's own row comes from the
    // snapshot.
    if (it == m_entries.end() || !it->second.parent) return QModelIndex();
    auto up = m_entries.find(it->second.parent);
    if (up == m_entries.end()) return QModelIndex();
    return createIndex(up->second.row, 0, const_cast<void*>(up->first));
}

int SourceListModel::rowCount(const QModelIndex& parent) const {
    // Non-zero columns and parents unknown to the snapshot have no children.
    if (parent.isValid() && parent.column() != 0) return 0;
    if (parent.isValid() && !m_entries.count(parent.internalPointer())) return 0;
    return static_cast<int>(childrenOf(parent.isValid() ? parent.internalPointer() : nullptr).size());
}

int SourceListModel::columnCount(const QModelIndex&) const { return 1; }

QVariant SourceListModel::data(const QModelIndex& index, int role) const {
    auto it = index.isValid() ? m_entries.find(index.internalPointer()) : m_entries.end();
    if (it == m_entries.end()) return QVariant();
    const Value& node = it->second.node;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return node.value(LibraryKeys::Name).toString();
    case CellRoles::ImageNameRole: return imageNameForType(nodeTypeOrProject(node));
    case CellRoles::LabelColorRole: {
        const int label = labelOf(node);
        // Without a label the row gets no colour; a label from 0 to 6 picks its colour from
        // ZTColorLabelArray.
        return label < 0 ? QVariant() : QVariant(ZTColorLabelArray().value(label));
    }
    // Only smart folders report an action.
    case CellRoles::HasActionRole: return nodeTypeOrProject(node) == NodeType::SmartFolder;
    default: return QVariant();
    }
}

bool SourceListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only edits from the rename editor are taken; any other role is refused.
    if (role != Qt::EditRole) return false;
    const Value node = nodeForIndex(index);
    if (!node.isDict()) return false;
    // An editor left as it was (closed by a click elsewhere, or by the window going)
    // renames nothing and selects nothing.
    if (value.toString() == node.value(LibraryKeys::Name).toString()) return true;
    // A rename ended by choosing another row leaves that row selected.
    m_source.outlineViewSetObjectValue(value.toString(), node, m_commitSelects && m_source.selectedItem().sameObject(node));
    return true;
}

Qt::ItemFlags SourceListModel::flags(const QModelIndex& index) const {
    // The root accepts drops only, so drops on empty space still reach the list; every row can be
    // selected, renamed, dragged and dropped on.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList SourceListModel::mimeTypes() const {
    // The formats the view accepts, the same three that dropOf in the list looks for.
    return {DragTypes::ZTDragAndDropLibary, DragTypes::ZTDragAndDropMedia, DragTypes::FileNames};
}

QMimeData* SourceListModel::mimeData(const QModelIndexList& indexes) const {
    // Only the first index is dragged; setDraggedItem tells the store which node is moving before
    // the data leaves.
    if (indexes.isEmpty()) return nullptr;
    const Value node = nodeForIndex(indexes.first());
    if (!node.isDict()) return nullptr;
    m_source.setDraggedItem(node);
    // The node's own record: its in-memory Children (the whole subtree) stay out.
    Value record = Value::dict();
    for (const auto& [key, value] : *node.dictStorage())
        if (key != LibraryKeys::Children) record.set(key, value);
    // Qt's drag code takes ownership of the returned QMimeData.
    auto* data = new QMimeData;
    DragTypes::setValue(data, DragTypes::ZTDragAndDropLibary, record);
    return data;
}

// Drops may copy or move; the list's drop handling decides which applies.
Qt::DropActions SourceListModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }
Qt::DropActions SourceListModel::supportedDragActions() const { return Qt::CopyAction | Qt::MoveAction; }
