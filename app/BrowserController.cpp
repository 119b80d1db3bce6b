#include "app/BrowserController.h"
#include "controls/Slider.h"

#include "app/content/BookPaneHost.h"
#include "app/MenuKeys.h"
#include "app/WindowsOnScreen.h"
#include "library/windows/KeywordController.h"
#include "app/content/PlaylistPaneHost.h"
#include "app/preferences/PreferenceController.h"
#include "app/content/ProjectPaneHost.h"
#include "app/content/TrailerPaneHost.h"

#include "library/BrowserDataSource.h"
#include "platform/LazyLibraries.h"
#include "app/ContentPaneInterface.h"
#include "library/windows/ImportManager.h"
#include "app/content/ItemsDataSource.h"
#include "library/LibraryKeys.h"
#include "platform/graphics/NamedImage.h"
#include "platform/NotificationCenter.h"
#include "library/windows/SourceList.h"
#include "library/SourceListInterface.h"
#include "platform/UserDefaults.h"
#include "platform/WindowFrame.h"
#include "platform/Workers.h"
#include "views/ZTAlertWindow.h"
#include "library/windows/ZTCodecGuide.h"
#include "views/ZTBackgroundView.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"
#include "views/ZTProSplitView.h"
#include "controls/ZTProToolTipButton.h"
#include "views/ZTProToolbar.h"
#include "views/ZTWindowFrame.h"
#include "utilities/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

constexpr int kToolbarHeight = 38;
constexpr int kDivider = ZTProSplitView::kDividerThickness;
// Room the workspace keeps at the narrowest window.
constexpr int kWorkspaceMinWidth = 320;

// The items pane may grow as wide as a wider window leaves room for beside the
// workspace's own minimum; the usual limit holds on smaller windows.
double itemsPaneLimit(int contentWidth) {
    return std::max(BrowserController::kItemsMaxWidth, double(contentWidth - kDivider - kWorkspaceMinWidth));
}

BrowserController* s_shared = nullptr;
std::function<bool(const QString&, const QString&, bool)> s_libraryAlertHook;

QString nodeID(const Value& node) {
    return node.value(LibraryKeys::ID).toString();
}

// A saved width, or the fallback when it is missing or not a finite number.
double savedWidth(const QString& key, double low, double high) {
    const Value v = UserDefaults::standard().objectForKey(key);
    double w = v.isNumber() ? v.toDouble() : low;
    if (!std::isfinite(w)) w = low;
    return std::clamp(w, low, high);
}

QWidget* makePlaceholder(const QString& name) {
    auto* w = new QWidget;
    w->setObjectName(name);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return w;
}

// The create buttons wear the node icons of the source list.
Image toolbarImage(const QString& name) {
    return NamedImage::image(QStringLiteral("18x18_") + name);
}
}

// The main window: its close button and its activation reach the controller.
class BrowserWindow : public QMainWindow {
public:
    explicit BrowserWindow(BrowserController* controller) : m_controller(controller) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // The window never closes on its own: closing it quits the program through
        // the orderly quit, which may be cancelled.
        event->ignore();
        m_controller->closeRequested();
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange) m_controller->windowActivationChanged(isActiveWindow());
        QMainWindow::changeEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QMainWindow::resizeEvent(event);
        m_controller->updateControlViewItems();
    }

private:
    BrowserController* m_controller;
};

BrowserController* BrowserController::defaultController() {
    if (!s_shared) s_shared = new BrowserController;
    return s_shared;
}

void BrowserController::setLibraryAlertHook(std::function<bool(const QString&, const QString&, bool)> hook) {
    s_libraryAlertHook = std::move(hook);
}

void BrowserController::releaseDefaultController() {
    delete s_shared;
    s_shared = nullptr;
}

BrowserController::BrowserController() {
    // A start that shows the codec guide asks FFmpeg what it reads as the window comes
    // up. FFmpeg's libraries are loaded at their first use; on such a start that is here,
    // before the window is built, as when they came with the program: the pause of
    // loading them then falls before the window's own timers start (the first project
    // made for an empty library), which keep their order with the guide.
    if (UserDefaults::standard().boolForKey(SettingsKey::ZTSHOWGUIDE) && LazyLibraries::ready(LazyLibraries::Set::FFmpeg))
        avformat_version();
    // The guide's window belongs to the main window, built by the time the guide shows.
    ZTCodecGuide::Environment guide;
    guide.parentWindow = [this]() -> QWidget* { return m_window; };
    m_codecGuide = std::make_unique<ZTCodecGuide>(guide);
    // The guide had the keyboard; closed, it goes back to the main window.
    connect(m_codecGuide.get(), &ZTCodecGuide::guideClosed, this, [this] { takeKeyboard(); });
    // Registered before the window exists, as the window's own parts post these
    // while it is being built.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, ZTNotification::UpdateSubViewInSplitView,
                       [this](const Notification&) { updateSplitView(); });
    center.addObserver(this, ZTNotification::UpdateKeyWindow,
                       [this](const Notification&) { updateMainWindow(); });
    center.addObserver(this, ZTNotification::UpdateControlView,
                       [this](const Notification&) { updateControlView(); });
    center.addObserver(this, ZTNotification::ForceExpandSplitView,
                       [this](const Notification&) { forceExpandSplitView(); });
}

