/*
 * Builds and drives the content pane of the main window: the items pane, where a grid and a list
 * show one source-list node's movies over one shared model and selection, and the workspace beside
 * it, where a view or a hosted pane follows that selection. The source-list data source hands
 * movies in through setItemArray, which sorts them and passes them to showItems. Each selection
 * change runs selectionDidChange, which closes any open pane and builds the workspace view that
 * fits the node type and selection. Buttons in those views open project, playlist, trailer or book
 * panes made by the pane factory, and hostPane puts their views and play controls in place.
 * Sorting, searching, zoom and view mode live in the tool strip and accessory bar and are kept in
 * the user defaults, while the Control menu's transport actions reach whichever pane is open.
 */
#include "ItemsDataSource.h"

#include "InfoInspector.h"
#include "MultipleInfoInspector.h"
#include "ZTCollectionView.h"
#include "ZTCollectionKeywordViewItem.h"
#include "ZTCollectionViewItem.h"

#include <QApplication>
#include <QWidget>

#include "BrowserController.h"
#include "BrowserDataSource.h"
#include "Colors.h"
#include "ContentTexts.h"
#include "ImageBrowserView.h"
#include "ItemsDragDrop.h"
#include "ItemsModel.h"
#include "MenuKeys.h"
#include "NamedImage.h"
#include "NotificationCenter.h"
#include "Plist.h"
#include "UserDefaults.h"
#include "ZTFunctions.h"
#include "ZTImageBrowserBackgroundLayer.h"
#include "SearchField.h"
#include "ZTImageView.h"
#include "ZTMButton.h"
#include "ZTPathNavView.h"
#include "ZTProButtonView.h"
#include "ZTSlider.h"
#include "ZTNotifications.h"
#include "ZTProTableView.h"
#include "ZTTransitionImageView.h"
#include "ZTPlainLabel.h"
#include "SettingsKeys.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

namespace {

QLabel* whiteLabel(const QString& text, int pixelSize, bool bold)
{
    // The size is set in pixels, not points. White comes from the palette's WindowText, which a
    // caller may override afterwards, as the summary blocks do for their dimmer labels.
    QLabel* l = ZTPlainLabel(text, nullptr);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    return l;
}

QWidget* darkPanel(const QString& name)
{
    // Every workspace view starts from this: a named widget that paints its own background at
    // white level 0.15, with white text. The object name given here is what movieFilesChanged
    // later reads to tell which view is shown.
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Colors::white(0.15));
    pal.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(pal);
    return w;
}

// A poster or other picture shown at most `side` large; null when unreadable.
QPixmap loadPicture(const QString& path, int side)
{
    // An empty path gives a null pixmap at once, without asking the thumbnail cache to decode
    // anything; makeBookView then falls back to its default picture.
    if (path.isEmpty())
        return {};
    QImage img = ThumbnailCache::decodeImageFile(path, side);
    return img.isNull() ? QPixmap() : QPixmap::fromImage(img);
}

// The user's last sort choice: the column and its direction.

QPixmap namedPicture(const QString& name, int side)
{
    // The named image is scaled to fit a side-by-side square, keeping its aspect: a 32×16 image
    // asked for at 16 becomes 16×8. A missing name yields a null pixmap, which leaves the zoom
    // glyphs and the sort icon blank.
    const Image img = NamedImage::image(name);
    if (img.isNull())
        return {};
    return QPixmap::fromImage(img.toImage(img.size().toSize().scaled(side, side, Qt::KeepAspectRatio)));
}

// Declared ahead because PosterView paints with it before its definition further down.
QImage fallbackThumbnail();

// A poster drawn by the image view (orientation, resolution, frame, HD badge); a
// picture that cannot be read shows the program's no-poster picture instead (none
// while the picture is still being read).
class PosterView : public ZTImageView {
public:
    // The "fallback" dynamic property is kept equal to isFallback(): it is refreshed when the
    // image finishes changing and right after each new path is set.
    PosterView()
    {
        connect(this, &ZTImageView::imageChanged, this, [this] { setProperty("fallback", isFallback()); });
    }
    void setImagePath(const QString& path)
    {
        ZTImageView::setImagePath(path);
        setProperty("fallback", isFallback());
    }
    // True only once loading has finished without a picture; while loading it is false, so the
    // base view paints as usual in the meantime.
    bool isFallback() const { return !isLoading() && currentCGImage().isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Example of the fallback size: a 140×140 fallback in a 300×200 view must fit 280×180,
        // which gives 180×180. That stays under the 280×280 cap and is centred at (60, 10).
        if (!isFallback()) {
            ZTImageView::paintEvent(event);
            return;
        }
        const QImage img = fallbackThumbnail();
        // With no fallback image available the view is left empty.
        if (img.isNull())
            return;
        QPainter p(this);
        const QSize size = img.size().scaled(rect().size() - QSize(20, 20), Qt::KeepAspectRatio).boundedTo(img.size() * 2);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), img);
    }
};

// The image and its pressed image of a view-mode button.
void setViewModeImages(ZTProButtonView* button, const char* image, const char* pressed)
{
    // showAsGridAction and showAsListAction pass these two names swapped between the two buttons,
    // so the button of the current mode and the other one always look opposite.
    button->setImage(NamedImage::image(QLatin1String(image)));
    button->setAlternateImage(NamedImage::image(QLatin1String(pressed)));
}

// The image shown for a movie without a readable poster.
QImage fallbackThumbnail()
{
    // Built once, on the first call, at 140×140, and shared by the grid, the list's name cell and
    // every PosterView. A missing named image stays a null QImage for the whole run.
    static const QImage img = [] {
        const Image named = NamedImage::image(QStringLiteral("no_poster"));
        return named.isNull() ? QImage() : named.toImage(QSize(140, 140));
    }();
    return img;
}
}  // namespace

ItemsDataSource::ItemsDataSource(QObject* parent) : QObject(parent)
{
    // The model comes first because buildViews hands it to both the grid and the list.
    m_model = new ItemsModel(this);
    // Only changes that touch the label-text role are treated as file-presence changes; they are
    // passed on with their row range.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
        if (roles.contains(ImageBrowserRole::LabelText))
            movieFilesChanged(from.row(), to.row());
    });
    buildViews();
    // Made after buildViews, since it serves the grid and list built there.
    m_dragDrop = new ItemsDragDrop(*this);
    // Names and descriptions are edited in the list (F2, or a click on a selected row;
    // a double-click opens the inspector).
    m_model->setCellEditHandler([this](int row, int column, const QString& value) { return setObjectValue(row, column, value); });
    m_table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    buildToolStrip();
    // Typing restarts this single-shot 250 ms timer, so searchAction runs once the user pauses;
    // Return stops the timer and searches at once.
    m_searchDelay.setSingleShot(true);
    m_searchDelay.setInterval(250);
    connect(&m_searchDelay, &QTimer::timeout, this, &ItemsDataSource::searchAction);

    NotificationCenter& nc = NotificationCenter::defaultCenter();
    // The index is clamped into [-1, INT_MAX] before narrowing, so a huge 64-bit value cannot wrap
    // into a valid row. selectNewItem then ignores -1 and anything past the items.
    nc.addObserver(this, ZTNotification::SelectNewItem, [this](const Notification& n) {
        if (n.object.isNumber())
            selectNewItem(int(std::clamp<long long>(n.object.toInt64(), -1, INT_MAX)));
    });
    nc.addObserver(this, ZTNotification::UpdateSelectedItems,
                   [this](const Notification& n) { updateSelectedItems(n.object); });
    // A keyword drag began in the keyword window: movies in the grid take it.
    nc.addObserver(this, ZTNotification::StartedKeywordDragged,
                   [this](const Notification&) { m_grid->setAllowsDroppingOnItems(true); });
    nc.addObserver(this, ZTNotification::UpdateFullScreen,
                   [this](const Notification& n) { updateViewFromFullScreen(n.object.toBool()); });
    // Edits made elsewhere (inspectors, player, playlist, source list, metadata lists).
    installChangeObservers();
    buildItemMenu();
    buildButtonMenus();

    // The saved view mode and zoom.
    UserDefaults& prefs = UserDefaults::standard();
    // A missing or out-of-range saved zoom is clamped into the slider's 0..1 range. The same value
    // goes to both the slider and the grid, so they agree from the start.
    const double zoom = std::clamp(prefs.objectForKey(SettingsKey::LASTSAVEDTHUMBVALUE).toDouble(), 0.0, 1.0);
    m_slider->setDoubleValue(zoom);
    m_grid->setZoomValue(zoom);
    // Any stored view mode other than 1, none included, opens the grid. Either action writes the
    // mode back to the defaults.
    if (prefs.objectForKey(SettingsKey::LASTSAVEDVIEWMODE).toInt() == 1)
        showAsListAction();
    else
        showAsGridAction();
    // Starts empty: the accessory strip and zoom controls hide, and nothing is selected until the
    // source list hands in a node's movies.
    showItems({});
}

