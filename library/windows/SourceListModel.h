#pragma once
// The library's node tree as an item model for the source list's outline view.
//
// A row is identified by its node record (the dictionary's storage), as the store
// keeps it: when the tree is rebuilt, every row that still exists keeps its
// identity, so the view keeps its selection, its expanded rows and an open editor.
// A change of names, labels or icons only (same tree) is reported per row, never as
// a reset; a changed tree is reported as a changed layout with the rows moved.
#include "library/NodeType.h"
#include "platform/Value.h"

#include <QAbstractItemModel>
#include <QString>

#include <unordered_map>

class BrowserDataSource;

class SourceListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit SourceListModel(BrowserDataSource& source, QObject* parent = nullptr);

    // The image of a node type ("18x18_smartFolder" for a kind this version does not know).
    static QString imageNameForType(NodeType type);

    Value nodeForIndex(const QModelIndex& index) const;
    QModelIndex indexForNode(const Value& node) const;

    // Reads the tree again (after the store rebuilt it).
    void refresh();
    // Whether a rename committed now selects its node again (not while another node
    // is being selected, which is what ended the rename).
    void setCommitSelects(bool selects) { m_commitSelects = selects; }

    // One node's name, label or icon changed.
    void refreshNode(const Value& node);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

private:
    struct Entry {
        Value node;
        const void* parent = nullptr;  // null: top level
        int row = 0;
        QString name;
        int label = -1;
        NodeType type = NodeType::Project;
    };
    using Snapshot = std::unordered_map<const void*, Entry>;
    Snapshot takeSnapshot() const;
    static void describe(Entry& e);
    Value childrenOf(const void* parent) const;

    BrowserDataSource& m_source;
    Snapshot m_entries;
    bool m_refreshing = false;
    bool m_commitSelects = true;
};
