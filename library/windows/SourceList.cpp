/*
 * Connects the outline view, its item model, the two label pickers, the action menu and the
 * smart-folder editor to the library store. The store drives the list through the hook functions
 * installed in connectHooks and cleared in the destructor. The view drives the store through the
 * selection, expand/collapse, button and drop callbacks set in the constructor. Selection flows
 * both ways, and m_syncing stops each direction from echoing back into the other. Expanded rows
 * are saved by node ID on each expand or collapse and restored by awakeFromNib, which must run
 * after construction to load the tree and restore the list's state.
 */
#include "library/windows/SourceList.h"

#include "library/BrowserDataSource.h"
#include "library/DragTypes.h"
#include "library/windows/ImportManager.h"
#include "library/LibraryKeys.h"
#include "platform/NotificationCenter.h"
#include "platform/PathPresence.h"
#include "library/windows/SmartFolderEditor.h"
#include "library/windows/SourceListModel.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"
#include "library/windows/ZTLabelView.h"
#include "views/ZTProImageAndLabelCell.h"
#include "views/ZTProOutlineView.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTNotifications.h"

#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QWidgetAction>

// restoreExpandedItems reads and saveExpandedItems writes this same key, so changing it loses
// every stored expansion.
QString SourceList::expandedItemsKey() { return QStringLiteral("NSOutlineView Items ZTLibraryView"); }

// The model and view are created before any callback is set, because each callback captures this
// and reads m_model or m_view. The hooks are connected last, once the menu exists, so a store call
// arriving through a hook finds every member built.
SourceList::SourceList(BrowserDataSource& source, QObject* parent)
    : QObject(parent),
      m_source(source),
      m_model(new SourceListModel(source, this)),
      m_view(new ZTProOutlineView),
      m_labelView(new ZTLabelView),
      m_actionLabelView(new ZTLabelView) {
    m_view->setObjectName(QStringLiteral("ZTLibraryView"));
    m_view->setModel(m_model);
    // The drag image is the icon of the dragged row's node type, the same one the model shows for
    // that row.
    m_view->dragImageName = [this](const QModelIndex& index) {
        return SourceListModel::imageNameForType(nodeTypeOrProject(m_model->nodeForIndex(index)));
    };
    // Hover validation and the final drop both go through dropAt, so both see a Drop built the
    // same way from the event.
    m_view->validateDrop = [this](QDropEvent* e, const QModelIndex& p, int c) { return validateDrop(e, p, c); };
    m_view->acceptDrop = [this](QDropEvent* e, const QModelIndex& p, int c) { return acceptDrop(e, p, c); };
    m_labelAction = m_labelView->makeMenuAction(this);
    m_editor = new SmartFolderEditor(source, this);
    // After the editor closes, its node is selected again only if it is still in the library; the
    // store's selection is cleared first so selectItem starts from an empty selection.
    m_editor->reselect = [this](const Value& node) {
        if (!m_source.checkExistItem(node)) return;
        m_source.deselectAllItem();
        m_source.selectItem(node);
    };
    // The QPointer is null once the window has destroyed the view, so the editor then gets no
    // anchor instead of a dangling widget.
    m_editor->anchorView = [this] { return m_view ? m_view->viewport() : nullptr; };
    m_editor->rowRect = [this](const Value& node) { return m_view->visualRect(m_model->indexForNode(node)); };

    // Every selection change in the view goes to viewSelectionChanged, which pushes it into the
    // store.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { viewSelectionChanged(); });
    // Each expand or collapse stores the full set of expanded IDs and schedules a split-view
    // rearrangement 50 ms later.
    connect(m_view, &QTreeView::expanded, this, [this] {
        saveExpandedItems();
        arrangeViewsSoon();
    });
    connect(m_view, &QTreeView::collapsed, this, [this] {
        saveExpandedItems();
        arrangeViewsSoon();
    });
    connect(m_view, &ZTProOutlineView::buttonClicked, this, [this](const QModelIndex& index) {
        // The arrow edits its own row's smart folder: the row is selected first.
        const Value node = m_model->nodeForIndex(index);
        // A row whose index yields no dictionary node is ignored.
        if (!node.isDict()) return;
        // Selecting only when the node differs avoids a redundant selection round trip through the
        // store and back into the view.
        if (!m_source.selectedItem().sameObject(node)) m_source.selectItem(node);
        editSmartFolderAction();
    });
    // The menu is built before setContextMenu receives it, so the view gets the finished menu.
    buildActionMenu();
    m_view->setContextMenu(m_actionMenu);
    connectHooks();
}

