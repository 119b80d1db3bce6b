#pragma once
// The controller of the one main window.
//
// Layout (built by Browser()):
//
//   +--------------------------------------------------------------------------+
//   | toolbarView: six create buttons ............ view-mode button, tools button |
//   +-----------------+--------------------------------------------------------+
//   | header "Library"| toolControlView (the content pane's tool strip)         |
//   | sourceView-     +------------------+----------------------------------+   |
//   |   Placeholder   | itemsView-       | workspacePlaceholder             |   |
//   |                 |   Placeholder    |                                  |   |
//   +-----------------+------------------+----------------------------------+---+
//    mainSplitView: source list | contentViewPlaceholder (185..300)
//    contentSplitView (inside the content view): items pane | workspace (225..320;
//    the items pane collapses by the view-mode button or a divider double-click)
//
// How the other parts plug in:
//  - The library is read once, when the window is built, into dataSource(), which
//    owns it for the whole run; importManager() runs imports into it.
//  - The source list calls setSourceList() with its view (which replaces the plain
//    stand-in list in sourceViewPlaceholder()) and wires dataSource()->hooks().
//  - The content pane calls setContentPane() with itself, and places its views with
//    changeView(itemsViewPlaceholder(), ...), changeView(workspacePlaceholder(), ...)
//    and into toolControlView(); it fills controlMenu() from updateControlMenu().
//  - The application controller sets the hooks below (quit, the conversion panel).
//
// Everything here runs on the main thread.
#include "library/NodeType.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class BrowserDataSource;
class ContentPaneInterface;
class ImportManager;
class ItemsDataSource;
class PreferenceController;
class QAbstractButton;
class QAction;
class QLabel;
class QListWidget;
class QMainWindow;
class QMenu;
class QMenuBar;
class MenuKeys;
class QWidget;
class SourceListInterface;
class ZTCodecGuide;
class ZTHeaderView;
class ZTProSplitView;
class ZTProToolbar;
class ZTProToolTipButton;

class QTimer;

class BrowserController : public QObject {
    Q_OBJECT
public:
    static BrowserController* defaultController();
    // Ends the shared controller (its window and its library in memory, unsaved);
    // the next defaultController() builds a new one. For tests and the very end of a run.
    static void releaseDefaultController();
    ~BrowserController() override;
    // What the library store of windows built from now on answers its alerts with
    // (empty: the shared alert window). Tests answer headless.
    static void setLibraryAlertHook(std::function<bool(const QString& title, const QString& message, bool showCancel)> hook);

    // Split-view limits (divider positions, points).
    static constexpr double kLibraryMinWidth = 185.0;
    static constexpr double kLibraryMaxWidth = 300.0;
    static constexpr double kItemsMinWidth = 225.0;
    static constexpr double kItemsMaxWidth = 320.0;

    // The window, built (and the library read) on first request.
    QWidget* window();
    QMainWindow* mainWindow();
    bool isWindowBuilt() const { return m_window != nullptr; }
    void showWindow();
    // Tells the user once, over the window, what reading the library mended and where
    // the file as it was is kept (showWindow asks for it the first time).
    void tellAboutLibraryMends();
    // Activates the shown main window and gives the keyboard to its movies when no
    // part of it holds it (at start, after the first-start guide).
    void takeKeyboard();

    // ---- the parts other engineers plug into ----
    BrowserDataSource* dataSource();
    ImportManager* importManager();
    QWidget* sourceViewPlaceholder() const { return m_sourceViewPlaceholder; }
    QWidget* contentViewPlaceholder() const { return m_contentViewPlaceholder; }
    QWidget* itemsViewPlaceholder() const { return m_itemsViewPlaceholder; }
    QWidget* workspacePlaceholder() const { return m_workspacePlaceholder; }
    QWidget* toolControlView() const { return m_toolControlView; }
    // Puts `view` into `placeholder`, taking its whole area: added when the
    // placeholder is empty, otherwise replacing the view it holds (which is deleted).
    static void changeView(QWidget* placeholder, QWidget* view);
    void setSourceList(SourceListInterface* list);
    SourceListInterface* sourceList() const { return m_sourceList; }
    void setContentPane(ContentPaneInterface* pane);
    ContentPaneInterface* contentPane() const { return m_contentPane; }
    // The content pane of this window (items, workspace, tool strip).
    ItemsDataSource* itemsDataSource() const { return m_itemsDataSource.get(); }
    // The plain list standing in for the source list until setSourceList().
    QListWidget* standInSourceList() const { return m_standInList; }

    ZTProSplitView* mainSplitView() const { return m_mainSplitView; }
    ZTProSplitView* contentSplitView() const { return m_contentSplitView; }
    ZTProToolbar* toolbarView() const { return m_toolbarView; }
    QAbstractButton* viewModeBtn() const;
    QAbstractButton* toolbarToolsBtn() const;
    ZTHeaderView* headerView() const { return m_headerView; }
    // The menus by name: "AppName" (about, updates, quit), "Library", "View",
    // "Control", "Window", "Help".
    QMenu* menuNamed(const QString& name) const;
    QMenu* libraryMenu() const { return menuNamed(QStringLiteral("Library")); }
    QMenu* controlMenu() const { return menuNamed(QStringLiteral("Control")); }
    // Makes menu shortcuts work from every window (null before the window is built).
    MenuKeys* menuKeys() const { return m_menuKeys; }
    QMenu* toolsMenu() const { return m_toolsMenu; }
    // A library-menu item by its position (the tags of the menu's items).
    QAction* libraryMenuItem(int tag) const;

