#include "app/content/ItemsDataSource.h"

#include "app/BrowserController.h"
#include "app/MenuKeys.h"
#include "app/content/ContentTexts.h"
#include "app/content/ContentWorkspace.h"
#include "app/content/InfoInspector.h"
#include "app/content/ItemsDragDrop.h"
#include "app/content/ItemsModel.h"
#include "app/content/ItemsSearch.h"
#include "app/content/MultipleInfoInspector.h"
#include "controls/SearchField.h"
#include "controls/ZTProButtonView.h"
#include "controls/ZTSlider.h"
#include "library/BrowserDataSource.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/graphics/NamedImage.h"
#include "utilities/SettingsKeys.h"
#include "utilities/PlaybackDefaults.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"
#include "views/ImageBrowserView.h"
#include "views/ZTImageBrowserBackgroundLayer.h"
#include "views/ZTPlainLabel.h"
#include "views/ZTProTableView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

// The image and its pressed image of a view-mode button.
void setViewModeImages(ZTProButtonView* button, const char* image, const char* pressed)
{
    button->setImage(NamedImage::image(QLatin1String(image)));
    button->setAlternateImage(NamedImage::image(QLatin1String(pressed)));
}

}  // namespace

ItemsDataSource::ItemsDataSource(QObject* parent)
    : QObject(parent), m_contentWorkspace(std::make_unique<ContentWorkspace>(*this)), m_search(std::make_unique<ItemsSearch>(*this))
{
    m_model = new ItemsModel(this);
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
        if (roles.contains(ImageBrowserRole::LabelText))
            movieFilesChanged(from.row(), to.row());
    });
    buildViews();
    m_dragDrop = new ItemsDragDrop(*this);
    // Names and descriptions are edited in the list (F2, or a click on a selected row;
    // a double-click opens the inspector).
    m_model->setCellEditHandler([this](int row, int column, const QString& value) { return setObjectValue(row, column, value); });
    m_table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    buildToolStrip();
    m_searchDelay.setSingleShot(true);
    m_searchDelay.setInterval(250);
    connect(&m_searchDelay, &QTimer::timeout, this, &ItemsDataSource::searchAction);

    NotificationCenter& nc = NotificationCenter::defaultCenter();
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
    const double zoom = std::clamp(prefs.objectForKey(SettingsKey::LASTSAVEDTHUMBVALUE).toDouble(), 0.0, 1.0);
    m_slider->setDoubleValue(zoom);
    m_grid->setZoomValue(zoom);
    if (prefs.objectForKey(SettingsKey::LASTSAVEDVIEWMODE).toInt() == 1)
        showAsListAction();
    else
        showAsGridAction();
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
    if (m_delegate) {
        m_delegate->hooks().updateMuliSeletionViewContents = nullptr;
        if (m_delegate->itemsDataSource() == static_cast<ItemsDataSourceInterface*>(this))
            m_delegate->setItemsDataSource(nullptr);
    }
    // Panes go without file work here; their state was stored when they were closed or
    // at the last library save.
    m_contentWorkspace->closePanesForTeardown();
    delete m_search->toolWindow();
    delete m_itemMenu;
    delete m_itemContentView.data();
    delete m_toolStrip.data();
    m_contentWorkspace->deleteWidget();
}

void ItemsDataSource::buildViews()
{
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
    m_table->setSelectionModel(m_grid->selectionModel());
    m_table->setThumbnailCache(m_grid->thumbnailCache());
    auto* nameCell = new ZTProImageAndTextCell(m_table);
    nameCell->setFallbackImage(fallbackThumbnail());
    m_table->setItemDelegateForColumn(ItemsModel::Name, nameCell);
    m_table->setHiddenDividerIndex(-1);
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
    connect(m_slider, &Slider::action, this, [this](Slider* sender) { zoomAction(sender->doubleValue()); });

    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_selectionHandled = true;
        selectionDidChange();
    });
    connect(m_grid, &ImageBrowserView::cellDoubleClicked, this, [this](int) { getInfoAction(); });
    connect(m_grid, &ImageBrowserView::deleteKeyPressed, this, &ItemsDataSource::deleteItemAction);
    connect(m_table, &QTreeView::doubleClicked, this, [this] { getInfoAction(); });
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
    connect(m_table->header(), &QHeaderView::sectionClicked, this, &ItemsDataSource::headerClicked);

    m_contentWorkspace->buildWidget();
}

