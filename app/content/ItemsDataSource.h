#pragma once
// The content pane of the main window: the selected node's movies as a zoomable grid or
// a nine-column list (one model, one selection model, so both always show the same
// selection), sorted, searched and, for folders, grouped by the node each movie came
// from; under them the workspace, which shows what the selection calls for (movie
// summary, playlist, trailer, book, several movies, a missing movie) and hosts at most
// one pane of another part of the program.
//
// The source list drives it through ItemsDataSourceInterface, the main window through
// ContentPaneInterface. Everything here runs on the main thread; the totals of a large
// selection (file checks) are summed on a worker.
#include "app/ContentPaneInterface.h"
#include "app/content/HostedPanes.h"
#include "library/ItemsDataSourceInterface.h"
#include "library/NodeType.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BrowserController;
class BrowserDataSource;
class ImageBrowserView;
class ItemsDragDrop;
class ItemsModel;
class QAbstractButton;
class QAction;
class QMenu;
class QComboBox;
class QLabel;
class QListWidget;
class QStackedWidget;
class QToolButton;
class Slider;
class ZTProButtonView;
class ZTProSearchField;
class ZTProTableView;

class ContentWorkspace;
class ItemsSearch;
class ItemsDataSource : public QObject, public ItemsDataSourceInterface, public ContentPaneInterface {
    Q_OBJECT
public:
    explicit ItemsDataSource(QObject* parent = nullptr);
    ~ItemsDataSource() override;

    // Puts the pane's views into the main window's places and hands itself to the
    // window and the source list.
    void installInto(BrowserController* browser);
    void setPaneFactory(HostedPaneFactory factory);

    // Views (for the window and for tests).
    QWidget* itemContentView() const;
    QWidget* toolStrip() const { return m_toolStrip; }
    QWidget* workspaceView() const;
    ImageBrowserView* grid() const { return m_grid; }
    ZTProTableView* table() const { return m_table; }
    ItemsModel* model() const { return m_model; }
    ZTProSearchField* searchField() const { return m_searchField; }
    QComboBox* sortList() const { return m_sortList; }
    QAbstractButton* sortButton() const;
    QLabel* countField() const { return m_countField; }
    Slider* zoomSlider() const { return m_slider; }
    ZTProButtonView* gridButton() const { return m_gridButton; }
    ZTProButtonView* listButton() const { return m_listButton; }
    QWidget* toolWindow() const;
    QListWidget* searchResults() const;
    // The workspace view shown now (its object name says which), or null.
    QWidget* currentWorkspaceView() const;
    HostedPane* openPane() const;
    bool isThumbnailMode() const { return m_thumbnailMode; }
    bool isSortDescending() const { return m_sortDescending; }

    // ItemsDataSourceInterface
    void setDelegate(BrowserDataSource* delegate) override;
    BrowserDataSource* delegate() const { return m_delegate; }
    void setItemArray(const QList<ZTItem>& items) override;
    void setItemPathArray(const QStringList& path) override;
    bool isEditingMode() const override;
    void stopEditing() override;
    void focusImageBrowser() override;
    void selectItems(const QStringList& movieIDs) override;

    // ContentPaneInterface
    QWidget* imageBrowserView() const override;
    float zoomValue() const override;
    void toggleAccessaryView(bool collapsed) override;
    void arrangeToolViewFrame(const QRect& frame, bool inCenter) override;
    void updateControlMenu() override;
    void showAsGridAction() override;
    void showAsListAction() override;
    void saveCurrentWorkspace() override;
    void exportAction() override;

    // Sorting: from the sort list (reverses), the sort button (reverses, same column)
    // and a click on a list header (reverses only on the column already sorted).
    void sortListChosen(int column);
    void sortButtonAction();
    void headerClicked(int column);
    void performSortingActionWithColumn(int column);
    // The name search (the search field's action, after a short pause in typing).
    void searchAction();
    void hideToolWindow();

    // Actions.
    void zoomAction(double zoom);
    void deleteItemAction();
    // Double-click and the info command: the metadata inspector for the selected rows
    // (one row: its record; several: the multiple-selection inspector).
    void getInfoAction();
    void setGetInfoHandler(std::function<void(const QVector<int>& rows)> handler) { m_getInfo = std::move(handler); }
    // The several-movie inspector's ticked values, applied to every selected movie.
    void updateSelectedItems(const Value& dict);
    void playAction();
    void transportAction(TransportCommand command);
    void clickToPlayAction();
    void clickToPlaylistAction();
    void clickToMovieTrailerAction();
    void clickToMovieBookAction();

    // Texts shown now (tests).
    QString multipleSelectionText() const;

