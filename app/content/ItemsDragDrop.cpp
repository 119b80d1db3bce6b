#include "app/content/ItemsDragDrop.h"

#include "library/BrowserDataSource.h"
#include "library/DragTypes.h"
#include "library/windows/ImportManager.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "platform/NotificationCenter.h"
#include "views/ZTAlertWindow.h"
#include "app/content/ZTCollectionKeywordViewItem.h"
#include "app/content/ZTPlaylistCollectionViewItem.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"
#include "views/EntryPictures.h"
#include "views/ZTProTableView.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Where a drop lands in a list of rows: on the row under the pointer, or between rows
// (before `index`) in the top and bottom quarter of a row and below the last one.
struct RowDrop {
    int index = 0;
    bool onItem = false;
};

RowDrop rowDropAt(const QAbstractItemView* view, const QPoint& pos, int rowCount)
{
    const QModelIndex idx = view->indexAt(pos);
    if (!idx.isValid())
        return {rowCount, false};
    const QRect r = view->visualRect(idx);
    const int margin = std::max(2, r.height() / 4);
    if (pos.y() < r.top() + margin)
        return {idx.row(), false};
    if (pos.y() > r.bottom() - margin)
        return {idx.row() + 1, false};
    return {idx.row(), true};
}

// Where a drop lands among the rows of a collection view (`pos` in its viewport).
RowDrop collectionDropAt(const ZTCollectionView* view, const QPoint& pos)
{
    for (int i = 0; i < view->count(); ++i) {
        const QWidget* row = view->itemAt(i);
        const QRect r(row->mapTo(view->viewport(), QPoint(0, 0)), row->size());
        if (pos.y() < r.top() || pos.y() > r.bottom())
            continue;
        const int margin = std::max(2, r.height() / 4);
        if (pos.y() < r.top() + margin)
            return {i, false};
        if (pos.y() > r.bottom() - margin)
            return {i + 1, false};
        return {i, true};
    }
    return {view->count(), false};
}
// The drop feedback over a list's rows: a framed row for a drop onto it, a line for a
// drop between rows. A child of the list's viewport that lets the mouse through.
class DropIndicator : public QWidget {
public:
    // `row` is the row's rectangle (onto it) or, for a drop between rows, a rectangle whose
    // top is where the line goes.
    static void showAt(QWidget* viewport, QRect row, bool onRow)
    {
        DropIndicator* w = find(viewport);
        if (!w)
            w = new DropIndicator(viewport);
        w->m_onRow = onRow;
        w->setGeometry(onRow ? QRect(0, row.top(), viewport->width(), row.height()) : QRect(0, row.top() - 1, viewport->width(), 3));
        w->raise();
        w->show();
        w->update();
    }
    static void hideIn(QWidget* viewport)
    {
        if (DropIndicator* w = find(viewport))
            w->hide();
    }

private:
    // By name and type: the class has no meta-object of its own, so findChild<> of it
    // would answer any widget.
    static DropIndicator* find(QWidget* viewport)
    {
        return dynamic_cast<DropIndicator*>(viewport->findChild<QWidget*>(QStringLiteral("dropIndicator"), Qt::FindDirectChildrenOnly));
    }
    explicit DropIndicator(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("dropIndicator"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor colour(38, 110, 220);
        if (m_onRow) {
            p.fillRect(rect(), QColor(38, 110, 220, 40));
            p.setPen(QPen(colour, 2));
            p.drawRect(rect().adjusted(1, 1, -1, -1));
        } else {
            p.fillRect(rect(), colour);
        }
    }
    bool m_onRow = false;
};

// The rectangle the indicator marks for a drop in an item view's rows.
QRect indicatedRect(const QAbstractItemView* view, RowDrop where, int rowCount)
{
    if (rowCount <= 0)
        return QRect(0, 1, 1, 1);
    const int row = std::min(where.index, rowCount - 1);
    QRect r = view->visualRect(view->model()->index(row, 0));
    if (!where.onItem && where.index >= rowCount)
        r.moveTop(r.bottom() + 1);
    return r;
}

// A plain list of text rows that takes drops through the functions it is given and
// drags its selection out with the payload `dragData` makes.
class DropList : public QListWidget {
public:
    std::function<bool(const QDropEvent*, RowDrop)> validate;
    std::function<bool(const QDropEvent*, RowDrop)> accept;
    std::function<QMimeData*()> dragData;

