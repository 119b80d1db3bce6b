/*
 * The floating HUD panel of picture, speed and sound adjustments: a column of labelled sliders is
 * built, given ranges, and handed to the transport controller, whose video filter, play speed and
 * audio filter actions they fire. The panel's origin is stored under a settings key and restored
 * when it is made, else it is placed at the primary screen's top right. Showing and hiding fade
 * the window's opacity, and m_shown keeps the adjust button's image in step. The close box, a
 * desktop close and the program going inactive all pass through that same state.
 */
#include "project/ProjectAdjustPanel.h"

#include "platform/graphics/Animation.h"
#include "controls/Button.h"
#include "platform/graphics/NamedImage.h"
#include "platform/graphics/Text.h"
#include "platform/WindowFrame.h"
#include "utilities/ZTFunctions.h"
#include "utilities/PlaybackDefaults.h"
#include "controls/ZTSlider.h"
#include "player/ZTTransportController.h"
#include "utilities/SettingsKeys.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

const char* const ProjectAdjustPanel::kFrameKey = SettingsKey::WINDOWAVHUDFRAME;

namespace {
constexpr int kWidth = 260;
constexpr int kMargin = 10;
constexpr int kLabelWidth = 78;
constexpr int kRowHeight = 26;
constexpr int kSliderHeight = 22;
constexpr int kRows = 7;

// The HUD track with the tick marks the sound sliders show beneath it (the HUD cell
// draws its track images only).
class TickedHUDSliderCell : public ZTHUDSliderCell {
public:
    // The HUD cell's track images are drawn first and the base cell's tick marks over them; the
    // other order would cover the ticks.
    void drawBarInside(Canvas& canvas, const QRectF& rect, bool flipped) override {
        ZTHUDSliderCell::drawBarInside(canvas, rect, flipped);
        SliderCell::drawBarInside(canvas, rect, flipped);
    }
};

// The settings key as a QString, the form WindowFrame's calls take.
QString frameKey() { return QString::fromLatin1(ProjectAdjustPanel::kFrameKey); }
}  // namespace

ProjectAdjustPanel::ProjectAdjustPanel(ZTTransportController* controller, QWidget* parent)
    : ZTProHUDWindow(parent), m_controller(controller) {
    setObjectName(QStringLiteral("AdjustPanel"));
    // The order matters: AdjustPanel creates the sliders that setupSliders configures, and it sets
    // the minimum size that setupAdjustPanel hands to the stored-frame lookup.
    AdjustPanel();
    setupSliders();
    setupAdjustPanel();
    // The close box asks first (saves the frame, turns the adjust button off).
    disconnect(closeWidget(), &QAbstractButton::clicked, this, &QWidget::hide);
    connect(closeWidget(), &QAbstractButton::clicked, this, [this] { windowShouldClose(); });
    // Lets the panel hide while another program is active and come back afterwards.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ProjectAdjustPanel::applicationStateChanged);
}

ProjectAdjustPanel::~ProjectAdjustPanel() = default;

void ProjectAdjustPanel::AdjustPanel() {
    // The height is both margins plus seven rows: 2*10 + 7*26 = 202 pixels below the title bar.
    const int height = kTitleBarHeight + 2 * kMargin + kRows * kRowHeight;
    resize(kWidth, height);
    setMinimumSize(kWidth, height);
    const char* labels[kRows] = {"AdjustBrightness", "AdjustContrast", "AdjustSaturation", "AdjustSpeed",
                                 "AdjustBalance",    "AdjustBass",     "AdjustTreble"};
    // The three arrays run in parallel: index i gives the label key, the field that receives the
    // slider, and its object name.
    Slider** sliders[kRows] = {&mBrightnessSlider, &mContrastSlider,    &mSaturationSlider, &mPlaybackSlider,
                               &mSoundBalanceSlider, &mSoundBassSlider, &mSoundTrebleSlider};
    const char* names[kRows] = {"mBrightnessSlider",   "mContrastSlider", "mSaturationSlider", "mPlaybackSlider",
                                "mSoundBalanceSlider", "mSoundBassSlider", "mSoundTrebleSlider"};
    for (int i = 0; i < kRows; ++i) {
        // The rows are 26 pixels apart, so the speed slider (i = 3) sits 10 + 78 pixels below the
        // title bar.
        const int y = kTitleBarHeight + kMargin + i * kRowHeight;
        auto* label = new QLabel(ZTLocalizedString(labels[i]), this);
        label->setTextFormat(Qt::PlainText);
        label->setFont(Fonts::system(10.0));
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(p);
        label->setGeometry(kMargin, y, kLabelWidth, kSliderHeight);
        // The unique_ptr is released because the slider has this panel as its Qt parent, which
        // deletes it.
        Slider* slider = makeSliderWithCell<TickedHUDSliderCell>(this).release();
        slider->setObjectName(QLatin1String(names[i]));
        slider->setControlSize(ControlSize::Small);
        // Each slider fills what the label leaves: 260 - 20 - 78 = 162 pixels.
        slider->setGeometry(kMargin + kLabelWidth, y, kWidth - 2 * kMargin - kLabelWidth, kSliderHeight);
        *sliders[i] = slider;
    }
}