ItemsDataSource::~ItemsDataSource()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // The drop handler goes now, while the grid and the list it serves still stand: as a
    // child it would go only after this object's own part, and so after the views deleted
    // below, unhooking itself from a grid already gone. (With the observer gone, no
    // playlist notice reaches the code that reads its entries.)
    delete m_dragDrop;
    m_dragDrop = nullptr;
    // The delegate may outlive this pane. Its hook back into this object is cleared, and it is
    // detached only if it still points at this pane rather than at a successor.
    if (m_delegate) {
        m_delegate->hooks().updateMuliSeletionViewContents = nullptr;
        if (m_delegate->itemsDataSource() == static_cast<ItemsDataSourceInterface*>(this))
            m_delegate->setItemsDataSource(nullptr);
    }
    // Panes go without file work here; their state was stored when they were closed or
    // at the last library save.
    m_project.reset();
    m_playlist.reset();
    m_trailer.reset();
    m_book.reset();
    // These go through their QPointers: a view already deleted along with a placeholder or window
    // reads as null here, and delete then does nothing.
    delete m_toolWindow.data();
    delete m_itemMenu;
    delete m_itemContentView.data();
    delete m_toolStrip.data();
    delete m_workspace.data();
}

void ItemsDataSource::buildViews()
{
    // The stack holds two pages, the grid column and the list; the view modes only switch the
    // current page.
    m_itemContentView = new QStackedWidget;
    m_itemContentView->setObjectName(QStringLiteral("itemContentView"));

    // The grid with its zoom slider and count line.
    m_gridView = new QWidget;
    m_gridView->setObjectName(QStringLiteral("gridView"));
    auto* gridColumn = new QVBoxLayout(m_gridView);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(0);
    m_grid = new ImageBrowserView;
    m_grid->setObjectName(QStringLiteral("imageBrowserView"));
    m_grid->setModel(m_model);
    m_grid->setBackgroundPainter(std::make_shared<ZTImageBrowserBackgroundLayer>());
    m_grid->setFallbackImage(fallbackThumbnail());
    gridColumn->addWidget(m_grid, 1);

    // The list: the same model and the same selection model.
    m_table = new ZTProTableView;
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setModel(m_model);
    // The list takes the grid's selection model, so a row selected in either view shows as
    // selected in both. Every other method reads the selection from the grid alone.
    m_table->setSelectionModel(m_grid->selectionModel());
    // Thumbnails decoded for the grid are reused by the list's name cell.
    m_table->setThumbnailCache(m_grid->thumbnailCache());
    auto* nameCell = new ZTProImageAndTextCell(m_table);
    nameCell->setFallbackImage(fallbackThumbnail());
    m_table->setItemDelegateForColumn(ItemsModel::Name, nameCell);
    m_table->setHiddenDividerIndex(-1);
    // The name column starts 220 wide, and the last column stretches to fill the rest.
    m_table->header()->resizeSection(ItemsModel::Name, 220);
    m_table->header()->setStretchLastSection(true);

    m_itemContentView->addWidget(m_gridView);
    m_itemContentView->addWidget(m_table);

    // The accessory strip over the bottom: count text, zoom glyphs and slider.
    m_accessoryBar = new QWidget;
    m_accessoryBar->setObjectName(QStringLiteral("accessaryToolView"));
    auto* bar = new QHBoxLayout(m_accessoryBar);
    bar->setContentsMargins(10, 4, 10, 4);
    m_countField = ZTPlainLabel(QString(), nullptr);
    m_countField->setObjectName(QStringLiteral("countField"));
    QFont cf = m_countField->font();
    cf.setPointSizeF(9);
    m_countField->setFont(cf);
    m_zoomSmall = new QLabel;
    m_zoomSmall->setPixmap(namedPicture(QStringLiteral("zoom_small"), 12));
    m_zoomLarge = new QLabel;
    m_zoomLarge->setPixmap(namedPicture(QStringLiteral("zoom_large"), 16));
    // The slider runs 0..1, the same range the constructor clamps the saved zoom to.
    m_slider = new ZTSlider;
    m_slider->setObjectName(QStringLiteral("zoomSlider"));
    m_slider->setMinValue(0.0);
    m_slider->setMaxValue(1.0);
    m_slider->setControlSize(ControlSize::Small);
    // Narrower when the pane is: the count and the slider fit the items pane's widest
    // place, and at its narrowest the bar does not push the source list aside.
    m_slider->setMinimumWidth(80);
    m_slider->setMaximumWidth(140);
    bar->addWidget(m_countField, 1);
    bar->addWidget(m_zoomSmall);
    bar->addWidget(m_slider);
    bar->addWidget(m_zoomLarge);
    gridColumn->addWidget(m_accessoryBar);
    // Each slider move both zooms the grid and stores the value under LASTSAVEDTHUMBVALUE.
    connect(m_slider, &Slider::action, this, [this](Slider* sender) { zoomAction(sender->doubleValue()); });

    // The flag tells showItems that a selection-change signal has already run selectionDidChange,
    // so it is not run a second time.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_selectionHandled = true;
        selectionDidChange();
    });
    // A double-click in either view opens the inspector for the current selection.
    connect(m_grid, &ImageBrowserView::cellDoubleClicked, this, [this](int) { getInfoAction(); });
    connect(m_grid, &ImageBrowserView::deleteKeyPressed, this, &ItemsDataSource::deleteItemAction);
    connect(m_table, &QTreeView::doubleClicked, this, [this] { getInfoAction(); });
    // Space plays, as the Control menu would. Backspace and Delete remove the selected movies only
    // when something is selected. Escape clears the shared selection.
    connect(m_table, &ZTProTableView::pressedKey, this, [this](int key) {
        switch (key) {
        case Qt::Key_Space: playAction(); break;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            if (m_grid->selectionModel()->hasSelection())
                deleteItemAction();
            break;
        case Qt::Key_Escape: m_grid->selectionModel()->clearSelection(); break;
        }
    });
    // Clicking a column header sorts by that column; headerClicked decides whether the direction
    // flips.
    connect(m_table->header(), &QHeaderView::sectionClicked, this, &ItemsDataSource::headerClicked);

    // The workspace hosts one view at a time; changeWorkspace and clearWorkspace swap that view in
    // its layout.
    m_workspace = new QWidget;
    m_workspace->setObjectName(QStringLiteral("workspaceView"));
    m_workspaceLayout = new QVBoxLayout(m_workspace);
    m_workspaceLayout->setContentsMargins(0, 0, 0, 0);
    m_workspaceLayout->setSpacing(0);
    m_workspace->setAutoFillBackground(true);
    QPalette wp = m_workspace->palette();
    wp.setColor(QPalette::Window, Colors::white(0.15));
    m_workspace->setPalette(wp);
}

void ItemsDataSource::buildToolStrip()
{
    // installInto places this strip in the main window's tool control view, and hostPane appends a
    // pane's play control to its row.
    m_toolStrip = new QWidget;
    m_toolStrip->setObjectName(QStringLiteral("contentToolStrip"));
    auto* row = new QHBoxLayout(m_toolStrip);
    row->setContentsMargins(8, 2, 8, 2);
    // The view-mode buttons name themselves in the program's own bubble, not a system tip.
    auto viewModeButton = [](const QString& name, const QString& tip, std::function<void()> action) {
        auto* b = new ZTProButtonView;
        b->setObjectName(name);
        b->setTooltipString(tip);
        b->setAction(std::move(action));
        b->setFixedSize(26, 15);
        return b;
    };
    m_gridButton = viewModeButton(QStringLiteral("gridButton"), ZTLocalizedString("GridView"), [this] { showAsGridAction(); });
    m_listButton = viewModeButton(QStringLiteral("listButton"), ZTLocalizedString("ListView"), [this] { showAsListAction(); });
    m_sortList = new QComboBox;
    m_sortList->setObjectName(QStringLiteral("sortList"));
    // Entry i carries column i as its data, so sortBy and sortButtonAction use the combo's current
    // index and the model column interchangeably.
    for (int c = 0; c < ItemsModel::ColumnCount; ++c)
        m_sortList->addItem(ZTLocalizedString(ItemsModel::columnKey(c)), c);
    connect(m_sortList, &QComboBox::activated, this, &ItemsDataSource::sortListChosen);
    m_sortButton = new QToolButton;
    m_sortButton->setObjectName(QStringLiteral("sortButton"));
    m_sortButton->setAutoRaise(true);
    connect(m_sortButton, &QToolButton::clicked, this, &ItemsDataSource::sortButtonAction);
    m_searchField = new ZTProSearchField;
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(ZTLocalizedString("Search"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMaximumWidth(200);
    // Only the user's typing searches (a cleared field from code must not re-enter),
    // after a pause, so every key does not select thousands of items.
    connect(m_searchField, &QLineEdit::textEdited, this, [this] { m_searchDelay.start(); });
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        m_searchDelay.stop();
        searchAction();
    });
    row->addWidget(m_gridButton);
    row->addSpacing(2);
    row->addWidget(m_listButton);
    row->addSpacing(8);
    row->addWidget(m_sortList);
    row->addWidget(m_sortButton);
    row->addStretch(1);
    row->addWidget(m_searchField);
    // No column is marked at first; setItemArray marks one once a saved choice exists.
    setSortColumnShown(-1);
}

QWidget* ItemsDataSource::itemContentView() const
{
    return m_itemContentView;
}

QAbstractButton* ItemsDataSource::sortButton() const
{
    return m_sortButton;
}

QWidget* ItemsDataSource::toolWindow() const
{
    return m_toolWindow;
}