// Every hook that captures this is cleared, so a store that outlives the list does not call into a
// destroyed object; arrangeViewsInSplitView stays, because the default installed here captures
// nothing.
SourceList::~SourceList() {
    BrowserDataSource::Hooks& h = m_source.hooks();
    h.reloadData = nullptr;
    h.reloadItem = nullptr;
    h.beginRenaming = nullptr;
    h.expandItem = nullptr;
    h.selectionDidChange = nullptr;
    h.sourceListHasFocus = nullptr;
    h.endEditing = nullptr;
    h.showLabel = nullptr;
    h.showAlertWindowLater = nullptr;
    // The window owns the view once it is in it.
    if (m_view) m_view->setModel(nullptr);
    // A view never placed in a window has no parent and is deleted here; one inside a window is
    // left to it, and the QPointer is already null if the window has destroyed it.
    if (m_view && !m_view->parent()) delete m_view;
    // Each picker belongs to its menu action.
}

void SourceList::connectHooks() {
    BrowserDataSource::Hooks& h = m_source.hooks();
    // A full reload rereads the tree into the model, whose refresh keeps unchanged rows in place,
    // then repaints the viewport.
    h.reloadData = [this] {
        m_model->refresh();
        m_view->viewport()->update();
    };
    // refreshNode redraws the one row; the pickers are then updated only for the selected node,
    // and only when their value differs from the node's label.
    h.reloadItem = [this](const Value& node) {
        m_model->refreshNode(node);
        // Both pickers show the selected node's label, whichever one chose it.
        if (!node.sameObject(m_source.selectedItem())) return;
        const int label = node.value(QStringLiteral("Label")).toInt();
        for (ZTLabelView* picker : {m_labelView.data(), m_actionLabelView})
            if (picker && picker->label() != label) picker->setLabel(label);
    };
    // The node must be in the model's current snapshot; the row is scrolled into view and made
    // current before edit() so the editor opens on a visible, current row.
    h.beginRenaming = [this](const Value& node) {
        const QModelIndex index = m_model->indexForNode(node);
        if (!index.isValid()) return;
        m_view->scrollTo(index);
        m_view->setCurrentIndex(index);
        m_view->edit(index);
    };
    // Expanding through the view emits its expanded signal, so the new state is saved and the
    // split view rearranged as for a user expand.
    h.expandItem = [this](const Value& node) {
        const QModelIndex index = m_model->indexForNode(node);
        if (index.isValid()) m_view->expand(index);
    };
    // The store's selections come back here; syncViewSelection ignores them while
    // viewSelectionChanged is pushing the user's own choice.
    h.selectionDidChange = [this](const Value& node) { syncViewSelection(node); };
    h.sourceListHasFocus = [this] { return m_view && m_view->hasFocus(); };
    h.endEditing = [this] {
        // Ends an in-place rename, keeping what was typed.
        for (QLineEdit* editor : m_view->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Hidden line edits belong to no open rename and are skipped; commitData is emitted
            // before closeEditor so setData receives the typed text before the editor goes.
            if (editor->isHidden()) continue;
            emit m_view->cell()->commitData(editor);
            emit m_view->cell()->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    };
    h.showLabel = [this](int label) {
        m_labelView->setLabel(label);
        m_actionLabelView->setLabel(label);
    };
    h.showAlertWindowLater = [this] {
        // After the drop has finished, so the alert does not run inside the drag.
        QTimer::singleShot(300, this, [this] { m_source.showAlertWindow(); });
    };
    // A handler already installed elsewhere is kept; only when none exists does the list post the
    // split-view notification itself.
    if (!h.arrangeViewsInSplitView)
        h.arrangeViewsInSplitView = [] {
            NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateSubViewInSplitView);
        };
}

