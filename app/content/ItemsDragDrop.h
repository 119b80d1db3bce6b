#pragma once
// Drops on the content pane: movie files onto the library's grid or list (imported),
// keywords onto movies of the grid, the list and the several-movie view, and the
// playlist view's entries reordered by dragging. Dragging movies out of the grid and the
// list is the model's (ItemsModel::mimeData); the source list takes them.
//
// The pane owns one ItemsDragDrop. It is the grid's drop delegate, watches the list's
// viewport for drag events, and makes the two small lists that take drops in the
// workspace (the several-movie keyword list and the playlist entries).
#include "views/ImageBrowserView.h"
#include "library/NodeType.h"
#include "views/ZTCollectionView.h"
#include "library/ZTItem.h"

#include <QList>
#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class ItemsDataSource;
class QDropEvent;
class QMimeData;
class QWidget;
class EntryPictures;
class ZTCollectionView;

class ItemsDragDrop : public QObject, public ImageBrowserDropDelegate {
    Q_OBJECT
public:
    explicit ItemsDragDrop(ItemsDataSource& pane);
    ~ItemsDragDrop() override;

    // Asks the user (title and message keys already looked up); answers whether OK was
    // chosen. Empty: the shared alert window with OK and Cancel. Tests answer it.
    using ConfirmHook = std::function<bool(const QString& title, const QString& message)>;
    static ConfirmHook& confirmHook();

    // Which widget of this program a drag comes from (null: another program). Tests
    // stand in for the drag machinery here.
    std::function<QObject*(const QDropEvent*)> dragSourceOf;
    QObject* sourceOf(const QDropEvent* e) const;

    // What a drag carries, in the order the pane asks for it.
    enum class DragKind { Files, Keywords, Other };
    static DragKind kindOf(const QMimeData* data);

    // The movie under a keyword drag in the grid or the list; -1 for none.
    int targetIndex() const { return m_target; }

    // The grid.
    void dragEntered(ImageBrowserView* view, const QMimeData* data) override;
    Qt::DropAction validateDrop(ImageBrowserView* view, const QMimeData* data, ImageBrowserDropLocation where) override;
    bool acceptDrop(ImageBrowserView* view, const QMimeData* data, ImageBrowserDropLocation where) override;
    // After a keyword drop: items stop taking drops until the next keyword drag.
    void resetImageBrowserViewDraggingAcception();

    // The list: `row` is the row under the pointer (on it) or the row a drop between rows
    // goes before.
    Qt::DropAction validateTableDrop(const QMimeData* data, int row, bool onRow);
    bool acceptTableDrop(const QMimeData* data, int row, bool onRow);

    // The several-movie view's keyword rows (the "keywordCollectionView" inside `view`)
    // take keywords dropped between them (see the .cpp).
    void acceptKeywordDrops(QWidget* view);
    ZTCollectionView* keywordView() const { return m_keywordView; }
    // The rows of the pane's items the keyword rows show, in their order.
    QList<int> shownRows() const;
    bool acceptKeywordViewDrop(const QMimeData* data, int dropIndex, bool onItem);
    void refreshKeywordView();

    // The playlist view's entries: the node's movies whose movie and poster files exist,
    // each with its Use tick. Reordering changes the play order until the node's
    // selection changes; it is not stored.
    struct PlaylistEntry {
        ZTItem item;
        bool use = true;
    };
    // The entry list of `whole`: the node's movies whose movie and poster files exist.
    QWidget* makePlaylistCollection(const QList<ZTItem>& whole);
    QListWidget* playlistView() const { return m_playlistView; }
    const QList<PlaylistEntry>& playlistArray() const { return m_playlistArray; }
    void setPlaylistArray(const QList<PlaylistEntry>& entries);
    // The ticked entries' movies, in entry order (what the playlist player plays).
    QList<ZTItem> playlistMovies() const;
    // Moves the playlist view's selected entries before `dropIndex` and selects them.
    bool movePlaylistEntries(int dropIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<NodeType> currentSelectedType() const;
    bool fileDropAllowed(const QMimeData* data) const;
    bool importDroppedFiles(const QMimeData* data);
    bool dropKeywordsOnTarget(const QMimeData* data);
    bool confirm(const QString& message) const;
    void fillPlaylistView();

    ItemsDataSource& m_pane;
    int m_target = -1;
    QPointer<ZTCollectionView> m_keywordView;
    // The viewports watched, kept as they were when the filter went on: an event that
    // comes while a view is being destroyed must not call into the half-gone view.
    QPointer<QWidget> m_tableViewport;
    QPointer<QWidget> m_keywordViewport;
    QPointer<QListWidget> m_playlistView;
    // The entries' pictures, decoded off the main thread; goes with the list.
    QPointer<EntryPictures> m_playlistPictures;
    QList<PlaylistEntry> m_playlistArray;
};