BrowserController::~BrowserController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    // The keyword window works on this controller's library.
    KeywordController::releaseSharedController();
    // The import first (it finishes into the library), then the window, then the library.
    m_importManager.reset();
    // Hidden while every pane still exists: an edit in progress (a node being renamed)
    // is committed now, not from the window's destructor into panes already gone.
    if (m_window) {
        m_window->hide();
        QCoreApplication::sendPostedEvents();
    }
    m_contentPane = nullptr;
    m_itemsDataSource.reset();
    delete m_window;
    m_window = nullptr;
    m_dataSource.reset();
    if (s_shared == this) s_shared = nullptr;
}

QWidget* BrowserController::window() {
    if (!m_window) Browser();
    return m_window;
}

QMainWindow* BrowserController::mainWindow() {
    window();
    return m_window;
}

BrowserDataSource* BrowserController::dataSource() {
    window();
    return m_dataSource.get();
}

ImportManager* BrowserController::importManager() {
    window();
    return m_importManager.get();
}

bool BrowserController::isImporting() const {
    return m_importManager && m_importManager->isImporting();
}

void BrowserController::Browser() {
    m_building = true;
    struct Built {
        bool& flag;
        ~Built() { flag = false; }
    } built{m_building};
    // The library is read here, once, and kept for the whole run.
    BrowserDataSource::AlertHook alert = [](const BrowserDataSource::AlertRequest& r) {
        if (s_libraryAlertHook) return s_libraryAlertHook(r.title, r.message, r.showCancel);
        return ZTAlertWindow::runQuestion(r.title, r.message, r.showCancel, r.okTitle);
    };
    m_dataSource = std::make_unique<BrowserDataSource>(alert);
    m_importManager = std::make_unique<ImportManager>(*m_dataSource);

    auto* window = new BrowserWindow(this);
    m_window = window;
    window->setObjectName(QStringLiteral("BrowserWindow"));
    window->setMinimumSize(int(kLibraryMinWidth) + kDivider + int(kItemsMinWidth) + kDivider + kWorkspaceMinWidth, 480);
    window->resize(1100, 720);
    // Lives as long as the window: each window the program shows opens on its screen.
    new WindowsOnScreen(window);

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget* top = buildToolbar();
    column->addWidget(top);

    // Source list | content.
    m_mainSplitView = new ZTProSplitView(Qt::Horizontal);
    m_mainSplitView->setObjectName(QStringLiteral("mainSplitView"));
    auto* sourcePane = new QWidget;
    auto* sourceColumn = new QVBoxLayout(sourcePane);
    sourceColumn->setContentsMargins(0, 0, 0, 0);
    sourceColumn->setSpacing(0);
    m_headerView = new ZTHeaderView;
    m_headerView->setObjectName(QStringLiteral("headerView"));
    // As tall as the bar's images.
    m_headerView->setFixedHeight(int(NamedImage::image(QStringLiteral("top_header_middle")).size().height()));
    sourceColumn->addWidget(m_headerView);
    m_sourceViewPlaceholder = makePlaceholder(QStringLiteral("sourceViewPlaceholder"));
    sourceColumn->addWidget(m_sourceViewPlaceholder, 1);
    m_contentViewPlaceholder = makePlaceholder(QStringLiteral("contentViewPlaceholder"));
    m_mainSplitView->addWidget(sourcePane);
    m_mainSplitView->addWidget(m_contentViewPlaceholder);
    m_mainSplitView->setStretchFactor(0, 0);
    m_mainSplitView->setStretchFactor(1, 1);
    m_mainSplitView->setCollapsible(1, false);
    column->addWidget(m_mainSplitView, 1);

    // The content view: the tool strip over items pane | workspace.
    m_contentView = new QWidget;
    m_contentView->setObjectName(QStringLiteral("contentView"));
    auto* contentColumn = new QVBoxLayout(m_contentView);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    m_toolControlView = makePlaceholder(QStringLiteral("toolControlView"));
    contentColumn->addWidget(m_toolControlView);
    m_contentSplitView = new ZTProSplitView(Qt::Horizontal);
    m_contentSplitView->setObjectName(QStringLiteral("contentSplitView"));
    m_itemsViewPlaceholder = makePlaceholder(QStringLiteral("itemsViewPlaceholder"));
    m_workspacePlaceholder = makePlaceholder(QStringLiteral("workspacePlaceholder"));
    m_contentSplitView->addWidget(m_itemsViewPlaceholder);
    m_contentSplitView->addWidget(m_workspacePlaceholder);
    m_contentSplitView->setStretchFactor(0, 0);
    m_contentSplitView->setStretchFactor(1, 1);
    m_contentSplitView->setCollapsible(1, false);
    contentColumn->addWidget(m_contentSplitView, 1);

    window->setCentralWidget(central);
    // The window wears the program's own frame; its toggle shows and hides the toolbar.
    ZTWindowFrame::install(window, ZTWindowFrame::WindowStyle)->setToolbar(top);

    // The plain list standing in for the source list.
    m_standInList = new QListWidget;
    m_standInList->setObjectName(QStringLiteral("standInSourceList"));
    QObject::connect(m_standInList, &QListWidget::currentRowChanged, this, [this](int row) {
        const Value nodes = m_dataSource->libraryArray();
        if (row >= 0 && size_t(row) < nodes.size()) {
            m_dataSource->selectItem(nodes.at(size_t(row)));
            // A chosen node shows its items: the items pane comes back if it was folded away.
            NotificationCenter::defaultCenter().postNotification(ZTNotification::ForceExpandSplitView);
        } else {
            m_dataSource->deselectAllItem();
        }
        validateMenuItems();
    });
    m_dataSource->hooks().reloadData = [this] { fillStandInSourceList(); };
    m_dataSource->hooks().saveCurrentWorkspace = [this] {
        if (m_contentPane) m_contentPane->saveCurrentWorkspace();
    };
    m_dataSource->hooks().arrangeViewsInSplitView = [this] { updateSplitView(); };
    m_importManager->hooks().sheetWindow = [this] { return static_cast<QWidget*>(m_window); };

    awakeFromNib();

    // The source list takes the left pane in place of the stand-in list; its colour
    // picker ends the library menu.
    auto* sourceList = new SourceList(*m_dataSource, m_window);
    m_dataSource->setImportManager(m_importManager.get());
    m_dataSource->setItemsDataSource(m_itemsDataSource.get());
    setSourceList(sourceList);
    // It goes in before the export item, which keeps its own separator after it.
    QMenu* library = libraryMenu();
    QAction* exportGroup = libraryMenuItem(15);
    library->insertSeparator(exportGroup);                                // 15
    library->insertAction(exportGroup, sourceList->labelMenuAction());    // 16
    sourceList->awakeFromNib();
    // The node commands follow the selection at once, so their shortcuts answer without
    // the menu having been opened first.
    auto selectionHook = m_dataSource->hooks().selectionDidChange;
    m_dataSource->hooks().selectionDidChange = [this, selectionHook](const Value& node) {
        if (selectionHook) selectionHook(node);
        validateMenuItems();
    };
    // Delete and Backspace in the source list remove the selected node, as Library ▸ Remove does.
    if (QWidget* list = sourceList->view()) {
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}) {
            auto* remove = new QShortcut(keys, list, nullptr, nullptr, Qt::WidgetShortcut);
            connect(remove, &QShortcut::activated, this, [this] {
                if (m_dataSource && m_dataSource->selectedItem().isDict()) removeAction();
            });
        }
    }
    watchLayout();
    // The restored selection asks for the items pane; at start it stays as it was saved.
    if (!UserDefaults::standard().boolForKey(SettingsKey::TURNONSPLITVIEWMODE) && !isItemsPaneCollapsed()) toggleContentSplitViewAction();
}