QWidget* SourceList::view() { return m_view; }

void SourceList::setSourceViewCollpased(bool collapsed) { m_source.setSourceViewCollpased(collapsed); }

void SourceList::relayout() {
    // Null once the window has destroyed the view, in which case nothing is laid out.
    if (m_view) m_view->doItemsLayout();
}

void SourceList::arrangeViewsSoon() {
    // The timer is parented to this, so it does not fire after the list is gone; the hook is read
    // when it fires, so a hook cleared in between is not called.
    QTimer::singleShot(50, this, [this] {
        if (m_source.hooks().arrangeViewsInSplitView) m_source.hooks().arrangeViewsInSplitView();
    });
}

// ---------------------------------------------------------------------------------
// Selection

void SourceList::viewSelectionChanged() {
    // Returns at once when syncViewSelection made the change, so a store selection copied into the
    // view is not pushed back to the store.
    if (m_syncing) return;
    // A rename ended by this selection commits without selecting its node again.
    m_model->setCommitSelects(false);
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // Only the first selected row counts; no selection, or a row whose node is not a dictionary,
    // deselects everything in the store.
    const Value node = rows.isEmpty() ? Value() : m_model->nodeForIndex(rows.first());
    // m_syncing is held while the store selects, because the store answers through
    // selectionDidChange, which would otherwise call syncViewSelection and reselect the view
    // mid-change.
    m_syncing = true;
    if (node.isDict()) m_source.selectItem(node);
    else m_source.deselectAllItem();
    m_syncing = false;
    m_model->setCommitSelects(true);
}

void SourceList::syncViewSelection(const Value& node) {
    if (m_syncing) return;
    m_syncing = true;
    m_model->setCommitSelects(false);
    const QModelIndex index = m_model->indexForNode(node);
    if (index.isValid()) {
        // Every ancestor is expanded first, since a row under a collapsed parent cannot be shown
        // or scrolled to.
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) m_view->expand(up);
        // ClearAndSelect with Rows replaces any earlier selection with just this row and makes it
        // current.
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(index);
    } else {
        // A node the model does not know clears the view's selection instead.
        m_view->selectionModel()->clearSelection();
    }
    m_syncing = false;
    m_model->setCommitSelects(true);
}

int SourceList::selectedRow() const {
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    if (rows.isEmpty()) return -1;
    int row = 0;
    // indexAbove walks visible rows only, so rows inside collapsed parents are not counted: if the
    // first project is collapsed over two folders, the second project is row 1.
    for (QModelIndex up = m_view->indexAbove(rows.first()); up.isValid(); up = m_view->indexAbove(up)) ++row;
    return row;
}

void SourceList::selectRow(int row) {
    QModelIndex index = m_model->index(0, 0);
    // A negative row selects the first row; a row past the end stops at an invalid index, whose
    // empty node selects nothing.
    for (int i = 0; i < row && index.isValid(); ++i) index = m_view->indexBelow(index);
    const Value node = m_model->nodeForIndex(index);
    if (node.isDict()) m_source.selectItem(node);
}

void SourceList::reSelectAtIndex(int row) {
    m_source.deselectAllItem();
    selectRow(row);
}

void SourceList::restoreSelection() {
    // A row that is not a whole number or lies outside the list selects the first row.
    const Value stored = UserDefaults::standard().objectForKey(SettingsKey::LASTSELECTEDINDEX);
    int rows = 0;
    // Visible rows are counted with indexBelow, the same numbering selectedRow uses, so
    // restoreExpandedItems must run first for a stored row to mean the same row again.
    for (QModelIndex i = m_model->index(0, 0); i.isValid(); i = m_view->indexBelow(i)) ++rows;
    if (rows == 0) return;
    int row = 0;
    // With 4 visible rows, a stored 3 selects the last row, while a stored 4 or -1 selects row 0.
    if (stored.isInteger() && stored.toInt64() >= 0 && stored.toInt64() < rows) row = static_cast<int>(stored.toInt64());
    selectRow(row);
}

