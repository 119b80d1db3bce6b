/*
 * Turns each Control-menu transport command into the single action of the given transport
 * controller that carries it out. The project pane host and the playlist pane host both send their
 * transport commands through here.
 */
#include "app/content/PaneTransport.h"

#include "player/ZTTransportController.h"

// Each case calls one controller action and nothing else; a command value not listed here does
// nothing.
void sendTransportCommand(ZTTransportController& c, TransportCommand command) {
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