    // The item menu: the grid's and the list's context menu. Every value an entry sets
    // (rating, studio, genre, content rating, video kind, node position) is its data.
    QMenu* itemMenu() const { return m_itemMenu; }
    QMenu* controlExtraMenu() const { return m_controlExtraMenu; }
    QMenu* ratingMenu() const { return m_ratingMenu; }
    QMenu* metadataMenu() const { return m_metadataMenu; }
    enum ItemMenuEntry {
        GetInfoEntry = 0, DeleteEntry = 1, RatingEntry = 2, StudioEntry = 4, GenreEntry = 5, RatedEntry = 6,
        VideoKindEntry = 7, AddPlaylistEntry = 9, AddTrailerEntry = 10, AddBookEntry = 11, ShowOriginalEntry = 13,
    };
    QAction* itemMenuEntry(int index) const;
    void popUpItemMenu(const QPoint& globalPos);
    // Rebuilds the rating and the four list submenus (the lists may have changed).
    void buildItemMenu();
    // Rebuilds the three add-to submenus from the library's current nodes.
    void updateSubmenuInItemMenu();
    // The menus' edits on every selected movie, saved into the library at once.
    enum class MetadataField { Studio, Genre, Rated, VideoKind };
    void updateRatingAction(int rating);
    void updateMetadataInformation(MetadataField field, const QString& value);
    // Adds the selected movies to the node at `index` of the playlists (type 1), movie
    // trailers (2) or movie books (5).
    void addToNodeAction(NodeType nodeType, int index);
    void revealInFinderAction();

    // Repair of the movie shown in the workspace (ItemsRepair.cpp). A moved movie file is
    // searched for (Search, tag 1: the user picks the file, which must be the same movie)
    // or the movie removed (Remove, tag 0); a movie whose drive did not answer (asleep,
    // off the network) is not said to be gone, and its drive can be asked again (Look
    // Again, tag 2: the movie is shown once it answers); subtitles that cannot be read get
    // another text encoding (Save, tag 1: stored and the movie opened again; Cancel, tag 0).
    struct RepairHooks {
        // The open panel: its message, the one extension offered and the folder it
        // starts in; answers the chosen file, or nothing when cancelled.
        std::function<QString(const QString& message, const QString& extension, const QString& startFolder)> chooseMovieFile;
        // Tells the user why a file was refused. The default is the shared alert.
        std::function<void(const QString& title, const QString& message)> alert;
    };
    RepairHooks& repairHooks() { return m_repairHooks; }
    void controlMissingMovieAction(int tag);
    // The movie file extensions a moved movie may be found under.
    static QStringList checkAcceptableQTFormatList();
    // Selects the encoding of that IANA name in the encoding view's pop-up.
    void changeTextEncoding(const QString& ianaName);
    void changeEncodingAction(int tag);
    QComboBox* encodingPopupButton() const;
    // Keywords added to movies (keyword drops): to the item at `index` of the shown items,
    // -1 for every one; to the items at `rows`. A movie without keywords gets its first.
    // Each drop is saved into the library at once.
    void updateKeywordAtIndex(int index, const QStringList& keywords);
    void updateItems(const QVector<int>& rows, const QStringList& keywords);
    // A list cell edited (Name or Description); answers whether the movie changed.
    bool setObjectValue(int row, int column, const QString& value);
    // The subtitles shown for a movie: its caption language when it has captions, else
    // the subtitle files beside `pathWithoutExtension` (" srt smi"), else "None".
    // `isFile` answers whether a path names a file (asked off the main thread beforehand).
    static QString checkSubtitleForMovie(const QString& pathWithoutExtension, const Value& record,
                                         const std::function<bool(const QString&)>& isFile);
    // Drops on the grid, the list and the workspace lists.
    ItemsDragDrop* dragDrop() const { return m_dragDrop; }

