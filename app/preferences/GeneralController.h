#pragma once
// The General page of the preferences window.
#include <QWidget>

class GeneralController : public QWidget {
    Q_OBJECT
public:
    explicit GeneralController(QWidget* parent = nullptr);

    // Fills every control from the defaults.
    void readPreferences();
    // Writes every control back to the defaults.
    void savePreferences();
};