void ItemsDataSource::buildToolStrip()
{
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
    return m_search->toolWindow();
}

QListWidget* ItemsDataSource::searchResults() const
{
    return m_search->results();
}

QWidget* ItemsDataSource::workspaceView() const
{
    return m_contentWorkspace->widget();
}

void ItemsDataSource::installInto(BrowserController* browser)
{
    m_browser = browser;
    if (!browser)
        return;
    browser->window();
    BrowserController::changeView(browser->itemsViewPlaceholder(), m_itemContentView);
    BrowserController::changeView(browser->workspacePlaceholder(), m_contentWorkspace->widget());
    BrowserController::changeView(browser->toolControlView(), m_toolStrip);
    setDelegate(browser->dataSource());
    browser->setContentPane(this);
    updateControlMenu();
}

void ItemsDataSource::setPaneFactory(HostedPaneFactory factory)
{
    m_factory = std::move(factory);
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
    m_itemPathArray = path;
}

bool ItemsDataSource::isEditingMode() const
{
    const ProjectPane* project = m_contentWorkspace->projectPane();
    return (project && project->canBePlay()) || m_table->isEditing();
}

void ItemsDataSource::stopEditing()
{
    m_grid->setSelectionIndexes({}, false);
}

QWidget* ItemsDataSource::imageBrowserView() const
{
    return m_thumbnailMode ? static_cast<QWidget*>(m_grid) : static_cast<QWidget*>(m_table);
}

void ItemsDataSource::focusImageBrowser()
{
    imageBrowserView()->setFocus();
}

void ItemsDataSource::selectItems(const QStringList& movieIDs)
{
    const QSet<QString> wanted(movieIDs.begin(), movieIDs.end());
    QVector<int> rows;
    for (int row = 0; row < m_items.size() && !wanted.isEmpty(); ++row)
        if (wanted.contains(m_items[row].itemID()))
            rows << row;
    if (rows.isEmpty())
        return;
    // A trailer's movies are chosen one at a time.
    if (!m_grid->allowsMultipleSelection())
        rows.resize(1);
    m_grid->setSelectionIndexes(rows, false);
    m_grid->scrollIndexToVisible(rows.first());
}

