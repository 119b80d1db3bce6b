#pragma once
// The Subtitle page of the preferences window.
#include <QFont>
#include <QWidget>

class SubtitlePrefsController : public QWidget {
    Q_OBJECT
public:
    explicit SubtitlePrefsController(QWidget* parent = nullptr);

    // The font shown and previewed; `pickedByUser` marks it for storing.
    void setFont(const QFont& font, bool pickedByUser);
    // Writes every control to the defaults.
    void writeSubtitlePreferences();
    // Writes, then tells the player and the export (ZTUpdateSubtitleAttribute).
    void saveSubtitlePreferences();
};
