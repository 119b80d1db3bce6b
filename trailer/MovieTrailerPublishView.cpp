/*
 * Builds the Publish tab: a row of theme, add-element, preview and publish buttons over a
 * WebElementListView, which shows one MovieTrailerWebItem row for each element in the
 * TrailerFolder's list. Adding, removing and moving rows all copy the folder's element list,
 * change the copy through TrailerPageList, write it back with setElements, and then rebuild every
 * row with reload. Write failures go to the Environment's fileError callback. A drag's data
 * carries only the kDragType format as a marker; the rows that move are the current selection. The
 * drop marker is a thin child of the list's content widget that showDropMarker positions between
 * rows.
 */
#include "trailer/MovieTrailerPublishView.h"

#include "trailer/MovieTrailerWebItem.h"
#include "trailer/TrailerFolder.h"
#include "trailer/TrailerPageList.h"

#include "platform/graphics/NamedImage.h"
#include "views/ZTCollectionView.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "utilities/ZTWebElements.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QVBoxLayout>

// The element list: rows of editors that take drops of rows.
class WebElementListView : public ZTCollectionView {
public:
    // Accepts drops so rows can be dragged within the list, and allows multiple selection so
    // several rows can be removed or dragged together.
    explicit WebElementListView(MovieTrailerPublishView* owner) : ZTCollectionView(owner), m_owner(owner) {
        setAcceptDrops(true);
        setAllowsMultipleSelection(true);
    }

protected:
    // Enter and move both go through answer, so the drop marker follows the pointer and the drop
    // is refused where no drop is allowed.
    void dragEnterEvent(QDragEnterEvent* event) override { answer(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { answer(event); }
    // Leaving the list hides the marker: any index below 0 hides it.
    void dragLeaveEvent(QDragLeaveEvent*) override { m_owner->showDropMarker(-1); }
    void dropEvent(QDropEvent* event) override {
        // The marker is hidden before the drop is handled, whether the drop is taken or refused.
        m_owner->showDropMarker(-1);
        const int index = m_owner->dropIndexAt(event->position().toPoint());
        if (m_owner->acceptDrop(event->mimeData(), index)) {
            // MoveAction tells the drag source the rows moved, not copied.
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Delete and Backspace go to the owner's remove action, which asks before removing, and
        // are not passed to the base view.
        if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
            m_owner->removeWebElementAction();
            return;
        }
        ZTCollectionView::keyPressEvent(event);
    }

private:
    // A drag is taken only when it carries the kDragType format and TrailerPageList::canDropAt
    // allows the index for the current elements; any other drag hides the marker and is ignored.
    void answer(QDragMoveEvent* event) {
        const int index = m_owner->dropIndexAt(event->position().toPoint());
        const bool ours = event->mimeData()->hasFormat(QLatin1String(TrailerPageList::kDragType));
        if (ours && TrailerPageList::canDropAt(m_owner->m_folder->elements(), index)) {
            m_owner->showDropMarker(index);
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            m_owner->showDropMarker(-1);
            event->ignore();
        }
        // Near the top or bottom edge the list scrolls on, so every place of a long page can be reached.
        const int y = event->position().toPoint().y(), edge = 24;
        // With edge 24, a pointer at y = 10 scrolls up by 24 pixels, and in a viewport 400 high a
        // pointer at y = 390 scrolls down by 24. Only drags in the list's own format scroll it.
        if (ours && y >= 0 && y < edge) verticalScrollBar()->setValue(verticalScrollBar()->value() - edge);
        else if (ours && y <= viewport()->height() && y > viewport()->height() - edge)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + edge);
    }
    // The publish view that owns this list; it is a friend of that class, which gives this list
    // its private members (m_folder, showDropMarker).
    MovieTrailerPublishView* m_owner;
};

namespace {

// Shared setup for the tool buttons: object name, position and title.
ZTMButton* toolButton(const QString& title, const char* name, QWidget* parent) {
    auto* b = new ZTMButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setPosition(3, false);
    b->setTitle(title);
    return b;
}

// Copies the collection view's std::vector selection into the QVector that TrailerPageList takes.
QVector<int> toVector(const std::vector<int>& rows) { return QVector<int>(rows.begin(), rows.end()); }

}  // namespace

MovieTrailerPublishView::MovieTrailerPublishView(TrailerFolder* folder, Environment environment, QWidget* parent)
    : QWidget(parent), m_folder(folder), m_env(std::move(environment)) {
    setObjectName(QStringLiteral("trailerPublishView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);

    auto* tools = new QHBoxLayout;
    mPublishChooseThemeBtn = toolButton(ZTLocalizedString("WebThemeButton"), "trailerChooseThemeButton", this);
    mPublishChooseThemeBtn->setToolTip(ZTLocalizedString("ChooseWebTheme"));
    mPublishAddElementBtn = toolButton(ZTLocalizedString("AddWebElementButton"), "trailerAddElementButton", this);
    mPublishAddElementBtn->setToolTip(ZTLocalizedString("AddWebElemnt"));
    mPublishPreviewBtn = toolButton(ZTLocalizedString("Preview"), "trailerPreviewButton", this);
    mPublishActionBtn = toolButton(ZTLocalizedString("Publish"), "trailerPublishButton", this);
    tools->addWidget(mPublishChooseThemeBtn);
    tools->addWidget(mPublishAddElementBtn);
    tools->addStretch(1);
    tools->addWidget(mPublishPreviewBtn);
    tools->addWidget(mPublishActionBtn);
    layout->addLayout(tools);

    mPublishThemeMenu = new QMenu(this);
    mPublishThemeMenu->setObjectName(QStringLiteral("trailerThemeMenu"));
    // One checkable action per theme, holding its index as data. The title is WebThemeTitle
    // numbered from 1, so theme 0 reads as 1.
    for (int t = 0; t < kZTWebThemeCount; ++t) {
        QAction* a = mPublishThemeMenu->addAction(ZTLocalizedString("WebThemeTitle").arg(t + 1));
        a->setCheckable(true);
        a->setData(t);
        connect(a, &QAction::triggered, this, [this, t] { updateThemeAtIndex(t); });
    }
    // The check mark is on the page's theme whenever the menu shows.
    connect(mPublishThemeMenu, &QMenu::aboutToShow, this, [this] {
        const QList<QAction*> actions = mPublishThemeMenu->actions();
        // Example: with themeIndex 2, only the third action is checked; checks set by earlier
        // clicks are cleared again.
        for (int i = 0; i < actions.size(); ++i) actions[i]->setChecked(i == m_folder->themeIndex());
    });

    mPublishElementMenu = new QMenu(this);
    mPublishElementMenu->setObjectName(QStringLiteral("trailerElementMenu"));
    QFont bold = mPublishElementMenu->font();
    bold.setPointSize(10);
    bold.setBold(true);
    mPublishElementMenu->setFont(bold);
    // The menu's order sets the tag passed to addWebElementAction: tag 0 is the first title, tag 4
    // the last.
    const char* titles[] = {"TitleElement", "PosterElement", "QTElement", "PhotoElement", "CustomElement"};
    for (int tag = 0; tag < 5; ++tag) {
        QAction* a = mPublishElementMenu->addAction(ZTLocalizedString(titles[tag]));
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { addWebElementAction(tag); });
    }
    connect(mPublishChooseThemeBtn, &QAbstractButton::clicked, this, [this] {
        // Each menu pops up just below the bottom-left corner of its button.
        mPublishThemeMenu->popup(mPublishChooseThemeBtn->mapToGlobal(QPoint(0, mPublishChooseThemeBtn->height())));
    });
    connect(mPublishAddElementBtn, &QAbstractButton::clicked, this, [this] {
        mPublishElementMenu->popup(mPublishAddElementBtn->mapToGlobal(QPoint(0, mPublishAddElementBtn->height())));
    });
    // Preview and Publish only pass the clicks on as signals; the owner of this view does the
    // work.
    connect(mPublishPreviewBtn, &QAbstractButton::clicked, this, &MovieTrailerPublishView::previewRequested);
    connect(mPublishActionBtn, &QAbstractButton::clicked, this, &MovieTrailerPublishView::publishRequested);

    mPublishCollectionView = new WebElementListView(this);
    mPublishCollectionView->setObjectName(QStringLiteral("trailerPublishCollectionView"));
    layout->addWidget(mPublishCollectionView, 1);
    // The marker is a child of the list's content widget, so its geometry uses the same
    // coordinates as the rows' geometry that showDropMarker and dropIndexAt read.
    m_dropMarker = new QWidget(mPublishCollectionView->widget());
    m_dropMarker->setObjectName(QStringLiteral("trailerDropMarker"));
    m_dropMarker->setAutoFillBackground(true);
    QPalette pal = m_dropMarker->palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.09f, 0.383f, 0.812f));
    m_dropMarker->setPalette(pal);
    // Hidden until a drag reaches an allowed place.
    m_dropMarker->hide();
    // Sets the theme's background before the first reload, so the list is never shown on the plain
    // ground.
    applyBackground();
}

