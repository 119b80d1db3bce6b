#pragma once
// The start-up benchmark times launch to the first window on the screen from outside
// the program. Polling the window system for a mapped window says when the window
// exists, not when its first picture is drawn, and it costs the machine a process per
// look; the program itself knows the moment exactly. When MQ_FIRST_EXPOSED_FILE names
// a file, the monotonic clock's reading (nanoseconds) is written to it once, right
// after the first window of the program has been exposed and drawn. Without the
// variable nothing is installed. The benchmark's minimal Qt program uses the same
// code, so both sides are timed at the same moment.

namespace FirstExposure {

// Installs the watch when the variable is set; call once the application object exists.
void reportWhenAsked();

}  // namespace FirstExposure
