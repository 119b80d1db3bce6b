#pragma once
// The playlist player as the content pane hosts it: the playlist pane's controller
// (MoviePlaylistViewController) behind the content pane's PlaylistPane interface. It
// starts the playlist where it stood when it was last closed and, when the content
// pane stores the open panes (closing, or a library save), writes that position to
// the playlist's resume file.
#include "app/content/HostedPanes.h"

#include <memory>

class MoviePlaylistViewController;

class PlaylistPaneHost : public PlaylistPane {
public:
    PlaylistPaneHost();
    ~PlaylistPaneHost() override;

    QWidget* view() override;
    void save() override;
    QWidget* playControlView() override;
    void transport(TransportCommand command) override;
    void setPlaylist(const QList<ZTItem>& items, const QString& nodeFolder) override;
    void playListAction() override;

    MoviePlaylistViewController* controller() const { return m_controller.get(); }

private:
    std::unique_ptr<MoviePlaylistViewController> m_controller;
    QString m_nodeFolder;
};
