/*
 * Wraps one MovieProjectViewController, made with the host and owned by it, and forwards every
 * pane request to it; each transport command becomes the matching controller action.
 */
#include "ProjectPaneHost.h"

#include "MovieProjectViewController.h"

ProjectPaneHost::ProjectPaneHost() : m_controller(std::make_unique<MovieProjectViewController>()) {}

// Defined here, where the controller's type is complete, as the unique_ptr's deleter needs.
ProjectPaneHost::~ProjectPaneHost() = default;

QWidget* ProjectPaneHost::view() { return m_controller->view(); }

void ProjectPaneHost::save() { m_controller->saveLastFrameInformation(); }

// The pane shows its transport strip under its movie itself.
QWidget* ProjectPaneHost::playControlView() { return nullptr; }

// Each command calls exactly one controller action; a value outside the listed cases does nothing.
void ProjectPaneHost::transport(TransportCommand command) {
    MovieProjectViewController& c = *m_controller;
    switch (command) {
    case TransportCommand::VolumeMute: c.volumeMuteAction(); break;
    case TransportCommand::VolumeDown: c.volumeDownAction(); break;
    case TransportCommand::VolumeUp: c.volumeUpAction(); break;
    case TransportCommand::NextFrame: c.jumpToNextFrameAction(); break;
    case TransportCommand::PreviousFrame: c.jumpToPrevFrameAction(); break;
    case TransportCommand::StepForward: c.stepForwardAction(); break;
    case TransportCommand::StepBackward: c.stepBackwardAction(); break;
    case TransportCommand::GotoEnd: c.gotoEndAction(); break;
    case TransportCommand::GotoBegin: c.gotoBeginAction(); break;
    case TransportCommand::FullScreen: c.fullScreenAction(); break;
    }
}

void ProjectPaneHost::setMovieItem(const ZTItem& item) { m_controller->setMovieItem(item); }

bool ProjectPaneHost::canBePlay() const { return m_controller->canBePlay(); }

// Plays once the movie has loaded, unlike playMovieAction, which forwards to the controller's
// playMovieAction.
void ProjectPaneHost::playAction() { m_controller->playWhenLoaded(); }

void ProjectPaneHost::playMovieAction() { m_controller->playMovieAction(); }

QString ProjectPaneHost::exportAction() { return m_controller->exportAction(); }
