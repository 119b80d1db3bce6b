#include "Marquetide.h"

int main(int argc, char** argv) {
    Marquetide program(argc, argv);
    return program.run();
}