void BrowserController::awakeFromNib() {
    UserDefaults& prefs = UserDefaults::standard();
    addToolbarAction();

    bool restored = false;
    const QRect frame = WindowFrame::restoredGeometry(QString(SettingsKey::WINDOWFRAME), m_window->size(), m_window->minimumSize(), &restored);
    m_window->setGeometry(frame);

    // Library | content: the saved source-list width within its limits.
    m_mainSplitView->setMinCoordinateLimit(kLibraryMinWidth);
    m_mainSplitView->setMaxCoordinateLimit(kLibraryMaxWidth);
    m_mainSplitView->canCollapseFirstPane = [] { return false; };
    m_mainSplitView->shouldCollapseOnDoubleClick = [] { return false; };
    m_mainSplitView->setSplitPosition(savedWidth(SettingsKey::LASTSAVEDLIBWIDTH, kLibraryMinWidth, kLibraryMaxWidth));
    m_headerView->setHeaderTitle(ZTLocalizedString("Library"));

    changeView(m_sourceViewPlaceholder, m_standInList);
    changeView(m_contentViewPlaceholder, m_contentView);

    m_contentSplitView->setMinCoordinateLimit(kItemsMinWidth);
    // Before the window is laid out the content's width is what the window leaves.
    const int contentWidth = m_window->width() - m_mainSplitView->splitPosition() - kDivider;
    m_contentSplitView->setMaxCoordinateLimit(itemsPaneLimit(contentWidth));
    m_contentSplitView->canCollapseFirstPane = [] { return true; };
    m_contentSplitView->shouldCollapseOnDoubleClick = [] { return true; };
    const double itemsWidth = savedWidth(SettingsKey::LASTSAVEDMIBWIDTH, kItemsMinWidth, itemsPaneLimit(contentWidth));
    m_contentSplitView->setSplitPosition(itemsWidth);
    m_lastSplitViewSubViewLeftWidth = itemsWidth;
    connect(m_contentSplitView, &ZTProSplitView::willResizeSubviews, this, [this] {
        if (m_contentSplitView->width() > 0)
            m_contentSplitView->setMaxCoordinateLimit(itemsPaneLimit(m_contentSplitView->width()));
        rememberItemsPaneWidth();
        if (m_contentPane) m_contentPane->arrangeToolViewFrame(m_workspacePlaceholder->geometry(), false);
        m_toolControlView->update();
    });
    connect(m_contentSplitView, &ZTProSplitView::didResizeSubviews, this, [this] {
        rememberItemsPaneWidth();
        updateControlViewItems();
    });
    connect(m_mainSplitView, &ZTProSplitView::willResizeSubviews, this, [this] { m_toolControlView->update(); });

    m_window->setWindowTitle(ZTLocalizedString("AppName"));
    buildMenuItems();
    m_itemsDataSource = std::make_unique<ItemsDataSource>();
    m_itemsDataSource->installInto(this);
    m_itemsDataSource->setPaneFactory({[] { return std::make_unique<ProjectPaneHost>(); },
                                       [] { return std::make_unique<PlaylistPaneHost>(); },
                                       [] { return std::make_unique<TrailerPaneHost>(); },
                                       [] { return std::make_unique<BookPaneHost>(); }});
    fillStandInSourceList();
    // The row selected when the window was last saved; row 0 for anything unusable.
    const Value saved = prefs.objectForKey(SettingsKey::LASTSELECTEDINDEX);
    const int rows = m_standInList->count();
    int row = saved.isInteger() ? saved.toInt() : 0;
    if (row < 0 || row >= rows) row = rows > 0 ? 0 : -1;
    m_standInList->setCurrentRow(row);

    if (!prefs.boolForKey(SettingsKey::TURNONSPLITVIEWMODE)) toggleContentSplitViewAction();
    else setViewModeImage(false);
    validateMenuItems();
}

