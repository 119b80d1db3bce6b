#include "app/content/PlaylistPaneHost.h"

#include "player/MoviePlaylistViewController.h"
#include "app/content/PaneTransport.h"
#include "player/PlaylistResume.h"

#include <QFileInfo>

PlaylistPaneHost::PlaylistPaneHost() : m_controller(std::make_unique<MoviePlaylistViewController>()) {}

PlaylistPaneHost::~PlaylistPaneHost() = default;

QWidget* PlaylistPaneHost::view() { return m_controller->view(); }

// The pane shows its transport strip under its movie itself.
QWidget* PlaylistPaneHost::playControlView() { return nullptr; }

void PlaylistPaneHost::setPlaylist(const QList<ZTItem>& items, const QString& nodeFolder) {
    m_nodeFolder = nodeFolder;
    int index = 0;
    int64_t start = 0;
    // The movie and time the playlist stood at; a movie no longer in the list (or no
    // usable file) starts the first one from the beginning.
    if (const std::optional<PlaylistResume::Position> resume = PlaylistResume::read(nodeFolder)) {
        for (int i = 0; i < items.size(); ++i)
            if (items[i].itemID() == resume->itemID) {
                index = i;
                start = resume->timeValue;
                break;
            }
    }
    m_controller->setMovieArray(items, false, index, QFileInfo(nodeFolder).fileName(), start);
}

void PlaylistPaneHost::save() {
    // A player given no movies has no folder and no played movie: the file stays as it is.
    if (m_controller->playlistFolderID().isEmpty() || m_nodeFolder.isEmpty()) return;
    const QString id = m_controller->playedItemID();
    if (id.isEmpty()) return;
    PlaylistResume::write(m_nodeFolder, {id, m_controller->playedTimeValue()});
}

void PlaylistPaneHost::playListAction() { m_controller->playListAction(); }

void PlaylistPaneHost::transport(TransportCommand command) { sendTransportCommand(*m_controller, command); }
