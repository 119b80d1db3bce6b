#pragma once
// The Subtitle page of the preferences window: the default language and text encoding
// of imported subtitles, the look of subtitles over the picture (font, colours, shadow,
// alignment, margin) with a live preview, and the length of a new subtitle.
//
// Each control writes its defaults key as the user changes it, so quitting with the
// window open loses nothing; closing the window writes them all once more and tells the
// player and the export (ZTUpdateSubtitleAttribute). Two keys are written only by the
// user's own choice: the font (the seeded face may not be installed, and merely opening
// the page must not replace it by the stand-in) and a language or encoding the lists do
// not hold (kept as stored, never emptied).
#include <QFont>
#include <QWidget>

class PopUpButton;
class PrefsColorWell;
class PrefsTextField;
class QLineEdit;
class Slider;
class ZTMButton;
class ZTSubtitleDisplayView;

class SubtitlePrefsController : public QWidget {
    Q_OBJECT
public:
    explicit SubtitlePrefsController(QWidget* parent = nullptr);

    // The font shown and previewed; `pickedByUser` marks it for storing.
    void setFont(const QFont& font, bool pickedByUser);
    QFont font() const { return mFont; }
    // Writes every control to the defaults.
    void writeSubtitlePreferences();
    // Writes, then tells the player and the export (ZTUpdateSubtitleAttribute).
    void saveSubtitlePreferences();

    void changeFontAction();
    void updateSliderAction(Slider* sender);
    void updatePreview();
    void controlTextDidChange(const QString& text);

    // "HelveticaNeue - 24pt" for a font.
    static QString fontDescription(const QFont& font);
    // The PostScript-style name of a font ("DejaVuSans-Bold").
    static QString postScriptName(const QFont& font);
    // Who asks the user for a font (the font dialog unless a test puts its own); an
    // invalid answer means cancelled.
    static std::function<std::optional<QFont>(const QFont& current, QWidget* parent)>& fontChooser();

    // For tests: the controls by their outlet names.
    QWidget* control(const QString& outlet) const;
    ZTSubtitleDisplayView* preview() const { return mSubtitlePreview; }

private:
    void SubtitleNib();
    void readPreferences();
    void setupShadow();
    void setupAlignment();
    void setupMargin();
    void changed();

    PopUpButton* mLangPopup = nullptr;
    PopUpButton* mEncodingPopup = nullptr;
    PrefsTextField* mFontField = nullptr;
    ZTMButton* mChangeFontBtn = nullptr;
    PrefsColorWell* mSubtitleColorWell = nullptr;
    PrefsColorWell* mSubtitleShadowColorWell = nullptr;
    Slider* mSubtitleShadowOffsetSlider = nullptr;
    PrefsTextField* mSubtitleShadowOffsetField = nullptr;
    Slider* mSubtitleBlurSlider = nullptr;
    PrefsTextField* mSubtitleBlurField = nullptr;
    PopUpButton* mAlignPopup = nullptr;
    Slider* mSubtitleMarginSlider = nullptr;
    PrefsTextField* mSubtitleMarginField = nullptr;
    ZTSubtitleDisplayView* mSubtitlePreview = nullptr;
    QLineEdit* mSubtitleDefaultDurationField = nullptr;
    QFont mFont;
    bool mFontPicked = false;
    bool mColorPicked = false;
    bool mShadowColorPicked = false;
    bool mReading = false;
};