void ItemsDataSource::installInto(BrowserController* browser)
{
    m_browser = browser;
    // A null browser only clears the link, and nothing is placed.
    if (!browser)
        return;
    // Asking for the window builds it, and reads the library, if needed, so the placeholders exist
    // before the views move into them.
    browser->window();
    BrowserController::changeView(browser->itemsViewPlaceholder(), m_itemContentView);
    BrowserController::changeView(browser->workspacePlaceholder(), m_workspace);
    BrowserController::changeView(browser->toolControlView(), m_toolStrip);
    // The order counts: first the views are placed, then the data source learns of this pane, then
    // the window takes it as its content pane, and last the Control menu is filled, which needs
    // m_browser and its menu.
    setDelegate(browser->dataSource());
    browser->setContentPane(this);
    updateControlMenu();
}

void ItemsDataSource::setPaneFactory(HostedPaneFactory factory)
{
    m_factory = std::move(factory);
    // The open buttons in the workspace views take their enabled state from the factory when they
    // are built, so a current selection rebuilds its view to pick up the new factory.
    if (m_grid->selectionModel()->hasSelection())
        selectionDidChange();
}

// ---- what the source list drives ----

void ItemsDataSource::setDelegate(BrowserDataSource* delegate)
{
    m_delegate = delegate;
    if (!delegate)
        return;
    // The source list hands each selected node's movies to this pane.
    delegate->setItemsDataSource(this);
    updateSubmenuInItemMenu();
    // Library-wide keyword and metadata rewrites: the shown texts change.
    delegate->hooks().updateMuliSeletionViewContents = [this] { updateMuliSeletionViewContents(); };
}

void ItemsDataSource::setItemPathArray(const QStringList& path)
{
    // The path bars of views built from now on use this node path; a view already shown keeps its
    // old bar.
    m_itemPathArray = path;
}

bool ItemsDataSource::isEditingMode() const
{
    // True while a project pane can play its movie, or while a list cell is being edited.
    return (m_project && m_project->canBePlay()) || m_table->isEditing();
}

void ItemsDataSource::stopEditing()
{
    // Ends editing by clearing the selection in both views.
    m_grid->setSelectionIndexes({}, false);
}

QWidget* ItemsDataSource::imageBrowserView() const
{
    // Returns whichever of the grid or the list is the visible page; the browser gives it the
    // keyboard when the window comes back.
    return m_thumbnailMode ? static_cast<QWidget*>(m_grid) : static_cast<QWidget*>(m_table);
}

void ItemsDataSource::focusImageBrowser()
{
    imageBrowserView()->setFocus();
}

void ItemsDataSource::setItemArray(const QList<ZTItem>& items)
{
    // The same node's movies again: nothing reloads, the selection stays. Another node
    // with the same movies (a playlist of a project's movies) shows its own views.
    const Value node = m_delegate ? m_delegate->selectedItem() : Value();
    // Example: the same node reselected with the same 12 records keeps its views, while a playlist
    // showing those 12 records is another node and reloads. An empty list never counts as the
    // same, so an emptied node always resets.
    bool same = items.size() == m_items.size() && !items.isEmpty() && node.sameObject(m_shownNode);
    m_shownNode = node;
    for (qsizetype i = 0; same && i < items.size(); ++i)
        same = items[i].itemDict().sameObject(m_items[i].itemDict());
    if (same) {
        // Only the accessory strip's visibility is applied again; the model, the sort order and
        // the selection stay as they are.
        toggleAccessaryView(m_accessoryCollapsed);
        return;
    }
    // A new node arrives in the order the user chose last (kept across runs); before any
    // choice, in name order (by the title shown) with no sorted column marked.
    QList<ZTItem> sorted = items;
    const UserDefaults& defaults = UserDefaults::standard();
    // A stored column outside 0..ColumnCount-1 counts as no choice.
    const int chosen = defaults.hasUserValue(SettingsKey::MQCONTENTSORTCOLUMN) ? int(defaults.integerForKey(SettingsKey::MQCONTENTSORTCOLUMN)) : -1;
    if (chosen >= 0 && chosen < ItemsModel::ColumnCount) {
        m_sortDescending = defaults.boolForKey(SettingsKey::MQCONTENTSORTDESCENDING);
        m_sortColumn = chosen;
        ContentTexts::sortItems(sorted, chosen, m_sortDescending);
        setSortColumnShown(chosen);
        // The combo's index equals the column, as filled in buildToolStrip.
        m_sortList->setCurrentIndex(chosen);
    } else {
        ContentTexts::sortItems(sorted, ItemsModel::Name, false);
        m_sortDescending = false;
        setSortColumnShown(-1);
        m_sortList->setCurrentIndex(ItemsModel::Name);
    }
    showItems(sorted);
}

void ItemsDataSource::showItems(const QList<ZTItem>& items)
{
    // m_items and the model always hold the same list in the same order, so a grid row is an index
    // into m_items.
    m_items = items;
    m_model->setItems(items);
    // Groups are worked out from m_items after the model holds the new items.
    applyGroups();
    const std::optional<NodeType> type = currentSelectedType();
    // Trailer nodes allow only one selected movie at a time, in both views.
    m_grid->setAllowsMultipleSelection(type != NodeType::Trailer);
    m_table->setSelectionMode(type == NodeType::Trailer ? QAbstractItemView::SingleSelection
                                                        : QAbstractItemView::ExtendedSelection);
    const bool any = !items.isEmpty();
    m_slider->setVisible(any);
    m_zoomSmall->setVisible(any);
    m_zoomLarge->setVisible(any);
    // Clearing from code does not emit textEdited, so no delayed search starts.
    m_searchField->clear();
    hideToolWindow();
    // The first movie is selected; when row 0 was selected already the selection model
    // reports nothing, yet row 0 is another movie now.
    m_selectionHandled = false;
    m_grid->setSelectionIndexes(any ? QVector<int>{0} : QVector<int>{}, false);
    if (!m_selectionHandled)
        selectionDidChange();
    if (any)
        m_grid->scrollIndexToVisible(0);
    updateCountField();
    // With an empty list the strip stays hidden even when it is not collapsed.
    toggleAccessaryView(m_accessoryCollapsed);
    refreshActions();
}

void ItemsDataSource::applyGroups()
{
    // Folders: runs of two or more adjacent movies from the same node form a group.
    QVector<ImageBrowserGroup> groups;
    // Other node types get no groups, which clears any left over from a folder. Example with item
    // PIDs A A B C C C: the groups are {0, 2, "2"} and {3, 3, "3"}, and the lone B forms none. The
    // loop runs one past the end so that the last run is closed.
    if (currentSelectedType() == NodeType::Folder) {
        int start = 0;
        for (int i = 1; i <= m_items.size(); ++i) {
            if (i < m_items.size() && m_items[i].itemPID() == m_items[start].itemPID())
                continue;
            if (i - start > 1)
                groups.push_back({start, i - start, QString::number(i - start)});
            start = i;
        }
    }
    m_grid->setGroups(groups);
}

std::optional<NodeType> ItemsDataSource::currentSelectedType() const
{
    // Without a delegate there is no node type, and every branch that tests the type then does
    // nothing.
    return m_delegate ? m_delegate->currentSelectedType() : std::nullopt;
}

QString ItemsDataSource::currentSelectedItemPath() const
{
    return m_delegate ? m_delegate->currentSelectedItemPath() : QString();
}

QList<ZTItem> ItemsDataSource::selectedItems() const
{
    QList<ZTItem> out;
    // Rows past m_items are skipped, so a stale selection index cannot read out of range.
    for (int row : m_grid->selectionIndexes())
        if (row < m_items.size())
            out << m_items[row];
    return out;
}

// ---- view modes and zoom ----

void ItemsDataSource::showAsGridAction()
{
    m_thumbnailMode = true;
    m_itemContentView->setCurrentWidget(m_gridView);
    setViewModeImages(m_gridButton, "26x15_grid_p", "26x15_grid_n");
    setViewModeImages(m_listButton, "26x15_list_n", "26x15_list_p");
    // Stored as 0; the constructor reads any value other than 1 as the grid.
    UserDefaults::standard().setInteger(SettingsKey::LASTSAVEDVIEWMODE, 0);
    // The selection is kept as it is; only its last row is scrolled into view before the grid
    // takes the keyboard.
    const QVector<int> sel = m_grid->selectionIndexes();
    if (!sel.isEmpty())
        m_grid->scrollIndexToVisible(sel.last());
    m_grid->setFocus();
}

void ItemsDataSource::showAsListAction()
{
    m_thumbnailMode = false;
    m_itemContentView->setCurrentWidget(m_table);
    setViewModeImages(m_gridButton, "26x15_grid_n", "26x15_grid_p");
    setViewModeImages(m_listButton, "26x15_list_p", "26x15_list_n");
    UserDefaults::standard().setInteger(SettingsKey::LASTSAVEDVIEWMODE, 1);
    // The list shares the grid's selection, so only scrolling to its last row is needed.
    const QVector<int> sel = m_grid->selectionIndexes();
    if (!sel.isEmpty())
        m_table->scrollTo(m_model->index(sel.last(), 0));
    m_table->setFocus();
}

