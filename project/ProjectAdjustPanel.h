#pragma once
// The project pane's floating adjust panel ("AVControl"): seven sliders for the
// picture (brightness, contrast, saturation), the playback speed and the sound
// (balance, bass, treble). The sliders are the transport controller's own outlets and
// send it their changes; the controller applies them to the movie.
//
// The panel fades in and out with the adjust button and remembers where the user put
// it (WINDOWAVHUDFRAME, the 16-byte frame every floating panel stores). A stored frame
// that is damaged or lies on no screen is not used: the panel then opens at the top
// right of the main screen, where the user can reach it.
#include "views/ZTProHUDWindow.h"
#include "utilities/SettingsKeys.h"

#include <QPointer>

#include <memory>

class Animation;
class Button;
class QLabel;
class Slider;
class ZTTransportController;

class ProjectAdjustPanel : public ZTProHUDWindow {
    Q_OBJECT
public:
    // `parent`: the window the panel floats over.
    explicit ProjectAdjustPanel(ZTTransportController* controller, QWidget* parent = nullptr);
    ~ProjectAdjustPanel() override;

    // The preview strip's adjust button: its picture follows the panel.
    void setAdjustButton(Button* button);

    // Places the panel (stored frame, else the main screen's top right) and titles it.
    void setupAdjustPanel();
    // The seven sliders: ranges, first values, continuity, ticks, actions.
    void setupSliders();
    // Shows (fading in) or hides (saving the frame, fading out) by the sender's state.
    void toggleAdjustPanel(bool on);
    // Orders the panel out at once, without a fade and without saving the frame.
    void hideAdjustWindow();
    // The panel's close box: saves the frame, turns the adjust button off, fades out.
    bool windowShouldClose();
    // Shown, or fading in.
    bool isShown() const { return m_shown; }

    // The movie's volume, not a made-up full volume, on both volume sliders (after a
    // subtitle import reloads the movie).
    static void restoreVolumeSliders(ZTTransportController& controller);

    static constexpr double kFadeSeconds = 0.25;
    static const char* const kFrameKey;  // SettingsKey::WINDOWAVHUDFRAME

    Slider* mBrightnessSlider = nullptr;
    Slider* mContrastSlider = nullptr;
    Slider* mSaturationSlider = nullptr;
    Slider* mPlaybackSlider = nullptr;
    Slider* mSoundBalanceSlider = nullptr;
    Slider* mSoundBassSlider = nullptr;
    Slider* mSoundTrebleSlider = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void AdjustPanel();
    void fadeTo(double opacity, bool hideAtEnd);
    void saveFrame();
    void applicationStateChanged(Qt::ApplicationState state);

    QPointer<ZTTransportController> m_controller;
    QPointer<Button> m_adjustButton;
    std::unique_ptr<Animation> m_fade;
    bool m_shown = false;
    bool m_hiddenWhileInactive = false;
};