void ProjectAdjustPanel::setupSliders() {
    struct Row {
        Slider* slider;
        double min, max, initial;
        bool continuous;
        int ticks;
    };
    // The sound sliders report when released: each change rebuilds the player's sound filters.
    const Row rows[] = {
        {mBrightnessSlider, -1.0, 1.0, 0.0, true, 0},    {mContrastSlider, 0.3, 4.0, 1.0, true, 0},
        {mSaturationSlider, 0.0, 2.0, 1.0, true, 0},     {mPlaybackSlider, 0.5, 2.0, 1.0, false, 0},
        {mSoundBalanceSlider, -127, 127, 0.0, false, 3}, {mSoundBassSlider, -127, 127, 0.0, false, 3},
        {mSoundTrebleSlider, -127, 127, 0.0, false, 3},
    };
    // Balance, bass and treble run from -127 to 127 with three ticks, at the two ends and at 0.
    // Since allowsTickMarkValuesOnly is off, the ticks are only drawn and values do not snap to
    // them.
    for (const Row& r : rows) {
        r.slider->setMinValue(r.min);
        r.slider->setMaxValue(r.max);
        r.slider->setDoubleValue(r.initial);
        r.slider->setContinuous(r.continuous);
        r.slider->setNumberOfTickMarks(r.ticks);
        r.slider->cell()->setTickMarkPosition(TickMarkPosition::Below);
        r.slider->setAllowsTickMarkValuesOnly(false);
    }
    ZTTransportController* c = m_controller;
    // With no controller the sliders are configured but drive nothing.
    if (!c) return;
    // The controller's slider outlets become these sliders, so its actions read the values set
    // here.
    c->mBrightnessSlider = mBrightnessSlider;
    c->mContrastSlider = mContrastSlider;
    c->mSaturationSlider = mSaturationSlider;
    c->mPlaybackSlider = mPlaybackSlider;
    c->mSoundBalanceSlider = mSoundBalanceSlider;
    c->mSoundBassSlider = mSoundBassSlider;
    c->mSoundTrebleSlider = mSoundTrebleSlider;
    for (Slider* s : {mBrightnessSlider, mContrastSlider, mSaturationSlider})
        connect(s, &Slider::action, c, &ZTTransportController::changeVideoFilterAction);
    connect(mPlaybackSlider, &Slider::action, c, &ZTTransportController::changePlaySpeedAction);
    for (Slider* s : {mSoundBalanceSlider, mSoundBassSlider, mSoundTrebleSlider})
        connect(s, &Slider::action, c, &ZTTransportController::changeAudioFilterAction);
}

void ProjectAdjustPanel::setupAdjustPanel() {
    setWindowTitle(ZTLocalizedString("AVControl"));
    // Only the stored origin is used; the panel keeps the size AdjustPanel gave it.
    if (const std::optional<QRect> stored = WindowFrame::storedFrame(frameKey(), minimumSize())) {
        setFrame(QRect(stored->topLeft(), size()), false);
        return;
    }
    // The main screen's top right, inside the area windows may use.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, width(), height());
    // QRect::right() is the last pixel, hence the +1. On a 1920-wide area starting at 0, x is 1920
    // - 260 = 1660.
    setFrame(QRect(QPoint(area.right() + 1 - width(), area.top()), size()), false);
}