void BrowserController::changeView(QWidget* placeholder, QWidget* view) {
    if (!placeholder || !view) return;
    QLayout* layout = placeholder->layout();
    if (!layout) {
        layout = new QVBoxLayout(placeholder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    QWidget* old = nullptr;
    for (int i = layout->count() - 1; i >= 0 && !old; --i)
        if (QWidget* w = layout->itemAt(i)->widget()) old = w;
    if (old == view) return;
    view->resize(placeholder->size());
    if (old) {
        delete layout->replaceWidget(old, view);
        old->hide();
        old->deleteLater();
    } else {
        layout->addWidget(view);
    }
    view->show();
}

void BrowserController::setSourceList(SourceListInterface* list) {
    window();
    m_sourceList = list;
    if (!list) return;
    QWidget* view = list->view();
    if (view && m_standInList) {
        changeView(m_sourceViewPlaceholder, view);  // the stand-in list goes
        m_standInList = nullptr;
    }
    validateMenuItems();
}

void BrowserController::setContentPane(ContentPaneInterface* pane) {
    window();
    m_contentPane = pane;
    updateControlViewItems();
}

QAbstractButton* BrowserController::viewModeBtn() const {
    return m_viewModeBtn;
}

QAbstractButton* BrowserController::toolbarToolsBtn() const {
    return m_toolbarToolsBtn;
}

void BrowserController::fillStandInSourceList() {
    if (!m_standInList) return;
    const QString current = nodeID(m_dataSource->selectedItem());
    const QSignalBlocker block(m_standInList);
    m_standInList->clear();
    const Value nodes = m_dataSource->libraryArray();
    int currentRow = -1;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Value node = nodes.at(i);
        m_standInList->addItem(node.value(LibraryKeys::Name).toString());
        if (!current.isEmpty() && nodeID(node) == current) currentRow = int(i);
    }
    m_standInList->setCurrentRow(currentRow);
}

// ---- toolbar and menus ----------------------------------------------------------

void BrowserController::addToolbarAction() {
    struct Entry {
        const char* title;
        const char* image;
        void (BrowserController::*action)();
        NodeType type;
    };
    static const Entry entries[] = {
        {"NewProject", "project", &BrowserController::createProjectAction, NodeType::Project},
        {"NewPlaylist", "playList", &BrowserController::createPlaylistAction, NodeType::Playlist},
        {"NewMovieTrailer", "movieTrailer", &BrowserController::createMovieTrailerAction, NodeType::Trailer},
        {"NewSmartFolder", "smartFolder", &BrowserController::createSmartFolderAction, NodeType::SmartFolder},
        {"NewMovieBook", "moviebook", &BrowserController::createMovieBookAction, NodeType::Book},
        {"NewFolder", "folder", &BrowserController::createFolderAction, NodeType::Folder},
    };
    for (const Entry& e : entries) {
        auto* button = new ZTProToolTipButton;
        button->setFixedSize(22, 22);
        button->setTitle(ZTLocalizedString(e.title));
        button->setObjectName(QString::fromLatin1(e.title));
        button->setImage(toolbarImage(QString::fromLatin1(e.image)));
        button->setTag(static_cast<int>(e.type));
        connect(button, &QAbstractButton::clicked, this, e.action);
        m_toolbarView->addToolbar(button);
    }

    m_viewModeBtn->setTitle(ZTLocalizedString("ToggleViewMode"));
    connect(m_viewModeBtn, &QAbstractButton::clicked, this, &BrowserController::toggleContentSplitViewAction);
    m_toolbarToolsBtn->setTitle(ZTLocalizedString("ShowMoreTools"));
    m_toolbarToolsBtn->setImage(NamedImage::image(QStringLiteral("30_22_toolsMenu")));

    m_toolsMenu = new QMenu(m_window);
    m_toolsMenu->addAction(ZTLocalizedString("ShowHideKeyword"), this, &BrowserController::openKeywordAction);
    m_toolsMenu->addAction(ZTLocalizedString("ShowHideMKVConvter"), this, &BrowserController::openMKVConvertAction);
    m_toolsMenu->addAction(ZTLocalizedString("ShowHideBatch"), this, &BrowserController::openBatchExportAction);
    connect(m_toolbarToolsBtn, &QAbstractButton::pressed, this, [this] {
        m_toolsMenu->popup(m_toolbarToolsBtn->mapToGlobal(QPoint(0, m_toolbarToolsBtn->height() + 2)));
    });
}

// The toolbar: the create buttons' strip, then the view-mode and tools buttons.
QWidget* BrowserController::buildToolbar() {
    auto* top = new QWidget;
    top->setFixedHeight(kToolbarHeight);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 10, 0);
    topRow->setSpacing(10);
    m_toolbarView = new ZTProToolbar;
    m_toolbarView->setObjectName(QStringLiteral("toolbarView"));
    topRow->addWidget(m_toolbarView, 1);
    m_viewModeBtn = new ZTProToolTipButton;
    m_viewModeBtn->setFixedSize(30, 22);
    m_viewModeBtn->setObjectName(QStringLiteral("viewModeBtn"));
    m_toolbarToolsBtn = new ZTProToolTipButton;
    m_toolbarToolsBtn->setFixedSize(30, 22);
    m_toolbarToolsBtn->setObjectName(QStringLiteral("toolbarToolsBtn"));
    topRow->addWidget(m_viewModeBtn, 0, Qt::AlignBottom);
    topRow->addWidget(m_toolbarToolsBtn, 0, Qt::AlignBottom);
    topRow->setAlignment(m_viewModeBtn, Qt::AlignVCenter);
    topRow->setAlignment(m_toolbarToolsBtn, Qt::AlignVCenter);
    return top;
}