    explicit DropList(QWidget* parent = nullptr) : QListWidget(parent)
    {
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDropIndicatorShown(true);
        setSelectionMode(ExtendedSelection);
        setUniformItemSizes(true);
    }

protected:
    void startDrag(Qt::DropActions) override
    {
        QMimeData* data = dragData ? dragData() : nullptr;
        if (!data)
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    }
    void dragEnterEvent(QDragEnterEvent* e) override { check(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { check(e); }
    void dragLeaveEvent(QDragLeaveEvent*) override { DropIndicator::hideIn(viewport()); }
    void dropEvent(QDropEvent* e) override
    {
        DropIndicator::hideIn(viewport());
        const RowDrop where = rowDropAt(this, e->position().toPoint(), count());
        if (validate && validate(e, where) && accept && accept(e, where)) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
    }

private:
    void check(QDropEvent* e)
    {
        const RowDrop where = rowDropAt(this, e->position().toPoint(), count());
        if (validate && validate(e, where)) {
            DropIndicator::showAt(viewport(), indicatedRect(this, where, count()), where.onItem);
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            DropIndicator::hideIn(viewport());
            e->ignore();
        }
    }
};

}  // namespace

ItemsDragDrop::ItemsDragDrop(ItemsDataSource& pane) : QObject(&pane), m_pane(pane)
{
    m_pane.m_grid->setDropDelegate(this);
    m_pane.m_grid->setAllowsDroppingOnItems(false);
    // The list takes files and keywords; its own movies still drag out to the source list.
    ZTProTableView* table = m_pane.m_table;
    table->setAcceptDrops(true);
    table->viewport()->setAcceptDrops(true);
    m_tableViewport = table->viewport();
    m_tableViewport->installEventFilter(this);
}

ItemsDragDrop::~ItemsDragDrop()
{
    if (m_pane.m_grid && m_pane.m_grid->dropDelegate() == this)
        m_pane.m_grid->setDropDelegate(nullptr);
}

ItemsDragDrop::ConfirmHook& ItemsDragDrop::confirmHook()
{
    static ConfirmHook hook;
    return hook;
}

bool ItemsDragDrop::confirm(const QString& message) const
{
    const QString title = ZTLocalizedString("Alert");
    if (confirmHook())
        return confirmHook()(title, message);
    // A question: it needs a way to say no.
    return ZTAlertWindow::runQuestion(title, message);
}

QObject* ItemsDragDrop::sourceOf(const QDropEvent* e) const
{
    return dragSourceOf ? dragSourceOf(e) : e->source();
}

ItemsDragDrop::DragKind ItemsDragDrop::kindOf(const QMimeData* data)
{
    if (!data)
        return DragKind::Other;
    if (data->hasFormat(DragTypes::FileNames))
        return DragKind::Files;
    if (data->hasFormat(DragTypes::ZTDragAndDropKeyword))
        return DragKind::Keywords;
    return DragKind::Other;
}

std::optional<NodeType> ItemsDragDrop::currentSelectedType() const
{
    return m_pane.currentSelectedType();
}

// ---- files ----

bool ItemsDragDrop::fileDropAllowed(const QMimeData* data) const
{
    // Only the library node imports dropped files. A second import cannot start while
    // one runs, and a drag without any local file (web addresses, text) brings nothing.
    BrowserDataSource* source = m_pane.m_delegate;
    if (currentSelectedType() != NodeType::Project || !source || !source->importManager() || source->isImporting())
        return false;
    return !DragTypes::localPaths(data).isEmpty();
}

bool ItemsDragDrop::importDroppedFiles(const QMimeData* data)
{
    if (!fileDropAllowed(data))
        return false;
    // Which of them are movies is found on workers (a dropped file may lie on a drive that
    // stopped answering, a dropped folder may hold thousands); the import starts then.
    m_pane.m_delegate->importManager()->importFromSource(DragTypes::localPaths(data));
    return true;
}

// ---- keywords on the grid and the list ----

bool ItemsDragDrop::dropKeywordsOnTarget(const QMimeData* data)
{
    const QStringList words = DragTypes::keywords(data);
    const int target = m_target;
    if (target < 0 || target >= m_pane.m_items.size() || words.isEmpty()) {
        m_target = -1;
        return false;
    }
    // The selected movies and the one under the pointer, each once.
    QVector<int> rows = m_pane.m_grid->selectionIndexes();
    if (!rows.contains(target))
        rows << target;
    m_pane.updateItems(rows, words);
    QTimer::singleShot(200, this, [this] { resetImageBrowserViewDraggingAcception(); });
    return true;
}

void ItemsDragDrop::resetImageBrowserViewDraggingAcception()
{
    m_pane.m_grid->setAllowsDroppingOnItems(false);
    m_pane.m_grid->viewport()->update();
}

// ---- the grid ----

void ItemsDragDrop::dragEntered(ImageBrowserView* view, const QMimeData* data)
{
    m_target = -1;
    // Only keywords go onto a movie; files go into the grid (a keyword drag that ended
    // elsewhere must not leave the movies marked as targets for them).
    if (view == m_pane.m_grid)
        view->setAllowsDroppingOnItems(kindOf(data) == DragKind::Keywords);
}

Qt::DropAction ItemsDragDrop::validateDrop(ImageBrowserView* view, const QMimeData* data, ImageBrowserDropLocation where)
{
    m_target = -1;
    if (view != m_pane.m_grid)
        return Qt::IgnoreAction;
    switch (kindOf(data)) {
    case DragKind::Keywords:
        // Keywords go onto a movie, never between movies.
        if (!where.onItem || where.index < 0 || where.index >= m_pane.m_items.size() || DragTypes::keywords(data).isEmpty())
            return Qt::IgnoreAction;
        m_target = where.index;
        return Qt::CopyAction;
    case DragKind::Files:
        return fileDropAllowed(data) ? Qt::CopyAction : Qt::IgnoreAction;
    case DragKind::Other:
        break;
    }
    return Qt::IgnoreAction;
}

bool ItemsDragDrop::acceptDrop(ImageBrowserView* view, const QMimeData* data, ImageBrowserDropLocation where)
{
    if (validateDrop(view, data, where) == Qt::IgnoreAction)
        return false;
    if (kindOf(data) == DragKind::Keywords)
        return dropKeywordsOnTarget(data);
    m_target = -1;
    return importDroppedFiles(data);
}

// ---- the list ----

Qt::DropAction ItemsDragDrop::validateTableDrop(const QMimeData* data, int row, bool onRow)
{
    m_target = -1;
    switch (kindOf(data)) {
    case DragKind::Keywords:
        if (!onRow || row < 0 || row >= m_pane.m_items.size() || DragTypes::keywords(data).isEmpty())
            return Qt::IgnoreAction;
        m_target = row;
        return Qt::CopyAction;
    case DragKind::Files:
        // Files go between rows, as into the list, not onto a movie.
        return !onRow && fileDropAllowed(data) ? Qt::CopyAction : Qt::IgnoreAction;
    case DragKind::Other:
        break;
    }
    return Qt::IgnoreAction;
}

bool ItemsDragDrop::acceptTableDrop(const QMimeData* data, int row, bool onRow)
{
    if (validateTableDrop(data, row, onRow) == Qt::IgnoreAction)
        return false;
    if (kindOf(data) == DragKind::Keywords)
        return dropKeywordsOnTarget(data);
    m_target = -1;
    return importDroppedFiles(data);
}

bool ItemsDragDrop::eventFilter(QObject* watched, QEvent* event)
{
    // Only drags are handled. Other events come too while a watched view is being
    // destroyed, when the pointers to the views must not be read as those views.
    const QEvent::Type t = event->type();
    if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::Drop && t != QEvent::DragLeave)
        return false;
    if (m_keywordView && m_keywordViewport && watched == m_keywordViewport) {
        QWidget* viewport = m_keywordView->viewport();
        if (t == QEvent::DragLeave) {
            DropIndicator::hideIn(viewport);
            return true;
        }
        auto* e = static_cast<QDropEvent*>(event);
        const RowDrop where = collectionDropAt(m_keywordView, e->position().toPoint());
        const bool keywords = kindOf(e->mimeData()) == DragKind::Keywords && !DragTypes::keywords(e->mimeData()).isEmpty();
        bool ok = keywords && !where.onItem;
        if (ok && t != QEvent::Drop) {
            const int n = m_keywordView->count();
            QRect line(0, 1, 1, 1);
            if (n > 0) {
                const QWidget* row = m_keywordView->itemAt(std::min(where.index, n - 1));
                const QPoint top = row->mapTo(viewport, QPoint(0, 0));
                line = QRect(top, row->size());
                if (where.index >= n)
                    line.moveTop(line.bottom() + 1);
            }
            DropIndicator::showAt(viewport, line, false);
        } else {
            DropIndicator::hideIn(viewport);
        }
        if (ok && t == QEvent::Drop)
            ok = acceptKeywordViewDrop(e->mimeData(), where.index, where.onItem);
        if (ok) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else if (t == QEvent::DragEnter && keywords) {
            e->setDropAction(Qt::IgnoreAction);  // a gap between rows may take it
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    ZTProTableView* table = m_pane.m_table;
    if (!table || !m_tableViewport || watched != m_tableViewport)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        // The list's own movies dragged back onto it are no drop.
        QObject* from = sourceOf(e);
        if (from && (from == table || from == table->viewport())) {
            e->ignore();
            return true;
        }
        const int rows = m_pane.m_model->rowCount();
        const RowDrop where = rowDropAt(table, e->position().toPoint(), rows);
        bool ok;
        if (event->type() == QEvent::Drop) {
            DropIndicator::hideIn(table->viewport());
            ok = acceptTableDrop(e->mimeData(), where.index, where.onItem);
        } else {
            ok = validateTableDrop(e->mimeData(), where.index, where.onItem) != Qt::IgnoreAction;
            if (ok)
                DropIndicator::showAt(table->viewport(), indicatedRect(table, where, rows), where.onItem);
            else
                DropIndicator::hideIn(table->viewport());
        }
        if (ok) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else if (event->type() == QEvent::DragEnter && kindOf(e->mimeData()) != DragKind::Other) {
            // Keep the visit going: moving onto a row may make the drag acceptable.
            e->setDropAction(Qt::IgnoreAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        m_target = -1;
        DropIndicator::hideIn(table->viewport());
        return true;
    default:
        return false;
    }
}

// ---- the several-movie keyword rows ----

void ItemsDragDrop::acceptKeywordDrops(QWidget* view)
{
    m_keywordView = view ? view->findChild<ZTCollectionView*>(QStringLiteral("keywordCollectionView")) : nullptr;
    if (!m_keywordView)
        return;
    m_keywordView->viewport()->setAcceptDrops(true);
    m_keywordViewport = m_keywordView->viewport();
    m_keywordViewport->installEventFilter(this);
}

QList<int> ItemsDragDrop::shownRows() const
{
    QList<int> out;
    if (!m_keywordView)
        return out;
    QHash<QString, int> rowOfID;
    for (int r = int(m_pane.m_items.size()) - 1; r >= 0; --r)
        rowOfID.insert(m_pane.m_items[r].itemID(), r);
    for (CollectionItemView* v : m_keywordView->items())
        if (auto* row = qobject_cast<ZTCollectionKeywordViewItem*>(v))
            out << rowOfID.value(row->representedObject().itemID(), -1);
    return out;
}

bool ItemsDragDrop::acceptKeywordViewDrop(const QMimeData* data, int dropIndex, bool onItem)
{
    const QStringList words = DragTypes::keywords(data);
    if (onItem || words.isEmpty() || !m_keywordView || dropIndex < 0)
        return false;
    // Positions count the movies the rows show, not the movies selected in the grid:
    // the two need not be the same number.
    const QList<int> shown = shownRows();
    const int n = int(shown.size());
    if (dropIndex >= n) {
        if (!confirm(ZTLocalizedString("ApplyKeywordforAllItems")))
            return false;
        m_pane.updateKeywordAtIndex(-1, words);
        return true;
    }
    std::vector<int> positions = m_keywordView->selectionIndexes();
    std::sort(positions.begin(), positions.end());
    if (!positions.empty()) {
        QVector<int> rows;
        for (int p : positions)
            if (p >= 0 && p < n && shown[p] >= 0)
                rows << shown[p];
        m_pane.updateItems(rows, words);
        return true;
    }
    const int row = shown[dropIndex];
    if (row < 0)
        return false;
    const QString name = m_pane.m_items[row].itemName();
    if (!confirm(ZTLocalizedString("AppleKeywordforItem").arg(name)))
        return false;
    m_pane.updateKeywordAtIndex(row, words);
    return true;
}

void ItemsDragDrop::refreshKeywordView()
{
    if (!m_keywordView)
        return;
    for (CollectionItemView* v : m_keywordView->items())
        if (auto* row = qobject_cast<ZTCollectionKeywordViewItem*>(v)) {
            row->setupAllUIValues();
            row->readKeywordData();
        }
}

// ---- the playlist entries ----

namespace {
// Paints nothing: a row widget covers each item.
class RowWidgetDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
};
}  // namespace

QWidget* ItemsDragDrop::makePlaylistCollection(const QList<ZTItem>& whole)
{
    auto* list = new DropList;
    list->setObjectName(QStringLiteral("playlistCollectionView"));
    list->setDragEnabled(true);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, QColor::fromRgbF(0.91, 0.91, 0.91));
    list->setPalette(pal);
    // Only the list's own entries are reordered; the drop uses the list's selection,
    // never what a payload says.
    list->dragData = [list] {
        const QModelIndexList sel = list->selectionModel()->selectedRows();
        if (sel.isEmpty())
            return static_cast<QMimeData*>(nullptr);
        QList<int> rows;
        for (const QModelIndex& i : sel)
            rows << i.row();
        std::sort(rows.begin(), rows.end());
        Value ids = Value::array();
        for (int r : rows)
            ids.append(Value(list->item(r)->data(Qt::UserRole + 1).toString()));
        auto* data = new QMimeData;
        DragTypes::setValue(data, DragTypes::ZTDragAndDropPlaylist, ids);
        return data;
    };
    list->validate = [this, list](const QDropEvent* e, RowDrop where) {
        return !where.onItem && sourceOf(e) == list && e->mimeData()->hasFormat(DragTypes::ZTDragAndDropPlaylist);
    };
    list->accept = [this](const QDropEvent*, RowDrop where) { return movePlaylistEntries(where.index); };
    connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem* it) {
        const int r = list->row(it);
        const bool use = it->checkState() == Qt::Checked;
        if (r < 0 || r >= m_playlistArray.size() || m_playlistArray[r].use == use)
            return;
        m_playlistArray[r].use = use;
        if (auto* row = qobject_cast<ZTPlaylistCollectionViewItem*>(list->itemWidget(it)))
            row->setUse(use);
        // A tick is announced, as the playlist player's entries do: the pane keeps it
        // with the node and shows the new totals.
        NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdatePlaylistItem);
    });
    // Each entry's row draws the whole entry (its Use box and its selection too): the
    // list draws nothing of its own under it.
    list->setItemDelegate(new RowWidgetDelegate(list));
    // Each entry draws its own selection.
    connect(list, &QListWidget::itemSelectionChanged, this, [list] {
        for (int r = 0; r < list->count(); ++r)
            if (auto* row = qobject_cast<ZTPlaylistCollectionViewItem*>(list->itemWidget(list->item(r))))
                row->setSelected(list->item(r)->isSelected());
    });
    m_playlistView = list;
    m_playlistPictures = new EntryPictures(list);

    QList<PlaylistEntry> entries;
    for (const ZTItem& item : whole)
        entries.push_back({item, m_pane.playlistUseOf(item)});
    setPlaylistArray(entries);
    return list;
}

