/*
 * Forwards each ProjectPane call from the content pane to a MovieProjectViewController that the
 * host creates with itself and destroys with itself. Transport commands go through
 * sendTransportCommand.
 */
#include "app/content/ProjectPaneHost.h"

#include "project/MovieProjectViewController.h"
#include "app/content/PaneTransport.h"

ProjectPaneHost::ProjectPaneHost() : m_controller(std::make_unique<MovieProjectViewController>()) {}

ProjectPaneHost::~ProjectPaneHost() = default;

QWidget* ProjectPaneHost::view() { return m_controller->view(); }

// Storing the open pane means writing the controller's last-frame information.
void ProjectPaneHost::save() { m_controller->saveLastFrameInformation(); }

// The pane shows its transport strip under its movie itself.
QWidget* ProjectPaneHost::playControlView() { return nullptr; }

void ProjectPaneHost::transport(TransportCommand command) { sendTransportCommand(*m_controller, command); }

void ProjectPaneHost::setMovieItem(const ZTItem& item) { m_controller->setMovieItem(item); }

void ProjectPaneHost::setMovieItem(const ZTItem& item, const MovieOpeningFiles& files) {
    m_controller->setMovieItem(item, files);
}

bool ProjectPaneHost::canBePlay() const { return m_controller->canBePlay(); }

// Play goes to the controller's playWhenLoaded; the separate playMovieAction call is forwarded
// unchanged below.
void ProjectPaneHost::playAction() { m_controller->playWhenLoaded(); }

void ProjectPaneHost::playMovieAction() { m_controller->playMovieAction(); }

QString ProjectPaneHost::exportAction() { return m_controller->exportAction(); }
