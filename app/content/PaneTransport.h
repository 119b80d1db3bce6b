#pragma once
// The Control menu's transport commands as a pane's transport controller runs them
// (the project pane and the playlist player alike).
#include "app/content/HostedPanes.h"

class ZTTransportController;

void sendTransportCommand(ZTTransportController& controller, TransportCommand command);