void ItemsDragDrop::setPlaylistArray(const QList<PlaylistEntry>& entries)
{
    m_playlistArray = entries;
    fillPlaylistView();
}

void ItemsDragDrop::fillPlaylistView()
{
    if (!m_playlistView)
        return;
    const QSignalBlocker block(m_playlistView);
    m_playlistView->clear();
    for (const PlaylistEntry& e : m_playlistArray) {
        auto* it = new QListWidgetItem(e.item.itemName(), m_playlistView);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(e.use ? Qt::Checked : Qt::Unchecked);
        it->setData(Qt::UserRole + 1, e.item.itemID());
        // The entry's own row (Use box, facts, language and encoding menu) over the item;
        // its clicks fall through to the list, which selects and drags.
        auto* row = new ZTPlaylistCollectionViewItem(e.item, e.use, m_playlistPictures);
        it->setSizeHint(QSize(0, row->height()));
        row->useChanged = [it](bool use) { it->setCheckState(use ? Qt::Checked : Qt::Unchecked); };
        m_playlistView->setItemWidget(it, row);
        row->setSelected(it->isSelected());
    }
}

QList<ZTItem> ItemsDragDrop::playlistMovies() const
{
    QList<ZTItem> out;
    for (const PlaylistEntry& e : m_playlistArray)
        if (e.use)
            out << e.item;
    return out;
}

bool ItemsDragDrop::movePlaylistEntries(int dropIndex)
{
    if (!m_playlistView)
        return false;
    QList<int> selected;
    for (const QModelIndex& i : m_playlistView->selectionModel()->selectedRows())
        if (i.row() >= 0 && i.row() < m_playlistArray.size())
            selected << i.row();
    if (selected.isEmpty())
        return false;
    std::sort(selected.begin(), selected.end());
    int d = std::clamp(dropIndex, 0, int(m_playlistArray.size()));
    // Taken out from the highest down, so the lower indexes stay valid; every entry
    // taken from before the drop point moves that point one up.
    QList<PlaylistEntry> entries = m_playlistArray;
    QList<PlaylistEntry> moved;
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        if (*it < d)
            --d;
        moved.prepend(entries.takeAt(*it));
    }
    for (int k = 0; k < moved.size(); ++k)
        entries.insert(d + k, moved[k]);
    m_playlistView->clearSelection();
    setPlaylistArray(entries);
    for (int k = 0; k < moved.size(); ++k)
        m_playlistView->item(d + k)->setSelected(true);
    return true;
}