    // What other parts of the program changed in the shown movies (their notifications):
    // each writes what it was handed into the movies concerned, redraws their rows,
    // stores the library and shows the selection afresh.
    void updateSavedItem();                         // one movie's inspector saved its record
    void updatePosterImage();                       // a snapshot became the poster
    void updateRatingActionWithNoti(const Value& rating);  // the project pane's rating
    void updatePlaylistItemsfromViewItem();         // a playlist entry was ticked on or off
    void updateRegisteredTrailerItem(const Value& movieIDs);  // movies added to a trailer node
    void updateMetadataInformation();               // the studio/genre/kind lists changed
    void updateMuliSeletionViewContents();          // the library rewrote every record
    // The playlist view's totals of the ticked movies (count, time, size, play button).
    void calculatePlaylistTime();
    // Whether the movie takes part in the shown playlist's playback, as last ticked.
    bool playlistUseOf(const ZTItem& item) const;

signals:
    // The multiple-selection totals arrived (tests wait on it).
    void multipleSelectionTotalsReady();
    // A file chosen for a missing movie was checked: taken (true) or refused.
    void movieRelocationChecked(bool accepted);

private:
    friend class ItemsDragDrop;
    friend class ContentWorkspace;
    friend class ItemsSearch;
    void addKeywords(const QVector<int>& rows, const QStringList& keywords);
    void buildViews();
    void buildToolStrip();
    void showItems(const QList<ZTItem>& items);
    void applyGroups();
    void selectionDidChange();
    void movieFilesChanged(int firstRow, int lastRow);
    void updateCountField();
    void setSortColumnShown(int column);
    void sortBy(int column);
    std::optional<NodeType> currentSelectedType() const;
    QString currentSelectedItemPath() const;
    QList<ZTItem> selectedItems() const;
    QWidget* makeMissingMovieButtons(bool silent);
    // Whether the drive of the item's movie did not answer when last asked.
    bool movieDriveIsSilent(const ZTItem& item) const;
    void lookAgainAction();
    QWidget* makeEncodingChoice(const ZTItem& item);
    void relocationChecked(const QString& chosen, int outcome);
    void runRepairAlert(const QString& message);
    void selectNewItem(int index);
    void updateViewFromFullScreen(bool entering);
    void refreshActions();
    void itemMenuWillOpen();
    void itemMenuDidClose();
    void editSelection(const std::function<void(ZTItem&)>& edit);
    QMenu* buildListMenu(MetadataField field, const QStringList& values, QWidget* parent);
    QMenu* buildRatingMenu(QWidget* parent);
    QMenu* buildAddToMenu(NodeType type, QWidget* parent);
    void buildButtonMenus();
    QWidget* makeMultipleSelectionPopups();
    void fillMultipleSelectionPopups(QWidget* row);
    // `row`: the pop-ups' row; nullptr: the shown several-movie view's, if any.
    void showSharedMultipleSelectionValues(QWidget* row = nullptr);
    void installChangeObservers();
    void reapplySelection(const QVector<int>& rows);
    void selectAlone(int row);
    void showPlaylistTotals(QWidget* view);
    int firstSelectedRow() const;

    // The workspace and the search (first, so that they are there for everything the
    // constructor builds); they read the pane's state below.
    std::unique_ptr<ContentWorkspace> m_contentWorkspace;
    std::unique_ptr<ItemsSearch> m_search;
    BrowserDataSource* m_delegate = nullptr;
    QPointer<BrowserController> m_browser;
    HostedPaneFactory m_factory;
    ItemsModel* m_model = nullptr;
    QList<ZTItem> m_items;
    Value m_shownNode;  // the source list's node whose movies are shown
    QStringList m_itemPathArray;

    // Items pane.
    QPointer<QStackedWidget> m_itemContentView;
    QWidget* m_gridView = nullptr;
    ImageBrowserView* m_grid = nullptr;
    ZTProTableView* m_table = nullptr;
    Slider* m_slider = nullptr;
    QLabel* m_zoomSmall = nullptr;
    QLabel* m_zoomLarge = nullptr;
    QLabel* m_countField = nullptr;
    QWidget* m_accessoryBar = nullptr;
    // Tool strip.
    QPointer<QWidget> m_toolStrip;
    ZTProButtonView* m_gridButton = nullptr;
    ZTProButtonView* m_listButton = nullptr;
    QComboBox* m_sortList = nullptr;
    QToolButton* m_sortButton = nullptr;
    ZTProSearchField* m_searchField = nullptr;
    QTimer m_searchDelay;
    bool m_sortDescending = false;
    bool m_thumbnailMode = true;
    bool m_selectionHandled = false;
    bool m_accessoryCollapsed = false;
    QList<class QAction*> m_controlActions;
    std::function<void(const QVector<int>&)> m_getInfo;
    QMenu* m_itemMenu = nullptr;
    // The control strip's button menus: extra actions, rating, metadata.
    QMenu* m_controlExtraMenu = nullptr;
    QMenu* m_ratingMenu = nullptr;
    QMenu* m_metadataMenu = nullptr;
    QList<QAction*> m_itemEntries;
    // Repair: the movie whose moved file is being checked, and the encoding pop-up.
    RepairHooks m_repairHooks;
    std::optional<ZTItem> m_relocatingItem;
    QPointer<QComboBox> m_encodingPopup;
    ItemsDragDrop* m_dragDrop = nullptr;
};