void ItemsDataSource::setItemArray(const QList<ZTItem>& items)
{
    // The same node's movies again: nothing reloads, the selection stays. Another node
    // with the same movies (a playlist of a project's movies) shows its own views.
    const Value node = m_delegate ? m_delegate->selectedItem() : Value();
    bool same = items.size() == m_items.size() && !items.isEmpty() && node.sameObject(m_shownNode);
    m_shownNode = node;
    for (qsizetype i = 0; same && i < items.size(); ++i)
        same = items[i].itemDict().sameObject(m_items[i].itemDict());
    if (same) {
        toggleAccessaryView(m_accessoryCollapsed);
        return;
    }
    // A new node arrives in the order the user chose last (kept across runs); before any
    // choice, in name order (by the title shown) with no sorted column marked.
    QList<ZTItem> sorted = items;
    const UserDefaults& defaults = UserDefaults::standard();
    const int chosen = defaults.hasUserValue(SettingsKey::MQCONTENTSORTCOLUMN) ? int(defaults.integerForKey(SettingsKey::MQCONTENTSORTCOLUMN)) : -1;
    if (chosen >= 0 && chosen < ItemsModel::ColumnCount) {
        m_sortDescending = defaults.boolForKey(SettingsKey::MQCONTENTSORTDESCENDING);
        ContentTexts::sortItems(sorted, chosen, m_sortDescending);
        setSortColumnShown(chosen);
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
    m_items = items;
    m_model->setItems(items);
    applyGroups();
    const std::optional<NodeType> type = currentSelectedType();
    m_grid->setAllowsMultipleSelection(type != NodeType::Trailer);
    m_table->setSelectionMode(type == NodeType::Trailer ? QAbstractItemView::SingleSelection
                                                        : QAbstractItemView::ExtendedSelection);
    const bool any = !items.isEmpty();
    m_slider->setVisible(any);
    m_zoomSmall->setVisible(any);
    m_zoomLarge->setVisible(any);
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
    toggleAccessaryView(m_accessoryCollapsed);
    refreshActions();
}

void ItemsDataSource::applyGroups()
{
    // Folders: runs of two or more adjacent movies from the same node form a group.
    QVector<ImageBrowserGroup> groups;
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
    return m_delegate ? m_delegate->currentSelectedType() : std::nullopt;
}

QString ItemsDataSource::currentSelectedItemPath() const
{
    return m_delegate ? m_delegate->currentSelectedItemPath() : QString();
}

QList<ZTItem> ItemsDataSource::selectedItems() const
{
    QList<ZTItem> out;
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
    UserDefaults::standard().setInteger(SettingsKey::LASTSAVEDVIEWMODE, 0);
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
    QWidget* host = m_contentWorkspace->playControlHost();
    if (!host)
        return;
    const int width = host->sizeHint().width();
    host->setVisible(width < frame.width() || frame.width() <= 0);
    if (QWidget* parent = host->parentWidget()) {
        const int x = inCenter ? (parent->width() - width) / 2 : 0;
        host->move(std::max(0, x), host->y());
    }
}

// ---- sorting ----

void ItemsDataSource::setSortColumnShown(int column)
{
    if (column < 0)
        m_table->proHeader()->clearHighlightedColumn();
    else
        m_table->proHeader()->setHighlightedColumn(column, m_sortDescending);
    const QString image = m_sortDescending ? QStringLiteral("sortDown") : QStringLiteral("sortUp");
    m_sortButton->setIcon(QIcon(namedPicture(image, 16)));
    m_sortButton->setToolTip(ZTLocalizedString(m_sortDescending ? "SortDescending" : "SortAscending"));
    m_sortButton->setObjectName(QStringLiteral("sortButton"));
    m_sortButton->setProperty("sortImage", image);
}

void ItemsDataSource::sortBy(int column)
{
    if (column < 0 || column >= ItemsModel::ColumnCount)
        return;
    m_sortList->setCurrentIndex(column);
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setInteger(SettingsKey::MQCONTENTSORTCOLUMN, column);
    defaults.setBool(SettingsKey::MQCONTENTSORTDESCENDING, m_sortDescending);
    QList<ZTItem> sorted = m_items;
    ContentTexts::sortItems(sorted, column, m_sortDescending);
    setSortColumnShown(column);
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
    m_sortDescending = !m_sortDescending;
    performSortingActionWithColumn(m_sortList->currentIndex());
}

void ItemsDataSource::headerClicked(int column)
{
    if (column == m_table->proHeader()->highlightedColumn())
        m_sortDescending = !m_sortDescending;
    sortBy(column);
}

void ItemsDataSource::performSortingActionWithColumn(int column)
{
    sortBy(column);
}

// ---- the workspace and the search (ContentWorkspace.cpp, ItemsSearch.cpp) ----

void ItemsDataSource::updateCountField() { m_contentWorkspace->updateCountField(); }
void ItemsDataSource::selectionDidChange() { m_contentWorkspace->selectionDidChange(); }
void ItemsDataSource::movieFilesChanged(int firstRow, int lastRow) { m_contentWorkspace->movieFilesChanged(firstRow, lastRow); }
QWidget* ItemsDataSource::currentWorkspaceView() const { return m_contentWorkspace->currentWorkspaceView(); }
QString ItemsDataSource::multipleSelectionText() const { return m_contentWorkspace->multipleSelectionText(); }
HostedPane* ItemsDataSource::openPane() const { return m_contentWorkspace->openPane(); }
void ItemsDataSource::clickToPlayAction() { m_contentWorkspace->clickToPlayAction(); }
void ItemsDataSource::clickToPlaylistAction() { m_contentWorkspace->clickToPlaylistAction(); }
void ItemsDataSource::clickToMovieTrailerAction() { m_contentWorkspace->clickToMovieTrailerAction(); }
void ItemsDataSource::clickToMovieBookAction() { m_contentWorkspace->clickToMovieBookAction(); }
void ItemsDataSource::saveCurrentWorkspace() { m_contentWorkspace->saveCurrentWorkspace(); }
void ItemsDataSource::exportAction() { m_contentWorkspace->exportAction(); }
void ItemsDataSource::searchAction() { m_search->searchAction(); }
void ItemsDataSource::hideToolWindow() { m_search->hideToolWindow(); }

// ---- transport ----

void ItemsDataSource::transportAction(TransportCommand command)
{
    m_contentWorkspace->transport(command);
}

void ItemsDataSource::playAction()
{
    hideToolWindow();
    if (m_delegate)
        m_delegate->endEditingField();
    const std::optional<NodeType> type = currentSelectedType();
    if (!type)
        return;
    switch (*type) {
    case NodeType::Project: case NodeType::Folder: case NodeType::SmartFolder:
        if (ProjectPane* project = m_contentWorkspace->projectPane())
            project->playMovieAction();
        else
            clickToPlayAction();
        break;
    case NodeType::Playlist:
        if (PlaylistPane* playlist = m_contentWorkspace->playlistPane())
            playlist->playListAction();
        else
            clickToPlaylistAction();
        break;
    case NodeType::Trailer:
        if (TrailerPane* trailer = m_contentWorkspace->trailerPane())
            trailer->playTrailerAction();
        else
            clickToMovieTrailerAction();
        break;
    case NodeType::Book:
        if (!m_contentWorkspace->bookPane())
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
    if (m_controlActions.isEmpty()) {
        // `name` identifies the entry (enabling, tests); `title` is the text key shown.
        auto add = [&](const char* name, const char* title, std::function<void()> f, const QKeySequence& keys = {}) {
            QAction* a = menu->addAction(ZTLocalizedString(title));
            a->setShortcut(keys);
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
    const QString seconds = QString::number(PlaybackDefaults::seekSeconds());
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
    const bool player = m_contentWorkspace->projectPane() || m_contentWorkspace->playlistPane();
    const std::optional<NodeType> type = currentSelectedType();
    for (QAction* a : m_controlActions) {
        if (a->objectName() == QLatin1String("PlayAndPauseWithShortCut"))
            a->setEnabled(isKnownNodeType(type) && (!m_items.isEmpty() || type == NodeType::Book));
        else if (a->objectName() == QLatin1String("GotoBeginning") || a->objectName() == QLatin1String("GotoEnding"))
            a->setEnabled(player || m_contentWorkspace->trailerPane());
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
    m_delegate->deleteItemsInSelectedItem(ids);
}

void ItemsDataSource::getInfoAction()
{
    const QVector<int> rows = m_grid->selectionIndexes();
    if (rows.isEmpty())
        return;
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
        if (m_thumbnailMode) {
            showAsListAction();
            m_thumbnailMode = true;
            // The list stands in for the grid only while the movie plays in full screen:
            // the stored choice stays the grid, so a quit meanwhile starts in the grid again.
            UserDefaults::standard().setInteger(SettingsKey::LASTSAVEDVIEWMODE, 0);
        }
    } else if (m_thumbnailMode) {
        QTimer::singleShot(500, this, [this] { showAsGridAction(); });
    }
    // The movie of a pane of this window played in a window of its own, the active one.
    // Back here nothing is active any more, and the window system, which sees this window
    // as the active one already, says nothing: this window takes the key state back, or
    // it and its controls keep looking as if they were in the background.
    if (!entering && (m_contentWorkspace->projectPane() || m_contentWorkspace->playlistPane()) && !QApplication::activeWindow()) {
        if (QWidget* window = workspaceView() ? workspaceView()->window() : nullptr; window && window->isVisible())
            QApplication::setActiveWindow(window);
    }
}