QList<MovieTrailerWebItem*> MovieTrailerPublishView::items() const {
    QList<MovieTrailerWebItem*> out;
    // The cast holds because reload puts only MovieTrailerWebItem rows into the list.
    for (CollectionItemView* v : mPublishCollectionView->items()) out << static_cast<MovieTrailerWebItem*>(v);
    return out;
}

void MovieTrailerPublishView::reload() {
    // Each call builds new rows for every element and replaces all earlier rows through setItems.
    const Value list = m_folder->elements();
    std::vector<CollectionItemView*> rows;
    for (size_t i = 0; i < list.size(); ++i) {
        auto* row = new MovieTrailerWebItem(list.at(i), m_folder);
        // Any edit in a row writes the whole page data through save.
        connect(row, &MovieTrailerWebItem::elementChanged, this, [this] { save(); });
        // Asked once the click is over: the answer rebuilds the rows, this one among them.
        connect(row, &MovieTrailerWebItem::removeRequested, this,
                [this] { QMetaObject::invokeMethod(this, [this] { removeWebElementAction(); }, Qt::QueuedConnection); });
        // A drag started from any row drags the current selection, not just that row.
        connect(row, &MovieTrailerWebItem::dragRequested, this, [this] { startDrag(); });
        rows.push_back(row);
    }
    mPublishCollectionView->setItems(rows);
    // The marker is raised after setItems, so the new rows do not cover it.
    m_dropMarker->raise();
    applyBackground();
}

