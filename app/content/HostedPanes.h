#pragma once
// The panes the content pane hosts in its workspace, one at a time: the movie project,
// the playlist player, the trailer builder and the movie-book editor. The content pane
// knows them only through these interfaces and makes them through a factory, so the
// panes' own folders can depend on the application layer's neighbours, not the reverse.
//
// A pane stores its state when the content pane calls save(): before it is closed
// (every selection change closes it) and before each library save. Destructors do no
// file work.
#include "library/ZTItem.h"

#include <QList>
#include <QString>

#include "project/MovieOpeningFiles.h"
#include "trailer/TrailerOpeningFacts.h"

#include <functional>
#include <memory>

class QWidget;

enum class TransportCommand {
    VolumeMute,
    VolumeDown,
    VolumeUp,
    NextFrame,
    PreviousFrame,
    StepForward,
    StepBackward,
    GotoEnd,
    GotoBegin,
    FullScreen,
};

class HostedPane {
public:
    virtual ~HostedPane() = default;
    virtual QWidget* view() = 0;  // owned by the pane
    virtual void save() = 0;
    // Whether ending the program now would lose an edit of the pane not yet written.
    // Asked often on the main thread: quick, and reads no file.
    virtual bool holdsUnwrittenEdits() const { return false; }
};

// A pane with a transport strip under the items (project pane, playlist player).
class PlayerPane : public HostedPane {
public:
    virtual QWidget* playControlView() { return nullptr; }
    virtual void transport(TransportCommand command) = 0;
};

class ProjectPane : public PlayerPane {
public:
    virtual void setMovieItem(const ZTItem& item) = 0;
    // The same with what opening reads from the movie's drive read already, off the GUI
    // thread (ContentWorkspace reads it first).
    virtual void setMovieItem(const ZTItem& item, const MovieOpeningFiles& files) {
        (void)files;
        setMovieItem(item);
    }
    // False when the movie's subtitles cannot be read in its text encoding.
    virtual bool canBePlay() const = 0;
    virtual void playAction() = 0;       // starts playing once opened
    virtual void playMovieAction() = 0;  // play or pause
    // Writes and announces an export job of the movie (Library ▸ Export); its path, or
    // an empty string when nothing was written.
    virtual QString exportAction() { return QString(); }
};

class PlaylistPane : public PlayerPane {
public:
    virtual void setPlaylist(const QList<ZTItem>& items, const QString& nodeFolder) = 0;
    virtual void playListAction() = 0;
};

class TrailerPane : public HostedPane {
public:
    // With what was read of its movie off the GUI thread.
    virtual void setItem(const ZTItem& item, const TrailerOpeningFacts& facts) = 0;
    virtual void playTrailerAction() = 0;
    virtual void gotoBeginTrailerAction() = 0;
    virtual void gotoEndTrailerAction() = 0;
};

class BookPane : public HostedPane {
public:
    virtual void setWorkingPath(const QString& nodeFolder) = 0;
    virtual void setBookMovieArray(const QList<ZTItem>& items) = 0;
};

// How the content pane makes its panes. An empty entry means the pane is not part of
// this build yet: its workspace view stays, and its open button is disabled.
struct HostedPaneFactory {
    std::function<std::unique_ptr<ProjectPane>()> project;
    std::function<std::unique_ptr<PlaylistPane>()> playlist;
    std::function<std::unique_ptr<TrailerPane>()> trailer;
    std::function<std::unique_ptr<BookPane>()> book;
};