// ---------------------------------------------------------------------------------
// Expanded rows

void SourceList::saveExpandedItems() {
    // Nothing is saved while restoreExpandedItems expands rows one by one, since each expand would
    // otherwise write a partial set over the stored one.
    if (m_restoring) return;
    Value ids = Value::array();
    // Recursion enters expanded rows only, so a row left expanded under a collapsed parent is not
    // saved; a non-string ID is skipped, but that row's expanded children are still visited.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex index = m_model->index(r, 0, parent);
            if (!m_view->isExpanded(index)) continue;
            const Value id = m_model->nodeForIndex(index).value(LibraryKeys::ID);
            if (id.isString()) ids.append(id);
            walk(index);
        }
    };
    walk(QModelIndex());
    // The whole array replaces the stored one on each save.
    UserDefaults::standard().setObject(expandedItemsKey(), ids);
}

void SourceList::restoreExpandedItems() {
    const QStringList ids = UserDefaults::standard().stringArrayForKey(expandedItemsKey());
    // An empty or missing list leaves the rows as the view has them.
    if (ids.isEmpty()) return;
    m_restoring = true;
    for (const QString& id : ids) {
        // IDs are stored parents first; an ID whose node is no longer in the library gives an
        // invalid index and is skipped.
        const QModelIndex index = m_model->indexForNode(m_source.nodeWithID(id));
        if (index.isValid()) m_view->expand(index);
    }
    m_restoring = false;
}

void SourceList::expandAllItemsAction() {
    // Followed by a split-view rearrangement, as for a single expand.
    m_view->expandAll();
    arrangeViewsSoon();
}

void SourceList::collapseAllItemsAction() {
    // Followed by a split-view rearrangement, as for a single collapse.
    m_view->collapseAll();
    arrangeViewsSoon();
}

// ---------------------------------------------------------------------------------

void SourceList::awakeFromNib() {
    // The order matters: the store rebuilds its tree, the model reads it, rows are expanded, and
    // only then is the row restored, because row numbers count visible rows only.
    m_source.rebuildTree();
    m_model->refresh();
    restoreExpandedItems();
    restoreSelection();
    if (m_source.libraryArray().isEmpty()) {
        // The guarded pointer and the second emptiness check mean a list destroyed during the 250
        // ms wait, or a library filled in meanwhile, creates no project.
        QPointer<SourceList> self(this);
        QTimer::singleShot(250, this, [self] {
            if (self && self->m_source.libraryArray().isEmpty()) self->m_source.createDocument(NodeType::Project);
        });
    }
}

void SourceList::buildActionMenu() {
    // In the menus' own font, like every other menu of the program.
    m_actionMenu = new QMenu(m_view);
    // Each action's objectName is the name validateMenuItem is asked about when the menu opens.
    auto add = [this](const char* key, const char* action, std::function<void()> fn) {
        QAction* a = m_actionMenu->addAction(ZTLocalizedString(QLatin1String(key)));
        a->setObjectName(QLatin1String(action));
        connect(a, &QAction::triggered, this, std::move(fn));
        return a;
    };
    add("RenameMenu", "renameAction", [this] { m_source.renameAction(); });
    add("RemoveMenu", "removeDocument", [this] { m_source.removeDocument(); });
    // Import does nothing when the store has no import manager.
    add("ImportMenu", "importAction", [this] {
        if (m_source.importManager()) m_source.importManager()->importAction();
    });
    add("EditSmartFolderMenu", "editSmartFolderAction", [this] { editSmartFolderAction(); });
    m_actionMenu->addSeparator();
    m_actionMenu->addAction(m_actionLabelView->makeMenuAction(m_actionMenu));
    // Each time the menu opens, every action with an object name is enabled or disabled by the
    // store; actions without one, such as the separator, are left as they are.
    connect(m_actionMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : m_actionMenu->actions())
            if (!a->objectName().isEmpty()) a->setEnabled(m_source.validateMenuItem(a->objectName()));
    });
}