void MovieTrailerPublishView::save() {
    QString error;
    // A failed write is reported only when a fileError callback was given.
    if (!m_folder->saveTrailerWebData(&error) && m_env.fileError) m_env.fileError(error);
}

void MovieTrailerPublishView::selectRows(const QVector<int>& rows) {
    mPublishCollectionView->setSelectionIndexes(std::vector<int>(rows.begin(), rows.end()));
}

void MovieTrailerPublishView::addWebElementAction(int tag) {
    const Value element = TrailerPageList::newElement(tag, *m_folder);
    // A null element from newElement adds nothing and leaves the rows as they are.
    if (element.isNull()) return;
    Value list = m_folder->elements();
    TrailerPageList::insertElement(list, element);
    QString error;
    if (!m_folder->setElements(list, &error) && m_env.fileError) m_env.fileError(error);
    // The rows are rebuilt after setElements so the new element gets its own editor row.
    reload();
    // The footer, just under the new element, is selected and scrolled into view.
    selectRows({int(list.size()) - 1});
    // The window is activated again after the menu, so keys reach the list.
    if (window()) window()->activateWindow();
}

void MovieTrailerPublishView::removeWebElementAction() {
    // The selection is taken before the question is asked.
    const QVector<int> selection = toVector(mPublishCollectionView->selectionIndexes());
    // Without an alert callback, removal goes ahead without asking; with one, only OK (true)
    // removes.
    if (!selection.isEmpty() && (!m_env.alert || m_env.alert(ZTLocalizedString("RemoveItemMsg"), true))) {
        Value list = m_folder->elements();
        // removeElements returns how many it removed; zero, as when only the header or footer is
        // selected, leaves the folder and the rows as they were.
        if (TrailerPageList::removeElements(list, selection) > 0) {
            QString error;
            if (!m_folder->setElements(list, &error) && m_env.fileError) m_env.fileError(error);
            reload();
        }
    }
    // The selection is cleared in every case, including after Cancel.
    mPublishCollectionView->setSelectionIndexes({});
}

void MovieTrailerPublishView::updateThemeAtIndex(int t) {
    // The index is clamped before use, so a value out of range picks the nearest theme.
    t = ZTClampWebTheme(t);
    Value list = m_folder->elements();
    TrailerPageList::applyTheme(list, t);
    QString error;
    if (!m_folder->setThemeIndex(t, &error) && m_env.fileError) m_env.fileError(error);
    applyBackground();
    // The rows are redrawn in place from the folder, not rebuilt.
    for (MovieTrailerWebItem* row : items()) row->updateContent();
}