void ProjectAdjustPanel::setAdjustButton(Button* button) {
    m_adjustButton = button;
    // The image reflects whether the panel is shown at the moment the button is attached.
    if (button) button->setImage(NamedImage::image(m_shown ? QStringLiteral("30-25_adjust_p") : QStringLiteral("30-25_adjust")));
}

void ProjectAdjustPanel::saveFrame() { WindowFrame::saveFrame(geometry(), frameKey()); }

void ProjectAdjustPanel::fadeTo(double opacity, bool hideAtEnd) {
    // Fading from the current opacity means a reversal in the middle of a fade does not jump.
    const double from = windowOpacity();
    m_fade = std::make_unique<Animation>(kFadeSeconds, AnimationCurve::Linear);
    m_fade->setProgressHandler([this, from, opacity](double t) { setWindowOpacity(from + (opacity - from) * t); });
    m_fade->setFinishedHandler([this, hideAtEnd] {
        if (hideAtEnd) hide();
    });
    m_fade->start();
}

void ProjectAdjustPanel::toggleAdjustPanel(bool on) {
    if (on) {
        if (m_adjustButton) m_adjustButton->setImage(NamedImage::image(QStringLiteral("30-25_adjust_p")));
        m_shown = true;
        // Opacity goes to 0 before show() so the window never appears at full opacity before the
        // fade.
        setWindowOpacity(0.0);
        show();
        raise();
        fadeTo(1.0, false);
    } else {
        // The frame is saved only when the panel was really on screen, so a hidden panel's
        // geometry is not stored.
        if (m_shown && isVisible()) saveFrame();
        m_shown = false;
        if (m_adjustButton) m_adjustButton->setImage(NamedImage::image(QStringLiteral("30-25_adjust")));
        // Already hidden, for example while the program is inactive: the state is updated with no
        // fade.
        if (!isVisible()) return;
        setWindowOpacity(1.0);
        fadeTo(0.0, true);
    }
}

void ProjectAdjustPanel::hideAdjustWindow() {
    if (m_fade) m_fade->stop();
    // The button follows, so the next click shows the panel again.
    if (m_adjustButton) {
        // The button goes back to state 0 as well as to the plain image.
        m_adjustButton->setState(0);
        m_adjustButton->setImage(NamedImage::image(QStringLiteral("30-25_adjust")));
    }
    m_shown = false;
    if (isVisible()) hide();
}

bool ProjectAdjustPanel::windowShouldClose() {
    // toggleAdjustPanel(false) saves again while the panel is visible; the second save writes the
    // same geometry.
    saveFrame();
    if (m_adjustButton) m_adjustButton->setState(0);
    toggleAdjustPanel(false);
    return true;
}

void ProjectAdjustPanel::closeEvent(QCloseEvent* event) {
    // Closed by the desktop (a window-manager close): the same as the close box.
    if (isVisible() && m_shown) {
        windowShouldClose();
        event->ignore();
        return;
    }
    ZTProHUDWindow::closeEvent(event);
}

void ProjectAdjustPanel::applicationStateChanged(Qt::ApplicationState state) {
    // A floating panel stays out of the way while the user is in another program.
    if (state != Qt::ApplicationActive) {
        if (m_shown && isVisible()) {
            // The flag marks a hide caused by deactivation. On return the panel reappears only if
            // m_shown is still set, so toggling it off in the meantime keeps it hidden.
            m_hiddenWhileInactive = true;
            hide();
        }
    } else if (m_hiddenWhileInactive) {
        m_hiddenWhileInactive = false;
        if (m_shown) show();
    }
}

void ProjectAdjustPanel::restoreVolumeSliders(ZTTransportController& controller) {
    // Every volume change of the movie is stored here, and the movie opened with it.
    const double volume = PlaybackDefaults::movieVolume();
    for (Slider* s : {controller.mMovieVolumeSlider.data(), controller.mFullScreenVolumeSlider.data()})
        if (s) s->setDoubleValue(volume);
}