void ItemsDataSource::zoomAction(double zoom)
{
    m_grid->setZoomValue(zoom);
    UserDefaults::standard().setDouble(SettingsKey::LASTSAVEDTHUMBVALUE, zoom);
}

float ItemsDataSource::zoomValue() const
{
    // The value the browser saves under LASTSAVEDTHUMBVALUE comes from the slider, not from the
    // grid.
    return m_slider->floatValue();
}

void ItemsDataSource::toggleAccessaryView(bool collapsed)
{
    m_accessoryCollapsed = collapsed;
    // With no items the strip stays hidden whatever is asked.
    m_accessoryBar->setVisible(!collapsed && !m_items.isEmpty());
}

void ItemsDataSource::arrangeToolViewFrame(const QRect& frame, bool inCenter)
{
    // There is nothing to arrange until a pane has handed over a play control in hostPane.
    if (!m_playControlHost)
        return;
    QWidget* host = m_playControlHost;
    const int width = host->sizeHint().width();
    // The control hides when its preferred width does not fit inside the frame; a frame of zero or
    // negative width keeps it shown.
    host->setVisible(width < frame.width() || frame.width() <= 0);
    if (QWidget* parent = host->parentWidget()) {
        // Example: a 300-wide control in a 400-wide parent sits at x 50 when centred, and at 0
        // otherwise. A parent narrower than the control clamps x to 0, and the vertical position
        // is left as it is.
        const int x = inCenter ? (parent->width() - width) / 2 : 0;
        host->move(std::max(0, x), host->y());
    }
}

// ---- sorting ----

void ItemsDataSource::setSortColumnShown(int column)
{
    // -1 clears the header's sort mark; any other column is marked with the current direction, so
    // m_sortDescending must be set before the call.
    if (column < 0)
        m_table->proHeader()->clearHighlightedColumn();
    else
        m_table->proHeader()->setHighlightedColumn(column, m_sortDescending);
    const QString image = m_sortDescending ? QStringLiteral("sortDown") : QStringLiteral("sortUp");
    m_sortButton->setIcon(QIcon(namedPicture(image, 16)));
    m_sortButton->setToolTip(ZTLocalizedString(m_sortDescending ? "SortDescending" : "SortAscending"));
    // The button keeps its object name, and its "sortImage" property holds the name of the image
    // it shows.
    m_sortButton->setObjectName(QStringLiteral("sortButton"));
    m_sortButton->setProperty("sortImage", image);
}

void ItemsDataSource::sortBy(int column)
{
    // Out-of-range columns are ignored, so a combo index of -1 does nothing.
    if (column < 0 || column >= ItemsModel::ColumnCount)
        return;
    m_sortColumn = column;
    m_sortList->setCurrentIndex(column);
    UserDefaults& defaults = UserDefaults::standard();
    // The column and direction are stored, so the next node handed to setItemArray opens in this
    // order.
    defaults.setInteger(SettingsKey::MQCONTENTSORTCOLUMN, column);
    defaults.setBool(SettingsKey::MQCONTENTSORTDESCENDING, m_sortDescending);
    QList<ZTItem> sorted = m_items;
    ContentTexts::sortItems(sorted, column, m_sortDescending);
    setSortColumnShown(column);
    // showItems resets the selection to the first row of the new order, and through
    // selectionDidChange it closes any open pane.
    showItems(sorted);
}

void ItemsDataSource::sortListChosen(int column)
{
    if (column < 0 || column >= ItemsModel::ColumnCount)
        return;
    m_sortDescending = !m_sortDescending;  // a choice from the list also reverses
    sortBy(column);
}

void ItemsDataSource::sortButtonAction()
{
    // Flips the direction, then sorts again by the column the combo shows.
    m_sortDescending = !m_sortDescending;
    performSortingActionWithColumn(m_sortList->currentIndex());
}

void ItemsDataSource::headerClicked(int column)
{
    // Clicking the marked column again flips the direction; a new column keeps the current
    // direction.
    if (column == m_table->proHeader()->highlightedColumn())
        m_sortDescending = !m_sortDescending;
    sortBy(column);
}

void ItemsDataSource::performSortingActionWithColumn(int column)
{
    // Goes to sortBy with the direction as it stands.
    sortBy(column);
}

// ---- search ----

void ItemsDataSource::searchAction()
{
    const QString text = m_searchField->text();
    // An emptied field drops the matches, closes the result window and selects the first movie
    // again.
    if (text.isEmpty()) {
        m_searchRows.clear();
        hideToolWindow();
        if (!m_items.isEmpty())
            m_grid->setSelectionIndexes({0}, false);
        return;
    }
    // A literal piece of the title, any case.
    m_searchRows.clear();
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].itemName().contains(text, Qt::CaseInsensitive))
            m_searchRows << i;
    showToolWindow();
    // The result window lists the matches in row order, so entry r maps back to row
    // m_searchRows[r].
    m_searchTable->clear();
    for (int row : m_searchRows)
        m_searchTable->addItem(m_items[row].itemName());
    // The count shows how many rows matched, zero included.
    m_searchCountField->setText(ZTLocalizedString("SubtitleFoundCount").arg(m_searchRows.size()));
    if (!m_searchRows.isEmpty()) {
        m_grid->setSelectionIndexes(QVector<int>(m_searchRows.begin(), m_searchRows.end()), false);
        m_grid->scrollIndexToVisible(m_searchRows.last());
        if (!m_thumbnailMode)
            m_table->scrollTo(m_model->index(m_searchRows.last(), 0));
    }
}

void ItemsDataSource::showToolWindow()
{
    // Created on demand and reused until hideToolWindow deletes it.
    if (!m_toolWindow) {
        QWidget* host = m_searchField->window();
        m_toolWindow = new QFrame(host);
        m_toolWindow->setObjectName(QStringLiteral("searchToolWindow"));
        m_toolWindow->setFrameShape(QFrame::StyledPanel);
        m_toolWindow->setAutoFillBackground(true);
        QPalette pal = m_toolWindow->palette();
        pal.setColor(QPalette::Window, Colors::white(0.1, 0.95));
        pal.setColor(QPalette::WindowText, Qt::white);
        m_toolWindow->setPalette(pal);
        auto* col = new QVBoxLayout(m_toolWindow);
        col->setContentsMargins(6, 6, 6, 6);
        m_searchTable = new QListWidget;
        m_searchTable->setObjectName(QStringLiteral("searchTableView"));
        m_searchCountField = ZTPlainLabel(QString(), nullptr);
        m_searchCountField->setObjectName(QStringLiteral("searchCountField"));
        col->addWidget(m_searchTable);
        col->addWidget(m_searchCountField);
        // Choosing a result selects just that movie. r is -1 when the list is cleared, and such
        // values are ignored.
        connect(m_searchTable, &QListWidget::currentRowChanged, this, [this](int r) {
            if (r < 0 || r >= m_searchRows.size())
                return;
            m_grid->setSelectionIndexes({m_searchRows[r]}, false);
            m_grid->scrollIndexToVisible(m_searchRows[r]);
        });
        // Placed under the search field inside the window (a child, not a top-level
        // window, so window managers cannot put it elsewhere).
        const QPoint anchor = m_searchField->mapTo(host, QPoint(m_searchField->width(), m_searchField->height()));
        m_toolWindow->resize(240, 220);
        // The box's right edge lines up with the search field's: with the field's bottom-right
        // corner at (500, 30), the box sits at (260, 34). It never moves past the window's left
        // edge.
        m_toolWindow->move(std::max(0, anchor.x() - 240), anchor.y() + 4);
    }
    m_toolWindow->show();
    m_toolWindow->raise();
}

void ItemsDataSource::hideToolWindow()
{
    if (!m_toolWindow)
        return;
    // The field is cleared together with the window, so closing the results from code also ends
    // the search text.
    m_searchField->clear();
    QFrame* w = m_toolWindow;
    // The members are reset before the deferred delete, so a second call, or a selection change
    // meanwhile, finds no window; the next search builds a new one.
    m_toolWindow = nullptr;
    m_searchTable = nullptr;
    m_searchCountField = nullptr;
    w->hide();
    w->deleteLater();
}

// ---- selection → workspace ----

void ItemsDataSource::updateCountField()
{
    // Example: 3 of 40 selected gives countText(3, 40), while a playlist node always reports
    // countText(40, 40).
    const int total = int(m_items.size());
    const std::optional<NodeType> type = currentSelectedType();
    const int n = int(m_grid->selectionIndexes().size());
    m_countField->setText(type == NodeType::Playlist ? ContentTexts::countText(total, total)
                                                     : ContentTexts::countText(n, total));
}

