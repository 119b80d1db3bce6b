#include "GeneralController.h"

GeneralController::GeneralController(QWidget* parent) : QWidget(parent) {
    setMinimumSize(560, 420);
}

void GeneralController::readPreferences() {}

void GeneralController::savePreferences() {}
