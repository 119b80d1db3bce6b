// The content pane's workspace: which view a selection of movies shows, the views
// themselves (a movie's info, the several-movies view, the playlist, trailer and book
// views, a missing movie's and an unreadable subtitle's repair) and the panes (project,
// playlist, movie trailer, movie book) hosted in it while they are open. It owns the
// workspace's widget and the panes, and reads its content pane's movies and selection;
// the pane forwards its own calls here.
#pragma once

#include "app/content/HostedPanes.h"
#include "library/NodeType.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ItemsDataSource;
class QVBoxLayout;

// What the workspace shows for a selection.
enum class WorkspaceView {
    Unchanged,          // a node of a kind this version does not know: the workspace stays
    Empty,              // nothing selected
    Movie,              // the movie's info and its picture
    MissingMovie,       // "cannot be found", with its repair
    MultipleSelection,  // the several-movies view
    Playlist,
    Trailer,
    Book,
};

// The view for `count` selected movies of a node of `type`; `movieExists` says whether the
// file of the one selected movie is there (it is not looked at for several movies). A
// folder shows its movie's info either way; a book shows the book whatever is selected.
WorkspaceView workspaceFor(std::optional<NodeType> type, int count, bool movieExists);

// A picture of the program's own at most `side` large; null when there is none.
QPixmap namedPicture(const QString& name, int side);
// The picture shown for a movie without a readable poster.
QImage fallbackThumbnail();

class ContentWorkspace {
public:
    explicit ContentWorkspace(ItemsDataSource& pane);
    ~ContentWorkspace();
    ContentWorkspace(const ContentWorkspace&) = delete;
    ContentWorkspace& operator=(const ContentWorkspace&) = delete;

    // The workspace's own widget, made once with the pane's views; the pane places it.
    void buildWidget();
    QWidget* widget() const { return m_workspace; }
    // Where the open pane's play controls sit (null while none is open).
    QWidget* playControlHost() const { return m_playControlHost; }
    ProjectPane* projectPane() const { return m_project.get(); }
    PlaylistPane* playlistPane() const { return m_playlist.get(); }
    TrailerPane* trailerPane() const { return m_trailer.get(); }
    BookPane* bookPane() const { return m_book.get(); }
    // The panes go without file work (at teardown: their state was stored when they
    // were closed or at the last library save), then the widget.
    void closePanesForTeardown();
    // Play controls go to the open pane.
    void transport(TransportCommand command);
    void deleteWidget();

    void updateCountField();
    void selectionDidChange();
    void movieFilesChanged(int firstRow, int lastRow);
    void changeWorkspace(QWidget* view);
    void clearWorkspace();
    QWidget* currentWorkspaceView() const;
    QString multipleSelectionText() const;
    QWidget* makePathBar(bool withName);
    QWidget* makeMovieView(const ZTItem& item);
    QWidget* makePlaylistView();
    QWidget* makeTrailerView(const ZTItem& item, bool movieHere);
    QWidget* makeBookView();
    QWidget* makeMultipleSelectionView(const QList<ZTItem>& selected);
    // `silent`: the movie's drive did not answer (asleep, off the network), so the file is
    // not said to be gone.
    QWidget* makeMissingMovieView(const ZTItem& item, bool silent);
    QWidget* makeEncodingErrorView(const ZTItem& item);
    HostedPane* openPane() const;
    void hostPane(HostedPane* pane, QWidget* playControl);
    void resetAllPanes();
    void resetProjectView();
    void resetPlaylistView();
    void resetMovieTrailerView();
    void resetMovieBookView();
    void clickToPlayAction();
    void clickToPlaylistAction();
    void clickToMovieTrailerAction();
    void clickToMovieBookAction();
    void saveCurrentWorkspace();
    void exportAction();

private:
    ItemsDataSource& m_pane;
    QPointer<QWidget> m_workspace;
    QVBoxLayout* m_workspaceLayout = nullptr;
    QPointer<QWidget> m_currentView;
    QPointer<QWidget> m_playControlHost;
    QString m_multipleText;
    quint64 m_totalsGeneration = 0;
    quint64 m_openGeneration = 0;  // a newer selection or click makes an open waiting for its answer stale
    bool m_playlistRebuildQueued = false;
    void showView(WorkspaceView view, const QList<ZTItem>& selected, bool movieHere);
    // The movie's drive is asked (off the main thread) whether its file is there before
    // anything opens it: a drive that stopped answering would hold the window for good.
    // What the pane reads of the movie (`reading`) is read off the main thread too, and
    // handed to `open`; a movie not there, or whose drive did not answer, shows the
    // missing-movie view instead.
    template <typename Facts>
    void openOnceAnswered(const ZTItem& item, std::function<Facts()> reading, std::function<void(const Facts&)> open);
    void openProject(const ZTItem& item, const MovieOpeningFiles& files);
    void openTrailer(const ZTItem& item, const TrailerOpeningFacts& facts);

    std::unique_ptr<ProjectPane> m_project;
    std::unique_ptr<PlaylistPane> m_playlist;
    std::unique_ptr<TrailerPane> m_trailer;
    std::unique_ptr<BookPane> m_book;
};