void ItemsDataSource::selectionDidChange()
{
    // Selecting the matches is itself a selection change, and while search text is shown it must
    // not close the result window.
    if (m_searchField->text().isEmpty())
        hideToolWindow();
    const QList<ZTItem> selected = selectedItems();
    const int n = int(selected.size());
    const std::optional<NodeType> type = currentSelectedType();
    m_multipleText.clear();
    // Advancing the generation makes any totals still being counted for an earlier selection be
    // dropped when they arrive.
    ++m_totalsGeneration;
    // Every selection change ends the open panes, each saving first, so a pane never outlives the
    // selection it was opened for.
    resetAllPanes();
    updateCountField();
    refreshActions();
    // With nothing selected, the workspace is emptied.
    if (n == 0) {
        clearWorkspace();
        return;
    }
    const ZTItem& item = selected.first();
    // One movie: a folder always shows the movie view; a project or smart folder shows it only if
    // the movie file exists; a book ignores the file; a playlist or trailer needs the file; any
    // other case with a known type shows the cannot-be-found view. Without a node type the
    // workspace is not changed.
    if (n == 1) {
        const bool movieExists = QFileInfo::exists(item.moviePath());
        // A missing poster alone is no missing movie: the movie view shows the fallback.
        if (type == NodeType::Folder || (movieExists && (type == NodeType::Project || type == NodeType::SmartFolder)))
            changeWorkspace(makeMovieView(item));
        else if (type == NodeType::Book)
            changeWorkspace(makeBookView());
        else if (movieExists && type == NodeType::Playlist)
            changeWorkspace(makePlaylistView());
        else if (movieExists && type == NodeType::Trailer)
            changeWorkspace(makeTrailerView(item));
        else if (type)
            changeWorkspace(makeMissingMovieView(item));
        return;
    }
    // Several movies: a book or a playlist shows the same view as for one movie, a trailer shows
    // the first selected movie, and an unknown type changes nothing.
    switch (type.value_or(NodeType(-1))) {
    case NodeType::Project: case NodeType::Folder: case NodeType::SmartFolder: changeWorkspace(makeMultipleSelectionView(selected)); break;
    case NodeType::Playlist: changeWorkspace(makePlaylistView()); break;
    case NodeType::Trailer: changeWorkspace(makeTrailerView(item)); break;
    case NodeType::Book: changeWorkspace(makeBookView()); break;
    default: break;
    }
}

// The grid re-checks the files of the movies it shows (a file relinked, a disk mounted
// again, a file deleted) and reports each row whose answer changed. The one selected
// movie's info or "cannot be found" view follows that answer at once, instead of waiting
// for the movie to be selected again. Open panes (project, playlist, trailer, book) are
// left as they are: they hold their own state and handle a missing file themselves.
void ItemsDataSource::movieFilesChanged(int firstRow, int lastRow)
{
    const QList<int> rows = m_grid->selectionIndexes();
    // Acts only when exactly one movie is selected, its row lies in the reported range, and that
    // row is still within m_items.
    if (rows.size() != 1 || rows.first() < firstRow || rows.first() > lastRow || rows.first() >= m_items.size())
        return;
    const std::optional<NodeType> type = currentSelectedType();
    if (type != NodeType::Project && type != NodeType::SmartFolder)
        return;  // a folder's movie shows its info either way
    // The shown view is identified by its object name, as set by the make functions below.
    const QString shown = m_currentView ? m_currentView->objectName() : QString();
    const ZTItem& item = m_items[rows.first()];
    // The model's answer, the one it just reported: the file is not looked at again.
    const bool movieExists = m_model->movieIsHere(rows.first());
    // Only the two single-movie views are switched; any other view, such as an open pane, is left
    // alone.
    if (movieExists && shown == QLatin1String("movieErrorView"))
        changeWorkspace(makeMovieView(item));
    else if (!movieExists && shown == QLatin1String("playView"))
        changeWorkspace(makeMissingMovieView(item));
}

void ItemsDataSource::changeWorkspace(QWidget* view)
{
    // A null view leaves the workspace as it is.
    if (!view)
        return;
    // The old view leaves the layout and hides at once but is deleted only later, which lets a
    // view whose own button started this change finish handling that click.
    if (m_currentView) {
        m_workspaceLayout->removeWidget(m_currentView);
        m_currentView->hide();
        m_currentView->deleteLater();
    }
    m_currentView = view;
    m_workspaceLayout->addWidget(view);
    view->show();
    m_workspace->update();
}

void ItemsDataSource::clearWorkspace()
{
    if (!m_currentView)
        return;
    // m_currentView is cleared, so the next changeWorkspace does not touch the old view again.
    m_workspaceLayout->removeWidget(m_currentView);
    m_currentView->hide();
    m_currentView->deleteLater();
    m_currentView = nullptr;
}

QWidget* ItemsDataSource::currentWorkspaceView() const
{
    return m_currentView;
}

QString ItemsDataSource::multipleSelectionText() const
{
    // Empty until the worker's totals for the current multi-selection arrive, and cleared on every
    // selection change.
    return m_multipleText;
}

QWidget* ItemsDataSource::makePathBar(bool withName)
{
    // The node path, with the movie's name added only when asked for and when exactly one movie is
    // selected.
    QStringList path = m_itemPathArray;
    const QList<ZTItem> sel = selectedItems();
    if (withName && sel.size() == 1)
        path << sel.first().itemName();
    auto* bar = new ZTPathNavView;
    bar->setObjectName(QStringLiteral("pathControl"));
    // The bar is exactly as tall as its home picture.
    bar->setFixedHeight(int(ZTPathNavView::homeImage().height()));
    bar->setPathArray(path);
    return bar;
}

QWidget* ItemsDataSource::makeMovieView(const ZTItem& item)
{
    QWidget* view = darkPanel(QStringLiteral("playView"));
    auto* col = new QVBoxLayout(view);
    col->addWidget(makePathBar(true));
    auto* poster = new PosterView;
    poster->setObjectName(QStringLiteral("playImageView"));
    // The poster path is handed over even when the file is missing; PosterView then paints the
    // fallback.
    poster->setImagePath(item.thumbPath());
    poster->setMinimumHeight(120);
    col->addWidget(poster, 1);

    // The summary comes as left and right blocks of label-value pairs, and each line of a block
    // becomes one row.
    const ContentTexts::Summary summary = ContentTexts::movieSummary(item.itemDict(), ContentTexts::subtitleText(item));
    QLabel* stars = whiteLabel(summary.stars, 12, true);
    stars->setObjectName(QStringLiteral("playRatingAndOtherField"));
    col->addWidget(stars);
    auto block = [](const QList<QList<QPair<QString, QString>>>& lines, const QString& name, Qt::Alignment align) {
        auto* w = new QWidget;
        w->setObjectName(name);
        auto* g = new QVBoxLayout(w);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(1);
        for (const auto& line : lines) {
            auto* row = new QHBoxLayout;
            // Right-aligned blocks get their stretch before the pairs, left-aligned ones after
            // them.
            if (align & Qt::AlignRight)
                row->addStretch(1);
            for (const auto& pair : line) {
                QLabel* label = whiteLabel(pair.first, 9, true);
                QPalette pal = label->palette();
                pal.setColor(QPalette::WindowText, Colors::white(0.6));
                label->setPalette(pal);
                QLabel* value = whiteLabel(pair.second, 10, false);
                value->setObjectName(QStringLiteral("value"));
                row->addWidget(label);
                row->addWidget(value);
                row->addSpacing(8);
            }
            if (align & Qt::AlignLeft)
                row->addStretch(1);
            g->addLayout(row);
        }
        return w;
    };
    auto* blocks = new QHBoxLayout;
    blocks->addWidget(block(summary.left, QStringLiteral("playSummaryField"), Qt::AlignLeft), 1);
    blocks->addWidget(block(summary.right, QStringLiteral("playOtherSummaryField"), Qt::AlignRight), 1);
    col->addLayout(blocks);
    auto* open = new QPushButton(ZTLocalizedString("OpenProject"));
    open->setObjectName(QStringLiteral("openProjectButton"));
    // Enabled only while a project factory is set; setPaneFactory rebuilds the view when the
    // factory changes.
    open->setEnabled(bool(m_factory.project));
    connect(open, &QPushButton::clicked, this, &ItemsDataSource::clickToPlayAction);
    col->addWidget(open, 0, Qt::AlignHCenter);
    return view;
}

namespace {
// The buttons that open a node's pane: the program's own flat button, drawn alone.
ZTMButton* paneButton(const QString& name, const QString& title)
{
    auto* b = new ZTMButton;
    b->setObjectName(name);
    b->setPosition(3, false);
    b->setButtonTitle(title, true);
    return b;
}
}  // namespace

QWidget* ItemsDataSource::makePlaylistView()
{
    QWidget* view = darkPanel(QStringLiteral("playlistView"));
    auto* col = new QVBoxLayout(view);
    col->addWidget(makePathBar(false));
    // The movies whose poster and movie file are there: the slideshow shows their
    // posters, the entry list offers them for playback.
    QList<ZTItem> whole;
    QStringList posters;
    // A movie takes part only when both its poster and its movie file are on disk, so a missing
    // movie is neither shown in the slideshow nor offered for playback.
    for (const ZTItem& item : m_items)
        if (QFileInfo::exists(item.thumbPath()) && QFileInfo::exists(item.moviePath())) {
            whole << item;
            posters << item.thumbPath();
        }
    auto* slides = new ZTTransitionImageView;
    slides->setObjectName(QStringLiteral("playlistImageView"));
    slides->setMinimumSize(160, 120);
    slides->setImageArray(posters);
    col->addWidget(slides, 1);
    // The node's movies, each ticked when it takes part in playback; the totals of the
    // ticked ones under them (ItemsPlaylist.cpp).
    col->addWidget(m_dragDrop->makePlaylistCollection(whole), 1);
    auto* totals = new QHBoxLayout;
    for (const char* name : {"playlistFilesField", "playlistFilesMsgField", "playlistTimeField", "playlistSizeField"}) {
        // Only the file count is bold. All four fields start empty, and showPlaylistTotals fills
        // them.
        QLabel* field = whiteLabel(QString(), 11, name == std::string_view("playlistFilesField"));
        field->setObjectName(QString::fromLatin1(name));
        totals->addWidget(field);
    }
    totals->addStretch(1);
    col->addLayout(totals);
    // An untitled button; clicking it opens the playlist pane through clickToPlaylistAction.
    ZTMButton* play = paneButton(QStringLiteral("playlistPlayButton"), QString());
    connect(play, &QAbstractButton::clicked, this, &ItemsDataSource::clickToPlaylistAction);
    col->addWidget(play, 0, Qt::AlignHCenter);
    showPlaylistTotals(view);
    return view;
}