void MovieTrailerPublishView::applyBackground() {
    // Example: theme 2 gives the image name "bg2".
    m_backgroundName = QStringLiteral("bg%1").arg(m_folder->themeIndex());
    QWidget* content = mPublishCollectionView->widget();
    QPalette pal = content->palette();
    const QImage pattern = NamedImage::image(m_backgroundName).toImage();
    // Without that image the list takes this widget's own window brush.
    if (pattern.isNull()) pal.setBrush(QPalette::Window, palette().window());
    else pal.setBrush(QPalette::Window, QBrush(pattern));
    content->setPalette(pal);
    // Auto-fill makes the content widget actually paint the brush.
    content->setAutoFillBackground(true);
}

// ---- Dragging rows ----------------------------------------------------------------------------

QMimeData* MovieTrailerPublishView::dragMimeData() const {
    const QByteArray data =
        TrailerPageList::dragData(m_folder->elements(), toVector(mPublishCollectionView->selectionIndexes()));
    // An empty payload, as when only the header or footer is selected, means no drag.
    if (data.isEmpty()) return nullptr;
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(TrailerPageList::kDragType), data);
    return mime;
}

void MovieTrailerPublishView::startDrag() {
    QMimeData* mime = dragMimeData();
    if (!mime) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const std::vector<int> rows = mPublishCollectionView->selectionIndexes();
    if (CollectionItemView* first = mPublishCollectionView->itemAt(rows.front())) {
        QPixmap picture = first->grab();
        // The first selected row's picture follows the pointer, scaled down to at most 320 pixels
        // wide and never scaled up.
        if (!picture.isNull()) drag->setPixmap(picture.scaledToWidth(std::min(picture.width(), 320), Qt::SmoothTransformation));
    }
    // exec blocks until the drop ends, and acceptDrop runs during it; that is why acceptDrop
    // defers the rebuild.
    drag->exec(Qt::MoveAction);
}

int MovieTrailerPublishView::dropIndexAt(const QPoint& viewportPoint) const {
    const QWidget* content = mPublishCollectionView->widget();
    // The point is mapped into content coordinates to compare with the rows' geometry.
    const QPoint p = content->mapFrom(mPublishCollectionView->viewport(), viewportPoint);
    const int n = mPublishCollectionView->count();
    for (int i = 0; i < n; ++i) {
        const QRect r = mPublishCollectionView->itemAt(i)->geometry();
        // A point lands before the first row whose vertical middle lies below it. Example: with
        // rows spanning y 0–99 and 100–199, y = 120 is above 149 and gives 1, y = 170 gives 2, and
        // a point past every row gives n.
        if (p.y() < r.top() + r.height() / 2) return i;
    }
    return n;
}

bool MovieTrailerPublishView::acceptDrop(const QMimeData* data, int index) {
    if (!data || !data->hasFormat(QLatin1String(TrailerPageList::kDragType))) return false;
    Value list = m_folder->elements();
    // The rows moved are the selected ones (the drag's own data only tells it is ours).
    const QVector<int> placed = TrailerPageList::moveElements(list, toVector(mPublishCollectionView->selectionIndexes()), index);
    // An empty result means moveElements refused the move; the folder is left untouched.
    if (placed.isEmpty()) return false;
    QString error;
    if (!m_folder->setElements(list, &error) && m_env.fileError) m_env.fileError(error);
    // The rows are rebuilt once the drag is over: the dragged row is still on the stack.
    QMetaObject::invokeMethod(this, [this, placed] {
        mPublishCollectionView->setSelectionIndexes({});
        reload();
        // The moved rows, now at the indexes moveElements returned, are selected again after the
        // rebuild.
        selectRows(placed);
    }, Qt::QueuedConnection);
    return true;
}

void MovieTrailerPublishView::showDropMarker(int index) {
    // Index n, which is one past the last row, is allowed and means after the last row; anything
    // else outside 0..n hides the marker.
    if (index < 0 || index > mPublishCollectionView->count()) {
        m_dropMarker->hide();
        return;
    }
    const QWidget* content = mPublishCollectionView->widget();
    int y = 0;
    // Example: index 2 of 5 puts the line at the top of row 2, index 5 at the bottom of row 4, and
    // index 0 in an empty list at y = 0.
    if (index < mPublishCollectionView->count()) y = mPublishCollectionView->itemAt(index)->geometry().top();
    else if (index > 0) y = mPublishCollectionView->itemAt(index - 1)->geometry().bottom();
    // A 3-pixel line across the content, starting one pixel above y and clamped at 0.
    m_dropMarker->setGeometry(0, std::max(0, y - 1), content->width(), 3);
    m_dropMarker->raise();
    m_dropMarker->show();
}