void SourceList::editSmartFolderAction() {
    const Value node = m_source.selectedItem();
    // Does nothing unless the selected node is a dictionary of type SmartFolder.
    if (!node.isDict() || nodeTypeOrProject(node) != NodeType::SmartFolder) return;
    m_editor->open(node);
}

// ---------------------------------------------------------------------------------
// Drops

void SourceList::addMediaDragSource(QObject* source) { m_mediaSources << QPointer<QObject>(source); }

namespace {

// Classifies a drag by its MIME data, checking library, then media, then file URLs; the first
// format found decides, so a drag carrying library data is never treated as files.
BrowserDataSource::Drop dropOf(QDropEvent* event, QObject* from, const Value& target, QObject* ownView,
                               const QList<QPointer<QObject>>& mediaSources) {
    BrowserDataSource::Drop drop;
    drop.target = target;
    const QMimeData* data = event->mimeData();
    // Library and media data count only when a view of this program wrote them.
    if (data->hasFormat(DragTypes::ZTDragAndDropLibary)) {
        // A library drag from another view keeps the kind a default Drop has, so it is not taken
        // as a node move.
        if (from == ownView) drop.kind = BrowserDataSource::DragKind::Node;
        return drop;
    }
    if (data->hasFormat(DragTypes::ZTDragAndDropMedia)) {
        // Any view of this program (the content pane's grid and list) may drag movies.
        Q_UNUSED(mediaSources);
        // Media needs a drag source; a drag from outside the program has a null source and returns
        // with the kind unset.
        if (from) {
            drop.kind = BrowserDataSource::DragKind::Media;
            drop.media = DragTypes::mediaRecords(data);
        }
        return drop;
    }
    if (data->hasUrls()) {
        drop.paths = DragTypes::localPaths(data);
        // URLs that yield no local paths leave the kind unset.
        if (!drop.paths.isEmpty()) drop.kind = BrowserDataSource::DragKind::Files;
    }
    return drop;
}

}  // namespace

BrowserDataSource::Drop SourceList::dropAt(QDropEvent* event, const QModelIndex& parent) {
    BrowserDataSource::Drop drop =
        dropOf(event, dragSourceOf ? dragSourceOf(event) : event->source(), m_model->nodeForIndex(parent), m_view, m_mediaSources);
    // Only file drags carry presence data; other kinds return as built.
    if (drop.kind != BrowserDataSource::DragKind::Files) return drop;
    // Comparing paths tells a new drag from another move of the same one, and each further move
    // reuses the cached answer.
    if (drop.paths != m_draggedPaths) {
        // A new drag: its drives are asked once, on workers; its moves meanwhile offer
        // what is known.
        m_draggedPaths = drop.paths;
        m_draggedFound.reset();
        // The callback checks its captured paths against the current ones, so a late answer for an
        // earlier drag is dropped.
        PathPresence::ask(drop.paths, this, [this, paths = drop.paths](const QHash<QString, PathPresence::Found>& found) {
            if (paths == m_draggedPaths) m_draggedFound = found;
        });
    }
    // Until the workers reply, found carries no answer, matching draggedFilesAnswered returning
    // false.
    drop.found = m_draggedFound;
    return drop;
}

bool SourceList::validateDrop(QDropEvent* event, const QModelIndex& parent, int childIndex) {
    // The drop targets the parent row's node: a drop between rows counts as a drop on their
    // parent, and one on empty space targets an empty Value.
    Q_UNUSED(childIndex);
    return m_source.validateDrop(dropAt(event, parent));
}

bool SourceList::acceptDrop(QDropEvent* event, const QModelIndex& parent, int childIndex) {
    // Uses the same Drop construction as validateDrop, so an accepted drop is judged on the same
    // data as its hover.
    Q_UNUSED(childIndex);
    return m_source.acceptDrop(dropAt(event, parent));
}