QWidget* ItemsDataSource::makeTrailerView(const ZTItem& item)
{
    QWidget* view = darkPanel(QStringLiteral("movieTrailerView"));
    auto* col = new QVBoxLayout(view);
    col->addWidget(makePathBar(true));
    QLabel* title = whiteLabel(item.itemName(), 22, true);
    title->setObjectName(QStringLiteral("movieTrailerTitle"));
    col->addWidget(title);
    auto* facts = new QHBoxLayout;
    QLabel* time = whiteLabel(item.durationAsString(), 11, false);
    time->setObjectName(QStringLiteral("movieTrailerTimeField"));
    QLabel* res = whiteLabel(item.movieSizeAsString(), 11, false);
    res->setObjectName(QStringLiteral("movieTrailerResolutionField"));
    facts->addWidget(time);
    facts->addWidget(res);
    // The HD mark is added only for items that report HD.
    if (item.isHD()) {
        QLabel* hd = whiteLabel(QStringLiteral("HD"), 11, true);
        hd->setObjectName(QStringLiteral("movieTrailerHDImageView"));
        facts->addWidget(hd);
    }
    facts->addStretch(1);
    col->addLayout(facts);
    auto* poster = new PosterView;
    poster->setObjectName(QStringLiteral("movieTrailerImageView"));
    QString picture;
    // Without both the poster and the movie on disk, the view gets an empty path and so shows the
    // fallback.
    if (QFileInfo::exists(item.thumbPath()) && QFileInfo::exists(item.moviePath())) {
        const QString trailer = item.trailerPath();
        // A trailer path whose folder does not exist yet is created, and the movie's own poster is
        // used. Otherwise an existing trailer poster takes the poster's place.
        if (!trailer.isEmpty() && !QFileInfo::exists(trailer))
            QDir().mkpath(trailer);
        else if (QFileInfo::exists(item.trailerPosterPath()))
            picture = item.trailerPosterPath();
        // The trailer's own poster is shown as it is; the movie's poster is framed.
        poster->setDrawBorder(picture.isEmpty());
        poster->setImagePath(picture.isEmpty() ? item.thumbPath() : picture);
        // A trailer poster already known to be unreadable is swapped for the framed movie poster.
        if (!picture.isEmpty() && poster->isFallback()) {
            poster->setDrawBorder(true);
            poster->setImagePath(item.thumbPath());
        }
    } else {
        poster->setImagePath(QString());
    }
    col->addWidget(poster, 1);
    ZTMButton* edit = paneButton(QStringLiteral("movieTrailerPlayButton"), ZTLocalizedString("EditTrailer"));
    edit->setEnabled(bool(m_factory.trailer));
    connect(edit, &QAbstractButton::clicked, this, &ItemsDataSource::clickToMovieTrailerAction);
    col->addWidget(edit, 0, Qt::AlignHCenter);
    return view;
}

QWidget* ItemsDataSource::makeBookView()
{
    QWidget* view = darkPanel(QStringLiteral("movieBookView"));
    auto* col = new QVBoxLayout(view);
    col->addWidget(makePathBar(false));
    // The folder of the selected book node. With none, the default picture, no title and 0 pages
    // are shown.
    const QString folder = currentSelectedItemPath();
    // Read afresh every time: the book pane rewrites these files on each save.
    auto* cover = new QLabel;
    cover->setObjectName(QStringLiteral("movieBookImageView"));
    cover->setAlignment(Qt::AlignCenter);
    // The cover is read at up to 400 pixels; without a readable book.jpg, the default picture is
    // shown at 200.
    QPixmap pic = folder.isEmpty() ? QPixmap() : loadPicture(QDir(folder).filePath(QStringLiteral("book.jpg")), 400);
    if (pic.isNull())
        pic = namedPicture(QStringLiteral("default_book"), 200);
    cover->setPixmap(pic);
    col->addWidget(cover, 1);
    QString title;
    int pages = 0;
    if (!folder.isEmpty()) {
        const Plist::ReadResult meta = Plist::readFile(QDir(folder).filePath(QStringLiteral("metadata.plist")));
        // A title is taken only from a file that reads without error and holds the title as a
        // string; anything else leaves it empty.
        if (meta.error.isEmpty() && meta.value.value(QStringLiteral("title")).isString())
            title = meta.value.value(QStringLiteral("title")).toString();
        const Plist::ReadResult book = Plist::readFile(QDir(folder).filePath(QStringLiteral("book.plist")));
        // Pages are counted as the entries of the Book array.
        if (book.error.isEmpty() && book.value.value(QStringLiteral("Book")).isArray())
            pages = int(book.value.value(QStringLiteral("Book")).size());
    }
    if (title.isEmpty())
        title = ZTLocalizedString("NoBookTitle");
    // Example: 3 pages uses the BookPages key, while 1 and 0 both use BookPage.
    const QString pageText = QStringLiteral("%1 %2").arg(QString::number(pages), ZTLocalizedString(pages > 1 ? "BookPages" : "BookPage"));
    QLabel* text = whiteLabel(QStringLiteral("%1, %2").arg(title, pageText), 21, false);
    QFont f = text->font();
    f.setFamily(QStringLiteral("Futura"));
    f.setItalic(true);
    text->setFont(f);
    text->setObjectName(QStringLiteral("movieBookTextField"));
    col->addWidget(text);
    ZTMButton* edit = paneButton(QStringLiteral("movieBookEditButton"), ZTLocalizedString("EditMovieBook"));
    // A book pane needs both a factory and at least one movie in the node.
    edit->setEnabled(bool(m_factory.book) && !m_items.isEmpty());
    connect(edit, &QAbstractButton::clicked, this, &ItemsDataSource::clickToMovieBookAction);
    col->addWidget(edit, 0, Qt::AlignHCenter);
    return view;
}

QWidget* ItemsDataSource::makeMultipleSelectionView(const QList<ZTItem>& selected)
{
    QWidget* view = darkPanel(QStringLiteral("multipleSelectionView"));
    auto* col = new QVBoxLayout(view);
    col->addWidget(makePathBar(false));
    QLabel* info = whiteLabel(QString(), 10, true);
    info->setObjectName(QStringLiteral("multipleSelectionInfoTextField"));
    col->addWidget(info);
    // The encoding list: one row per selected movie, for the language and encoding of
    // the subtitle file beside it. Each row reads its movie's folder, so a selection of
    // thousands lists the first few hundred rather than freezing the window.
    auto* encodings = new ZTProCollectionView(view);
    encodings->setObjectName(QStringLiteral("encodingCollectionView"));
    constexpr int kEncodingListRows = 300;
    // Example: 1,000 selected movies list rows for the first 300 only, while the totals below
    // still count all 1,000.
    for (int i = 0; i < std::min<int>(int(selected.size()), kEncodingListRows); ++i)
        encodings->addItem(new ZTCollectionViewItem(selected[i]));
    // Beside it the keyword list, one shown at a time.
    col->addWidget(makeMultipleSelectionCollections(selected, m_delegate, encodings, makeMultipleSelectionPopups()), 1);
    m_dragDrop->acceptKeywordDrops(view);  // keywords dropped between the keyword rows
    // The totals count only movies whose files exist: thousands of file checks, done on
    // a worker with path strings; a newer selection makes this answer stale.
    struct Entry {
        QString movie, poster;
        double seconds;
        double bytes;
    };
    // Paths and numbers are copied into plain structs before the worker starts, so it never
    // touches a ZTItem or any widget.
    auto entries = std::make_shared<std::vector<Entry>>();
    entries->reserve(size_t(selected.size()));
    for (const ZTItem& it : selected)
        entries->push_back({it.moviePath(), it.thumbPath(), double(it.duration()), it.size().toDouble()});
    // The generation and the QPointers travel with the job. When the answer comes back, a
    // destroyed pane, a deleted label or a newer selection means it is dropped.
    const quint64 generation = m_totalsGeneration;
    const int n = int(selected.size());
    QPointer<ItemsDataSource> self(this);
    QPointer<QLabel> field(info);
    QThreadPool::globalInstance()->start([entries, generation, n, self, field] {
        double seconds = 0, bytes = 0;
        for (const Entry& e : *entries)
            if (QFileInfo::exists(e.movie) && QFileInfo::exists(e.poster)) {
                seconds += e.seconds;
                bytes += e.bytes;
            }
        // The result is posted back as a queued call, so the text and the signal are handled on
        // the pane's own thread.
        QMetaObject::invokeMethod(
            self, [self, field, generation, n, seconds, bytes] {
                if (!self || generation != self->m_totalsGeneration)
                    return;
                self->m_multipleText = ZTLocalizedString("ItemWithTimeMsg")
                                           .arg(QString::number(n), ZTConvertSecsToTimeString(float(seconds)),
                                                ZTFormattedFileSizeWithBytes(bytes));
                if (field)
                    field->setText(self->m_multipleText);
                // Emitted only for the current selection, after m_multipleText is set.
                emit self->multipleSelectionTotalsReady();
            },
            Qt::QueuedConnection);
    });
    return view;
}

