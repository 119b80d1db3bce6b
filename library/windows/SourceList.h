#pragma once
// The source list in the main window: the outline view over the library's node tree,
// with its colour-label pickers, its action menu and the smart-folder editor, wired
// to the library store (BrowserDataSource).
//
// Selecting a row selects its node in the store, which hands the node's movies to the
// content pane; the store's own selections (a new node, a finished import) select
// the row. Expanded rows are kept by node ID in the defaults (so a rename or a label
// keeps them), and the selected row is restored from LASTSELECTEDINDEX at start.
#include "library/BrowserDataSource.h"
#include "library/SourceListInterface.h"
#include "platform/Value.h"
#include "library/windows/ZTLabelView.h"
#include "views/ZTProOutlineView.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDropEvent;
class QMenu;
class QModelIndex;
class QWidget;
#include <QWidgetAction>
class SmartFolderEditor;
class SourceListModel;
class ZTLabelView;
class ZTProOutlineView;

class SourceList : public QObject, public SourceListInterface {
    Q_OBJECT
public:
    // The defaults key of the expanded rows (the IDs of the expanded nodes).
    static QString expandedItemsKey();

    explicit SourceList(BrowserDataSource& source, QObject* parent = nullptr);
    ~SourceList() override;

    // Sets the list up: tree, expanded rows, the selected row, and (after 0.25 s) the
    // first project of an empty library.
    void awakeFromNib();

    ZTProOutlineView* libraryView() const { return m_view; }
    SourceListModel* model() const { return m_model; }
    BrowserDataSource& source() const { return m_source; }
    // The pickers: one for the library menu, one at the end of the action menu.
    ZTLabelView* labelView() const { return m_labelView; }
    ZTLabelView* actionLabelView() const { return m_actionLabelView; }
    // The library menu's item that shows labelView (owned by the list).
    QWidgetAction* labelMenuAction() const { return m_labelAction; }
    QMenu* actionMenu() const { return m_actionMenu; }
    SmartFolderEditor* smartFolderEditor() const { return m_editor; }

    // SourceListInterface
    QWidget* view() override;
    // The visible row of the selected node (-1 for none), as LASTSELECTEDINDEX keeps it.
    int selectedRow() const override;
    void setSourceViewCollpased(bool collapsed) override;
    void relayout() override;
    void selectRow(int row);
    // reSelectAtIndex: deselects, then selects the row again.
    void reSelectAtIndex(int row);

    void expandAllItemsAction() override;
    void collapseAllItemsAction() override;
    // Opens the smart-folder editor for the selected smart folder.
    void editSmartFolderAction() override;

    // Other views whose media drags this list takes (the content pane's grid and list).
    void addMediaDragSource(QObject* source);
    // The object a drop's drag started from (QDropEvent::source() unless replaced,
    // as tests replace it: their events come without a drag of the program's own).
    std::function<QObject*(QDropEvent*)> dragSourceOf;
    // Whether the drives of the file drag over the list have answered what its paths are:
    // until then no folder is known among them.
    bool draggedFilesAnswered() const { return m_draggedFound.has_value(); }

private:
    void connectHooks();
    void viewSelectionChanged();
    void syncViewSelection(const Value& node);
    void saveExpandedItems();
    void restoreExpandedItems();
    void restoreSelection();
    bool validateDrop(QDropEvent* event, const QModelIndex& parent, int childIndex);
    bool acceptDrop(QDropEvent* event, const QModelIndex& parent, int childIndex);
    void buildActionMenu();
    void arrangeViewsSoon();

    BrowserDataSource& m_source;
    SourceListModel* m_model;
    QPointer<ZTProOutlineView> m_view;
    QPointer<ZTLabelView> m_labelView;
    ZTLabelView* m_actionLabelView;
    QWidgetAction* m_labelAction = nullptr;
    QMenu* m_actionMenu = nullptr;
    SmartFolderEditor* m_editor = nullptr;
    QList<QPointer<QObject>> m_mediaSources;
    // The paths of the file drag over the list and, once their drives answered, what they
    // are: asked on workers as the drag first comes, never on this thread.
    QStringList m_draggedPaths;
    std::optional<QHash<QString, PathPresence::Found>> m_draggedFound;
    // The drop of the drag under the pointer, with what is known of its files.
    BrowserDataSource::Drop dropAt(QDropEvent* event, const QModelIndex& parent);
    bool m_syncing = false;
    bool m_restoring = false;
};
