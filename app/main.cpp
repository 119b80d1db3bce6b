#include "LargePages.h"
#include "Marquetide.h"
#include "TerminationSignal.h"

int main(int argc, char** argv) {
    // The library is built in memory at start-up: ask for large pages (see LargePages.h).
    LargePages::restartWithLargePagesIfUseful(argv);
    // Before anything else: a SIGTERM while the window system and the library are being
    // set up waits for the orderly quit instead of killing the program half-started.
    TerminationSignal::catchEarly();
    Marquetide program(argc, argv);
    return program.run();
}