void BrowserController::buildMenuItems() {
    QMenuBar* bar = m_window->menuBar();
    // Each menu is found by its name (objectName); its title is looked up.
    auto menu = [&](const char* name, const char* titleKey = nullptr) {
        QMenu* m = bar->addMenu(ZTLocalizedString(titleKey ? titleKey : name));
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    m_menuKeys = new MenuKeys(m_window);
    auto item = [this](QMenu* m, const char* key, auto slot, int tag = -1, const QKeySequence& keys = {}) {
        QAction* a = m->addAction(ZTLocalizedString(key));
        a->setObjectName(QString::fromLatin1(key));
        if (tag >= 0) a->setData(tag);
        if (!keys.isEmpty()) a->setShortcut(keys);
        m_menuKeys->reachFromEveryWindow(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    QMenu* app = menu("AppName");
    item(app, "AboutMarquetide", [this] { if (m_hooks.about) m_hooks.about(); });
    item(app, "CheckForUpdates", [this] { if (m_hooks.checkUpdate) m_hooks.checkUpdate(); });
    app->addSeparator();
    item(app, "PreferencesMenu", &BrowserController::openPreferencesAction, -1, QKeySequence::Preferences)
        ->setMenuRole(QAction::PreferencesRole);
    app->addSeparator();
    item(app, "QuitMarquetide", [this] { closeRequested(); }, -1, QKeySequence::Quit)->setMenuRole(QAction::QuitRole);

    // The library menu: the items' positions are their tags.
    QMenu* library = menu("Library", "LibraryMenu");
    item(library, "NewProject", &BrowserController::createProjectAction, 0, QKeySequence(Qt::CTRL | Qt::Key_N));
    item(library, "NewPlaylist", &BrowserController::createPlaylistAction, 1);
    item(library, "NewMovieTrailer", &BrowserController::createMovieTrailerAction, 2);
    item(library, "NewSmartFolder", &BrowserController::createSmartFolderAction, 3);
    item(library, "NewMovieBook", &BrowserController::createMovieBookAction, 4);
    item(library, "NewFolder", &BrowserController::createFolderAction, 5, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    library->addSeparator();                                                            // 6
    item(library, "ExpandAll", &BrowserController::expandAllItems, 7);
    item(library, "CollapseAll", &BrowserController::collapseAllItems, 8);
    library->addSeparator();                                                            // 9
    item(library, "ImportMovies", &BrowserController::importAction, 10, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    library->addSeparator();                                                            // 11
    item(library, "RenameItem", &BrowserController::renameAction, 12);
    item(library, "RemoveItem", &BrowserController::removeAction, 13);
    item(library, "EditSmartFolder", &BrowserController::editSmartFolderAction, 14);
    // The colour-label picker joins at 15 and 16 once the source list exists; export follows it.
    library->addSeparator();                                                            // 17
    item(library, "ExportMovie", &BrowserController::exportAction, 18, QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(library, &QMenu::aboutToShow, this, &BrowserController::validateMenuItems);

    MenuKeys::fillEditMenu(menu("Edit", "EditMenu"));

    QMenu* view = menu("View");
    item(view, "ShowAsList", &BrowserController::showAsListAction, 0, QKeySequence(Qt::CTRL | Qt::Key_L));
    item(view, "ShowAsGrid", &BrowserController::showAsGridAction, 1, QKeySequence(Qt::CTRL | Qt::Key_G));
    view->addSeparator();
    item(view, "ToggleViewMode", &BrowserController::toggleContentSplitViewAction);

    QMenu* control = menu("Control");
    connect(control, &QMenu::aboutToShow, this, [this] {
        if (m_contentPane) m_contentPane->updateControlMenu();
    });

    QMenu* windowMenu = menu("Window");
    windowMenu->addActions(m_toolsMenu->actions());
    item(windowMenu, "MediaBrowser", &BrowserController::openMediaBrowserAction);
    item(windowMenu, "MovieBrowserWindow", &BrowserController::openMovieBrowserAction);

    QMenu* help = menu("Help");
    item(help, "MarquetideHelp", [this] { if (m_hooks.help) m_hooks.help(); }, -1, QKeySequence::HelpContents);
    item(help, "SendFeedback", [this] { if (m_hooks.feedback) m_hooks.feedback(); });
}

QMenu* BrowserController::menuNamed(const QString& name) const {
    if (!m_window) return nullptr;
    return m_window->menuBar()->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly);
}

QAction* BrowserController::libraryMenuItem(int tag) const {
    QMenu* m = libraryMenu();
    if (!m) return nullptr;
    const QList<QAction*> actions = m->actions();
    return tag >= 0 && tag < actions.size() ? actions[tag] : nullptr;
}

void BrowserController::validateMenuItems() {
    if (!m_window || !m_dataSource) return;
    const Value selected = m_dataSource->selectedItem();
    const bool any = selected.isDict();
    const NodeType type = nodeTypeOrProject(selected);
    auto enable = [this](int tag, bool on) {
        if (QAction* a = libraryMenuItem(tag)) a->setEnabled(on);
    };
    // Node commands need a node; import needs a project or a folder to go into.
    enable(10, any && (type == NodeType::Project || type == NodeType::Folder) && !isImporting());
    enable(12, any);
    enable(13, any);
    enable(14, any && type == NodeType::SmartFolder);
}

// ---- commands -------------------------------------------------------------------

void BrowserController::createDocument(NodeType type) {
    const Value node = dataSource()->createDocument(type);
    if (!node.isDict()) return;
    fillStandInSourceList();
    if (m_standInList) {
        const Value nodes = m_dataSource->libraryArray();
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes.at(i).sameObject(node)) m_standInList->setCurrentRow(int(i));
    }
    validateMenuItems();
}

void BrowserController::createProjectAction() { createDocument(NodeType::Project); }
void BrowserController::createPlaylistAction() { createDocument(NodeType::Playlist); }
void BrowserController::createMovieTrailerAction() { createDocument(NodeType::Trailer); }
void BrowserController::createSmartFolderAction() { createDocument(NodeType::SmartFolder); }
void BrowserController::createMovieBookAction() { createDocument(NodeType::Book); }
void BrowserController::createFolderAction() { createDocument(NodeType::Folder); }

void BrowserController::importAction() {
    importManager()->importAction();
    validateMenuItems();
}

void BrowserController::renameAction() {
    dataSource()->renameAction();
}

void BrowserController::removeAction() {
    dataSource()->removeDocument();
    fillStandInSourceList();
    validateMenuItems();
}

void BrowserController::editSmartFolderAction() {
    if (m_sourceList) m_sourceList->editSmartFolderAction();
}

void BrowserController::exportAction() {
    dataSource()->exportAction();
    // The movie of the open project pane is what gets exported.
    if (m_contentPane) m_contentPane->exportAction();
}

void BrowserController::collapseAllItems() {
    if (m_sourceList) m_sourceList->collapseAllItemsAction();
}

void BrowserController::expandAllItems() {
    if (m_sourceList) m_sourceList->expandAllItemsAction();
}

void BrowserController::showAsGridAction() {
    if (m_contentPane) m_contentPane->showAsGridAction();
}

void BrowserController::showAsListAction() {
    if (m_contentPane) m_contentPane->showAsListAction();
}

PreferenceController* BrowserController::preferencesWindow() const {
    return PreferenceController::sharedInstance();
}

void BrowserController::openPreferencesAction() {
    PreferenceController::defaultController(m_window)->showWindow();
}

void BrowserController::openKeywordAction() {
    if (m_hooks.openKeyword) m_hooks.openKeyword();
    else if (m_dataSource) KeywordController::sharedController(m_dataSource.get())->toggle();
    if (m_window) m_window->activateWindow();
}

void BrowserController::openMediaBrowserAction() {
    if (m_hooks.openMediaBrowser) m_hooks.openMediaBrowser();
}

void BrowserController::openMovieBrowserAction() {
    if (m_hooks.openMovieBrowser) m_hooks.openMovieBrowser();
}

void BrowserController::openBatchExportAction() {
    if (m_hooks.openBatchExport) m_hooks.openBatchExport();
}

void BrowserController::openMKVConvertAction() {
    if (m_hooks.openMKV) m_hooks.openMKV();
}

// ---- split views ----------------------------------------------------------------

bool BrowserController::isItemsPaneCollapsed() const {
    return m_contentSplitView && m_contentSplitView->isFirstPaneCollapsed();
}

void BrowserController::rememberItemsPaneWidth() {
    // A collapsed (or squeezed) pane is no width to come back to.
    const int w = m_contentSplitView->splitPosition();
    if (w >= kItemsMinWidth) m_lastSplitViewSubViewLeftWidth = std::min<double>(w, itemsPaneLimit(m_contentSplitView->width()));
}

void BrowserController::setViewModeImage(bool collapsed) {
    if (!m_viewModeBtn) return;
    m_viewModeBtn->setImage(NamedImage::image(collapsed ? QStringLiteral("30_22_viewMode") : QStringLiteral("30_22_browseMode")));
}

void BrowserController::toggleContentSplitViewAction() {
    window();
    if (!isItemsPaneCollapsed()) {
        rememberItemsPaneWidth();
        m_contentSplitView->collapseFirstPane();
        setViewModeImage(true);
    } else {
        m_contentSplitView->setSplitPosition(m_lastSplitViewSubViewLeftWidth);
        setViewModeImage(false);
    }
    updateControlViewItems();
}

void BrowserController::updateControlViewItems() {
    if (!m_contentSplitView) return;
    const bool collapsed = isItemsPaneCollapsed();
    // Collapsed: the strip leaves the divider's width free at its left.
    m_toolControlView->setContentsMargins(collapsed ? kDivider : 0, 0, 0, 0);
    if (m_contentPane) {
        m_contentPane->toggleAccessaryView(collapsed);
        m_contentPane->arrangeToolViewFrame(m_workspacePlaceholder->geometry(), collapsed);
    }
    if (m_sourceList) m_sourceList->setSourceViewCollpased(collapsed);
    setViewModeImage(collapsed);
    m_toolControlView->update();
}

void BrowserController::updateSplitView() {
    if (!m_mainSplitView) return;
    // The source list lays itself out again at its present width.
    m_mainSplitView->setSplitPosition(m_mainSplitView->splitPosition());
    if (m_sourceList) m_sourceList->relayout();
}

void BrowserController::updateMainWindow() {
    if (!m_window) return;
    m_window->raise();
    m_window->activateWindow();
    if (m_contentPane) {
        m_contentPane->updateControlMenu();
        if (QWidget* grid = m_contentPane->imageBrowserView()) grid->setFocus();
    }
}

void BrowserController::updateControlView() {
    updateControlViewItems();
}

void BrowserController::forceExpandSplitView() {
    // The selection restored while the window is being built is no choice of the user's:
    // the items pane keeps the state it was saved in.
    if (m_building) return;
    if (!isItemsPaneCollapsed()) return;
    setViewModeImage(false);
    m_contentSplitView->setSplitPosition(m_lastSplitViewSubViewLeftWidth);
    updateControlViewItems();
}

void BrowserController::windowActivationChanged(bool active) {
    if (m_toolbarToolsBtn) m_toolbarToolsBtn->setEnabled(active);
    if (m_toolbarView) m_toolbarView->update();
}

// ---- saving and closing ---------------------------------------------------------

void BrowserController::saveWindowFrameInformation() {
    if (!m_window) return;
    UserDefaults& prefs = UserDefaults::standard();
    prefs.setData(SettingsKey::WINDOWFRAME, WindowFrame::frameData(m_window->geometry()));
    int row = -1;
    if (m_sourceList) row = m_sourceList->selectedRow();
    else if (m_standInList) row = m_standInList->currentRow();
    prefs.setInteger(SettingsKey::LASTSELECTEDINDEX, row);
    prefs.setFloat(SettingsKey::LASTSAVEDLIBWIDTH, float(m_mainSplitView->splitPosition()));
    // Only a width the pane can come back to; a collapsed pane keeps the last one.
    const int items = m_contentSplitView->splitPosition();
    prefs.setFloat(SettingsKey::LASTSAVEDMIBWIDTH, float(items >= kItemsMinWidth ? items : m_lastSplitViewSubViewLeftWidth));
    prefs.setBool(SettingsKey::TURNONSPLITVIEWMODE, !isItemsPaneCollapsed());
    prefs.setFloat(SettingsKey::LASTSAVEDTHUMBVALUE, m_contentPane ? m_contentPane->zoomValue() : prefs.floatForKey(SettingsKey::LASTSAVEDTHUMBVALUE));
}

void BrowserController::watchLayout() {
    // A program ended without its quit (its main thread held when SIGTERM came, and ended
    // by the last guard) keeps the layout the user last gave it: it is written a moment
    // after each change, as the library is.
    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setSingleShot(true);
    m_layoutTimer->setInterval(kLayoutWriteDelayMs);
    connect(m_layoutTimer, &QTimer::timeout, this, [this] { saveWindowFrameInformation(); });
    m_window->installEventFilter(this);
    // The dividers: set, or dragged by the user.
    for (ZTProSplitView* split : {m_mainSplitView, m_contentSplitView}) {
        connect(split, &ZTProSplitView::didResizeSubviews, this, &BrowserController::layoutChanged);
        connect(split, &QSplitter::splitterMoved, this, &BrowserController::layoutChanged);
    }
    if (Slider* zoom = m_itemsDataSource->zoomSlider()) connect(zoom, &Slider::action, this, &BrowserController::layoutChanged);
    auto selectionHook = m_dataSource->hooks().selectionDidChange;
    m_dataSource->hooks().selectionDidChange = [this, selectionHook](const Value& node) {
        if (selectionHook) selectionHook(node);
        layoutChanged();
    };
}

void BrowserController::layoutChanged() {
    // Only a window the user has seen has a layout of his; its building changes every part.
    if (m_layoutTimer && !m_building && m_window && m_window->isVisible()) m_layoutTimer->start();
}

bool BrowserController::saveLibraryAction() {
    const bool saved = !m_dataSource || m_dataSource->saveLibrary();
    saveWindowFrameInformation();
    return saved;
}

void BrowserController::closeRequested() {
    if (m_hooks.quit) {
        m_hooks.quit();
        return;
    }
    // Without an application controller (tests of the window alone): save and end.
    saveLibraryAction();
    UserDefaults::standard().synchronize();
    QCoreApplication::quit();
}

void BrowserController::takeKeyboard() {
    if (!m_window || !m_window->isVisible()) return;
    m_window->raise();
    m_window->activateWindow();
    // Keys go to the movies (Space plays, arrows move) unless a part of the window
    // already holds them.
    QWidget* focus = m_window->focusWidget();
    if ((!focus || !focus->isVisible()) && m_itemsDataSource)
        if (QWidget* items = m_itemsDataSource->imageBrowserView(); items && items->isVisible())
            items->setFocus(Qt::ActiveWindowFocusReason);
}

bool BrowserController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) layoutChanged();
    // A window manager may pass over an activation asked for before the window was
    // on screen: it is asked again once the window is first seen.
    if (m_window && watched == m_window->windowHandle() && event->type() == QEvent::Expose &&
        m_window->windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        takeKeyboard();
    }
    return QObject::eventFilter(watched, event);
}

void BrowserController::showWindow() {
    QWidget* w = window();
    const bool first = !w->isVisible();
    w->show();
    if (first && w->windowHandle()) w->windowHandle()->installEventFilter(this);
    takeKeyboard();
    // The first time the window comes up, the guide tells the user (once, until the
    // user asks for it again) which kinds of movie this system can import.
    if (!m_shownOnce) {
        m_shownOnce = true;
        NotificationCenter::defaultCenter().postNotification(ZTNotification::ShowGuide);
        // What reading the library mended is told once the window is up, after the guide.
        QTimer::singleShot(0, this, [this] { tellAboutLibraryMends(); });
    }
}

void BrowserController::tellAboutLibraryMends() {
    if (Workers::quitHasBegun() || !m_dataSource) return;
    // The guide of a first start comes first; the notice follows it rather than stacking over it.
    if (m_codecGuide && m_codecGuide->isPending()) {
        connect(m_codecGuide.get(), &ZTCodecGuide::guideClosed, this, [this] { tellAboutLibraryMends(); },
                Qt::SingleShotConnection);
        return;
    }
    m_dataSource->tellAboutMends();
}