QWidget* ItemsDataSource::makeMissingMovieView(const ZTItem& item)
{
    QWidget* view = darkPanel(QStringLiteral("movieErrorView"));
    auto* col = new QVBoxLayout(view);
    col->addStretch(1);
    QLabel* msg = whiteLabel(ZTLocalizedString("FileNotFound"), 14, true);
    msg->setObjectName(QStringLiteral("movieErrorMsgField"));
    // Only the movie file's name is shown, not its whole path.
    QLabel* detail = whiteLabel(ZTLocalizedString("MovieNotFoundErr").arg(QFileInfo(item.moviePath()).fileName()), 11, false);
    detail->setObjectName(QStringLiteral("movieErrorDetailField"));
    detail->setWordWrap(true);
    // Centred by the label itself: a wrapping label placed with an alignment gets its
    // one-line height and loses the rest of its text.
    detail->setAlignment(Qt::AlignHCenter);
    col->addWidget(msg, 0, Qt::AlignHCenter);
    col->addWidget(detail);
    col->addWidget(makeMissingMovieButtons(), 0, Qt::AlignHCenter);
    col->addStretch(1);
    return view;
}

QWidget* ItemsDataSource::makeEncodingErrorView(const ZTItem& item)
{
    // clickToPlayAction shows this view when the project pane cannot play the movie; it gives the
    // old encoding name and offers another choice.
    QWidget* view = darkPanel(QStringLiteral("encodingErrorView"));
    auto* col = new QVBoxLayout(view);
    col->addStretch(1);
    QLabel* msg = whiteLabel(ZTLocalizedString("SubtitleOpenErr").arg(item.itemName()), 12, true);
    msg->setObjectName(QStringLiteral("errorTextField"));
    msg->setWordWrap(true);
    col->addWidget(msg);
    auto* row = new QHBoxLayout;
    row->addWidget(whiteLabel(ZTLocalizedString("OldEncodingMsg"), 10, true));
    QLabel* old = whiteLabel(item.currentEncodingName(), 10, true);
    old->setObjectName(QStringLiteral("oldEncodingField"));
    row->addWidget(old);
    row->addStretch(1);
    col->addLayout(row);
    col->addWidget(makeEncodingChoice(item));
    col->addStretch(1);
    return view;
}

// ---- hosted panes ----

HostedPane* ItemsDataSource::openPane() const
{
    // Returns the first open pane in this order: project, playlist, trailer, book.
    if (m_project)
        return m_project.get();
    if (m_playlist)
        return m_playlist.get();
    if (m_trailer)
        return m_trailer.get();
    return m_book.get();
}

void ItemsDataSource::hostPane(HostedPane* pane, QWidget* playControl)
{
    QWidget* view = pane->view();
    // The pane's view moves into the workspace, becomes the current view and takes the keyboard.
    if (view) {
        view->setParent(m_workspace);
        changeWorkspace(view);
        view->setFocus();
    }
    // A play control is added only when the window is known. The strip is placed back into the
    // tool control view first, and the control is then appended to its row; arrangeToolViewFrame
    // positions it from here on.
    if (playControl && m_browser) {
        m_playControlHost = playControl;
        BrowserController::changeView(m_browser->toolControlView(), m_toolStrip);
        if (QLayout* l = m_toolStrip->layout())
            l->addWidget(playControl);
    }
    // The window is told to lay out its tool view again, and the Control menu's enabled states
    // follow the new pane.
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateControlView);
    refreshActions();
}

void ItemsDataSource::resetAllPanes()
{
    // Every kind is closed; each call does nothing when that pane is not open.
    resetProjectView();
    resetPlaylistView();
    resetMovieTrailerView();
    resetMovieBookView();
}

namespace {
// Stores the pane's state, takes its view out of the workspace and ends it.
template <typename P>
void closePane(std::unique_ptr<P>& pane, QPointer<QWidget>& current, QPointer<QWidget>& playControl)
{
    if (!pane)
        return;
    // The pane stores its state before it goes.
    pane->save();
    // When the pane's view is the current one, the pointer is cleared, so that changeWorkspace and
    // clearWorkspace do not hide or delete it afterwards.
    if (QWidget* v = pane->view(); v && current == v)
        current = nullptr;
    if (playControl) {
        playControl->hide();
        // The play control leaves the tool strip by losing its parent, and the pointer is cleared
        // so arrangeToolViewFrame stops moving it.
        playControl->setParent(nullptr);
        playControl = nullptr;
    }
    pane.reset();
}
}

void ItemsDataSource::resetProjectView() { closePane(m_project, m_currentView, m_playControlHost); }
void ItemsDataSource::resetPlaylistView() { closePane(m_playlist, m_currentView, m_playControlHost); }
void ItemsDataSource::resetMovieTrailerView() { closePane(m_trailer, m_currentView, m_playControlHost); }

void ItemsDataSource::resetMovieBookView()
{
    if (!m_book)
        return;
    closePane(m_book, m_currentView, m_playControlHost);
    // Only a book pane that was actually open is announced as quit.
    NotificationCenter::defaultCenter().postNotification(ZTNotification::MovieBrowserQuit);
}

void ItemsDataSource::clickToPlayAction()
{
    hideToolWindow();
    if (m_delegate)
        m_delegate->endEditingField();
    const QList<ZTItem> sel = selectedItems();
    if (sel.isEmpty() || !m_factory.project)
        return;
    const ZTItem item = sel.first();  // captured now, not read again later
    // When the movie has gone missing, the cannot-be-found view appears after 300 ms instead of a
    // pane.
    if (!QFileInfo::exists(item.moviePath())) {
        QTimer::singleShot(300, this, [this, item] { changeWorkspace(makeMissingMovieView(item)); });
        return;
    }
    // Ends any open pane before a new project opens.
    if (m_project)
        resetAllPanes();
    std::unique_ptr<ProjectPane> pane = m_factory.project();
    if (!pane)
        return;
    pane->setMovieItem(item);
    // A pane that cannot play the movie is dropped at once, and the encoding error view is shown
    // instead.
    if (!pane->canBePlay()) {
        pane.reset();
        changeWorkspace(makeEncodingErrorView(item));
        return;
    }
    m_project = std::move(pane);
    // Playback starts only after the pane and its play control are in place.
    hostPane(m_project.get(), m_project->playControlView());
    m_project->playAction();
}

void ItemsDataSource::clickToPlaylistAction()
{
    if (m_delegate)
        m_delegate->endEditingField();
    // The slideshow stops before the player takes its place.
    if (m_currentView)
        if (auto* slides = m_currentView->findChild<ZTTransitionImageView*>(QStringLiteral("playlistImageView")))
            slides->removeAllObjects();
    if (!m_factory.playlist || m_items.isEmpty())
        return;
    if (m_playlist)
        resetAllPanes();
    m_playlist = m_factory.playlist();
    if (!m_playlist)
        return;
    // The ticked entries in the order the user gave them; without the entry list, all.
    const QList<ZTItem> movies = m_dragDrop->playlistView() ? m_dragDrop->playlistMovies() : m_items;
    // The node's path goes to the pane along with the movies.
    m_playlist->setPlaylist(movies, currentSelectedItemPath());
    hostPane(m_playlist.get(), m_playlist->playControlView());
}

void ItemsDataSource::clickToMovieTrailerAction()
{
    if (m_delegate)
        m_delegate->endEditingField();
    const QList<ZTItem> sel = selectedItems();
    if (sel.isEmpty() || !m_factory.trailer)
        return;
    if (m_trailer)
        resetAllPanes();
    m_trailer = m_factory.trailer();
    if (!m_trailer)
        return;
    // The trailer pane is placed in the workspace before it receives its movie.
    hostPane(m_trailer.get(), nullptr);
    m_trailer->setItem(sel.first());
}

void ItemsDataSource::clickToMovieBookAction()
{
    if (m_delegate)
        m_delegate->endEditingField();
    if (!m_factory.book)
        return;
    if (m_book)
        resetAllPanes();
    // An empty book node gets an empty workspace and no pane, and the window lays out its tool
    // view again.
    if (m_items.isEmpty()) {
        clearWorkspace();
        NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateControlView);
        return;
    }
    m_book = m_factory.book();
    if (!m_book)
        return;
    hostPane(m_book.get(), nullptr);
    // The working folder is set before the movies are handed over.
    m_book->setWorkingPath(currentSelectedItemPath());
    m_book->setBookMovieArray(m_items);
}