    // What the application controller answers. Each is optional.
    struct Hooks {
        std::function<void()> quit;             // the orderly quit (menu, close button)
        std::function<void()> openBatchExport;  // tools menu: the conversion panel's queue
        std::function<void()> openMKV;          // tools menu: the Matroska drop area
        std::function<void()> openKeyword;      // tools menu: the keyword window
        std::function<void()> openMediaBrowser;
        std::function<void()> openMovieBrowser;
        std::function<void()> about, help, feedback, checkUpdate;
    };
    Hooks& hooks() { return m_hooks; }

    // ---- commands ----
    // The preferences window, made on first use (one for the whole program).
    void openPreferencesAction();
    PreferenceController* preferencesWindow() const;
    void createProjectAction();
    void createPlaylistAction();
    void createMovieTrailerAction();
    void createSmartFolderAction();
    void createMovieBookAction();
    void createFolderAction();
    // Creates a node of `type` (0..5) where the source list would.
    void createDocument(NodeType type);
    void importAction();
    void renameAction();
    void removeAction();
    void editSmartFolderAction();
    void exportAction();
    void collapseAllItems();
    void expandAllItems();
    void showAsGridAction();
    void showAsListAction();
    void openKeywordAction();
    void openMediaBrowserAction();
    void openMovieBrowserAction();
    void openBatchExportAction();
    void openMKVConvertAction();
    // Collapses the items pane, or brings it back to the width it had.
    void toggleContentSplitViewAction();
    void updateControlViewItems();
    // Enables the library menu's items for the selected node.
    void validateMenuItems();

    // Notification handlers.
    void updateSplitView();
    void updateMainWindow();
    void updateControlView();
    void forceExpandSplitView();

    // The window state, written in this order: WINDOWFRAME, LASTSELECTEDINDEX,
    // LASTSAVEDLIBWIDTH, LASTSAVEDMIBWIDTH, TURNONSPLITVIEWMODE, LASTSAVEDTHUMBVALUE.
    void saveWindowFrameInformation();
    void saveUIInformation() { saveWindowFrameInformation(); }
    static constexpr int kLayoutWriteDelayMs = 1000;
    // The library, then the window state. False when the library could not be saved
    // (the user was told why); the window state is saved either way.
    bool saveLibraryAction();
    // The width the view-mode button brings the items pane back to.
    double lastSplitViewSubViewLeftWidth() const { return m_lastSplitViewSubViewLeftWidth; }
    bool isItemsPaneCollapsed() const;

    bool isImporting() const;
    bool isMovieImporting() const { return isImporting(); }
    // The codec guide, which answers ZTSHOWGUIDENOTIFICATION for the whole run.
    ZTCodecGuide* codecGuide() const { return m_codecGuide.get(); }

private:
    BrowserController();
    // Builds the main window and reads the library.
    void Browser();
    QWidget* buildToolbar();
    void awakeFromNib();
    void addToolbarAction();
    void buildMenuItems();
    void fillStandInSourceList();
    void rememberItemsPaneWidth();
    void setViewModeImage(bool collapsed);
    void windowActivationChanged(bool active);
    friend class BrowserWindow;
    void closeRequested();

    QMainWindow* m_window = nullptr;
    MenuKeys* m_menuKeys = nullptr;
    std::unique_ptr<ZTCodecGuide> m_codecGuide;
    std::unique_ptr<BrowserDataSource> m_dataSource;
    std::unique_ptr<ImportManager> m_importManager;
    Hooks m_hooks;
    ZTProSplitView* m_mainSplitView = nullptr;
    ZTHeaderView* m_headerView = nullptr;
    ZTProToolbar* m_toolbarView = nullptr;
    ZTProToolTipButton* m_viewModeBtn = nullptr;
    ZTProToolTipButton* m_toolbarToolsBtn = nullptr;
    QWidget* m_sourceViewPlaceholder = nullptr;
    QWidget* m_contentViewPlaceholder = nullptr;
    QWidget* m_contentView = nullptr;
    ZTProSplitView* m_contentSplitView = nullptr;
    double m_lastSplitViewSubViewLeftWidth = kItemsMinWidth;
    QWidget* m_itemsViewPlaceholder = nullptr;
    QWidget* m_workspacePlaceholder = nullptr;
    QWidget* m_toolControlView = nullptr;
    QListWidget* m_standInList = nullptr;
    QMenu* m_toolsMenu = nullptr;
    SourceListInterface* m_sourceList = nullptr;
    ContentPaneInterface* m_contentPane = nullptr;
    std::unique_ptr<ItemsDataSource> m_itemsDataSource;
    bool m_shownOnce = false;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool m_building = false;  // inside Browser()
    // The window's layout (frame, split widths, selected row, zoom) is written this long
    // after its last change.
    void watchLayout();
    void layoutChanged();
    QTimer* m_layoutTimer = nullptr;
};