void ItemsDataSource::saveCurrentWorkspace()
{
    // Every open pane stores its state; none is closed, so playback goes on.
    if (m_project)
        m_project->save();
    if (m_playlist)
        m_playlist->save();
    if (m_trailer)
        m_trailer->save();
    if (m_book)
        m_book->save();
}

void ItemsDataSource::exportAction()
{
    if (m_project)
        m_project->exportAction();
}

// ---- transport ----

void ItemsDataSource::transportAction(TransportCommand command)
{
    // Project and playlist panes take every command; a trailer pane answers only the two go-to
    // commands.
    if (m_project)
        m_project->transport(command);
    if (m_playlist)
        m_playlist->transport(command);
    if (m_trailer && command == TransportCommand::GotoBegin)
        m_trailer->gotoBeginTrailerAction();
    if (m_trailer && command == TransportCommand::GotoEnd)
        m_trailer->gotoEndTrailerAction();
}

void ItemsDataSource::playAction()
{
    hideToolWindow();
    if (m_delegate)
        m_delegate->endEditingField();
    const std::optional<NodeType> type = currentSelectedType();
    if (!type)
        return;
    // With a pane of the node's kind open, it plays or pauses; otherwise the node's pane opens,
    // and a project pane then starts playback at once.
    switch (*type) {
    case NodeType::Project: case NodeType::Folder: case NodeType::SmartFolder:
        if (m_project)
            m_project->playMovieAction();
        else
            clickToPlayAction();
        break;
    case NodeType::Playlist:
        if (m_playlist)
            m_playlist->playListAction();
        else
            clickToPlaylistAction();
        break;
    case NodeType::Trailer:
        if (m_trailer)
            m_trailer->playTrailerAction();
        else
            clickToMovieTrailerAction();
        break;
    case NodeType::Book:
        // An open book pane has nothing to play.
        if (!m_book)
            clickToMovieBookAction();
        break;
    }
}

void ItemsDataSource::updateControlMenu()
{
    if (!m_browser)
        return;
    QMenu* menu = m_browser->controlMenu();
    if (!menu)
        return;
    // The actions are added to the menu only the first time; later calls only update their texts
    // and enabled states.
    if (m_controlActions.isEmpty()) {
        // `name` identifies the entry (enabling, tests); `title` is the text key shown.
        auto add = [&](const char* name, const char* title, std::function<void()> f, const QKeySequence& keys = {}) {
            QAction* a = menu->addAction(ZTLocalizedString(title));
            a->setShortcut(keys);
            // Each action is also registered with MenuKeys when it exists, so its shortcut works
            // from every window.
            if (MenuKeys* everyWindow = m_browser->menuKeys())
                everyWindow->reachFromEveryWindow(a);
            a->setObjectName(QString::fromLatin1(name));
            connect(a, &QAction::triggered, this, std::move(f));
            m_controlActions << a;
            return a;
        };
        add("PlayAndPauseWithShortCut", "PlayAndPause", [this] { playAction(); }, QKeySequence(Qt::Key_Space));
        add("EnterFullScreen", "EnterFullscreenMsg", [this] { transportAction(TransportCommand::FullScreen); }, QKeySequence(Qt::CTRL | Qt::Key_F));
        menu->addSeparator();
        add("GotoBeginning", "GoToBeginMsg", [this] { transportAction(TransportCommand::GotoBegin); }, QKeySequence(Qt::CTRL | Qt::Key_Home));
        add("GotoEnding", "GoToEndMsg", [this] { transportAction(TransportCommand::GotoEnd); }, QKeySequence(Qt::CTRL | Qt::Key_End));
        menu->addSeparator();
        add("StepForwardMsg", "StepForwardMenuMsg", [this] { transportAction(TransportCommand::StepForward); }, QKeySequence(Qt::CTRL | Qt::Key_Right));
        add("StepBackwardMsg", "StepBackwardMenuMsg", [this] { transportAction(TransportCommand::StepBackward); }, QKeySequence(Qt::CTRL | Qt::Key_Left));
        add("NextFrame", "ForwardSecMenuMsg", [this] { transportAction(TransportCommand::NextFrame); }, QKeySequence(Qt::Key_Period));
        add("PreviousFrame", "BackwardSecMenuMsg", [this] { transportAction(TransportCommand::PreviousFrame); }, QKeySequence(Qt::Key_Comma));
        menu->addSeparator();
        add("VolumeUp", "VolumeUp", [this] { transportAction(TransportCommand::VolumeUp); }, QKeySequence(Qt::CTRL | Qt::Key_Up));
        add("VolumeDown", "VolumeDown", [this] { transportAction(TransportCommand::VolumeDown); }, QKeySequence(Qt::CTRL | Qt::Key_Down));
        add("VolumeMute", "VolumeMute", [this] { transportAction(TransportCommand::VolumeMute); }, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down));
    }
    // The seek entries name the seconds they jump, which the preferences may have changed.
    const QString seconds = QString::number(UserDefaults::standard().integerForKey(SettingsKey::MOVIEDEFAULTSEEKTIME));
    // Example: with a seek time of 10, both seek entries are retitled with 10 on each call.
    for (QAction* a : m_controlActions) {
        if (a->objectName() == QLatin1String("NextFrame"))
            a->setText(ZTLocalizedString("ForwardSecMenuMsg").arg(seconds));
        else if (a->objectName() == QLatin1String("PreviousFrame"))
            a->setText(ZTLocalizedString("BackwardSecMenuMsg").arg(seconds));
    }
    // The lists behind the item menu may have changed while another window was in front.
    buildItemMenu();
    refreshActions();
}

void ItemsDataSource::refreshActions()
{
    // Shortcuts fire only for enabled actions: keep the state current at every change.
    const bool player = m_project || m_playlist;
    const std::optional<NodeType> type = currentSelectedType();
    for (QAction* a : m_controlActions) {
        if (a->objectName() == QLatin1String("PlayAndPauseWithShortCut"))
            a->setEnabled(isKnownNodeType(type) && (!m_items.isEmpty() || type == NodeType::Book));
        else if (a->objectName() == QLatin1String("GotoBeginning") || a->objectName() == QLatin1String("GotoEnding"))
            a->setEnabled(player || m_trailer);
        else
            a->setEnabled(player);
    }
}

// ---- other actions and notifications ----

void ItemsDataSource::deleteItemAction()
{
    const QList<ZTItem> sel = selectedItems();
    if (sel.isEmpty() || !m_delegate)
        return;
    QStringList ids;
    for (const ZTItem& it : sel)
        ids << it.itemID();
    // Removal is left to the data source, given the IDs of all selected movies.
    m_delegate->deleteItemsInSelectedItem(ids);
}

void ItemsDataSource::getInfoAction()
{
    const QVector<int> rows = m_grid->selectionIndexes();
    if (rows.isEmpty())
        return;
    // A get-info handler, when one is set, takes over for any selection.
    if (m_getInfo) {
        m_getInfo(rows);
        return;
    }
    // One movie: its record in the metadata inspector.
    if (rows.size() == 1 && rows.first() >= 0 && rows.first() < m_items.size())
        InfoInspector::sharedController()->setItemDictionary(m_items[rows.first()], unsigned(rows.first()),
                                                             unsigned(m_items.size()), true);
    // Several: the inspector that sets chosen fields of them all.
    else if (rows.size() > 1) {
        // Rows outside the items are skipped.
        QList<Value> records;
        for (int row : rows)
            if (row >= 0 && row < m_items.size())
                records << m_items[row].itemDict();
        MultipleInfoInspector::sharedController()->showInspector(MultipleInfoInspector::sharedPopUpValues(records));
    }
}

void ItemsDataSource::selectNewItem(int index)
{
    // The inspector's previous/next: an index outside the items selects nothing.
    if (index < 0 || index >= m_items.size())
        return;
    m_grid->setSelectionIndexes({index}, false);
    m_grid->scrollIndexToVisible(index);
    // The open inspector steps on to the record now selected.
    if (InfoInspector* inspector = InfoInspector::existingController())
        inspector->setItemDictionary(m_items[index], unsigned(index), unsigned(m_items.size()), false);
}

void ItemsDataSource::updateViewFromFullScreen(bool entering)
{
    if (entering) {
        // Entering full screen from the grid shows the list, yet m_thumbnailMode is set back to
        // true, so leaving full screen knows to return to the grid.
        if (m_thumbnailMode) {
            showAsListAction();
            m_thumbnailMode = true;
            // The list stands in for the grid only while the movie plays in full screen:
            // the stored choice stays the grid, so a quit meanwhile starts in the grid again.
            UserDefaults::standard().setInteger(SettingsKey::LASTSAVEDVIEWMODE, 0);
        }
    } else if (m_thumbnailMode) {
        // On leaving, the grid comes back after 500 ms if it was the mode before.
        QTimer::singleShot(500, this, [this] { showAsGridAction(); });
    }
    // The movie of a pane of this window played in a window of its own, the active one.
    // Back here nothing is active any more, and the window system, which sees this window
    // as the active one already, says nothing: this window takes the key state back, or
    // it and its controls keep looking as if they were in the background.
    if (!entering && (m_project || m_playlist) && !QApplication::activeWindow()) {
        // Only a visible window is made active again.
        if (QWidget* window = m_workspace ? m_workspace->window() : nullptr; window && window->isVisible())
            QApplication::setActiveWindow(window);
    }
}
